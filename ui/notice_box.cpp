/*
 * Keeps one warning box and reuses it: a new text replaces the one on screen instead of opening a
 * second box, and the program runs on meanwhile.
 */
#include "ui/notice_box.h"

#include <QMessageBox>

namespace ringlova {

TNoticeBox::TNoticeBox(QWidget* parent)
    : QObject(parent), box_(new QMessageBox(QMessageBox::Warning, QStringLiteral("Ringlova"), QString(), QMessageBox::Ok, parent)) {
    box_->setWindowModality(Qt::NonModal);
}

void TNoticeBox::Show(const QString& text) {
    box_->setText(text);
    if (!box_->isVisible()) box_->show();
}

void TNoticeBox::Close() { box_->hide(); }

bool TNoticeBox::Showing() const { return box_->isVisible(); }

QString TNoticeBox::Text() const { return box_->text(); }

}  // namespace ringlova
