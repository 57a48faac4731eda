#pragma once
// The calls not yet taken by the broker, oldest first, kept in
// "ringlova-mqtt.queue" in the working directory (one message per line) so that
// neither a broker that is away nor a restart of the program loses them. At
// most kCallQueueLimit are kept: when more come, the oldest go (and the
// diagnostic log says so).
//
// Every call is added to the file before the network is tried, and leaves it
// once the broker has acknowledged it; the file is cut back when the queue
// runs empty, and rewritten after a run of acknowledgements otherwise. A call
// acknowledged just before the program stops may therefore be sent once more
// after a restart: calls reach the broker at least once, in order.
//
// Threads: Push on the main thread, the rest on the network thread; one mutex
// guards the queue and the file, and a compaction writes its copy of the file
// without holding it. Never raises: a file that cannot be written is logged
// and the queue goes on in memory.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace ringlova {

inline constexpr const char* kCallQueueFile = "ringlova-mqtt.queue";
inline constexpr std::size_t kCallQueueLimit = 1000;

class CallQueue {
public:
    // Loads the calls kept in the file (the newest kCallQueueLimit of them).
    CallQueue();

    void Push(std::string message);
    std::optional<std::string> Front();
    void PopFront();
    std::size_t Size();

    // Rewrites the file when acknowledged calls are still in it and enough time
    // or calls have passed; `force` rewrites it now.
    void Compact(bool force = false);

private:
    void RewriteLocked();

    std::mutex mutex_;
    std::deque<std::string> calls_;   // guarded by mutex_
    std::size_t stalePops_ = 0;       // acknowledged calls still in the file; guarded by mutex_
    std::uint64_t pushes_ = 0;        // calls pushed so far; guarded by mutex_
    std::chrono::steady_clock::time_point lastRewrite_ = std::chrono::steady_clock::now();
};

}  // namespace ringlova
