# Tables in the genuine layout, made and checked apart from the engine: the tests' writer of
# such tables and their checker of memo files (with its command, adm_check), and their test.
add_library(tovin_genuine_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/genuine_table_writer.cc
            ${CMAKE_CURRENT_LIST_DIR}/adm_check.cc)
target_include_directories(tovin_genuine_testing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
tovin_test(NAME genuine_table_writer_test
           SOURCES ${CMAKE_CURRENT_LIST_DIR}/genuine_table_writer_test.cc
           LIBS tovin_genuine_testing)
