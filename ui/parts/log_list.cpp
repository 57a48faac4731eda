/*
 * Reads rows of the call log through a CallLogIndex and draws, selects and copies them. A paint or
 * a copy asks the model for a row; data() goes to Row(), which serves it from one cached page or
 * has Load() read a new page around it. IndexRow() translates a row of the list into a line of the
 * index, so the choice and the direction stay out of the view. The cache is keyed by list row, so
 * whatever changes that mapping has to drop it inside a model reset. In the view the scroll bar's
 * value is a row number, and pixel positions are worked out from it and the row height.
 */
#include "ui/parts/log_list.h"

#include "common/io_error.h"
#include "core/call_log_index.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

namespace ringlova {

namespace {

constexpr int kPage = 256;  // rows read from the file at a time

// A lone LF is part of a line; drawn as it is it would break the row in two.
QString RowText(const std::string& line) {
    QString text = FromCp1252(line);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

TLogListModel::TLogListModel(const CallLogIndex& index, QObject* parent) : QAbstractListModel(parent), index_(index) {}

// The list is flat: a valid parent is a row, and a row has no children.
int TLogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int TLogListModel::Rows() const { return chosen_ ? static_cast<int>(chosen_->size()) : rows_; }

std::size_t TLogListModel::IndexRow(int row) const {
    const auto n = static_cast<std::size_t>(Rows());
    const std::size_t at = newestFirst_ ? n - 1 - static_cast<std::size_t>(row) : static_cast<std::size_t>(row);
    return chosen_ ? (*chosen_)[at] : at;
}

void TLogListModel::Choose(std::optional<std::vector<std::uint32_t>> rows) {
    beginResetModel();
    chosen_ = std::move(rows);
    // Taken afresh from the index, so that giving up a choice shows the lines added meanwhile. Qt
    // counts rows in int, hence the upper bound.
    rows_ = static_cast<int>(std::min<std::size_t>(index_.LineCount(), INT32_MAX));
    DropCachedFrom(0);
    endResetModel();
}

void TLogListModel::SetNewestFirst(bool newestFirst) {
    // A reset makes the view lose its selection and current row, so setting the same order again
    // must not cause one.
    if (newestFirst == newestFirst_) return;
    beginResetModel();
    newestFirst_ = newestFirst;
    DropCachedFrom(0);
    endResetModel();
}

Qt::ItemFlags TLogListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TLogListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Rows()) return {};
    return Row(index.row());
}

QString TLogListModel::Row(int row) const {
    if (row < 0 || row >= Rows()) return {};
    // Load() leaves the old page in place when the file cannot be read, and may get fewer lines
    // than it asked for. The position is therefore checked again below before it is used, and a
    // row still outside the page comes out empty.
    if (row < cacheFirst_ || row >= cacheFirst_ + cache_.size()) Load(row);
    const int at = row - cacheFirst_;
    return at >= 0 && at < cache_.size() ? cache_[at] : QString();
}

// The page around the row: a little before it, for scrolling back up.
void TLogListModel::Load(int row) const {
    // For row 1000 the page starts at 1000 - 64 = 936 and holds up to 256 rows, 936 to 1191. With
    // 1100 rows in the list it ends early, after 164.
    const int first = std::max(0, row - kPage / 4);
    const int count = std::min(kPage, Rows() - first);
    std::vector<std::string> lines;
    try {
        if (!chosen_ && !newestFirst_) {
            lines = index_.ReadLines(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
        } else {
            // The page's lines of the index: one stretch of the file when they
            // lie close together (newest first), one read each otherwise.
            std::vector<std::size_t> rows;
            for (int r = first; r < first + count; ++r) rows.push_back(IndexRow(r));
            // Both iterators are the end of the vector when rows is empty, so they may only be
            // dereferenced after the test for that.
            const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
            if (rows.empty()) {
                // nothing to read
            } else if (*high - *low < 4 * rows.size()) {
                // A full page of 256 rows is read in one go when its lines span no more than 1024
                // lines of the index. The stretch comes in file order; going through rows and
                // taking r - from puts the lines back into list order. A line missing at the end
                // of the stretch becomes an empty text, so that the others keep their places.
                const std::size_t from = *low;
                const std::vector<std::string> stretch = index_.ReadLines(from, *high - from + 1);
                for (std::size_t r : rows) lines.push_back(r - from < stretch.size() ? stretch[r - from] : std::string());
            } else {
                lines = index_.ReadRows(rows);
            }
        }
    } catch (const IoError&) {
        // Drawing cannot report an error; rows that cannot be read show empty
        // and the next refresh reports what is wrong with the file.
        return;
    }
    // Replaced only after the read has succeeded; cacheFirst_ and cache_ must change together,
    // since Row() computes its position from both.
    cache_.clear();
    cache_.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) cache_.append(RowText(line));
    cacheFirst_ = first;
}

// Keeps the rows before the given one. With rows 936 to 1191 cached, a drop from 1000 leaves the
// first 64; a drop from 936 or lower empties the cache, and one beyond 1191 changes nothing.
void TLogListModel::DropCachedFrom(int row) {
    if (row <= cacheFirst_) {
        cache_.clear();
        cacheFirst_ = 0;
    } else if (row < cacheFirst_ + cache_.size()) {
        cache_.resize(row - cacheFirst_);
    }
}

// With 10 rows known, from = 9 and 12 lines now in the index, row 9 is reported as changed and
// rows 10 and 11 as inserted, so the selection and scroll position survive. A from beyond the
// known rows, or fewer lines than before, cannot be told as an addition and resets the list.
// Chosen rows stay the same lines here; only Choose() replaces them.
void TLogListModel::Follow(std::size_t from) {
    const int rows = static_cast<int>(std::min<std::size_t>(index_.LineCount(), INT32_MAX));
    // Rows chosen by a search, or the newest first: new calls change the rows
    // from the top, so the list is laid out afresh (which costs no more for a
    // million rows than for ten).
    if (from == 0 || from > static_cast<std::size_t>(rows_) || rows < rows_ || chosen_ || newestFirst_) {
        beginResetModel();
        rows_ = rows;
        DropCachedFrom(0);
        endResetModel();
        return;
    }
    const int changed = static_cast<int>(from);
    // Before the signals, because a view may ask for the changed text as soon as it hears of them.
    DropCachedFrom(changed);
    if (changed < rows_) emit dataChanged(createIndex(changed, 0), createIndex(rows_ - 1, 0), {Qt::DisplayRole});
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        // The count may change only between the begin and end calls: until then rowCount() has to
        // answer with the old one.
        rows_ = rows;
        endInsertRows();
    }
}

void TLogListModel::Empty() {
    beginResetModel();
    rows_ = 0;
    // The choice stays in force as an empty one, so Chosen() still answers true and it takes a
    // Choose() to bring rows back.
    if (chosen_) chosen_->clear();
    DropCachedFrom(0);
    endResetModel();
}

TLogListView::TLogListView(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // The rest of the view relies on this: one step of the scroll bar is one row.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabKeyNavigation(false);
}

int TLogListView::Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// At least 1, because the callers divide by it.
int TLogListView::RowHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int TLogListView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

int TLogListView::FirstVisibleRow() const { return verticalScrollBar()->value(); }

int TLogListView::verticalOffset() const { return FirstVisibleRow() * RowHeight(); }

// In viewport coordinates. With row 100 at the top and rows 20 pixels high, row 103 lies at 60 and
// row 98 at -40, outside what is shown.
QRect TLogListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= Rows()) return {};
    return {0, (index.row() - FirstVisibleRow()) * RowHeight(), viewport()->width(), RowHeight()};
}

QModelIndex TLogListView::indexAt(const QPoint& point) const {
    // Integer division rounds towards zero, so without this test a point just above the viewport
    // would hit the first visible row.
    if (!model() || point.y() < 0) return {};
    const int row = FirstVisibleRow() + point.y() / RowHeight();
    return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

// Values outside the range need no care, since the scroll bar clamps them. For EnsureVisible with
// row 100 at the top and 10 rows fitting, row 112 sets the bar to 103, which makes it the last
// whole row; a row already in view moves nothing.
void TLogListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int top = FirstVisibleRow();
    const int visible = VisibleRows();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - visible + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - visible / 2);
        break;
    case EnsureVisible:
        if (row < top) {
            bar->setValue(row);
        } else if (row >= top + visible) {
            bar->setValue(row - visible + 1);
        }
        break;
    }
}

// Gives only the new current row; the base class decides what is selected. Steps past either end
// stop at the first or last row, and without a current row the movement counts from row 0.
QModelIndex TLogListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - VisibleRows();
        break;
    case MovePageDown:
        row = current + VisibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void TLogListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = Rows();
    const QRect r = rect.normalized();
    // The rectangle may begin above the viewport when a drag has scrolled the list: with row 100
    // at the top and 20 pixels a row, a top of -60 gives row 97.
    const int first = std::max(0, FirstVisibleRow() + r.top() / RowHeight());
    const int last = std::min(rows - 1, FirstVisibleRow() + r.bottom() / RowHeight());
    QItemSelection selection;
    if (rows > 0 && first <= last) {
        selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    }
    // Sent even when it is empty, so that a command that clears still drops the old selection.
    selectionModel()->select(selection, command);
}

QRegion TLogListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        // One rectangle for each range, however many rows it has, cut to the viewport.
        const QRect rows(0, (range.top() - FirstVisibleRow()) * RowHeight(), viewport()->width(),
                         (range.bottom() - range.top() + 1) * RowHeight());
        region += rows.intersected(shown);
    }
    return region;
}

void TLogListView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(VisibleRows());
    // The highest value puts the last row at the bottom: 1000 rows with 30 fitting give 0 to 970.
    bar->setRange(0, std::max(0, Rows() - VisibleRows()));
    QAbstractItemView::updateGeometries();
}

void TLogListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    // A call's row goes below the end of a long list: nothing shown changes.
    if (start <= FirstVisibleRow() + VisibleRows()) viewport()->update();
}

void TLogListView::reset() {
    QAbstractItemView::reset();
    updateGeometries();  // now, not at the next layout: a refresh scrolls right after
}

void TLogListView::scrollContentsBy(int, int) {
    // The scroll bar counts rows, not pixels: everything is drawn again.
    viewport()->update();
}

void TLogListView::paintEvent(QPaintEvent* event) {
    if (!model()) return;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int height = RowHeight();
    // Only rows that touch the dirty area are drawn, and so only those are asked of the model.
    // With row 50 at the top and 20 pixels a row, a dirty area from 40 to 99 gives rows 52 to 54.
    const int first = FirstVisibleRow() + std::max(0, dirty.top()) / height;
    const int last = std::min(Rows() - 1, FirstVisibleRow() + dirty.bottom() / height);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = visualRect(index);
        if (selectionModel()->isSelected(index)) rowOption.state |= QStyle::State_Selected;
        if (index == current && hasFocus()) rowOption.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, rowOption, index);
    }
}

QString TLogListView::SelectedText() const {
    if (!model() || !selectionModel()) return {};
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        ranges.emplace_back(range.top(), range.bottom());
    }
    // Ranges come in the order they were picked; sorted, they give the text in list order. Ranges
    // 0 to 4 and 3 to 6 copy rows 0 to 4, set next to 5, and then add only 5 and 6.
    std::sort(ranges.begin(), ranges.end());
    QString text;
    int next = 0;  // ranges may overlap: every row once
    for (const auto& [top, bottom] : ranges) {
        for (int row = std::max(top, next); row <= bottom; ++row) {
            text += model()->index(row, 0, rootIndex()).data().toString();
            text += QLatin1Char('\n');
        }
        next = std::max(next, bottom + 1);
    }
    return text;
}

void TLogListView::CopySelection() const {
    const QString text = SelectedText();
    // With nothing picked the clipboard keeps what it holds.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TLogListView::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class, which would copy the current item alone.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void TLogListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    if (RowActions) {
        const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        // A menu opened away from the rows, as one opened by key can be, falls back to the current
        // row, and to -1 when there is none.
        const int row = at.isValid() ? at.row() : (currentIndex().isValid() ? currentIndex().row() : -1);
        RunGuarded([this, &menu, row] { RowActions(menu, row); });
        menu.addSeparator();
    }
    QAction* copy = menu.addAction(QStringLiteral("&Kopiera"), this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    QAction* all = menu.addAction(QStringLiteral("Markera &allt"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(Rows() > 0);
    menu.exec(event->globalPos());
}

void TLogListView::ReturnToFirstRow() {
    if (selectionModel() && selectionModel()->hasSelection()) selectionModel()->clearSelection();
    // An invalid current index has row -1, so a list that was just reset also gets row 0 as its
    // current one. NoUpdate keeps that from selecting it.
    if (Rows() > 0 && currentIndex().row() != 0) {
        selectionModel()->setCurrentIndex(model()->index(0, 0, rootIndex()), QItemSelectionModel::NoUpdate);
    }
    // Last, because changing the current row can itself scroll the view.
    verticalScrollBar()->setValue(0);
}

}  // namespace ringlova
