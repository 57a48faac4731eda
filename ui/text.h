#pragma once
// The one border between the program's CP1252 bytes and Qt's text. Nothing below
// ui/ sees a QString.

#include <QString>
#include <QValidator>

#include <string>

namespace ringlova {

QString FromCp1252(const std::string& bytes);

// The CP1252 bytes of a text. Characters the code page cannot hold become "?";
// fields that are written to a file use Cp1252Validator so that never happens.
std::string ToCp1252(const QString& text);

// Accepts only text that CP1252 can hold, so nothing typed or pasted is lost or
// changed when it is written to a file.
class Cp1252Validator : public QValidator {
public:
    explicit Cp1252Validator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

}  // namespace ringlova
