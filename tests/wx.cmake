# The update window driven through real X events (xdotool) under the suite's Xvfb.
if(TARGET tovin_update_wx AND TARGET tovin_update_convert)
  add_executable(wx_update_driver ${CMAKE_CURRENT_LIST_DIR}/wx_update_driver.cc)
  target_link_libraries(wx_update_driver PRIVATE tovin_update_wx tovin_update_convert
                        tovin_update_run tovin_engine)
  tovin_test(NAME wx_window_test SOURCES wx_window_test.cc LIBS tovin_update_run tovin_winsys X11
             LABELS x11)
  add_dependencies(wx_window_test wx_update_driver TovinUpd tovin-mkinstall tovin-table)
  set_tests_properties(wx_window_test PROPERTIES TIMEOUT 300)
endif()
