# The launcher: its pieces, and the whole of it under Xvfb with a stub main program.
tovin_test(NAME cmdline_test SOURCES cmdline_test.cc LIBS tovin_launcher)
tovin_test(NAME bmp_test SOURCES bmp_test.cc LIBS tovin_launcher)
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
