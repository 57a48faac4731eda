#pragma once
// The serial component's value types and its error.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ringlova {

// Ordinals are the line's parity codes.
enum TParity : std::uint8_t { pNone = 0, pOdd = 1, pEven = 2, pMark = 3, pSpace = 4 };

// Ordinals are the line's stop-bit codes: one, one and a half, two.
enum TStopBits : std::uint8_t { sb1_0 = 0, sb1_5 = 1, sb2_0 = 2 };

// Raised by TComm32::StartComm only; carries a message text (ASCII or CP1252)
// and, where the component can tell, the reason in one line for the user
// ("Kan inte öppna COM2 (/dev/ttyS1): porten finns inte."). what() gives both,
// the reason on a line of its own, so the box that shows it shows both.
class ECommsError : public std::runtime_error {
public:
    explicit ECommsError(const std::string& message, const std::string& reason = {})
        : std::runtime_error(reason.empty() ? message : message + "\n" + reason), message_(message), reason_(reason) {}

    const std::string& Message() const { return message_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string message_;
    std::string reason_;
};

// The silence after which the reader's pending read completes with what it holds.
inline constexpr std::chrono::milliseconds kReadIntervalTimeout{250};

}  // namespace ringlova
