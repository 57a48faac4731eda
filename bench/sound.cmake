# sound_bench: the silence between two consecutive digits of PlayDigits, measured
# on the recorded monitor of a real PulseAudio server (the sound tests' rig).
add_executable(sound_bench sound_bench.cpp)
target_link_libraries(sound_bench PRIVATE ringlova_options ringlova_sound ringlova_sound_rig
  ringlova_test_support benchmark::benchmark)
target_compile_definitions(sound_bench PRIVATE RINGLOVA_BUILD_DATA_DIR="${RINGLOVA_DATA_DIR}")
add_dependencies(sound_bench ringlova_data)
