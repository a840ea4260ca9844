# Loading a library at run time: the report library serves as the library to load (on
# Windows by its name, from beside the test program).
tovin_test(NAME dynlib_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dynlib_test.cc LIBS tovin_dynlib)
target_compile_definitions(dynlib_test PRIVATE
  TOVIN7RP_PATH="$<IF:$<BOOL:${WIN32}>,Tovin7RP.dll,$<TARGET_FILE:Tovin7RP>>")
add_dependencies(dynlib_test Tovin7RP)
