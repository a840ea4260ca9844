# The window list and process stand-ins.
tovin_test(NAME winsys_test SOURCES winsys_test.cc LIBS tovin_winsys LABELS x11)
tovin_test(NAME process_test SOURCES process_test.cc LIBS tovin_process)
