add_library(tovin_update_schema STATIC
  ${CMAKE_CURRENT_LIST_DIR}/schema/structures.cc
  ${CMAKE_CURRENT_LIST_DIR}/schema/previous.cc
  ${CMAKE_CURRENT_LIST_DIR}/schema/copy_by_name.cc)
