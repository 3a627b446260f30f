# The bundle tests need the fixture bundles built; the anchor test exports its anchor.
foreach(test runtime_bundle_locator_test runtime_bundle_main_test runtime_krv_accessor_test)
  if(TARGET ${test})
    add_dependencies(${test} ${QW_LOCATOR_FIXTURE_TARGETS} ${QW_KRV_FIXTURE_TARGETS})
  endif()
endforeach()
if(TARGET runtime_bundle_main_test)
  set_target_properties(runtime_bundle_main_test PROPERTIES ENABLE_EXPORTS ON)
endif()
