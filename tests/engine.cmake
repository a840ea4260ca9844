# Tests and fuzz target of the table engine, the table layer and tovin-table.
tovin_test(NAME table_file_test SOURCES table_file_test.cc LIBS tovin_engine)
# The writer is compiled in rather than linked: the test runs on Windows too.
tovin_test(NAME table_genuine_test SOURCES table_genuine_test.cc genuine_table_writer.cc
           LIBS tovin_engine)
tovin_test(NAME table_files_test SOURCES table_files_test.cc LIBS tovin_engine)
tovin_test(NAME table_peek_test SOURCES table_peek_test.cc LIBS tovin_engine)
tovin_test(NAME record_copy_test SOURCES record_copy_test.cc LIBS tovin_engine)
tovin_test(NAME write_behind_test SOURCES write_behind_test.cc LIBS tovin_engine)
tovin_test(NAME dbserver_test SOURCES dbserver_test.cc LIBS tovin_update_tables)
tovin_test(NAME rebuild_test SOURCES rebuild_test.cc
           LIBS tovin_update_tables tovin_update_convert_core tovin_genuine_testing)
if(TARGET tovin-table)
  # Drives the tool through a POSIX shell: not built on Windows (see windows.cmake).
  tovin_test(NAME tovin_table_test SOURCES tovin_table_test.cc
             LIBS tovin_engine tovin_genuine_testing)
  if(TARGET tovin_table_test)
    add_dependencies(tovin_table_test tovin-table)
  endif()
endif()
# The engine sources are compiled into the target so the fuzzer sees their coverage.
tovin_fuzz(NAME table_fuzz SOURCES table_fuzz.cc ${CMAKE_SOURCE_DIR}/src/engine/table.cc
           ${CMAKE_SOURCE_DIR}/src/engine/adt_format.cc
           ${CMAKE_SOURCE_DIR}/src/engine/errors.cc ${CMAKE_SOURCE_DIR}/src/engine/write_behind.cc
           ${CMAKE_SOURCE_DIR}/src/engine/table_files.cc ${CMAKE_SOURCE_DIR}/src/engine/table_peek.cc
           LIBS tovin_platform Threads::Threads)
