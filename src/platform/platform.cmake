# The platform core: file system, registry store, ini files, clock. No X11 here, so every
# program and test can link it.
add_library(tovin_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/status.cc
  ${CMAKE_CURRENT_LIST_DIR}/fs.cc
  ${CMAKE_CURRENT_LIST_DIR}/fs_posix.cc
  ${CMAKE_CURRENT_LIST_DIR}/late_close.cc
  ${CMAKE_CURRENT_LIST_DIR}/threads_posix.cc
  ${CMAKE_CURRENT_LIST_DIR}/memfs.cc
  ${CMAKE_CURRENT_LIST_DIR}/regstore.cc
  ${CMAKE_CURRENT_LIST_DIR}/ini.cc
  ${CMAKE_CURRENT_LIST_DIR}/clock.cc)
target_include_directories(tovin_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_platform PUBLIC Threads::Threads)
