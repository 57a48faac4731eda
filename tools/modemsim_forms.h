#pragma once
// The forms in which the modem simulator sends a call: where the caller-ID
// burst comes relative to the RINGs, and which lines it holds and how they are
// written. Modems and line boxes differ in all of these; the simulator can
// play any of them, for a whole run (--form) or for one call ("FORMS:NUMBER").

#include <string>
#include <vector>

namespace modemsim {

struct CallForm {
    enum class Rings { kBetween, kFirst, kNoRing };
    enum class Dialled { kNone, kAfterNumber, kBeforeNumber, kAlone };

    Rings rings = Rings::kBetween;  // the burst between the two RINGs, before both, or alone
    bool blanks = true;            // "NMBR = 0812345678" rather than "NMBR=0812345678"
    bool name = false;             // a NAME line after the number
    std::string nameText = "NILSSON NILS";
    Dialled dialled = Dialled::kNone;  // a DDN_NMBR line, and where
    bool message = false;              // a MESG line before the number
};

// The part of --help that lists the form words.
extern const char* const kFormsHelp;

// Applies a comma-separated list of form words to form, left to right, so a
// later word wins over an earlier one of the same kind. False, with the reason
// in error, for an unknown word.
bool ApplyForms(const std::string& list, CallForm& form, std::string& error);

struct Call {
    std::string number;  // as sent: digits, "+46...", "P", "O" or anything else
    CallForm form;
};

// "NUMBER" is a call in the run's form; "FORMS:NUMBER" one in those forms alone
// (on top of the plain form, not of the run's). False, with the reason in
// error, for an unknown form word or an empty number.
bool ParseCall(const std::string& text, const CallForm& runForm, Call& call, std::string& error);

// What the line carries of one call, in the pieces that go out one ring gap
// apart. date is MMDD, time HHMM; dialled is the number a DDN_NMBR line reports.
std::vector<std::string> CallPieces(const Call& call, const std::string& date, const std::string& time,
                                    const std::string& dialled);

}  // namespace modemsim
