// The bytes the modem simulator sends for a call in each of its forms. The
// end-to-end test trusts these to be the forms it asks for.
#include "tools/modemsim_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modemsim {
namespace {

using Pieces = std::vector<std::string>;

const std::string kRing = "\r\nRING\r\n";
// Holds the date and time that CallPieces gets below, in the spaced form; the noblanks rows spell
// the block out because they drop the blanks around "=".
const std::string kHead = "\r\nDATE = 0321\r\nTIME = 1405\r\n";

// runForms are the run's defaults, separated by commas. call is a bare number, or forms, a colon
// and a number; the row with a colon inside the name shows that the number, 08123456, follows the
// last colon.
struct FormCase {
    const char* runForms;
    const char* call;
    Pieces pieces;
};

TEST(ModemsimForms, EachFormSendsItsLines) {
    const FormCase cases[] = {
        {"plain", "0812345678", {kRing, kHead + "NMBR = 0812345678\r\n", kRing}},
        {"plain", "first:P", {kHead + "NMBR = P\r\n", kRing, kRing}},
        {"plain", "noring:O", {kHead + "NMBR = O\r\n"}},
        {"plain", "noblanks,noring:+46812345678", {"\r\nDATE=0321\r\nTIME=1405\r\nNMBR=+46812345678\r\n"}},
        {"plain", "name,mesg:031123456",
         {kRing, kHead + "MESG = 060342\r\nNMBR = 031123456\r\nNAME = NILSSON NILS\r\n", kRing}},
        {"plain", "name=ANNA: SVENSSON:08123456", {kRing, kHead + "NMBR = 08123456\r\nNAME = ANNA: SVENSSON\r\n", kRing}},
        {"plain", "ddn:0812345678", {kRing, kHead + "NMBR = 0812345678\r\nDDN_NMBR = 0812340000\r\n", kRing}},
        {"plain", "ddnfirst:0812345678", {kRing, kHead + "DDN_NMBR = 0812340000\r\nNMBR = 0812345678\r\n", kRing}},
        {"plain", "ddnonly:0812345678", {kRing, kHead + "DDN_NMBR = 0812345678\r\n", kRing}},
        // The run's forms apply to a plain number; a call's own replace them.
        {"ddn,noblanks", "0812345678", {kRing, "\r\nDATE=0321\r\nTIME=1405\r\nNMBR=0812345678\r\nDDN_NMBR=0812340000\r\n", kRing}},
        {"ddn,noblanks", "noring:0812345678", {kHead + "NMBR = 0812345678\r\n"}},
        {"ddn,noring", "plain,first:0812345678", {kHead + "NMBR = 0812345678\r\n", kRing, kRing}},
        {"noring,between", "0812345678", {kRing, kHead + "NMBR = 0812345678\r\n", kRing}},
    };
    for (const FormCase& c : cases) {
        // The run's forms are set first, as ParseCall takes them over for a bare number. Under
        // "ddn,noblanks" the call "noring:0812345678" yields one spaced block with no DDN_NMBR, so
        // nothing of the run's forms is merged in.
        CallForm run;
        std::string error;
        ASSERT_TRUE(ApplyForms(c.runForms, run, error)) << error;
        Call call;
        ASSERT_TRUE(ParseCall(c.call, run, call, error)) << c.call << ": " << error;
        // 0812340000 shows up only as DDN_NMBR, and not for ddnonly, which puts the call's own
        // number there.
        EXPECT_EQ(CallPieces(call, "0321", "1405", "0812340000"), c.pieces) << c.runForms << " / " << c.call;
    }
}

TEST(ModemsimForms, RefusesUnknownFormsAndEmptyNumbers) {
    const CallForm run;
    Call call;
    std::string error;
    EXPECT_FALSE(ParseCall("ddn,nmbr:0812345678", run, call, error));
    EXPECT_EQ(error, "unknown form 'nmbr'");
    // An empty item between two commas is refused like an unknown form, not skipped.
    EXPECT_FALSE(ParseCall("ddn,,noring:0812345678", run, call, error));
    EXPECT_EQ(error, "unknown form ''");
    EXPECT_FALSE(ParseCall("ddn:", run, call, error));
    EXPECT_EQ(error, "no number in 'ddn:'");
}

}  // namespace
}  // namespace modemsim
