#pragma once
// A window that brings news without taking the focus (the pop-up of a call),
// as assistive tools see it: a notification, whose name a screen reader
// speaks when it comes into sight. Such a window, in sight already, that
// shows new news is announced again, so that the news is heard as well.

class QWidget;

namespace ringlova {

// Gives the window the notification role. Call it before anything asks for
// the window's accessible object (first thing in its constructor).
void MarkAsNotification(QWidget& window);

// Tells assistive tools of the news the window shows now (its accessible name
// says it): the alert, and, when the window was in sight already, its coming
// into sight again. Qt's bridge to the desktop's accessibility bus drops the
// alert; the latter reaches the bus as the window's "showing" state, which is
// what screen readers speak a notification on.
void AnnounceNotification(QWidget& window, bool wasInSight);

}  // namespace ringlova
