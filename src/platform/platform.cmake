# The platform core: file system, registry store, ini files, clock. No X11 here, so every
# program and test can link it.
tovin_platform_sources(_tovin_platform_sources
  ${CMAKE_CURRENT_LIST_DIR}/fs
  ${CMAKE_CURRENT_LIST_DIR}/late_close
  ${CMAKE_CURRENT_LIST_DIR}/clock
  ${CMAKE_CURRENT_LIST_DIR}/threads)
add_library(tovin_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/status.cc
  ${CMAKE_CURRENT_LIST_DIR}/fs.cc
  ${CMAKE_CURRENT_LIST_DIR}/late_close.cc
  ${CMAKE_CURRENT_LIST_DIR}/threads.cc
  ${_tovin_platform_sources}
  ${CMAKE_CURRENT_LIST_DIR}/memfs.cc
  ${CMAKE_CURRENT_LIST_DIR}/regstore.cc
  ${CMAKE_CURRENT_LIST_DIR}/ini.cc
  ${CMAKE_CURRENT_LIST_DIR}/clock.cc)
target_include_directories(tovin_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_platform PUBLIC Threads::Threads)
if(WIN32)
  # The system registry; the file store serves tests and TOVIN_REGISTRY there too.
  target_sources(tovin_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/regstore_win32.cc)
  target_link_libraries(tovin_platform PUBLIC advapi32)
endif()
