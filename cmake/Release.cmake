# The release and the build date as the update program shows them, read from the one place
# the program keeps them (src/update/window/update_dialog.h), for the files that carry them
# too: the version resource and the installer.
#   TOVIN_RELEASE ("7.04"), TOVIN_RELEASE_MAJOR (7), TOVIN_RELEASE_MINOR (4),
#   TOVIN_BUILD_DATE ("06 November 2014")
set(_tovin_release_header ${CMAKE_SOURCE_DIR}/src/update/window/update_dialog.h)
file(STRINGS ${_tovin_release_header} _tovin_build_line REGEX "kBuildDate\\[\\] = \"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" TOVIN_BUILD_DATE "${_tovin_build_line}")
file(STRINGS ${_tovin_release_header} _tovin_release_line REGEX "kThisRelease = ")
string(REGEX REPLACE ".*= *([0-9]+\\.[0-9]+).*" "\\1" TOVIN_RELEASE "${_tovin_release_line}")
string(REGEX REPLACE "\\..*" "" TOVIN_RELEASE_MAJOR "${TOVIN_RELEASE}")
string(REGEX REPLACE ".*\\." "" _tovin_minor "${TOVIN_RELEASE}")
math(EXPR TOVIN_RELEASE_MINOR "${_tovin_minor}")
if(NOT TOVIN_RELEASE MATCHES "^[0-9]+\\.[0-9]+$" OR TOVIN_BUILD_DATE STREQUAL "")
  message(FATAL_ERROR "cannot read the release and the build date from ${_tovin_release_header}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tovin_release_header})
