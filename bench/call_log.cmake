# call_log_bench: the first call after start, each later call, opening the log
# viewer and the name base window's activation, with a million-line log against
# an empty one, through the real program on a pseudo-terminal.
add_executable(call_log_bench call_log_bench.cpp)
target_link_libraries(call_log_bench PRIVATE ringlova_options ringlova_app ringlova_test_support)
