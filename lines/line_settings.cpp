/*
 * Reads, checks and writes the settings file of the lines besides the modem.
 * ParseLineSettingsBySource does the parsing and keeps one problem per section, so that an error
 * in one leaves the other in use; ParseLineSettings calls it and raises the problem instead. The
 * two Read functions differ in the same way, and both give defaults when the file is missing.
 * ComposeLineSettings writes the keys that the Take functions read, so a new key belongs in both
 * places.
 */
#include "lines/line_settings.h"

#include "common/cp1252.h"
#include "common/ini_lines.h"
#include "common/io_error.h"
#include "common/text_file.h"

#include <cerrno>
#include <type_traits>

namespace ringlova {

namespace {

bool IsUtf8(std::string_view text) {
    // DecodeUtf8 moves pos on itself, hence the loop without a step. Empty text passes.
    for (std::size_t pos = 0; pos < text.size();) {
        if (!DecodeUtf8(text, pos)) return false;
    }
    return true;
}

// Error texts (CP1252) name the file, the section and key, and the value as written.
[[noreturn]] void Refuse(const std::string& key, const std::string& what, std::string_view value) {
    throw LineSettingsError(std::string(kLineSettingsFile) + ": " + key + " " + what + ": \"" +
                            Utf8ToCp1252(value.substr(0, 80)) + "\"");
}

// Takes plain digits only: a sign, a blank or an empty value is refused. For a port, "70000"
// passes the length and digit checks and is refused by the range.
int ParseNumber(const std::string& key, std::string_view value, long low, long high) {
    const std::string what = "m\xE5ste vara " + std::to_string(low) + "-" + std::to_string(high);  // måste
    long number = 0;
    // Six digits make at most 999999, so the sum below cannot overflow. Leading zeros count
    // towards the length.
    if (value.empty() || value.size() > 6) Refuse(key, what, value);
    for (char c : value) {
        if (c < '0' || c > '9') Refuse(key, what, value);
        number = number * 10 + (c - '0');
    }
    if (number < low || number > high) Refuse(key, what, value);
    return static_cast<int>(number);
}

// Unknown keys are passed over, and a key given twice keeps its last value. ParseNumber raises
// before the assignment, so a refused value leaves the field as it was.
void Take(CallMonitorSettings& s, std::string_view key, const std::string& value) {
    if (key == "host") s.Host = value;
    else if (key == "port") s.Port = ParseNumber("[callmonitor] port", value, 1, 65535);
    else if (key == "label") s.Label = value;
}

void Take(SipSettings& s, std::string_view key, const std::string& value) {
    if (key == "registrar") s.Registrar = value;
    else if (key == "port") s.Port = ParseNumber("[sip] port", value, 1, 65535);
    else if (key == "user") s.User = value;
    else if (key == "password_file") s.PasswordFile = value;
    else if (key == "label") s.Label = value;
    else if (key == "local_port") s.LocalPort = ParseNumber("[sip] local_port", value, 0, 65535);
    else if (key == "expiry") s.Expiry = ParseNumber("[sip] expiry", value, 60, 86400);
    else if (key == "transport") {
        // Compared exactly, so "UDP" in capitals is refused.
        if (value != "udp" && value != "tcp") Refuse("[sip] transport", "ska vara udp eller tcp", value);
        s.Transport = value;
    }
}

}  // namespace

// Text that is not UTF-8 raises, as that fault belongs to no one section; a bad value is noted in
// the result under its section.
LineSettingsBySource ParseLineSettingsBySource(std::string_view text) {
    text = WithoutUtf8Bom(text);
    if (!IsUtf8(text)) throw LineSettingsError(std::string(kLineSettingsFile) + ": inte UTF-8");
    LineSettingsBySource read;
    LineSettings& s = read.Settings;
    enum class Section { None, CallMonitor, Sip } section = Section::None;
    IniLines lines(text);
    while (const std::optional<IniLine> line = lines.Next()) {
        if (line->kind == IniLine::Kind::Section) {
            // An unknown section becomes None, so its entries are skipped and do not land in the
            // section before it.
            section = line->text == "[callmonitor]" ? Section::CallMonitor
                      : line->text == "[sip]"       ? Section::Sip
                                                    : Section::None;
            continue;
        }
        if (line->kind != IniLine::Kind::Entry) continue;
        const std::string value(line->value);
        // The first problem of a section is the one told.
        try {
            // Caught per entry, so reading goes on after a bad value and a label further down is
            // still picked up for the message.
            if (section == Section::CallMonitor) Take(s.CallMonitor, line->key, value);
            if (section == Section::Sip) Take(s.Sip, line->key, value);
        } catch (const LineSettingsError& error) {
            std::string& problem = section == Section::CallMonitor ? read.CallMonitorProblem : read.SipProblem;
            if (problem.empty()) problem = error.what();
        }
    }
    // Needs the whole file, since user may come after registrar. Skipped when [sip] already has a
    // problem, which would otherwise be overwritten.
    if (read.SipProblem.empty()) {
        try {
            CheckLineSettings(s);
        } catch (const LineSettingsError& error) {
            read.SipProblem = error.what();
        }
    }
    // Copied before the sources in error are turned off, so it keeps the values that were read.
    read.AsWritten = s;
    // A source in error is off, with its label for saying so.
    const auto turnOff = [](auto& source) {
        std::decay_t<decltype(source)> off;
        off.Label = source.Label;
        source = off;
    };
    if (!read.CallMonitorProblem.empty()) turnOff(s.CallMonitor);
    if (!read.SipProblem.empty()) turnOff(s.Sip);
    return read;
}

// With problems in both sections, the call monitor's is the one raised.
LineSettings ParseLineSettings(std::string_view text) {
    const LineSettingsBySource read = ParseLineSettingsBySource(text);
    if (!read.CallMonitorProblem.empty()) throw LineSettingsError(read.CallMonitorProblem);
    if (!read.SipProblem.empty()) throw LineSettingsError(read.SipProblem);
    return read.Settings;
}

void CheckLineSettings(const LineSettings& s) {
    if (s.Sip.Enabled() && s.Sip.User.empty()) {
        throw LineSettingsError(std::string(kLineSettingsFile) + ": [sip] user saknas: anknytningens anv\xE4ndarnamn");
    }
}

namespace {

std::optional<std::string> ReadLineSettingsFile() {
    // The errno left by this call decides what follows, so nothing that may change it can come in
    // between.
    auto bytes = TryReadFile(kLineSettingsFile);
    if (!bytes) {
        // Missing means no line besides the modem; anything else the user must hear about.
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError("kan inte l\xE4sa", kLineSettingsFile, errno);  // läsa
    }
    return bytes;
}

}  // namespace

LineSettings ReadLineSettings() {
    const std::optional<std::string> bytes = ReadLineSettingsFile();
    return bytes ? ParseLineSettings(*bytes) : LineSettings{};
}

LineSettingsBySource ReadLineSettingsBySource() {
    const std::optional<std::string> bytes = ReadLineSettingsFile();
    return bytes ? ParseLineSettingsBySource(*bytes) : LineSettingsBySource{};
}

// Writes every key, also those at their defaults, with the values as they stand.
std::string ComposeLineSettings(const LineSettings& s) {
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += " = ";
        text += value;
        text += '\n';
    };
    text += "[callmonitor]\n";
    line("host", s.CallMonitor.Host);
    line("port", std::to_string(s.CallMonitor.Port));
    line("label", s.CallMonitor.Label);
    text += "\n[sip]\n";
    line("registrar", s.Sip.Registrar);
    line("port", std::to_string(s.Sip.Port));
    line("user", s.Sip.User);
    line("password_file", s.Sip.PasswordFile);
    line("label", s.Sip.Label);
    line("local_port", std::to_string(s.Sip.LocalPort));
    line("transport", s.Sip.Transport);
    line("expiry", std::to_string(s.Sip.Expiry));
    return text;
}

// The file is composed anew, so comments and unknown keys in the old one are not carried over.
void WriteLineSettings(const LineSettings& settings) { ReplaceFile(kLineSettingsFile, ComposeLineSettings(settings)); }

}  // namespace ringlova
