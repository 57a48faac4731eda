#pragma once
// The add-entry dialog, "Lägg till i namnbasen".

#include <QDialog>

namespace ringlova {

class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
};

}  // namespace ringlova
