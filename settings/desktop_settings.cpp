#include "settings/desktop_settings.h"

#include "common/io_error.h"
#include "common/text_file.h"

#include <cerrno>

namespace ringlova {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

NotificationChoice ParseChoice(std::string_view value) {
    if (value == "auto" || value.empty()) return NotificationChoice::Auto;
    if (value == "on") return NotificationChoice::On;
    if (value == "off") return NotificationChoice::Off;
    // Shown as written, at most 40 bytes, only its plain ASCII (texts here are CP1252).
    std::string shown;
    for (char c : value.substr(0, 40))
        if (c >= 0x20 && c < 0x7F) shown += c;
    throw DesktopSettingsError(std::string(kDesktopSettingsFile) +
                               ": notification ska vara auto, on eller off: \"" + shown + "\"");
}

const char* ChoiceText(NotificationChoice choice) {
    switch (choice) {
    case NotificationChoice::On: return "on";
    case NotificationChoice::Off: return "off";
    case NotificationChoice::Auto: break;
    }
    return "auto";
}

}  // namespace

DesktopSettings ParseDesktopSettings(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    DesktopSettings settings;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            inSection = line == "[desktop]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        if (Trim(line.substr(0, eq)) == "notification") settings.Notification = ParseChoice(Trim(line.substr(eq + 1)));
    }
    return settings;
}

DesktopSettings ReadDesktopSettings() {
    const auto bytes = TryReadFile(kDesktopSettingsFile);
    if (!bytes) {
        if (errno == ENOENT) return {};
        ThrowIoError("kan inte l\xE4sa", kDesktopSettingsFile, errno);  // läsa
    }
    return ParseDesktopSettings(*bytes);
}

std::string ComposeDesktopSettings(const DesktopSettings& settings) {
    return std::string("[desktop]\nnotification = ") + ChoiceText(settings.Notification) + "\n";
}

void WriteDesktopSettings(const DesktopSettings& settings) {
    ReplaceFile(kDesktopSettingsFile, ComposeDesktopSettings(settings));
}

}  // namespace ringlova
