# The conversions of this release. tovin_update_convert_core holds the rules, the pass and
# the steps over the table layer; tovin_update_convert adds the table of steps the update
# dialog runs (ReleaseUpdateSteps), so it needs the run library as well.
set(_tovin_cv_dir ${CMAKE_CURRENT_LIST_DIR}/convert)
add_library(tovin_update_convert_core STATIC
  ${_tovin_cv_dir}/table_io.cc
  ${_tovin_cv_dir}/record_rules.cc
  ${_tovin_cv_dir}/conversion_pass.cc
  ${_tovin_cv_dir}/address_step.cc
  ${_tovin_cv_dir}/steps.cc)
target_link_libraries(tovin_update_convert_core PUBLIC tovin_update_schema tovin_shared)

function(_tovin_convert_link)
  if(TARGET tovin_update_tables)
    target_sources(tovin_update_convert_core PRIVATE ${_tovin_cv_dir}/db_store.cc)
    target_link_libraries(tovin_update_convert_core PUBLIC tovin_update_tables)
  endif()
  if(TARGET tovin_update_run AND TARGET tovin_update_tables)
    add_library(tovin_update_convert STATIC ${_tovin_cv_dir}/release_steps.cc)
    target_link_libraries(tovin_update_convert PUBLIC tovin_update_convert_core tovin_update_run)
  endif()
endfunction()
cmake_language(DEFER CALL _tovin_convert_link)
