/*
 * Takes snapshots of a serial driver's running error counters, turns the difference between two of
 * them into error bits, and puts those bits into words for the log.
 */
#include "serial/line_errors.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace ringlova {

TCountsResult ReadLineErrorCounts(int fd, TLineErrorCounts& counts, int& err) {
    serial_icounter_struct c{};
    if (::ioctl(fd, TIOCGICOUNT, &c) != 0) {
        if (errno == EINVAL || errno == ENOTTY) return TCountsResult::kUnsupported;
        err = errno;
        return TCountsResult::kFailed;
    }
    counts = TLineErrorCounts{c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
    return TCountsResult::kRead;
}

std::uint32_t ErrorBits(const TLineErrorCounts& before, const TLineErrorCounts& now) {
    std::uint32_t bits = 0;
    // Tests for a difference, not for growth, so a counter that has wrapped round still counts.
    // Frame going from 3 to 5 sets bit 8 once; the number of errors is not kept.
    if (now.Frame != before.Frame) bits |= kCeFrame;
    if (now.Overrun != before.Overrun) bits |= kCeOverrun;
    if (now.Parity != before.Parity) bits |= kCeRxParity;
    if (now.Break != before.Break) bits |= kCeBreak;
    if (now.BufferOverrun != before.BufferOverrun) bits |= kCeRxOver;
    return bits;
}

std::string ComposeCommEventReport(std::uint32_t errorBits) {
    std::string list;
    auto add = [&list](const char* name) {
        if (!list.empty()) list += " and ";
        list += name;
    };
    if (errorBits == 0) list = "NULL Error";
    if (errorBits & kCeFrame) add("CE_FRAME");
    if (errorBits & kCeOverrun) add("CE_OVERRUN");
    if (errorBits & kCeRxParity) add("CE_RXPARITY");
    // Break and buffer overrun share this wording: bits 8 and 16 together give "CE_FRAME and
    // EV_ERR Unknown EvtMask, EvtMask = 24".
    if (errorBits & ~(kCeFrame | kCeOverrun | kCeRxParity)) add("EV_ERR Unknown EvtMask");
    return "Comm Event: " + list + ", EvtMask = " + std::to_string(errorBits);
}

}  // namespace ringlova
