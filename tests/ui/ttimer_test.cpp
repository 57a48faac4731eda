// The timer's rules, observed by the order in which it and a reference timer
// fire: a restarted countdown ends after the reference, a kept one before it.
#include "ui/parts/message_box.h"
#include "ui/parts/ttimer.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using Order = std::vector<std::string>;

struct MidwayCase {
    const char* what;
    std::function<void(TTimer&)> midway;  // done 300 ms into a 600 ms countdown
    Order expected;                       // the reference fires at 800 ms
};
void PrintTo(const MidwayCase& c, std::ostream* os) { *os << c.what; }

class TimerMidway : public ::testing::TestWithParam<MidwayCase> {};

TEST_P(TimerMidway, KeepsOrRestartsTheCountdown) {
    const MidwayCase& c = GetParam();
    Order order;
    TTimer timer(nullptr);
    timer.OnTimer = [&] {
        order.push_back("timer");
        timer.SetEnabled(false);
    };
    timer.SetInterval(600);
    timer.SetEnabled(true);
    // Timers due together fire in the order of their due times, so the order
    // holds even when the machine is too busy to keep time.
    QTimer::singleShot(300, Qt::PreciseTimer, [&] { c.midway(timer); });
    QTimer::singleShot(800, Qt::PreciseTimer, [&] { order.push_back("reference"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TimerMidway,
    ::testing::Values(
        MidwayCase{"enable again", [](TTimer& t) { t.SetEnabled(true); }, {"timer", "reference"}},
        MidwayCase{"same interval", [](TTimer& t) { t.SetInterval(600); }, {"timer", "reference"}},
        MidwayCase{"new interval", [](TTimer& t) { t.SetInterval(601); }, {"reference", "timer"}},
        MidwayCase{"disable, enable",
                   [](TTimer& t) {
                       t.SetEnabled(false);
                       t.SetEnabled(true);
                   },
                   {"reference", "timer"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(TTimer, StartsDisabledAndFiresRepeatedlyUntilDisabled) {
    TTimer timer(nullptr);
    EXPECT_FALSE(timer.Enabled());
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3) timer.SetEnabled(false);
    };
    timer.SetInterval(20);
    QTest::qWait(100);
    EXPECT_EQ(ticks, 0);  // never enabled

    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, 5000));
    QTest::qWait(150);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST(TTimer, IntervalZeroNeverFiresEvenWhileEnabled) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    timer.SetInterval(0);  // on a running timer
    QTest::qWait(200);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());

    timer.SetInterval(20);  // and it runs again once given an interval
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));
}

TEST(TTimer, AnErrorInTheHandlerIsShownAndTheTimerGoesOn) {
    MessageBoxSeam::ScopedRecording recording;
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 2) timer.SetEnabled(false);
        throw std::runtime_error("kan inte skriva ringlova.log: Broken pipe");
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 2; }, 5000));
    EXPECT_EQ(MessageBoxSeam::TakeErrors(),
              QStringList({"kan inte skriva ringlova.log: Broken pipe", "kan inte skriva ringlova.log: Broken pipe"}));
}

TEST(TTimer, AHandlerMayReplaceItself) {
    TTimer timer(nullptr);
    Order order;
    timer.OnTimer = [&] {
        timer.OnTimer = [&] {
            order.push_back("second");
            timer.SetEnabled(false);
        };
        order.push_back("first");
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, Order({"first", "second"}));
}

}  // namespace
}  // namespace ringlova
