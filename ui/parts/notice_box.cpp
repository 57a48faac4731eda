#include "ui/parts/notice_box.h"

#include "ui/parts/plain_text.h"

#include <QMessageBox>

namespace ringlova {

TNoticeBox::TNoticeBox(QWidget* owner)
    // A window of its own, not the owner's dialog: a window manager hides the
    // dialogs of a minimised window, and the program is minimised most of the
    // time.
    : QObject(owner), box_(std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Ringlova"), QString(),
                                                         QMessageBox::Ok)) {
    box_->setWindowModality(Qt::NonModal);
    MakePlain(*box_);
    box_->setWindowIcon(owner->windowIcon());
}

TNoticeBox::~TNoticeBox() = default;

void TNoticeBox::Show(const QString& text) {
    box_->setText(text);
    if (!box_->isVisible()) box_->show();
}

void TNoticeBox::Close() { box_->hide(); }

bool TNoticeBox::Showing() const { return box_->isVisible(); }

QString TNoticeBox::Text() const { return box_->text(); }

}  // namespace ringlova
