/*
 * Checks how SipCaller picks one number from three header parts, with an empty result for a caller
 * who is withheld or has no usable number.
 */
#include "lines/sip_caller.h"

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(SipCallerTest, AssertedIdentityFirstAndWithheldCallers) {
    struct Case {
        const char* name;
        SipCallerParts parts;
        const char* number;
    } cases[] = {
        // {P-Asserted-Identity user, From user, Privacy}
        {"From only", {"", "0812345678", ""}, "0812345678"},
        {"asserted wins", {"+46701234567", "620", ""}, "+46701234567"},
        {"anonymous", {"", "anonymous", ""}, ""},
        {"Privacy: id", {"", "0812345678", "id"}, ""},
        {"Privacy among others", {"0812345678", "", "header; ID"}, ""},
        {"Privacy none", {"", "0812345678", "none"}, "0812345678"},
        {"user part not a number", {"", "nisse", ""}, ""},
        {"digits and letters", {"", "08123x5678", ""}, ""},
        {"empty", {"", "", ""}, ""},
    };
    // Privacy is searched item by item in either case, so "header; ID" hides even an asserted
    // number. 08123x5678 gives nothing, not the digits before the letter.
    for (const Case& c : cases) EXPECT_EQ(SipCaller(c.parts), c.number) << c.name;
}

}  // namespace
}  // namespace ringlova
