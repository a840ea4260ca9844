# The update window's Windows face in-process, under Wine on a display of its own.
if(WIN32 AND TARGET tovin_update_win32)
  tovin_test(NAME win32_view_test SOURCES win32_view_test.cc LIBS tovin_update_win32
             tovin_update_win32_rc LABELS x11)
  if(TARGET win32_view_test)
    set_tests_properties(win32_view_test PROPERTIES TIMEOUT 300)
  endif()
endif()

# TovinUpd.exe as users drive it: real X events on the private display (xdotool), with
# installations made by the Linux tools of TOVIN_HOST_BUILD (skipped without them).
# The driver is TovinUpd.exe's window with a slow first step, to press keys in a folder.
if(WIN32 AND TARGET TovinUpd AND TARGET tovin_update_convert)
  add_executable(win32_update_driver ${CMAKE_CURRENT_LIST_DIR}/win32_update_driver.cc)
  target_link_libraries(win32_update_driver PRIVATE tovin_update_win32 tovin_update_win32_rc
                        tovin_update_convert tovin_update_run tovin_engine)
  set_target_properties(win32_update_driver PROPERTIES WIN32_EXECUTABLE ON)
  add_test(NAME tovinupd_win32_x_events
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh
                   ${CMAKE_CURRENT_LIST_DIR}/tovinupd_win32_x_events.sh $<TARGET_FILE:TovinUpd>
                   ${TOVIN_HOST_BUILD} $<TARGET_FILE:win32_update_driver>)
  set_tests_properties(tovinupd_win32_x_events PROPERTIES RESOURCE_LOCK x11_display
                       SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS x11)
endif()
