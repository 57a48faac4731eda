/*
 * Tells the user about a modem that stays silent or rings without a number. InitSent starts a
 * timer; if the watch has timed out when it fires, a notice is shown and the lamp goes amber,
 * until a later reply or Stopped turns it green again. Received also feeds the ring counter, which
 * leads to a separate notice. The watch is held by reference and must be brought up to date before
 * these methods are called.
 */
#include "ui/modem_advice.h"

#include "serial/comm32.h"
#include "settings/hidden_notices.h"
#include "settings/settings_files.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/lamp.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/ttimer.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QMessageBox>

namespace ringlova {

namespace {

const QColor kGreen(0, 255, 0);
const QColor kAmber(255, 176, 0);

}  // namespace

TModemAdvice::TModemAdvice(TForm2& form, InitReplyWatch& watch) : QObject(&form), form_(form), watch_(watch) {
    InitReplyTimer = new TTimer(this);
    // Just after the watch time, so that the watch has run out when it fires.
    InitReplyTimer->SetInterval(static_cast<int>(InitReplyWatch::kWatchTime.count()) + 100);
    InitReplyTimer->OnTimer = [this] { InitReplyTimerTimer(); };
}

// Defined here, where QMessageBox is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete it.
TModemAdvice::~TModemAdvice() = default;

void TModemAdvice::InitSent() {
    // A new interval restarts a running timer: each string gets its full time.
    InitReplyTimer->SetEnabled(false);
    InitReplyTimer->SetEnabled(true);
}

void TModemAdvice::InitReplyTimerTimer() {
    InitReplyTimer->SetEnabled(false);
    // A reply may have come in the meantime, so the watch decides, not the timer.
    if (!watch_.TimedOut(InitReplyWatch::Clock::now())) return;
    const std::string port = form_.Modem->CommPort();
    form_.ModemNotice->Show(FromCp1252(
        "Inget svarade p\xE5 initieringsstr\xE4ngen \"" + watch_.InitString() + "\" p\xE5 " + port + " inom " +
        std::to_string(InitReplyWatch::kWatchTime.count() / 1000) +
        " sekunder: det \xE4r kanske inget modem p\xE5 porten, eller ett annat \xE4n Ringlova tror. Ringlova "
        "lyssnar \xE4nd\xE5. Stoppa och pr\xF6va modemet med \"V\xE4lj modem...\" under Inst\xE4llningar."));
    SetLampWarning(true);
}

void TModemAdvice::Received(const char* bytes, std::uint16_t length) {
    if (!watch_.Watching() && !watch_.Reply().empty()) {
        InitReplyTimer->SetEnabled(false);  // answered: nothing to wait for
        // Any reply ends the waiting, but only exactly "OK" turns an amber lamp green; after
        // "ERROR" it stays amber.
        if (lampWarns_ && watch_.Reply() == "OK") SetLampWarning(false);
    }
    // Feed stands first in the condition so that it sees each block, even after the notice has
    // been shown.
    if (rings_.Feed(bytes, length, Held().Main.SearchString, RingsWithoutNumber::Clock::now()) && !ringsShown_) {
        // Set before the hidden check, so the stored choice is looked up once and not again at
        // later rings.
        ringsShown_ = true;
        if (!NoticeHidden(kRingsWithoutNumberNotice)) ShowRingsNotice();
    }
}

void TModemAdvice::Stopped() {
    InitReplyTimer->SetEnabled(false);
    // The lamp goes back to green, but ringsShown_ stays set: listening again does not bring the
    // rings notice back.
    SetLampWarning(false);
}

void TModemAdvice::SetLampWarning(bool warn) {
    lampWarns_ = warn;
    form_.Lighton->setPixmap(TLamp::DrawLamp(warn ? kAmber : kGreen));
    form_.Lighton->setToolTip(warn ? QStringLiteral("Modemet svarar inte. Slå av Ringlova")
                                   : QStringLiteral("Slå av Ringlova"));
    form_.Lighton->update();
}

void TModemAdvice::ShowRingsNotice() {
    const std::string reply = watch_.Reply().empty() ? std::string("inget svar") : watch_.Reply();
    const std::string text =
        "Modemet ringer men visar inget nummer: tre signaler i rad kom utan nummerpresentation.\n\n"
        "Det kan bero p\xE5 att modemet inte tog emot kommandot f\xF6r nummerpresentation. Svaret p\xE5 "
        "initieringsstr\xE4ngen \"" + watch_.InitString() + "\" var: " + reply + ". Prova \"V\xE4lj modem...\" under "
        "Inst\xE4llningar.\n\n"
        "Eller s\xE5 skickar linjen nummerpresentationen p\xE5 ett s\xE4tt som modemet inte kan l\xE4sa. Svenska "
        "linjer och m\xE5nga telefonadaptrar skickar numret som DTMF f\xF6re f\xF6rsta signalen, och de flesta "
        "USB-modem l\xE4ser bara FSK. M\xE5nga adaptrar kan st\xE4llas om till \"ETSI FSK\".\n\n"
        "Har du en router som visar samtalen kan Ringlova ta dem d\xE4rifr\xE5n i st\xE4llet: se \"Linjer...\".";
    if (!ringsNotice_) {
        // A window of its own, like the modem notice, so it shows while minimised.
        ringsNotice_ = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Ringlova"), QString(),
                                                     QMessageBox::Ok);
        ringsNotice_->setWindowModality(Qt::NonModal);
        // The text carries the modem's own reply, which must not be read as markup.
        ringsNotice_->setTextFormat(Qt::PlainText);
        ringsNotice_->setCheckBox(new QCheckBox(QStringLiteral("Visa inte igen")));
        connect(ringsNotice_.get(), &QMessageBox::finished, this, [this] {
            if (ringsNotice_->checkBox()->isChecked()) RunGuarded([] { HideNotice(kRingsWithoutNumberNotice); });
        });
    }
    ringsNotice_->setText(FromCp1252(text));
    ringsNotice_->show();
}

}  // namespace ringlova
