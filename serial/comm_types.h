#pragma once
// The serial component's value types and its error.

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace ringlova {

// Ordinals are the line's parity codes.
enum TParity : std::uint8_t { pNone = 0, pOdd = 1, pEven = 2, pMark = 3, pSpace = 4 };

// Ordinals are the line's stop-bit codes: one, one and a half, two.
enum TStopBits : std::uint8_t { sb1_0 = 0, sb1_5 = 1, sb2_0 = 2 };

// Raised by TComm32::StartComm only; carries a message text (ASCII or CP1252).
class ECommsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silence after which the reader's pending read completes with what it holds.
inline constexpr std::chrono::milliseconds kReadIntervalTimeout{250};

}  // namespace ringlova
