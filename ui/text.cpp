/*
 * Converts between CP1252 bytes and QString, and checks input against that code page.
 */
#include "ui/text.h"

#include "common/cp1252.h"

namespace ringlova {

QString FromCp1252(const std::string& bytes) {
    std::u16string wide = Cp1252ToUtf16(bytes);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        // Works per UTF-16 unit, so an emoji stored as a surrogate pair becomes two "?".
        auto byte = UnicodeToCp1252(ch.unicode());
        out.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return out;
}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    for (QChar ch : input) {
        // Invalid, not Intermediate, makes an edit field refuse the change outright.
        if (!IsCp1252Representable(ch.unicode())) return Invalid;
    }
    return Acceptable;
}

}  // namespace ringlova
