# tovin-mkinstall: a previous-release installation with deterministic sample data.
if(TARGET tovin_update_tables)
  add_executable(tovin-mkinstall ${CMAKE_CURRENT_LIST_DIR}/tovin_mkinstall.cc)
  target_link_libraries(tovin-mkinstall PRIVATE tovin_update_schema tovin_update_tables
                        tovin_engine tovin_shared tovin_platform)
  include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
  tovin_win32_resources(tovin-mkinstall FILE tovin-mkinstall.exe
                        DESCRIPTION "Kelvora Tovin sample installation maker")
endif()
