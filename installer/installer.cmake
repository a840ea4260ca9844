# The Windows installer TovinSetup-<release>.exe, made with NSIS (makensis) from the files of
# <build>/bin, with the uninstaller it puts beside the programs, and their test under Wine. Built on request only (target installer): no build of the programs waits for the
# compression. Without makensis there is no such target.
if(WIN32)
  set(_tovin_setup ${CMAKE_BINARY_DIR}/TovinSetup-${TOVIN_RELEASE}.exe)
  set(_tovin_uninstaller ${CMAKE_CURRENT_BINARY_DIR}/Uninstall.exe)
  # The programs, always installed, each file with the target that builds it; then the files
  # for developers, installed only when that component is chosen.
  set(_tovin_programs
    TovinUpd.exe TovinUpd
    TovinUpd.com TovinUpdCompanion
    Tovin7Start.exe Tovin7Start
    Tovin7RP.dll Tovin7RP
    tovin-table.exe tovin-table
    tovin-mkinstall.exe tovin-mkinstall
    tovin-rpt.exe tovin-rpt)
  set(_tovin_developer Tovin7RP.lib Tovin7RP)
  # The documents, as text files with Windows' line ends: source, then the name installed.
  set(_tovin_documents
    README.md README.txt
    docs/update-program.md "Docs\\Update program.txt"
    docs/tools.md "Docs\\Tools.txt")
  set(_tovin_developer_documents
    include/tovin7rp.h "Include\\tovin7rp.h"
    docs/report-abi.md "Docs\\Report library ABI.txt")

  set(_tovin_files)
  set(_tovin_targets)
  set(_tovin_missing)
  # _tovin_binary_list(VAR NSH PAIRS...): the files of name/target pairs as NSIS lines.
  function(_tovin_binary_list out_files nsh)
    set(text "")
    set(files)
    list(LENGTH ARGN n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARGN ${i} file)
      list(GET ARGN ${j} target)
      list(APPEND files ${file})
      string(APPEND text "!insertmacro TOVIN_FILE \"${file}\"\n")
      if(TARGET ${target})
        set_property(GLOBAL APPEND PROPERTY _TOVIN_INSTALLER_TARGETS ${target})
      else()
        set_property(GLOBAL APPEND PROPERTY _TOVIN_INSTALLER_MISSING ${file})
      endif()
    endforeach()
    file(CONFIGURE OUTPUT ${nsh} CONTENT "${text}")
    set(${out_files} ${files} PARENT_SCOPE)
  endfunction()
  # _tovin_document_list(VAR NSH PAIRS...): source/name pairs, written with CRLF line ends.
  function(_tovin_document_list out_files nsh)
    set(text "")
    set(files)
    list(LENGTH ARGN n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARGN ${i} source)
      list(GET ARGN ${j} name)
      # Notepad of older Windows shows a file with bare line feeds as one line.
      file(READ ${CMAKE_SOURCE_DIR}/${source} content)
      string(REPLACE "\r\n" "\n" content "${content}")
      string(REPLACE "\n" "\r\n" content "${content}")
      string(REPLACE "\\" "/" flat "${name}")
      file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/documents/${flat} CONTENT "${content}"
           @ONLY)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
      string(APPEND text "!insertmacro TOVIN_DOCUMENT \"${flat}\" \"${name}\"\n")
      list(APPEND files "${flat}")
    endforeach()
    file(CONFIGURE OUTPUT ${nsh} CONTENT "${text}")
    set(${out_files} ${files} PARENT_SCOPE)
  endfunction()
  set_property(GLOBAL PROPERTY _TOVIN_INSTALLER_TARGETS)
  set_property(GLOBAL PROPERTY _TOVIN_INSTALLER_MISSING)
  set(_nsh ${CMAKE_CURRENT_BINARY_DIR})
  _tovin_binary_list(_tovin_program_files ${_nsh}/program_files.nsh ${_tovin_programs})
  _tovin_binary_list(_tovin_developer_files ${_nsh}/developer_files.nsh ${_tovin_developer})
  _tovin_document_list(_tovin_document_files ${_nsh}/document_files.nsh ${_tovin_documents})
  _tovin_document_list(_tovin_developer_document_files ${_nsh}/developer_document_files.nsh
                       ${_tovin_developer_documents})
  get_property(_tovin_targets GLOBAL PROPERTY _TOVIN_INSTALLER_TARGETS)
  get_property(_tovin_missing GLOBAL PROPERTY _TOVIN_INSTALLER_MISSING)
  list(REMOVE_DUPLICATES _tovin_targets)

  # The four numbers of the version resource: 7.04 is 7.4.0.0.
  string(REPLACE "." ";" _parts ${TOVIN_RELEASE})
  list(GET _parts 0 _major)
  list(GET _parts 1 _minor)
  math(EXPR _minor "${_minor}")
  set(_tovin_version4 ${_major}.${_minor}.0.0)

  find_program(TOVIN_MAKENSIS makensis)
  if(NOT TOVIN_MAKENSIS)
    message(STATUS "No installer target: makensis not found (Debian package nsis)")
  elseif(_tovin_missing)
    # A file that this build does not make is an error of the installer, not a gap in it.
    add_custom_target(installer
      COMMAND ${CMAKE_COMMAND} -E echo "installer: this build makes no ${_tovin_missing}"
      COMMAND ${CMAKE_COMMAND} -E false)
  else()
    set(_tovin_nsis_defines -DVERSION=${TOVIN_RELEASE} -DVERSION4=${_tovin_version4}
        -DBINDIR=${CMAKE_BINARY_DIR}/bin -DDOCDIR=${CMAKE_CURRENT_BINARY_DIR}/documents
        -DLISTS=${_nsh})
    set(_tovin_nsis_inputs ${CMAKE_CURRENT_LIST_DIR}/common.nsh ${_nsh}/program_files.nsh
        ${_nsh}/developer_files.nsh ${_nsh}/document_files.nsh
        ${_nsh}/developer_document_files.nsh)
    # The uninstaller: a program of ours (uninstall_win32.cc) carrying the removal that NSIS
    # makes of uninstall.nsi, run from a copy while it waits.
    set(_tovin_removal ${CMAKE_CURRENT_BINARY_DIR}/removal.exe)
    add_custom_command(OUTPUT ${_tovin_removal}
      COMMAND ${TOVIN_MAKENSIS} -V2 -WX ${_tovin_nsis_defines} -DOUTFILE=${_tovin_removal}
              ${CMAKE_CURRENT_LIST_DIR}/uninstall.nsi
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/uninstall.nsi ${_tovin_nsis_inputs}
      COMMENT "Making the removal of the uninstaller ${_tovin_removal}"
      VERBATIM)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/uninstall.rc CONTENT
         "1 24 \"${CMAKE_CURRENT_LIST_DIR}/uninstall.manifest\"\n1 10 \"${_tovin_removal}\"\n")
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/uninstall.rc PROPERTIES
      OBJECT_DEPENDS "${_tovin_removal};${CMAKE_CURRENT_LIST_DIR}/uninstall.manifest")
    add_executable(tovin-uninstall WIN32 EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/uninstall_win32.cc
                   ${CMAKE_CURRENT_BINARY_DIR}/uninstall.rc)
    set_target_properties(tovin-uninstall PROPERTIES OUTPUT_NAME Uninstall
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
    tovin_win32_resources(tovin-uninstall FILE Uninstall.exe
                          DESCRIPTION "Kelvora Tovin Uninstall" MANIFEST_ELSEWHERE)
    add_custom_command(OUTPUT ${_tovin_setup}
      COMMAND ${TOVIN_MAKENSIS} -V2 -WX ${_tovin_nsis_defines} -DOUTFILE=${_tovin_setup}
              -DUNINSTALLER_EXE=${_tovin_uninstaller} ${CMAKE_CURRENT_LIST_DIR}/tovin.nsi
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tovin.nsi ${_tovin_nsis_inputs} tovin-uninstall
              ${_tovin_targets}
      COMMENT "Making the installer ${_tovin_setup}"
      VERBATIM)
    add_custom_target(installer DEPENDS ${_tovin_setup})
  endif()

  # Skipped (77) without makensis. On a display of its own: the message boxes of an
  # uninstall that finds a program running are looked at there.
  add_test(NAME installer_silent
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh
                   ${CMAKE_CURRENT_LIST_DIR}/installer_test.sh ${CMAKE_COMMAND}
                   ${CMAKE_BINARY_DIR} ${CMAKE_RC_COMPILER} ${_tovin_setup} ${TOVIN_RELEASE}
                   "${_tovin_program_files}"
                   "${_tovin_developer_files};${_tovin_developer_document_files}"
                   "${_tovin_document_files}")
  set_tests_properties(installer_silent PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
