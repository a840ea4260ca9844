# Starting programs with WinExec-style result codes (posix_spawn, or WinExec itself).
tovin_platform_sources(_tovin_process_sources ${CMAKE_CURRENT_LIST_DIR}/process)
add_library(tovin_process STATIC ${_tovin_process_sources})
target_include_directories(tovin_process PUBLIC ${CMAKE_SOURCE_DIR}/src)
