# Tests of the shared utility library.
tovin_test(NAME numbers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/numbers_test.cc LIBS tovin_shared)
tovin_test(NAME date_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/date_test.cc LIBS tovin_shared)
tovin_test(NAME picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cc LIBS tovin_shared)
tovin_test(NAME paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/paths_test.cc LIBS tovin_shared)
tovin_test(NAME email_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/email_test.cc LIBS tovin_shared)
tovin_test(NAME app_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_window_test.cc LIBS tovin_shared)
tovin_fuzz(NAME shared_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_fuzz.cc LIBS tovin_shared)
tovin_test(NAME cli_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_options_test.cc LIBS tovin_shared)
