# The update run: the window's spine, checks, version records, progress and the faces
# without a toolkit (scripted, console); the program TovinUpd.
set(_run ${CMAKE_CURRENT_LIST_DIR})
add_library(tovin_update_run STATIC
  ${_run}/window/app.cc
  ${_run}/window/update_dialog.cc
  ${_run}/window/data_folders.cc
  ${_run}/window/status_dialog.cc
  ${_run}/window/update_steps.cc
  ${_run}/window/connection.cc
  ${_run}/window/controls.cc
  ${_run}/checks/checks.cc
  ${_run}/checks/server_type.cc
  ${_run}/versions/versions.cc
  ${_run}/versions/override_code.cc
  ${_run}/versions/override_code_dialog.cc
  ${_run}/progress/progress.cc
  ${_run}/progress/progress_format.cc
  ${_run}/ui/scripted_view.cc
  ${_run}/ui/console_view.cc)
target_include_directories(tovin_update_run PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_update_run PUBLIC tovin_shared tovin_platform)

add_executable(TovinUpd ${_run}/main.cc)
target_link_libraries(TovinUpd PRIVATE tovin_update_run)

# The table layer and the conversion steps come from fragments that may sort after this
# one, so the choice is made once the whole folder is read. Without the table layer the
# table services refuse; without the steps the program runs the stand-in steps.
function(_tovin_update_run_link)
  set(_run ${CMAKE_CURRENT_SOURCE_DIR})
  if(TARGET tovin_update_tables)
    target_sources(tovin_update_run PRIVATE ${_run}/window/engine_table_access.cc)
    target_link_libraries(tovin_update_run PUBLIC tovin_update_tables)
  else()
    target_sources(tovin_update_run PRIVATE ${_run}/window/engine_absent.cc)
  endif()
  if(TARGET tovin_registry)
    target_link_libraries(tovin_update_run PUBLIC tovin_registry)
  endif()
  if(TARGET tovin_update_convert AND TARGET tovin_update_tables)
    target_link_libraries(TovinUpd PRIVATE tovin_update_convert)
    target_compile_definitions(TovinUpd PRIVATE TOVIN_HAVE_RELEASE_STEPS=1)
  endif()
endfunction()
cmake_language(DEFER CALL _tovin_update_run_link)
