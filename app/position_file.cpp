#include "app/position_file.h"

#include "common/text_file.h"

#include <QWidget>

#include <charconv>

namespace ringlova {

int TextToInt(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return value;
}

void RestorePosition(QWidget& window) {
    const std::optional<std::string> bytes = TryReadFile(kPositionFile);
    if (!bytes) {
        SavePosition(window);
        return;
    }
    LineReader reader(*bytes);
    reader.SkipLine();
    const std::string left = reader.ReadLine();
    const std::string top = reader.ReadLine();
    window.move(TextToInt(left), window.y());
    window.move(window.x(), TextToInt(top));
}

void SavePosition(const QWidget& window) {
    LineWriter lines;
    lines.Line("[POSITION]").Line(std::to_string(window.x())).Line(std::to_string(window.y()));
    ReplaceFile(kPositionFile, lines.Bytes());
}

}  // namespace ringlova
