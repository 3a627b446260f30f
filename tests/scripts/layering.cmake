# The layering check learns the order of the folders above the engine.
add_test(NAME scripts_layering_order
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/scripts/layering_order_test.sh)
