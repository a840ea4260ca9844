# Tables in the genuine layout, made and checked apart from the engine: the tests' writer of
# such tables and their checker of memo files (with its command, adm_check), and their test.
add_library(tovin_genuine_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/genuine_table_writer.cc
            ${CMAKE_CURRENT_LIST_DIR}/adm_check.cc)
target_include_directories(tovin_genuine_testing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
tovin_test(NAME genuine_table_writer_test
           SOURCES ${CMAKE_CURRENT_LIST_DIR}/genuine_table_writer_test.cc
           LIBS tovin_genuine_testing)
target_compile_definitions(genuine_table_writer_test PRIVATE
  TOVIN_FIXTURES_ADT="${CMAKE_CURRENT_LIST_DIR}/fixtures-adt")
add_executable(adm_check ${CMAKE_CURRENT_LIST_DIR}/adm_check_main.cc)
target_link_libraries(adm_check PRIVATE tovin_genuine_testing tovin_shared)

# The engine reading the genuine fixtures. Label "genuine": ctest -L genuine runs these alone.
if(TARGET tovin_engine)
  tovin_test(NAME genuine_fixtures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/genuine_fixtures_test.cc
             LIBS tovin_engine LABELS genuine)
  target_compile_definitions(genuine_fixtures_test PRIVATE
    TOVIN_FIXTURES_ADT="${CMAKE_CURRENT_LIST_DIR}/fixtures-adt")
endif()
# The tables a whole update of a sample installation wrote, read by node_adt (npm, installed
# into this build once) and compared with tovin-table's dump, and their memo files checked
# by adm_check. Skipped (77) without Node.js and npm or when the registry cannot be reached.
if(TARGET tovin-table AND TARGET tovin-mkinstall AND TARGET TovinUpd)
  add_test(NAME node_adt_check
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/node_adt_check.sh ${CMAKE_BINARY_DIR}/node_adt
                   $<TARGET_FILE:tovin-mkinstall> $<TARGET_FILE:TovinUpd>
                   $<TARGET_FILE:tovin-table> $<TARGET_FILE:adm_check>)
  set_tests_properties(node_adt_check PROPERTIES SKIP_RETURN_CODE 77 LABELS genuine)
endif()
