# decision_bench: the reject decision with 10,000 prefixes and 100,000 entries,
# and the ATA after a block, over a pseudo-terminal modem.
add_executable(decision_bench decision_bench.cpp)
target_link_libraries(decision_bench PRIVATE ringlova_options ringlova_serial ringlova_core
  ringlova_test_support Qt6::Core)
