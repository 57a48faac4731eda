#include "ui/popup.h"

#include "ui/parts/accessible_notice.h"
#include "ui/parts/design.h"
#include "ui/popup_block.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/plain_text.h"
#include "ui/parts/ttimer.h"
#include "ui/text.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>
#include <utility>

namespace ringlova {

namespace {

// An image without a picture: draws nothing and reports presses, so a click on
// the labels under it counts as a click on the pop-up.
class ClickArea : public QWidget {
public:
    ClickArea(QWidget* parent, std::function<void()> onPress) : QWidget(parent), onPress_(std::move(onPress)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) RunGuarded(onPress_);
        event->accept();
    }

private:
    std::function<void()> onPress_;
};

QLabel* MakeLabel(QWidget* parent, int left, int top, const QString& text) {
    QLabel* label = PlainLabel(new QLabel(parent));  // a caller's name is never markup
    label->setText(text);
    label->setFont(DesignFont("Courier New", 21, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Calls back when the window becomes exposed (shown on the screen).
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* window, std::function<void()> onExposed) : window_(window), onExposed_(std::move(onExposed)) {
        window_->installEventFilter(this);
    }
    ~ExposeWatch() override { window_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's own handling of this event goes on and paints it; a
        // local loop told to quit returns after that.
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) onExposed_();
        return false;
    }

private:
    QWindow* window_;
    std::function<void()> onExposed_;
};

}  // namespace

TForm8::TForm8(QWidget* parent) : QWidget(parent, kPopupFlags) {
    MarkAsNotification(*this);
    setWindowTitle(QStringLiteral("Det ringer!"));
    // A call must not take the keys from what the user is typing into: the
    // pop-up is shown without being activated and never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(361, 85);
    setAutoFillBackground(true);
    // Closing the pop-up must never end the program, even when it is the only
    // window on the screen (the main window hidden in the notification area).
    setAttribute(Qt::WA_QuitOnClose, false);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(0, 0, 361, 85);

    Label1 = MakeLabel(this, 98, 39, QString());
    Label2 = MakeLabel(this, 98, 60, QString());
    Label3 = MakeLabel(this, 18, 4, QStringLiteral("*** Inkommande samtal ***"));
    Label4 = MakeLabel(this, 4, 37, QStringLiteral("Nummer:"));
    Label5 = MakeLabel(this, 4, 59, QStringLiteral("Namn  :"));

    Image1 = new ClickArea(this, [this] { Image1Click(); });
    Image1->setGeometry(1, 2, 360, 83);
    Image1->raise();

    BlockStrip = new TPopupBlockStrip(this);
    BlockStrip->move(0, 85);
    BlockStrip->hide();

    Timer1 = new TTimer(this);
    Timer1->SetInterval(5000);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    CentreOnScreen();
}

TForm8::~TForm8() {
    if (modalLoop_) modalLoop_->quit();
}

void TForm8::CentreOnScreen() { ringlova::CentreOnScreen(*this); }

void TForm8::ShowForCall(const std::string& number, const std::string& name, int countdownMs) {
    Timer1->SetInterval(countdownMs);
    Label1->setText(FromCp1252(number));
    Label1->adjustSize();
    Label2->setText(FromCp1252(name));
    Label2->adjustSize();
    // Named before it is shown: a screen reader asks for the name as soon as
    // the pop-up comes into sight, and must not hear the call before this one.
    Describe(QString());
    const bool wasInSight = isVisible();
    if (!wasInSight) CentreOnScreen();
    show();
    raise();
    Timer1->SetEnabled(true);
    PaintNow();
    // A screen reader speaks the call although the pop-up never takes the
    // focus; a second call on a pop-up already up is announced as well.
    AnnounceNotification(*this, wasInSight);
}

void TForm8::ShowLocality(const std::string& locality) {
    if (isVisible()) Describe(FromCp1252(locality).trimmed());
}

void TForm8::Describe(const QString& locality) {
    QString call = QStringLiteral("Inkommande samtal: ") + Label2->text().trimmed() + QStringLiteral(", ") +
                   Label1->text().trimmed();
    if (!locality.isEmpty()) call += QStringLiteral(", ") + locality;
    setAccessibleName(call);
}

void TForm8::PaintNow() {
    // The call's texts are on the screen before the rest of its steps run. A
    // window just shown can be painted only once the window manager has put
    // it on the screen: until then the thread waits for that, handling no
    // user input meanwhile.
    QWindow* handle = windowHandle();
    if (handle && !handle->isExposed()) {
        QEventLoop waiting;
        QTimer enough;
        enough.setSingleShot(true);
        connect(&enough, &QTimer::timeout, &waiting, &QEventLoop::quit);
        ExposeWatch watch(handle, [&waiting] { waiting.quit(); });
        enough.start(kExposeWaitMs);
        if (!handle->isExposed()) waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();  // also the texts of a second call, on a pop-up already shown
}

void TForm8::NoteCall(const std::string& number, const std::string& name, bool rejected, bool blocked) {
    BlockStrip->SetCall(number, name, rejected, blocked);
    ShowBlockStrip(true);
}

void TForm8::ShowBlockStrip(bool shown) {
    const int height = 85 + (shown ? TPopupBlockStrip::kHeight : 0);
    setFixedSize(361, height);
    Bevel1->setGeometry(0, 0, 361, height);
    Image1->setGeometry(1, 2, 360, 83);
    BlockStrip->setVisible(shown);
    BlockStrip->raise();  // above Image1, so that its button takes its clicks
}

void TForm8::ShowModal() {
    if (isVisible()) throw std::runtime_error("Cannot make a visible window modal");
    ShowBlockStrip(false);
    CentreOnScreen();
    Describe(QString());  // what it shows now, not the last call's name
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    show();
    raise();
    QPointer<TForm8> alive(this);
    loop.exec();
    if (!alive) return;  // destroyed while shown: nothing left to reset
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);  // hidden again, so the change takes effect
}

void TForm8::Timer1Timer() {
    Timer1->SetEnabled(false);
    close();
}

void TForm8::Image1Click() { Timer1Timer(); }

void TForm8::keyPressEvent(QKeyEvent* event) {
    // Only when the user gave the pop-up the keyboard (the on-ring test).
    if (event->key() == Qt::Key_Escape) {
        RunGuarded([this] { Image1Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm8::closeEvent(QCloseEvent* event) {
    event->accept();  // closing hides the window
    if (modalLoop_) modalLoop_->quit();
}

}  // namespace ringlova
