// The log viewer's search strip, "Senaste först", export, row actions and
// statistics, over a real ringlova.log in a temporary working directory.
#include "core/call_log_file.h"
#include "namebase/name_base_file.h"
#include "settings/viewer_settings.h"
#include "tests/support/call_history_log.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "ui/add_entry_dialog.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/namebase_window.h"
#include "ui/parts/log_list.h"
#include "ui/parts/message_box.h"
#include "ui/statistics_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

// The index of a line here is the row number the tests below use. Row 1 and row 5 are two calls
// from the same number, row 3 is a withheld one and row 6 has an 8-digit number.
const std::vector<std::string> kLines = test::HistoryLines();

// Members are built in declaration order and destroyed in reverse: the temporary directory and the
// message recording exist before the viewer and outlive it.
class LogViewerSearchTest : public ::testing::Test {
protected:
    LogViewerSearchTest() {
        dir_.Write(kCallLogFile, test::HistoryLogBytes());
        viewer_.SetClock(clock_);
    }

    // The rows shown, as the log's row numbers (which line of the file each is).
    std::vector<int> ShownRows() const {
        std::vector<int> rows;
        for (int row = 0; row < viewer_.Shown(); ++row) {
            const std::string line = viewer_.Memo2Rows->Row(row).toLatin1().toStdString();
            int found = -1;
            for (std::size_t i = 0; i < kLines.size(); ++i) {
                if (kLines[i] == line) found = static_cast<int>(i);
            }
            rows.push_back(found);
        }
        return rows;
    }

    // Applies the filter directly, so that the tests do not depend on when typing in the field
    // would do it.
    void Search(const QString& text) {
        viewer_.Search->setText(text);
        viewer_.ApplyFilter();
    }

    test::TempWorkDir dir_;
    MessageBoxSeam::ScopedRecording recording_;
    // A Tuesday. The periods and the last day of the statistics are reckoned from it, not from the
    // day the tests run.
    test::FixedClock clock_{{2026, 12, 22, 10, 0, 0}};
    TForm7 viewer_;
};

// What is set in the strip and what must come of it. `rows` are log row numbers in the order
// shown; `matches` is the text of the match label, empty when nothing is filtered.
struct StripCase {
    const char* what;
    QString text;
    int period;  // LogFilter::Period
    bool withheld;
    bool unknown;
    std::vector<int> rows;
    QString matches;
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.what; }

// The fixture is a ::testing::Test already, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LogViewerStrip : public LogViewerSearchTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(LogViewerStrip, ShowsTheMatchesAndTheirNumberAndTheCaptionCountsAll) {
    const StripCase& c = GetParam();
    viewer_.RefreshViewer();
    viewer_.WithheldOnly->setChecked(c.withheld);
    viewer_.NotInNameBase->setChecked(c.unknown);
    viewer_.Period->setCurrentIndex(c.period);
    // Last, because the filter it applies takes in the boxes and the period set above as well as
    // the text.
    Search(c.text);
    EXPECT_EQ(ShownRows(), c.rows);
    EXPECT_EQ(viewer_.Matches->text(), c.matches);
    EXPECT_EQ(viewer_.windowTitle(), "Ringlova Loggfil. Antal loggningar: 8 st");
}

// The clock's day is Tuesday 22 December, so "this week" starts on Monday the 21st: rows 4 and 5
// are in, row 3 of Sunday the 20th is out. Row 5 came at 14:05, after the clock's 10:00, and still
// counts as today. A hyphen in a number is ignored, so "08-1234" finds 0812345678. The withheld
// row 3 does not count as missing from the name base.
INSTANTIATE_TEST_SUITE_P(
    Strip, LogViewerStrip,
    ::testing::Values(
        StripCase{"nothing_chosen", "", 0, false, false, {0, 1, 2, 3, 4, 5, 6, 7}, ""},
        StripCase{"swedish_name_in_upper_case", QStringLiteral("GÖRAN ÅK"), 0, false, false, {4}, "1 träff"},
        StripCase{"accented_name_in_lower_case", QStringLiteral("émile"), 0, false, false, {0}, "1 träff"},
        StripCase{"number_with_a_hyphen", QStringLiteral("08-1234"), 0, false, false, {1, 5}, "2 träffar"},
        StripCase{"this_month", "", 3, false, false, {2, 3, 4, 5, 6}, "5 träffar"},
        StripCase{"today_and_a_name", QStringLiteral("nils"), 1, false, false, {5}, "1 träff"},
        StripCase{"this_week", "", 2, false, false, {4, 5}, "2 träffar"},
        StripCase{"withheld", "", 0, true, false, {3}, "1 träff"},
        StripCase{"not_in_the_name_base", "", 0, false, true, {2}, "1 träff"},
        StripCase{"nothing_found", QStringLiteral("Zacharias"), 0, false, false, {}, "0 träffar"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LogViewerSearchTest, ADateRangeUsesTheTwoDays) {
    viewer_.RefreshViewer();
    EXPECT_FALSE(viewer_.FromDate->isEnabled());
    viewer_.FromDate->setDate(QDate(2026, 11, 30));
    viewer_.ToDate->setDate(QDate(2026, 12, 20));
    viewer_.Period->setCurrentIndex(4);  // "Mellan dagarna": applied at once
    EXPECT_TRUE(viewer_.FromDate->isEnabled());
    // Both end days belong to the range: row 1 is from 30 November and row 3 from 20 December.
    EXPECT_EQ(ShownRows(), (std::vector<int>{1, 2, 3}));
    // With the range chosen, a changed date filters again by itself. Row 2, from 1 December, is
    // now on the last day and stays.
    viewer_.ToDate->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(ShownRows(), (std::vector<int>{1, 2}));
}

TEST_F(LogViewerSearchTest, CallsThatComeWhileSearchingAreSearchedToo) {
    viewer_.RefreshViewer();
    Search(QStringLiteral("nils"));
    ASSERT_EQ(ShownRows(), (std::vector<int>{1, 5}));
    AppendLogLine(kLines[4]);  // Göran: not shown
    AppendLogLine(kLines[5]);  // Nils: shown
    viewer_.RefreshViewer();
    // The two matches from before and the new call from Nils. Count below is the whole log, 8 + 2
    // lines, whatever the filter hides.
    EXPECT_EQ(viewer_.Shown(), 3);
    EXPECT_EQ(viewer_.Matches->text(), "3 träffar");
    EXPECT_EQ(viewer_.Count(), 10);
    Search("");
    EXPECT_EQ(viewer_.Shown(), 10);
    EXPECT_EQ(viewer_.Matches->text(), "");
}

TEST_F(LogViewerSearchTest, NewestFirstIsRememberedAndACallComesInRowOne) {
    viewer_.RefreshViewer();
    EXPECT_FALSE(viewer_.NewestFirst->isChecked());
    EXPECT_EQ(ShownRows().front(), 0);  // the designed order: the oldest first

    viewer_.NewestFirst->click();
    EXPECT_EQ(ShownRows(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
    // The choice is written at the click, not when the viewer closes.
    EXPECT_EQ(dir_.Read(kViewerSettingsFile), "[viewer]\nnewest_first = 1\n");

    AppendLogLine(kLines[4]);
    viewer_.RefreshViewer();
    // The new call is put in above the others, and the view stays at the top to show it.
    EXPECT_EQ(viewer_.Memo2->FirstVisibleRow(), 0);
    EXPECT_EQ(ShownRows().front(), 4);  // what just came in
    EXPECT_EQ(viewer_.Shown(), 9);

    Search(QStringLiteral("nils"));
    EXPECT_EQ(ShownRows(), (std::vector<int>{5, 1}));

    // A viewer of the next run reads the choice at its first refresh.
    TForm7 next;
    next.RefreshViewer();
    EXPECT_TRUE(next.NewestFirst->isChecked());
    // The new viewer has the order as well as the tick: the line appended last stands in its first
    // row.
    EXPECT_EQ(next.Memo2Rows->Row(0).toLatin1().toStdString(), kLines[4]);

    viewer_.NewestFirst->click();
    EXPECT_EQ(dir_.Read(kViewerSettingsFile), "[viewer]\nnewest_first = 0\n");
    // The search for "nils" is still in force, so turning the order round gives the same two rows
    // the other way.
    EXPECT_EQ(ShownRows(), (std::vector<int>{1, 5}));
}

TEST_F(LogViewerSearchTest, ExportWritesTheRowsShownInTheirOrder) {
    viewer_.RefreshViewer();
    viewer_.NewestFirst->click();
    Search(QStringLiteral("nils"));
    QString asked;
    // Stands in for the file dialog, which would wait for a user. It is set for the whole process,
    // hence the reset after the click.
    LogViewerSeam::SetSaveFileChooser([](QWidget&) { return QStringLiteral("nils åt.csv"); });
    viewer_.Exportera->click();
    LogViewerSeam::SetSaveFileChooser({});
    // Search and order both carry over: row 5 comes before row 1 and the other six calls are left
    // out. The file on disk has a UTF-8 name, and its lines end in CR LF.
    EXPECT_EQ(dir_.Read("nils \xC3\xA5t.csv"), "nummer,datum,tid,namn,ort\r\n"
                                                "0812345678,2026-12-22,14:05,Nils Nilsson-Ekbom,Stockholm\r\n"
                                                "0812345678,2026-11-30,10:30,Nils N,Stockholm\r\n");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(LogViewerSearchTest, AFailedExportIsReportedAndACancelledOneWritesNothing) {
    viewer_.RefreshViewer();
    // An empty name is what a cancelled dialog gives. It must not count as a failure: the single
    // error expected below belongs to the second export.
    LogViewerSeam::SetSaveFileChooser([](QWidget&) { return QString(); });
    viewer_.Exportera->click();
    LogViewerSeam::SetSaveFileChooser([](QWidget&) { return QStringLiteral("saknas/ut.csv"); });
    viewer_.Exportera->click();
    LogViewerSeam::SetSaveFileChooser({});
    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    // The rows go to a .tmp file beside the target first, so that is the name in the error when
    // the directory does not exist.
    EXPECT_EQ(errors[0], "kan inte skapa saknas/ut.csv.tmp: No such file or directory");
}

class LogViewerRowTest : public LogViewerSearchTest {
protected:
    LogViewerRowTest() {
        // The viewer reaches the add dialog through the shared Forms() table, so the dialog has to
        // be entered there before a row action is used.
        Forms().Form13 = &add_;
        viewer_.RefreshViewer();
    }
    // Runs before `add_` is destroyed, so the shared table does not keep a pointer to a dialog
    // that is gone.
    ~LogViewerRowTest() override { Forms() = {}; }

    // The row's actions as its context menu shows them: "Lägg till..." and "Spärra".
    std::vector<QAction*> Actions(QMenu& menu, int row) {
        // The actions are appended to the menu given, so each row needs a fresh menu. The returned
        // pointers are good for as long as that menu lives.
        viewer_.AddRowActions(menu, row);
        const QList<QAction*> all = menu.actions();
        return {all.begin(), all.end()};
    }

    TForm13 add_;
};

TEST_F(LogViewerRowTest, AWithheldRowCanNeitherBeAddedNorBlocked) {
    QMenu menu;
    const std::vector<QAction*> actions = Actions(menu, 3);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->text(), "&Lägg till i namnbasen...");
    EXPECT_EQ(actions[1]->text(), "S&pärra");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[1]->toolTip(), "Ett skyddat nummer kan inte spärras");

    QMenu other;
    for (QAction* action : Actions(other, 5)) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(LogViewerRowTest, SparraGivesTheCallerTheRejectFlag) {
    viewer_.SparraClick(2);  // "**** Inget namn ****": not a name to keep
    viewer_.SparraClick(6);  // an 8-digit number: its blank kept, as calls look it up
    const NumberLookup unknown = FindByNumber("0701234567");
    EXPECT_TRUE(unknown.found);
    EXPECT_TRUE(unknown.ignore);
    // The placeholder for a missing name is not stored; the entry gets this text instead. Below
    // ui/ names are CP1252 bytes, hence \xE4.
    EXPECT_EQ(unknown.name, "Sp\xE4rrat nummer");
    const NumberLookup eight = FindByNumber("12345678 ");
    EXPECT_TRUE(eight.ignore);
    EXPECT_EQ(eight.name, "Dubbel, \"Citat\"");
    viewer_.SparraClick(3);  // withheld: nothing
    // Rows 2 and 6 gave one entry each, the withheld row none.
    EXPECT_EQ(ReadEntries().size(), 2u);

    // The menu of a blocked caller's row says so.
    QMenu menu;
    const std::vector<QAction*> actions = Actions(menu, 6);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[0]->toolTip(), "Numret finns redan i namnbasen");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[1]->toolTip(), QStringLiteral("Numret är redan spärrat"));
}

TEST_F(LogViewerRowTest, AddOpensTheAddDialogWithTheNumberFilledIn) {
    QString number, name;
    // Starts as true, so the check below also fails if the dialog was never opened.
    bool okEnabled = true;
    NameBaseDialogSeam::ScopedRunner runner([&](QDialog& dialog) {
        auto& add = static_cast<TForm13&>(dialog);
        number = add.Edit1->text();
        name = add.Edit2->text();
        okEnabled = add.ok->isEnabled();
    });
    // A name left from an earlier use, which the opening has to clear.
    add_.Edit2->setText(QStringLiteral("från förra gången"));
    // Eight rows turned round: shown row 2 is log row 7 - 2 = 5.
    viewer_.NewestFirst->click();  // row 2 is now the log's row 5
    viewer_.AddToNameBaseClick(2);
    EXPECT_EQ(number, "0812345678");
    EXPECT_EQ(name, "");
    EXPECT_FALSE(okEnabled);  // a name is still wanted
}

// An entry added from a row is found by the caller's next call: an 8-digit
// number keeps the blank calls look it up with, unless the user typed another.
TEST_F(LogViewerRowTest, AnEntryAddedFromARowIsFoundByTheCallersNextCall) {
    struct Case {
        const char* what;
        QString typed;  // empty: the number as filled in
        std::string found, missing;
    };
    const Case cases[] = {
        {"as filled in", QString(), "12345678 ", "12345678"},
        {"written another way", QStringLiteral("1234-56 78"), "12345678 ", "12345678"},
        {"another number typed", QStringLiteral("031123456"), "031123456", "12345678 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that an entry from the case before cannot be found by mistake.
        dir_.Write("namnbas.dat", "");
        NameBaseDialogSeam::ScopedRunner runner([&](QDialog& dialog) {
            auto& add = static_cast<TForm13&>(dialog);
            if (!c.typed.isEmpty()) add.Edit1->setText(c.typed);
            add.Edit2->setText(QStringLiteral("Åtta Siffror"));
            add.okClick();
        });
        viewer_.AddToNameBaseClick(6);
        // "1234-56 78" comes down to the digits 12345678, the number of the row, and so keeps the
        // blank. 031123456 is another number and is stored as typed. The lookup is exact: with the
        // blank stored, the eight digits alone find nothing.
        EXPECT_EQ(FindByNumber(c.found).name, "\xC5tta Siffror");
        EXPECT_FALSE(FindByNumber(c.missing).found);
    }
}

TEST_F(LogViewerSearchTest, StatisticsShowTheCountsOfTheLog) {
    viewer_.RefreshViewer();
    viewer_.Statistik->click();
    TStatistics* stats = viewer_.Statistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->isVisible());
    EXPECT_EQ(stats->Total->text(), "Samtal i loggen: 8");

    const QList<QPointF> days = stats->PerDay->points();
    // One point for each day, those without calls included, with the clock's day last.
    ASSERT_EQ(days.size(), 30);
    const qint64 today = QDateTime(QDate(2026, 12, 22), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(static_cast<qint64>(days.back().x()), today);
    std::vector<int> perDay;
    for (const QPointF& p : days) perDay.push_back(static_cast<int>(p.y()));
    std::vector<int> want(30, 0);
    // Index 29 is 22 December, so index 7 is 22 days earlier, 30 November. Those are rows 1 to 5
    // of the log, one call a day. The other three calls fall outside the 30 days, though the total
    // above counts them.
    for (int day : {7, 8, 27, 28, 29}) want[static_cast<std::size_t>(day)] = 1;
    EXPECT_EQ(perDay, want);

    ASSERT_EQ(stats->PerHour->count(), 24);
    EXPECT_EQ(stats->PerHour->at(14), 1);
    EXPECT_EQ(stats->PerHour->at(3), 0);

    ASSERT_EQ(stats->TopList->rowCount(), 5);
    // The two calls from 0812345678 are one caller, listed under the name of the later call and
    // not as "Nils N".
    EXPECT_EQ(stats->TopList->item(0, 1)->text(), "Nils Nilsson-Ekbom");
    EXPECT_EQ(stats->TopList->item(0, 2)->text(), "0812345678");
    EXPECT_EQ(stats->TopList->item(0, 3)->text(), "2");
    EXPECT_EQ(stats->TopList->item(2, 1)->text(), QStringLiteral("Göran Åkesson"));
    ASSERT_EQ(stats->Top->count(), 5);
    // The bars run the other way from the table: bar 4 belongs to table row 0 and bar 0 to table
    // row 4.
    EXPECT_EQ(stats->Top->at(4), 2);  // the first caller, drawn on top
    EXPECT_EQ(stats->Top->at(0), 1);

    stats->DaysChoice->setCurrentIndex(1);
    EXPECT_EQ(stats->PerDay->points().size(), 90);

    // A call that came since is counted when the window is active again.
    AppendLogLine(kLines[5]);
    viewer_.RefreshViewer();
    QEvent activate(QEvent::WindowActivate);
    // The first may stand for the activation of being shown, which was counted already.
    QCoreApplication::sendEvent(stats, &activate);
    // This one has to make the window count again. The total goes from 8 to 9, and the first
    // caller's calls from 2 to 3.
    QCoreApplication::sendEvent(stats, &activate);
    EXPECT_EQ(stats->Total->text(), "Samtal i loggen: 9");
    EXPECT_EQ(stats->TopList->item(0, 3)->text(), "3");
    stats->close();
}

}  // namespace
}  // namespace ringlova
