#pragma once
// The on-ring dialog, "Vid ringning".

#include <QDialog>

namespace ringlova {

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    void Vidringning1Click() {}
};

}  // namespace ringlova
