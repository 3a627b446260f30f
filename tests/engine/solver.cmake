# The solver tests compare with libcups's conflict resolver over PPD fixtures.
target_link_libraries(engine_solver_test PRIVATE Cups::Cups)
target_compile_options(engine_solver_test PRIVATE -Wno-deprecated-declarations)
