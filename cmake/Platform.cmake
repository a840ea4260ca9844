# Platform files and the Windows build's reach.
#
# tovin_platform_sources(VAR base ...): for each base path, base_win32.cc on Windows and
# base_posix.cc elsewhere, appended to VAR (as LevelDB picks env_posix.cc / env_windows.cc).
function(tovin_platform_sources var)
  if(WIN32)
    set(suffix _win32.cc)
  else()
    set(suffix _posix.cc)
  endif()
  set(files ${${var}})
  foreach(base ${ARGN})
    list(APPEND files ${base}${suffix})
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# tovin_include_fragments(): includes the <module>.cmake fragments of the current folder in
# name order; on Windows only those listed in TOVIN_WIN32_FRAGMENTS. A macro, so that what a
# fragment sets stays visible to the fragments after it.
macro(tovin_include_fragments)
  file(GLOB _tovin_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _tovin_fragments)
  foreach(_tovin_fragment ${_tovin_fragments})
    file(RELATIVE_PATH _tovin_relative ${CMAKE_SOURCE_DIR} ${_tovin_fragment})
    if(NOT WIN32 OR _tovin_relative IN_LIST TOVIN_WIN32_FRAGMENTS)
      include(${_tovin_fragment})
    endif()
  endforeach()
endmacro()

# tovin_builds_here(target VAR): VAR is true unless this is Windows and target is not in
# TOVIN_WIN32_TESTS (for the tests of a fragment that is otherwise ported).
function(tovin_builds_here target var)
  if(WIN32 AND NOT target IN_LIST TOVIN_WIN32_TESTS)
    set(${var} FALSE PARENT_SCOPE)
  else()
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()
