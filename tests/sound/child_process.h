#pragma once
// Small helpers of the sound rig for the PulseAudio command-line tools it runs
// (pulseaudio, pactl, pacat, parec). Every child dies with the test process,
// so a test that crashes leaves no server or recorder behind.

#include <string>
#include <vector>

namespace ringlova::test {

bool OnPath(const std::string& program);

// Starts a program; stdin from `in`, stdout to `out`, stderr to `err` ("" =
// /dev/null).
int Spawn(const std::vector<std::string>& args, const std::string& in = "", const std::string& out = "",
          const std::string& err = "");

// True while the child runs; reaps it once it has ended.
bool Running(int pid);

// Signals the child (when it still runs) and reaps it; pid becomes 0.
void EndProcess(int& pid, int signal);

// Runs a tool to its end, trying again for a few seconds while it fails: a
// server busy with other test programs may refuse a connection now and then.
// Returns the last exit status; the output, trimmed, in *output.
int RunTool(const std::vector<std::string>& args, const std::string& outFile, std::string* output = nullptr);

}  // namespace ringlova::test
