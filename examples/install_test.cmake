# Installs the build tree into a scratch prefix, checks the layout, then builds the example
# against the installed package with pkg-config and with CMake and runs both builds over the
# sample printer. Run by ctest: cmake -DBUILD_DIR=... -DSCRATCH=... -P install_test.cmake
foreach(var BUILD_DIR SCRATCH LIBDIR EXAMPLES BUNDLE CXX GENERATOR VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_test: ${var} is not set")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "install_test: ${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The layout: versioned libraries, every header under include/qwutils, no test hooks.
set(lib ${prefix}/${LIBDIR})
foreach(file ${lib}/libqwutils.so.${VERSION} ${lib}/libqwplatform.so.${VERSION}
             ${lib}/libqwutils.so ${lib}/pkgconfig/qwutils.pc
             ${lib}/cmake/qwutils/qwutilsConfig.cmake
             ${lib}/cmake/qwutils/qwutilsConfigVersion.cmake
             ${prefix}/include/qwutils/engine/AJobSettings.h
             ${prefix}/include/qwutils/CoreFoundation/CoreFoundation.h
             ${prefix}/include/qwutils/PrintCore/PrintCore.h)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "install_test: ${file} was not installed")
  endif()
endforeach()
file(GLOB top RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT top STREQUAL "qwutils")
  message(FATAL_ERROR "install_test: include/ holds ${top}, not only qwutils/")
endif()
file(GLOB_RECURSE hooks ${prefix}/include/*/Testing.h)
if(hooks)
  message(FATAL_ERROR "install_test: test hooks installed: ${hooks}")
endif()
find_program(READELF readelf)
if(READELF)
  run("readelf" ${READELF} -d ${lib}/libqwutils.so)
  if(NOT run_output MATCHES "SONAME[^\n]*\\[libqwutils\\.so\\.${VERSION}\\]")
    message(FATAL_ERROR "install_test: libqwutils.so has no SONAME libqwutils.so.${VERSION}")
  endif()
endif()

# A user's build through pkg-config (the .pc file finds its prefix from where it lies).
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${lib}/pkgconfig)
run("pkg-config" ${PKG_CONFIG} --cflags --libs qwutils)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("the pkg-config build" ${CXX} ${EXAMPLES}/print_job.cpp ${flags} -Wl,-rpath,${lib}
    -o ${SCRATCH}/print_job_pkgconfig)
run("the pkg-config build's run" ${SCRATCH}/print_job_pkgconfig ${BUNDLE}
    ${SCRATCH}/pkgconfig.jtz)
if(NOT run_output MATCHES "every setting came back with its value")
  message(FATAL_ERROR "install_test: the pkg-config build's run said:\n${run_output}")
endif()

# A user's build through CMake: find_package(qwutils CONFIG) and its imported target.
run("the CMake configure" ${CMAKE_COMMAND} -S ${EXAMPLES}/installed -B ${SCRATCH}/cmake
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release)
run("the CMake build" ${CMAKE_COMMAND} --build ${SCRATCH}/cmake)
run("the CMake build's run" ${SCRATCH}/cmake/print_job ${BUNDLE} ${SCRATCH}/cmake.jtz)
if(NOT run_output MATCHES "every setting came back with its value")
  message(FATAL_ERROR "install_test: the CMake build's run said:\n${run_output}")
endif()
message(STATUS "install_test: installed, and built and ran the example with pkg-config and CMake")
