# The session tests open PPDs with libcups, whose PPD interface is marked deprecated.
foreach(name session_paper_test session_print_session_test)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE Cups::Cups)
    target_compile_options(${name} PRIVATE -Wno-deprecated-declarations)
  endif()
endforeach()
