#pragma once
// Whether a label shows its text as the characters it holds: its pixels
// against those of a label with the same font, colours, size and layout that
// is told to show the text plainly. Header only, for tests that link Qt Widgets.

#include <QImage>
#include <QLabel>
#include <QString>

namespace ringlova::test {

// Texts that Qt reads as markup when nothing tells it otherwise, with one that
// only looks like an entity.
inline const QString kMarkupNames[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=ringlova.png><h1>X"),  // a picture in the working folder
    QStringLiteral("&amp; <i>Nils</i>"),
};

// The pixels only: a window and a widget inside one are grabbed in different formats.
inline QImage Pixels(const QPixmap& grabbed) { return grabbed.toImage().convertToFormat(QImage::Format_ARGB32); }

// The label as it is on the screen now.
inline QImage Rendered(QLabel& label) { return Pixels(label.grab()); }

// The same label's text shown in the given form, everything else alike.
inline QImage RenderedAs(const QLabel& like, const QString& text, Qt::TextFormat format) {
    QLabel other;
    other.setStyleSheet(like.styleSheet());
    other.setFont(like.font());
    other.setPalette(like.palette());
    other.setAutoFillBackground(like.autoFillBackground());
    other.setAlignment(like.alignment());
    other.setWordWrap(like.wordWrap());
    other.setMargin(like.margin());
    other.setIndent(like.indent());
    other.setContentsMargins(like.contentsMargins());
    other.setTextFormat(format);
    other.setText(text);
    other.resize(like.size());
    return Pixels(other.grab());
}

// The label shows `text` as plain text; a caller checks the expectation.
inline bool ShowsPlainly(QLabel& label, const QString& text) {
    return label.text() == text && Rendered(label) == RenderedAs(label, text, Qt::PlainText);
}

// The text would look different read as markup, so the check above can fail.
inline bool MarkupWouldShow(const QLabel& label, const QString& text) {
    return RenderedAs(label, text, Qt::RichText) != RenderedAs(label, text, Qt::PlainText);
}

}  // namespace ringlova::test
