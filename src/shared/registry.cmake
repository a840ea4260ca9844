# Registry access for every deliverable, over the platform's registry store.
add_library(tovin_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/registry.cc)
target_link_libraries(tovin_registry PUBLIC tovin_platform)
