#include "serial/close_event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ringlova {

std::shared_ptr<TCloseEvent> TCloseEvent::Create() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::shared_ptr<TCloseEvent>(new TCloseEvent(fd));
}

TCloseEvent::~TCloseEvent() { ::close(fd_); }

void TCloseEvent::Set() {
    // Nobody ever reads the counter, so the descriptor stays readable for good.
    // A second Set only adds to the counter.
    std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool TCloseEvent::IsSet() const {
    pollfd p{fd_, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & POLLIN);
}

}  // namespace ringlova
