# tovin-table: create, inspect, fill and dump tables of the engine.
add_executable(tovin-table ${CMAKE_CURRENT_LIST_DIR}/tovin_table.cc)
target_link_libraries(tovin-table PRIVATE tovin_engine tovin_shared)
include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
tovin_win32_resources(tovin-table FILE tovin-table.exe DESCRIPTION "Kelvora Tovin table tool")
if(CMAKE_CROSSCOMPILING)
  # nlohmann-json from the host, through the folder rpt.cmake sets up.
  target_include_directories(tovin-table SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/host-include)
endif()
