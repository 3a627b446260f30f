# The bundle test looks functions up in its own program (the main bundle's executable).
target_link_options(platform_cfbundle_test PRIVATE -rdynamic)
add_dependencies(platform_cfbundle_test qwfixture_dependent)
