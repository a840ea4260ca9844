# Top-level windows: the platform's implementation (X11, or the Windows desktop) and the
# in-memory fake.
if(WIN32)
  add_library(tovin_winsys STATIC
    ${CMAKE_CURRENT_LIST_DIR}/winsys_win32.cc
    ${CMAKE_CURRENT_LIST_DIR}/winsys_fake.cc)
  target_include_directories(tovin_winsys PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tovin_winsys PUBLIC user32)
else()
  find_package(X11 REQUIRED)
  add_library(tovin_winsys STATIC
    ${CMAKE_CURRENT_LIST_DIR}/winsys_x11.cc
    ${CMAKE_CURRENT_LIST_DIR}/winsys_fake.cc)
  target_include_directories(tovin_winsys PUBLIC ${CMAKE_SOURCE_DIR}/src ${X11_INCLUDE_DIR})
  target_link_libraries(tovin_winsys PUBLIC ${X11_LIBRARIES})
endif()
