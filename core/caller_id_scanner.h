#pragma once
// Finds the caller-ID search pattern in the bytes the modem sends and turns the
// characters after it into the caller's number. The pattern is the configured
// search text followed by one blank; bytes are compared exactly (no case
// folding, no character-set conversion, a zero byte is an ordinary character).
//
// State lives for one received block: BeginBlock resets it, so a pattern split
// over two blocks is never recognised and a number is never continued from the
// next block. Main (user-interface) thread only, like the whole call pipeline.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ringlova {

// The number of a call whose number the modem withheld.
inline constexpr const char* kProtectedNumber = "**SKYDDAT**";

// Characters taken after a completed pattern.
inline constexpr std::size_t kRawNumberLength = 12;

// Sweden's country code written with the international prefix.
inline constexpr std::string_view kSwedenPrefix = "0046";

// 4 when the text begins with "0046" and a digit (a Swedish number in
// international form), else 0.
std::size_t NationalPrefixLength(std::string_view raw);

class CallerIdScanner {
public:
    // Starts a block: the pattern becomes the search string and one blank, and
    // nothing is matched yet.
    void BeginBlock(const std::string& searchString);

    // Examines the next character of the block; true when it completes a
    // match. A mismatching character restarts the match after itself: it is
    // not compared again with the pattern's first character.
    //
    // Some modems write their lines without blanks ("NMBR=0812345678"), which
    // the pattern, ending in a blank, can never match. So a search string that
    // holds no blank itself (such as "NMBR=") also matches when the character
    // right after it starts a number: a digit, "+", "P" (withheld) or "O"
    // (unavailable). That character completes the match too, but the number
    // starts at it, not after it: NumberStartsHere() tells so. A search string
    // with a blank in it ("NMBR =", the default) describes lines written with
    // blanks and matches only with the blank after it.
    bool Advance(char c);

    // After Advance returned true: whether the number starts at the character
    // that completed the match (the form without a blank) rather than after it.
    bool NumberStartsHere() const { return numberStartsHere_; }

    // The 1-based index of the character after which the number of the match
    // completed by the character at index k begins: k, or k - 1 when the
    // number starts at that character. The pipeline keeps these as its matches.
    std::size_t NumberAfter(std::size_t k) const { return numberStartsHere_ ? k - 1 : k; }

    // How many characters a match takes that ends at the 1-based index k of the
    // block (as NumberAfter gives it): the pattern, or the search string alone
    // when no blank follows it.
    static std::size_t MatchLength(const std::string& searchString, const char* block, std::size_t k);

    // The 12 characters of the number after the one at the 1-based index k of
    // the block; a position past the end of the block gives a blank. A number in
    // international form is taken as the national network writes it, before the
    // 12 are counted: "+46" becomes "0" and the "+" of any other country "00",
    // so that +46812345678 and 0812345678 are the same number to everything
    // after the scanner, whatever their length; after "0046" 15 are taken, for
    // CleanNumber to make it "0". A "+" that no digit follows
    // stays, and so makes the call a protected one.
    static std::string CaptureNumber(const char* block, std::size_t length, std::size_t k);

    // A number that begins with "0046" and a digit is first taken in national
    // form, "0" and what follows, as "+46" is by CaptureNumber (which takes
    // three characters more for it); of a longer raw text only the first 12
    // characters then count. Non-digits become blanks; a leading blank means a
    // protected call; then the number is cut to 10 characters when character 11 is a blank, and to 9 when
    // character 10 is a blank. The result has 9, 10 or 12 characters (or is
    // kProtectedNumber).
    static std::string CleanNumber(const std::string& raw);

private:
    std::string pattern_ = " ";
    std::size_t matched_ = 0;  // characters of the pattern matched so far
    bool withoutBlank_ = false;  // the search string may be followed by a number at once
    bool numberStartsHere_ = false;
};

// What some modems write right before the pattern on the line that reports the
// number the caller dialled, that is our own: "DDN_NMBR = 0812345678".
inline constexpr const char* kDialledNumberKey = "DDN_";

// Tells which of a block's matches are calls. The default pattern also matches
// inside the dialled-number line, which such modems send beside the caller's
// number for the same ring; counted as well, it would make every ring two
// calls. A match right after "DDN_" is therefore a call only in a block that
// holds no other match: the block of a modem that reports the dialled number
// alone, which is then the only number there is.
//
// "DDN_" can end one block and its line go on in the next (a block is cut at
// 2048 bytes whatever it holds), so the last bytes of every block are kept for
// the next one; they only tell what kind of line a match is on. A pattern is
// still found only within one block, and a block's calls depend on no other
// block's. Lives as long as the pipeline; main thread only.
class DialledNumberFilter {
public:
    // Looks the block's matches over before its calls are handled: whether one
    // is not on a dialled-number line. The matches are the 1-based indexes
    // after which the numbers begin (CallerIdScanner::NumberAfter).
    void BeginBlock(const std::string& searchString, const char* block, std::size_t length,
                    const std::vector<std::size_t>& matches);

    // Whether the match completed by the character at the 1-based index k of the
    // block given to BeginBlock is a call.
    bool IsCall(const char* block, std::size_t k) const;

private:
    bool OnDialledNumberLine(const char* block, std::size_t k) const;

    std::string searchString_;
    bool holdsCallerNumber_ = false;
    std::string before_;  // the last bytes of the block before this one
    std::string tail_;    // the same of this block, kept for the next one
};

}  // namespace ringlova
