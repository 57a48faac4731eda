// Finds sine tones in a recording. Quiet stretches of 2 ms or more split it
// into spans of sound, found to the sample; 20 ms windows inside a span give a
// pitch each, and a change of pitch starts a new tone even without silence
// between the two, as when one digit follows the next at once.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/sound/sound_rig.h"

namespace ringlova::test {
namespace {

constexpr std::size_t kWindow = kRecordRate / 50;      // 20 ms
constexpr std::size_t kMinSilence = kRecordRate / 500;  // 2 ms; a sine is near 0 for a sample or two
constexpr int kLoud = 1000;                             // tones are written at about 16000
constexpr int kHysteresis = 500;                        // keeps noise from adding crossings

// Pitch from the upward zero crossings in [from, to), interpolated between
// samples; 0 when there are fewer than two.
double PitchOf(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    bool armed = false;
    int count = 0;
    double first = 0, last = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i] < -kHysteresis) armed = true;
        if (armed && x[i - 1] < 0 && x[i] >= 0) {
            const double t = static_cast<double>(i - 1) + -x[i - 1] / static_cast<double>(x[i] - x[i - 1]);
            if (count == 0) first = t;
            last = t;
            ++count;
            armed = false;
        }
    }
    return count < 2 ? 0.0 : (count - 1) * kRecordRate / (last - first);
}

bool Loud(std::int16_t v) { return std::abs(static_cast<int>(v)) > kLoud; }

struct Span {
    std::size_t from, to;  // samples, [from, to)
};

std::vector<Span> SpansOf(const std::vector<std::int16_t>& x) {
    std::vector<Span> spans;
    std::size_t lastLoud = 0;
    bool open = false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!Loud(x[i])) continue;
        if (open && i - lastLoud > kMinSilence) {
            spans.back().to = lastLoud + 1;
            open = false;
        }
        if (!open) spans.push_back(Span{i, i + 1});
        open = true;
        lastLoud = i;
    }
    if (open) spans.back().to = lastLoud + 1;
    return spans;
}

bool SamePitch(double a, double b) { return std::abs(a - b) < 0.04 * b; }

// Splits one span where its pitch changes. A window that straddles two tones
// has a pitch of neither and joins no tone.
void TonesOfSpan(const std::vector<std::int16_t>& x, Span span, std::vector<Tone>& tones) {
    struct Run {
        std::size_t from, to;
        double hz;
    };
    std::vector<Run> runs;
    for (std::size_t from = span.from; from < span.to; from += kWindow) {
        const std::size_t to = std::min(span.to, from + kWindow);
        const double hz = PitchOf(x, from, to);
        if (hz == 0.0) continue;
        if (!runs.empty() && runs.back().to == from && SamePitch(hz, runs.back().hz))
            runs.back().to = to;
        else
            runs.push_back(Run{from, to, hz});
    }
    if (runs.size() > 1)
        std::erase_if(runs, [](const Run& r) { return r.to - r.from <= kWindow; });
    if (runs.empty()) return;
    for (Run& r : runs) r.hz = PitchOf(x, r.from, r.to);
    runs.front().from = span.from;
    runs.back().to = span.to;
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {  // tones that abut meet halfway
        const std::size_t middle = (runs[i].to + runs[i + 1].from) / 2;
        runs[i].to = middle;
        runs[i + 1].from = middle;
    }
    for (const Run& r : runs)
        tones.push_back(Tone{r.hz, static_cast<double>(r.from) / kRecordRate,
                             static_cast<double>(r.to) / kRecordRate});
}

}  // namespace

std::vector<Tone> FindTones(const std::vector<std::int16_t>& samples) {
    std::vector<Tone> tones;
    for (const Span& span : SpansOf(samples)) TonesOfSpan(samples, span, tones);
    return tones;
}

std::string DigitsOf(const std::vector<Tone>& tones) {
    std::string digits;
    for (const Tone& tone : tones) {
        char c = '?';
        for (int d = 0; d <= 9; ++d)
            if (std::abs(tone.hz - DigitHz(d)) < 25.0) c = static_cast<char>('0' + d);
        digits += c;
    }
    return digits;
}

}  // namespace ringlova::test
