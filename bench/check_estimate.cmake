# The "--check" time estimate against the real update (prints its figures).
if(TARGET TovinUpd AND TARGET tovin-mkinstall)
  add_executable(check_estimate_bench ${CMAKE_CURRENT_LIST_DIR}/check_estimate_bench.cc)
  target_include_directories(check_estimate_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(check_estimate_bench PRIVATE tovin_platform)
  target_compile_definitions(check_estimate_bench PRIVATE
    TOVIN_UPD="$<TARGET_FILE:TovinUpd>" TOVIN_MKINSTALL="$<TARGET_FILE:tovin-mkinstall>")
  add_dependencies(check_estimate_bench TovinUpd tovin-mkinstall)
endif()
