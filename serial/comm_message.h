#pragma once
// The messages that cross between the serial component and its threads, and the
// blocks they carry.
//
// A block is a zero-filled copy one byte longer than its data, so it always ends
// in a zero byte that its length does not count. Ownership passes with the
// message: whoever holds the message owns the block, and a message that is never
// delivered releases its block with it.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ringlova {

inline constexpr unsigned kWmUser = 1024;
// Reader to the hidden window: first parameter the length, the block as second.
inline constexpr unsigned kCommDataMessage = kWmUser + 1;
// Reader or writer to the hidden window: the thread has given up.
inline constexpr unsigned kCommHangupMessage = kWmUser + 2;
// Reader (first parameter 0) or writer (1) to the hidden window: ready.
inline constexpr unsigned kCommReadyMessage = kWmUser + 3;
// WriteCommData to the writer thread's queue: first parameter the length.
inline constexpr unsigned kCommWriteMessage = kWmUser + 1;

using TCommBlock = std::unique_ptr<char[]>;

// length + 1 zero bytes. Throws std::bad_alloc.
inline TCommBlock AllocateCommBlock(std::size_t length) {
    return std::make_unique<char[]>(length + 1);  // value-initialised: all zero
}

struct TCommMessage {
    unsigned Message = 0;
    std::uintptr_t WParam = 0;
    TCommBlock LParam;  // the block, or none
    // Which open of the port the sending thread belongs to (see TComm32).
    unsigned Generation = 0;
};

}  // namespace ringlova
