# flood_bench: the real program's memory while the modem floods it with data,
# against its memory when idle and listening.
if(TARGET ringlova)
  add_executable(flood_bench flood_bench.cpp)
  target_link_libraries(flood_bench PRIVATE ringlova_options Threads::Threads)
  target_compile_definitions(flood_bench PRIVATE RINGLOVA="$<TARGET_FILE:ringlova>")
  add_dependencies(flood_bench ringlova)
endif()
