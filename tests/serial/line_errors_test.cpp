// The reader's report of line errors.
#include "serial/line_errors.h"

#include <gtest/gtest.h>

namespace ringlova {
namespace {

// Bits without a name of their own share one "EV_ERR Unknown EvtMask": the last row sets both
// kCeRxOver and kCeBreak, yet has that text once. EvtMask is the decimal value of the whole mask,
// so 8 for CE_FRAME plus 2 for CE_OVERRUN gives 10.
TEST(CommEventReport, NamesTheErrorsAndTheirBits) {
    struct Case {
        std::uint32_t bits;
        const char* report;
    } cases[] = {
        {kCeFrame, "Comm Event: CE_FRAME, EvtMask = 8"},
        {kCeFrame | kCeOverrun, "Comm Event: CE_FRAME and CE_OVERRUN, EvtMask = 10"},
        {kCeRxOver, "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 1"},
        {kCeRxParity | kCeBreak, "Comm Event: CE_RXPARITY and EV_ERR Unknown EvtMask, EvtMask = 20"},
        {0, "Comm Event: NULL Error, EvtMask = 0"},
        {kCeFrame | kCeOverrun | kCeRxParity | kCeRxOver | kCeBreak,
         "Comm Event: CE_FRAME and CE_OVERRUN and CE_RXPARITY and EV_ERR Unknown EvtMask, EvtMask = 31"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComposeCommEventReport(c.bits), c.report) << c.bits;
}

TEST(CommEventReport, BitsComeFromWhatTheCountersGained) {
    // The counts are running totals, so the standing 3 and 1 raise no bit. Going to 4 and 2 raises
    // only the first two.
    TLineErrorCounts before{3, 1, 0, 0, 0};
    EXPECT_EQ(ErrorBits(before, before), 0u);
    EXPECT_EQ(ErrorBits(before, TLineErrorCounts{4, 2, 0, 0, 0}), kCeFrame | kCeOverrun);
    EXPECT_EQ(ErrorBits(before, TLineErrorCounts{3, 1, 1, 1, 1}), kCeRxParity | kCeBreak | kCeRxOver);
}

}  // namespace
}  // namespace ringlova
