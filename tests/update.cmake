# Tests of the update run: the spine, checks, version records, progress and the faces.
add_library(tovin_install_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/install_fixture.cc)
target_link_libraries(tovin_install_fixture PUBLIC tovin_update_run)
tovin_test(NAME update_dialog_test SOURCES update_dialog_test.cc LIBS tovin_install_fixture tovin_winsys)
tovin_test(NAME progress_test SOURCES progress_test.cc LIBS tovin_install_fixture)
tovin_test(NAME checks_test SOURCES checks_test.cc LIBS tovin_install_fixture)
tovin_test(NAME versions_test SOURCES versions_test.cc LIBS tovin_install_fixture)
tovin_test(NAME operator_test SOURCES operator_test.cc LIBS tovin_update_run)
tovin_test(NAME console_face_test SOURCES console_face_test.cc LIBS tovin_install_fixture)
if(TARGET tovin_update_tables)
  tovin_test(NAME update_engine_test SOURCES update_engine_test.cc LIBS tovin_install_fixture)
endif()
# POSIX only: they drive the programs through a shell.
if(NOT WIN32 AND TARGET TovinUpd AND TARGET tovin-mkinstall)
  tovin_test(NAME tovinupd_cli_test SOURCES tovinupd_cli_test.cc LIBS tovin_platform)
  target_compile_definitions(tovinupd_cli_test PRIVATE
    TOVIN_UPD="$<TARGET_FILE:TovinUpd>" TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  add_dependencies(tovinupd_cli_test TovinUpd tovin-mkinstall)
endif()
if(WIN32 AND TARGET TovinUpd)
  # The whole update under Wine, compared table for table with the same run on Linux: the
  # installations are made by the Linux tools of TOVIN_HOST_BUILD (skipped without them).
  set(TOVIN_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "A Linux build with tovin-mkinstall")
  add_test(NAME winupd_run COMMAND ${CMAKE_CURRENT_LIST_DIR}/winupd_run.sh
                                   $<TARGET_FILE:TovinUpd> ${TOVIN_HOST_BUILD})
  set_tests_properties(winupd_run PROPERTIES SKIP_RETURN_CODE 77)
  # The same update killed under Wine at moments spread over it, then run to the end.
  add_test(NAME winupd_kill COMMAND ${CMAKE_CURRENT_LIST_DIR}/winupd_kill.sh
                                    $<TARGET_FILE:TovinUpd> ${TOVIN_HOST_BUILD})
  set_tests_properties(winupd_kill PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
