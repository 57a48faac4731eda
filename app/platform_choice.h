#pragma once
// Which of Qt's windowing platforms the program asks for, before the
// application object exists.
//
// On a Wayland session the program prefers XWayland ("xcb;wayland"): only
// there can the pop-up be above every window, a focused fullscreen one
// included, without taking the keyboard (Qt 6.4 on native Wayland has no way
// to do that), and only there does the window keep its place between runs. A
// session without XWayland still works: Qt then takes the next platform of the
// list. A platform the user chose (QT_QPA_PLATFORM, or -platform on the
// command line) is always left as it is.

#include <optional>
#include <string>

namespace ringlova {

inline constexpr const char* kWaylandSessionPlatforms = "xcb;wayland";

struct SessionFacts {
    std::optional<std::string> qtPlatform = std::nullopt;      // QT_QPA_PLATFORM
    std::optional<std::string> sessionType = std::nullopt;     // XDG_SESSION_TYPE
    std::optional<std::string> waylandDisplay = std::nullopt;  // WAYLAND_DISPLAY
    bool platformArgument = false;                             // -platform on the command line
};

// The platform list to ask for, or nothing to leave Qt's choice alone.
std::optional<std::string> PlatformFor(const SessionFacts& facts);

// Reads the facts from the environment and the arguments and sets
// QT_QPA_PLATFORM when PlatformFor gives a list.
void ChoosePlatform(int argc, char** argv);

}  // namespace ringlova
