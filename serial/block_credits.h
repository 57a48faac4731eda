#pragma once
// How many received blocks may be on their way to the main thread at once.
//
// The reader takes a credit before it posts a block, and the block gives it back
// when it has been handled or dropped. When the main thread falls behind (a
// flood of data, a long announcement) the reader waits for a credit instead of
// queueing without limit, and the bytes wait in the kernel and on the line,
// which hold them, until the main thread catches up.
//
// Take is the reader's; a credit may be given back on any thread. The credits
// live as long as any credit taken from them.

#include <memory>

namespace ringlova {

class TBlockCredits;

// One taken credit; given back when it goes. Move-only.
class TBlockCredit {
public:
    TBlockCredit() = default;
    explicit TBlockCredit(std::shared_ptr<TBlockCredits> owner) : owner_(std::move(owner)) {}
    TBlockCredit(TBlockCredit&&) noexcept = default;
    TBlockCredit& operator=(TBlockCredit&& other) noexcept;
    ~TBlockCredit();

private:
    std::shared_ptr<TBlockCredits> owner_;
};

class TBlockCredits : public std::enable_shared_from_this<TBlockCredits> {
public:
    // Throws std::system_error when the system refuses the descriptor.
    static std::shared_ptr<TBlockCredits> Create(unsigned count);
    ~TBlockCredits();
    TBlockCredits(const TBlockCredits&) = delete;
    TBlockCredits& operator=(const TBlockCredits&) = delete;

    enum class TResult { kTaken, kClosing, kFailed };
    // Waits without limit until a credit is free or the close event's
    // descriptor is readable (which wins when both are). kFailed sets err.
    TResult Take(int closeFd, TBlockCredit& credit, int& err);

private:
    friend class TBlockCredit;
    explicit TBlockCredits(int fd) : fd_(fd) {}
    void Give();

    int fd_;  // an eventfd counting the free credits
};

}  // namespace ringlova
