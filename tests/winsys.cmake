# The window list and process stand-ins. On Windows both use real windows and programs of
# the one Wine desktop, so they take the display's lock too.
tovin_test(NAME winsys_test SOURCES winsys_test.cc LIBS tovin_winsys LABELS x11)
if(WIN32)
  tovin_test(NAME process_test SOURCES process_win32_test.cc LIBS tovin_process LABELS x11)
  if(TARGET process_test)
    add_dependencies(process_test stub_main_program)
  endif()
else()
  tovin_test(NAME process_test SOURCES process_test.cc LIBS tovin_process)
endif()
