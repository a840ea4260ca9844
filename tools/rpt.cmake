# tovin-rpt: loads libTovin7RP.so at run time, from beside itself unless --library says
# otherwise; both land in <build>/tools.
add_executable(tovin-rpt ${CMAKE_CURRENT_LIST_DIR}/tovin_rpt.cc)
target_include_directories(tovin-rpt PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tovin-rpt PRIVATE tovin_shared ${CMAKE_DL_LIBS})
add_dependencies(tovin-rpt Tovin7RP)
# Installed, the library is in the library folder: the tool looks there too, by the path
# from the program folder, which does not depend on the prefix.
include(GNUInstallDirs)
file(RELATIVE_PATH _tovin_rpt_libdir "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
target_compile_definitions(tovin-rpt PRIVATE TOVIN_RPT_LIBDIR_FROM_BINDIR="${_tovin_rpt_libdir}")
