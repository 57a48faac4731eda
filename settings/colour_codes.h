#pragma once
// The colour codes of ringlova.ini: "b1" to "b6" for the windows' background and
// "t1" to "t6" for the text boxes, colour n being the same in both groups
// (1 white, 2 the desktop's button face, 3 red, 4 green, 5 blue, 6 yellow).
// A saved code counts only when it is one of its group's six exactly: whole
// value, lower case, no blanks around it.

#include <string>

namespace ringlova {

enum class ColourGroup : char { Background = 'b', TextBox = 't' };

inline constexpr int kColourCount = 6;

// The code of colour n (1 to 6) in a group: ("b", 3) -> "b3".
inline std::string ColourCode(ColourGroup group, int n) {
    return std::string{static_cast<char>(group), static_cast<char>('0' + n)};
}

// The colour number (1 to 6) a saved code names in its group, or 0 when it is
// not one of that group's six codes.
inline int ColourNumber(ColourGroup group, const std::string& code) {
    if (code.size() != 2 || code[0] != static_cast<char>(group)) return 0;
    if (code[1] < '1' || code[1] > '0' + kColourCount) return 0;
    return code[1] - '0';
}

}  // namespace ringlova
