# Starting programs with WinExec-style result codes.
add_library(tovin_process STATIC ${CMAKE_CURRENT_LIST_DIR}/process_posix.cc)
target_include_directories(tovin_process PUBLIC ${CMAKE_SOURCE_DIR}/src)
