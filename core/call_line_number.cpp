#include "core/call_line_number.h"

namespace ringlova {

namespace {
constexpr std::size_t kNumberColumns = 13;
}

std::string NumberOfCallLine(const std::string& line) {
    std::string number = line.substr(0, kNumberColumns);
    const std::size_t end = number.find_last_not_of(' ');
    if (end == std::string::npos) return {};
    number.resize(end + 1);
    // What CleanNumber gives: up to 9 characters padded to 9, 10 as they are,
    // 11 or 12 padded to 12. The withheld "**SKYDDAT**" has 11 and no digit.
    if (number.find_first_of("0123456789") == std::string::npos) return number;
    if (number.size() < 9) number.resize(9, ' ');
    if (number.size() == 11) number.resize(12, ' ');
    return number;
}

}  // namespace ringlova
