# The property-list tests compare our bytes with libplist's writing of the same content.
target_link_libraries(platform_cf_propertylist_test PRIVATE PkgConfig::PLIST)
