# The update run: the window's spine, checks, version records, progress, the run's log, the
# faces without a toolkit (scripted, console) and the table of this release's steps; the
# program TovinUpd. The run sits on the table layer and the conversions (tables.cmake,
# convert.cmake); neither depends on it, so there is no cycle.
set(_run ${CMAKE_CURRENT_LIST_DIR})
add_library(tovin_update_run STATIC
  ${_run}/window/app.cc
  ${_run}/window/update_dialog.cc
  ${_run}/window/dialog_checks.cc
  ${_run}/window/data_folders.cc
  ${_run}/window/status_dialog.cc
  ${_run}/window/update_steps.cc
  ${_run}/window/connection.cc
  ${_run}/window/engine_table_access.cc
  ${_run}/convert/release_steps.cc
  ${_run}/installation.cc
  ${_run}/run_log.cc
  ${_run}/operator.cc
  ${_run}/operator_report.cc
  ${_run}/checks/checks.cc
  ${_run}/checks/server_type.cc
  ${_run}/versions/versions.cc
  ${_run}/versions/version_verdict.cc
  ${_run}/versions/override_code.cc
  ${_run}/versions/override_code_dialog.cc
  ${_run}/progress/progress.cc
  ${_run}/progress/progress_format.cc
  ${_run}/ui/scripted_view.cc
  ${_run}/ui/console_view.cc
  ${_run}/ui/logging_view.cc)
tovin_platform_sources(_tovin_run_platform ${_run}/text_box)
target_sources(tovin_update_run PRIVATE ${_tovin_run_platform})
if(CMAKE_CROSSCOMPILING)
  # nlohmann-json is headers only: the host's copy, in a folder of its own (as tools/rpt.cmake).
  find_path(TOVIN_HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
  file(CREATE_LINK ${TOVIN_HOST_NLOHMANN}/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann
       SYMBOLIC)
  target_include_directories(tovin_update_run SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/host-include)
endif()
target_include_directories(tovin_update_run PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_update_run PUBLIC tovin_update_convert_core tovin_update_tables
                      tovin_update_schema tovin_registry tovin_shared tovin_process
                      tovin_platform)

# The program in two builds of one main: TovinUpd links no window toolkit and, when a window
# is wanted, becomes TovinUpdWindow (wx.cmake), found beside it or in the helper programs'
# folder of an installation (by the path from the program folder, whatever the prefix).
add_library(tovin_update_main OBJECT ${_run}/main.cc)
target_link_libraries(tovin_update_main PUBLIC tovin_update_run)
if(WIN32)
  add_executable(TovinUpd ${_run}/face_win32.cc)
  # win32.cmake: the face, and its dialogs, which only an executable's own objects bring in.
  target_link_libraries(TovinUpd PRIVATE tovin_update_win32 tovin_update_win32_rc)
else()
  add_executable(TovinUpd ${_run}/face_launch.cc)
endif()
target_link_libraries(TovinUpd PRIVATE tovin_update_main tovin_update_run)
include(GNUInstallDirs)
file(RELATIVE_PATH _tovin_upd_helpers "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${CMAKE_INSTALL_LIBEXECDIR}/tovin")
target_compile_definitions(TovinUpd PRIVATE
  TOVIN_UPD_HELPERS_FROM_BINDIR="${_tovin_upd_helpers}")
if(WIN32)
  # A windowed program (no console of its own from the desktop), and its console companion
  # TovinUpd.com, which cmd and scripts find first and wait for.
  set_target_properties(TovinUpd PROPERTIES WIN32_EXECUTABLE ON)
  add_executable(TovinUpdCompanion ${_run}/console_companion_win32.cc)
  set_target_properties(TovinUpdCompanion PROPERTIES OUTPUT_NAME TovinUpd SUFFIX .com)
  add_dependencies(TovinUpd TovinUpdCompanion)
endif()
