#pragma once
// The two settings files, "ringlova.ini" and "ringning.ini", in the working
// directory. Both are positional: a value is known only by its line number; the
// section and key lines are written exactly and skipped unread. Every save
// rewrites the whole file from the given values (through a temp file and a
// rename, so a full disk or a crash never leaves a file cut short).

#include <string>

namespace ringlova {

inline constexpr const char* kMainSettingsFile = "ringlova.ini";
inline constexpr const char* kRingSettingsFile = "ringning.ini";

// "PLATS FÖR UTÖKNING", the reserved line 7 of ringning.ini (CP1252).
inline constexpr const char* kReservedLine = "PLATS F\xD6R UT\xD6KNING";

// Settings are held as text; a flag is on only when its text is exactly "1".
inline bool IsOn(const std::string& flag) { return flag == "1"; }

struct MainSettings {
    std::string PortDigit;        // "1" to "4"
    std::string InitString;       // sent to the modem when listening starts
    std::string SearchString;     // the scanner looks for this and one blank
    std::string ActivateAtStart;  // "1": listen at start-up
    std::string MinimizeAtStart;  // "1": start minimised
    std::string BackgroundCode;   // "b1" to "b6"
    std::string TextBoxCode;      // "t1" to "t6"
};

struct RingSettings {
    std::string ShowPopup;
    std::string PopupSeconds;
    std::string PlaySound;
    std::string Reserved;  // line 7: read, never used
    std::string ChangeTitle;
    std::string IgnoreProtected;
};

enum class MainDefaults { Full, Short };

// Each caller writes the defaults only when the file is missing; then it loads
// what is there. A file that is there but cannot be read is never replaced by
// the defaults: loading it raises the I/O error.
bool MainSettingsMissing();
bool RingSettingsMissing();

// The values the default files hold, for a start that cannot write them.
MainSettings MainDefaultSettings();
RingSettings RingDefaultSettings();

// Full: the fifteen default lines. Short: lines 1 to 11 only (no colour codes).
void WriteMainDefaults(MainDefaults variant);

// Reads 7 values (lines 3, 5, ..., 15) or only the first 5; with 5 the colour
// codes in `into` are left as they were. Missing lines read as empty text.
void LoadMainSettings(MainSettings& into, int count);

// Rewrites ringlova.ini with the fifteen lines for the given values.
void SaveMainSettings(const MainSettings& values);

// The eleven default lines, with the given text on the reserved line 7.
void WriteRingDefaults(const std::string& reservedLine);

void LoadRingSettings(RingSettings& into);

// Rewrites ringning.ini; line 7 is always "PLATS FÖR UTÖKNING", whatever
// values.Reserved holds.
void SaveRingSettings(const RingSettings& values);

}  // namespace ringlova
