#pragma once
// A notice that tells the user about the modem without stopping anything: a
// box with the warning icon, the title "Ringlova" and one OK button that is
// not modal, so calls go on being handled, logged and shown while it is open.
// There is one box: showing it again while it is open replaces its text where
// it stands; OK or the close box hides it until it is shown again.
//
// The box is a window of its own, so it shows also while the program is
// minimised or in the notification area.
//
// Lifetime: a child of its owner window, destroyed with it. Thread: the
// user-interface thread only.

#include <QObject>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace ringlova {

class TNoticeBox : public QObject {
    Q_OBJECT
public:
    explicit TNoticeBox(QWidget* owner);
    ~TNoticeBox() override;

    void Show(const QString& text);
    void Close();
    bool Showing() const;
    QString Text() const;

private:
    std::unique_ptr<QMessageBox> box_;
};

}  // namespace ringlova
