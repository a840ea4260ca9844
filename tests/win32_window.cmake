# The update window's Windows face in-process, under Wine on a display of its own.
if(WIN32 AND TARGET tovin_update_win32)
  tovin_test(NAME win32_view_test SOURCES win32_view_test.cc LIBS tovin_update_win32
             tovin_update_win32_rc LABELS x11)
  if(TARGET win32_view_test)
    set_tests_properties(win32_view_test PROPERTIES TIMEOUT 300)
  endif()
endif()
