# files_bench: name base and area-code look-ups against a plain read of the file.
add_executable(files_bench files_bench.cpp)
target_link_libraries(files_bench PRIVATE ringlova_options ringlova_namebase ringlova_core
  ringlova_test_support benchmark::benchmark)
