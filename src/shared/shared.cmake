# The shared utility library: paths, numbers, dates, pictures, the e-mail check and the
# search for another copy of a program.
tovin_platform_sources(_tovin_shared_platform ${CMAKE_CURRENT_LIST_DIR}/paths)
add_library(tovin_shared STATIC
  ${CMAKE_CURRENT_LIST_DIR}/paths.cc
  ${CMAKE_CURRENT_LIST_DIR}/numbers.cc
  ${CMAKE_CURRENT_LIST_DIR}/date.cc
  ${CMAKE_CURRENT_LIST_DIR}/picture.cc
  ${CMAKE_CURRENT_LIST_DIR}/email.cc
  ${CMAKE_CURRENT_LIST_DIR}/app_window.cc
  ${CMAKE_CURRENT_LIST_DIR}/cli_options.cc
  ${CMAKE_CURRENT_LIST_DIR}/json_text.cc
  ${_tovin_shared_platform})
target_include_directories(tovin_shared PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The platform core is not on Windows yet; what is built there uses none of it.
if(TARGET tovin_platform)
  target_link_libraries(tovin_shared PUBLIC tovin_platform)
endif()
