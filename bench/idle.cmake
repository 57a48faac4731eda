# idle_bench: the real program's wake-ups per second while nothing happens,
# offscreen and on X11 with and without a notification area (a shell script,
# with the program's path put in).
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/idle_bench INPUT ${CMAKE_CURRENT_SOURCE_DIR}/idle_bench.sh
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
