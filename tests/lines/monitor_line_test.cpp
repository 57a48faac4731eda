/*
 * Checks the two steps from a router's line to a caller's number. ParseMonitorLine sorts a line
 * into a call, another event or rubbish and takes out the number as sent. NumberFromLine then
 * turns such a number into the form used for numbers from modems.
 */
#include "core/call_origin.h"
#include "core/caller_id_scanner.h"
#include "lines/monitor_line.h"

#include <gtest/gtest.h>

namespace ringlova {
namespace {

using Kind = MonitorLine::Kind;

TEST(MonitorLineTest, TellsCallsFromOtherEventsAndRubbish) {
    struct Case {
        const char* name;
        // The overlong line has the same six fields as a good RING, so only its length can make it
        // Bad.
        std::string line;
        Kind what;
        std::string number;
    } cases[] = {
        {"ring", "22.12.26 14:05:00;RING;0;0812345678;620;SIP0;", Kind::Call, "0812345678"},
        {"ring with CR", "22.12.26 14:05:00;RING;0;0812345678;620;SIP0;\r", Kind::Call, "0812345678"},
        {"international", "22.12.26 14:05:00;RING;1;+46701234567;620;SIP1;", Kind::Call, "+46701234567"},
        {"withheld", "22.12.26 14:05:00;RING;2;;620;SIP0;", Kind::Call, ""},
        {"outgoing", "22.12.26 14:05:00;CALL;3;10;0812345678;620;SIP0;", Kind::NoCall, ""},
        {"answered", "22.12.26 14:05:03;CONNECT;0;10;0812345678;", Kind::NoCall, ""},
        {"ended", "22.12.26 14:06:00;DISCONNECT;0;57;", Kind::NoCall, ""},
        {"too few fields", "22.12.26 14:05:00;RING;0;0812345678;620;", Kind::Bad, ""},
        {"too many fields", "22.12.26 14:05:00;RING;0;0812345678;620;SIP0;x;", Kind::Bad, ""},
        {"letters in the number", "22.12.26 14:05:00;RING;0;08123ABC;620;SIP0;", Kind::Bad, ""},
        {"unknown event", "22.12.26 14:05:00;HELLO;0;0812345678;620;SIP0;", Kind::Bad, ""},
        {"no date", "RING;0;0812345678;620;SIP0;", Kind::Bad, ""},
        {"not UTF-8", "22.12.26 14:05:00;RING;0;0812345678;\xFF\xFE;SIP0;", Kind::Bad, ""},
        {"empty", "", Kind::Bad, ""},
        {"too long", "22.12.26 14:05:00;RING;0;0812345678;620;" + std::string(100 * 1024, 'x') + ";", Kind::Bad, ""},
    };
    for (const Case& c : cases) {
        const MonitorLine parsed = ParseMonitorLine(c.line);
        EXPECT_EQ(parsed.What, c.what) << c.name;
        // Checked for each kind: an outgoing call to 0812345678 must leave Number empty. A
        // withheld caller is empty as well, so What has to tell the two apart.
        EXPECT_EQ(parsed.Number, c.number) << c.name;
        if (c.what == Kind::Bad) {
            EXPECT_FALSE(parsed.Reason.empty()) << c.name;
        }
    }
}

// +46 and 0046 both become a leading 0, while another country's + becomes 00, as in +4912345678 to
// 004912345678. Eight digits gain a blank at the end, sixteen are cut to the first twelve, and an
// empty number becomes kProtectedNumber.
TEST(MonitorLineTest, NumbersAreMadeAsTheModemsAre) {
    struct Case {
        const char* sent;
        const char* number;
    } cases[] = {
        {"0812345678", "0812345678"},
        {"+46812345678", "0812345678"},
        {"0046812345678", "0812345678"},
        {"+4912345678", "004912345678"},
        {"08123456", "08123456 "},
        {"0812345678901234", "081234567890"},
        {"", kProtectedNumber},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFromLine(c.sent), c.number) << c.sent;
}

}  // namespace
}  // namespace ringlova
