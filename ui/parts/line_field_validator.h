#pragma once
// The validator of a text field whose text becomes one line of a file (a name
// base entry's number or name, a value of ringlova.ini). Besides what CP1252
// cannot hold it refuses the characters that the files' readers take as
// structure: nothing typed can hold one, but a paste or a drop can, and a CR
// or LF would split the line and shift every line after it, while 0x1A would
// end the file for its readers. A text that holds one is refused whole, as a
// text with a character outside CP1252 is. Main thread only, like the field.

#include "ui/text.h"

namespace ringlova {

class LineFieldValidator : public Cp1252Validator {
public:
    using Cp1252Validator::Cp1252Validator;

    State validate(QString& input, int& pos) const override {
        for (QChar ch : input) {
            if (ch == u'\r' || ch == u'\n' || ch == QChar(0x1A)) return Invalid;
        }
        return Cp1252Validator::validate(input, pos);
    }
};

}  // namespace ringlova
