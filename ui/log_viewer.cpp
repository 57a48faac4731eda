#include "ui/log_viewer.h"

#include "core/call_log_csv.h"
#include "core/call_log_file.h"
#include "core/call_pipeline.h"
#include "core/clock.h"
#include "common/io_error.h"
#include "namebase/block_caller.h"
#include "namebase/name_base_file.h"
#include "ui/add_entry_dialog.h"
#include "ui/forms.h"
#include "ui/namebase_window.h"
#include "ui/parts/contrast.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/escape_closes.h"
#include "ui/parts/log_list.h"
#include "ui/parts/message_box.h"
#include "ui/statistics_window.h"
#include "ui/text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace ringlova {

namespace {

// Black text while enabled, where black can be read on the control's ground
// (else white); a disabled control keeps the style's disabled colour, so that
// it looks disabled.
void SetTextColour(QWidget* widget, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    // The ground that matters depends on the role: fields draw Text on Base, buttons draw
    // ButtonText on Button, labels draw WindowText on Window.
    const QPalette::ColorRole ground = role == QPalette::Text         ? QPalette::Base
                                       : role == QPalette::ButtonText ? QPalette::Button
                                                                      : QPalette::Window;
    // The active ground decides the colour for both the active and the inactive group, so the text
    // keeps its colour when the window loses focus.
    const QColor text = ReadableOn(palette.color(QPalette::Active, ground));
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
    widget->setPalette(palette);
}

// The header strip: panels over the fields of a log line, as wide as the fields.
struct Panel {
    const char* text;
    int width;
};
// Widths are added up from the left, so the panels start at 0, 95, 159, 247 and 430 and end at
// 480. The constructor uses one index for this array and for StatusPanels, so both need the same
// length.
constexpr std::array<Panel, 5> kPanels{{{"Nummer", 95}, {"Tid", 64}, {"Datum", 88}, {"Namn", 183}, {"Ort", 50}}};

// The designed window, and the search strip below it.
constexpr int kDesignHeight = 272;
constexpr int kStripHeight = 70;
constexpr int kSearchDelayMs = 150;  // typing searches once the keys pause
constexpr int kSearchLength = 40;

// One chooser for the whole program, created at first use. It is returned by reference so that
// SetSaveFileChooser can replace it; while it is empty, the file dialog is used.
LogViewerSeam::SaveFileChooser& SaveChooser() {
    static LogViewerSeam::SaveFileChooser chooser;
    return chooser;
}

// An empty string means that the user cancelled; ExporteraClick then writes nothing.
QString AskForExportFile(QWidget& parent) {
    if (SaveChooser()) return SaveChooser()(parent);
    return QFileDialog::getSaveFileName(&parent, QStringLiteral("Exportera samtal"), QStringLiteral("samtal.csv"),
                                        QStringLiteral("CSV-filer (*.csv);;Alla filer (*)"));
}

// Static because the viewer keeps only a pointer to its clock: the object has to outlive the
// constructor that passes it on.
SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

CallDate DateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

}  // namespace

namespace LogViewerSeam {
void SetSaveFileChooser(SaveFileChooser chooser) { SaveChooser() = std::move(chooser); }
}  // namespace LogViewerSeam

TForm7::TForm7(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Ringlova Loggfil"));
    setFixedSize(680, kDesignHeight + kStripHeight);
    setAutoFillBackground(true);
    // Closing the viewer must never end the program, even when it is the only
    // window on the screen (the main window hidden in the notification area).
    setAttribute(Qt::WA_QuitOnClose, false);

    StatusBar1 = new QWidget(this);
    StatusBar1->setGeometry(5, 6, 669, 19);
    int left = 0;
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(kPanels[i].text), StatusBar1);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFont(DesignFont("Liberation Sans", 11, false));
        panel->setGeometry(left, 0, kPanels[i].width, 19);
        left += kPanels[i].width;
        StatusPanels[i] = panel;
    }

    Memo2 = new TLogListView(this);
    Memo2Rows = new TLogListModel(index_, Memo2);
    Memo2->setModel(Memo2Rows);
    Memo2->setGeometry(5, 25, 670, 207);
    Memo2->setFont(DesignFont("Courier New", 13, true));
    SetTextColour(Memo2, QPalette::Text);

    Label1 = new QLabel(QStringLiteral("Loggfilen"), this);
    Label1->setFont(DesignFont("Courier New", 35, true));
    SetTextColour(Label1, QPalette::WindowText);
    Label1->move(246, 233);
    Label1->adjustSize();

    tabort = new QPushButton(QStringLiteral("&Ta bort"), this);
    tabort->setGeometry(116, 239, 120, 25);
    // Stays disabled until a refresh finds a first line that is not empty.
    tabort->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setGeometry(447, 239, 110, 25);
    for (QPushButton* button : {tabort, Button1}) {
        button->setFont(DesignFont("Arial", 13, true));
        SetTextColour(button, QPalette::ButtonText);
    }
    // The click methods can raise, and Qt does not support exceptions that leave a slot, so each
    // call goes through RunGuarded.
    connect(tabort, &QPushButton::clicked, this, [this] { RunGuarded([this] { tabortClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    CloseOnEscape(*this, [this] { Button1Click(); });

    // The search strip, below everything the window was designed with.
    auto* rule = new QFrame(this);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setGeometry(5, kDesignHeight, 670, 2);
    // With a design height of 272 the rows start at 280 and 310. The buttons in the second row are
    // 25 high and end at 335, inside the window's 342.
    const int row1 = kDesignHeight + 8;
    const int row2 = row1 + 30;
    auto* searchLabel = new QLabel(QStringLiteral("&Sök:"), this);
    searchLabel->setGeometry(5, row1, 34, 24);
    Search = new QLineEdit(this);
    Search->setGeometry(40, row1, 190, 24);
    Search->setMaxLength(kSearchLength);
    Search->setPlaceholderText(QStringLiteral("nummer eller namn"));
    Search->setClearButtonEnabled(true);
    Search->setValidator(new Cp1252Validator(Search));
    searchLabel->setBuddy(Search);
    Period = new QComboBox(this);
    Period->setGeometry(236, row1, 124, 24);
    // The order of the items must match LogFilter::Period, because CurrentFilter casts the index
    // straight to that type. Filling the box before its signal is connected also keeps the first
    // selection from starting a search.
    Period->addItems({QStringLiteral("Alla dagar"), QStringLiteral("I dag"), QStringLiteral("Denna vecka"),
                      QStringLiteral("Denna månad"), QStringLiteral("Mellan dagarna")});
    Period->setAccessibleName(QStringLiteral("Period"));
    FromDate = new QDateEdit(this);
    FromDate->setGeometry(366, row1, 104, 24);
    ToDate = new QDateEdit(this);
    ToDate->setGeometry(484, row1, 104, 24);
    auto* dash = new QLabel(QStringLiteral("–"), this);
    dash->setGeometry(473, row1, 10, 24);
    for (QDateEdit* date : {FromDate, ToDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
    }
    FromDate->setAccessibleName(QStringLiteral("Från och med"));
    ToDate->setAccessibleName(QStringLiteral("Till och med"));
    Matches = new QLabel(this);
    Matches->setGeometry(594, row1, 81, 24);
    Matches->setTextFormat(Qt::PlainText);
    Matches->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WithheldOnly = new QCheckBox(QStringLiteral("Bara s&kyddade"), this);
    WithheldOnly->setGeometry(5, row2, 125, 24);
    NotInNameBase = new QCheckBox(QStringLiteral("Inte i &namnbasen"), this);
    NotInNameBase->setGeometry(132, row2, 140, 24);
    NewestFirst = new QCheckBox(QStringLiteral("Senaste &först"), this);
    NewestFirst->setGeometry(276, row2, 130, 24);
    Exportera = new QPushButton(QStringLiteral("&Exportera..."), this);
    Exportera->setGeometry(440, row2, 115, 25);
    Statistik = new QPushButton(QStringLiteral("Stat&istik"), this);
    Statistik->setGeometry(560, row2, 115, 25);

    searchDelay_ = new QTimer(this);
    searchDelay_->setSingleShot(true);
    searchDelay_->setInterval(kSearchDelayMs);
    connect(searchDelay_, &QTimer::timeout, this, [this] { RunGuarded([this] { ApplyFilter(); }); });
    // Each edit restarts the single-shot timer, so only a pause starts a search: keys at 0, 100
    // and 200 ms give one search at 350 ms.
    connect(Search, &QLineEdit::textEdited, searchDelay_, qOverload<>(&QTimer::start));
    // Enter searches at once; ApplyFilter stops the timer, so the same text is not searched again
    // when the delay runs out.
    connect(Search, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { ApplyFilter(); }); });
    // The clear button clears without an edit.
    connect(Search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Deleting the last character by hand also ends here, and the full list returns without
        // the typing delay.
        if (text.isEmpty()) RunGuarded([this] { ApplyFilter(); });
    });
    connect(Period, &QComboBox::currentIndexChanged, this, [this](int period) {
        const bool range = period == static_cast<int>(LogFilter::Period::Range);
        FromDate->setEnabled(range);
        ToDate->setEnabled(range);
        RunGuarded([this] { ApplyFilter(); });
    });
    for (QDateEdit* date : {FromDate, ToDate}) {
        connect(date, &QDateEdit::dateChanged, this, [this] {
            // The two dates matter only for the range period; under the others a new date must not
            // cause a search.
            if (Period->currentIndex() == static_cast<int>(LogFilter::Period::Range)) RunGuarded([this] { ApplyFilter(); });
        });
    }
    for (QCheckBox* box : {WithheldOnly, NotInNameBase}) {
        connect(box, &QCheckBox::toggled, this, [this] { RunGuarded([this] { ApplyFilter(); }); });
    }
    // Uses clicked where the filter boxes use toggled: LoadSettingsOnce and NewestFirstClick call
    // setChecked, which emits toggled but not clicked, so they do not start this handler or a
    // save.
    connect(NewestFirst, &QCheckBox::clicked, this, [this] { RunGuarded([this] { NewestFirstClick(); }); });
    connect(Exportera, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExporteraClick(); }); });
    connect(Statistik, &QPushButton::clicked, this, [this] { RunGuarded([this] { StatistikClick(); }); });
    Memo2->RowActions = [this](QMenu& menu, int row) { AddRowActions(menu, row); };

    // Comes after the date fields exist, since SetClock writes to them. The period is still the
    // first item here, so the date changes start no search.
    SetClock(TheSystemClock());
    CentreOnScreen(*this);
}

// Defined here because the header only declares TStatistics, and unique_ptr needs the full type to
// delete it. If the worker is still indexing, destroying prepared_ waits for it to finish.
TForm7::~TForm7() = default;

// Keeps the address of the clock, which must therefore stay alive as long as the viewer uses it.
// The range fields are reset to the last 30 days: on 31 March they show 1 March to 31 March.
void TForm7::SetClock(IClock& clock) {
    clock_ = &clock;
    const LocalDateTime now = clock.Now();
    const QDate today(now.year, now.month, now.day);
    FromDate->setDate(today.addDays(-30));
    ToDate->setDate(today);
}

// The clock is asked at each call, so a window kept open past midnight uses the new day in its
// next search.
CallDate TForm7::Today() const {
    const LocalDateTime now = clock_->Now();
    return {now.year, now.month, now.day};
}

LogFilter TForm7::CurrentFilter() const {
    LogFilter filter;
    filter.text = ToCp1252(Search->text());
    filter.period = static_cast<LogFilter::Period>(Period->currentIndex());
    filter.from = DateOf(FromDate->date());
    filter.to = DateOf(ToDate->date());
    filter.withheldOnly = WithheldOnly->isChecked();
    filter.notInNameBase = NotInNameBase->isChecked();
    return filter;
}

void TForm7::ApplyFilter() {
    searchDelay_->stop();
    // A search before the first refresh would otherwise run over the still empty index_.
    TakePreparedIndex();
    filter_ = CurrentFilter();
    ShowRows(0);
    Memo2->ReturnToFirstRow();
}

int TForm7::Shown() const { return Memo2Rows->rowCount(); }

void TForm7::ShowRows(std::size_t from) {
    if (!filter_.Active()) {
        if (Memo2Rows->Chosen()) {
            Memo2Rows->Choose(std::nullopt);
        } else {
            Memo2Rows->Follow(from);
        }
    } else {
        std::vector<std::uint32_t> rows;
        if (from > 0 && Memo2Rows->ChosenRows()) {
            rows = *Memo2Rows->ChosenRows();
            // The last row known may have been continued: it is looked at again.
            while (!rows.empty() && rows.back() >= from) rows.pop_back();
        } else {
            // There are no earlier matches to build on, so the search has to cover the whole log;
            // starting at `from` would lose the matches above it.
            from = 0;
        }
        const std::vector<std::uint32_t> found = FindRows(index_, filter_, Today(), from);
        rows.insert(rows.end(), found.begin(), found.end());
        Memo2Rows->Choose(std::move(rows));
    }
    // Set only after the list has been brought up to date; RefreshViewer compares it with the
    // index to find out what the list lacks.
    known_ = index_.LineCount();
    ShowMatches();
}

void TForm7::ShowMatches() {
    if (!filter_.Active()) {
        Matches->clear();
        return;
    }
    const int n = Memo2Rows->rowCount();
    Matches->setText(n == 1 ? QStringLiteral("1 träff") : QStringLiteral("%1 träffar").arg(n));
}

void TForm7::LoadSettingsOnce() {
    if (settingsLoaded_) return;
    // Set before the file is read, so a load that fails is reported once and not again at every
    // refresh.
    settingsLoaded_ = true;
    settings_ = LoadViewerSettings();
    NewestFirst->setChecked(settings_.newestFirst);
    Memo2Rows->SetNewestFirst(settings_.newestFirst);
}

void TForm7::NewestFirstClick() {
    // Read first, because the load below may set the box to the value in the file and so undo the
    // click.
    const bool wanted = NewestFirst->isChecked();
    LoadSettingsOnce();  // before the first refresh: what the file says is replaced by the click
    NewestFirst->setChecked(wanted);
    settings_.newestFirst = wanted;
    Memo2Rows->SetNewestFirst(settings_.newestFirst);
    Memo2->ReturnToFirstRow();
    SaveViewerSettings(settings_);  // the list is turned even when the choice cannot be kept
}

void TForm7::ExporteraClick() {
    const QString file = AskForExportFile(*this);
    if (file.isEmpty()) return;
    CsvRows rows;
    // Without a search every line is exported and no row numbers are copied; with one, only the
    // matching rows are. The order follows the list.
    rows.all = !Memo2Rows->Chosen();
    if (!rows.all) rows.rows = *Memo2Rows->ChosenRows();
    rows.newestFirst = Memo2Rows->NewestFirst();
    ExportCsv(index_, rows, Today().year, QFile::encodeName(file).toStdString());
}

void TForm7::StatistikClick() {
    TakePreparedIndex();
    // Update is called here without ShowRows, so the list may lag behind index_ until the next
    // refresh, which notices the different line count.
    index_.Update();
    if (!statistics_) statistics_ = std::make_unique<TStatistics>();
    statistics_->ShowCounts(index_, Today());
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
}

// Gives the row's text in the log's own encoding, or an empty string for a row outside the list,
// such as -1.
std::string TForm7::RowLine(int row) const {
    if (row < 0 || row >= Memo2Rows->rowCount()) return {};
    return ToCp1252(Memo2Rows->Row(row));
}

void TForm7::AddRowActions(QMenu& menu, int row) {
    const std::string line = RowLine(row);
    const LogLineFields fields = SplitLogLine(line);
    const std::string number = CallerNumber(fields.number);
    // False for a row below 0 and for a number that CanBlock refuses; the name base is then not
    // searched and both actions are disabled.
    const bool can = row >= 0 && CanBlock(number);
    NumberLookup entry;
    if (can) {
        try {
            entry = FindByNumber(number);
        } catch (const IoError&) {
            // The name base cannot be read: the actions say so when they are chosen.
        }
    }
    QAction* add = menu.addAction(QStringLiteral("&Lägg till i namnbasen..."), this,
                                  [this, row] { RunGuarded([this, row] { AddToNameBaseClick(row); }); });
    QAction* block = menu.addAction(QStringLiteral("S&pärra"), this,
                                    [this, row] { RunGuarded([this, row] { SparraClick(row); }); });
    // A caller in the name base who is not blocked can only be blocked; one already blocked there
    // gets neither action; an unknown caller gets both.
    add->setEnabled(can && !entry.found);
    block->setEnabled(can && !entry.ignore);
    if (IsWithheld(fields)) {
        add->setToolTip(QStringLiteral("Ett skyddat nummer kan inte läggas till i namnbasen"));
        block->setToolTip(QStringLiteral("Ett skyddat nummer kan inte spärras"));
    } else if (entry.found) {
        add->setToolTip(QStringLiteral("Numret finns redan i namnbasen"));
        if (entry.ignore) block->setToolTip(QStringLiteral("Numret är redan spärrat"));
    }
}

void TForm7::AddToNameBaseClick(int row) {
    const std::string line = RowLine(row);
    const LogLineFields fields = SplitLogLine(line);
    const std::string number = CallerNumber(fields.number);
    // Tested again because this method can be called without the menu, whose disabled entries
    // would otherwise prevent it.
    if (!CanBlock(number)) return;
    TForm13* dialog = Forms().Form13;
    if (!dialog) throw std::logic_error("TForm13 finns inte");
    // The dialog is shared and may hold values from earlier use, so number, name and complaints
    // are all set anew before it is shown.
    dialog->OfferCallNumber(number);
    dialog->Edit1->setText(FromCp1252(std::string(fields.number)));
    dialog->Edit2->clear();
    dialog->HideComplaints();
    dialog->Edit2->setFocus();  // the number is there: the name is what is missing
    ShowEntryDialog(*dialog, *this);
}

void TForm7::SparraClick(int row) {
    const std::string line = RowLine(row);
    const LogLineFields fields = SplitLogLine(line);
    const std::string number = CallerNumber(fields.number);
    if (!CanBlock(number)) return;
    // The log's marker for a missing name is passed on as an empty name, so that it does not
    // become the caller's name.
    BlockCaller(number, fields.name == kNoName ? std::string() : std::string(fields.name));
}

void TForm7::PrepareInBackground() {
    if (prepared_.valid()) return;
    // The worker fills an index of its own and shares nothing with the window; the future hands it
    // over. The async policy matters: a deferred task would run inside get(), on the
    // user-interface thread.
    prepared_ = std::async(std::launch::async, [] {
        CallLogIndex index;
        index.Update();
        return index;
    });
}

void TForm7::TakePreparedIndex() {
    if (!prepared_.valid()) return;
    // Moved out first, so prepared_ is empty whether get() returns or raises. After a failed read,
    // the next refresh goes on with index_.Update() instead. get() waits if the worker is not
    // done.
    std::future<CallLogIndex> prepared = std::move(prepared_);
    index_ = prepared.get();  // an error of the worker's read is this refresh's error
}

void TForm7::RefreshViewer() {
    TakePreparedIndex();
    LoadSettingsOnce();
    const std::size_t known = known_;
    switch (index_.Update()) {
    case CallLogIndex::Change::None:
        // None means only that index_ was already current, not that the list is. With known 0 and
        // 500 lines from the worker, the list is built from row 0. Lines first read by
        // StatistikClick are caught in the same way.
        if (known != index_.LineCount()) ShowRows(0);  // taken from the worker
        break;
    case CallLogIndex::Change::Grew:
        // With 10 known lines the list is redone from row 9, the last one known; with none, from
        // row 0.
        ShowRows(known > 0 ? known - 1 : 0);  // the last row may have been continued
        break;
    case CallLogIndex::Change::Reindexed:
        ShowRows(0);
        break;
    }
    count_ = static_cast<int>(index_.LineCount());
    firstLineEmpty_ = index_.FirstLineEmpty();
    Memo2->ReturnToFirstRow();
    if (!firstLineEmpty_) tabort->setEnabled(true);
    // Composed only when the count changed: this runs for every received byte.
    const int captionCount = firstLineEmpty_ ? 0 : count_;
    // captionCount_ starts at -1, so the first refresh sets the caption even when the count is 0.
    if (captionCount != captionCount_) {
        setWindowTitle(QStringLiteral("Ringlova Loggfil. Antal loggningar: %1 st").arg(captionCount));
        captionCount_ = captionCount;
    }
}

void TForm7::FormActivate() { RefreshViewer(); }

void TForm7::tabortClick() {
    if (AskYesNo(QStringLiteral("Är du säker på att du vill rensa loggfilen?")) != MsgAnswer::Yes) return;
    // Comes before the changes to the window: if it raises, the list, the index and the button
    // stay as they were.
    ClearLog();
    tabort->setEnabled(false);
    index_.Clear();
    Memo2Rows->Empty();
    // Makes the next refresh bring in new lines from row 0. filter_ is kept, so an active search
    // also applies to calls logged later.
    known_ = 0;
    ShowMatches();
    firstLineEmpty_ = true;
}

void TForm7::Button1Click() { close(); }

bool TForm7::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) activation_.Activated([this] { FormActivate(); });
    // Activation is passed on to QWidget too, so that its own handling of the event still takes
    // place.
    return QWidget::event(event);
}

}  // namespace ringlova
