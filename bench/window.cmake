# The actual timesheet step through the update window against the console face (prints its
# figures). Linux: the wx face, needs a display or runs itself under scripts/with-display.sh.
# Windows: the dialogs from resources, run by `make bench-windows` under Wine on a display.
if(WIN32)
  if(TARGET tovin_update_win32)
    add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cc
                   ${CMAKE_CURRENT_LIST_DIR}/window_bench_win32.cc)
    target_include_directories(window_bench PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(window_bench PRIVATE tovin_update_win32 tovin_update_win32_rc
                          tovin_update_convert
                          tovin_update_run tovin_update_tables tovin_update_schema tovin_engine
                          psapi)
    set_target_properties(window_bench PROPERTIES WIN32_EXECUTABLE ON)
  endif()
elseif(TARGET tovin_update_wx AND TARGET tovin_update_convert AND TARGET tovin_update_tables)
  add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cc
                 ${CMAKE_CURRENT_LIST_DIR}/window_bench_x11.cc)
  target_include_directories(window_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(window_bench PRIVATE TOVIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(window_bench PRIVATE tovin_update_wx tovin_update_convert tovin_update_run
                        tovin_update_tables tovin_update_schema tovin_engine Threads::Threads
                        X11 ${CMAKE_DL_LIBS})
endif()
