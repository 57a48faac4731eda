/*
 * Draws call counts as three charts and a table, keeping the widgets from the constructor and
 * refilling them on every draw. ShowCounts stores the borrowed index and the day, has CountCalls
 * fill counts_, and Draw reads nothing but counts_ and the chosen period. A change of period or an
 * activation of the window leads back to ShowCounts with the stored index and day, so both do
 * nothing until the first ShowCounts has run.
 */
#include "ui/statistics_window.h"

#include "core/call_log_index.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace ringlova {

namespace {

constexpr int kShortPeriod = 30;
constexpr int kLongPeriod = 90;

// The view takes ownership of the chart and the parent owns the view, so neither is deleted by
// hand.
QChartView* NewChartView(const QString& title, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A count axis from 0, in whole calls.
QValueAxis* CountAxis(std::size_t most) {
    auto* axis = new QValueAxis;
    // With no calls the upper end is 1, not 0, as a range from 0 to 0 would leave the axis without
    // height.
    axis->setRange(0, static_cast<double>(std::max<std::size_t>(most, 1)));
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->applyNiceNumbers();
    axis->setMinorTickCount(0);
    return axis;
}

// Without a time zone argument the QDateTime is in local time.
QDateTime Midnight(const CallDate& day) { return QDateTime(QDate(day.year, day.month, day.day), QTime(0, 0)); }

}  // namespace

TStatistics::TStatistics(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Ringlova Statistik"));
    // Closing this window does not count towards ending the application when its last window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(1000, 680);

    DaysChoice = new QComboBox(this);
    // The order matters: Days() takes index 1 as the long period.
    DaysChoice->addItems({QStringLiteral("De senaste 30 dagarna"), QStringLiteral("De senaste 90 dagarna")});
    DaysChoice->setAccessibleName(QStringLiteral("Dagar"));
    Total = new QLabel(this);
    Total->setTextFormat(Qt::PlainText);
    auto* top = new QHBoxLayout;
    top->addWidget(DaysChoice);
    top->addSpacing(16);
    top->addWidget(Total, 1);

    PerDayView = NewChartView(QStringLiteral("Samtal per dag"), this);
    PerDay = new QLineSeries;
    PerDay->setName(QStringLiteral("Samtal"));
    PerDay->setPointsVisible(true);
    PerDayView->chart()->addSeries(PerDay);

    PerHourView = NewChartView(QStringLiteral("Samtal per timme (hela loggen)"), this);
    PerHour = new QBarSet(QStringLiteral("Samtal"));
    auto* hours = new QBarSeries;
    hours->append(PerHour);
    hours->setBarWidth(0.8);
    PerHourView->chart()->addSeries(hours);
    // The hours on a value axis, labelled every third hour: 24 category
    // labels side by side would be cut to "...".
    auto* hourAxis = new QValueAxis;
    // Bar n is centred on x = n, so half a unit at each end leaves room for the whole bars of
    // hours 0 and 23.
    hourAxis->setRange(-0.5, 23.5);
    // Anchor and interval count only with dynamic ticks; here they give labels at 0, 3, 6 and so
    // on up to 21.
    hourAxis->setTickType(QValueAxis::TicksDynamic);
    hourAxis->setTickAnchor(0);
    hourAxis->setTickInterval(3);
    hourAxis->setLabelFormat(QStringLiteral("%d"));
    hourAxis->setGridLineVisible(false);
    PerHourView->chart()->addAxis(hourAxis, Qt::AlignBottom);
    hours->attachAxis(hourAxis);

    TopView = NewChartView(QStringLiteral("Flest samtal (hela loggen)"), this);
    Top = new QBarSet(QStringLiteral("Samtal"));
    auto* callers = new QHorizontalBarSeries;
    callers->append(Top);
    TopView->chart()->addSeries(callers);

    TopList = new QTableWidget(0, 4, this);
    TopList->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Namn"), QStringLiteral("Nummer"), QStringLiteral("Samtal")});
    TopList->verticalHeader()->hide();
    TopList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TopList->setSelectionMode(QAbstractItemView::NoSelection);
    TopList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    TopList->setColumnWidth(0, 24);
    TopList->setColumnWidth(2, 96);
    TopList->setColumnWidth(3, 52);
    TopList->setWordWrap(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PerHourView, 6);
    bottom->addWidget(TopView, 3);
    bottom->addWidget(TopList, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PerDayView, 1);
    layout->addLayout(bottom, 1);

    connect(DaysChoice, &QComboBox::currentIndexChanged, this, [this] {
        // ShowCounts can raise when the log cannot be read, and an exception must not pass out
        // through Qt's signal delivery, hence RunGuarded.
        if (index_) RunGuarded([this] { ShowCounts(*index_, today_); });
    });
    CentreOnScreen(*this);
}

bool TStatistics::event(QEvent* event) {
    // The base class still gets the event afterwards, whichever branch runs.
    if (event->type() == QEvent::WindowActivate && index_) {
        if (fresh_) {
            fresh_ = false;  // just counted for being shown
        } else {
            activation_.Activated([this] { ShowCounts(*index_, today_); });
        }
    }
    return QWidget::event(event);
}

// Any index other than 1, also -1 for no selection, gives 30 days.
int TStatistics::Days() const { return DaysChoice->currentIndex() == 1 ? kLongPeriod : kShortPeriod; }

void TStatistics::ShowCounts(const CallLogIndex& index, const CallDate& today) {
    // Only the pointer is kept, so the index must outlive its use here. If CountCalls raises,
    // counts_ and the drawing keep their earlier values, while the index and day are already the
    // new ones.
    index_ = &index;
    today_ = today;
    counts_ = CountCalls(index, today, Days());
    // Counting while inactive lets the next activation skip one recount; counting in the active
    // window, as after a change of period, does not.
    fresh_ = !isActiveWindow();
    Draw();
}

void TStatistics::Draw() {
    Total->setText(QStringLiteral("Samtal i loggen: %1").arg(counts_.calls));

    // Calls per day.
    QChart* days = PerDayView->chart();
    // removeAxis hands ownership back, hence the delete; without this step each draw would add
    // another pair of axes. axes() returns a separate list, so removing inside the loop does not
    // disturb it.
    for (QAbstractAxis* axis : days->axes()) {
        days->removeAxis(axis);
        delete axis;
    }
    QList<QPointF> points;
    const QDateTime first = Midnight(counts_.firstDay);
    std::size_t most = 0;
    for (std::size_t i = 0; i < counts_.perDay.size(); ++i) {
        // addDays steps by calendar day, so points stay on local midnight even where a clock
        // change makes a day 23 or 25 hours long.
        const QDateTime day = first.addDays(static_cast<qint64>(i));
        points.append(QPointF(static_cast<qreal>(day.toMSecsSinceEpoch()), static_cast<qreal>(counts_.perDay[i])));
        most = std::max(most, counts_.perDay[i]);
    }
    PerDay->replace(points);
    auto* dayAxis = new QDateTimeAxis;
    dayAxis->setFormat(QStringLiteral("d/M"));
    dayAxis->setTickCount(Days() == kLongPeriod ? 13 : 11);
    // Ends on the last counted day: 30 values reach from first to first + 29. The cast precedes
    // the subtraction, so an empty perDay gives -1 and not a wrapped unsigned number.
    dayAxis->setRange(first, first.addDays(static_cast<qint64>(counts_.perDay.size()) - 1));
    days->addAxis(dayAxis, Qt::AlignBottom);
    // An axis can be attached only once both it and the series belong to the chart.
    PerDay->attachAxis(dayAxis);
    QValueAxis* dayCounts = CountAxis(most);
    days->addAxis(dayCounts, Qt::AlignLeft);
    PerDay->attachAxis(dayCounts);

    // Calls per hour.
    QChart* hours = PerHourView->chart();
    // Only the count axis is rebuilt; the hour axis from the constructor is fixed and stays.
    for (QAbstractAxis* axis : hours->axes(Qt::Vertical)) {
        hours->removeAxis(axis);
        delete axis;
    }
    // Emptied first, since a value's position in the set is its hour: the first one appended
    // stands at hour 0.
    PerHour->remove(0, PerHour->count());
    most = 0;
    for (std::size_t n : counts_.perHour) {
        PerHour->append(static_cast<qreal>(n));
        most = std::max(most, n);
    }
    QValueAxis* hourCounts = CountAxis(most);
    hours->addAxis(hourCounts, Qt::AlignLeft);
    hours->series().front()->attachAxis(hourCounts);

    // The callers who called most: ranks on the bars, names in the list.
    QChart* callers = TopView->chart();
    for (QAbstractAxis* axis : callers->axes()) {
        callers->removeAxis(axis);
        delete axis;
    }
    Top->remove(0, Top->count());
    auto* ranks = new QBarCategoryAxis;
    most = 0;
    const std::size_t n = counts_.topCallers.size();
    // Categories go up from the bottom: the last caller first, so the first stands on top.
    for (std::size_t i = n; i-- > 0;) {
        // With three callers i runs 2, 1, 0, appending ranks 3, 2, 1. The loop tests i before
        // lowering it, so zero callers never enter the body and the unsigned i is not used after
        // wrapping.
        ranks->append(QString::number(i + 1));
        Top->append(static_cast<qreal>(counts_.topCallers[i].calls));
    }
    // Drops surplus rows with their items when the list shrinks; in the rows kept, setItem deletes
    // the item it replaces.
    TopList->setRowCount(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const CallerCount& caller = counts_.topCallers[i];
        const QString rank = QString::number(i + 1);
        most = std::max(most, caller.calls);
        const int row = static_cast<int>(i);
        // The same rank labels the caller's bar, which ties row and bar together.
        TopList->setItem(row, 0, new QTableWidgetItem(rank));
        TopList->setItem(row, 1, new QTableWidgetItem(FromCp1252(caller.name)));
        TopList->setItem(row, 2, new QTableWidgetItem(FromCp1252(caller.number)));
        auto* calls = new QTableWidgetItem(QString::number(caller.calls));
        calls->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TopList->setItem(row, 3, calls);
    }
    callers->addAxis(ranks, Qt::AlignLeft);
    callers->series().front()->attachAxis(ranks);
    QValueAxis* callerCounts = CountAxis(most);
    callers->addAxis(callerCounts, Qt::AlignBottom);
    callers->series().front()->attachAxis(callerCounts);
}

}  // namespace ringlova
