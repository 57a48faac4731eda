# lines_bench: a router's call through the whole program to the painted pop-up,
# from the call monitor and from the SIP extension, and the lines' wake-ups when idle.
add_executable(lines_bench lines_bench.cpp)
target_link_libraries(lines_bench PRIVATE ringlova_options ringlova_app ringlova_test_support Qt6::Widgets)
target_compile_definitions(lines_bench PRIVATE RINGLOVA_SIPP_SCENARIOS="${PROJECT_SOURCE_DIR}/tests/lines/sipp")
