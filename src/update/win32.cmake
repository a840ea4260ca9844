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

add_library(tovin_update_win32_rc OBJECT ${_win32}/update_dialogs.rc)
target_include_directories(tovin_update_win32_rc PRIVATE ${_win32})
set_source_files_properties(${_win32}/update_dialogs.rc PROPERTIES
  OBJECT_DEPENDS "${_win32}/TovinUpd.manifest;${_win32}/dialog_ids.h")

add_library(tovin_update_win32 STATIC ${_win32}/win32_face.cc ${_win32}/win32_view.cc)
target_include_directories(tovin_update_win32 PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_update_win32 PUBLIC tovin_update_run tovin_winsys user32 gdi32
                      comctl32)

# The version resources of the program and its console companion; the program's manifest is
# the dialogs' (common controls 6), the companion gets one of its own.
include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
tovin_win32_resources(TovinUpd FILE TovinUpd.exe DESCRIPTION "Kelvora Tovin (CCMS) Data Update"
                      MANIFEST_ELSEWHERE)
tovin_win32_resources(TovinUpdCompanion FILE TovinUpd.com
                      DESCRIPTION "Kelvora Tovin (CCMS) Data Update in the console")
