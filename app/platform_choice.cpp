/*
 * Asks Qt for a platform list on a Wayland session through an environment variable that Qt reads
 * when the application object is made, so ChoosePlatform must run before that.
 */
#include "app/platform_choice.h"

#include <cstdlib>
#include <cstring>

namespace ringlova {

namespace {
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}
}  // namespace

std::optional<std::string> PlatformFor(const SessionFacts& facts) {
    if (facts.platformArgument || (facts.qtPlatform && !facts.qtPlatform->empty())) return std::nullopt;
    // Either sign is enough: session type "tty" with WAYLAND_DISPLAY "wayland-0" counts as
    // Wayland.
    const bool wayland =
        facts.sessionType == "wayland" || (facts.waylandDisplay && !facts.waylandDisplay->empty());
    if (!wayland) return std::nullopt;
    return std::string(kWaylandSessionPlatforms);
}

void ChoosePlatform(int argc, char** argv) {
    SessionFacts facts{Environment("QT_QPA_PLATFORM"), Environment("XDG_SESSION_TYPE"),
                       Environment("WAYLAND_DISPLAY")};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            facts.platformArgument = true;
    // Overwrites, because a variable that is set but empty counts as no choice.
    if (const auto platforms = PlatformFor(facts)) ::setenv("QT_QPA_PLATFORM", platforms->c_str(), 1);
}

}  // namespace ringlova
