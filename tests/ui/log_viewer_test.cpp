// The log viewer over a real ringlova.log in a temporary working directory.
#include "core/call_log_file.h"
#include "tests/support/temp_dir.h"
#include "ui/log_viewer.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <string>

namespace ringlova {
namespace {

const std::string kLine1 = "0812345678   14:05   97-03-21   Nils Nilsson-Ekbom    Stockholm                 ";
const std::string kLine2 = "031123456    09:12   97-03-22   G\xF6ran \xC5kesson         G\xF6teborg                  ";
const std::string kLine3 = "**SKYDDAT**  23:59   97-03-23   ** SKYDDAT NUMMER **  ******* Ok\xE4nd ort ******* ";

const QString kShown1 = QString::fromLatin1(kLine1.c_str());
const QString kShown2 = QStringLiteral("031123456    09:12   97-03-22   Göran Åkesson         Göteborg                  ");
const QString kShown3 = QStringLiteral("**SKYDDAT**  23:59   97-03-23   ** SKYDDAT NUMMER **  ******* Okänd ort ******* ");
const QString kEmptyCaption = QStringLiteral("Ringlova Loggfil. Antal loggningar: 0 st");

class LogViewerTest : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
    MessageBoxSeam::ScopedRecording recording_;
    TForm7 viewer_;

    void WriteLog(const std::string& bytes) { dir_.Write(kCallLogFile, bytes); }
    QString Caption() const { return viewer_.windowTitle(); }
    QString Shown() const { return viewer_.Memo2->toPlainText(); }
};

TEST_F(LogViewerTest, TaBortLooksDisabledWhenDisabled) {
    // Black text for every state would make the disabled button look enabled.
    const QPalette& palette = viewer_.tabort->palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText), palette.color(QPalette::Active, QPalette::ButtonText));
    viewer_.tabort->setEnabled(false);
    const QImage disabled = viewer_.tabort->grab().toImage();
    viewer_.tabort->setEnabled(true);
    EXPECT_NE(viewer_.tabort->grab().toImage(), disabled);
}

TEST_F(LogViewerTest, StartsWithItsCreationCaptionAndTaBortDisabled) {
    EXPECT_EQ(Caption(), "Ringlova Loggfil");
    EXPECT_EQ(viewer_.size(), QSize(680, 272));
    EXPECT_FALSE(viewer_.tabort->isEnabled());
    EXPECT_EQ(viewer_.tabort->text(), "&Ta bort");
    EXPECT_TRUE(viewer_.Memo2->isReadOnly());
    EXPECT_FALSE(dir_.Exists(kCallLogFile));  // nothing is read before the first refresh
}

TEST_F(LogViewerTest, ListIsWideEnoughForAWholeLogLine) {
    viewer_.show();
    const QFontMetrics metrics(viewer_.Memo2->font());
    EXPECT_TRUE(metrics.horizontalAdvance(QString(80, QLatin1Char('W'))) <= viewer_.Memo2->viewport()->width())
        << metrics.horizontalAdvance(QString(80, QLatin1Char('W'))) << " > " << viewer_.Memo2->viewport()->width();
}

struct ContentCase {
    const char* what;
    std::string bytes;
    int count;
    QString caption;
    bool tabortEnabled;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

class LogViewerContent : public LogViewerTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(LogViewerContent, CaptionCountAndTaBort) {
    const ContentCase& c = GetParam();
    WriteLog(c.bytes);
    viewer_.RefreshViewer();
    EXPECT_EQ(viewer_.Count(), c.count);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(viewer_.tabort->isEnabled(), c.tabortEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogViewerContent,
    ::testing::Values(
        ContentCase{"empty", "", 0, kEmptyCaption, false},
        ContentCase{"three_lines", kLine1 + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n", 3,
                    "Ringlova Loggfil. Antal loggningar: 3 st", true},
        ContentCase{"last_line_unended", kLine1 + "\r\n" + kLine2, 2, "Ringlova Loggfil. Antal loggningar: 2 st", true},
        ContentCase{"first_line_empty", "\r\n" + kLine1 + "\r\n" + kLine2 + "\r\n", 3, kEmptyCaption, false},
        ContentCase{"end_of_file_byte", kLine1 + "\r\n\x1A" + kLine2 + "\r\n", 1,
                    "Ringlova Loggfil. Antal loggningar: 1 st", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LogViewerTest, ShowsTheLinesAsCp1252) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n");
    viewer_.RefreshViewer();
    const QStringList rows = Shown().split('\n');
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], kShown2);
}

TEST_F(LogViewerTest, AMissingLogIsCreatedEmptyAndTaBortKeepsItsState) {
    WriteLog(kLine1 + "\r\n");
    viewer_.RefreshViewer();
    ASSERT_TRUE(viewer_.tabort->isEnabled());

    std::filesystem::remove(kCallLogFile);  // deleted while the program runs
    viewer_.RefreshViewer();
    EXPECT_TRUE(dir_.Exists(kCallLogFile));
    EXPECT_EQ(dir_.Read(kCallLogFile), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Caption(), kEmptyCaption);
    EXPECT_TRUE(viewer_.tabort->isEnabled());  // a refresh never disables it
}

// Every kind of change another writer can make is seen by the next refresh,
// however soon it comes after the last one.
struct ChangeCase {
    const char* what;
    std::string before;
    void (*change)(const test::TempWorkDir&);
    QString shown;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class LogViewerChange : public LogViewerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(LogViewerChange, IsShownByTheNextRefresh) {
    WriteLog(GetParam().before);
    viewer_.RefreshViewer();
    viewer_.RefreshViewer();  // unchanged
    GetParam().change(dir_);
    viewer_.RefreshViewer();
    EXPECT_EQ(Shown(), GetParam().shown);
    EXPECT_EQ(viewer_.Count(), GetParam().shown.isEmpty() ? 0 : GetParam().shown.count('\n') + 1);
}


INSTANTIATE_TEST_SUITE_P(
    Changes, LogViewerChange,
    ::testing::Values(
        ChangeCase{"appended", kLine1 + "\r\n", [](const test::TempWorkDir&) { AppendLogLine(kLine3); },
                   kShown1 + "\n" + kShown3},
        ChangeCase{"appended_to_empty", "",
                   [](const test::TempWorkDir&) {
                       AppendLogLine(kLine2);
                       AppendLogLine(kLine3);
                   },
                   kShown2 + "\n" + kShown3},
        ChangeCase{"rewritten_longer", kLine1 + "\r\n",
                   [](const test::TempWorkDir& d) { d.Write(kCallLogFile, kLine2 + "\r\n" + kLine3 + "\r\n"); },
                   kShown2 + "\n" + kShown3},
        ChangeCase{"same_size_in_place", kLine1 + "\r\n",
                   [](const test::TempWorkDir& d) { d.Write(kCallLogFile, kLine3 + "\r\n"); }, kShown3},
        ChangeCase{"same_size_renamed_over", kLine1 + "\r\n",
                   [](const test::TempWorkDir& d) {
                       d.Write("other.log", kLine3 + "\r\n");
                       std::filesystem::rename("other.log", kCallLogFile);
                   },
                   kShown3},
        ChangeCase{"emptied", kLine1 + "\r\n", [](const test::TempWorkDir&) { ClearLog(); }, QString()}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LogViewerTest, ACallWhileOpenRaisesTheCount) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n");
    viewer_.show();
    viewer_.RefreshViewer();
    ASSERT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 2 st");
    AppendLogLine(kLine3);
    viewer_.RefreshViewer();
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 3 st");
    EXPECT_EQ(Shown().split('\n').last(), kShown3);
}

TEST_F(LogViewerTest, EveryRefreshReturnsToTheFirstLine) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += kLine1 + "\r\n";
    WriteLog(bytes);
    viewer_.show();
    viewer_.RefreshViewer();
    QScrollBar* bar = viewer_.Memo2->verticalScrollBar();
    bar->setValue(bar->maximum());
    viewer_.Memo2->moveCursor(QTextCursor::End);
    ASSERT_GT(bar->value(), 0);

    viewer_.RefreshViewer();  // the file has not changed
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(viewer_.Memo2->textCursor().position(), 0);
}

TEST_F(LogViewerTest, ActivationRefreshes) {
    WriteLog(kLine1 + "\r\n");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer_, &activate);
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 1 st");
}

TEST_F(LogViewerTest, AnsweringNoChangesNothing) {
    WriteLog(kLine1 + "\r\n");
    viewer_.RefreshViewer();
    MessageBoxSeam::SetNextAnswer(MsgAnswer::No);
    QTest::mouseClick(viewer_.tabort, Qt::LeftButton);
    EXPECT_EQ(MessageBoxSeam::TakeQuestions(), QStringList({QStringLiteral("Är du säker på att du vill rensa loggfilen?")}));
    EXPECT_EQ(dir_.Read(kCallLogFile), kLine1 + "\r\n");
    EXPECT_EQ(Shown(), kShown1);
    EXPECT_TRUE(viewer_.tabort->isEnabled());
}

TEST_F(LogViewerTest, AnsweringYesEmptiesFileAndListAndKeepsTheCaptionTillTheNextRefresh) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n");
    viewer_.RefreshViewer();
    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    QTest::mouseClick(viewer_.tabort, Qt::LeftButton);
    EXPECT_EQ(MessageBoxSeam::TakeQuestions().size(), 1);
    EXPECT_TRUE(dir_.Exists(kCallLogFile));
    EXPECT_EQ(dir_.Read(kCallLogFile), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(viewer_.tabort->isEnabled());
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 2 st");

    viewer_.RefreshViewer();
    EXPECT_EQ(Caption(), kEmptyCaption);
    EXPECT_FALSE(viewer_.tabort->isEnabled());
}

// A log that cannot be read or emptied: the error is shown and the window stays
// as it was.
TEST_F(LogViewerTest, AnUnreadableLogIsReportedAndTheListKept) {
    WriteLog(kLine1 + "\r\n");
    viewer_.RefreshViewer();
    std::filesystem::remove(kCallLogFile);
    std::filesystem::create_directory(kCallLogFile);

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer_, &activate);
    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("ringlova.log")) << errors[0].toStdString();
    EXPECT_EQ(Shown(), kShown1);
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 1 st");

    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    QTest::mouseClick(viewer_.tabort, Qt::LeftButton);
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    EXPECT_EQ(Shown(), kShown1);
    EXPECT_TRUE(viewer_.tabort->isEnabled());

    std::filesystem::remove(kCallLogFile);  // readable again: the next refresh loads afresh
    viewer_.RefreshViewer();
    EXPECT_EQ(Caption(), kEmptyCaption);
}

// Closing the error box gives the focus back to the viewer; that activation must
// not refresh and fail again, or the box would come back each time it is closed.
TEST_F(LogViewerTest, TheActivationBackFromAnErrorBoxDoesNotShowItAgain) {
    std::filesystem::create_directory(kCallLogFile);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer_, &activate);  // the user activates the viewer
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    QApplication::sendEvent(&viewer_, &activate);  // the focus back from the box
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());

    std::filesystem::remove(kCallLogFile);
    WriteLog(kLine1 + "\r\n");
    QApplication::sendEvent(&viewer_, &activate);  // the next activation refreshes again
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 1 st");
}

TEST_F(LogViewerTest, OkAndTheCloseBoxHideTheWindowAndKeepTheList) {
    WriteLog(kLine1 + "\r\n");
    viewer_.show();
    viewer_.RefreshViewer();
    QTest::mouseClick(viewer_.Button1, Qt::LeftButton);
    EXPECT_FALSE(viewer_.isVisible());
    EXPECT_EQ(Shown(), kShown1);
    viewer_.show();
    viewer_.close();
    EXPECT_FALSE(viewer_.isVisible());
}

}  // namespace
}  // namespace ringlova
