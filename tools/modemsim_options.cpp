/*
 * Turns the argument list into a checked Options, or ends the process with a message. ParseOptions
 * goes through the arguments once, checking single values as they come; what depends on several
 * options, the forms and the calls, waits until that pass is over. The help text is joined from
 * the parts here and those of the family and form code. Usage mistakes exit with 2 after the help
 * is printed on standard error, bad values with 1 through Fail.
 */
#include "tools/modemsim_options.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>

namespace modemsim {

void Fail(const std::string& text) {
    std::fprintf(stderr, "ringlova-modemsim: %s\n", text.c_str());
    std::exit(1);
}

std::string Upper(std::string s) {
    // toupper is defined only for EOF and values that fit an unsigned char; a plain char can be
    // negative, as the bytes of a non-ASCII letter are where char is signed.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

namespace {

const char* const kUsage =
    "Usage: ringlova-modemsim [OPTION]... [[FORMS:]NUMBER]...\n"
    "Plays a caller-ID voice modem on a pseudo-terminal.\n"
    "\n"
    "The line appears as a symlink in the working directory; the program opens it\n"
    "as its COM port. AT commands are answered with OK (echo off), ATA answers the\n"
    "call that is ringing, ATH hangs up with OK; anything else gives ERROR (--family\n"
    "answers as one family of real modems does instead). Every\n"
    "command received is logged as one line: a time stamp, a blank, the command.\n"
    "\n"
    "Each NUMBER (and each line typed on standard input) becomes one call, by\n"
    "default RING, then DATE = MMDD, TIME = HHMM, NMBR = <number>, then RING again,\n"
    "each line ended by CR LF, with the blank lines real modems send. The number\n"
    "is sent as given: 0812345678, +46812345678, 08-123 45 67; P for a withheld\n"
    "number and O for an unavailable one. A call written FORMS:NUMBER goes out in\n"
    "those forms instead of the --form ones, for example ddn,noblanks:0812345678.\n"
    "Numbers on the command line are called one after another, starting after the\n"
    "first AT command (the program's initialisation); typed numbers at once.\n"
    "While the program has the port closed, what the modem sends is lost, as on a\n"
    "real line; ATA stops the ringing of the call being answered only.\n"
    "\n"
    "Lines typed on standard input that are commands, not numbers:\n"
    "  unplug            the modem goes away: the line hangs up and the symlink\n"
    "                    points at nothing (NAME.unplugged)\n"
    "  replug            it comes back, on a new pseudo-terminal under the same name\n"
    "\n"
    "Options:\n"
    "  --link NAME       name of the symlink in the working directory (default COM2)\n"
    "  --log FILE        append the command log to FILE (default: standard output)\n"
    "  --delay-ms N      pause before each command-line call (default 1000)\n"
    "  --ring-gap-ms N   pause between the first RING, the caller-ID lines and the\n"
    "                    second RING (default 500; 0 sends a call in one piece)\n"
    "  --date MMDD       date to send (default: today)\n"
    "  --time HHMM       time to send (default: now)\n"
    "  --form FORMS      the forms of every call that names none (default plain)\n"
    "  --name TEXT       the caller's name on NAME lines (default NILSSON NILS)\n"
    "  --dialled NUMBER  the number DDN_NMBR lines report (default 0812340000)\n"
    "  --immediate       start the command-line calls without waiting for an AT command\n"
    "  --family NAME     answer commands as that family of modems (below)\n"
    "  --refuse COMMAND  answer COMMAND (e.g. AT#CID=4, any case) with ERROR; may\n"
    "                    be given more than once\n"
    "  --help            show this text\n"
    "\n";

const char* const kUsageEnd = "\nIt runs until it gets SIGINT or SIGTERM, and then removes the symlink.\n";

void PrintUsage(std::FILE* to) {
    std::fputs(kUsage, to);
    std::fputs(kFormsHelp, to);
    std::fputs("\n", to);
    std::fputs(kFamiliesHelp, to);
    std::fputs(kUsageEnd, to);
}

// Takes 0 to 3600000, an hour in milliseconds, and leaves value alone when it refuses. 500ms is
// refused because end stops at the m. An empty text needs its own test, since strtol gives 0 for
// it with end at the terminator.
bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    // On overflow strtol returns LONG_MAX or LONG_MIN, and the range check turns both down.
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 3600000) return false;
    value = static_cast<int>(v);
    return true;
}

bool IsDigits(const std::string& s, std::size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    // Applied after the loop, so the order of --form and --name does not matter: a name=TEXT among
    // the forms wins over --name either way. A second --form replaces the first list instead of
    // adding to it.
    std::string forms = "plain";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so the loop does not take it for an argument of its own. The
        // next argument is used whatever it looks like: --name --help makes --help the name.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ringlova-modemsim: %s needs a value\n", a.c_str());
                PrintUsage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help") {
            PrintUsage(stdout);
            std::exit(0);
        } else if (a == "--link") {
            o.link = value();
        } else if (a == "--log") {
            o.log = value();
        } else if (a == "--delay-ms") {
            if (!ParseCount(value(), o.delayMs)) Fail("--delay-ms needs a number of milliseconds");
        } else if (a == "--ring-gap-ms") {
            if (!ParseCount(value(), o.ringGapMs)) Fail("--ring-gap-ms needs a number of milliseconds");
        } else if (a == "--date") {
            o.date = value();
            // Only the shape is checked: 0321 passes, 321 and 03-21 do not. Without the option the
            // date stays empty and this test is not reached.
            if (!IsDigits(o.date, 4)) Fail("--date needs MMDD");
        } else if (a == "--time") {
            o.time = value();
            if (!IsDigits(o.time, 4)) Fail("--time needs HHMM");
        } else if (a == "--form") {
            forms = value();
        } else if (a == "--name") {
            o.form.nameText = value();
        } else if (a == "--dialled") {
            o.dialled = value();
            if (o.dialled.empty()) Fail("--dialled needs a number");
        } else if (a == "--family") {
            const std::string name = value();
            if (!FindFamily(name, o.family)) Fail("--family: unknown family " + name);
        } else if (a == "--refuse") {
            o.refuse.push_back(Upper(value()));
        } else if (a == "--immediate") {
            o.immediate = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "ringlova-modemsim: unknown option %s\n", a.c_str());
            PrintUsage(stderr);
            std::exit(2);
        } else {
            // A single dash does not make an option, so -5 lands here as a call. So does an empty
            // argument, which ParseCall refuses below.
            o.numbers.push_back(a);
        }
    }
    // A slash could place the symlink outside the working directory.
    if (o.link.empty() || o.link.find('/') != std::string::npos) Fail("--link needs a plain file name");
    std::string error;
    if (!ApplyForms(forms, o.form, error)) Fail("--form: " + error);
    // Needs o.form finished, so it follows ApplyForms. This is a trial parse that stops on a bad
    // call before the options are handed back; the Call is dropped and o.numbers keeps the text as
    // given.
    for (const std::string& number : o.numbers) {
        Call call;
        if (!ParseCall(number, o.form, call, error)) Fail(error);
    }
    return o;
}

}  // namespace modemsim
