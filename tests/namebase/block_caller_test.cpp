/*
 * Checks blocking by comparing the complete name base text afterwards, so entry order and flag
 * bytes count as much as the returned outcome. Tests fill the base with WriteBase, call
 * BlockCaller and read the result with Base. Refused numbers must fail both CanBlock and
 * BlockCaller.
 */
#include "namebase/block_caller.h"

#include "tests/namebase/name_base_fixture.h"

#include <stdexcept>

namespace ringlova::test {
namespace {

using BlockCallerTest = NameBaseFixture;

TEST_F(BlockCallerTest, UnknownNumberIsAppendedWithTheRejectFlagAndFoundByTheNextCall) {
    WriteBase(Entry("0811111111", "Nils"));
    EXPECT_EQ(BlockCaller("08123456 ", "**** Inget namn ****"), BlockOutcome::Added);
    EXPECT_EQ(Base(), Entry("0811111111", "Nils") + Entry("08123456 ", "**** Inget namn ****", kIgnored));
    EXPECT_TRUE(FindByNumber("08123456 ").ignore);
}

TEST_F(BlockCallerTest, ExistingEntryKeepsItsNameAndGetsTheFlagAsTheChangeDialogWritesIt) {
    WriteBase(Entry("0812345678", "\xC5sa") + Entry("0811111111", "Nils"));
    EXPECT_EQ(BlockCaller("0812345678", "annat"), BlockOutcome::Flagged);
    // The flagged entry moves from first to last, and the name passed in is ignored; the second
    // call must leave this order alone.
    EXPECT_EQ(Base(), Entry("0811111111", "Nils") + Entry("0812345678", "\xC5sa", "0100000000~"));
    EXPECT_EQ(BlockCaller("0812345678", "annat"), BlockOutcome::AlreadyBlocked);
    EXPECT_EQ(Base(), Entry("0811111111", "Nils") + Entry("0812345678", "\xC5sa", "0100000000~"));
}

TEST_F(BlockCallerTest, NewEntryNameIsCutToTheDialogLimitWithoutColons) {
    // Colons go before the cut: the first row loses its colon and then keeps 20 characters, where
    // cutting first would leave 19. A name with nothing left becomes kBlockedName.
    struct Row {
        std::string given, stored;
    } rows[] = {
        {"Nils: Nilsson p\xE5 kontoret i Lund", "Nils Nilsson p\xE5 kont"},
        {"", kBlockedName},
        {":::", kBlockedName},
        {"   ", kBlockedName},
    };
    for (const Row& row : rows) {
        WriteBase("");
        BlockCaller("046987654 ", row.given);
        EXPECT_EQ(Base(), Entry("046987654 ", row.stored, kIgnored)) << row.given;
    }
}

TEST_F(BlockCallerTest, OnlyNumbersCanBeBlocked) {
    // Thirteen digits are refused while twelve pass below; a trailing blank is accepted after
    // digits but not alone.
    for (const char* number : {"**SKYDDAT**", "", " ", "0812a45678", "0812345678901", "+46812345678"}) {
        EXPECT_FALSE(CanBlock(number)) << number;
        EXPECT_THROW(BlockCaller(number, "x"), std::invalid_argument) << number;
    }
    EXPECT_EQ(Base(), "");
    for (const char* number : {"0812345678", "08123456 ", "004681234567", "1"}) EXPECT_TRUE(CanBlock(number)) << number;
}

}  // namespace
}  // namespace ringlova::test
