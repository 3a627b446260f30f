# Every public header of the library (src/) and of the platform stand-ins (platform/include),
# included together in one unit: two declarations of one name that do not agree, or two
# definitions of one constant, fail the build. The list is made from the folders at configure
# time, so a new header joins by itself. Headers named *Testing* (test hooks) and *-private*
# (one unit's helpers) are left out.
file(GLOB_RECURSE QW_PUBLIC_HEADERS CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/platform/include/*.h)
list(FILTER QW_PUBLIC_HEADERS EXCLUDE REGEX "/[^/]*(Testing|-private)[^/]*\\.h$")
list(SORT QW_PUBLIC_HEADERS)
set(QW_ALL_HEADERS_TEXT "// Made by tests/headers/all_headers.cmake: every public header, in path order.\n")
foreach(header ${QW_PUBLIC_HEADERS})
  string(REGEX REPLACE "^${PROJECT_SOURCE_DIR}/(src|platform/include)/" "" relative ${header})
  string(APPEND QW_ALL_HEADERS_TEXT "#include \"${relative}\"\n")
endforeach()
list(LENGTH QW_PUBLIC_HEADERS QW_PUBLIC_HEADER_COUNT)
string(APPEND QW_ALL_HEADERS_TEXT "#define QW_PUBLIC_HEADER_COUNT ${QW_PUBLIC_HEADER_COUNT}\n")
# Written only when the list changes, so that the unit is not rebuilt at every configure.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/headers/AllPublicHeaders.inc
     CONTENT "${QW_ALL_HEADERS_TEXT}" @ONLY)
if(TARGET headers_all_headers_test)
  target_include_directories(headers_all_headers_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/headers)
  target_link_libraries(headers_all_headers_test PRIVATE Cups::Cups PkgConfig::PLIST EXPAT::EXPAT
                                                         ZLIB::ZLIB)
endif()
