#pragma once
// The program's two message boxes: the confirmation question (before deleting a
// name base entry and before emptying the log) and the standard error box.
// Both are modal and run their own event loop until answered.
//
// Tests cannot answer a modal box, so MessageBoxSeam lets them script the answer
// and collect what would have been shown. Thread: the user-interface thread only.

#include <QString>
#include <QStringList>

namespace ringlova {

enum class MsgAnswer { Yes, No };

// An information box: title "Information", the information icon, the buttons
// "&Yes" (the default) and "&No"; Escape and the close box answer No.
MsgAnswer AskYesNo(const QString& text);

// The standard error box: title "Ringlova", the critical icon, one OK button.
void ShowErrorText(const QString& text);

// The same box for an error that comes without the user's doing (a received
// block, a worker's message), which must never wait for the user: calls go on
// being handled while it is on the screen. It returns at once. At most one such
// box is open: an error that comes while it is open is counted into it (with
// the latest text) and written to standard error, so a stream of failing calls
// can never pile up boxes.
void ShowErrorTextWithoutWaiting(const QString& text);

namespace MessageBoxSeam {

// The answer to the next question asked while recording; after that question
// the answer falls back to No, so each Yes a test wants is scripted on purpose.
void SetNextAnswer(MsgAnswer answer);

// Recording on: questions are answered from SetNextAnswer and recorded, errors
// (of both kinds of error box) are recorded, and no box is shown. Switching recording on or off clears the
// recorded texts and the scripted answer.
void SetRecording(bool on);
bool Recording();

// The texts recorded since the last call (oldest first), and forgets them.
QStringList TakeQuestions();
QStringList TakeErrors();

// Recording for the life of the object.
class ScopedRecording {
public:
    ScopedRecording() { SetRecording(true); }
    ~ScopedRecording() { SetRecording(false); }
    ScopedRecording(const ScopedRecording&) = delete;
    ScopedRecording& operator=(const ScopedRecording&) = delete;
};

}  // namespace MessageBoxSeam

}  // namespace ringlova
