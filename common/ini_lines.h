#pragma once
// The small settings files of our own (ringlova-desktop.ini, ringlova-block.ini,
// ringlova-viewer.ini, ringlova-mqtt.ini, ringlova-lines.ini): UTF-8 text, LF
// line ends (a CR before the LF is passed over), "[section]" lines and
// "key = value" lines under them.
// This is only the cutting into lines; which section counts, what a key means
// and what a bad line does is left to each file's own reader.

#include <optional>
#include <string_view>

namespace ringlova {

// The text without the blanks and tabs at either end and a CR at its end.
std::string_view TrimIniBlanks(std::string_view text);

// The text without a UTF-8 byte-order mark at its start.
std::string_view WithoutUtf8Bom(std::string_view text);

struct IniLine {
    enum class Kind {
        Blank,    // empty, or a comment (first character ';' or '#')
        Section,  // first character '['
        Entry,    // has a '=': key and value are set
        Other,    // anything else
    };
    int number = 0;           // from 1
    std::string_view raw;     // the line as it is, without its LF
    std::string_view text;    // the line trimmed (TrimIniBlanks)
    Kind kind = Kind::Blank;
    std::string_view key;     // trimmed, before the first '='
    std::string_view value;   // trimmed, after it
};

// Hands out the lines of a text one by one. It does not own the bytes: they
// must stay alive while it and its lines are used.
class IniLines {
public:
    explicit IniLines(std::string_view text) : rest_(text) {}

    // The next line, or nothing once the text has been read. A last line
    // without its LF counts; an empty text has no lines.
    std::optional<IniLine> Next();

private:
    std::string_view rest_;
    int number_ = 0;
};

}  // namespace ringlova
