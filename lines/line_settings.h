#pragma once
// The lines' settings file "ringlova-lines.ini" in the working directory:
// UTF-8 with LF line ends (CR LF is read too), "key = value" lines in the
// sections [callmonitor] and [sip]; lines starting with ';' or '#' are
// comments, unknown keys and sections are passed over. No file means no line
// besides the modem; a section with an empty host (registrar) is off.
//
//   [callmonitor]
//   host           the router's name or address
//   port           1012
//   label          "Routern"
//
//   [sip]
//   registrar      the router or home exchange that the extension registers at
//   port           5060
//   user           the extension's user name (its number on the router)
//   password_file  a file whose first line is the password, readable by its
//                  owner only; "ringlova-sip.pwd" where the dialog writes it
//   label          "Hemtelefon"
//   local_port     the local UDP port; 0 (the default) lets the system choose
//   transport      udp (the default) or tcp
//   expiry         seconds a registration lasts, 60-86400; 600
//
// Errors raise LineSettingsError (or IoError for the file itself) naming the
// file and the key. Main thread only.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ringlova {

inline constexpr const char* kLineSettingsFile = "ringlova-lines.ini";
inline constexpr const char* kSipPasswordFile = "ringlova-sip.pwd";

class LineSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts are UTF-8, as in the file.
struct CallMonitorSettings {
    std::string Host;
    int Port = 1012;
    std::string Label = "Routern";
    bool Enabled() const { return !Host.empty(); }
};

struct SipSettings {
    std::string Registrar;
    int Port = 5060;
    std::string User;
    std::string PasswordFile;
    std::string Label = "Hemtelefon";
    int LocalPort = 0;
    std::string Transport = "udp";
    int Expiry = 600;
    // A password given directly (the dialog's test of what was typed), used
    // instead of the password file's; never written to the settings file.
    std::optional<std::string> Password;
    bool Enabled() const { return !Registrar.empty(); }
};

struct LineSettings {
    CallMonitorSettings CallMonitor;
    SipSettings Sip;
};

// The settings of the text; raises LineSettingsError for a value that is not
// allowed, and (CheckLineSettings) for a SIP extension without a user.
LineSettings ParseLineSettings(std::string_view text);
void CheckLineSettings(const LineSettings& settings);
// The file's settings; all off when there is no file.
LineSettings ReadLineSettings();

// The same, each source on its own: a value that is not allowed in one
// section turns that source off (its label kept) and gives the reason, and
// the other source is as written. Only a file that cannot be read or is not
// UTF-8 raises.
struct LineSettingsBySource {
    LineSettings Settings;
    LineSettings AsWritten;  // every value that could be read, for the user to mend
    std::string CallMonitorProblem;  // CP1252, as LineSettingsError's text; empty: none
    std::string SipProblem;
};
LineSettingsBySource ParseLineSettingsBySource(std::string_view text);
LineSettingsBySource ReadLineSettingsBySource();
std::string ComposeLineSettings(const LineSettings& settings);
void WriteLineSettings(const LineSettings& settings);

}  // namespace ringlova
