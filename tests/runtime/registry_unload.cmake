# The registry unload test loads and unloads a module that registers classes statically.
add_library(registry_unload_module MODULE ${CMAKE_CURRENT_LIST_DIR}/registry_unload_module.cpp)
qw_warnings(registry_unload_module)
target_include_directories(registry_unload_module PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(registry_unload_module PRIVATE qwutils)
add_dependencies(runtime_registry_unload_test registry_unload_module)
target_compile_definitions(runtime_registry_unload_test PRIVATE
  QW_REGISTRY_UNLOAD_MODULE="$<TARGET_FILE:registry_unload_module>")
