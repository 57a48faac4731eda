// The silence between two consecutive digits of PlayDigits, as a listener
// hears it: measured on the recording of the sink's monitor, from the last
// sample of one digit to the first of the next. The reported time of an
// iteration is the mean gap of one ten-digit number; max_gap is the longest
// single gap seen. The goal is under 50 ms.
//
// Also the length of a ten-digit number spoken with the shipped voice (the
// digits generated into the build tree), played through the real player to its
// end. The goal is about 3 s: at most 3.5 s.
//
// Uses the server PULSE_SERVER names, or starts a private one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/number_announcer.h"
#include "sound/pulse_media_player.h"
#include "tests/sound/sound_rig.h"
#include "tests/support/temp_dir.h"

namespace ringlova {
namespace {

constexpr const char* kNumber = "0812345679";

void BM_SilenceBetweenDigits(benchmark::State& state) {
    test::SoundRig& rig = test::SoundRig::Get();
    if (!rig.Available()) {
        state.SkipWithError(rig.WhyUnavailable().c_str());
        return;
    }
    test::TempWorkDir dir;
    test::WriteDigitFiles(0.1);
    PulseMediaPlayer player;
    NumberAnnouncer announcer(player);
    double longest = 0;
    for (auto _ : state) {
        test::Recorder recorder;
        announcer.PlayDigits(kNumber);
        player.WaitForEnd();
        const auto tones = test::FindTones(recorder.Stop());
        if (test::DigitsOf(tones) != kNumber) {
            state.SkipWithError("the recording does not hold the digits in order");
            return;
        }
        double total = 0;
        for (std::size_t i = 1; i < tones.size(); ++i) {
            const double gap = tones[i].start - tones[i - 1].end;
            total += gap;
            longest = std::max(longest, gap);
        }
        state.SetIterationTime(total / static_cast<double>(tones.size() - 1));
    }
    state.counters["max_gap_ms"] = longest * 1000;
}

BENCHMARK(BM_SilenceBetweenDigits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TenDigitsWithTheShippedVoice(benchmark::State& state) {
    test::SoundRig& rig = test::SoundRig::Get();
    if (!rig.Available()) {
        state.SkipWithError(rig.WhyUnavailable().c_str());
        return;
    }
    test::TempWorkDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(RINGLOVA_BUILD_DATA_DIR)) {
        std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    PulseMediaPlayer player;
    NumberAnnouncer announcer(player);
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        announcer.PlayDigits("0812345678");
        player.WaitForEnd();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        state.SetIterationTime(took.count());
    }
    std::printf("0812345678 with the shipped voice: %.2f s at most (goal: about 3 s, at most 3.5 s): %s\n", longest,
                longest <= 3.5 ? "met" : "NOT met");
}

BENCHMARK(BM_TenDigitsWithTheShippedVoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ringlova

BENCHMARK_MAIN();
