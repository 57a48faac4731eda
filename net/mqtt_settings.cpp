#include "net/mqtt_settings.h"

#include "common/io_error.h"
#include "common/password_file.h"
#include "common/text_file.h"
#include "net/json.h"
#include "net/net_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Error texts name the file and the key; the value is shown as the user wrote it.
[[noreturn]] void Refuse(const std::string& what, std::string_view value) {
    throw MqttSettingsError(std::string(kMqttSettingsFile) + ": " + what + ": \"" +
                            Utf8ToSafeCp1252(value.substr(0, 80)).Bytes + "\"");
}

int ParsePort(std::string_view value) {
    long port = 0;
    if (value.empty() || value.size() > 5) Refuse("port m\xE5ste vara 1-65535", value);  // måste
    for (char c : value) {
        if (c < '0' || c > '9') Refuse("port m\xE5ste vara 1-65535", value);
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) Refuse("port m\xE5ste vara 1-65535", value);
    return static_cast<int>(port);
}

}  // namespace

MqttSettings ParseMqttSettings(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!IsValidUtf8(text)) throw MqttSettingsError(std::string(kMqttSettingsFile) + ": inte UTF-8");
    MqttSettings s;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            inSection = line == "[mqtt]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string value(Trim(line.substr(eq + 1)));
        if (key == "host") {
            s.Host = value;
        } else if (key == "port") {
            s.Port = ParsePort(value);
        } else if (key == "topic") {
            s.Topic = value.empty() ? kMqttDefaultTopic : value;
            if (s.Topic.find_first_of("+#") != std::string::npos) Refuse("topic f\xE5r inte ha + eller #", value);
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
        } else if (key == "client_id") {
            s.ClientId = value;
        } else if (key == "homeassistant") {
            s.HomeAssistant = value == "1";
        }
    }
    return s;
}

std::optional<MqttSettings> ReadMqttSettings() {
    const auto bytes = TryReadFile(kMqttSettingsFile);
    if (!bytes) {
        // Missing means no network; anything else the user must hear about.
        if (errno == ENOENT) return std::nullopt;
        ThrowIoError("kan inte l\xE4sa", kMqttSettingsFile, errno);  // läsa
    }
    return ParseMqttSettings(*bytes);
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
    line("client_id", s.ClientId);
    line("homeassistant", s.HomeAssistant ? "1" : "0");
    return text;
}

void WriteMqttSettings(const MqttSettings& settings) {
    ReplaceFile(kMqttSettingsFile, ComposeMqttSettings(settings));
}

std::string DefaultClientId(MqttRole role) {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "%s", "okand");
    std::string id = std::string("ringlova-") + host;
    if (role == MqttRole::Display) id += "-display";
    return id;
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
    if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        throw MqttSettingsError("l\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes +
                                " kan l\xE4sas av andra; g\xF6r den l\xE4sbar bara f\xF6r dig (chmod 600)");
    }
    const auto bytes = TryReadFile(path);
    if (!bytes) fail(errno);
    std::string_view text = *bytes;
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text);
}

void WritePasswordFile(const std::string& path, const std::string& password, bool replaceNotOurs) {
    try {
        ringlova::WritePasswordFile(path, password, replaceNotOurs,
                                    "l\xF6senordsfilen " + Utf8ToSafeCp1252(path).Bytes);
    } catch (const IoError& error) {
        throw MqttSettingsError(error.what());
    }
}

void CheckMqttSettings(const MqttSettings& s) {
    if (s.Topic.empty()) Refuse("topic f\xE5r inte vara tom", s.Topic);
    if (!s.PasswordFile.empty() && !s.Password) ReadPasswordFile(s.PasswordFile);
    if (!s.CaFile.empty() && ::access(s.CaFile.c_str(), R_OK) != 0) {
        throw MqttSettingsError("kan inte l\xE4sa ca_file " + Utf8ToSafeCp1252(s.CaFile).Bytes + ": " +
                                ErrnoText(errno));
    }
}

}  // namespace ringlova
