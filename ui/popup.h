#pragma once
// The incoming-call pop-up.

#include <QWidget>

#include <string>

namespace ringlova {

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    void ShowForCall(const std::string&, const std::string&, int) {}
};

}  // namespace ringlova
