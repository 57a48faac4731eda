#pragma once
// Memo2 of the log viewer: a read-only list over the call log's own bytes.
//
// TLogListModel turns the rows of a CallLogIndex into text only when they are
// asked for (drawn or copied), a page at a time, and keeps that one page; the
// log itself stays on disk. TLogListView draws the rows at one fixed height,
// so scrolling, painting and finding a row cost the same for ten rows and for
// a million: it never walks all rows, unlike the platform's list views, which
// lay out every row again whenever rows are added.
//
// The list shows every line of the log in file order, or only the rows a
// search chose, and either from the oldest (the designed order) or from the
// newest call down.
//
// Rows are picked with the mouse and keys as in any list (Shift and Ctrl
// extend the selection); Ctrl+C and the context menu copy the picked rows,
// one line each; the owner may put actions on a row into the same menu.
// Main thread only.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace ringlova {

class CallLogIndex;

class TLogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The index is borrowed and must outlive the model.
    explicit TLogListModel(const CallLogIndex& index, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The rows as the index now holds them. `from` is the first row whose
    // text may have changed (a grown log's last line can have been continued);
    // rows are added at the end, or the whole list is replaced when `from` is 0.
    void Follow(std::size_t from);

    // No rows at all, whatever the index holds, until the next Follow.
    void Empty();

    // Which lines are rows: all of the index's (nothing), or the given rows
    // of the index, ascending. The list is laid out afresh.
    void Choose(std::optional<std::vector<std::uint32_t>> rows);
    // The newest call in row 0. The list is laid out afresh.
    void SetNewestFirst(bool newestFirst);
    bool NewestFirst() const { return newestFirst_; }
    bool Chosen() const { return chosen_.has_value(); }
    // The rows of the index that the list shows, ascending (all when none were chosen).
    const std::optional<std::vector<std::uint32_t>>& ChosenRows() const { return chosen_; }

    // The index's row behind a row of the list.
    std::size_t IndexRow(int row) const;

    // The row's text; empty when the file can no longer give it.
    QString Row(int row) const;

private:
    void Load(int row) const;
    void DropCachedFrom(int row);

    int Rows() const;

    const CallLogIndex& index_;
    int rows_ = 0;  // lines of the index the list knows of
    std::optional<std::vector<std::uint32_t>> chosen_;
    bool newestFirst_ = false;
    mutable int cacheFirst_ = 0;
    mutable QStringList cache_;  // rows cacheFirst_ onwards, as last read
};

class TLogListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit TLogListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Typing does not search: finding a text among a million rows would read
    // the whole log at every key.
    void keyboardSearch(const QString&) override {}
    void reset() override;

    // The first row at the top, nothing picked, the first row current.
    void ReturnToFirstRow();

    // The picked rows in order, each followed by a line end.
    QString SelectedText() const;
    void CopySelection() const;

    // Puts the owner's actions for a row (of the model) at the top of the
    // context menu; -1 when the menu was opened where no row is.
    std::function<void(QMenu& menu, int row)> RowActions;

    int RowHeight() const;
    int FirstVisibleRow() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    int Rows() const;
    int VisibleRows() const;  // rows that fit wholly in the viewport, at least 1
};

}  // namespace ringlova
