#pragma once
// The messages that cross between the serial component and its threads, one
// type per kind, and the blocks they carry.
//
// A block is a zero-filled copy one byte longer than its data, so it always ends
// in a zero byte that its length does not count. Ownership passes with the
// message: whoever holds the message owns the block, and a message that is never
// delivered releases its block with it.

#include "serial/block_credits.h"

#include <cstddef>
#include <memory>
#include <variant>

namespace ringlova {

using TCommBlock = std::unique_ptr<char[]>;

// length + 1 zero bytes. Throws std::bad_alloc.
inline TCommBlock AllocateCommBlock(std::size_t length) {
    return std::make_unique<char[]>(length + 1);  // value-initialised: all zero
}

enum class TCommThreadKind { kReader, kWriter };

// Reader to the hidden window: bytes from the line, or a line-error report.
struct TCommDataMessage {
    TCommBlock Block;
    std::size_t Length = 0;
    TBlockCredit Credit;  // bytes from the line hold one (see TBlockCredits)
};

// Reader or writer to the hidden window: the thread has given up and ended.
struct TCommHangupMessage {
    TCommThreadKind From;
};

// Reader or writer to the hidden window: the thread is running and can be
// posted to.
struct TCommReadyMessage {
    TCommThreadKind From;
};

// What the hidden window receives, with the open of the port whose thread sent
// it (see TComm32).
struct TCommWindowMessage {
    std::variant<TCommDataMessage, TCommHangupMessage, TCommReadyMessage> Body;
    unsigned Generation = 0;
};

// WriteCommData to the writer thread's queue: bytes to write.
struct TCommWriteMessage {
    TCommBlock Block;
    std::size_t Length = 0;
};

}  // namespace ringlova
