/*
 * Reads and writes the choice of desktop notification as a small ini text. Parsing starts from the
 * defaults and passes over what it does not know, but a notification value outside the allowed
 * three raises an error instead of being skipped. Parsing and composing work on text alone; the
 * Read and Write functions add the file.
 */
#include "settings/desktop_settings.h"

#include "common/ini_lines.h"
#include "common/io_error.h"
#include "common/text_file.h"

#include <cerrno>

namespace ringlova {

namespace {

NotificationChoice ParseChoice(std::string_view value) {
    if (value == "auto" || value.empty()) return NotificationChoice::Auto;
    if (value == "on") return NotificationChoice::On;
    if (value == "off") return NotificationChoice::Off;
    // Shown as written, at most 40 bytes, only its plain ASCII (texts here are CP1252).
    std::string shown;
    // Dropping bytes outside plain ASCII keeps UTF-8 sequences, also one cut at byte 40, out of
    // the CP1252 message.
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
    DesktopSettings settings;
    bool inSection = false;
    IniLines lines(WithoutUtf8Bom(text));
    while (const std::optional<IniLine> line = lines.Next()) {
        if (line->kind == IniLine::Kind::Section) {
            inSection = line->text == "[desktop]";
        } else if (inSection && line->kind == IniLine::Kind::Entry && line->key == "notification") {
            // The last notification line in [desktop] wins, but a bad value in an earlier one has
            // already raised.
            settings.Notification = ParseChoice(line->value);
        }
    }
    return settings;
}

DesktopSettings ReadDesktopSettings() {
    const auto bytes = TryReadFile(kDesktopSettingsFile);
    if (!bytes) {
        // Relies on errno as TryReadFile left it, so no call that may change it can come between.
        // Only a missing file gives the defaults; other failures are raised.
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
