# The plug-in manager test reads the fixture plug-ins built by tests/fixtures/registries.cmake.
foreach(plugin Alpha Beta Delta Gamma)
  add_dependencies(runtime_plugin_manager_test qwfixture_registries_${plugin})
endforeach()
