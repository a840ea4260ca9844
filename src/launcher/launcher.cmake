# The launcher Tovin7Start: its logic as a library (the tests drive it in-process) and the
# program, which alone reads the registry.
tovin_platform_sources(_tovin_launcher_sources ${CMAKE_CURRENT_LIST_DIR}/host)
add_library(tovin_launcher STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bmp.cc
  ${CMAKE_CURRENT_LIST_DIR}/cmdline.cc
  ${CMAKE_CURRENT_LIST_DIR}/splash.cc
  ${CMAKE_CURRENT_LIST_DIR}/start.cc
  ${_tovin_launcher_sources})
target_include_directories(tovin_launcher PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_launcher PUBLIC tovin_winsys tovin_process)
if(WIN32)
  # A window class, GDI and the message queue.
  target_sources(tovin_launcher PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_layer_win32.cc)
  target_link_libraries(tovin_launcher PUBLIC user32 gdi32)
else()
  # Xft (with fontconfig) draws the splash's and the message boxes' texts.
  target_sources(tovin_launcher PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_layer_x11.cc)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TOVIN_XFT REQUIRED IMPORTED_TARGET xft fontconfig)
  target_link_libraries(tovin_launcher PRIVATE PkgConfig::TOVIN_XFT)
endif()
if(TARGET tovin_registry)
  add_executable(Tovin7Start ${CMAKE_CURRENT_LIST_DIR}/main.cc ${CMAKE_CURRENT_LIST_DIR}/instances.cc)
  target_link_libraries(Tovin7Start PRIVATE tovin_launcher tovin_registry)
  if(WIN32)
    # A window program: no console comes up with it.
    set_target_properties(Tovin7Start PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
  tovin_win32_resources(Tovin7Start FILE Tovin7Start.exe
                        DESCRIPTION "Kelvora Tovin (CCMS) for Educators launcher")
else()
  message(STATUS "Tovin7Start waits for the registry library (tovin_registry)")
endif()
