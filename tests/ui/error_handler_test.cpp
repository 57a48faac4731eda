// The standard error handler and the two message boxes: the recorded path that
// tests use, and the real boxes with their titles, icons and buttons.
#include "common/error_report.h"
#include "common/io_error.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/message_box.h"
#include "ui/parts/notice_box.h"
#include "tests/support/plain_rendering.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <stdexcept>

namespace ringlova {
namespace {

// One way a guarded handler can end. `shown` is the full list of error texts expected from it, so
// an empty list means that no box may appear.
struct ThrowCase {
    const char* what;
    std::function<void()> handler;
    QStringList shown;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.what; }

class RunGuardedShows : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(RunGuardedShows, TheErrorTextAndReturns) {
    // Must stand before the guarded call: while it lives, error texts are collected for TakeErrors
    // instead of opening a modal box that would wait for a user.
    MessageBoxSeam::ScopedRecording recording;
    RunGuarded(GetParam().handler);  // returns: the program goes on
    EXPECT_EQ(MessageBoxSeam::TakeErrors(), GetParam().shown);
}

// `what` becomes the suffix of the test name, so it has to be unique and made of letters, digits
// and underscores. The "conversion" case expects the bare what() text of std::stoi as libstdc++
// words it. The thrown int carries no text at all, so a fixed sentence stands in for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunGuardedShows,
    ::testing::Values(
        ThrowCase{"nothing", [] {}, {}},
        // CP1252 text from below ui/ arrives as the right letters
        ThrowCase{"io_error", [] { throw IoError("kan inte l\xE4sa namnbas.dat: Is a directory"); },
                  {QStringLiteral("kan inte läsa namnbas.dat: Is a directory")}},
        ThrowCase{"conversion", [] { (void)std::stoi("tio000"); }, {QStringLiteral("stoi")}},
        ThrowCase{"not_an_exception_class", [] { throw 42; }, {QStringLiteral("Ett okänt fel inträffade")}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ErrorReporter, ShowsReportedTextsInTheSameBox) {
    MessageBoxSeam::ScopedRecording recording;
    InstallErrorReporter();
    ReportError("Har redan en com port \xF6ppnad");
    // Takes the installed reporter out again, so that tests run later in the same process do not
    // inherit it.
    SetErrorReporter({});
    EXPECT_EQ(MessageBoxSeam::TakeErrors(), QStringList({QStringLiteral("Har redan en com port öppnad")}));
}

TEST(MessageBoxSeam, ScriptedAnswerServesOneQuestionThenNo) {
    MessageBoxSeam::ScopedRecording recording;
    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    EXPECT_EQ(AskYesNo(QStringLiteral("first?")), MsgAnswer::Yes);
    // The scripted Yes was used up by the first question. Without a new SetNextAnswer the answer
    // falls back to No.
    EXPECT_EQ(AskYesNo(QStringLiteral("second?")), MsgAnswer::No);
    EXPECT_EQ(MessageBoxSeam::TakeQuestions(), QStringList({"first?", "second?"}));
    // Taking the questions also empties the record, so a second take finds nothing.
    EXPECT_TRUE(MessageBoxSeam::TakeQuestions().isEmpty());
}

// The real box: inspected and answered from a timer while it runs modally.
void WhileModal(const std::function<void(QMessageBox&)>& act) {
    // The zero timer fires first when the modal box runs its event loop, so WhileModal has to be
    // called before the call that opens the box. By then WhileModal has returned, which is why
    // `act` is captured by copy. The wait gives the box up to five seconds to become the active
    // modal widget.
    QTimer::singleShot(0, [act] {
        (void)QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                        5000);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// Compares the raw text, mnemonic ampersand included: "&Yes" matches, "Yes" does not. Gives null
// when no button matches.
QPushButton* ButtonWithText(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

TEST(AskYesNo, IsAnInformationBoxWithYesAsDefault) {
    WhileModal([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Information");
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.text(), "Vill du?");
        ASSERT_EQ(box.buttons().size(), 2);
        QPushButton* yes = ButtonWithText(box, "&Yes");
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(ButtonWithText(box, "&No"), nullptr);
        EXPECT_EQ(box.defaultButton(), yes);
        // The key goes to the box and not to a button, so the Yes returned below shows that the
        // default button was the one pressed.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(AskYesNo(QStringLiteral("Vill du?")), MsgAnswer::Yes);
}

TEST(AskYesNo, EscapeAndTheCloseBoxAnswerNo) {
    WhileModal([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(AskYesNo(QStringLiteral("Vill du?")), MsgAnswer::No);
    // The timer behind WhileModal fires once, so each question needs its own.
    WhileModal([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(AskYesNo(QStringLiteral("Vill du?")), MsgAnswer::No);
}

TEST(ShowErrorText, IsACriticalBoxWithTheProgramTitle) {
    WhileModal([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Ringlova");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.text(), QStringLiteral("kan inte läsa"));
        // Ends the box's event loop; until then the ShowErrorText call below does not return.
        box.accept();
    });
    ShowErrorText(QStringLiteral("kan inte läsa"));
}

// The label of the box that holds the text, or null.
QLabel* LabelHolding(QMessageBox& box, const QString& text) {
    // Searches by part of the text, because a label may hold more than the text asked for, such as
    // the lead-in before a later error.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text().contains(text)) return label;
    return nullptr;
}

void ExpectPlain(QMessageBox& box, const QString& text) {
    SCOPED_TRACE(text.toStdString());
    QLabel* label = LabelHolding(box, text);
    ASSERT_NE(label, nullptr);
    // Checked first because a text that looks the same with and without markup would make the next
    // check pass for nothing. Both take the label's whole text, not just the part searched for.
    ASSERT_TRUE(test::MarkupWouldShow(*label, label->text()));
    EXPECT_TRUE(test::ShowsPlainly(*label, label->text()));
}

// Error texts name files and carry the system's and the broker's words, and a
// question names an entry: every box shows them as they are.
TEST(MessageBoxes, ShowOutsideTextAsPlainText) {
    for (const QString& text : test::kMarkupNames) {
        WhileModal([text](QMessageBox& box) {
            ExpectPlain(box, text);
            box.accept();
        });
        ShowErrorText(text);
        WhileModal([text](QMessageBox& box) {
            ExpectPlain(box, text);
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        (void)AskYesNo(text);

        // The box that does not wait, and the later error counted into it.
        ShowErrorTextWithoutWaiting(text);
        // The same text is reported twice: the first stays as the main text of the box, the second
        // ends up in its informative text.
        ShowErrorTextWithoutWaiting(text);
        QTest::qWait(50);  // laid out again for its new text, as on the screen
        QMessageBox* waiting = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) waiting = box;
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->text(), text);
        ASSERT_TRUE(waiting->informativeText().endsWith(text));
        // `text` stands in both labels, so the lead-in is what picks out the informative one.
        ExpectPlain(*waiting, QStringLiteral("Det senaste:"));
        ExpectPlain(*waiting, text);
        // The search for the notice below accepts any visible message box, so this one has to be
        // gone by then.
        waiting->close();
        QApplication::processEvents();

        QWidget owner;
        TNoticeBox notice(&owner);
        notice.Show(text);
        QTest::qWait(50);
        QMessageBox* noticeBox = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) noticeBox = box;
        ASSERT_NE(noticeBox, nullptr);
        ExpectPlain(*noticeBox, text);
        // Closed before the next round, whose search for the waiting box would otherwise find this
        // one too.
        notice.Close();
    }
}

}  // namespace
}  // namespace ringlova
