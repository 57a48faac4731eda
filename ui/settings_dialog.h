#pragma once
// The settings dialog, "Inställningar".

#include <QDialog>

namespace ringlova {

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    void Installningar2Click() {}
};

}  // namespace ringlova
