# Install rules: the two shared libraries with a versioned SONAME, the public headers under
# <prefix>/include/qwutils (the platform stand-ins' headers below it too, so that nothing
# lands at the top of the include path), a pkg-config file and a CMake package config
# (find_package(qwutils CONFIG) gives the imported target qwutils::qwutils).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QW_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qwutils)
set(QW_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qwutils)

# The namespace and the anchor symbol carry the whole version, so two versions never share an
# ABI: the SONAME is the whole version (libqwutils.so.2.3.3). Each library finds the other
# beside itself.
set_target_properties(qwutils qwplatform PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION}
  INSTALL_RPATH "$ORIGIN")
target_include_directories(qwutils INTERFACE $<INSTALL_INTERFACE:${QW_INSTALL_INCLUDEDIR}>)
target_include_directories(qwplatform INTERFACE $<INSTALL_INTERFACE:${QW_INSTALL_INCLUDEDIR}>)

install(TARGETS qwutils qwplatform EXPORT qwutilsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The library's headers keep their subsystem folders ("engine/AJobSettings.h"); the
# stand-ins' test hooks (Testing.h) are for the project's own tests and stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${QW_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/ DESTINATION ${QW_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "Testing.h" EXCLUDE)

install(EXPORT qwutilsTargets NAMESPACE qwutils:: DESTINATION ${QW_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qwutilsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qwutilsConfig.cmake
                              INSTALL_DESTINATION ${QW_INSTALL_CMAKEDIR})
# Every release is its own ABI: only the exact version matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qwutilsConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY ExactVersion)
install(FILES ${PROJECT_BINARY_DIR}/qwutilsConfig.cmake
              ${PROJECT_BINARY_DIR}/qwutilsConfigVersion.cmake
        DESTINATION ${QW_INSTALL_CMAKEDIR})

file(RELATIVE_PATH QW_PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QW_PC_PREFIX_FROM_PCFILEDIR "${QW_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/qwutils.pc.in ${PROJECT_BINARY_DIR}/qwutils.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qwutils.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
