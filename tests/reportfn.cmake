# The report library, called as a host calls it: the built libTovin7RP.so by its path; on
# Windows Tovin7RP.dll by its name, found beside the test program.
if(WIN32)
  set(_tovin7rp_path "Tovin7RP.dll")
else()
  set(_tovin7rp_path "$<TARGET_FILE:Tovin7RP>")
endif()
set(TOVIN7RP_HOST_TESTS exports_test report_args_test formatters_codes_test
    formatters_numbers_test formatters_dates_test formatters_timesheet_test)
foreach(t ${TOVIN7RP_HOST_TESTS})
  tovin_test(NAME ${t} SOURCES ${t}.cc LIBS tovin_dynlib)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(${t} PRIVATE TOVIN7RP_PATH="${_tovin7rp_path}")
  add_dependencies(${t} Tovin7RP)
endforeach()

tovin_test(NAME stod_format_test SOURCES stod_format_test.cc LIBS tovin7rp_core)

# The C ABI from plain C.
add_executable(abi_c_test abi_c_test.c)
target_include_directories(abi_c_test PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(abi_c_test PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(abi_c_test PRIVATE TOVIN7RP_PATH="${_tovin7rp_path}")
add_dependencies(abi_c_test Tovin7RP)
add_test(NAME abi_c_test COMMAND abi_c_test)

tovin_builds_here(tovin_rpt_test _tovin_here)
if(_tovin_here)
  tovin_test(NAME tovin_rpt_test SOURCES tovin_rpt_test.cc)
  target_compile_definitions(tovin_rpt_test PRIVATE TOVIN_RPT_PATH="$<TARGET_FILE:tovin-rpt>")
  add_dependencies(tovin_rpt_test tovin-rpt)
endif()

tovin_fuzz(NAME reportfn_fuzz SOURCES reportfn_fuzz.cc LIBS tovin7rp_core)
