#include "ui/parts/message_box.h"

#include "ui/parts/plain_text.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace ringlova {

namespace {

struct SeamState {
    bool recording = false;
    MsgAnswer nextAnswer = MsgAnswer::No;
    QStringList questions;
    QStringList errors;
};

SeamState& Seam() {
    static SeamState state;
    return state;
}

// While tests record the boxes, an error is kept instead of shown.
bool RecordedError(const QString& text) {
    SeamState& seam = Seam();
    if (!seam.recording) return false;
    seam.errors.append(text);
    return true;
}

}  // namespace

MsgAnswer AskYesNo(const QString& text) {
    SeamState& seam = Seam();
    if (seam.recording) {
        seam.questions.append(text);
        const MsgAnswer answer = seam.nextAnswer;
        seam.nextAnswer = MsgAnswer::No;
        return answer;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::NoButton);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // Escape and the close box both "click" it
    MakePlain(box);
    box.exec();
    return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void ShowErrorText(const QString& text) {
    if (RecordedError(text)) return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ringlova"), text, QMessageBox::Ok);
    MakePlain(box);
    box.exec();
}

namespace {

// The one box of errors that came without the user's doing, while it is open.
struct PendingErrors {
    QPointer<QMessageBox> box;
    int more = 0;  // errors since it opened
};

PendingErrors& Pending() {
    static PendingErrors pending;
    return pending;
}

}  // namespace

void ShowErrorTextWithoutWaiting(const QString& text) {
    if (RecordedError(text)) return;
    PendingErrors& pending = Pending();
    if (pending.box) {
        ++pending.more;
        pending.box->setInformativeText(
            QStringLiteral("Ytterligare %1 fel sedan dess. Det senaste:\n%2").arg(QString::number(pending.more), text));
        MakePlain(*pending.box);
        std::fprintf(stderr, "ringlova: %s\n", text.toUtf8().constData());
        return;
    }
    // Shown, not run: a box with an event loop of its own would deliver the next
    // block inside this one, and the next box inside that.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Ringlova"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    MakePlain(*box);
    box->setWindowModality(Qt::ApplicationModal);
    pending.box = box;
    pending.more = 0;
    box->show();
}

namespace MessageBoxSeam {

void SetNextAnswer(MsgAnswer answer) { Seam().nextAnswer = answer; }

void SetRecording(bool on) {
    SeamState& seam = Seam();
    seam.recording = on;
    seam.nextAnswer = MsgAnswer::No;
    seam.questions.clear();
    seam.errors.clear();
}

bool Recording() { return Seam().recording; }

QStringList TakeQuestions() {
    QStringList out;
    out.swap(Seam().questions);
    return out;
}

QStringList TakeErrors() {
    QStringList out;
    out.swap(Seam().errors);
    return out;
}

}  // namespace MessageBoxSeam

}  // namespace ringlova
