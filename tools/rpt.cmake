# tovin-rpt: loads libTovin7RP.so at run time, from beside itself unless --library says
# otherwise; both land in <build>/tools.
add_executable(tovin-rpt ${CMAKE_CURRENT_LIST_DIR}/tovin_rpt.cc)
target_include_directories(tovin-rpt PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tovin-rpt PRIVATE tovin_shared ${CMAKE_DL_LIBS})
add_dependencies(tovin-rpt Tovin7RP)
