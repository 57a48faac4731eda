#include "app/position_file.h"

#include "common/text_file.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <charconv>

namespace ringlova {

namespace {

// Shown and not minimised: where the window is now is where the user sees it.
bool OnScreen(const QWidget& window) { return window.isVisible() && !window.isMinimized(); }

// The window's position where the user last saw it: taken when it is shown,
// at every move the program makes, and at every move the window system
// reports while the window is on the screen.
class PositionRecord : public QObject {
public:
    explicit PositionRecord(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    QPoint ToSave() const { return !seen_ || OnScreen(window_) ? window_.pos() : position_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show) {
            position_ = window_.pos();
            seen_ = true;
        } else if (event->type() == QEvent::Move && (!event->spontaneous() || OnScreen(window_))) {
            position_ = window_.pos();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QPoint position_;
    bool seen_ = false;  // shown at least once: until then its own position is the one
};

PositionRecord* RecordOf(const QWidget& window) {
    for (QObject* child : window.children())
        if (auto* record = dynamic_cast<PositionRecord*>(child)) return record;
    return nullptr;
}

QPoint PositionToSave(const QWidget& window) {
    const PositionRecord* record = RecordOf(window);
    return record ? record->ToSave() : window.pos();
}

}  // namespace

bool PlatformKeepsPositions() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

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
    if (!PlatformKeepsPositions()) return;
    if (!RecordOf(window)) new PositionRecord(window);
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
    if (!PlatformKeepsPositions()) return;
    const QPoint position = PositionToSave(window);
    LineWriter lines;
    lines.Line("[POSITION]").Line(std::to_string(position.x())).Line(std::to_string(position.y()));
    ReplaceFile(kPositionFile, lines.Bytes());
}

}  // namespace ringlova
