/*
 * Turns a contacts file, vCard or CSV, into names and national numbers, finds out which numbers
 * the name base lacks, and appends those; it also writes the name base out as CSV. ReadContacts
 * picks the format from the first bytes. Both readers check the raw lines with SplitChecked, pass
 * names through a NameMaker and numbers through StoredNumber, and collect the result with
 * AddContact. PlanImport then sorts the numbers into new and existing, and ApplyImport compares
 * once more before it writes. A file that breaks a rule is refused whole, with the line at fault,
 * so no half-read result reaches a plan.
 */
#include "namebase/contacts_import.h"

#include "common/cp1252.h"
#include "common/file_watch.h"
#include "common/text_file.h"
#include "namebase/number_forms.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace ringlova {

namespace {

// Counted in CP1252 bytes, one to a character, which is why a name is cut after its conversion and
// not before.
constexpr std::size_t kMaxName = 20;

// Throws, so the code after a call may rely on the condition that was checked. `line` is a
// physical line of the file, counted from 1.
[[noreturn]] void Refuse(const std::string& fileName, std::size_t line, const std::string& why) {
    throw ContactsError(fileName + ", rad " + std::to_string(line) + ": " + why);
}

// The cast to unsigned char matters: std::toupper is undefined for the negative values that bytes
// above 0x7F have where char is signed.
std::string Upper(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string Lower(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Returns a view into the argument, which must outlive it. A carriage return is taken off at the
// end only, and a line feed not at all.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The loop has no step of its own: it relies on DecodeUtf8 to move `pos` past each character it
// accepts. Empty text is valid.
bool ValidUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        if (!DecodeUtf8(s, pos)) return false;
    }
    return true;
}

// The file's physical lines (LF or CR LF), each checked for its length, NUL
// bytes and a byte-order mark of an encoding that is not read.
struct PhysicalLine {
    std::size_t number;
    // Points into the file's bytes, so the buffer given to SplitChecked must live as long as the
    // lines are used.
    std::string_view text;
};

std::vector<PhysicalLine> SplitChecked(std::string_view bytes, const std::string& fileName) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        Refuse(fileName, 1, "ok\xE4nd teckenkodning (UTF-16); spara filen som UTF-8");
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<PhysicalLine> lines;
    std::size_t number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Checked before the carriage return is removed, so that byte counts towards the limit
        // too.
        if (line.size() > kMaxContactsLine)
            Refuse(fileName, number, "raden \xE4r l\xE4ngre \xE4n " + std::to_string(kMaxContactsLine / 1024) + " kB");
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // This also stops UTF-16 text that has no byte-order mark, since its ASCII characters
        // carry a zero byte each.
        if (line.find('\0') != std::string_view::npos)
            Refuse(fileName, number, "ok\xE4nd teckenkodning (NUL-tecken i raden)");
        lines.push_back({number, line});
    }
    return lines;
}

// Names as an entry holds them: CP1252, no line ends or ":", at most 20
// characters. Counts what had to change.
class NameMaker {
public:
    explicit NameMaker(ContactsRead& read) : read_(read) {}

    // Expects text that has passed ValidUtf8. A character that CP1252 lacks is counted when it is
    // replaced, even if the cut to 20 characters then drops the "?".
    std::string FromUtf8(std::string_view utf8) {
        std::string name;
        for (std::size_t pos = 0; pos < utf8.size();) {
            const std::optional<char32_t> ch = DecodeUtf8(utf8, pos);
            if (!ch) {  // checked before: cannot happen, but never loops
                ++pos;
                continue;
            }
            if (const auto byte = UnicodeToCp1252(*ch)) {
                name += Plain(static_cast<char>(*byte));
            } else {
                name += '?';
                ++read_.replacedCharacters;
            }
        }
        return Finish(name);
    }

    std::string FromCp1252(std::string_view bytes) {
        std::string name;
        for (char c : bytes) name += Plain(c);
        return Finish(name);
    }

private:
    // Such characters become blanks instead of vanishing, so that the words around them stay
    // apart. They must not reach an entry: it is three lines of text, and ":" begins its number
    // line.
    static char Plain(char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == ':' || u == 0x7F || c == kEndOfFile) return ' ';
        return c;
    }
    // Trimmed first, so that outer blanks do not use up the 20 characters, and again after the
    // cut, which may fall just behind a blank: if character 20 is a blank, 19 are kept.
    std::string Finish(std::string name) {
        name = std::string(Trim(name));
        if (name.size() > kMaxName) {
            name.resize(kMaxName);
            name = std::string(Trim(name));
            ++read_.cutNames;
        }
        return name;
    }

    // The counters are raised in the caller's ContactsRead directly, so it has to outlive the
    // NameMaker.
    ContactsRead& read_;
};

// The national digits of a number as a file writes it, or nothing.
std::optional<std::string> StoredNumber(std::string_view value) {
    value = Trim(value);
    // The scheme is matched in any letter case. "TEL:+46701234567;ext=12" loses its scheme here
    // and its extension below, and NationalNumber is given "+46701234567".
    if (Lower(value.substr(0, 4)) == "tel:") value.remove_prefix(4);
    const std::size_t extension = value.find(';');  // "tel:+46...;ext=12"
    if (extension != std::string_view::npos) value = value.substr(0, extension);
    return NationalNumber(value);
}

// Makes one entry for each number, all under the same name; a contact without a name goes under
// the number itself. `numbers` holds what StoredNumber accepted, so a contact whose numbers were
// all unusable counts as one without a number.
void AddContact(ContactsRead& read, const std::string& name, const std::vector<std::string>& numbers) {
    ++read.contacts;
    if (numbers.empty()) {
        ++read.withoutNumber;
        return;
    }
    for (const std::string& number : numbers) read.numbers.push_back({name.empty() ? number : name, number});
}

// ---- vCard ----

struct Property {
    // Where the property begins; for a folded one, the first of its physical lines.
    std::size_t line;
    std::string name;                 // upper case, group removed
    std::vector<std::string> params;  // upper case, as written ("TYPE=CELL", "CELL")
    std::string value;                // raw
};

// The key must be given in upper case, as ParseProperty stores the parameters. The first match
// wins, a bare parameter such as "CELL" has no "=" and is passed over, and quotes around the value
// are removed.
std::optional<std::string> Param(const Property& p, std::string_view key) {
    for (const std::string& param : p.params) {
        const std::size_t eq = param.find('=');
        if (eq != std::string::npos && std::string_view(param).substr(0, eq) == key) {
            std::string value = param.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

// vCard 2.1 also allows the encoding as a bare parameter, without "ENCODING=", so both spellings
// are looked for.
bool QuotedPrintable(const Property& p) {
    const std::optional<std::string> encoding = Param(p, "ENCODING");
    return (encoding && Upper(*encoding) == "QUOTED-PRINTABLE") ||
           std::find(p.params.begin(), p.params.end(), "QUOTED-PRINTABLE") != p.params.end();
}

// Needed while lines are still being joined, before ParseProperty can run, so it searches the raw
// text in front of the first colon. Without this test a base64 value that ends in "=" as padding
// would swallow the line after it.
bool HeaderSaysQuotedPrintable(std::string_view line) {
    const std::size_t colon = line.find(':');
    return Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gives raw bytes, whose character set TextValue checks afterwards: "=C3=A5" becomes the two bytes
// C3 A5, which are one letter in UTF-8.
std::string DecodeQuotedPrintable(std::string_view value, const std::string& fileName, std::size_t line) {
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '=') {
            decoded += value[i];
            continue;
        }
        if (i + 1 == value.size()) break;  // a soft break at the very end
        // A digit that is missing because the value ends counts as -1, the same as a wrong one, so
        // "=4" at the end is refused and nothing is read past the end.
        const int high = i + 1 < value.size() ? HexValue(value[i + 1]) : -1;
        const int low = i + 2 < value.size() ? HexValue(value[i + 2]) : -1;
        if (high < 0 || low < 0) Refuse(fileName, line, "felaktig quoted-printable-kod");
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Splits at the separator where no backslash escapes it; unescapes the parts.
std::vector<std::string> SplitText(std::string_view value, char separator) {
    // Starts with one empty part, so the result is never empty and callers may take the first part
    // unchecked.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // An escaped line break becomes a blank because a name has to fit on one line.
        // "Ek\;Co;Salu" split at ";" gives "Ek;Co" and "Salu"; a lone backslash at the very end is
        // kept as text.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += next == 'n' || next == 'N' ? ' ' : next;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

Property ParseProperty(const PhysicalLine& logical, const std::string& text, const std::string& fileName) {
    // The colon that ends the name and parameters lies outside quotes.
    std::size_t colon = std::string::npos;
    // Parameter values in quotes may hold a colon. The search stops at the first one outside
    // quotes, so later colons, as in "TEL:tel:+46...", belong to the value.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) Refuse(fileName, logical.number, "raden har inget \":\" (en trasig rad?)");
    Property p;
    p.line = logical.number;
    const std::vector<std::string> head = SplitText(std::string_view(text).substr(0, colon), ';');
    std::string name = Upper(Trim(head[0]));
    // Drops a group in front of the name: "item1.TEL" is handled as "TEL".
    const std::size_t dot = name.rfind('.');
    p.name = dot == std::string::npos ? name : name.substr(dot + 1);
    for (std::size_t i = 1; i < head.size(); ++i) p.params.push_back(Upper(Trim(head[i])));
    p.value = text.substr(colon + 1);
    return p;
}

// A property's value as text, decoded from its transfer encoding and its
// character set; the result is UTF-8, or CP1252 when `cp1252` is set.
std::string TextValue(const Property& p, const std::string& fileName, bool& cp1252) {
    // The transfer encoding is undone first, since the UTF-8 check below has to see the real bytes
    // and not their "=XX" codes. A property without CHARSET is taken as UTF-8.
    std::string value = QuotedPrintable(p) ? DecodeQuotedPrintable(p.value, fileName, p.line) : p.value;
    const std::string charset = Upper(Param(p, "CHARSET").value_or("UTF-8"));
    cp1252 = false;
    if (charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII") {
        if (!ValidUtf8(value)) Refuse(fileName, p.line, "texten \xE4r inte UTF-8");
    } else if (charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "WINDOWS-1252" ||
               charset == "CP1252" || charset == "LATIN1") {
        // The bytes are returned unconverted; the caller has to keep this flag with the value and
        // choose FromCp1252 or FromUtf8 by it.
        cp1252 = true;
    } else {
        Refuse(fileName, p.line, "ok\xE4nd teckenkodning \"" + charset.substr(0, 30) + "\"");
    }
    return value;
}

}  // namespace

// Works in two passes: physical lines are joined into logical ones, then these are walked card by
// card. BEGIN empties the card's fields, the properties fill them in whatever order they come, and
// END chooses the name and hands the card to AddContact. A repeated FN, N or ORG replaces the one
// before, while TEL values add up. Properties of other names are parsed but not decoded, so a note
// in an unknown character set does not stop the import.
ContactsRead ReadVCard(std::string_view bytes, const std::string& fileName) {
    const std::vector<PhysicalLine> lines = SplitChecked(bytes, fileName);
    // Unfolding: a line that begins with a blank or a tab goes on the line
    // before it; so does the line after a quoted-printable value's soft break "=".
    std::vector<std::pair<PhysicalLine, std::string>> logical;
    for (const PhysicalLine& line : lines) {
        if (!logical.empty()) {
            std::string& last = logical.back().second;
            // A soft break first: what follows it is the value's own text,
            // a leading blank included.
            if (!last.empty() && last.back() == '=' && HeaderSaysQuotedPrintable(last)) {
                // The "=" goes away so that codes on both sides meet: "=C3=" followed by "=A5"
                // becomes "=C3=A5".
                last.pop_back();
                last.append(line.text);
            } else if (!line.text.empty() && (line.text.front() == ' ' || line.text.front() == '\t')) {
                // Just the one blank that marks the fold is removed; a second one belongs to the
                // text, so "Anna" followed by "  Ek" gives "Anna Ek".
                last.append(line.text.substr(1));
            } else {
                logical.push_back({line, std::string(line.text)});
                continue;
            }
            // SplitChecked limited the physical lines one by one; a value folded over many of them
            // can still grow past the limit, so the joined text is measured after each addition.
            if (last.size() > kMaxContactsLine) Refuse(fileName, line.number, "raden \xE4r f\xF6r l\xE5ng");
            continue;
        }
        logical.push_back({line, std::string(line.text)});
    }

    ContactsRead read;
    NameMaker names(read);
    bool inCard = false;
    std::size_t cardLine = 0;
    std::string fn, n, org;
    // One flag for each name property, since a card may give them in different character sets.
    bool fnCp = false, nCp = false, orgCp = false;
    std::vector<std::string> numbers;
    for (const auto& [line, text] : logical) {
        if (Trim(text).empty()) continue;
        const Property p = ParseProperty(line, text, fileName);
        if (p.name == "BEGIN") {
            if (Upper(Trim(p.value)) != "VCARD") Refuse(fileName, line.number, "ok\xE4nd BEGIN");
            if (inCard) Refuse(fileName, line.number, "BEGIN:VCARD innan kortet fr\xE5n rad " + std::to_string(cardLine) + " slutat");
            inCard = true;
            cardLine = line.number;
            // Without this a card that lacks a name or number would take over those of the card
            // before it.
            fn.clear(), n.clear(), org.clear(), numbers.clear();
            continue;
        }
        if (!inCard) Refuse(fileName, line.number, "utanf\xF6r BEGIN:VCARD och END:VCARD");
        if (p.name == "END") {
            std::string name;
            if (!Trim(fn).empty()) {
                // Called for its unescaping: with '\0' as the separator, a ";" or "," in the full
                // name does not split it.
                const std::string text = SplitText(fn, '\0').front();
                name = fnCp ? names.FromCp1252(text) : names.FromUtf8(text);
            } else if (!n.empty()) {
                // Family;Given;Additional;Prefixes;Suffixes -> "Given Additional Family".
                std::vector<std::string> parts = SplitText(n, ';');
                // Pads a short N and drops surplus parts, so that the five addresses taken below
                // exist. "Ek;Anna;;Dr" has four parts, gets an empty fifth, and is joined as "Dr
                // Anna Ek".
                parts.resize(5);
                std::string joined;
                for (const std::string* part : {&parts[3], &parts[1], &parts[2], &parts[0], &parts[4]}) {
                    if (Trim(*part).empty()) continue;
                    if (!joined.empty()) joined += ' ';
                    joined += std::string(Trim(*part));
                }
                name = nCp ? names.FromCp1252(joined) : names.FromUtf8(joined);
            }
            // Tests the converted name, so an FN that held nothing but colons and blanks also
            // falls back to the organisation. Its first part is the organisation's name and the
            // later ones are units, which are left out.
            if (name.empty() && !org.empty()) {
                const std::string text = SplitText(org, ';').front();
                name = orgCp ? names.FromCp1252(text) : names.FromUtf8(text);
            }
            AddContact(read, name, numbers);
            inCard = false;
        } else if (p.name == "FN") {
            fn = TextValue(p, fileName, fnCp);
        } else if (p.name == "N") {
            n = TextValue(p, fileName, nCp);
        } else if (p.name == "ORG") {
            org = TextValue(p, fileName, orgCp);
        } else if (p.name == "TEL") {
            // The flag is not used afterwards: digits and the signs around them have the same
            // bytes in UTF-8 and CP1252.
            bool cp = false;
            const std::string value = TextValue(p, fileName, cp);
            if (const std::optional<std::string> number = StoredNumber(value)) {
                // Compared after conversion, so two spellings of a number that give the same
                // national digits are kept once.
                if (std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) numbers.push_back(*number);
            }
        }
    }
    if (inCard) Refuse(fileName, cardLine, "kortet som b\xF6rjar h\xE4r slutar aldrig (END:VCARD saknas)");
    return read;
}

// ---- CSV ----

namespace {

struct Record {
    // Where the record begins; a quoted field may carry it over several lines.
    std::size_t line;
    std::vector<std::string> fields;
};

// Reads the text in one pass and not from SplitChecked's lines, because a quoted field may itself
// contain line ends. The fields keep the file's encoding.
std::vector<Record> SplitCsv(std::string_view text, char delimiter, const std::string& fileName) {
    std::vector<Record> records;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        Record record{line, {std::string()}};
        bool ended = false;
        while (i < text.size() && !ended) {
            const char c = text[i];
            std::string& field = record.fields.back();
            // A quote opens a quoted field only where nothing but blanks stands before it, and
            // those blanks are dropped. Further into a field it is ordinary text.
            if (c == '"' && Trim(field).empty()) {
                field.clear();
                const std::size_t quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) Refuse(fileName, quoteLine, "citattecknet st\xE4ngs aldrig");
                    if (text[i] == '"') {
                        // A doubled quote stands for one quote in the text, a single one closes
                        // the field: "a ""b""" in quotes is read as a "b".
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                    // The length check on single lines does not bound a quoted field that runs
                    // over many of them.
                    if (field.size() > kMaxContactsLine) Refuse(fileName, quoteLine, "f\xE4ltet \xE4r f\xF6r l\xE5ngt");
                }
                // Blanks after the closing quote are skipped, except a tab that is itself the
                // delimiter: skipping it would merge two columns.
                while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') && text[i] != delimiter)
                    ++i;
                if (i < text.size() && text[i] != delimiter && text[i] != '\n')
                    Refuse(fileName, line, "tecken efter ett st\xE4ngande citattecken");
                // Position `i` is now at a delimiter, a line feed or the end of the text. It is
                // not moved on, so the next turn of the loop handles that character.
                continue;
            }
            if (c == delimiter) {
                record.fields.emplace_back();
            } else if (c == '\n') {
                ++line;
                ended = true;
            } else if (c != '\r') {
                field += c;
            }
            ++i;
        }
        // Drops blank lines and rows of bare delimiters such as ";;;", which would otherwise count
        // as contacts without a number.
        const bool empty = std::all_of(record.fields.begin(), record.fields.end(),
                                       [](const std::string& f) { return Trim(f).empty(); });
        if (!empty) records.push_back(std::move(record));
    }
    return records;
}

// Counts each candidate outside quotes and takes the most frequent. The comparison is strict, so a
// tie goes to the one tried first, ";" before ","; a heading line with none of them gives ",". In
// Namn;"Tel, hem";Mobil the ";" counts 2 and the "," 0.
char GuessDelimiter(std::string_view header) {
    std::size_t best = 0;
    char chosen = ',';
    for (char candidate : {';', ',', '\t'}) {
        std::size_t count = 0;
        bool quoted = false;
        for (char c : header) {
            if (c == '"') quoted = !quoted;
            if (c == candidate && !quoted) ++count;
        }
        if (count > best) {
            best = count;
            chosen = candidate;
        }
    }
    return chosen;
}

// Needs the whole heading to match, unlike Holds, which looks for a part of it. Number headings
// vary more: "phone 1 - value" and "mobiltelefon" are both found by a part.
bool Among(const std::string& header, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&header](const char* n) { return header == n; });
}

bool Holds(const std::string& header, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&header](const char* p) { return header.find(p) != std::string::npos; });
}

}  // namespace

ContactsRead ReadContactsCsv(std::string_view bytes, const std::string& fileName) {
    // Checked line by line first: lengths, NUL bytes, byte-order marks.
    SplitChecked(bytes, fileName);
    // SplitChecked removed the mark from its own copy of the view, so it is still here and would
    // otherwise become part of the first heading.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Decided once for the whole file: a single invalid sequence makes all of it CP1252. Plain
    // ASCII counts as UTF-8, which gives the same text.
    const bool utf8 = ValidUtf8(bytes);  // otherwise CP1252, as older spreadsheets write it
    const std::string_view header = bytes.substr(0, bytes.find('\n'));
    const char delimiter = GuessDelimiter(header);
    const std::vector<Record> records = SplitCsv(bytes, delimiter, fileName);
    if (records.empty()) return {};

    // The columns, by their headings (in lower case; CP1252 headings as UTF-8).
    int nameColumn = -1, firstColumn = -1, lastColumn = -1, orgColumn = -1;
    // Every matching column is kept, in file order, whereas a repeated name heading replaces the
    // earlier column. Headings that speak of a type or label are left out, as "phone 1 - type"
    // describes a number and holds none.
    std::vector<std::size_t> numberColumns;
    const Record& head = records.front();
    for (std::size_t c = 0; c < head.fields.size(); ++c) {
        const std::string h = Lower(Trim(utf8 ? head.fields[c] : Cp1252ToUtf8(head.fields[c])));
        if (Among(h, {"name", "namn", "full name", "fullst\xC3\xA4ndigt namn", "display name", "visningsnamn",
                      "kontakt", "contact"}))
            nameColumn = static_cast<int>(c);
        else if (Among(h, {"first name", "given name", "f\xC3\xB6rnamn", "fornamn"}))
            firstColumn = static_cast<int>(c);
        else if (Among(h, {"last name", "family name", "surname", "efternamn"}))
            lastColumn = static_cast<int>(c);
        else if (Among(h, {"company", "organization", "organisation", "f\xC3\xB6retag"}))
            orgColumn = static_cast<int>(c);
        else if (Holds(h, {"phone", "telefon", "mobil", "tel.", "tel", "nummer", "number", "cell"}) &&
                 !Holds(h, {"type", "typ", "label", "etikett"}))
            numberColumns.push_back(c);
    }
    // Refused here, since otherwise the whole file would pass as contacts without a number.
    if (numberColumns.empty())
        Refuse(fileName, head.line, "ingen kolumn med telefonnummer (rubriker som \"Telefon\" eller \"Mobil\")");

    ContactsRead read;
    NameMaker names(read);
    // Gives an empty text for a column that was not found (-1) and for a row that ends before it,
    // so short rows are accepted.
    auto field = [](const Record& r, int c) {
        return c >= 0 && static_cast<std::size_t>(c) < r.fields.size() ? std::string(Trim(r.fields[c])) : std::string();
    };
    for (std::size_t i = 1; i < records.size(); ++i) {
        const Record& r = records[i];
        // Surplus cells are tolerated while blank. One with text suggests an unquoted delimiter
        // earlier in the row, and then names and numbers may stand in the wrong columns.
        for (std::size_t c = head.fields.size(); c < r.fields.size(); ++c) {
            if (!Trim(r.fields[c]).empty()) Refuse(fileName, r.line, "fler f\xE4lt \xE4n rubrikraden har");
        }
        std::string name = field(r, nameColumn);
        if (name.empty()) {
            name = field(r, firstColumn);
            const std::string last = field(r, lastColumn);
            // The blank goes in only between two names: "Anna" and "Ek" give "Anna Ek", a last
            // name alone stays "Ek".
            if (!last.empty()) name += (name.empty() ? "" : " ") + last;
        }
        if (name.empty()) name = field(r, orgColumn);
        // Converted after the choice, so replaced characters and cuts are counted for the name
        // that is used and not for the other columns.
        name = utf8 ? names.FromUtf8(name) : names.FromCp1252(name);
        std::vector<std::string> numbers;
        for (const std::size_t c : numberColumns) {
            // One cell may hold several numbers, " ::: " between them.
            std::string cell = field(r, static_cast<int>(c));
            std::size_t from = 0;
            // A separator at the end of the cell leaves `from` equal to its size, which substr
            // still accepts and answers with an empty part. Blanks left around a part are trimmed
            // by StoredNumber.
            while (from <= cell.size()) {
                const std::size_t sep = cell.find(":::", from);
                const std::string part = cell.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
                if (const std::optional<std::string> number = StoredNumber(part)) {
                    if (std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) numbers.push_back(*number);
                }
                if (sep == std::string::npos) break;
                from = sep + 3;
            }
        }
        AddContact(read, name, numbers);
    }
    return read;
}

ContactsRead ReadContacts(const std::string& path) {
    // Without a "/" find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is shown.
    const std::string shownName = path.substr(path.find_last_of('/') + 1);
    // Looked at before it is read: a huge file is refused without holding it.
    if (const std::optional<FileStamp> stamp = StampOfPath(path);
        stamp && static_cast<std::uint64_t>(stamp->size) > kMaxContactsFile)
        Refuse(shownName, 1, "filen \xE4r st\xF6rre \xE4n 64 MB");
    const std::string bytes = ReadFile(path);
    // Checked again on what was read: the file may have grown since, or there was no stamp to look
    // at.
    if (bytes.size() > kMaxContactsFile) Refuse(shownName, 1, "filen \xE4r st\xF6rre \xE4n 64 MB");
    std::string_view start(bytes);
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    // Skips leading blanks and line ends for the test below only; the reader gets the untouched
    // bytes, so its line numbers are those of the file. Whatever does not begin as a vCard goes to
    // the CSV reader, UTF-16 files included, and SplitChecked refuses those there.
    while (!start.empty() && (start.front() == '\r' || start.front() == '\n' || start.front() == ' '))
        start.remove_prefix(1);
    if (Upper(start.substr(0, 11)) == "BEGIN:VCARD") return ReadVCard(bytes, shownName);
    return ReadContactsCsv(bytes, shownName);
}

// ---- Plan, apply, export ----

namespace {

std::unordered_set<std::string> NumbersIn(const std::vector<NameBaseEntry>& entries) {
    std::unordered_set<std::string> numbers;
    for (const NameBaseEntry& entry : entries) numbers.insert(entry.number);
    return numbers;
}

}  // namespace

// The first three counts are shown even when zero, the last two only when something was changed:
// "3 nya, 1 finns redan, 0 utan nummer".
std::string ImportPlan::Summary() const {
    std::string text = std::to_string(added.size()) + " nya, " + std::to_string(existing) + " finns redan, " +
                       std::to_string(withoutNumber) + " utan nummer";
    if (replacedCharacters)
        text += ", " + std::to_string(replacedCharacters) + " tecken ersatta med ?";
    if (cutNames) text += ", " + std::to_string(cutNames) + " namn kortade till 20 tecken";
    return text;
}

// Counts each number once, however many contacts share it, and the first contact with a new number
// gives the name. If the file holds A, B, A and the name base has B, one contact is added and one
// exists. The counts of replaced characters and cut names cover the whole file, including contacts
// that are not added.
ImportPlan PlanImport(const ContactsRead& read) {
    ImportPlan plan;
    plan.withoutNumber = read.withoutNumber;
    plan.replacedCharacters = read.replacedCharacters;
    plan.cutNames = read.cutNames;
    const std::unordered_set<std::string> there = NumbersIn(ReadEntries());
    std::unordered_set<std::string> taken;
    for (const Contact& contact : read.numbers) {
        if (there.count(contact.number)) {
            if (taken.insert(contact.number).second) ++plan.existing;
            continue;
        }
        if (taken.insert(contact.number).second) plan.added.push_back(contact);
    }
    return plan;
}

// Reads the name base anew, since it may have changed after the plan was made, and returns how
// many entries were really written, which can be fewer than planned.
std::size_t ApplyImport(const ImportPlan& plan) {
    EnsureNameBase();
    const std::string bytes = ReadFile(kNameBaseFile);
    const std::string_view text = TextContent(bytes);
    std::unordered_set<std::string> there = NumbersIn(ReadEntries());
    LineWriter entries;
    std::size_t written = 0;
    for (const Contact& contact : plan.added) {
        // Inserting the number also stops a second entry for it, should the plan contain it twice.
        if (!there.insert(contact.number).second) continue;  // added by someone since the plan
        entries.Line(":" + contact.number).Line(contact.name).Line("0000000000~0");
        ++written;
    }
    // With nothing new the name base is not rewritten at all.
    if (written == 0) return 0;
    std::string content(text);
    // Without a line end after the old text, the first new number line would run on from the last
    // old line.
    if (!EndsWithLineEnd(content)) content += kLineEnd;
    content += entries.Bytes();
    ReplaceFile(kNameBaseFile, content, kNameBaseTemp);
    return written;
}

// Semicolon-separated, with CR LF line ends. A field that holds the delimiter, a quote or a line
// end is put in quotes with its own quotes doubled, the form SplitCsv reads back.
std::string NameBaseCsv(const std::vector<NameBaseEntry>& entries) {
    auto quoted = [](const std::string& utf8) {
        if (utf8.find_first_of(";\"\r\n") == std::string::npos) return utf8;
        std::string q = "\"";
        for (char c : utf8) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    // The byte-order mark tells spreadsheets that the text is UTF-8. ReadContactsCsv recognises
    // the first two headings; the third matches no column there, so the reject flag is not read
    // back by an import.
    std::string csv = "\xEF\xBB\xBFNamn;Nummer;Sp\xC3\xA4rrad\r\n";
    for (const NameBaseEntry& entry : entries) {
        csv += quoted(Cp1252ToUtf8(entry.name)) + ";" + quoted(Cp1252ToUtf8(entry.number)) + ";" +
               (entry.Ignore() ? "1" : "0") + "\r\n";
    }
    return csv;
}

void ExportNameBaseCsv(const std::string& path) { ReplaceFile(path, NameBaseCsv(ReadEntries())); }

}  // namespace ringlova
