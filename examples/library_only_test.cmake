# Configures the tree with QW_LIBRARY_ONLY (and the tests asked for, which it overrides) and
# checks that only the two libraries are built and no test is registered. Run by ctest:
# cmake -DSOURCE=... -DSCRATCH=... -DGENERATOR=... -P library_only_test.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} -G ${GENERATOR}
                        -DQW_LIBRARY_ONLY=ON -DQW_BUILD_TESTS=ON -DQW_BUILD_EXAMPLES=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "library_only: the configure failed:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${SCRATCH}
                OUTPUT_VARIABLE tests)
if(NOT tests MATCHES "Total Tests: 0")
  message(FATAL_ERROR "library_only: tests are registered:\n${tests}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH} --target help
                OUTPUT_VARIABLE targets)
foreach(target print_job foundation_value_pick_test bench_solver_bench replay_conditional_entries)
  if(targets MATCHES "${target}")
    message(FATAL_ERROR "library_only: the target ${target} is built")
  endif()
endforeach()
foreach(target qwutils qwplatform)
  if(NOT targets MATCHES "${target}")
    message(FATAL_ERROR "library_only: no target ${target}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "library_only: only the libraries")
