/*
 * Reads and writes two settings files in which a value is found by its line number alone. The
 * writers lay down section, key and value lines in a fixed order, and the loaders skip and read in
 * exactly that order, so a change to one side must be made to the other. Saving and writing
 * defaults share the same line builders, and each builds the whole text before ReplaceFile is
 * called.
 */
#include "settings/settings_files.h"

#include "common/text_file.h"

#include <algorithm>

namespace ringlova {

namespace {

// Section and key lines of ringlova.ini (CP1252: 0xE4 is "ä").
constexpr const char* kMainSection = "[OPTION]";
constexpr const char* kPortKey = "Port=";
constexpr const char* kInitKey = "Init=";
constexpr const char* kSearchKey = "Handle =";
constexpr const char* kActivateKey = "Aktivera=";
constexpr const char* kMinimizeKey = "Minimera=";
constexpr const char* kBackgroundKey = "Bakgrundsf\xE4rg=";
constexpr const char* kTextBoxKey = "Textrutef\xE4rg=";

// Section and key lines of ringning.ini (0xC4 is "Ä").
constexpr const char* kRingSection = "[OPTIONS2]";
constexpr const char* kPopupKey = "Visa popupp:";
constexpr const char* kSoundKey = "Spela ljud:";
constexpr const char* kTitleKey = "\xC4ndra rubriken=";
constexpr const char* kIgnoreKey = "Ignorera skyddade nummer=";

// Lines 1 to 11 of ringlova.ini: the section and the first five key/value pairs.
void WriteMainHead(LineWriter& out, const MainSettings& v) {
    out.Line(kMainSection)
        .Line(kPortKey).Line(v.PortDigit)
        .Line(kInitKey).Line(v.InitString)
        .Line(kSearchKey).Line(v.SearchString)
        .Line(kActivateKey).Line(v.ActivateAtStart)
        .Line(kMinimizeKey).Line(v.MinimizeAtStart);
}

void WriteMainColours(LineWriter& out, const MainSettings& v) {
    out.Line(kBackgroundKey).Line(v.BackgroundCode).Line(kTextBoxKey).Line(v.TextBoxCode);
}

// The layout is uneven: the pop-up key is followed by two values, and the reserved line has no key
// line. The reserved text comes from the parameter; v.Reserved is not written.
std::string RingFile(const RingSettings& v, const std::string& reservedLine) {
    LineWriter out;
    out.Line(kRingSection)
        .Line(kPopupKey).Line(v.ShowPopup).Line(v.PopupSeconds)
        .Line(kSoundKey).Line(v.PlaySound)
        .Line(reservedLine)
        .Line(kTitleKey).Line(v.ChangeTitle)
        .Line(kIgnoreKey).Line(v.IgnoreProtected);
    return out.Bytes();
}

}  // namespace

// Filled by position, so the texts must stay in the order of the struct's fields.
MainSettings MainDefaultSettings() { return MainSettings{"2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"}; }

RingSettings RingDefaultSettings() { return RingSettings{"1", "5", "1", kReservedLine, "1", "0"}; }

bool MainSettingsMissing() { return FileMissing(kMainSettingsFile); }
bool RingSettingsMissing() { return FileMissing(kRingSettingsFile); }

void WriteMainDefaults(MainDefaults variant) {
    const MainSettings defaults = MainDefaultSettings();
    LineWriter out;
    WriteMainHead(out, defaults);
    // Without these four lines, a later load of all 7 values reads both colour codes as empty
    // text.
    if (variant == MainDefaults::Full) WriteMainColours(out, defaults);
    ReplaceFile(kMainSettingsFile, out.Bytes());
}

void LoadMainSettings(MainSettings& into, int count) {
    const std::string bytes = ReadFile(kMainSettingsFile);
    // In the order of the file's values, which is what ties entry i to its line.
    std::string* values[] = {&into.PortDigit,       &into.InitString,      &into.SearchString,
                             &into.ActivateAtStart, &into.MinimizeAtStart, &into.BackgroundCode,
                             &into.TextBoxCode};
    // Keeps the index inside the seven entries whatever count is passed.
    const int wanted = std::clamp(count, 0, 7);
    // Skip the section line, then each value follows its key line.
    LineReader reader(bytes);
    reader.SkipLine();
    for (int i = 0; i < wanted; ++i) {
        reader.SkipLine();
        *values[i] = reader.ReadLine();
    }
}

void SaveMainSettings(const MainSettings& values) {
    LineWriter out;
    WriteMainHead(out, values);
    WriteMainColours(out, values);
    ReplaceFile(kMainSettingsFile, out.Bytes());
}

void WriteRingDefaults(const std::string& reservedLine) {
    ReplaceFile(kRingSettingsFile, RingFile(RingDefaultSettings(), reservedLine));
}

void LoadRingSettings(RingSettings& into) {
    const std::string bytes = ReadFile(kRingSettingsFile);
    LineReader reader(bytes);
    reader.SkipLine();  // section
    reader.SkipLine();  // "Visa popupp:"
    into.ShowPopup = reader.ReadLine();
    into.PopupSeconds = reader.ReadLine();
    reader.SkipLine();  // "Spela ljud:"
    into.PlaySound = reader.ReadLine();
    // No SkipLine before this one: the reserved line is read directly after the sound flag, and a
    // skip here would shift the values that follow.
    into.Reserved = reader.ReadLine();
    reader.SkipLine();  // "Ändra rubriken="
    into.ChangeTitle = reader.ReadLine();
    reader.SkipLine();  // "Ignorera skyddade nummer="
    into.IgnoreProtected = reader.ReadLine();
}

void SaveRingSettings(const RingSettings& values) {
    ReplaceFile(kRingSettingsFile, RingFile(values, kReservedLine));
}

}  // namespace ringlova
