// The log viewer over a real ringlova.log in a temporary working directory.
#include "common/text_file.h"
#include "core/call_log_file.h"
#include "tests/support/file_edits.h"
#include "tests/support/temp_dir.h"
#include "ui/log_viewer.h"
#include "ui/parts/log_list.h"
#include "ui/parts/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace ringlova {
namespace {

// Runs the log viewer against real bytes on disk and checks what a user would see: rows, count,
// caption, button state and recorded message boxes. The tests share one path: write the log, call
// RefreshViewer or send a window activation, then compare. Two parameterized suites cover the
// variants: one loads a single file content, the other changes the file between refreshes and also
// compares the result with a viewer that reads it from scratch. The caption follows the last
// refresh, so after the log is cleared it keeps the old count until the next one.
const std::string kLine1 = "0812345678   14:05   97-03-21   Nils Nilsson-Ekbom    Stockholm                 ";
// The bytes above 0x7F are single-byte characters, F6 for ö and C5 for Å. Each sample line is 80
// bytes long, in columns of 13, 8, 11, 22 and 26, and cases that overwrite one line with another
// rely on the equal lengths.
const std::string kLine2 = "031123456    09:12   97-03-22   G\xF6ran \xC5kesson         G\xF6teborg                  ";
const std::string kLine3 = "**SKYDDAT**  23:59   97-03-23   ** SKYDDAT NUMMER **  ******* Ok\xE4nd ort ******* ";

// The first line is plain ASCII, so converting it as Latin-1 changes nothing; the other two are
// spelled out so that the expected text does not come from a conversion like the one under test.
const QString kShown1 = QString::fromLatin1(kLine1.c_str());
const QString kShown2 = QStringLiteral("031123456    09:12   97-03-22   Göran Åkesson         Göteborg                  ");
const QString kShown3 = QStringLiteral("**SKYDDAT**  23:59   97-03-23   ** SKYDDAT NUMMER **  ******* Okänd ort ******* ");
const QString kEmptyCaption = QStringLiteral("Ringlova Loggfil. Antal loggningar: 0 st");

// Members are built in this order and destroyed in reverse. The working directory must be in place
// before the viewer exists and outlive it, because the tests reach the log by its relative name,
// and the recording must cover the viewer's whole life so that a message box cannot stop a test.
class LogViewerTest : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
    MessageBoxSeam::ScopedRecording recording_;
    TForm7 viewer_;

    void WriteLog(const std::string& bytes) { dir_.Write(kCallLogFile, bytes); }
    QString Caption() const { return viewer_.windowTitle(); }
    // The rows of the list, as drawn, one line each.
    QString Shown() const {
        // An empty list and a list with one empty row both join to an empty string, so a test that
        // must tell them apart also needs Count().
        QStringList rows;
        for (int row = 0; row < viewer_.Memo2Rows->rowCount(); ++row) rows << viewer_.Memo2Rows->Row(row);
        return rows.join(QLatin1Char('\n'));
    }
};

TEST_F(LogViewerTest, TaBortLooksDisabledWhenDisabled) {
    // Black text for every state would make the disabled button look enabled.
    const QPalette& palette = viewer_.tabort->palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText), palette.color(QPalette::Active, QPalette::ButtonText));
    // The palette only says which colours are set. Drawing the button in both states shows that
    // the difference reaches the screen.
    viewer_.tabort->setEnabled(false);
    const QImage disabled = viewer_.tabort->grab().toImage();
    viewer_.tabort->setEnabled(true);
    EXPECT_NE(viewer_.tabort->grab().toImage(), disabled);
}

TEST_F(LogViewerTest, StartsWithItsCreationCaptionAndTaBortDisabled) {
    EXPECT_EQ(Caption(), "Ringlova Loggfil");
    // The designed window of 680 by 272, with the search strip below it.
    EXPECT_EQ(viewer_.width(), 680);
    EXPECT_GT(viewer_.height(), 272);
    // These controls must end within the first 272 pixels, which leaves the extra height checked
    // above to the search strip.
    for (QWidget* designed : std::initializer_list<QWidget*>{viewer_.StatusBar1, viewer_.Memo2, viewer_.Label1,
                                                             viewer_.tabort, viewer_.Button1}) {
        EXPECT_LE(designed->geometry().bottom(), 272) << designed->metaObject()->className();
    }
    EXPECT_FALSE(viewer_.tabort->isEnabled());
    EXPECT_EQ(viewer_.tabort->text(), "&Ta bort");
    EXPECT_EQ(viewer_.Memo2->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A refresh creates a missing log, so the absence of the file proves that none has run.
    EXPECT_FALSE(dir_.Exists(kCallLogFile));  // nothing is read before the first refresh
}

TEST_F(LogViewerTest, EscapeClosesIt) {
    viewer_.show();
    viewer_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer_));
    QTest::keyClick(&viewer_, Qt::Key_Escape);
    EXPECT_FALSE(viewer_.isVisible());
}

TEST_F(LogViewerTest, ListIsWideEnoughForAWholeLogLine) {
    viewer_.show();
    // A log line has 80 characters. Measuring 80 wide letters gives a bound that holds even if the
    // font is not fixed-width, and the viewport width already leaves out the frame and the scroll
    // bar.
    const QFontMetrics metrics(viewer_.Memo2->font());
    EXPECT_TRUE(metrics.horizontalAdvance(QString(80, QLatin1Char('W'))) <= viewer_.Memo2->viewport()->width())
        << metrics.horizontalAdvance(QString(80, QLatin1Char('W'))) << " > " << viewer_.Memo2->viewport()->width();
}

// The count and the caption are separate expectations because they can differ: a log whose first
// line is empty has three lines but is captioned as 0. The name also becomes the test's suffix, so
// it must be unique and hold only letters, digits and underscores.
struct ContentCase {
    const char* what;
    std::string bytes;
    int count;
    QString caption;
    bool tabortEnabled;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on failure;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

class LogViewerContent : public LogViewerTest, public ::testing::WithParamInterface<ContentCase> {};

// Each case gets a new viewer whose button starts disabled, so an expected false means that the
// refresh did not enable it.
TEST_P(LogViewerContent, CaptionCountAndTaBort) {
    const ContentCase& c = GetParam();
    WriteLog(c.bytes);
    viewer_.RefreshViewer();
    EXPECT_EQ(viewer_.Count(), c.count);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(viewer_.tabort->isEnabled(), c.tabortEnabled);
}

// A last line without a line end still counts. An empty first line makes the caption say 0 and
// leaves the button disabled although Count() is 3. The byte 0x1A ends the log: the line after it
// is on disk but not counted, which gives 1.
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

// F6 and C5 are not valid UTF-8 here, so a UTF-8 reading would lose the ö and Å that this row must
// show.
TEST_F(LogViewerTest, ShowsTheLinesAsCp1252) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n");
    viewer_.RefreshViewer();
    const QStringList rows = Shown().split('\n');
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], kShown2);
}

// The button's state depends on history: an empty log leaves it disabled in a new viewer, but here
// the earlier one-line log has enabled it and the later empty one does not take that back.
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

// Ways another writer (or the program itself) changes the log between two
// refreshes, each seen by the next refresh however soon it comes.
void RenameOver(const std::string& bytes) {  // a new file put in its place
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the rename.
        std::ofstream("other.log", std::ios::binary) << bytes;
    }
    // The rename replaces the existing log in one step, so the name now leads to a different file,
    // unlike the in-place cases, which keep the file and change its bytes.
    std::filesystem::rename("other.log", kCallLogFile);
}

// Writes the bytes just as given, so a case can stop in the middle of a line or between \r and \n,
// which AppendLogLine with its whole lines cannot do.
void Append(const std::string& bytes) { AppendToFile(kCallLogFile, bytes); }

// The change is stored when the tests are registered and runs later inside the fixture's working
// directory, so it must use relative paths and capture nothing from a test. The number of rows is
// also the expected Count().
struct ChangeCase {
    const char* what;
    std::string before;
    std::function<void()> change;
    QStringList rows;
    QString caption;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

QString Counted(int n) { return QStringLiteral("Ringlova Loggfil. Antal loggningar: %1 st").arg(n); }

class LogViewerChange : public LogViewerTest, public ::testing::WithParamInterface<ChangeCase> {};

// The unchanged refresh before the change makes sure that the viewer already holds an index and
// drawn rows, so the last refresh has to notice the change instead of loading for the first time.
TEST_P(LogViewerChange, ListAndCountFollow) {
    const ChangeCase& c = GetParam();
    WriteLog(c.before);
    viewer_.show();
    viewer_.RefreshViewer();
    QTest::qWait(0);  // drawn: the rows shown are those of the old file
    viewer_.RefreshViewer();
    c.change();
    viewer_.RefreshViewer();
    EXPECT_EQ(Shown(), c.rows.join(QLatin1Char('\n')));
    EXPECT_EQ(viewer_.Count(), c.rows.size());
    EXPECT_EQ(Caption(), c.caption);

    // What a refresh built bit by bit is what a fresh viewer reads at once.
    TForm7 fresh;
    // The new viewer has no earlier state to build on, so a difference here points to rows left
    // over or missed by the step-by-step refresh.
    fresh.RefreshViewer();
    EXPECT_EQ(fresh.Count(), viewer_.Count());
    for (int row = 0; row < c.rows.size(); ++row) EXPECT_EQ(fresh.Memo2Rows->Row(row), c.rows[row]) << row;
}

// A std::string rather than a literal, so that it can be joined with + to a literal on either
// side.
const std::string kEnd = "\r\n";

// A \r ends a line and takes a directly following \n with it, even when the two arrive in separate
// writes. A lone \n ends nothing and shows as a space, so "two\nstill two" is one row and
// "\nthree" becomes " three". The same-size case writes 80 bytes over the first 80 of 164, so
// neither length nor time gives the change away. The longer replacements must not pass for
// appended text, even when the first line is the same.
INSTANTIATE_TEST_SUITE_P(
    Changes, LogViewerChange,
    ::testing::Values(
        ChangeCase{.what = "grows",
                   .before = kLine1 + kEnd,
                   .change = [] { AppendLogLine(kLine3); },
                   .rows = {kShown1, kShown3},
                   .caption = Counted(2)},
        ChangeCase{.what = "grows_from_empty",
                   .before = "",
                   .change = [] { AppendLogLine(kLine2); AppendLogLine(kLine3); },
                   .rows = {kShown2, kShown3},
                   .caption = Counted(2)},
        ChangeCase{.what = "last_line_continued",
                   .before = kLine1 + kEnd + "0812",
                   .change = [] { Append("34\r\n"); },
                   .rows = {kShown1, QStringLiteral("081234")},
                   .caption = Counted(2)},
        ChangeCase{.what = "line_end_split_between_writes",
                   .before = kLine1 + "\r",
                   .change = [] { Append("\n" + kLine2 + kEnd); },
                   .rows = {kShown1, kShown2},
                   .caption = Counted(2)},
        ChangeCase{.what = "emptied",
                   .before = kLine1 + kEnd + kLine2 + kEnd,
                   .change = [] { ClearLog(); },
                   .rows = {},
                   .caption = kEmptyCaption},
        ChangeCase{.what = "replaced_shorter_in_place",
                   .before = kLine1 + kEnd + kLine2 + kEnd,
                   .change = [] { test::WriteInPlace(kCallLogFile, kLine3 + kEnd); },
                   .rows = {kShown3},
                   .caption = Counted(1)},
        ChangeCase{.what = "replaced_longer_in_place",
                   .before = kLine1 + kEnd,
                   .change = [] { test::WriteInPlace(kCallLogFile, kLine2 + kEnd + kLine3 + kEnd); },
                   .rows = {kShown2, kShown3},
                   .caption = Counted(2)},
        ChangeCase{.what = "replaced_shorter_by_rename",
                   .before = kLine1 + kEnd + kLine2 + kEnd,
                   .change = [] { RenameOver(kLine3 + kEnd); },
                   .rows = {kShown3},
                   .caption = Counted(1)},
        ChangeCase{.what = "replaced_longer_by_rename",
                   .before = kLine1 + kEnd,
                   .change = [] { RenameOver(kLine1 + kEnd + kLine3 + kEnd); },
                   .rows = {kShown1, kShown3},
                   .caption = Counted(2)},
        ChangeCase{.what = "same_size_same_second_in_place",
                   .before = kLine1 + kEnd + kLine2 + kEnd,
                   .change = [] { test::OverwriteKeepingTheTime(kCallLogFile, kLine3); },
                   .rows = {kShown3, kShown2},
                   .caption = Counted(2)},
        ChangeCase{.what = "end_of_file_byte_appended",
                   .before = kLine1 + kEnd,
                   .change = [] { Append("\x1A" + kLine2 + kEnd); },
                   .rows = {kShown1},
                   .caption = Counted(1)},
        ChangeCase{.what = "grows_after_end_of_file_byte",
                   .before = kLine1 + kEnd + "\x1A",
                   .change = [] { AppendLogLine(kLine2); },
                   .rows = {kShown1},
                   .caption = Counted(1)},
        ChangeCase{.what = "cr_only_and_lone_lf_lines",
                   .before = kLine1 + kEnd,
                   .change = [] { Append("one\rtwo\nstill two\r\n\nthree\r"); },
                   .rows = {kShown1, QStringLiteral("one"), QStringLiteral("two still two"), QStringLiteral(" three")},
                   .caption = Counted(4)},
        ChangeCase{.what = "first_line_emptied_in_place",
                   .before = kLine1 + kEnd + kLine2 + kEnd,
                   .change = [] { test::WriteInPlace(kCallLogFile, kEnd + kLine2 + kEnd); },
                   .rows = {QString(), kShown2},
                   .caption = kEmptyCaption},
        ChangeCase{.what = "deleted",
                   .before = kLine1 + kEnd,
                   .change = [] { std::filesystem::remove(kCallLogFile); },
                   .rows = {},
                   .caption = kEmptyCaption}),
    [](const auto& info) { return std::string(info.param.what); });

// The index a worker builds at start-up is what the first refresh shows, with
// whatever was written meanwhile; a worker's failed read is that refresh's error.
TEST_F(LogViewerTest, TheIndexPreparedAtStartUpIsTakenWithWhatCameSince) {
    WriteLog(kLine1 + kEnd + kLine2 + kEnd);
    // The worker may see two lines or three, depending on timing. The refresh must end with
    // exactly three either way, with the added line neither lost nor doubled.
    viewer_.PrepareInBackground();
    AppendLogLine(kLine3);  // before, during or after the worker's read
    viewer_.RefreshViewer();
    EXPECT_EQ(Shown(), kShown1 + "\n" + kShown2 + "\n" + kShown3);
    EXPECT_EQ(Caption(), Counted(3));
}

TEST_F(LogViewerTest, APreparedIndexThatFailedIsReportedByTheRefresh) {
    // A directory under the log's name makes reading it as a file fail.
    std::filesystem::create_directory(kCallLogFile);
    viewer_.PrepareInBackground();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer_, &activate);
    // Events sent this way are handled before the call returns, so the error is already recorded.
    // Exactly one is expected, although both the worker and the refresh deal with the same bad
    // path.
    ASSERT_EQ(MessageBoxSeam::TakeErrors().size(), 1);

    std::filesystem::remove(kCallLogFile);
    WriteLog(kLine1 + kEnd);
    // The failed index must not be kept: this refresh has to read the file that now stands there.
    viewer_.RefreshViewer();
    EXPECT_EQ(Caption(), Counted(1));
}

TEST_F(LogViewerTest, ACallWhileOpenRaisesTheCount) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n");
    viewer_.show();
    viewer_.RefreshViewer();
    ASSERT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 2 st");
    AppendLogLine(kLine3);
    viewer_.RefreshViewer();
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 3 st");
    EXPECT_EQ(viewer_.Memo2Rows->Row(2), kShown3);
}

TEST_F(LogViewerTest, EveryRefreshReturnsToTheFirstLine) {
    std::string bytes;
    // 200 rows are more than the window can show, so the list has somewhere to scroll.
    for (int i = 0; i < 200; ++i) bytes += kLine1 + "\r\n";
    WriteLog(bytes);
    viewer_.show();
    viewer_.RefreshViewer();
    QScrollBar* bar = viewer_.Memo2->verticalScrollBar();
    viewer_.Memo2->setFocus();
    // Shift+End moves to the last row and selects the rows on the way, which sets up both the
    // scroll position and the selection that the refresh must undo. The two assertions below
    // confirm that setup.
    QTest::keyClick(viewer_.Memo2, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_GT(bar->value(), 0);
    ASSERT_TRUE(viewer_.Memo2->selectionModel()->hasSelection());

    // Even when there is nothing new to load, the refresh must still reset position and selection.
    viewer_.RefreshViewer();  // the file has not changed
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(viewer_.Memo2->currentIndex().row(), 0);
    EXPECT_FALSE(viewer_.Memo2->selectionModel()->hasSelection());
}

// Rows are picked as in any list and copied one line each, in file order.
TEST_F(LogViewerTest, PickedRowsAreCopied) {
    WriteLog(kLine1 + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n");
    viewer_.show();
    viewer_.RefreshViewer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    TLogListView& list = *viewer_.Memo2;
    const int rowHeight = list.RowHeight();
    // Rows are numbered from 0, so 2 * rowHeight + 2 lies two pixels inside the third row. The
    // third row is picked before the first, to show that the copy follows file order and not the
    // order of the clicks. Each copied row ends in a line feed, the last one included.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 2 * rowHeight + 2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(20, 2));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kShown1 + "\n" + kShown3 + "\n");

    // A plain click drops the earlier selection and sets the anchor on the first row; the Shift
    // click then extends it to the second.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, rowHeight + 2));
    EXPECT_EQ(list.SelectedText(), kShown1 + "\n" + kShown2 + "\n");
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list.SelectedText(), kShown1 + "\n" + kShown2 + "\n" + kShown3 + "\n");
}

TEST_F(LogViewerTest, ActivationRefreshes) {
    WriteLog(kLine1 + "\r\n");
    // Sending the event directly avoids depending on the window system to give the test focus, and
    // the viewer need not even be visible.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&viewer_, &activate);
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 1 st");
}

TEST_F(LogViewerTest, AnsweringNoChangesNothing) {
    WriteLog(kLine1 + "\r\n");
    viewer_.RefreshViewer();
    // The answer must be set before the click, because the question is asked and answered while
    // the click is being handled. The refresh above is needed too, since a disabled button ignores
    // clicks.
    MessageBoxSeam::SetNextAnswer(MsgAnswer::No);
    QTest::mouseClick(viewer_.tabort, Qt::LeftButton);
    EXPECT_EQ(MessageBoxSeam::TakeQuestions(),
              QStringList({QStringLiteral("Är du säker på att du vill rensa loggfilen?")}));
    EXPECT_EQ(dir_.Read(kCallLogFile), kLine1 + "\r\n");
    EXPECT_EQ(Shown(), kShown1);
    EXPECT_TRUE(viewer_.tabort->isEnabled());
}

// Clearing empties the file instead of deleting it, and it disables the button, which a refresh
// does not do. The caption still says 2 here because only the refresh that follows sets it to 0.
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
    ASSERT_EQ(Shown(), kShown1);  // the rows as drawn
    std::filesystem::remove(kCallLogFile);
    // With a directory in the log's place, both the refresh and the later attempt to empty the log
    // fail, so one setup serves both halves of the test.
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
    // The earlier TakeErrors call has already removed the refresh error, so this one comes from
    // the failed clearing. Rows and button must stay, since nothing was emptied.
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    EXPECT_EQ(Shown(), kShown1);
    EXPECT_TRUE(viewer_.tabort->isEnabled());

    std::filesystem::remove(kCallLogFile);  // readable again: the next refresh loads afresh
    // The path is now free, so the refresh creates an empty log and the caption falls to 0 instead
    // of keeping the old 1.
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
    // Recorded boxes never take the focus, so the test sends the returning activation itself. Only
    // this one activation is skipped.
    QApplication::sendEvent(&viewer_, &activate);  // the focus back from the box
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());

    std::filesystem::remove(kCallLogFile);
    WriteLog(kLine1 + "\r\n");
    // The caption matters here as well as the missing error: a viewer that went on skipping
    // activations would also be silent, but it would not show the count of 1.
    QApplication::sendEvent(&viewer_, &activate);  // the next activation refreshes again
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    EXPECT_EQ(Caption(), "Ringlova Loggfil. Antal loggningar: 1 st");
}

// The viewer is a member of the fixture, so closing may hide it but must not delete it. The rows
// are still there after the first hiding, and the window can be shown again.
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
