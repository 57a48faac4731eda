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

namespace ringlova {

// The number of a call whose number the modem withheld.
inline constexpr const char* kProtectedNumber = "**SKYDDAT**";

// Characters taken after a completed pattern.
inline constexpr std::size_t kRawNumberLength = 12;

class CallerIdScanner {
public:
    // Starts a block: the pattern becomes the search string and one blank, and
    // nothing is matched yet.
    void BeginBlock(const std::string& searchString);

    // Examines the next character of the block; true when it completes the
    // pattern. A mismatching character restarts the match after itself: it is
    // not compared again with the pattern's first character.
    bool Advance(char c);

    // The 12 characters after the one at the 1-based index k of the block; a
    // position past the end of the block gives a blank.
    static std::string CaptureNumber(const char* block, std::size_t length, std::size_t k);

    // Non-digits become blanks; a leading blank means a protected call; then the
    // number is cut to 10 characters when character 11 is a blank, and to 9 when
    // character 10 is a blank. The result has 9, 10 or 12 characters (or is
    // kProtectedNumber).
    static std::string CleanNumber(const std::string& raw);

private:
    std::string pattern_ = " ";
    std::size_t matched_ = 0;  // characters of the pattern matched so far
};

}  // namespace ringlova
