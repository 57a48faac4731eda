#pragma once
// TForm11, "Avsluta Ringlova?": asked when the user ends the program from a menu
// while it listens, since no calls are registered once it has ended. Its two
// buttons are the only way out: no close box, and Escape does nothing.
//
// Lifetime: created hidden with the other windows, kept for the whole run.
// Thread: the user-interface thread only.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ringlova {

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* tabort;   // "&Ja avsluta"
    QPushButton* Button1;  // "&Nej fortsätt logga samtal"

    // Shows the window modally until one of its buttons closes it.
    void ShowModal();

    void tabortClick();   // ends the program at once
    void Button1Click();  // closes the window; the program goes on listening

    void reject() override;  // Escape: ignored

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closing_ = false;
};

}  // namespace ringlova
