#include "ui/log_viewer.h"

#include "core/call_log_file.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/log_list.h"
#include "ui/parts/message_box.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include "ui/parts/contrast.h"

#include <QPushButton>
#include <QShortcut>

#include <utility>

namespace ringlova {

namespace {

// Black text while enabled, where black can be read on the control's ground
// (else white); a disabled control keeps the style's disabled colour, so that
// it looks disabled.
void SetTextColour(QWidget* widget, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    const QPalette::ColorRole ground = role == QPalette::Text         ? QPalette::Base
                                       : role == QPalette::ButtonText ? QPalette::Button
                                                                      : QPalette::Window;
    const QColor text = ReadableOn(palette.color(QPalette::Active, ground));
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
    widget->setPalette(palette);
}

// The header strip: panels over the fields of a log line, as wide as the fields.
struct Panel {
    const char* text;
    int width;
};
constexpr std::array<Panel, 5> kPanels{{{"Nummer", 95}, {"Tid", 64}, {"Datum", 88}, {"Namn", 183}, {"Ort", 50}}};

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

    Memo2 = new TLogListView(this);
    Memo2Rows = new TLogListModel(index_, Memo2);
    Memo2->setModel(Memo2Rows);
    Memo2->setGeometry(5, 25, 670, 207);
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
    // Escape closes the window, as it closes the dialogs.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { RunGuarded([this] { Button1Click(); }); });

    CentreOnScreen(*this);
}

void TForm7::PrepareInBackground() {
    if (prepared_.valid()) return;
    prepared_ = std::async(std::launch::async, [] {
        CallLogIndex index;
        index.Update();
        return index;
    });
}

void TForm7::TakePreparedIndex() {
    if (!prepared_.valid()) return;
    std::future<CallLogIndex> prepared = std::move(prepared_);
    index_ = prepared.get();  // an error of the worker's read is this refresh's error
}

void TForm7::RefreshViewer() {
    TakePreparedIndex();
    const std::size_t shown = static_cast<std::size_t>(Memo2Rows->rowCount());
    switch (index_.Update()) {
    case CallLogIndex::Change::None:
        if (shown != index_.LineCount()) Memo2Rows->Follow(0);  // taken from the worker
        break;
    case CallLogIndex::Change::Grew:
        Memo2Rows->Follow(shown > 0 ? shown - 1 : 0);  // the last row may have been continued
        break;
    case CallLogIndex::Change::Reindexed:
        Memo2Rows->Follow(0);
        break;
    }
    count_ = static_cast<int>(index_.LineCount());
    firstLineEmpty_ = index_.FirstLineEmpty();
    Memo2->ReturnToFirstRow();
    if (!firstLineEmpty_) tabort->setEnabled(true);
    // Composed only when the count changed: this runs for every received byte.
    const int captionCount = firstLineEmpty_ ? 0 : count_;
    if (captionCount != captionCount_) {
        setWindowTitle(QStringLiteral("Ringlova Loggfil. Antal loggningar: %1 st").arg(captionCount));
        captionCount_ = captionCount;
    }
}

void TForm7::FormActivate() { RefreshViewer(); }

void TForm7::tabortClick() {
    if (AskYesNo(QStringLiteral("Är du säker på att du vill rensa loggfilen?")) != MsgAnswer::Yes) return;
    ClearLog();
    tabort->setEnabled(false);
    index_.Clear();
    Memo2Rows->Empty();
    firstLineEmpty_ = true;
}

void TForm7::Button1Click() { close(); }

bool TForm7::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) activation_.Activated([this] { FormActivate(); });
    return QWidget::event(event);
}

}  // namespace ringlova
