# tovin_win32_resources(TARGET FILE name DESCRIPTION text [MANIFEST_ELSEWHERE])
#
# Windows: gives the target the version resource ("Kelvora Tovin (CCMS)", the release, the
# build date and the file's own name), and a program also a manifest that asks to run with
# the rights of whoever starts it (requestedExecutionLevel asInvoker). Without one Windows'
# installer detection asks for administrator rights for any 32-bit program whose name or
# description says install, setup or update, and a program started by another one
# (TovinUpd.com starting TovinUpd.exe) then fails with error 740. MANIFEST_ELSEWHERE: the
# program brings its own manifest, which must say the same (update_dialogs.rc).
# Elsewhere nothing.
include_guard(DIRECTORY)
if(NOT WIN32)
  function(tovin_win32_resources)
  endfunction()
  return()
endif()
# Per folder: a language enabled in one folder is not known to its sibling folders.
enable_language(RC)

function(tovin_win32_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "MANIFEST_ELSEWHERE" "FILE;DESCRIPTION" "")
  if(NOT arg_FILE OR NOT arg_DESCRIPTION)
    message(FATAL_ERROR "tovin_win32_resources(${target}): FILE and DESCRIPTION are needed")
  endif()
  get_target_property(type ${target} TYPE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/win32-resources/${target})
  set(TOVIN_RC_FILE ${arg_FILE})
  set(TOVIN_RC_DESCRIPTION ${arg_DESCRIPTION})
  string(REGEX REPLACE "\\.[^.]*$" "" TOVIN_RC_NAME ${arg_FILE})
  set(TOVIN_RC_VERSION4 ${TOVIN_RELEASE_MAJOR}.${TOVIN_RELEASE_MINOR}.0.0)
  set(TOVIN_RC_MANIFEST "")
  if(type STREQUAL "SHARED_LIBRARY")
    # A library runs with the rights of the program that loads it: no manifest of its own.
    set(TOVIN_RC_FILETYPE VFT_DLL)
  else()
    set(TOVIN_RC_FILETYPE VFT_APP)
    if(NOT arg_MANIFEST_ELSEWHERE)
      configure_file(${TOVIN_WIN32_RESOURCE_TEMPLATES}/program.manifest.in
                     ${dir}/${TOVIN_RC_NAME}.manifest @ONLY)
      set(TOVIN_RC_MANIFEST
          "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${dir}/${TOVIN_RC_NAME}.manifest\"")
    endif()
  endif()
  configure_file(${TOVIN_WIN32_RESOURCE_TEMPLATES}/resources.rc.in ${dir}/resources.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/resources.rc)
endfunction()
set(TOVIN_WIN32_RESOURCE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/win32 CACHE INTERNAL "")
