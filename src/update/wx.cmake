# The windowed face of the update program (wxWidgets). The rest of the program sees only
# ui/wx/wx_face.h.
add_library(tovin_update_wx STATIC ${CMAKE_CURRENT_LIST_DIR}/ui/wx/wx_face_absent.cc)
target_include_directories(tovin_update_wx PUBLIC ${CMAKE_SOURCE_DIR}/src)
