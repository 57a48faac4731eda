// The windowing platform asked for: XWayland first on a Wayland session, and
// never against the user's own choice.
#include "app/platform_choice.h"

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(PlatformChoiceTest, AWaylandSessionPrefersXWaylandUnlessTheUserChose) {
    struct Case {
        const char* what;
        SessionFacts facts;
        std::optional<std::string> platforms;
    };
    // An empty optional means PlatformFor asks for nothing. An empty string counts as unset, and
    // two rows pin this: with waylandDisplay "" on a tty the result stays empty, while qtPlatform
    // "" on a Wayland session still gives "xcb;wayland", as if the variable were absent.
    const Case cases[] = {
        {"X11 session", {.sessionType = "x11"}, std::nullopt},
        {"Wayland session", {.sessionType = "wayland", .waylandDisplay = "wayland-0"}, "xcb;wayland"},
        {"a Wayland display without a session type", {.waylandDisplay = "wayland-1"}, "xcb;wayland"},
        {"an empty Wayland display", {.sessionType = "tty", .waylandDisplay = ""}, std::nullopt},
        {"the user's QT_QPA_PLATFORM",
         {.qtPlatform = "wayland", .sessionType = "wayland", .waylandDisplay = "wayland-0"}, std::nullopt},
        {"an empty QT_QPA_PLATFORM", {.qtPlatform = "", .sessionType = "wayland"}, "xcb;wayland"},
        {"-platform on the command line", {.sessionType = "wayland", .platformArgument = true}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The optionals are compared whole, so a row expecting nullopt also fails on an empty
        // string, not just on a platform name.
        EXPECT_EQ(PlatformFor(c.facts), c.platforms);
    }
}

}  // namespace
}  // namespace ringlova
