# The session tests open PPDs with libcups, whose PPD interface is marked deprecated.
foreach(name session_paper_test session_print_session_test session_cache_test
             session_main_road_test)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE Cups::Cups)
    target_compile_options(${name} PRIVATE -Wno-deprecated-declarations)
  endif()
endforeach()
# The cache tests take the printer module bundle through the bundle locator: the program
# exports the driver's anchor.
foreach(name session_cache_test session_main_road_test)
  if(TARGET ${name})
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endforeach()
