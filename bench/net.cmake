# net_bench: the modem's ATA with the broker up, down and unreachable against no
# network, and the delay of a call to a display, over a pseudo-terminal modem.
add_executable(net_bench net_bench.cpp)
target_link_libraries(net_bench PRIVATE ringlova_options ringlova_net ringlova_serial ringlova_core
  ringlova_test_support Qt6::Core)
