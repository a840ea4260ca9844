# The windowed face of the update program (wxWidgets 3.2 on GTK 3). The rest of the program
# sees only ui/wx/wx_face.h; wx's flags stay private to this library. Without wxWidgets the
# build has no window program and TovinUpd runs in the console only.
find_package(wxWidgets COMPONENTS core base)
if(NOT wxWidgets_FOUND)
  message(WARNING "wxWidgets 3.2 not found: no window program (TovinUpdWindow)")
  return()
endif()
set(_wx ${CMAKE_CURRENT_LIST_DIR}/ui/wx)
add_library(tovin_update_wx STATIC ${_wx}/wx_face.cc ${_wx}/wx_view.cc ${_wx}/wx_layout.cc)
target_include_directories(tovin_update_wx PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(tovin_update_wx PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tovin_update_wx PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(tovin_update_wx PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tovin_update_wx PRIVATE ${wxWidgets_LIBRARIES})
target_link_libraries(tovin_update_wx PUBLIC tovin_winsys tovin_update_run ${CMAKE_DL_LIBS})

# TovinUpd with the window: the program that TovinUpd becomes when a window is wanted.
add_executable(TovinUpdWindow ${CMAKE_CURRENT_LIST_DIR}/face_window.cc)
target_link_libraries(TovinUpdWindow PRIVATE tovin_update_main tovin_update_wx tovin_update_run)
add_dependencies(TovinUpd TovinUpdWindow)
