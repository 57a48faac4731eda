# pipeline_bench: one received caller-ID block through the call pipeline and the
# real log viewer's refreshes.
add_executable(pipeline_bench pipeline_bench.cpp)
target_link_libraries(pipeline_bench PRIVATE ringlova_options ringlova_ui ringlova_test_support
  benchmark::benchmark)
