# Windows only: what the files of the cross build import, and tovin-rpt.exe loading
# Tovin7RP.dll by name, as the report designer does.
if(WIN32)
  tovin_test(NAME pe_imports_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pe_imports_test.cc
             LIBS tovin_dynlib)
  add_dependencies(pe_imports_test Tovin7RP tovin-rpt Tovin7Start tovin-table TovinUpd)
  target_compile_definitions(pe_imports_test PRIVATE TOVIN_TEST_RELEASE="${TOVIN_RELEASE}"
    TOVIN_TEST_RELEASE4="${TOVIN_RELEASE_MAJOR}.${TOVIN_RELEASE_MINOR}.0.0")
  # tovin-mkinstall builds once the update program's table libraries do on Windows.
  if(TARGET tovin-mkinstall)
    add_dependencies(pe_imports_test tovin-mkinstall)
    target_compile_definitions(pe_imports_test PRIVATE TOVIN_HAS_MKINSTALL)
  endif()

  add_test(NAME tovin_rpt_loads_the_dll
           COMMAND tovin-rpt --library Tovin7RP.dll eval --json "KTRP_RoundReal8(1.005, 2)"
                   "KTRP_FmtName('john', 'smith')")
  set_tests_properties(tovin_rpt_loads_the_dll PROPERTIES PASS_REGULAR_EXPRESSION
    "{\"kind\":\"float\",\"value\":1.01}\r?\n{\"kind\":\"text\",\"value\":\"SMITH, John\"}")
  # Its help names the library of this system.
  add_test(NAME tovin_rpt_help_names_the_dll COMMAND tovin-rpt --help)
  set_tests_properties(tovin_rpt_help_names_the_dll PROPERTIES
    PASS_REGULAR_EXPRESSION "The library is Tovin7RP.dll" FAIL_REGULAR_EXPRESSION "\\.so")
  add_test(NAME tovin_rpt_names_a_missing_dll
           COMMAND tovin-rpt --library NoSuchLibrary.dll list)
  set_tests_properties(tovin_rpt_names_a_missing_dll PROPERTIES PASS_REGULAR_EXPRESSION
    "tovin-rpt: cannot load the report library NoSuchLibrary.dll: ")

  # tovin-table and tovin-mkinstall through scripts (their tests proper drive the tools with
  # a POSIX shell); reg.exe takes the data path mkinstall prints.
  if(TARGET tovin-table)
    add_test(NAME tovin_table_win32
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tovin_table_win32.sh $<TARGET_FILE:tovin-table>)
  endif()
  if(TARGET tovin-mkinstall)
    # The tools typed in cmd, in consoles whose code page is not UTF-8.
    add_test(NAME tools_win32_console
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tools_win32_console.sh ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(tools_win32_console PROPERTIES SKIP_RETURN_CODE 77)
    add_test(NAME tovin_mkinstall_win32
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tovin_mkinstall_win32.sh
                     $<TARGET_FILE:tovin-mkinstall>)
  endif()
endif()

# The console companion runs TovinUpd.exe (windowed) and hands on its output and exit code.
if(TARGET TovinUpdCompanion)
  add_test(NAME tovinupd_com_hands_on_output COMMAND TovinUpdCompanion --version)
  set_tests_properties(tovinupd_com_hands_on_output PROPERTIES PASS_REGULAR_EXPRESSION
    "^TovinUpd 7.04 \\(build [0-9]+ [A-Za-z]+ [0-9]+\\)")
  add_test(NAME tovinupd_com_hands_on_the_exit_code COMMAND TovinUpdCompanion --bogus)
  set_tests_properties(tovinupd_com_hands_on_the_exit_code PROPERTIES WILL_FAIL TRUE)
endif()
