#pragma once
// The main window's start/stop lamps: a 15 x 15 picture of a round lamp on a grey
// ground that reports a click. A disabled lamp (setEnabled(false)) takes no
// clicks, which is how the settings dialogs keep the program from starting while
// they are open, and keeps its picture; setVisible shows and hides it. It takes
// the keyboard focus (Space or Enter clicks it), and its tip is its name.
//
// Lifetime: a child of its window. Thread: the user-interface thread only.

#include <QColor>
#include <QLabel>
#include <QPixmap>

#include <functional>

namespace ringlova {

class TLamp : public QLabel {
    Q_OBJECT
public:
    TLamp(QWidget* parent, const QColor& lampColour);

    // Runs inside RunGuarded when the left button is released over the lamp.
    std::function<void()> OnClick;

    // The lamp's picture: a lit circle with a white highlight on RGB 128,128,128,
    // 15 x 15 device-independent pixels drawn at the device pixel ratio.
    static QPixmap DrawLamp(const QColor& lampColour, qreal ratio = 1.0);

    // The tip is also the lamp's accessible name ("Slå på Ringlova").
    void setToolTip(const QString& tip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Space or Enter while it has the focus: a click.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor colour_;
    bool pressed_ = false;
};

}  // namespace ringlova
