/*
 * Reduces a written telephone number to national digits in one pass over the characters, then
 * rewrites the country prefix.
 */
#include "namebase/number_forms.h"

namespace ringlova {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '-' || c == '/' || c == '.' || c == '(' || c == ')' || c == '\xA0';
}

}  // namespace

std::optional<std::string> NationalNumber(std::string_view written) {
    std::string digits;
    bool plus = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (IsDigit(c)) {
            digits += c;
        } else if (c == '+' && digits.empty() && !plus) {
            plus = true;
        } else if (!IsSeparator(c)) {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (plus) digits = "00" + digits;
    // "+46 (0)8 123" has become "004608123"; the rest "08123" loses its zero and gets one back,
    // giving "08123".
    if (digits.size() > 4 && digits.compare(0, 4, "0046") == 0) {
        std::string rest = digits.substr(4);
        if (rest.size() > 1 && rest.front() == '0') rest.erase(0, 1);  // "+46 (0)8 ..."
        digits = "0" + rest;
    }
    // Measured after the prefix is rewritten, so the 13 digits of "0046701112233" pass as the ten
    // of "0701112233".
    if (digits.size() > kMaxNumberDigits) return std::nullopt;
    return digits;
}

}  // namespace ringlova
