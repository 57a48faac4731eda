/*
 * Plays the modem's side of an AT command dialogue. A fixed table holds one record per family;
 * FindFamily copies one out by name, and Answer turns a command into reply bytes from that record
 * and the caller's ModemState. Echo, the one thing a command can change, lives in the state passed
 * in, not here. Commands must already be in upper case, because the comparisons are exact.
 */
#include "tools/modemsim_family.h"

#include <vector>

namespace modemsim {

const char* const kFamiliesHelp =
    "Families (--family NAME), how the modem answers commands:\n"
    "  any               every AT command gives OK, echo off (default)\n"
    "  vcid              takes AT+VCID=1 as its only caller-ID command; its\n"
    "                    country setting is B5 (AT+GCI? gives +GCI: B5)\n"
    "  cid               takes AT#CID=1 as its only caller-ID command, country A5\n"
    "  echo              echoes commands (E1) and answers with extra blank lines;\n"
    "                    its caller-ID command is AT%CCID=1\n"
    "  silent            answers nothing at all\n";

namespace {

Family Make(const char* name, const char* callerIdCommand, const char* country, const char* maker,
            const char* model, const char* identity) {
    Family f;
    f.name = name;
    f.callerIdCommand = callerIdCommand;
    f.country = country;
    f.maker = maker;
    f.model = model;
    f.identity = identity;
    return f;
}

const std::vector<Family>& Families() {
    static const std::vector<Family> families = [] {
        std::vector<Family> all;
        all.push_back(Make("any", "", "", "", "", ""));
        all.push_back(Make("vcid", "AT+VCID=1", "B5", "ROSTMODEM AB", "RM-56 USB", "56000"));
        all.push_back(Make("cid", "AT#CID=1", "A5", "LINJEDATA", "LD 336", "3361"));
        Family echo = Make("echo", "AT%CCID=1", "", "EKOTEL", "EK-1", "EKOTEL EK-1");
        // Answer reads the echo of ModemState, not this flag, so the state has to start from it
        // for the extra blank lines to appear.
        echo.echo = true;
        all.push_back(echo);
        Family silent = Make("silent", "", "", "", "", "");
        silent.silent = true;
        all.push_back(silent);
        return all;
    }();
    return families;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool FindFamily(const std::string& name, Family& family) {
    for (const Family& f : Families()) {
        if (f.name == name) {
            family = f;
            return true;
        }
    }
    return false;
}

// Matches by prefix, so AT+VCID? and AT+VCID=0 count as well; Answer then gives ERROR for them in
// the vcid family, as they are not its exact command.
bool IsCallerIdCommand(const std::string& upper) {
    for (const char* prefix : {"AT+VCID", "AT#CID", "AT%CCID", "AT#CC", "AT*ID", "AT+VRID", "AT#CLS=8"}) {
        if (StartsWith(upper, prefix)) return true;
    }
    return false;
}

std::string Answer(const Family& family, const std::string& upper, ModemState& state) {
    if (family.silent) return {};
    // Modems that echo also put a blank line before their result.
    const std::string lead = state.echo ? "\r\n\r\n" : "\r\n";
    const std::string ok = lead + "OK\r\n";
    const std::string error = lead + "ERROR\r\n";
    auto withInfo = [&](const std::string& info) { return lead + info + "\r\n" + ok; };

    if (!StartsWith(upper, "AT")) return error;
    // Must come before the tests below: this family's empty fields would turn caller-ID and
    // country commands into ERROR. It also means that ATE1 leaves the state as it was.
    if (family.name == "any") return ok;
    if (upper == "ATE0" || upper == "ATE1") {
        state.echo = upper == "ATE1";
        // lead was built from the old echo setting, so the reply is put together afresh from the
        // new one.
        return (state.echo ? std::string("\r\n\r\n") : std::string("\r\n")) + "OK\r\n";
    }
    if (IsCallerIdCommand(upper)) return upper == family.callerIdCommand ? ok : error;
    if (upper == "AT+GCI?") return family.country.empty() ? error : withInfo("+GCI: " + family.country);
    if (upper == "AT+GCI=?") return family.country.empty() ? error : withInfo("+GCI: (A5,B5,FD)");
    // Comes after the =? query, which has the same prefix. A setting is only acknowledged; AT+GCI?
    // goes on reporting the family's own country.
    if (StartsWith(upper, "AT+GCI=")) return family.country.empty() ? error : ok;
    if (upper == "ATI" || upper == "ATI0") return withInfo(family.identity);
    if (upper == "ATI3") return withInfo(family.maker + " " + family.model);
    if (upper == "AT+GMI") return withInfo(family.maker);
    if (upper == "AT+GMM") return withInfo(family.model);
    return ok;
}

}  // namespace modemsim
