#pragma once
// The name base window, "Namnbas".

#include <QWidget>

namespace ringlova {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    void Namnbas2Click() {}
};

}  // namespace ringlova
