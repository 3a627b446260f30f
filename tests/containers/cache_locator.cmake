# The cache tests through the bundle locator export the driver's anchor from the program.
if(TARGET containers_settings_cache_locator_test)
  set_target_properties(containers_settings_cache_locator_test PROPERTIES ENABLE_EXPORTS ON)
endif()
