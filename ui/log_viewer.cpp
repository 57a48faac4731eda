#include "ui/log_viewer.h"

#include "core/call_log_file.h"
#include "ui/error_handler.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/design.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ringlova {

namespace {

// Black text while enabled; a disabled control keeps the style's disabled
// colour, so that it looks disabled.
void SetTextColour(QWidget* widget, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, Qt::black);
    palette.setColor(QPalette::Inactive, role, Qt::black);
    widget->setPalette(palette);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The header strip: panels over the fields of a log line, as wide as the fields.
struct Panel {
    const char* text;
    int width;
};
constexpr std::array<Panel, 5> kPanels{{{"Nummer", 95}, {"Tid", 64}, {"Datum", 88}, {"Namn", 183}, {"Ort", 50}}};

// The lines from the first'th on, one row each.
std::string Joined(const std::vector<std::string>& lines, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i > first) text.push_back('\n');
        text.append(lines[i]);
    }
    return text;
}

}  // namespace

TForm7::TForm7(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Ringlova Loggfil"));
    setFixedSize(680, 272);
    setAutoFillBackground(true);
    // Closing the viewer must never end the program, even when it is the only
    // window on the screen (the main window hidden in the notification area).
    setAttribute(Qt::WA_QuitOnClose, false);

    StatusBar1 = new QWidget(this);
    StatusBar1->setGeometry(5, 6, 669, 19);
    int left = 0;
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(kPanels[i].text), StatusBar1);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFont(DesignFont("Liberation Sans", 11, false));
        panel->setGeometry(left, 0, kPanels[i].width, 19);
        left += kPanels[i].width;
        StatusPanels[i] = panel;
    }

    Memo2 = new QPlainTextEdit(this);
    Memo2->setGeometry(5, 25, 670, 207);
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setFont(DesignFont("Courier New", 13, true));
    SetTextColour(Memo2, QPalette::Text);

    Label1 = new QLabel(QStringLiteral("Loggfilen"), this);
    Label1->setFont(DesignFont("Courier New", 35, true));
    SetTextColour(Label1, QPalette::WindowText);
    Label1->move(246, 233);
    Label1->adjustSize();

    tabort = new QPushButton(QStringLiteral("&Ta bort"), this);
    tabort->setGeometry(116, 239, 120, 25);
    tabort->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setGeometry(447, 239, 110, 25);
    for (QPushButton* button : {tabort, Button1}) {
        button->setFont(DesignFont("Arial", 13, true));
        SetTextColour(button, QPalette::ButtonText);
    }
    connect(tabort, &QPushButton::clicked, this, [this] { RunGuarded([this] { tabortClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });

    CentreOnScreen(*this);
}

void TForm7::RefreshViewer() {
    struct stat st {};
    const bool seen = ::stat(kCallLogFile, &st) == 0;
    const bool unchanged = seen && loaded_.valid && st.st_dev == loaded_.device && st.st_ino == loaded_.inode &&
                           st.st_size == loaded_.size && SameTime(st.st_mtim, loaded_.modified) &&
                           SameTime(st.st_ctim, loaded_.changed);
    if (!unchanged) Load();
    ScrollToTop();
    if (!firstLineEmpty_) tabort->setEnabled(true);
    setWindowTitle(firstLineEmpty_ ? QStringLiteral("Ringlova Loggfil. Antal loggningar: 0 st")
                                   : QStringLiteral("Ringlova Loggfil. Antal loggningar: %1 st").arg(count_));
}

void TForm7::Load() {
    loaded_.valid = false;
    EnsureLog();
    // The stamp is taken before the read: a write in between makes the next
    // refresh read again rather than miss it.
    struct stat st {};
    const bool seen = ::stat(kCallLogFile, &st) == 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    std::vector<std::string> lines = LoadLogLines();
    count_ = static_cast<int>(lines.size());
    firstLineEmpty_ = lines.empty() || lines.front().empty();
    Show(std::move(lines));

    // File times may come from a coarse clock: a write within the tick of the
    // stamp could leave size and times as they were, so such a stamp is not
    // trusted and the next refresh reads again (cheap when the lines are the
    // same, as the list is then left alone).
    if (seen && Before(st.st_mtim, now) && Before(st.st_ctim, now)) {
        loaded_ = FileStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
}

// Filling the list is what makes a reload of a large log slow, so a log that
// only grew (a call was appended) gets just its new lines added.
void TForm7::Show(std::vector<std::string> lines) {
    const bool grew = !shown_.empty() && lines.size() >= shown_.size() &&
                      std::equal(shown_.begin(), shown_.end(), lines.begin());
    if (!grew) {
        Memo2->setPlainText(FromCp1252(Joined(lines, 0)));
    } else if (lines.size() > shown_.size()) {
        Memo2->appendPlainText(FromCp1252(Joined(lines, shown_.size())));
    }
    shown_ = std::move(lines);
}

void TForm7::ScrollToTop() {
    // Checked first: this runs after every received byte, and moving the cursor
    // of a large document is not free even when it is already at the start.
    const QTextCursor cursor = Memo2->textCursor();
    if (cursor.position() != 0 || cursor.anchor() != 0) Memo2->setTextCursor(QTextCursor(Memo2->document()));
    Memo2->verticalScrollBar()->setValue(0);
    Memo2->horizontalScrollBar()->setValue(0);
}

void TForm7::FormActivate() { RefreshViewer(); }

void TForm7::tabortClick() {
    if (AskYesNo(QStringLiteral("Är du säker på att du vill rensa loggfilen?")) != MsgAnswer::Yes) return;
    ClearLog();
    tabort->setEnabled(false);
    Memo2->clear();
    shown_.clear();
    loaded_.valid = false;  // the list no longer shows what was loaded
    firstLineEmpty_ = true;
}

void TForm7::Button1Click() { close(); }

bool TForm7::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) activation_.Activated([this] { FormActivate(); });
    return QWidget::event(event);
}

}  // namespace ringlova
