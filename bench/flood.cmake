# flood_bench: the real program's memory while the modem floods it with data,
# against its memory when idle and listening.
add_executable(flood_bench flood_bench.cpp)
target_include_directories(flood_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(flood_bench PRIVATE ringlova_options Threads::Threads)
target_compile_definitions(flood_bench PRIVATE RINGLOVA="$<TARGET_FILE:ringlova>")
add_dependencies(flood_bench ringlova)
# Five seconds of it in the test suite: memory is no timing, and memory that
# grows with the flood shows within seconds.
# Not under the sanitizers: their quarantine of freed memory and their shadow
# memory are what such a figure would then measure.
if(NOT RINGLOVA_SANITIZE)
  add_test(NAME app_flood_memory COMMAND flood_bench 5)
  set_tests_properties(app_flood_memory PROPERTIES TIMEOUT 120)
endif()
