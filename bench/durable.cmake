# durable_bench: what the sync of every append costs, and that the modem's ATA
# never waits for it.
add_executable(durable_bench durable_bench.cpp)
target_link_libraries(durable_bench PRIVATE ringlova_options ringlova_core ringlova_namebase ringlova_test_support)
