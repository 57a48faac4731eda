# history_bench: searching, counting and exporting a million-line call log,
# each beside one plain read of the file.
add_executable(history_bench history_bench.cpp)
target_link_libraries(history_bench PRIVATE ringlova_options ringlova_ui ringlova_test_support benchmark::benchmark)
