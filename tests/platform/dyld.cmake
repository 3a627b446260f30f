# The image test's own symbols must be visible to dlsym; it loads the fixture bundles.
target_link_options(platform_dyld_test PRIVATE -rdynamic)
add_dependencies(platform_dyld_test qwfixture_dependent)
