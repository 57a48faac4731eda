# serial_bench: delay from a burst's last byte to OnReceiveData beyond the 250 ms
# of silence, and the serial threads' wake-ups while the line is quiet, over a
# pseudo-terminal pair.
add_executable(serial_bench serial_bench.cpp)
target_link_libraries(serial_bench PRIVATE ringlova_options ringlova_serial ringlova_test_support Qt6::Core
  benchmark::benchmark)
