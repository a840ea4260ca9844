# The Windows installer TovinSetup-<release>.exe, made with NSIS (makensis) from the files of
# <build>/bin, and its test under Wine. Built on request only (target installer): no build
# of the programs waits for the compression. Without makensis there is no such target.
if(WIN32)
  set(_tovin_setup ${CMAKE_BINARY_DIR}/TovinSetup-${TOVIN_RELEASE}.exe)
  # What is installed, each file with the target that builds it.
  set(_tovin_installed
    TovinUpd.exe TovinUpd
    TovinUpd.com TovinUpdCompanion
    Tovin7Start.exe Tovin7Start
    Tovin7RP.dll Tovin7RP
    Tovin7RP.lib Tovin7RP
    tovin-table.exe tovin-table
    tovin-mkinstall.exe tovin-mkinstall
    tovin-rpt.exe tovin-rpt)
  set(_tovin_files)
  set(_tovin_targets)
  set(_tovin_missing)
  set(_tovin_nsh "")
  list(LENGTH _tovin_installed _n)
  math(EXPR _last "${_n} - 1")
  foreach(i RANGE 0 ${_last} 2)
    math(EXPR j "${i} + 1")
    list(GET _tovin_installed ${i} _file)
    list(GET _tovin_installed ${j} _target)
    list(APPEND _tovin_files ${_file})
    string(APPEND _tovin_nsh "!insertmacro TOVIN_FILE \"${_file}\"\n")
    if(TARGET ${_target})
      list(APPEND _tovin_targets ${_target})
    else()
      list(APPEND _tovin_missing ${_file})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _tovin_targets)
  set(_tovin_files_nsh ${CMAKE_CURRENT_BINARY_DIR}/installed_files.nsh)
  file(CONFIGURE OUTPUT ${_tovin_files_nsh} CONTENT "${_tovin_nsh}")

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
    add_custom_command(OUTPUT ${_tovin_setup}
      COMMAND ${TOVIN_MAKENSIS} -V2 -WX -DVERSION=${TOVIN_RELEASE}
              -DVERSION4=${_tovin_version4} -DBINDIR=${CMAKE_BINARY_DIR}/bin
              -DFILES=${_tovin_files_nsh} -DOUTFILE=${_tovin_setup}
              ${CMAKE_CURRENT_LIST_DIR}/tovin.nsi
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tovin.nsi ${_tovin_files_nsh} ${_tovin_targets}
      COMMENT "Making the installer ${_tovin_setup}"
      VERBATIM)
    add_custom_target(installer DEPENDS ${_tovin_setup})
  endif()

  # Skipped (77) without makensis.
  add_test(NAME installer_silent
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/installer_test.sh ${CMAKE_COMMAND}
                   ${CMAKE_BINARY_DIR} ${CMAKE_RC_COMPILER} ${_tovin_setup} ${TOVIN_RELEASE}
                   ${_tovin_files})
  set_tests_properties(installer_silent PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
