set(_t ${CMAKE_CURRENT_LIST_DIR})
tovin_test(NAME schema_test SOURCES ${_t}/schema_test.cc LIBS tovin_update_schema)
tovin_test(NAME convert_rules_test SOURCES ${_t}/convert_rules_test.cc ${_t}/convert_fake.cc
           LIBS tovin_update_convert_core tovin_shared)
tovin_test(NAME convert_pass_test SOURCES ${_t}/convert_pass_test.cc ${_t}/convert_fake.cc
           LIBS tovin_update_convert_core tovin_shared)
if(NOT WIN32 AND TARGET TovinUpd AND TARGET tovin-mkinstall AND TARGET tovin_update_convert)
  tovin_test(NAME end_to_end_test SOURCES ${_t}/end_to_end_test.cc
             LIBS tovin_update_schema tovin_engine tovin_shared tovin_platform)
  target_compile_definitions(end_to_end_test PRIVATE
    TOVIN_UPD="$<TARGET_FILE:TovinUpd>" TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  add_dependencies(end_to_end_test TovinUpd tovin-mkinstall)
endif()
if(TARGET tovin_update_tables)
  tovin_test(NAME convert_durable_test SOURCES ${_t}/convert_durable_test.cc
             LIBS tovin_update_convert_core tovin_update_tables tovin_engine tovin_shared
                  tovin_platform)
  tovin_test(NAME convert_structure_test SOURCES ${_t}/convert_structure_test.cc
             LIBS tovin_update_convert_core tovin_update_tables tovin_engine tovin_shared
                  tovin_platform)
endif()
