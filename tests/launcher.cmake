# The launcher: its pieces, and the whole of it with a stub main program (X11 under Xvfb;
# on Windows under Wine).
tovin_test(NAME cmdline_test SOURCES cmdline_test.cc LIBS tovin_launcher)
tovin_test(NAME bmp_test SOURCES bmp_test.cc LIBS tovin_launcher)
if(WIN32)
  add_executable(stub_main_program stub_main_program_win32.cc)
  target_link_libraries(stub_main_program PRIVATE user32 gdi32)
  set_target_properties(stub_main_program PROPERTIES WIN32_EXECUTABLE ON)
  # The cases both platforms share, and what only Windows has.
  tovin_test(NAME launcher_test
             SOURCES launcher_test.cc launcher_fixture_win32.cc launcher_win32_test.cc
             LIBS tovin_launcher LABELS x11)
  if(TARGET launcher_test)
    add_dependencies(launcher_test stub_main_program)
  endif()
  # The multiple-instance setting from the system registry.
  tovin_test(NAME instances_win32_test
             SOURCES instances_win32_test.cc ${CMAKE_SOURCE_DIR}/src/launcher/instances.cc
             LIBS tovin_launcher tovin_registry)
  # The launcher program as users start it (Tovin7Start.exe, reading the system registry),
  # under Wine on its own X display with real key events.
  add_test(NAME launcher_x_events
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/launcher_x_events.sh
                   $<TARGET_FILE:Tovin7Start> $<TARGET_FILE:stub_main_program>)
  set_tests_properties(launcher_x_events PROPERTIES RESOURCE_LOCK x11_display)
else()
  add_executable(stub_main_program stub_main_program.cc)
  target_link_libraries(stub_main_program PRIVATE tovin_winsys)
  # The cases both platforms share, and what only X11 has.
  tovin_test(NAME launcher_test
             SOURCES launcher_test.cc launcher_fixture_x11.cc launcher_x11_test.cc
             LIBS tovin_launcher LABELS x11)
  target_compile_definitions(launcher_test PRIVATE
    STUB_MAIN_PROGRAM="$<TARGET_FILE:stub_main_program>")
  add_dependencies(launcher_test stub_main_program)
  if(TARGET Tovin7Start)
    tovin_test(NAME launcher_program_test
               SOURCES launcher_program_test.cc launcher_fixture_x11.cc LIBS tovin_launcher
               LABELS x11)
    target_compile_definitions(launcher_program_test PRIVATE
      STUB_MAIN_PROGRAM="$<TARGET_FILE:stub_main_program>"
      TOVIN7START="$<TARGET_FILE:Tovin7Start>")
    add_dependencies(launcher_program_test stub_main_program Tovin7Start)
  endif()
  tovin_fuzz(NAME bmp_fuzz SOURCES bmp_fuzz.cc LIBS tovin_launcher)
endif()
