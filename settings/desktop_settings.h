#pragma once
// The desktop's own settings file "ringlova-desktop.ini" in the working
// directory: UTF-8, LF line ends, one section [desktop] of "key = value" lines
// (lines starting with ';' or '#' are comments, unknown keys are passed over).
//
//   notification   auto (when missing), on or off: a desktop notification for
//                  each call beside the pop-up. auto means on where the pop-up
//                  cannot be trusted to be seen: a Wayland session, or a
//                  desktop without a notification area.
//
// No file means every default. Main thread only.

#include <stdexcept>
#include <string>
#include <string_view>

namespace ringlova {

inline constexpr const char* kDesktopSettingsFile = "ringlova-desktop.ini";

enum class NotificationChoice { Auto, On, Off };

struct DesktopSettings {
    NotificationChoice Notification = NotificationChoice::Auto;
};

class DesktopSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises DesktopSettingsError, naming the file, the key and the value, for a
// value that is not allowed.
DesktopSettings ParseDesktopSettings(std::string_view text);

// The file's settings, the defaults when there is no file; raises IoError when
// it is there but cannot be read.
DesktopSettings ReadDesktopSettings();

std::string ComposeDesktopSettings(const DesktopSettings& settings);
// Rewrites the file whole (atomic replace); raises IoError.
void WriteDesktopSettings(const DesktopSettings& settings);

}  // namespace ringlova
