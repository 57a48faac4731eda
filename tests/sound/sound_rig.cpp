/*
 * Runs PulseAudio's command-line tools as child processes: pactl makes the null sink, pacat keeps
 * it awake, and parec writes its monitor to a raw file. SoundRig::Get has to come before a player
 * connects, because the constructor sets PULSE_SINK and, for a private server, PULSE_SERVER.
 * Recorder calls Get itself and watches its file grow, both at the start and in Stop, so it goes
 * by bytes that have arrived and not by fixed sleeps. The tone writers need only libsndfile and no
 * server.
 */
#include "tests/sound/sound_rig.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/sound/child_process.h"

namespace ringlova::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that does not exist yet counts as 0 bytes, so the size can be polled before the recorder
// has written anything.
std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// Waits until the recorder's file has at least the given size. A recorder that
// ends before it has recorded anything (its connection refused by a busy
// server) is started again.
void WaitForSize(int& pid, const std::vector<std::string>& command, const std::string& path,
                 std::uintmax_t size) {
    for (auto until = std::chrono::steady_clock::now() + 20s; SizeOf(path) < size;) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the recorder of the test sink delivers nothing");
        if (!Running(pid)) {
            // Once there are bytes in the file, a new recorder could only leave a gap in the
            // recording, so the wait fails here with the recorder's own error output.
            if (SizeOf(path) > 0) {
                std::ifstream err(path + ".err");
                throw std::runtime_error("the recorder of the test sink ended early: " +
                                         std::string(std::istreambuf_iterator<char>(err), {}));
            }
            std::this_thread::sleep_for(50ms);
            // pid is the caller's variable, so that Recorder later ends the process running now
            // and not the one that was refused.
            pid = Spawn(command, "", path, path + ".err");
        }
        std::this_thread::sleep_for(2ms);
    }
}

// Splits at any whitespace, tabs included. A line with fewer than two fields still gives a row,
// with empty strings for what is absent.
std::vector<std::pair<std::string, std::string>> FirstTwoColumns(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        rows.emplace_back(first, second);
    }
    return rows;
}

std::string MakeTempDir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

SoundRig& SoundRig::Get() {
    // Built at the first call and destroyed at normal exit. If the constructor throws, the next
    // call tries again.
    static SoundRig rig;
    return rig;
}

// One test program at a time plays on a shared server: a burst of connections
// from many programs at once makes the server refuse some, and a refused Play
// would fail the test. The lock is held until the process ends.
static void LockServer(const std::string& server) {
    std::string name = "ringlova-sound-";
    // A server address can hold slashes, which would break up the file name: unix:/run/a becomes
    // unix__run_a.
    for (char c : server) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    const std::string path = (fs::temp_directory_path() / (name + ".lock")).string();
    // The descriptor is left open, since closing it would drop the lock. O_CLOEXEC keeps it out of
    // the programs started later, which could otherwise hold the lock after this process has
    // ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
}

SoundRig::SoundRig() {
    serverDir_ = MakeTempDir("ringlova-sound");
    if (const char* server = std::getenv("PULSE_SERVER")) {
        LockServer(server);
    } else {
        if (!OnPath("pulseaudio")) {
            whyUnavailable_ = "pulseaudio is not installed, so there is no sound server to play to";
            return;
        }
        StartPrivateServer();
    }
    CreateSink();
    available_ = true;
}

SoundRig::~SoundRig() {
    // The order matters: first the stream, then the sink, then the server, since pactl needs a
    // running server to unload the module.
    EndProcess(keepalivePid_, SIGTERM);
    if (!moduleIndex_.empty()) RunTool({"pactl", "unload-module", moduleIndex_}, serverDir_ + "/pactl.out");
    EndProcess(serverPid_, SIGTERM);
    std::error_code ec;
    fs::remove_all(serverDir_, ec);
}

// The same server as scripts/test-sound-server.sh: no default configuration, a
// null sink and an anonymous socket of its own.
void SoundRig::StartPrivateServer() {
    const std::string run = serverDir_ + "/run";
    fs::create_directories(serverDir_ + "/home");
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    // The default of 256 open files runs out when test programs run side by side.
    {
        std::ofstream conf(serverDir_ + "/daemon.conf");
        conf << "rlimit-nofile = 4096\n";
    }
    // An idle time of -1 keeps the server up while no client is connected, as between two pactl
    // calls.
    serverPid_ = Spawn({"env", "PULSE_CONFIG=" + serverDir_ + "/daemon.conf", "HOME=" + serverDir_ + "/home",
                        "PULSE_RUNTIME_PATH=" + run, "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                        "--disallow-exit", "--use-pid-file=no",
                        "--log-target=file:" + serverDir_ + "/pulse.log", "-L",
                        "module-null-sink sink_name=test_sink", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + run + "/native"});
    ::setenv("PULSE_SERVER", ("unix:" + run + "/native").c_str(), 1);
    for (int i = 0; i < 5; ++i)
        if (RunTool({"pactl", "info"}, serverDir_ + "/pactl.out") == 0) return;
    throw std::runtime_error("the private sound server did not start; see " + serverDir_ + "/pulse.log");
}

void SoundRig::CreateSink() {
    sink_ = "ringlova_test_" + std::to_string(::getpid());
    // pactl prints the index of the new module, which is kept in moduleIndex_ for the unload in
    // the destructor.
    if (RunTool({"pactl", "load-module", "module-null-sink", "sink_name=" + sink_, "rate=44100"},
                 serverDir_ + "/pactl.out", &moduleIndex_) != 0) {
        moduleIndex_.clear();
        throw std::runtime_error("cannot create the test sink on the sound server " +
                                 std::string(std::getenv("PULSE_SERVER")));
    }
    ::setenv("PULSE_SINK", sink_.c_str(), 1);
    // A silent stream keeps the sink running, so that a sound starts at once
    // instead of after the sink wakes up. A new null sink first sleeps for a
    // whole 2 s block, whatever latency its streams ask for; suspending and
    // resuming it once the silent stream is on it wakes it at that stream's pace.
    const std::string out = serverDir_ + "/pactl.out";
    // The short list of streams gives a stream's sink by index and not by name, so the index is
    // looked up first.
    std::string text;
    RunTool({"pactl", "list", "short", "sinks"}, out, &text);
    std::string index;  // of our sink: "<index> <name> ..."
    for (const auto& [number, name] : FirstTwoColumns(text))
        if (name == sink_) index = number;
    const std::vector<std::string> keepalive{"pacat", "--playback", "--raw", "--latency-msec=10", "-d", sink_};
    keepalivePid_ = Spawn(keepalive, "/dev/zero");
    // Up to 100 rounds of 20 ms plus the time pactl takes, after which the setup goes on
    // regardless. Without an index there is nothing to match, and the wait is skipped.
    for (int i = 0; i < 100 && !index.empty(); ++i) {
        if (!Running(keepalivePid_)) keepalivePid_ = Spawn(keepalive, "/dev/zero");
        std::this_thread::sleep_for(20ms);
        RunTool({"pactl", "list", "short", "sink-inputs"}, out, &text);  // "<input> <sink> ..."
        const auto inputs = FirstTwoColumns(text);
        if (std::any_of(inputs.begin(), inputs.end(), [&](const auto& row) { return row.second == index; }))
            break;
    }
    RunTool({"pactl", "suspend-sink", sink_, "1"}, out);
    RunTool({"pactl", "suspend-sink", sink_, "0"}, out);
}

Recorder::Recorder() {
    SoundRig& rig = SoundRig::Get();
    static int count = 0;
    path_ = (fs::temp_directory_path() /
             ("ringlova-rec-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".raw"))
                .string();
    command_ = {"parec", "-d", rig.Sink() + ".monitor", "--raw", "--format=s16le",
                "--rate=" + std::to_string(kRecordRate), "--channels=1", "--latency-msec=10"};
    pid_ = Spawn(command_, "", path_, path_ + ".err");
    // 44100 / 20 is 2205 samples, at 2 bytes each 4410 bytes.
    WaitForSize(pid_, command_, path_, kRecordRate / 20 * 2);  // 50 ms of samples
}

Recorder::~Recorder() {
    EndProcess(pid_, SIGTERM);
    std::error_code ec;
    fs::remove(path_, ec);
    fs::remove(path_ + ".err", ec);
}

std::vector<std::int16_t> Recorder::Stop() {
    // The target is fixed at the call: the size now plus 44100 / 4 = 11025 samples, or 22050
    // bytes. Sound still on its way through the server arrives within that tail.
    WaitForSize(pid_, command_, path_, SizeOf(path_) + kRecordRate / 4 * 2);  // a 250 ms tail
    EndProcess(pid_, SIGINT);
    std::ifstream in(path_, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        auto lo = static_cast<unsigned char>(bytes[2 * i]);
        auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The low byte comes first: 0x34 0x12 gives 0x1234, and 0xFE 0xFF gives 0xFFFE, which is
        // -2 as a signed sample.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
}

namespace {

void WriteSines(const std::string& path, const std::vector<double>& pitches, double seconds, int format, int rate,
                int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // Frames per tone: 0.15 s at 44100 gives 6615, so two pitches fill 13230 frames and frame 6615
    // is the first of the second tone. With 0 seconds the loop below never runs, so i / each
    // cannot divide by zero, and the file gets no samples.
    const auto each = static_cast<std::size_t>(std::lround(seconds * rate));
    const auto width = static_cast<std::size_t>(channels);
    std::vector<float> samples(each * pitches.size() * width);
    for (std::size_t i = 0; i < each * pitches.size(); ++i) {
        const double hz = pitches[i / each];
        // i % each restarts the phase, so every tone begins at zero.
        const double v = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i % each) / rate);
        for (std::size_t c = 0; c < width; ++c) samples[i * width + c] = static_cast<float>(v);
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / width));
    sf_close(file);
}

}  // namespace

void WriteTone(const std::string& path, double hz, double seconds, int format, int rate, int channels) {
    WriteSines(path, {hz}, seconds, format, rate, channels);
}

void WriteTones(const std::string& path, const std::vector<double>& hz, double seconds, int format) {
    WriteSines(path, hz, seconds, format, 44100, 1);
}

// Digits run from 400 to 1390 Hz in steps of 110. The step must stay above twice the 25 Hz that
// DigitsOf allows, and above the 4 % within which FindTones takes two pitches for one, 55.6 Hz at
// 1390.
double DigitHz(int digit) { return 400.0 + 110.0 * digit; }

void WriteDigitFiles(double seconds) {
    for (int d = 0; d <= 9; ++d)
        WriteTone(std::to_string(d) + ".wav", DigitHz(d), seconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

}  // namespace ringlova::test
