#pragma once
// The network's own settings file "ringlova-mqtt.ini" in the working directory:
// UTF-8, LF or CR LF line ends, one section [mqtt] of "key = value" lines
// (lines starting with ';' or '#' are comments, unknown keys are passed over).
// No file, or an empty host, means no network at all: the program then does
// exactly what it does without one.
//
//   host           the broker's name or address
//   port           1883 when not given
//   topic          "ringlova" when not given; the calls go to <topic>/call
//   role           publish (the computer with the modem) or display
//   username       empty for none
//   password_file  a file whose first line is the password; refused when
//                  anybody but its owner may read it
//   ca_file        the authority that signed the broker's certificate; TLS on
//   cert_file      this program's own certificate, for a broker that asks for
//   key_file       one (both or neither; with ca_file)
//   client_id      "ringlova-<host name>-<hash>" (display: "ringlova-<host
//                  name>-display-<hash>") when not given: the hash of the
//                  computer, the user and the data folder, so that two programs
//                  never share one id by default
//   protocol       5 (the default) or 3.1.1, for an old broker
//   line           the publisher's line: its calls go to <topic>/<line>/call
//                  (and .../status, .../last); empty: <topic>/call as before
//   label          the publisher's name for its line, sent with every call
//   lines          a display's lines, separated by commas; empty: the one
//                  line on <topic>/call
//   homeassistant  1: discovery messages for Home Assistant; 0 removes them
//
// Errors raise MqttSettingsError (or IoError for the file itself) with a text
// that names the file and the key. Texts are CP1252. Main thread only.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

inline constexpr const char* kMqttSettingsFile = "ringlova-mqtt.ini";
inline constexpr int kMqttDefaultPort = 1883;
inline constexpr const char* kMqttDefaultTopic = "ringlova";

class MqttSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class MqttRole { Publish, Display };

// Texts are UTF-8, as in the file.
struct MqttSettings {
    std::string Host;
    int Port = kMqttDefaultPort;
    std::string Topic = kMqttDefaultTopic;
    MqttRole Role = MqttRole::Publish;
    std::string Username;
    std::string PasswordFile;
    std::string CaFile;
    std::string CertFile;
    std::string KeyFile;
    std::string ClientId;  // empty: the default for this computer
    bool Mqtt311 = false;  // protocol = 3.1.1
    std::string Line;
    std::string Label;
    std::vector<std::string> Lines;
    bool HomeAssistant = false;
    // A password given directly (the dialog's test of what was typed), used
    // instead of the password file's; never written to the settings file.
    std::optional<std::string> Password;

    bool Enabled() const { return !Host.empty(); }
};

// The settings of the text; raises MqttSettingsError for a value that is not
// allowed (a port outside 1-65535, an unknown role, a topic with '+' or '#').
// With `refused` given, such a value is passed over instead (its key keeps
// its default) and the first one's text (CP1252) put there: every other
// value as written, for the user to mend.
MqttSettings ParseMqttSettings(std::string_view text, std::string* refused = nullptr);

// The file's settings, or nothing when there is no file; `refused` as above.
std::optional<MqttSettings> ReadMqttSettings(std::string* refused = nullptr);

// The file's text for the settings (LF line ends), and the file rewritten whole.
std::string ComposeMqttSettings(const MqttSettings& settings);
void WriteMqttSettings(const MqttSettings& settings);

// Checks what the settings name before anything connects: raises
// MqttSettingsError for an empty topic or client id, a password file that
// others can read or that cannot be read, a CA file that cannot be read.
void CheckMqttSettings(const MqttSettings& settings);

// "ringlova-<host name>" ("-display" after it for the display role), then
// "-" and eight hex digits of a hash of the computer, the user and the data
// folder (the working directory).
std::string DefaultClientId(MqttRole role);
std::string EffectiveClientId(const MqttSettings& settings);

// The first line of the password file; raises MqttSettingsError when the file's
// group or others may read it, or when it cannot be read.
std::string ReadPasswordFile(const std::string& path);

// The password where "password_file" names it when the dialog is given one:
// "ringlova-mqtt.pwd" in the working directory.
inline constexpr const char* kDefaultPasswordFile = "ringlova-mqtt.pwd";

// Writes the password as the file's one line, readable by its owner only,
// through common's WritePasswordFile: a new file renamed into place, a link
// never followed. A file at path that is not a password file of ours
// (InspectPasswordFile) is replaced only with replaceNotOurs. Raises
// MqttSettingsError naming the file.
void WritePasswordFile(const std::string& path, const std::string& password, bool replaceNotOurs = false);

}  // namespace ringlova
