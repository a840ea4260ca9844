# The actual timesheet step against a plain copy and SQLite (prints its figures). Windows:
# without SQLite; `make bench-windows` runs it under Wine beside the Linux build's.
find_library(TOVIN_UPDATE_BENCH_SQLITE3 sqlite3)
if((WIN32 OR TOVIN_UPDATE_BENCH_SQLITE3) AND TARGET tovin_update_convert
   AND TARGET tovin_update_tables)
  add_executable(update_bench ${CMAKE_CURRENT_LIST_DIR}/update_bench.cc)
  target_include_directories(update_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(update_bench PRIVATE TOVIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(update_bench PRIVATE tovin_update_convert tovin_update_run
                        tovin_update_tables tovin_update_schema tovin_engine)
  if(WIN32)
    # Room to touch what a round will write (bench_util.h, Settle) beyond 2 GB.
    target_link_libraries(update_bench PRIVATE psapi -Wl,--large-address-aware)
  else()
    target_compile_definitions(update_bench PRIVATE TOVIN_BENCH_SQLITE)
    target_link_libraries(update_bench PRIVATE ${TOVIN_UPDATE_BENCH_SQLITE3})
  endif()
endif()

# The whole update end to end against a plain copy of the data folder (prints its figures).
if(NOT WIN32 AND TARGET TovinUpd AND TARGET tovin-mkinstall)
  add_executable(update_run_bench ${CMAKE_CURRENT_LIST_DIR}/update_run_bench.cc)
  target_include_directories(update_run_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(update_run_bench PRIVATE tovin_shared tovin_platform)
  target_compile_definitions(update_run_bench PRIVATE
    TOVIN_UPD="$<TARGET_FILE:TovinUpd>" TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>"
    TOVIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(update_run_bench TovinUpd tovin-mkinstall)
endif()
