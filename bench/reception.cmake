# reception_bench: a display under a flood of 10,000 calls a second (the delay of
# a real call, the memory), and the v2 message's size and encoding time.
add_executable(reception_bench reception_bench.cpp)
target_link_libraries(reception_bench PRIVATE ringlova_options ringlova_net ringlova_core ringlova_test_support
  PkgConfig::MOSQUITTO Qt6::Core)
