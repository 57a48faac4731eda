#pragma once
// TTrayIcon: the program's icon in the desktop's notification area, over
// QSystemTrayIcon. It reports clicks, opens its menu on a right click, and while
// the application is minimised hides the application's windows (so they leave
// the task bar) and brings them back when it is restored; a minimised program is
// then reached through the icon only.
//
// Where the desktop has no notification area ("shell not available") the
// component never shows an icon and does not hide the windows on minimise: the
// task-bar button must stay, or a minimised program could not be reached at all.
// The area may come later (a panel started after the program, as autostart
// does) or go away: the component follows the desktop's events for that
// (ui/parts/tray_watch.h; it never polls), puts the icon in when one appears,
// and minimising follows what is there at that moment. Windows
// hidden in an area that goes away come back to the task bar, minimised.
//
// The owner is the application's main window: its minimise and restore are the
// application's, and the component watches them through an event filter.
//
// Lifetime: a child of the owner, destroyed with it (the icon leaves the area).
// Thread: the user-interface thread only; every event runs inside RunGuarded.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

class QMenu;

namespace ringlova {

class TTrayWatch;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // The longest tip the notification area takes; longer hints are cut.
    static constexpr int kMaxTip = 63;

    explicit TTrayIcon(QWidget* owner);
    ~TTrayIcon() override;

    bool Active() const { return active_; }
    void SetActive(bool active);

    const QString& Hint() const { return hint_; }
    void SetHint(const QString& hint);

    // Lines of the program's state (whether it listens, the last caller, the
    // lines and the network) under the hint in the tip. The hint is cut to the
    // notification area's old limit; these lines are not, so that none of them
    // pushes another out.
    const QString& StateLines() const { return stateLines_; }
    void SetStateLines(const QString& lines);

    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);

    // Opened by a right click: handed to the notification area with the icon,
    // which opens it at the icon.
    QMenu* PopupMenu = nullptr;

    bool SeparateIcon() const { return separateIcon_; }
    void SetSeparateIcon(bool separate);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton button, QPoint screenPos)> OnRightClick;
    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

    // What the notification area holds: whether the icon is there, and its tip.
    bool Added() const { return added_; }
    QString Tip() const { return tip_; }
    bool Minimized() const { return minimized_; }
    // The application's windows are hidden because this component hid them on
    // a minimise; showing the main window again ends that.
    bool HidesWindows() const { return hidden_; }
    // Whether a minimise hides the windows: the icon is wanted and the desktop
    // has a notification area.
    bool HidesOnMinimize() const { return active_ && shellAvailable_; }
    // The application minimised by the program itself: the windows are hidden
    // at once. Asked first to minimise them, a window manager may do so after
    // they are hidden, and report the main window minimised again once it is
    // back, which would hide it once more.
    void HideApplication();
    bool ShellAvailable() const { return shellAvailable_; }

    // The mouse on the icon, as the notification area reports it (tests call
    // these directly, as the offscreen platform has no notification area).
    void LeftButtonUp();
    void LeftButtonDoubleClick();
    void RightButtonUp(QPoint screenPos);

    // Looks whether a notification area is there now and follows a change
    // (run after the desktop said that one came or went; tests call it directly).
    void CheckShell();

    // Tests: decides "shell available" for components created afterwards and
    // at every CheckShell; std::nullopt restores the desktop's answer.
    static void OverrideShellAvailable(std::optional<bool> available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Add();
    void Remove();
    void Update();
    void GiveMenu();
    void ApplicationMinimized();
    void ApplicationRestored();
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ComposeTip(const QString& hint);

    QWidget* owner_;
    QSystemTrayIcon* tray_;
    TTrayWatch* shellWatch_;
    QList<QPointer<QWidget>> hiddenWindows_;
    QIcon icon_;
    QString hint_;
    QString stateLines_;
    QString tip_;
    bool active_ = false;
    bool separateIcon_ = false;
    bool shellAvailable_ = false;
    bool added_ = false;
    bool minimized_ = false;
    bool hidden_ = false;
};

}  // namespace ringlova
