/*
 * Turns the [mqtt] section into an MqttSettings and back, and reads and writes the password file
 * it may name. ParseMqttSettings walks the lines and hands each entry to Take, which stores the
 * value or ends in Refuse; the caller chooses whether a refusal stops the parse or is only noted.
 * ComposeMqttSettings writes the same keys that Take reads, so a new key has to be added to both.
 * Parsing does not look at the files the settings name; CheckMqttSettings does that as a separate
 * step. Stored values stay UTF-8, while error texts are CP1252.
 */
#include "net/mqtt_settings.h"

#include "common/ini_lines.h"
#include "common/io_error.h"
#include "common/password_file.h"
#include "common/text_file.h"
#include "net/json.h"
#include "net/net_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

// Error texts name the file and the key; the value is shown as the user wrote it.
[[noreturn]] void Refuse(const std::string& what, std::string_view value) {
    // The cut at 80 bytes may split a UTF-8 character; Utf8ToSafeCp1252 then shows the leftover
    // bytes as '?'.
    throw MqttSettingsError(std::string(kMqttSettingsFile) + ": " + what + ": \"" +
                            Utf8ToSafeCp1252(value.substr(0, 80)).Bytes + "\"");
}

// A line's id is one level of a topic: letters, digits, '-' and '_'.
void CheckLineId(std::string_view id) {
    // An empty id is refused here, so a caller that allows empty must test for it first. '/', '+'
    // and '#' fail the character test, which keeps the id to one topic level without wildcards.
    bool ok = !id.empty() && id.size() <= 32;
    for (char c : id) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
            ok = false;
        }
    }
    if (!ok) Refuse("en linje heter med bokst\xE4ver, siffror, - och _ (h\xF6gst 32)", id);
}

int ParsePort(std::string_view value) {
    long port = 0;
    // At most five digits keeps the sum at 99999 or below, so port cannot overflow: "70000" passes
    // the loop and falls to the range test, while "01883" gives 1883.
    if (value.empty() || value.size() > 5) Refuse("port m\xE5ste vara 1-65535", value);  // måste
    for (char c : value) {
        if (c < '0' || c > '9') Refuse("port m\xE5ste vara 1-65535", value);
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) Refuse("port m\xE5ste vara 1-65535", value);
    return static_cast<int>(port);
}

// One key's value into the settings; a value that is not allowed raises
// before anything is changed.
void Take(MqttSettings& s, std::string_view key, const std::string& value) {
    if (key == "host") {
        s.Host = value;
    } else if (key == "port") {
        s.Port = ParsePort(value);
    } else if (key == "topic") {
        // '+' and '#' are MQTT's subscription wildcards and may not stand in a topic that is
        // published to.
        if (value.find_first_of("+#") != std::string::npos) Refuse("topic f\xE5r inte ha + eller #", value);
        // An empty topic, role or protocol means the default and is not refused, so a parsed topic
        // is never empty.
        s.Topic = value.empty() ? kMqttDefaultTopic : value;
    } else if (key == "role") {
        if (value == "publish" || value.empty()) s.Role = MqttRole::Publish;
        else if (value == "display") s.Role = MqttRole::Display;
        else Refuse("role ska vara publish eller display", value);
    } else if (key == "username") {
        s.Username = value;
    } else if (key == "password_file") {
        s.PasswordFile = value;
    } else if (key == "ca_file") {
        s.CaFile = value;
    } else if (key == "cert_file") {
        s.CertFile = value;
    } else if (key == "key_file") {
        s.KeyFile = value;
    } else if (key == "client_id") {
        s.ClientId = value;
    } else if (key == "protocol") {
        if (value == "5" || value.empty()) s.Mqtt311 = false;
        else if (value == "3.1.1" || value == "311") s.Mqtt311 = true;
        else Refuse("protocol ska vara 5 eller 3.1.1", value);
    } else if (key == "line") {
        if (!value.empty()) CheckLineId(value);
        s.Line = value;
    } else if (key == "label") {
        s.Label = value;
    } else if (key == "lines") {
        // Gathered in a local list, so that a refused id leaves s.Lines as it was.
        // "hall,kok,,hall" gives hall and kok: the empty piece is skipped and the second hall is
        // already there.
        std::vector<std::string> ids;
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string id(TrimIniBlanks(rest.substr(0, comma)));
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
            if (id.empty()) continue;
            CheckLineId(id);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        s.Lines = std::move(ids);
    } else if (key == "homeassistant") {
        // Only "1" turns it on; other text, such as "true", means off and is not refused.
        s.HomeAssistant = value == "1";
    }
}

}  // namespace

MqttSettings ParseMqttSettings(std::string_view text, std::string* refused) {
    // The byte order mark goes first, or it would stick to the first line and a "[mqtt]" there
    // would not match. Text that is not UTF-8 raises even when `refused` is given.
    text = WithoutUtf8Bom(text);
    if (!IsValidUtf8(text)) throw MqttSettingsError(std::string(kMqttSettingsFile) + ": inte UTF-8");
    MqttSettings s;
    bool inSection = false;
    IniLines lines(text);
    while (const std::optional<IniLine> line = lines.Next()) {
        if (line->kind == IniLine::Kind::Section) {
            // Entries before the first [mqtt] or under another section are passed over; a second
            // [mqtt] goes on filling the same settings, and a repeated key takes its last allowed
            // value.
            inSection = line->text == "[mqtt]";
            continue;
        }
        if (!inSection || line->kind != IniLine::Kind::Entry) continue;
        // The key keeps what it had: Take changes nothing before it refuses.
        try {
            Take(s, line->key, std::string(line->value));
        } catch (const MqttSettingsError& error) {
            if (!refused) throw;
            // Only the first refusal is kept, so the caller's string must be empty on entry to
            // receive it.
            if (refused->empty()) *refused = error.what();
        }
    }
    return s;
}

std::optional<MqttSettings> ReadMqttSettings(std::string* refused) {
    const auto bytes = TryReadFile(kMqttSettingsFile);
    // The errno tested below is the one TryReadFile left; no call that may change it can come
    // between.
    if (!bytes) {
        // Missing means no network; anything else the user must hear about.
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError("kan inte l\xE4sa", kMqttSettingsFile, errno);  // läsa
    }
    return ParseMqttSettings(*bytes, refused);
}

std::string ComposeMqttSettings(const MqttSettings& s) {
    std::string text = "[mqtt]\n";
    const auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += " = ";
        text += value;
        text += '\n';
    };
    line("host", s.Host);
    line("port", std::to_string(s.Port));
    line("topic", s.Topic);
    line("role", s.Role == MqttRole::Display ? "display" : "publish");
    line("username", s.Username);
    line("password_file", s.PasswordFile);
    line("ca_file", s.CaFile);
    // Either one set writes both, so a half-filled pair is still there for CheckMqttSettings to
    // refuse after the file is read back.
    if (!s.CertFile.empty() || !s.KeyFile.empty()) {
        line("cert_file", s.CertFile);
        line("key_file", s.KeyFile);
    }
    line("client_id", s.ClientId);
    // A key left out here and below reads back as the same value, since the field then keeps its
    // default.
    if (s.Mqtt311) line("protocol", "3.1.1");
    if (!s.Line.empty()) line("line", s.Line);
    if (!s.Label.empty()) line("label", s.Label);
    if (!s.Lines.empty()) {
        std::string joined;
        for (const std::string& id : s.Lines) joined += (joined.empty() ? "" : ", ") + id;
        line("lines", joined);
    }
    line("homeassistant", s.HomeAssistant ? "1" : "0");
    return text;
}

void WriteMqttSettings(const MqttSettings& settings) {
    // Comments and unknown keys of the old file are not carried over.
    ReplaceFile(kMqttSettingsFile, ComposeMqttSettings(settings));
}

// The id stays the same from run to run only while host name, user and working directory do;
// changing directory before the call gives another id.
std::string DefaultClientId(MqttRole role) {
    char host[HOST_NAME_MAX + 1] = {};
    // The zeroed buffer is offered less its last byte, so a name that is cut off still ends in
    // '\0'.
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "%s", "okand");
    std::string id = std::string("ringlova-") + host;
    if (role == MqttRole::Display) id += "-display";
    // FNV-1a over the computer, the user and the data folder.
    std::string what = std::string(host) + '\0' + std::to_string(::getuid()) + '\0';
    char folder[PATH_MAX] = {};
    // If getcwd fails, the hash rests on the computer and the user alone.
    if (::getcwd(folder, sizeof folder)) what += folder;
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : what) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[12];
    // XOR folds the 64-bit hash to 32 bits so that both halves count; '-', eight digits and '\0'
    // take 10 of the 12 bytes.
    std::snprintf(hex, sizeof hex, "-%08x", static_cast<unsigned>((hash >> 32) ^ (hash & 0xFFFFFFFFu)));
    return id + hex;
}

std::string EffectiveClientId(const MqttSettings& settings) {
    return settings.ClientId.empty() ? DefaultClientId(settings.Role) : settings.ClientId;
}

std::string ReadPasswordFile(const std::string& path) {
    const auto fail = [&path](int err) {
        throw MqttSettingsError("kan inte l\xE4sa l\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes + ": " +
                                ErrnoText(err));
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) fail(errno);
    // stat follows a link, so the mode is the target's. Mode 0640 is refused, 0600 passes.
    if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        throw MqttSettingsError("l\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes +
                                " kan l\xE4sas av andra; g\xF6r den l\xE4sbar bara f\xF6r dig (chmod 600)");
    }
    const auto bytes = TryReadFile(path);
    if (!bytes) fail(errno);
    std::string_view text = *bytes;
    // Without a '\n' the whole text is the password. "abc\r\nxyz" gives "abc", blanks are kept,
    // and an empty file gives an empty password.
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text);
}

void WritePasswordFile(const std::string& path, const std::string& password, bool replaceNotOurs) {
    try {
        // The function around this takes three arguments, so the call with four goes to common's
        // overload and not back here.
        ringlova::WritePasswordFile(path, password, replaceNotOurs,
                                    "l\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes);
    } catch (const IoError& error) {
        throw MqttSettingsError(error.what());
    }
}

void CheckMqttSettings(const MqttSettings& s) {
    if (s.Topic.empty()) Refuse("topic f\xE5r inte vara tom", s.Topic);
    // Read only for the errors it raises; the result is dropped. A password given directly makes
    // the file unneeded, so it is not looked at.
    if (!s.PasswordFile.empty() && !s.Password) ReadPasswordFile(s.PasswordFile);
    const auto readable = [](const char* key, const std::string& path) {
        if (!path.empty() && ::access(path.c_str(), R_OK) != 0) {
            throw MqttSettingsError(std::string("kan inte l\xE4sa ") + key + " " + Utf8ToSafeCp1252(path).Bytes +
                                    ": " + ErrnoText(errno));
        }
    };
    readable("ca_file", s.CaFile);
    readable("cert_file", s.CertFile);
    readable("key_file", s.KeyFile);
    if (s.CertFile.empty() != s.KeyFile.empty()) {
        // The literal is split because 'd' and 'a' are hex digits and would otherwise be read as
        // part of \xE5.
        throw MqttSettingsError("cert_file och key_file ska anges b\xE5" "da eller ingen av dem");
    }
    // The pair test above lets cert_file stand for key_file here.
    if (!s.CertFile.empty() && s.CaFile.empty()) throw MqttSettingsError("cert_file kr\xE4ver ca_file (TLS)");
}

}  // namespace ringlova
