#pragma once
// "Statistik": what the call log says, drawn. Calls per day over the last 30
// or 90 days, calls per hour of the day, and the ten callers who called most,
// with their names in a list beside their bars. The counts are core's
// (core/call_statistics.h), made from the log viewer's index in one pass; the
// window only draws them. Names are never put into the charts (which would
// read them as markup): the bars carry the callers' ranks, the list their
// names and numbers, as plain text.
//
// The counts are made afresh each time the window becomes active, so that it
// follows the calls that came since.
//
// Lifetime: made by the log viewer when first asked for, kept while it lives.
// Thread: the user-interface thread only.

#include "core/call_history.h"
#include "core/call_statistics.h"
#include "ui/parts/error_handler.h"

#include <QWidget>

class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QTableWidget;

namespace ringlova {

class CallLogIndex;

class TStatistics : public QWidget {
    Q_OBJECT
public:
    explicit TStatistics(QWidget* parent = nullptr);

    // Counts the index's calls up to `today` and draws them. The index is
    // borrowed: it is counted again when the number of days is changed.
    // Raises IoError when the log cannot be read.
    void ShowCounts(const CallLogIndex& index, const CallDate& today);

    // The days counted: 30 or 90.
    int Days() const;
    const CallStatistics& Counts() const { return counts_; }

    QComboBox* DaysChoice = nullptr;  // "De senaste 30 dagarna", "De senaste 90 dagarna"
    QLabel* Total = nullptr;          // "Samtal i loggen: 1234"
    QChartView* PerDayView = nullptr;
    QChartView* PerHourView = nullptr;
    QChartView* TopView = nullptr;
    QLineSeries* PerDay = nullptr;  // x: the day (ms since the epoch, local midnight), y: calls
    QBarSet* PerHour = nullptr;     // 24 values, hour 0 first
    QBarSet* Top = nullptr;         // calls of the callers in the list, the last first (drawn from the bottom up)
    QTableWidget* TopList = nullptr;  // rank, name, number, calls

protected:
    bool event(QEvent* event) override;

private:
    void Draw();

    const CallLogIndex* index_ = nullptr;
    CallDate today_;
    CallStatistics counts_;
    TActivationRefresh activation_;
    bool fresh_ = false;  // counted while not active: the activation that follows need not count again
};

}  // namespace ringlova
