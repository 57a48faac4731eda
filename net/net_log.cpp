/*
 * Writes the network's log lines and holds back repeats of one problem text. NetLogProblem
 * decides, from a table of recent texts shared by all threads, whether a text is counted or
 * written; what it writes goes through NetLog like any other line.
 */
#include "net/net_log.h"

#include "common/cp1252.h"
#include "common/diagnostic_log.h"
#include "common/io_error.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <ctime>
#include <mutex>
#include <string>

namespace ringlova {

void NetLog(std::string_view utf8) { AppendDiagnosticLine(kNetLogFile, kNetLogLimit, utf8); }

void NetLogProblem(std::string_view utf8) {
    struct Seen {
        std::chrono::steady_clock::time_point Written;
        std::string Stamp;  // the time of the line written
        std::uint64_t Since = 0;
    };
    static std::mutex mutex;
    static std::map<std::string, Seen, std::less<>> seen;
    const auto now = std::chrono::steady_clock::now();
    std::string line(utf8);
    {
        std::lock_guard lock(mutex);
        // An entry with counted repeats outlives its time, so that the count can still be told
        // when its text returns.
        for (auto it = seen.begin(); it != seen.end();) {
            it = now - it->second.Written >= std::chrono::seconds(kNetLogRepeatSeconds) && it->second.Since == 0
                     ? seen.erase(it)
                     : std::next(it);
        }
        const auto it = seen.find(utf8);
        if (it != seen.end()) {
            // Written at 14:05:09 and repeated after 10 and 20 s, a text counts 2; after 61 s its
            // line ends "(and 2 times more since 14:05:09)".
            if (now - it->second.Written < std::chrono::seconds(kNetLogRepeatSeconds)) {
                ++it->second.Since;
                return;
            }
            if (it->second.Since) {
                line += " (and " + std::to_string(it->second.Since) + " times more since " + it->second.Stamp + ")";
            }
            seen.erase(it);
        }
        // With the table full a new text is still written, only not remembered.
        if (seen.size() < kNetLogRepeatTexts) {
            std::time_t t = std::time(nullptr);
            std::tm tm{};
            ::localtime_r(&t, &tm);
            char stamp[16];
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
            seen.emplace(std::string(utf8), Seen{now, stamp, 0});
        }
    }
    // Written after the mutex is released, so other threads need not wait for the file.
    NetLog(line);
}

std::string ErrnoLogText(int err) { return Cp1252ToUtf8(ErrnoText(err)); }

}  // namespace ringlova
