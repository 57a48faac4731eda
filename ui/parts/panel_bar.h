#pragma once
// A strip of text panels side by side: the main window's column headings over
// the call list and its bottom bar. Each panel has a fixed width except the last,
// which takes the rest; texts are centred.
//
// Lifetime: a child of its window. Thread: the user-interface thread only.

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;

namespace ringlova {

struct PanelSpec {
    QString text;
    int width;  // ignored for the last panel
};

class TPanelBar : public QWidget {
    Q_OBJECT
public:
    TPanelBar(QWidget* parent, const QList<PanelSpec>& panels, QFrame::Shadow bevel);

    // The panel labels, left to right.
    const QList<QLabel*>& Panels() const { return panels_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QList<int> widths_;
    QList<QLabel*> panels_;
};

}  // namespace ringlova
