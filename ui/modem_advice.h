#pragma once
// What the main window tells the user about a modem that seems to work and
// does not: one that never answers the initialisation string, and one that
// rings but shows no number.
//
// - Nothing answers the initialisation string within its watch time: the
//   modem notice (the one ERROR uses) says so and points to "Välj modem...",
//   and the green lamp turns amber with a hint that says why, until the modem
//   answers a later initialisation. Listening goes on.
// - Three RINGs in a row without a number: a notice of its own, not modal,
//   once per run, that says why that may be and where to go; its "Visa inte
//   igen" is kept in ringlova-notices.ini.
//
// Lifetime: a child of the main window. Thread: the user-interface thread.

#include "core/init_reply_watch.h"
#include "core/rings_without_number.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QMessageBox;

namespace ringlova {

class TForm2;
class TTimer;

inline constexpr const char* kRingsWithoutNumberNotice = "ringar-utan-nummer";

class TModemAdvice : public QObject {
    Q_OBJECT
public:
    TModemAdvice(TForm2& form, InitReplyWatch& watch);
    ~TModemAdvice() override;

    // The initialisation string has just been sent (and its watch begun).
    void InitSent();
    // A block received from the modem, after the watch has seen it.
    void Received(const char* bytes, std::uint16_t length);
    // Listening has stopped.
    void Stopped();

    // The check of the watch, as the timer runs it (tests call it at once).
    void InitReplyTimerTimer();

    TTimer* InitReplyTimer;
    // The rings notice, once it has been made (nullptr before).
    QMessageBox* RingsNotice() const { return ringsNotice_.get(); }
    bool LampWarns() const { return lampWarns_; }

private:
    void SetLampWarning(bool warn);
    void ShowRingsNotice();

    TForm2& form_;
    InitReplyWatch& watch_;
    RingsWithoutNumber rings_;
    std::unique_ptr<QMessageBox> ringsNotice_;
    bool ringsShown_ = false;  // once per run
    bool lampWarns_ = false;
};

}  // namespace ringlova
