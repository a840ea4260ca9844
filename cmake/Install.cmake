# What `cmake --install` puts under the prefix: the programs and the tools in bin, the
# update's window program in libexec/tovin, the report library in lib, its header in
# include, and the documentation. A target this build does not have is skipped. tovin-rpt
# and TovinUpd find theirs from bin through the same relative paths (tools/rpt.cmake,
# src/update/run.cmake).
include(GNUInstallDirs)

foreach(program TovinUpd Tovin7Start tovin-table tovin-rpt tovin-mkinstall)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET TovinUpdWindow)
  install(TARGETS TovinUpdWindow RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tovin)
endif()

if(TARGET Tovin7RP)
  install(TARGETS Tovin7RP LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/include/tovin7rp.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
