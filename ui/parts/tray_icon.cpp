#include "ui/parts/tray_icon.h"

#include "ui/parts/application.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/plain_text.h"
#include "ui/parts/tray_watch.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace ringlova {

namespace {
std::optional<bool>& ShellOverride() {
    static std::optional<bool> available;
    return available;
}

bool ShellThereNow() { return ShellOverride().value_or(QSystemTrayIcon::isSystemTrayAvailable()); }

}  // namespace

void TTrayIcon::OverrideShellAvailable(std::optional<bool> available) { ShellOverride() = available; }

TTrayIcon::TTrayIcon(QWidget* owner)
    : QObject(owner), owner_(owner), tray_(new QSystemTrayIcon(this)), shellWatch_(new TTrayWatch(this)) {
    icon_ = QApplication::windowIcon();
    shellAvailable_ = ShellThereNow();
    shellWatch_->OnChange = [this] { CheckShell(); };
    ComposeTip(hint_.isEmpty() ? owner_->windowTitle() : hint_);
    tray_->setIcon(icon_);
    tray_->setToolTip(ToolTipText(tip_));
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { RunGuarded([this, reason] { Activated(reason); }); });
    owner_->installEventFilter(this);
    minimized_ = owner_->isMinimized();
    if (active_ && minimized_) Add();
}

TTrayIcon::~TTrayIcon() {
    if (active_) Remove();
}

void TTrayIcon::CheckShell() {
    const bool available = ShellThereNow();
    if (available == shellAvailable_) return;
    if (available) {
        shellAvailable_ = true;
        if (active_ && (separateIcon_ || minimized_)) Add();
        return;
    }
    // The area went away with the windows hidden in it: back to the task bar.
    Remove();
    shellAvailable_ = false;
    // No longer hidden by this component: shown minimised, they are the window
    // manager's again, and the next restore is the task bar's.
    const QList<QPointer<QWidget>> windows = std::exchange(hiddenWindows_, {});
    hidden_ = false;
    for (const QPointer<QWidget>& window : windows)
        if (window) window->showMinimized();
}

void TTrayIcon::SetActive(bool active) {
    active_ = active;
    if (active_ && minimized_ != separateIcon_)
        Add();
    else
        Remove();
}

void TTrayIcon::SetSeparateIcon(bool separate) {
    separateIcon_ = separate;
    if (separateIcon_ && active_)
        Add();
    else if (!separateIcon_ && active_ && !minimized_)
        Remove();
}

void TTrayIcon::SetHint(const QString& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    ComposeTip(hint_);
    Update();
}

void TTrayIcon::SetStateLines(const QString& lines) {
    if (lines == stateLines_) return;
    stateLines_ = lines;
    ComposeTip(hint_);
    Update();
}

void TTrayIcon::ComposeTip(const QString& hint) {
    tip_ = hint.left(kMaxTip);
    if (stateLines_.isEmpty()) return;
    if (!tip_.isEmpty()) tip_ += QLatin1Char('\n');
    tip_ += stateLines_;
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Update();
}

void TTrayIcon::Add() {
    if (!active_ || !shellAvailable_ || added_) return;
    GiveMenu();
    tray_->setIcon(icon_);
    tray_->setToolTip(ToolTipText(tip_));
    tray_->show();
    added_ = true;
}

void TTrayIcon::Remove() {
    if (shellAvailable_) tray_->hide();
    added_ = false;
}

void TTrayIcon::GiveMenu() {
    // The notification area opens it at the icon itself (a StatusNotifierItem
    // host draws it there; on X11 Qt opens it at the pointer of the click).
    if (PopupMenu && tray_->contextMenu() != PopupMenu) tray_->setContextMenu(PopupMenu);
}

void TTrayIcon::Update() {
    if (!active_ || !shellAvailable_) return;
    GiveMenu();
    tray_->setIcon(icon_);
    tray_->setToolTip(ToolTipText(tip_));
}

void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger: LeftButtonUp(); break;
    case QSystemTrayIcon::DoubleClick: LeftButtonDoubleClick(); break;
    case QSystemTrayIcon::Context:
        // The area has opened the menu already; otherwise it is opened here.
        if (tray_->contextMenu()) {
            if (OnRightClick) OnRightClick(Qt::RightButton, QCursor::pos());
        } else {
            RightButtonUp(QCursor::pos());
        }
        break;
    default: break;
    }
}

void TTrayIcon::LeftButtonUp() {
    if (OnClick) OnClick();
}

void TTrayIcon::LeftButtonDoubleClick() {
    if (OnDblClick) OnDblClick();
}

void TTrayIcon::RightButtonUp(QPoint screenPos) {
    if (PopupMenu && (!owner_->isVisible() || separateIcon_)) PopupMenu->popup(screenPos);
    if (OnRightClick) OnRightClick(Qt::RightButton, screenPos);
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched != owner_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::WindowStateChange) {
        // While the windows are hidden here, the window manager may change the
        // minimised flag of the withdrawn main window as it likes: only showing
        // the main window again restores the application.
        const bool nowMinimized = owner_->isMinimized();
        if (nowMinimized && !minimized_)
            RunGuarded([this] { ApplicationMinimized(); });
        else if (!nowMinimized && minimized_ && !hidden_)
            RunGuarded([this] { ApplicationRestored(); });  // restored on the screen (no notification area)
    } else if (event->type() == QEvent::Show && hidden_ && owner_->isVisible()) {
        // Shown by the program; Qt also sends a show event of its own to a
        // hidden window whose minimised flag is cleared.
        RunGuarded([this] { ApplicationRestored(); });
    }
    return QObject::eventFilter(watched, event);
}

void TTrayIcon::HideApplication() {
    if (!minimized_) RunGuarded([this] { ApplicationMinimized(); });
}

void TTrayIcon::ApplicationMinimized() {
    if (active_ && shellAvailable_) {
        // Hiding takes the windows off the task bar; the icon is the way back.
        hiddenWindows_.clear();
        hidden_ = true;
        for (QWidget* window : ApplicationWindows()) {
            hiddenWindows_.append(window);
            window->hide();
        }
        Add();
    }
    minimized_ = true;
    if (OnMinimize) OnMinimize();
}

void TTrayIcon::ApplicationRestored() {
    if (hidden_) {
        hidden_ = false;  // first: showing the main window below comes back here otherwise
        const QList<QPointer<QWidget>> windows = std::exchange(hiddenWindows_, {});
        // All shown before any is un-minimised: Unminimize needs a shown window.
        for (const QPointer<QWidget>& window : windows)
            if (window) window->show();
        for (const QPointer<QWidget>& window : windows)
            if (window) Unminimize(*window);
        if (!separateIcon_) Remove();
    }
    if (OnRestore) OnRestore();
    minimized_ = false;
}

}  // namespace ringlova
