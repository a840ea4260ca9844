# tovin-rpt: loads libTovin7RP.so (Tovin7RP.dll) at run time, from beside itself unless
# --library says otherwise; both land in <build>/tools (<build>/bin on Windows).
add_executable(tovin-rpt ${CMAKE_CURRENT_LIST_DIR}/tovin_rpt.cc)
target_include_directories(tovin-rpt PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tovin-rpt PRIVATE tovin_shared tovin_dynlib)
add_dependencies(tovin-rpt Tovin7RP)
include(${CMAKE_SOURCE_DIR}/cmake/Win32Resources.cmake)
tovin_win32_resources(tovin-rpt FILE tovin-rpt.exe
                      DESCRIPTION "Kelvora Tovin report functions from the command line")
if(CMAKE_CROSSCOMPILING)
  # nlohmann-json is headers only: the host's copy serves, reached through a folder of its
  # own so that no other host header comes into the cross build.
  find_path(TOVIN_HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
  file(CREATE_LINK ${TOVIN_HOST_NLOHMANN}/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann
       SYMBOLIC)
  target_include_directories(tovin-rpt SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/host-include)
endif()
# Installed, the library is in the library folder: the tool looks there too, by the path
# from the program folder, which does not depend on the prefix.
include(GNUInstallDirs)
file(RELATIVE_PATH _tovin_rpt_libdir "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
target_compile_definitions(tovin-rpt PRIVATE TOVIN_RPT_LIBDIR_FROM_BINDIR="${_tovin_rpt_libdir}")
