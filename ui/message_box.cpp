/*
 * Puts a yes/no question or an error text to the user in a modal box or, while recording is on,
 * keeps the text in a list and shows nothing. Both paths read the same static state, which the
 * MessageBoxSeam functions switch, prime and empty.
 */
#include "ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

MsgAnswer AskYesNo(const QString& text) {
    SeamState& seam = Seam();
    if (seam.recording) {
        seam.questions.append(text);
        const MsgAnswer answer = seam.nextAnswer;
        // The primed answer serves one question: after SetNextAnswer(Yes) the first question gets
        // Yes and the second gets No.
        seam.nextAnswer = MsgAnswer::No;
        return answer;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::NoButton);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // Escape and the close box both "click" it
    box.exec();
    return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void ShowErrorText(const QString& text) {
    SeamState& seam = Seam();
    if (seam.recording) {
        seam.errors.append(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ringlova"), text, QMessageBox::Ok);
    box.exec();
}

namespace MessageBoxSeam {

void SetNextAnswer(MsgAnswer answer) { Seam().nextAnswer = answer; }

void SetRecording(bool on) {
    SeamState& seam = Seam();
    seam.recording = on;
    // Switching recording on or off starts from nothing, so SetNextAnswer must come after this
    // call or its answer is lost.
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
