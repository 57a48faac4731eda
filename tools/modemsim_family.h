#pragma once
// How the modem simulator answers AT commands: as one family of modems does.
// Modems differ in which caller-ID command they take, in their country
// setting, in whether they echo, and some answer nothing at all. The default
// family takes every AT command, with echo off, as before families existed.

#include <string>

namespace modemsim {

struct Family {
    std::string name = "any";
    // The one caller-ID command this family takes (upper case); empty: every one.
    std::string callerIdCommand;
    std::string country;  // what AT+GCI? reports; empty: the command is refused
    std::string maker, model, identity;  // AT+GMI, AT+GMM, ATI
    bool silent = false;  // never answers, echoes nothing
    bool echo = false;    // E1 at power-on, with the blank lines such modems add
};

// The part of --help that lists the families.
extern const char* const kFamiliesHelp;

// The family of that name; false for an unknown name.
bool FindFamily(const std::string& name, Family& family);

// Whether the command (upper case) asks the modem to report caller ID.
bool IsCallerIdCommand(const std::string& upper);

// The modem's state that commands change.
struct ModemState {
    bool echo = false;
};

// The bytes the modem sends back for one command line (upper case), echo
// excepted; "OK" or "ERROR" with what comes before them. Empty for a silent
// modem. ATE0 / ATE1 change the state's echo.
std::string Answer(const Family& family, const std::string& upper, ModemState& state);

}  // namespace modemsim
