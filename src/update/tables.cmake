# The table layer of the update program: the table handle, the engine settings and the
# rebuild engine.
add_library(tovin_update_tables STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tables/dbserver.cc
  ${CMAKE_CURRENT_LIST_DIR}/tables/connection.cc
  ${CMAKE_CURRENT_LIST_DIR}/tables/rebuild.cc
  ${CMAKE_CURRENT_LIST_DIR}/tables/rebuild_registry.cc
  ${CMAKE_CURRENT_LIST_DIR}/tables/intent.cc
  ${CMAKE_CURRENT_LIST_DIR}/tables/recovery.cc)
target_include_directories(tovin_update_tables PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tovin_update_tables PUBLIC tovin_engine tovin_shared tovin_platform)
# The registry overload of AdsConnectToServer needs the registry accessor.
if(TARGET tovin_registry)
  target_link_libraries(tovin_update_tables PUBLIC tovin_registry)
endif()
