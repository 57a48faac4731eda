#pragma once
// The modem simulator's command line (see kUsage, shown by --help).

#include "tools/modemsim_family.h"
#include "tools/modemsim_forms.h"

#include <string>
#include <vector>

namespace modemsim {

struct Options {
    std::string link = "COM2";
    std::string log;
    int delayMs = 1000;
    int ringGapMs = 500;
    std::string date;
    std::string time;
    bool immediate = false;
    CallForm form;                     // --form and --name: the form of every call without its own
    std::string dialled = "0812340000";  // the number DDN_NMBR lines report
    Family family;                     // --family: how commands are answered
    std::vector<std::string> refuse;   // commands answered with ERROR, upper case
    std::vector<std::string> numbers;  // each checked by ParseCall
};

// Parses the arguments; prints the usage and exits on --help (0) or on an
// error (2, or 1 for a bad value).
Options ParseOptions(int argc, char** argv);

// s in upper case, as commands are compared.
std::string Upper(std::string s);

// Prints "ringlova-modemsim: <text>" on standard error and exits with 1.
[[noreturn]] void Fail(const std::string& text);

}  // namespace modemsim
