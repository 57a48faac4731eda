#pragma once
// The name base window's list of names, with the entries whose calls are
// rejected marked: a small red "no entry" sign before the name, the name in
// dark red, and a tooltip that says so. The names themselves stay as they are,
// so that picking a row finds its entry by name as before.
//
// Thread: the user-interface thread only.

#include <QIcon>
#include <QStringListModel>

#include <vector>

namespace ringlova {

class TNameListModel : public QStringListModel {
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    // Which rows are marked, in the order of the rows.
    void SetBlockedRows(std::vector<bool> blocked);
    bool RowBlocked(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;

    // "Spärrad: samtal besvaras och läggs på".
    static QString BlockedTip();

private:
    std::vector<bool> blocked_;
    QIcon sign_;
};

}  // namespace ringlova
