#pragma once
// The incoming-call pop-up "Det ringer!": a small frameless window in the middle
// of the screen, above all others, with the caller's number and name. It closes
// when its countdown (Timer1) ends or at once when clicked anywhere (Image1 lies
// over the whole window and takes the clicks).
//
// The pipeline shows it with ShowForCall and goes on at once; the on-ring
// dialog's test shows it modally with ShowModal. A second call while it is up
// replaces the texts; with the same countdown the countdown is not restarted
// (the timer's rules, ui/parts/ttimer.h).
//
// A call must never take the keyboard from the program the user types in, and
// must be seen above every window, a fullscreen one with the focus included:
// the pop-up is shown without activation, accepts no focus and, on X11, is not
// managed by the window manager (so no window manager's stacking policy can
// put it below an active fullscreen window). Clicks still reach it. On native
// Wayland no window of Qt 6.4 can be above others without the focus; the
// program entry prefers XWayland there (app/platform_choice.h).
//
// Lifetime: created once by the program entry, hidden, kept for the whole run.
// Thread: the user-interface thread only.

#include <QWidget>

#include <string>

class QEventLoop;
class QFrame;
class QLabel;

namespace ringlova {

class TPopupBlockStrip;
class TTimer;

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    // Sets the countdown, the number and the name (CP1252), shows the window
    // without waiting for it to close, brings it to the front, enables the
    // countdown and paints it at once, so that it is on the screen while the
    // digits are spoken. A countdown of 0 ms lasts until the pop-up is clicked.
    //
    // Painting a window just shown waits until the window manager has mapped
    // it, at most kExposeWaitMs, with a local event loop that holds back user
    // input but delivers posted events and timers: the caller must let a
    // received block that comes meanwhile wait for the one in hand.
    void ShowForCall(const std::string& number, const std::string& name, int countdownMs);

    // The call's locality (CP1252), known just after the pop-up is shown: it
    // completes the pop-up's accessible name, "Inkommande samtal: <name>,
    // <number>, <locality>", which assistive tools read with the alert that
    // showing raises.
    void ShowLocality(const std::string& locality);

    // The call that ShowForCall shows next (the pipeline tells it once the call
    // is decided): the pop-up grows by the strip that offers to block the
    // caller and says whether the call was rejected. The test (ShowModal) shows
    // the pop-up without it.
    void NoteCall(const std::string& number, const std::string& name, bool rejected, bool blocked);

    // Shows the window and returns when it closes. Raises std::runtime_error
    // "Cannot make a visible window modal" when it is already on the screen;
    // it then stays shown as it was.
    void ShowModal();

    // The countdown's end: disables Timer1 and closes (hides) the window.
    void Timer1Timer();
    // A click anywhere on the pop-up: the same as the countdown's end.
    void Image1Click();

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;  // the number; sizes itself to its text
    QLabel* Label2 = nullptr;  // the name; sizes itself to its text
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QWidget* Image1 = nullptr;  // transparent, over everything, takes the clicks
    TTimer* Timer1 = nullptr;   // the countdown: disabled, 5000 ms at creation
    TPopupBlockStrip* BlockStrip = nullptr;  // under the design area, for calls only

    static constexpr Qt::WindowFlags kPopupFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                   Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the pop-up when it has the keyboard (its modal test).
    void keyPressEvent(QKeyEvent* event) override;

    static constexpr int kExposeWaitMs = 500;

private:
    void ShowBlockStrip(bool shown);
    void CentreOnScreen();
    void PaintNow();
    void Describe(const QString& locality);

    QEventLoop* modalLoop_ = nullptr;  // set while ShowModal waits
};

}  // namespace ringlova
