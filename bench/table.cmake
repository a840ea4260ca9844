# The table copy benchmark: the engine against a plain file copy and SQLite.
find_library(TOVIN_SQLITE3 sqlite3)
if(TOVIN_SQLITE3 AND TARGET tovin_update_schema)
  add_executable(table_copy_bench ${CMAKE_CURRENT_LIST_DIR}/table_copy_bench.cc)
  target_include_directories(table_copy_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(table_copy_bench PRIVATE tovin_update_tables tovin_update_schema ${TOVIN_SQLITE3})
endif()
