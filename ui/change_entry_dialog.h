#pragma once
// The change-entry dialog, "Ändra i namnbasen".

#include <QDialog>

namespace ringlova {

class TForm14 : public QDialog {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
};

}  // namespace ringlova
