# The conversions of this release. tovin_update_convert_core holds the rules, the pass and
# the steps over the table layer. The table of steps the update dialog runs
# (release_steps.cc, ReleaseUpdateSteps) is compiled into the run library itself, so that
# every entry point gets the release's steps by default; tovin_update_convert remains the
# name for "the run with this release's conversions".
set(_tovin_cv_dir ${CMAKE_CURRENT_LIST_DIR}/convert)
add_library(tovin_update_convert_core STATIC
  ${_tovin_cv_dir}/table_io.cc
  ${_tovin_cv_dir}/record_rules.cc
  ${_tovin_cv_dir}/conversion_pass.cc
  ${_tovin_cv_dir}/address_step.cc
  ${_tovin_cv_dir}/steps.cc
  ${_tovin_cv_dir}/db_store.cc)
target_link_libraries(tovin_update_convert_core PUBLIC tovin_update_schema tovin_update_tables
                      tovin_shared)

add_library(tovin_update_convert INTERFACE)
target_link_libraries(tovin_update_convert INTERFACE tovin_update_run tovin_update_convert_core)
