// How each of the simulator's families answers commands. The modem check's
// tests run against these answers on a real pseudo-terminal; here they are
// pinned byte for byte.
#include "tools/modemsim_family.h"

#include <gtest/gtest.h>

#include <string>

namespace modemsim {
namespace {

// The answer is the complete output for one command, so "" means that nothing comes back.
struct AnswerCase {
    const char* family;
    const char* command;
    std::string answer;
};

TEST(ModemsimFamily, EachFamilyAnswersAsItsModemsDo) {
    const std::string ok = "\r\nOK\r\n", error = "\r\nERROR\r\n";
    // With echo on, the expected answers only gain a "\r\n" in front; the command's own text is
    // not part of them. A family that lacks a command answers with the error, and the silent one
    // with nothing at all.
    const AnswerCase cases[] = {
        {"any", "AT#CID=4", ok},
        {"any", "AT+VCID=1", ok},
        {"any", "HELLO", error},
        {"vcid", "AT", ok},
        {"vcid", "AT+VCID=1", ok},
        {"vcid", "AT#CID=1", error},
        {"vcid", "AT#CID=4", error},
        {"vcid", "AT%CCID=1", error},
        {"vcid", "AT+GCI?", "\r\n+GCI: B5\r\n" + ok},
        {"vcid", "AT+GCI=?", "\r\n+GCI: (A5,B5,FD)\r\n" + ok},
        {"vcid", "AT+GMI", "\r\nROSTMODEM AB\r\n" + ok},
        {"vcid", "AT+GMM", "\r\nRM-56 USB\r\n" + ok},
        {"vcid", "ATI3", "\r\nROSTMODEM AB RM-56 USB\r\n" + ok},
        {"cid", "AT#CID=1", ok},
        {"cid", "AT+VCID=1", error},
        {"cid", "AT+GCI?", "\r\n+GCI: A5\r\n" + ok},
        {"echo", "AT", "\r\n\r\nOK\r\n"},
        {"echo", "AT%CCID=1", "\r\n\r\nOK\r\n"},
        {"echo", "AT+VCID=1", "\r\n\r\nERROR\r\n"},
        {"echo", "AT+GCI?", "\r\n\r\nERROR\r\n"},
        {"silent", "AT", ""},
        {"silent", "AT+VCID=1", ""},
    };
    for (const AnswerCase& c : cases) {
        Family family;
        ASSERT_TRUE(FindFamily(c.family, family)) << c.family;
        // A fresh state for each row, started with the family's own echo setting, keeps one
        // command from changing the next one's answer.
        ModemState state{.echo = family.echo};
        EXPECT_EQ(Answer(family, c.command, state), c.answer) << c.family << " " << c.command;
    }
}

TEST(ModemsimFamily, EchoIsSwitchedByATE) {
    Family family;
    ASSERT_TRUE(FindFamily("echo", family));
    ModemState state{.echo = true};
    // The switch already governs its own answer: ATE0 comes back without the extra "\r\n", and
    // ATE1 below comes back with it.
    EXPECT_EQ(Answer(family, "ATE0", state), "\r\nOK\r\n");
    EXPECT_FALSE(state.echo);
    EXPECT_EQ(Answer(family, "AT", state), "\r\nOK\r\n");
    EXPECT_EQ(Answer(family, "ATE1", state), "\r\n\r\nOK\r\n");
    EXPECT_TRUE(state.echo);
    EXPECT_FALSE(FindFamily("nosuch", family));
}

}  // namespace
}  // namespace modemsim
