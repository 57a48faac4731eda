#include "ui/parts/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace ringlova {

QLabel* PlainLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}

void MakePlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

QString ToolTipText(const QString& plain) {
    if (!Qt::mightBeRichText(plain)) return plain;
    // white-space: pre keeps blanks and line breaks as plain text has them.
    return QStringLiteral("<p style=\"white-space:pre\">") + plain.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace ringlova
