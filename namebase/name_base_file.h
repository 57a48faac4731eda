#pragma once
// The name base, "namnbas.dat" in the working directory: entries of three lines,
// ":" and the number, the name, and a settings line whose second character is the
// ignore flag ("0100000000~0" for an ignored entry). No copy is held in memory:
// every operation opens, reads or rewrites, and closes the file before it returns.
// All comparisons are exact, byte for byte, on whole lines.

#include <string>
#include <vector>

namespace ringlova {

inline constexpr const char* kNameBaseFile = "namnbas.dat";
inline constexpr const char* kNameBaseTemp = "Namnbas.tmp";

struct NameBaseEntry {
    std::string number;    // the number line without its ":"
    std::string name;      // the name line
    std::string settings;  // the settings line as stored
    bool Ignore() const { return settings.size() >= 2 && settings[1] == '1'; }
};

struct NumberLookup {
    bool found = false;
    std::string name;
    bool ignore = false;
};

struct NameLookup {
    bool found = false;
    std::string number;
    std::string settings;
};

struct DuplicateScan {
    bool numberTaken = false;
    bool nameTaken = false;
};

// Creates the file empty (zero bytes) when it is missing. Here and in every
// operation below, a file that is there but cannot be read raises IoError and
// is never emptied.
void EnsureNameBase();

// Every entry in file order (creates the file when missing).
std::vector<NameBaseEntry> ReadEntries();

// The last entry whose number line is ":" + number (creates the file when missing).
NumberLookup FindByNumber(const std::string& number);

// The last entry whose name line equals the name. Needs the file: raises IoError
// when it cannot be opened.
NameLookup FindByName(const std::string& name);

// Whether any line equals ":" + number, and whether any line equals the name.
DuplicateScan ScanForDuplicates(const std::string& number, const std::string& name);

// Appends ":" + number, the name and "0" + flag + "00000000~0", on lines of
// their own. All or nothing: a failed append leaves the file as it was.
void AppendEntry(const std::string& number, const std::string& name, bool ignore);

// Removes every entry with the number (its line and the two after it).
void RemoveByNumber(const std::string& number);

// RemoveByNumber(oldNumber), then appends the entry with the eleven-character
// settings line "0" + flag + "00000000~".
void ReplaceEntry(const std::string& oldNumber, const std::string& number, const std::string& name,
                  bool ignore);

// Rewrites every line that is exactly "0" as "0000000000~0"; leaves the file
// untouched when there is none.
void MigrateSettingsLines();

}  // namespace ringlova
