/*
 * Picks text colours by comparing the luminance of text and background, and writes them into
 * widget palettes. A widget's own text is handled first; for a window background the same check
 * then goes down through its descendants, skipping those that fill their own background or are
 * marked to keep their colour. The mark is a dynamic property, so it must be set before the
 * matching runs.
 */
#include "ui/parts/contrast.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ringlova {

namespace {

constexpr const char* kOwnTextColour = "ringlovaOwnTextColour";

// Undoes the sRGB curve, since luminances add up only in linear light: 0.5 becomes about 0.214.
double Channel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double Luminance(const QColor& colour) {
    return 0.2126 * Channel(colour.redF()) + 0.7152 * Channel(colour.greenF()) + 0.0722 * Channel(colour.blueF());
}

QPalette::ColorRole TextRoleFor(QPalette::ColorRole backgroundRole) {
    switch (backgroundRole) {
    case QPalette::Base: return QPalette::Text;
    case QPalette::Button: return QPalette::ButtonText;
    default: return QPalette::WindowText;
    }
}

void SetReadable(QWidget& widget, QPalette::ColorRole textRole, const QColor& background) {
    QPalette palette = widget.palette();
    const QColor text = ReadableOn(background, palette.color(QPalette::Active, textRole));
    // Enabled states only: a disabled control keeps the style's disabled look.
    palette.setColor(QPalette::Active, textRole, text);
    palette.setColor(QPalette::Inactive, textRole, text);
    widget.setPalette(palette);
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: white and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred) {
    if (ContrastRatio(background, preferred) >= kReadableContrast) return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

void MatchTextTo(QWidget& widget, QPalette::ColorRole backgroundRole, const QColor& background) {
    const QPalette::ColorRole textRole = TextRoleFor(backgroundRole);
    SetReadable(widget, textRole, background);
    if (backgroundRole != QPalette::Window) return;
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (child->isWindow() || child->autoFillBackground() || child->property(kOwnTextColour).toBool()) continue;
        // A child with no WindowText of its own inherits its parent's; setting one here would cut
        // that inheritance.
        if (!child->palette().isBrushSet(QPalette::Active, QPalette::WindowText)) continue;
        SetReadable(*child, QPalette::WindowText, background);
    }
}

void KeepOwnTextColour(QWidget& widget) { widget.setProperty(kOwnTextColour, true); }

}  // namespace ringlova
