// The incoming-call pop-up: countdown, click, the second-call rule and the
// modal display of the on-ring test.
#include "ui/parts/error_handler.h"
#include "ui/parts/message_box.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "tests/support/plain_rendering.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <stdexcept>
#include <utility>

namespace ringlova {
namespace {

class PopupTest : public ::testing::Test {
protected:
    MessageBoxSeam::ScopedRecording recording_;
    TForm8 popup_;

    bool WaitHidden() {
        return QTest::qWaitFor([this] { return !popup_.isVisible(); }, 5000);
    }
};

TEST_F(PopupTest, StartsHiddenFramelessAndOnTop) {
    EXPECT_FALSE(popup_.isVisible());
    EXPECT_EQ(popup_.size(), QSize(361, 85));
    EXPECT_TRUE(popup_.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popup_.windowFlags() & Qt::WindowStaysOnTopHint);
    // never takes the keyboard from the window the user types in
    EXPECT_TRUE(popup_.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup_.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popup_.windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_FALSE(popup_.Timer1->Enabled());
    EXPECT_EQ(popup_.Timer1->Interval(), 5000);
    EXPECT_EQ(popup_.Label3->text(), "*** Inkommande samtal ***");
    EXPECT_EQ(popup_.Label5->text(), "Namn  :");
    EXPECT_TRUE(popup_.Label1->text().isEmpty());
}

TEST_F(PopupTest, ShowsTheCallUntilTheCountdownEnds) {
    popup_.ShowForCall("**SKYDDAT**", "** SKYDDAT NUMMER **", 150);
    EXPECT_TRUE(popup_.isVisible());
    EXPECT_EQ(popup_.Label1->text(), "**SKYDDAT**");
    EXPECT_EQ(popup_.Label2->text(), "** SKYDDAT NUMMER **");
    EXPECT_TRUE(popup_.Timer1->Enabled());
    EXPECT_EQ(popup_.Timer1->Interval(), 150);
    // the labels size themselves to their texts
    EXPECT_GE(popup_.Label2->width(), popup_.Label2->fontMetrics().horizontalAdvance(popup_.Label2->text()));

    EXPECT_TRUE(WaitHidden());
    EXPECT_FALSE(popup_.Timer1->Enabled());
}

TEST_F(PopupTest, ShowingTheCallNamesItForAssistiveTools) {
    popup_.ShowForCall("046987654", "\xC5sa Lindstr\xF6m", 0);
    EXPECT_EQ(popup_.accessibleName(), QStringLiteral("Inkommande samtal: Åsa Lindström, 046987654"));
    popup_.ShowLocality("Lund                      ");
    EXPECT_EQ(popup_.accessibleName(), QStringLiteral("Inkommande samtal: Åsa Lindström, 046987654, Lund"));
    EXPECT_FALSE(popup_.hasFocus());
}

// What a widget said each time it had an event of one type: a label's text
// when painted, the pop-up's name when it came into sight (a screen reader
// asks for it then and speaks it).
class SaidAt : public QObject {
public:
    SaidAt(QWidget* widget, QEvent::Type type, std::function<QString()> said)
        : widget_(widget), type_(type), said_(std::move(said)) {
        widget_->installEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == type_) texts.append(said_());
        return false;
    }

private:
    QWidget* widget_;
    QEvent::Type type_;
    std::function<QString()> said_;
};

TEST_F(PopupTest, ComesIntoSightNamedWithItsOwnCall) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&popup_);
    ASSERT_NE(accessible, nullptr);
    // a notification: what a screen reader speaks when it comes into sight
    EXPECT_EQ(accessible->role(), QAccessible::Notification);

    SaidAt shown(&popup_, QEvent::Show, [this] { return popup_.accessibleName(); });
    struct Step {
        const char* what;
        bool closeFirst;
        const char* number;
        const char* name;
        QStringList heard;  // empty: stays in sight
    };
    const Step steps[] = {
        {"first call", false, "046987654", "\xC5sa Lindstr\xF6m",
         {QStringLiteral("Inkommande samtal: Åsa Lindström, 046987654")}},
        {"second call, the pop-up still up", false, "0812345678", "Nils Nilsson", {}},
        // never with the call before's name, which it had while hidden
        {"a call after the pop-up was closed", true, "031123456", "Anna",
         {QStringLiteral("Inkommande samtal: Anna, 031123456")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.closeFirst) {
            popup_.close();
            ASSERT_FALSE(popup_.isVisible());
        }
        popup_.ShowForCall(step.number, step.name, 0);
        EXPECT_EQ(std::exchange(shown.texts, {}), step.heard);
        ASSERT_TRUE(popup_.isVisible());
        popup_.ShowLocality("Lund");
    }
}

TEST_F(PopupTest, EscapeClosesIt) {
    popup_.ShowForCall("0812345678", "Nils Nilsson", 0);
    QTest::keyClick(&popup_, Qt::Key_Escape);
    EXPECT_FALSE(popup_.isVisible());
    EXPECT_FALSE(popup_.Timer1->Enabled());
}

TEST_F(PopupTest, NamesAreCp1252) {
    popup_.ShowForCall("0812345678", "G\xF6ran \xC5kesson", 0);
    EXPECT_EQ(popup_.Label2->text(), QStringLiteral("Göran Åkesson"));
}

TEST_F(PopupTest, ANameOrNumberIsNeverMarkup) {
    for (const QString& text : test::kMarkupNames) {
        SCOPED_TRACE(text.toStdString());
        const std::string bytes = text.toStdString();  // ASCII: the same in CP1252
        popup_.ShowForCall(bytes, bytes, 0);
        for (QLabel* label : {popup_.Label1, popup_.Label2}) {
            ASSERT_TRUE(test::MarkupWouldShow(*label, text));
            EXPECT_TRUE(test::ShowsPlainly(*label, text));
            // sized to the characters, not to what markup would make of them
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
        }
    }
}

TEST_F(PopupTest, AClickOnTheLabelsClosesItAndStopsTheCountdown) {
    popup_.ShowForCall("0812345678", "Nils Nilsson-Ekbom", 0);  // 0: until clicked
    QTest::qWait(200);
    ASSERT_TRUE(popup_.isVisible());

    const QPoint onNumber = popup_.Label1->geometry().center();
    ASSERT_EQ(popup_.childAt(onNumber), popup_.Image1);  // Image1 lies over the labels
    QTest::mouseClick(popup_.Image1, Qt::LeftButton, {}, popup_.Image1->mapFrom(&popup_, onNumber));
    EXPECT_FALSE(popup_.isVisible());
    EXPECT_FALSE(popup_.Timer1->Enabled());
}

// A second call 300 ms into a 600 ms countdown; is the pop-up still up at 800 ms?
struct SecondCallCase {
    const char* what;
    int secondCountdown;
    bool visibleAt800;
};
void PrintTo(const SecondCallCase& c, std::ostream* os) { *os << c.what; }

class PopupSecondCall : public ::testing::TestWithParam<SecondCallCase> {};

TEST_P(PopupSecondCall, RestartsTheCountdownOnlyForAnotherLength) {
    TForm8 popup;
    popup.ShowForCall("0812345678", "Nils Nilsson-Ekbom", 600);
    // Due times order the events even on a busy machine.
    bool visibleAt800 = false;
    bool checked = false;
    QTimer::singleShot(800, Qt::PreciseTimer, [&] {
        visibleAt800 = popup.isVisible();
        checked = true;
    });
    bool replaced = false;
    QTimer::singleShot(300, Qt::PreciseTimer, [&] {
        popup.ShowForCall("031123456", "Anna", GetParam().secondCountdown);
        replaced = popup.Label1->text() == "031123456" && popup.Label2->text() == "Anna";
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, 5000));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(visibleAt800, GetParam().visibleAt800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Calls, PopupSecondCall,
                         ::testing::Values(SecondCallCase{"same_seconds", 600, false},
                                           SecondCallCase{"other_seconds", 700, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// What a label showed each time it was painted.
SaidAt PaintedTexts(QLabel* label) {
    return SaidAt(label, QEvent::Paint, [label] { return label->text(); });
}

TEST_F(PopupTest, ShowForCallPaintsTheCallBeforeItReturns) {
    // The call's texts are painted by the time ShowForCall returns, before the
    // rest of the call's steps; so also for a second call while the pop-up is up.
    SaidAt number = PaintedTexts(popup_.Label1);
    SaidAt name = PaintedTexts(popup_.Label2);
    for (const auto& [calling, caller] : {std::pair{"0812345678", "Nils Nilsson"}, std::pair{"031123456", "Anna"}}) {
        popup_.ShowForCall(calling, caller, 0);
        ASSERT_FALSE(number.texts.isEmpty()) << calling;
        EXPECT_EQ(number.texts.last(), calling);
        ASSERT_FALSE(name.texts.isEmpty()) << caller;
        EXPECT_EQ(name.texts.last(), caller);
        EXPECT_TRUE(popup_.windowHandle()->isExposed());
    }
}

TEST_F(PopupTest, ShowModalWaitsUntilTheCountdownEnds) {
    popup_.Timer1->SetInterval(150);
    popup_.Label1->setText("0123987654");
    popup_.Timer1->SetEnabled(true);
    bool visibleWhileModal = false;
    QString named;
    QTimer::singleShot(50, [&] {
        visibleWhileModal = popup_.isVisible() && popup_.isModal();
        named = popup_.accessibleName();
    });
    popup_.ShowModal();
    EXPECT_TRUE(visibleWhileModal);
    EXPECT_TRUE(named.contains(QStringLiteral("0123987654"))) << named.toStdString();
    EXPECT_FALSE(popup_.isVisible());
    EXPECT_FALSE(popup_.isModal());
}

TEST_F(PopupTest, ShowModalWhileShownForACallIsRefusedAndItStaysUp) {
    popup_.ShowForCall("0812345678", "Nils Nilsson-Ekbom", 0);
    try {
        popup_.ShowModal();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
    }
    EXPECT_TRUE(popup_.isVisible());

    RunGuarded([this] { popup_.ShowModal(); });
    EXPECT_EQ(MessageBoxSeam::TakeErrors(), QStringList({"Cannot make a visible window modal"}));
    popup_.Image1Click();
    EXPECT_FALSE(popup_.isVisible());
}

}  // namespace
}  // namespace ringlova
