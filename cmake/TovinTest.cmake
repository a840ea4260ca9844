# tovin_test(NAME name SOURCES a.cc ... LIBS lib ... [LABELS x11])
# One GoogleTest binary per module, registered with CTest. Tests labelled x11 need
# DISPLAY; the Makefile runs the whole suite under Xvfb. On Windows only the tests named in
# TOVIN_WIN32_TESTS (top CMakeLists.txt) are built; they run under Wine.
function(tovin_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  tovin_builds_here(${T_NAME} here)
  if(NOT here)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(env "TOVIN_TEST_SRCDIR=${CMAKE_SOURCE_DIR};TOVIN_TEST_BINDIR=${CMAKE_BINARY_DIR}")
  if(WIN32 AND "x11" IN_LIST T_LABELS)
    # Wine makes windows only with its X11 driver: a private display for each such test.
    add_test(NAME ${T_NAME} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh
                                    ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:${T_NAME}>)
    string(APPEND env ";TOVIN_WINE_DISPLAY=1")
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # The X11 tests share one display and look for each other's kind of windows (the splash,
  # the main program), so they never run at the same time.
  if("x11" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK x11_display)
  endif()
endfunction()

# tovin_fuzz(NAME name SOURCES a.cc ... LIBS lib ...)
# A libFuzzer target, built only in the fuzz build (clang, -DTOVIN_FUZZ=ON); scripts/fuzz.sh
# runs every binary it finds in <build>/fuzz for a bounded time.
function(tovin_fuzz)
  if(NOT TOVIN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
