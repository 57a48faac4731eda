#pragma once
// Telephone numbers as people write them ("+46 70-111 22 33", "070-111 22 33",
// "0046 70 111 22 33", "08/123 45 67", "+46 (0)8 123 45 67") in the national
// digits the name base holds and a call from the modem is cleaned to
// ("0701112233"). Another country's number keeps its country after "00".

#include <optional>
#include <string>
#include <string_view>

namespace ringlova {

// The most digits an entry's number has (the add dialog's limit).
inline constexpr std::size_t kMaxNumberDigits = 12;

// The national digits of a written number: separators (blanks, "-", "/", ".",
// brackets) dropped, "+46" and "0046" made "0" (a "(0)" or "0" written after
// them dropped), any other "+" made "00". Nothing when anything else is in the
// text, when no digit is, or when more than kMaxNumberDigits digits result.
// CP1252 bytes in; non-breaking blanks (0xA0) count as blanks.
std::optional<std::string> NationalNumber(std::string_view written);

}  // namespace ringlova
