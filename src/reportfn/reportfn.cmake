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
target_compile_definitions(tovin7rp_core INTERFACE TOVIN7RP_STATIC)

# Self-contained: the shared helpers are linked in and hidden; the library lands beside
# tovin-rpt (<build>/tools; on Windows <build>/bin), where the tool looks for it by default.
add_library(Tovin7RP SHARED $<TARGET_OBJECTS:tovin7rp_objects>)
target_compile_definitions(tovin7rp_objects PRIVATE TOVIN7RP_BUILD)
if(WIN32)
  # Tovin7RP.dll with the names of exports.map, undecorated, in a module definition file
  # made from that list, and its import library Tovin7RP.lib beside it.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/exports.map _tovin7rp_map)
  string(REPLACE ";" "" _tovin7rp_map "${_tovin7rp_map}")
  string(REPLACE "\n" ";" _tovin7rp_lines "${_tovin7rp_map}")
  set(_tovin7rp_def "LIBRARY Tovin7RP.dll\nEXPORTS\n")
  foreach(line ${_tovin7rp_lines})
    if(line MATCHES "^ +([A-Za-z_][A-Za-z0-9_]*)$")
      string(APPEND _tovin7rp_def "  ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Tovin7RP.def CONTENT "${_tovin7rp_def}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)
  target_sources(Tovin7RP PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Tovin7RP.def)
  target_link_libraries(Tovin7RP PRIVATE tovin_shared -Wl,--no-undefined)
  set_target_properties(Tovin7RP PROPERTIES
    OUTPUT_NAME Tovin7RP PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib"
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
  tovin_win32_resources(Tovin7RP FILE Tovin7RP.dll
                        DESCRIPTION "Kelvora Tovin (CCMS) report functions")
else()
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
endif()

# The fuzzer steers by the coverage of the library's own code.
if(TOVIN_FUZZ)
  target_compile_options(tovin7rp_objects PRIVATE -fsanitize=fuzzer-no-link)
endif()
