# The bundle test looks functions up in its own program (the main bundle's executable) and runs
# the program that lives inside a fixture bundle.
target_link_options(platform_cfbundle_test PRIVATE -rdynamic)
add_dependencies(platform_cfbundle_test qwfixture_dependent qwfixture_mainapp)
