#pragma once
// What the sound tests and the sound benchmark need to hear what the player
// really played: a PulseAudio server, a null sink of this process's own (so
// test programs running side by side never record each other), a recorder of
// that sink's monitor, tone files to play and a detector that finds the tones
// in a recording.
//
// The server is the one PULSE_SERVER names (run-tests.sh starts one); without
// it the rig starts a private one the way scripts/test-sound-server.sh does.
// Everything the rig starts ends with the process. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace ringlova::test {

constexpr int kRecordRate = 44100;  // the recorder's rate; mono, s16le

class SoundRig {
public:
    // The process's rig, set up at the first call: PULSE_SERVER and PULSE_SINK
    // are set for the process afterwards, so a player plays into the rig's
    // sink. Throws std::runtime_error when a server should work and does not.
    static SoundRig& Get();

    // False only where no server was named and pulseaudio is not installed.
    bool Available() const { return available_; }
    const std::string& WhyUnavailable() const { return whyUnavailable_; }
    const std::string& Sink() const { return sink_; }

    ~SoundRig();
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

private:
    SoundRig();
    void StartPrivateServer();
    void CreateSink();

    bool available_ = false;
    std::string whyUnavailable_;
    std::string sink_;
    std::string moduleIndex_;
    std::string serverDir_;
    int serverPid_ = 0;
    int keepalivePid_ = 0;
};

// Records the rig's sink monitor from construction until Stop.
class Recorder {
public:
    // Returns once the recording is live, so nothing played after it is missed.
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Ends the recording after a short tail has come in, so that everything
    // played before the call is in it; returns the samples.
    std::vector<std::int16_t> Stop();

private:
    std::vector<std::string> command_;
    std::string path_;
    int pid_ = 0;
};

// A sine tone of amplitude 0.5 in a file of the given libsndfile format.
void WriteTone(const std::string& path, double hz, double seconds, int format, int rate = 44100,
               int channels = 1);
// Tones of the given pitches one after the other, each lasting seconds.
void WriteTones(const std::string& path, const std::vector<double>& hz, double seconds, int format);
// A distinct pitch per digit, far enough apart to tell them apart.
double DigitHz(int digit);
// Writes "0.wav" to "9.wav" in the working directory, DigitHz pitches.
void WriteDigitFiles(double seconds);

struct Tone {
    double hz;       // measured pitch
    double start;    // seconds into the recording: the first sample above the noise
    double end;      // seconds: just after the last one (or halfway, where the next tone abuts)
    double Length() const { return end - start; }
};

// The tones of a recording in order. A change of pitch starts a new tone even
// where there is no silence between them.
std::vector<Tone> FindTones(const std::vector<std::int16_t>& samples);

// The digits whose pitch the tones have, "?" for a pitch that is none of them.
std::string DigitsOf(const std::vector<Tone>& tones);

}  // namespace ringlova::test
