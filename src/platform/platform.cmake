# The platform core: file system, registry store, ini files, clock, threads, stop requests,
# the console. No X11 here, so every program and test can link it.
tovin_platform_sources(_tovin_platform_sources
  ${CMAKE_CURRENT_LIST_DIR}/fs
  ${CMAKE_CURRENT_LIST_DIR}/late_close
  ${CMAKE_CURRENT_LIST_DIR}/clock
  ${CMAKE_CURRENT_LIST_DIR}/threads
  ${CMAKE_CURRENT_LIST_DIR}/stop_signals
  ${CMAKE_CURRENT_LIST_DIR}/console
  ${CMAKE_CURRENT_LIST_DIR}/regstore
  ${CMAKE_CURRENT_LIST_DIR}/session_lock
  ${CMAKE_CURRENT_LIST_DIR}/console_text)
add_library(tovin_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/status.cc
  ${CMAKE_CURRENT_LIST_DIR}/fs.cc
  ${CMAKE_CURRENT_LIST_DIR}/late_close.cc
  ${CMAKE_CURRENT_LIST_DIR}/threads.cc
  ${_tovin_platform_sources}
  ${CMAKE_CURRENT_LIST_DIR}/memfs.cc
  ${CMAKE_CURRENT_LIST_DIR}/regstore.cc
  ${CMAKE_CURRENT_LIST_DIR}/ini.cc
  ${CMAKE_CURRENT_LIST_DIR}/clock.cc
  ${CMAKE_CURRENT_LIST_DIR}/stop_signals.cc)
target_include_directories(tovin_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_platform PUBLIC Threads::Threads)
if(WIN32)
  # The system registry (regstore_win32.cc; the file store serves tests and TOVIN_REGISTRY
  # there too), and the wide command line of the tools (console_text).
  target_link_libraries(tovin_platform PUBLIC advapi32 shell32)
endif()
