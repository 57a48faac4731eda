/*
 * Feeds blocks of modem text to RingsWithoutNumber and counts how often Feed returns true. One
 * test runs a table of block sequences, each on a fresh object so that no ring carries over. The
 * other keeps the text the same and changes only the times. The caller passes in the time, so
 * minutes of ringing are checked without waiting.
 */
#include "core/rings_without_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using Clock = RingsWithoutNumber::Clock;

struct RingCase {
    const char* what;
    std::vector<std::string> blocks;  // one after another, 10 s apart
    int notices;
    // Cases that leave this out look for the form with blanks. Only the case that sets "NMBR=" has
    // its blank-free number recognised.
    std::string searchString = "NMBR =";
};

TEST(RingsWithoutNumber, TellsOfThreeRingsInARowWithoutANumber) {
    const std::string ring = "\r\nRING\r\n";
    // Rings on both sides of the number: three such blocks in a row put at most two rings between
    // numbers, so no notice comes.
    const std::string call = "\r\nRING\r\n\r\nDATE = 0321\r\nNMBR = 0812345678\r\n\r\nRING\r\n";
    const RingCase cases[] = {
        {"three rings", {ring, ring, ring}, 1},
        {"two rings", {ring, ring}, 0},
        {"three rings in one block", {ring + ring + ring}, 1},
        {"six rings: told at the third and the sixth", {ring, ring, ring, ring, ring, ring}, 2},
        {"rings with their numbers", {call, call, call}, 0},
        {"a number between them starts again", {ring, call, ring}, 0},
        {"three rings before a number", {ring, ring, call}, 1},
        {"a RING split over blocks", {"\r\nRI", "NG\r\n", ring, ring}, 1},
        {"RING inside a line is no ring", {"\r\nRINGING\r\n", "\r\nNO RING\r\n", ring, ring}, 0},
        {"the number in the form without blanks", {ring, "\r\nNMBR=0812345678\r\n" + ring, ring}, 0, "NMBR="},
        {"that form and the default string: no number", {ring, "\r\nNMBR=0812345678\r\n" + ring, ring}, 1},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.what);
        RingsWithoutNumber rings;
        auto at = Clock::now();
        int notices = 0;
        for (const std::string& block : c.blocks) {
            at += 10s;
            if (rings.Feed(block.data(), block.size(), c.searchString, at)) ++notices;
        }
        EXPECT_EQ(notices, c.notices);
    }
}

TEST(RingsWithoutNumber, RingsFartherApartThanTwoMinutesAreNotInARow) {
    RingsWithoutNumber rings;
    const std::string ring = "\r\nRING\r\n";
    const auto start = Clock::now();
    EXPECT_FALSE(rings.Feed(ring.data(), ring.size(), "NMBR =", start));
    EXPECT_FALSE(rings.Feed(ring.data(), ring.size(), "NMBR =", start + 100s));
    // The first ring is now kWithin + 1 s old and no longer counts, which leaves two. One second
    // later the rings from 100 s on make three.
    EXPECT_FALSE(rings.Feed(ring.data(), ring.size(), "NMBR =", start + RingsWithoutNumber::kWithin + 1s));
    EXPECT_TRUE(rings.Feed(ring.data(), ring.size(), "NMBR =", start + RingsWithoutNumber::kWithin + 2s));
}

}  // namespace
}  // namespace ringlova
