# viewer_bench: the log viewer refreshed after a received block, as the pipeline does,
# with a large log against an empty one.
add_executable(viewer_bench viewer_bench.cpp)
target_link_libraries(viewer_bench PRIVATE ringlova_options ringlova_ui ringlova_test_support benchmark::benchmark)
