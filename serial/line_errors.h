#pragma once
// Line errors of a serial device (framing, overrun, parity, break, buffer
// overflow), read from the driver's error counters and reported as the
// reader's "Comm Event" text.
//
// Drivers without counters (pseudo-terminals among them) report nothing: the
// reader then watches for no line errors, and nothing fails.

#include <cstdint>
#include <string>

namespace ringlova {

// The event mask of a line error, and the error bits of a report.
inline constexpr std::uint32_t kEvErr = 0x80;
inline constexpr std::uint32_t kCeRxOver = 1;
inline constexpr std::uint32_t kCeOverrun = 2;
inline constexpr std::uint32_t kCeRxParity = 4;
inline constexpr std::uint32_t kCeFrame = 8;
inline constexpr std::uint32_t kCeBreak = 16;

struct TLineErrorCounts {
    int Frame = 0;
    int Overrun = 0;
    int Parity = 0;
    int Break = 0;
    int BufferOverrun = 0;

    bool operator==(const TLineErrorCounts&) const = default;
};

enum class TCountsResult { kRead, kUnsupported, kFailed };

// The driver's counters; kFailed sets err.
TCountsResult ReadLineErrorCounts(int fd, TLineErrorCounts& counts, int& err);

// The error bits for what the counters gained between two readings.
std::uint32_t ErrorBits(const TLineErrorCounts& before, const TLineErrorCounts& now);

// "Comm Event: " + the list of errors joined by " and " + ", EvtMask = " + the
// bits in decimal; "NULL Error" for no bits, "EV_ERR Unknown EvtMask" for bits
// other than framing, overrun and parity.
std::string ComposeCommEventReport(std::uint32_t errorBits);

}  // namespace ringlova
