# The tools and the installation, run as users run them.
if(TARGET tovin-mkinstall)
  tovin_test(NAME tovin_mkinstall_test SOURCES tovin_mkinstall_test.cc LIBS tovin_registry)
  target_compile_definitions(tovin_mkinstall_test PRIVATE
    TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  add_dependencies(tovin_mkinstall_test tovin-mkinstall)
endif()

# `cmake --install` into a temporary prefix: every program this build makes must be there.
include(GNUInstallDirs)
set(_tovin_installed_programs "")
foreach(program TovinUpd Tovin7Start tovin-table tovin-rpt tovin-mkinstall)
  if(TARGET ${program})
    list(APPEND _tovin_installed_programs ${program})
  endif()
endforeach()
list(JOIN _tovin_installed_programs "," _tovin_program_list)
set(_tovin_helper_programs "")
if(TARGET TovinUpdWindow)
  set(_tovin_helper_programs TovinUpdWindow)
endif()
tovin_test(NAME install_test SOURCES install_test.cc)
target_compile_definitions(install_test PRIVATE
  CMAKE_COMMAND_PATH="${CMAKE_COMMAND}"
  INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}" INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  INSTALL_INCLUDEDIR="${CMAKE_INSTALL_INCLUDEDIR}" INSTALL_DOCDIR="${CMAKE_INSTALL_DOCDIR}"
  INSTALL_LIBEXECDIR="${CMAKE_INSTALL_LIBEXECDIR}"
  INSTALLED_PROGRAMS="${_tovin_program_list}" HELPER_PROGRAMS="${_tovin_helper_programs}")
add_dependencies(install_test ${_tovin_installed_programs} ${_tovin_helper_programs} Tovin7RP)
