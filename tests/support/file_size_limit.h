#pragma once
// A full disk, for real: while the object lives no file of this process may grow
// beyond the given size (RLIMIT_FSIZE), and SIGXFSZ is ignored, so a write past
// the limit writes what fits and then fails with EFBIG, as a short write on a
// full disk does. Both are restored when the object goes.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace ringlova::test {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_), 0);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous_ {};
    void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace ringlova::test
