#include "namebase/name_base_file.h"

#include "common/text_file.h"
#include "namebase/line_search.h"

#include <string_view>

namespace ringlova {

namespace {

// True when the line is ":" followed by exactly the number. Compares in place so
// that a look-up over a large file allocates nothing per line.
bool IsNumberLine(std::string_view line, std::string_view number) {
    return line.size() == number.size() + 1 && line.front() == ':' && line.substr(1) == number;
}

std::string SettingsLine(bool ignore, bool withTail) {
    std::string line = ignore ? "01" : "00";
    line += "00000000~";
    if (withTail) line += '0';
    return line;
}

// The three lines of an entry, each ended by CR LF.
void WriteEntry(LineWriter& out, const std::string& number, const std::string& name,
                const std::string& settings) {
    out.Line(":" + number).Line(name).Line(settings);
}

// The file's whole content; a missing file is created empty, as every reading
// operation of the name base does. One that is there but cannot be read raises
// the I/O error and is left alone.
std::string ReadCreatingWhenMissing() {
    if (auto bytes = TryReadFile(kNameBaseFile)) return std::move(*bytes);
    CreateMissingFile(kNameBaseFile);
    return {};
}

// Rewrites the name base from its current text (up to any 0x1A). `rule` sees
// each line with the reader positioned after it, so that it can consume the
// lines that follow, and writes what should stand in its place; `tail` (whole
// lines) follows the rewritten text. Every line written ends with CR LF. The
// new content is complete and on disk in "Namnbas.tmp" before it is renamed
// over "namnbas.dat": a failure at any step leaves the old file as it was.
template <typename Rule>
void RewriteThroughTemp(const std::string& bytes, Rule rule, std::string_view tail = {}) {
    LineWriter out;
    LineReader reader(bytes);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        rule(line, reader, out);
    }
    std::string content = out.Bytes();
    content.append(tail);
    ReplaceFile(kNameBaseFile, content, kNameBaseTemp);
}

void KeepLine(std::string_view line, LineReader&, LineWriter& out) { out.Line(line); }

// The rule that removes every entry with the number: its number line and the two
// lines after it, whatever they hold.
auto DropNumber(const std::string& number) {
    return [&number](std::string_view line, LineReader& reader, LineWriter& out) {
        if (IsNumberLine(line, number)) {
            reader.SkipLine();
            reader.SkipLine();
        } else {
            out.Line(line);
        }
    };
}

}  // namespace

void EnsureNameBase() { EnsureFile(kNameBaseFile); }

std::vector<NameBaseEntry> ReadEntries() {
    const std::string bytes = ReadCreatingWhenMissing();
    std::vector<NameBaseEntry> entries;
    LineReader reader(bytes);
    // Characters are skipped up to the first ":"; the rest of that line is the
    // number, and the two whole lines after it are the name and the settings.
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        NameBaseEntry entry;
        entry.number = std::string(line.substr(colon + 1));
        entry.name = reader.ReadLine();
        entry.settings = reader.ReadLine();
        entries.push_back(std::move(entry));
    }
    return entries;
}

NumberLookup FindByNumber(const std::string& number) {
    // Runs at every call on the whole file: rather than splitting every line it
    // searches for the number line itself. A hit inside the name or settings
    // line of an earlier match is not a number line, as in a line-by-line scan.
    const std::string bytes = ReadCreatingWhenMissing();
    const std::string_view text = TextContent(bytes);
    const std::string pattern = ":" + number;
    NumberLookup result;
    std::size_t resume = 0;  // lines before this were taken as a name or settings line
    for (std::size_t hit = FindLine(text, pattern); hit != std::string_view::npos;
         hit = FindLine(text, pattern, resume)) {
        std::size_t nameStart = NextLineStart(text, hit);
        std::size_t settingsStart = NextLineStart(text, nameStart);
        resume = NextLineStart(text, settingsStart);
        result.found = true;
        result.name = std::string(LineAt(text, nameStart));
        std::string_view settings = LineAt(text, settingsStart);
        result.ignore = settings.size() >= 2 && settings[1] == '1';
    }
    return result;
}

NameLookup FindByName(const std::string& name) {
    const std::string bytes = ReadFile(kNameBaseFile);
    NameLookup result;
    LineReader reader(bytes);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        if (line.empty() || line.front() != ':') continue;
        if (reader.ReadLineView() != name) continue;  // a name that does not match is left behind
        result.found = true;
        result.number = std::string(line.substr(1));
        result.settings = reader.ReadLine();
    }
    return result;
}

DuplicateScan ScanForDuplicates(const std::string& number, const std::string& name) {
    const std::string bytes = ReadCreatingWhenMissing();
    DuplicateScan result;
    LineReader reader(bytes);
    while (!reader.AtEnd()) {
        std::string_view line = reader.ReadLineView();
        if (IsNumberLine(line, number)) result.numberTaken = true;
        if (line == name) result.nameTaken = true;
    }
    return result;
}

void AppendEntry(const std::string& number, const std::string& name, bool ignore) {
    LineWriter entry;
    WriteEntry(entry, number, name, SettingsLine(ignore, true));
    const std::string bytes = TryReadFile(kNameBaseFile).value_or(std::string());
    std::string_view text = TextContent(bytes);
    if (text.size() != bytes.size()) {
        // Appended after a 0x1A the entry would be invisible to every reader.
        RewriteThroughTemp(bytes, KeepLine, entry.Bytes());
        return;
    }
    AppendLines(kNameBaseFile, entry.Bytes());
}

void RemoveByNumber(const std::string& number) {
    const std::string bytes = ReadFile(kNameBaseFile);
    RewriteThroughTemp(bytes, DropNumber(number));
}

void ReplaceEntry(const std::string& oldNumber, const std::string& number, const std::string& name,
                  bool ignore) {
    // Removal and the new entry go to disk in one rewrite, so a failure can never
    // leave the entry removed and not yet written back.
    const std::string bytes = ReadFile(kNameBaseFile);
    LineWriter entry;
    WriteEntry(entry, number, name, SettingsLine(ignore, false));
    RewriteThroughTemp(bytes, DropNumber(oldNumber), entry.Bytes());
}

void MigrateSettingsLines() {
    const std::string bytes = ReadCreatingWhenMissing();
    bool anyOld = false;
    LineReader scan(bytes);
    while (!scan.AtEnd() && !anyOld) anyOld = scan.ReadLineView() == "0";
    if (!anyOld) return;
    const std::string migrated = SettingsLine(false, true);
    RewriteThroughTemp(bytes, [&migrated](std::string_view line, LineReader&, LineWriter& out) {
        out.Line(line == "0" ? std::string_view(migrated) : line);
    });
}

}  // namespace ringlova
