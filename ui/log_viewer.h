#pragma once
// The log viewer, "Ringlova Loggfil".

#include <QWidget>

namespace ringlova {

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    void RefreshViewer() {}
};

}  // namespace ringlova
