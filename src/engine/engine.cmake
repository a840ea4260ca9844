# The table engine: table and memo files, connections, errors. Links the platform only.
add_library(tovin_engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/adt_format.cc
  ${CMAKE_CURRENT_LIST_DIR}/errors.cc
  ${CMAKE_CURRENT_LIST_DIR}/table.cc
  ${CMAKE_CURRENT_LIST_DIR}/table_files.cc
  ${CMAKE_CURRENT_LIST_DIR}/table_peek.cc
  ${CMAKE_CURRENT_LIST_DIR}/record_copy.cc
  ${CMAKE_CURRENT_LIST_DIR}/write_behind.cc
  ${CMAKE_CURRENT_LIST_DIR}/client.cc)
target_include_directories(tovin_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_engine PUBLIC tovin_platform Threads::Threads)
