#pragma once
// One well-formed line of the area-code table as the file holds it: the code in
// columns 1-4, a blank, the locality in columns 6-31, CR LF.

#include <string>

namespace ringlova::test {

inline std::string AreaCode(const std::string& code, const std::string& locality) {
    std::string line = code;
    line.resize(5, ' ');
    std::string name = locality;
    name.resize(26, ' ');
    return line + name + "\r\n";
}

}  // namespace ringlova::test
