// A fullscreen window that a user types into, for the desktop tests: every
// character it receives goes to standard output at once, and "focus-in" or
// "focus-out" when it gains or loses the keyboard. It stands for the program
// the user works in when a call comes.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>

namespace {

class TypingWindow : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QByteArray text = event->text().toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        std::fflush(stdout);
    }
    void focusInEvent(QFocusEvent*) override { Say("\nfocus-in\n"); }
    void focusOutEvent(QFocusEvent*) override { Say("\nfocus-out\n"); }

private:
    static void Say(const char* what) {
        std::fputs(what, stderr);
        std::fflush(stderr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TypingWindow window;
    window.setWindowTitle(QStringLiteral("Skrivf\u00f6nster"));
    window.setFocusPolicy(Qt::StrongFocus);
    window.showFullScreen();
    return QApplication::exec();
}
