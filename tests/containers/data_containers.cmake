# The frame tests craft zlib streams of their own.
target_link_libraries(containers_data_container_test PRIVATE ZLIB::ZLIB)
