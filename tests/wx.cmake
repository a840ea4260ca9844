# The update window driven through real X events (xdotool) under the suite's Xvfb.
if(TARGET tovin_update_wx AND TARGET tovin_update_convert)
  add_executable(wx_update_driver ${CMAKE_CURRENT_LIST_DIR}/wx_update_driver.cc)
  target_link_libraries(wx_update_driver PRIVATE tovin_update_wx tovin_update_convert
                        tovin_update_run tovin_engine)
  # It looks into the result list through wx.
  find_package(wxWidgets COMPONENTS core base QUIET)
  target_include_directories(wx_update_driver PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(wx_update_driver PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(wx_update_driver PRIVATE ${wxWidgets_CXX_FLAGS})
  tovin_test(NAME wx_window_test SOURCES wx_window_test.cc LIBS tovin_update_run tovin_winsys X11
             LABELS x11)
  add_dependencies(wx_window_test wx_update_driver TovinUpd tovin-mkinstall tovin-table)
  set_tests_properties(wx_window_test PROPERTIES TIMEOUT 300)
endif()

# The window's text conversions, without a display (wx's flags as the face library has them).
find_package(wxWidgets COMPONENTS core base QUIET)
if(TARGET tovin_update_wx AND wxWidgets_FOUND)
  tovin_test(NAME wx_text_test SOURCES wx_text_test.cc LIBS tovin_update_wx ${wxWidgets_LIBRARIES})
  target_include_directories(wx_text_test PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(wx_text_test PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(wx_text_test PRIVATE ${wxWidgets_CXX_FLAGS})
endif()
