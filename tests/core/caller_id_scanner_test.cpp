/*
 * Feeds blocks of text to the caller ID scanner one character at a time and checks which numbers
 * come out. BeginBlock sets the search string and clears progress, Advance reports the character
 * that completes a match, NumberAfter turns the count of characters read into the offset of the
 * number, and CaptureNumber and CleanNumber cut out the text found there. Scan chains these steps
 * for the table of blocks; the tests after the table call them one by one to pin offsets, resets
 * and cutting rules. Matching progress lives in a scanner object, while capturing and cleaning are
 * static and work from their arguments.
 */
#include "core/caller_id_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ringlova {
namespace {

using namespace std::string_literals;

// Runs the scanner over one block the way the pipeline does and collects the
// cleaned number of every call in it.
std::vector<std::string> Scan(const std::string& block, const std::string& searchString = "NMBR =") {
    CallerIdScanner scanner;
    scanner.BeginBlock(searchString);
    std::vector<std::string> numbers;
    // k counts the characters read so far, so block[k - 1] is the one handed in and k is what
    // NumberAfter expects. In "NMBR = 0812345678" the second blank completes the match at k = 7,
    // and offset 7 holds the first digit.
    for (std::size_t k = 1; k <= block.size(); ++k) {
        if (scanner.Advance(block[k - 1])) {
            numbers.push_back(CallerIdScanner::CleanNumber(
                CallerIdScanner::CaptureNumber(block.data(), block.size(), scanner.NumberAfter(k))));
        }
    }
    return numbers;
}

struct ScanCase {
    const char* what;
    std::string block;
    std::string searchString;
    std::vector<std::string> numbers;
};

// GoogleTest finds this overload through the namespace of ScanCase; without it a failed row would
// be shown as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

class ScannerTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTable, FindsTheCallsOfOneBlock) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(Scan(c.block, c.searchString), c.numbers) << c.what;
}

// An empty list means that no call is found, which differs from a call whose number is withheld.
// In the row with "08-123 45 67" the tenth captured character is a blank, so nine characters stay,
// and the hyphen becomes a blank: "08 123 45". The row with zero bytes needs the s suffix, or the
// string would end at the first zero, and its literal is split because \0 followed by 12 would be
// read as the octal escape \012.
const ScanCase kScanCases[] = {
    {"ten digits", "NMBR = 0812345678\r\n", "NMBR =", {"0812345678"}},
    {"nine digits and more text", "NMBR = 031123456\r\nRING\r\n", "NMBR =", {"031123456"}},
    {"twelve digits", "NMBR = 081234567890", "NMBR =", {"081234567890"}},
    {"separators: character 10 blank, 11 a digit", "NMBR = 08-123 45 67\r\n", "NMBR =", {"08 123 45"}},
    {"eight digits end in a blank", "NMBR = 08123456\r\n", "NMBR =", {"08123456 "}},
    {"eleven digits then a non-digit", "NMBR = 08123456789\r\n", "NMBR =", {"08123456789 "}},
    {"letter P is protected", "NMBR = P\r\n", "NMBR =", {kProtectedNumber}},
    {"letter O is protected", "NMBR = O\r\n", "NMBR =", {kProtectedNumber}},
    {"second blank before the digits", "NMBR =  0812345678\r\n", "NMBR =", {kProtectedNumber}},
    {"block ends after the pattern", "RING\r\nNMBR = ", "NMBR =", {kProtectedNumber}},
    {"block ends after four digits", "NMBR = 0812", "NMBR =", {"0812     "}},
    {"doubled first letter", "NNMBR = 0812345678\r\n", "NMBR =", {}},
    {"half a pattern at the end", "RING\r\nNMBR", "NMBR =", {}},
    {"rest of a pattern at the start", " = 0812345678\r\n", "NMBR =", {}},
    {"two calls in order", "NMBR = 0812345678\r\nRING\r\nNMBR = 031123456\r\n", "NMBR =",
     {"0812345678", "031123456"}},
    {"bytes compared exactly", "nmbr = 0812345678\r\n", "NMBR =", {}},
    {"a zero byte is an ordinary character", "X\0NMBR = 08\0" "12345678\r\n"s, "NMBR =", {"08 12345678 "}},
    {"empty search string: every blank matches", "a b 08", "", {kProtectedNumber, "08       "}},
    {"search string ending in a blank", "NMBR = 0812345678\r\n", "NMBR = ", {}},
    {"search string ending in a blank, two blanks sent", "NMBR =  0812345678\r\n", "NMBR = ",
     {"0812345678"}},
    {"other search string", "DATE = 0321\r\nNAME = X\r\nNUM: 0701234567\r\n", "NUM:", {"0701234567"}},
    {"high bytes in the search string", "\xC5\xC4\xD6 0812345678", "\xC5\xC4\xD6", {"0812345678"}},
    // International form: rewritten before the 12 characters are counted, so the
    // national rules of length apply to it unchanged.
    {"+46 as the national 0", "NMBR = +46812345678\r\n", "NMBR =", {"0812345678"}},
    {"+46 and eight national digits", "NMBR = +468123456\r\n", "NMBR =", {"08123456 "}},
    {"+46 and twelve national digits", "NMBR = +4681234567890", "NMBR =", {"081234567890"}},
    {"+46 and the block ends", "NMBR = +46", "NMBR =", {"0        "}},
    {"another country's + as 00", "NMBR = +4989123456\r\n", "NMBR =", {"004989123456"}},
    {"a long foreign number keeps 12", "NMBR = +4915112345678\r\n", "NMBR =", {"004915112345"}},
    {"0046 as the national 0", "NMBR = 0046812345678\r\n", "NMBR =", {"0812345678"}},
    {"0046 and a mobile number", "NMBR = 0046701112233\r\n", "NMBR =", {"0701112233"}},
    {"0046 and eight national digits", "NMBR = 00468123456\r\n", "NMBR =", {"08123456 "}},
    {"0046 and twelve national digits", "NMBR = 004681234567890", "NMBR =", {"081234567890"}},
    {"0046 and a blank is left as sent", "NMBR = 0046 70-111 22\r\n", "NMBR =", {"0046 70 111 "}},
    {"0046 and the block ends", "NMBR = 0046", "NMBR =", {"0046     "}},
    {"0045 is another country", "NMBR = 004533123456\r\n", "NMBR =", {"004533123456"}},
    {"+ and no digit is protected", "NMBR = +\r\n", "NMBR =", {kProtectedNumber}},
    {"+ and a blank is protected", "NMBR = + 46812345678\r\n", "NMBR =", {kProtectedNumber}},
    {"+ inside a number is a separator", "NMBR = 08+46123\r\n", "NMBR =", {"08 46123 "}},
    // Lines written without blanks: a search string without a blank also
    // matches when a number follows it at once.
    {"no blank: NMBR=", "DATE=0321\r\nNMBR=0812345678\r\n", "NMBR=", {"0812345678"}},
    {"no blank: NMBR= with a blank sent", "NMBR= 0812345678\r\n", "NMBR=", {"0812345678"}},
    {"no blank: withheld", "NMBR=P\r\nNMBR=O\r\n", "NMBR=", {kProtectedNumber, kProtectedNumber}},
    {"no blank: international", "NMBR=+46812345678\r\n", "NMBR=", {"0812345678"}},
    {"no blank: eight digits", "NMBR=08123456\r\n", "NMBR=", {"08123456 "}},
    {"no blank: block ends after the search string", "NMBR=", "NMBR=", {}},
    {"no blank: a letter that starts no number", "NMBR=X0812345678\r\n", "NMBR=", {}},
    {"no blank: a line end after the search string", "NMBR=\r\n", "NMBR=", {}},
    {"no blank: two blanks keep the designed rule", "NMBR=  0812345678\r\n", "NMBR=", {kProtectedNumber}},
    {"no blank: both forms in one block", "NMBR=0812345678\r\nNMBR= 031123456\r\n", "NMBR=",
     {"0812345678", "031123456"}},
    {"no blank: lower-case letters start no number", "NMBR=p\r\n", "NMBR=", {}},
    {"default string and no blank sent", "NMBR=0812345678\r\n", "NMBR =", {}},
    {"default string and a number right after the =", "NMBR =0812345678\r\n", "NMBR =", {}},
    {"a string ending in a blank needs its two blanks", "NMBR = 0812345678\r\n", "NMBR = ", {}},
};

// Rows are numbered by their position, so a row put in the middle changes the test names of those
// after it.
INSTANTIATE_TEST_SUITE_P(Blocks, ScannerTable, ::testing::ValuesIn(kScanCases));

TEST(CallerIdScanner, TheCapturedCharactersAreScannedAgain) {
    // The 12 characters after a pattern can themselves hold the next pattern.
    EXPECT_EQ(Scan("A 0A 1", "A"), (std::vector<std::string>{"0  1     ", "1        "}));
    // The first capture starts at offset 2 with the second A, which is no digit, so it counts as
    // protected; the blank at k = 4 then completes a match of its own and yields 08.
    EXPECT_EQ(Scan("A A 08", "A"), (std::vector<std::string>{kProtectedNumber, "08       "}));
}

TEST(CallerIdScanner, ANumberRightAfterTheSearchStringStartsAtTheCompletingCharacter) {
    CallerIdScanner scanner;
    scanner.BeginBlock("NMBR=");
    const std::string line = "NMBR=0812";
    // The line has 9 characters, so k runs from 1 to 5 and covers just the search string.
    for (std::size_t k = 1; k < line.size() - 3; ++k) EXPECT_FALSE(scanner.Advance(line[k - 1]));
    ASSERT_TRUE(scanner.Advance('0'));  // k = 6
    EXPECT_TRUE(scanner.NumberStartsHere());
    // The completing character is itself the first digit, so the number starts one place before k,
    // at offset 5. With a blank in between, as in the second half, k and the offset are equal.
    EXPECT_EQ(scanner.NumberAfter(6), 5u);
    EXPECT_EQ(CallerIdScanner::MatchLength("NMBR=", line.data(), 5), 5u);
    EXPECT_FALSE(scanner.Advance('8'));  // the number's own characters are scanned again

    const std::string blanked = "NMBR= 0812";
    scanner.BeginBlock("NMBR=");
    for (std::size_t k = 1; k <= 5; ++k) EXPECT_FALSE(scanner.Advance(blanked[k - 1]));
    ASSERT_TRUE(scanner.Advance(' '));
    EXPECT_FALSE(scanner.NumberStartsHere());
    EXPECT_EQ(scanner.NumberAfter(6), 6u);
    EXPECT_EQ(CallerIdScanner::MatchLength("NMBR=", blanked.data(), 6), 6u);
}

TEST(CallerIdScanner, BeginBlockForgetsAPartialMatch) {
    CallerIdScanner scanner;
    scanner.BeginBlock("NMBR =");
    for (char c : std::string("NMBR =")) EXPECT_FALSE(scanner.Advance(c));
    // Six characters have matched here and a blank would complete the pattern. The second
    // BeginBlock drops that progress, so a pattern split over two blocks gives no call.
    scanner.BeginBlock("NMBR =");
    EXPECT_FALSE(scanner.Advance(' '));
}

TEST(CallerIdScanner, BeginBlockTakesANewSearchString) {
    CallerIdScanner scanner;
    scanner.BeginBlock("NMBR =");
    scanner.BeginBlock("X");
    EXPECT_FALSE(scanner.Advance('N'));
    // X alone is not enough: a blank or the start of a number has to follow.
    EXPECT_FALSE(scanner.Advance('X'));
    EXPECT_TRUE(scanner.Advance(' '));
}

struct CleanCase {
    std::string raw;
    std::string cleaned;
};

// Character 10 decides first: if it is not a digit, nine characters stay. If it is a digit and
// character 11 is not, ten stay; if both are digits, the full twelve stay. Characters such as a
// hyphen or a CR turn into blanks, and a text that is empty or does not begin with a digit becomes
// the protected text.
TEST(CallerIdScanner, CleanNumberCutsOnCharacters10And11) {
    const CleanCase cases[] = {
        {"012345678\r\n ", "012345678"},      // 10 blank, 11 blank
        {"0123456789\r\n", "0123456789"},     // 10 digit, 11 blank
        {"012345678-01", "012345678"},        // 10 blank, 11 digit: 11 and 12 dropped
        {"012345678901", "012345678901"},     // 10 digit, 11 digit
        {"0123456789-1", "0123456789"},       // 10 digit, 11 blank
        {"01234567890-", "01234567890 "},     // 12 blank stays
        {"0 23456789 1", "0 23456789"},     // blanks elsewhere stay
        {"\xB9" "12345678901", kProtectedNumber},  // a high byte is no digit
        {"/12345678901", kProtectedNumber},   // bytes just below and above the digits
        {":12345678901", kProtectedNumber},
        {"", kProtectedNumber},
    };
    for (const auto& c : cases) EXPECT_EQ(CallerIdScanner::CleanNumber(c.raw), c.cleaned) << c.raw;
}

TEST(CallerIdScanner, CaptureNumberPadsPastTheEndOfTheBlock) {
    const std::string block = "NMBR = 0812";
    EXPECT_EQ(CallerIdScanner::CaptureNumber(block.data(), block.size(), 7), "0812        ");
    // An offset equal to the block size is allowed and gives twelve blanks, which CleanNumber
    // reports as protected because the first character is no digit.
    EXPECT_EQ(CallerIdScanner::CaptureNumber(block.data(), block.size(), block.size()), std::string(12, ' '));
    const std::string longer = "NMBR = 0812345678901234";
    EXPECT_EQ(CallerIdScanner::CaptureNumber(longer.data(), longer.size(), 7), "081234567890");
}

}  // namespace
}  // namespace ringlova
