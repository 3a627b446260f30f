# The project's scripts, run with stubs in place of the tools they drive.
add_test(NAME scripts_fuzz_reconfigures
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/scripts/fuzz_script_test.sh)
