#pragma once
// The lines' states in the main window: one small entry per line besides the
// modem at the right end of the status bar, a coloured dot (and the line's
// label when there is only one line), its tooltip saying what the line last did. Green: calls can come;
// yellow: connecting or registering; red: failed, trying again; grey: stopped.
// Hidden while there is no such line.
//
// Texts are the lines' own (UTF-8 from lines/) and are shown as plain text.
//
// Lifetime: a child of the main window. Thread: the user-interface thread only.

#include "lines/line_source.h"

#include <QWidget>

#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace ringlova {

class TLinesStatus : public QWidget {
    Q_OBJECT
public:
    explicit TLinesStatus(QWidget* parent);

    // One entry per label, in this order; the states start as stopped.
    void SetLines(const std::vector<std::string>& labels);
    void SetState(std::size_t index, const LineStatus& status);

    // "Routern: ansluten till ..." one line per line, for the tray's tooltip.
    QString Summary() const;
    QString EntryText(std::size_t index) const;

private:
    struct Entry {
        QLabel* Dot;
        QLabel* Name;
        QString Label;
        LineStatus Status;
    };
    void Place();

    QHBoxLayout* layout_;
    std::vector<Entry> entries_;
};

}  // namespace ringlova
