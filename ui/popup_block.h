#pragma once
// The strip under the pop-up's design area for a call: on the left, for a call
// that was rejected, "Spärrat: besvarat och pålagt" on a line of its own; on the
// right the block action "Spärra" for the caller (disabled, with the reason as
// its tooltip, for a withheld caller, and once the caller is blocked).
//
// Lifetime: a child of the pop-up. Thread: the user-interface thread only.

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace ringlova {

class TPopupBlockStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    explicit TPopupBlockStrip(QWidget* popup);

    // The call the pop-up shows next: its number, the name shown, whether it
    // was rejected and whether the caller is blocked already.
    void SetCall(const std::string& number, const std::string& name, bool rejected, bool blocked);

    // The block action: BlockCaller for the call's number.
    void BlockClick();

    QLabel* RejectedLabel = nullptr;
    QPushButton* BlockButton = nullptr;

private:
    std::string number_;
    std::string name_;
};

}  // namespace ringlova
