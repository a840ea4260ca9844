# The report library, called as a host calls it: dlopen of the built libTovin7RP.so.
set(TOVIN7RP_HOST_TESTS exports_test report_args_test formatters_codes_test
    formatters_numbers_test formatters_dates_test formatters_timesheet_test)
foreach(t ${TOVIN7RP_HOST_TESTS})
  tovin_test(NAME ${t} SOURCES ${t}.cc LIBS ${CMAKE_DL_LIBS})
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(${t} PRIVATE TOVIN7RP_PATH="$<TARGET_FILE:Tovin7RP>")
  add_dependencies(${t} Tovin7RP)
endforeach()

tovin_test(NAME stod_format_test SOURCES stod_format_test.cc LIBS tovin7rp_core)

# The C ABI from plain C.
add_executable(abi_c_test abi_c_test.c)
target_include_directories(abi_c_test PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(abi_c_test PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(abi_c_test PRIVATE TOVIN7RP_PATH="$<TARGET_FILE:Tovin7RP>")
add_dependencies(abi_c_test Tovin7RP)
add_test(NAME abi_c_test COMMAND abi_c_test)

tovin_test(NAME tovin_rpt_test SOURCES tovin_rpt_test.cc)
target_compile_definitions(tovin_rpt_test PRIVATE TOVIN_RPT_PATH="$<TARGET_FILE:tovin-rpt>")
add_dependencies(tovin_rpt_test tovin-rpt)

tovin_fuzz(NAME reportfn_fuzz SOURCES reportfn_fuzz.cc LIBS tovin7rp_core)
