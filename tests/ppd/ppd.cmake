# The PPD tests check answers against libcups's own PPD reading, marked deprecated.
foreach(name ppd_ppd_handle_test ppd_ppd_file_container_test)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE Cups::Cups)
    target_compile_options(${name} PRIVATE -Wno-deprecated-declarations)
  endif()
endforeach()
