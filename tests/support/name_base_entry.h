#pragma once
// Name base entries as namnbas.dat holds them: the number after a colon, the
// name, and the settings line, each ended by CR LF.

#include <string>

namespace ringlova::test {

// The settings line of an ordinary entry, and of one whose calls are rejected
// (its second character is "1").
inline const std::string kOff = "0000000000~0";
inline const std::string kIgnored = "0100000000~0";

inline std::string Entry(const std::string& number, const std::string& name, const std::string& settings = kOff) {
    return ":" + number + "\r\n" + name + "\r\n" + settings + "\r\n";
}

}  // namespace ringlova::test
