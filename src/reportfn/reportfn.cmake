# The report function library. The objects are built once and go two ways: into
# libTovin7RP.so, which exports exactly the names of exports.map, and into tovin7rp_core,
# which tests and the fuzzer link in-process.
add_library(tovin7rp_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/args.cc
  ${CMAKE_CURRENT_LIST_DIR}/catalogue.cc
  ${CMAKE_CURRENT_LIST_DIR}/formatters_codes.cc
  ${CMAKE_CURRENT_LIST_DIR}/formatters_dates.cc
  ${CMAKE_CURRENT_LIST_DIR}/formatters_numbers.cc
  ${CMAKE_CURRENT_LIST_DIR}/formatters_timesheet.cc
  ${CMAKE_CURRENT_LIST_DIR}/report_functions.cc
  ${CMAKE_CURRENT_LIST_DIR}/worker_exports.cc)
target_include_directories(tovin7rp_objects PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
set_target_properties(tovin7rp_objects PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(tovin7rp_core STATIC $<TARGET_OBJECTS:tovin7rp_objects>)
target_include_directories(tovin7rp_core PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tovin7rp_core PUBLIC tovin_shared)

# Self-contained: the shared helpers are linked in and hidden; the library lands beside
# tovin-rpt (<build>/tools), where the tool looks for it by default.
add_library(Tovin7RP SHARED $<TARGET_OBJECTS:tovin7rp_objects>)
target_link_libraries(Tovin7RP PRIVATE tovin_shared
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map -Wl,--exclude-libs,ALL)
if(NOT TOVIN_FUZZ)
  # clang leaves the sanitizer runtime to the program, so only the other builds can insist.
  target_link_options(Tovin7RP PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(Tovin7RP PROPERTIES
  OUTPUT_NAME Tovin7RP
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The fuzzer steers by the coverage of the library's own code.
if(TOVIN_FUZZ)
  target_compile_options(tovin7rp_objects PRIVATE -fsanitize=fuzzer-no-link)
endif()
