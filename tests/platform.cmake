# Tests of the platform core and of the registry accessors.
tovin_test(NAME status_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/status_test.cc LIBS tovin_platform)
tovin_test(NAME fs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fs_test.cc LIBS tovin_platform)
tovin_test(NAME regstore_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/regstore_test.cc LIBS tovin_platform)
tovin_test(NAME ini_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_test.cc LIBS tovin_platform)
tovin_test(NAME clock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/clock_test.cc LIBS tovin_platform)
tovin_test(NAME registry_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_test.cc LIBS tovin_registry)
tovin_test(NAME threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/threads_test.cc LIBS tovin_platform)
tovin_test(NAME session_lock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_lock_test.cc
           LIBS tovin_platform)
tovin_test(NAME console_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_text_test.cc
           LIBS tovin_platform)
tovin_test(NAME late_close_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/late_close_test.cc LIBS tovin_platform)
if(WIN32)
  tovin_test(NAME registry_win32_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_win32_test.cc
             LIBS tovin_registry)
endif()
# The console and the stop requests: the same cases on both systems, the terminal and Ctrl-C
# through a platform part of their own. Wine gives a console a screen only with its X11
# driver: there the console test runs on a display.
tovin_platform_sources(_tovin_console_fixture ${CMAKE_CURRENT_LIST_DIR}/console_fixture)
if(WIN32)
  set(_tovin_console_labels x11)
endif()
tovin_test(NAME console_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_test.cc
           ${_tovin_console_fixture} LIBS tovin_platform LABELS ${_tovin_console_labels})
tovin_test(NAME stop_signals_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stop_signals_test.cc
           ${_tovin_console_fixture} LIBS tovin_platform)
