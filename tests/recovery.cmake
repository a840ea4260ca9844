# Recovery of interrupted table passes: the crash-point sweep through the in-memory file
# system, the killed states of a pass, and unusable tables and a full disk during a run.
set(_t ${CMAKE_CURRENT_LIST_DIR})
if(TARGET tovin_update_tables AND TARGET tovin-mkinstall)
  tovin_test(NAME recovery_test SOURCES ${_t}/recovery_test.cc ${_t}/recovery_fixture.cc
             LIBS tovin_update_convert_core tovin_update_tables tovin_engine tovin_shared
                  tovin_platform)
  # On Windows the test finds tovin-mkinstall.exe beside itself, in bin/.
  if(NOT WIN32)
    target_compile_definitions(recovery_test PRIVATE
      TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  endif()
  add_dependencies(recovery_test tovin-mkinstall)
endif()
# POSIX only: the program is killed through strace's fault injection (under Wine:
# tests/winupd_kill.sh).
if(NOT WIN32 AND TARGET TovinUpd AND TARGET tovin-mkinstall AND TARGET tovin_update_tables)
  tovin_test(NAME recovery_kill_test SOURCES ${_t}/recovery_kill_test.cc ${_t}/recovery_fixture.cc
             LIBS tovin_update_convert_core tovin_update_tables tovin_engine tovin_shared
                  tovin_platform)
  target_compile_definitions(recovery_kill_test PRIVATE
    TOVIN_UPD="$<TARGET_FILE:TovinUpd>" TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  add_dependencies(recovery_kill_test TovinUpd tovin-mkinstall)
endif()
