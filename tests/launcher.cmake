# The launcher: its pieces, and the whole of it with a stub main program (X11 under Xvfb;
# on Windows under Wine).
tovin_test(NAME cmdline_test SOURCES cmdline_test.cc LIBS tovin_launcher)
tovin_test(NAME bmp_test SOURCES bmp_test.cc LIBS tovin_launcher)
if(WIN32)
  add_executable(stub_main_program stub_main_program_win32.cc)
  target_link_libraries(stub_main_program PRIVATE user32 gdi32)
  set_target_properties(stub_main_program PROPERTIES WIN32_EXECUTABLE ON)
  tovin_test(NAME launcher_win32_test SOURCES launcher_win32_test.cc LIBS tovin_launcher
             LABELS x11)
  if(TARGET launcher_win32_test)
    add_dependencies(launcher_win32_test stub_main_program)
  endif()
  # The launcher program as users start it, with the multiple-instance setting from the
  # environment until the registry is there, under Wine on its own X display with real key
  # events.
  add_executable(launcher_driver ${CMAKE_SOURCE_DIR}/src/launcher/main.cc instances_stand_in.cc)
  target_link_libraries(launcher_driver PRIVATE tovin_launcher)
  set_target_properties(launcher_driver PROPERTIES WIN32_EXECUTABLE ON)
  add_test(NAME launcher_x_events
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/launcher_x_events.sh
                   $<TARGET_FILE:launcher_driver> $<TARGET_FILE:stub_main_program>)
  set_tests_properties(launcher_x_events PROPERTIES RESOURCE_LOCK x11_display)
else()
  add_executable(stub_main_program stub_main_program.cc)
  target_link_libraries(stub_main_program PRIVATE tovin_winsys)
  tovin_test(NAME launcher_test SOURCES launcher_test.cc LIBS tovin_launcher LABELS x11)
  target_compile_definitions(launcher_test PRIVATE
    STUB_MAIN_PROGRAM="$<TARGET_FILE:stub_main_program>")
  add_dependencies(launcher_test stub_main_program)
  if(TARGET Tovin7Start)
    tovin_test(NAME launcher_program_test SOURCES launcher_program_test.cc LIBS tovin_launcher
               LABELS x11)
    target_compile_definitions(launcher_program_test PRIVATE
      STUB_MAIN_PROGRAM="$<TARGET_FILE:stub_main_program>"
      TOVIN7START="$<TARGET_FILE:Tovin7Start>")
    add_dependencies(launcher_program_test stub_main_program Tovin7Start)
  endif()
  tovin_fuzz(NAME bmp_fuzz SOURCES bmp_fuzz.cc LIBS tovin_launcher)
endif()
