# The windowed face of the update program on Windows: dialogs from resources, the dialog
# manager and common controls. The rest of the program sees only ui/win32/win32_face.h.
#
# The dialogs live in update_dialogs.rc, which the linker never takes out of a static
# library: a program that opens the face links tovin_update_win32 and the OBJECT library
# tovin_update_win32_rc (its .res object), e.g.
#   target_link_libraries(TovinUpd PRIVATE tovin_update_win32 tovin_update_win32_rc)
if(NOT WIN32)
  return()
endif()
enable_language(RC)
set(_win32 ${CMAKE_CURRENT_LIST_DIR}/ui/win32)

# In a header of the build rather than as -D flags: windres hands its flags to the
# preprocessor through a shell of its own, which loses the quotes of a text.
set(_tovin_rc_generated ${CMAKE_CURRENT_BINARY_DIR}/ui/win32)
file(WRITE ${_tovin_rc_generated}/update_version.h.new
     "#define TOVIN_RELEASE_MAJOR ${TOVIN_RELEASE_MAJOR}\n"
     "#define TOVIN_RELEASE_MINOR ${TOVIN_RELEASE_MINOR}\n"
     "#define TOVIN_RELEASE_TEXT \"${TOVIN_RELEASE}\"\n"
     "#define TOVIN_BUILD_DATE \"${TOVIN_BUILD_DATE}\"\n")
configure_file(${_tovin_rc_generated}/update_version.h.new ${_tovin_rc_generated}/update_version.h
               COPYONLY)
add_library(tovin_update_win32_rc OBJECT ${_win32}/update_dialogs.rc)
target_include_directories(tovin_update_win32_rc PRIVATE ${_win32} ${_tovin_rc_generated})
set_source_files_properties(${_win32}/update_dialogs.rc PROPERTIES
  OBJECT_DEPENDS "${_win32}/TovinUpd.manifest;${_win32}/dialog_ids.h")

add_library(tovin_update_win32 STATIC ${_win32}/win32_face.cc ${_win32}/win32_view.cc)
target_include_directories(tovin_update_win32 PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_update_win32 PUBLIC tovin_update_run tovin_winsys user32 gdi32
                      comctl32)
