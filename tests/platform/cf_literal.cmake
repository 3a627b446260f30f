# The CFSTR initialisation test reads constants defined in a second translation unit.
target_sources(platform_cf_literal_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cf_literal_helper.cpp)
