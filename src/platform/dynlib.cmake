# Loading shared libraries at run time (the report library's hosts).
tovin_platform_sources(_tovin_dynlib_sources ${CMAKE_CURRENT_LIST_DIR}/dynlib)
add_library(tovin_dynlib STATIC ${_tovin_dynlib_sources})
target_include_directories(tovin_dynlib PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_dynlib PUBLIC ${CMAKE_DL_LIBS})
