# The windowed face of the update program (wxWidgets 3.2 on GTK 3). The rest of the program
# sees only ui/wx/wx_face.h; wx's flags stay private to this library.
find_package(wxWidgets REQUIRED COMPONENTS core base)
set(_wx ${CMAKE_CURRENT_LIST_DIR}/ui/wx)
add_library(tovin_update_wx STATIC ${_wx}/wx_face.cc ${_wx}/wx_view.cc ${_wx}/wx_layout.cc)
target_include_directories(tovin_update_wx PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(tovin_update_wx PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tovin_update_wx PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(tovin_update_wx PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tovin_update_wx PRIVATE ${wxWidgets_LIBRARIES})
target_link_libraries(tovin_update_wx PUBLIC tovin_winsys tovin_update_run ${CMAKE_DL_LIBS})
