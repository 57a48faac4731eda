# modem_check_bench: how long the modem check takes, the slowest modem included.
add_executable(modem_check_bench modem_check_bench.cpp)
target_link_libraries(modem_check_bench PRIVATE ringlova_options ringlova_serial ringlova_test_support
  benchmark::benchmark)
