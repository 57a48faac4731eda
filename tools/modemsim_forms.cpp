/*
 * Turns form words and a number into the text pieces of one simulated call. ApplyForms splits a
 * list and hands each word to ApplyWord, which edits a CallForm; ParseCall uses it for forms
 * written before a number and otherwise takes the run's form. CallPieces then lays the finished
 * Call out as RING and caller-ID text, without sending or timing anything itself.
 */
#include "tools/modemsim_forms.h"

namespace modemsim {

const char* const kFormsHelp =
    "Forms (a comma-separated list; a later word wins over an earlier one):\n"
    "  between     RING, the caller-ID lines, RING (the default)\n"
    "  first       the caller-ID lines first, then RING, RING\n"
    "  noring      the caller-ID lines alone, no RING at all\n"
    "  blanks      KEY = VALUE lines (the default)\n"
    "  noblanks    KEY=VALUE lines: DATE=0321, NMBR=0812345678\n"
    "  name        a NAME line after NMBR, with the --name text\n"
    "  name=TEXT   a NAME line with TEXT\n"
    "  ddn         a DDN_NMBR line with the --dialled number after NMBR\n"
    "  ddnfirst    the same line before NMBR\n"
    "  ddnonly     the number on a DDN_NMBR line and no NMBR line\n"
    "  mesg        a MESG line before NMBR\n"
    "  plain       the default form (between, blanks, no other line)\n"
    "The caller-ID lines are DATE = MMDD and TIME = HHMM, then the lines above,\n"
    "each ended by CR LF, after the blank line real modems send first.\n";

namespace {

std::string Line(const CallForm& form, const std::string& key, const std::string& value) {
    return key + (form.blanks ? " = " : "=") + value + "\r\n";
}

// Apart from plain, a word touches only its own setting, so different kinds add up and the same
// kind replaces: ddn,mesg,ddnfirst gives a MESG line and a DDN_NMBR line before the number. An
// empty word is unknown.
bool ApplyWord(const std::string& word, CallForm& form) {
    using Rings = CallForm::Rings;
    using Dialled = CallForm::Dialled;
    if (word == "between") {
        form.rings = Rings::kBetween;
    } else if (word == "first") {
        form.rings = Rings::kFirst;
    } else if (word == "noring") {
        form.rings = Rings::kNoRing;
    } else if (word == "blanks") {
        form.blanks = true;
    } else if (word == "noblanks") {
        form.blanks = false;
    } else if (word == "name") {
        form.name = true;
    } else if (word.rfind("name=", 0) == 0) {
        form.name = true;
        form.nameText = word.substr(5);
    } else if (word == "ddn") {
        form.dialled = Dialled::kAfterNumber;
    } else if (word == "ddnfirst") {
        form.dialled = Dialled::kBeforeNumber;
    } else if (word == "ddnonly") {
        form.dialled = Dialled::kAlone;
    } else if (word == "mesg") {
        form.message = true;
    } else if (word == "plain") {
        // The name text survives the reset, so a --name given for the run still holds after plain.
        const std::string nameText = form.nameText;
        form = CallForm{};
        form.nameText = nameText;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// form is edited in place, so on failure the words before the bad one have already taken effect.
// An empty list or a trailing comma gives an empty word, and so an error.
bool ApplyForms(const std::string& list, CallForm& form, std::string& error) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // For ddn,noblanks the comma is at 3: the first word is ddn, start becomes 4, and the next
        // search finds no comma, so the rest is the last word.
        const std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ApplyWord(word, form)) {
            error = "unknown form '" + word + "'";
            return false;
        }
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool ParseCall(const std::string& text, const CallForm& runForm, Call& call, std::string& error) {
    // The last colon splits, so the TEXT of name=TEXT may hold colons but a number cannot.
    const std::size_t colon = text.rfind(':');
    call.form = runForm;
    call.number = text;
    if (colon != std::string::npos) {
        // Starts from the defaults, not from runForm; just the name text is carried over, so that
        // a bare name word shows the run's --name.
        call.form = CallForm{};
        call.form.nameText = runForm.nameText;
        if (!ApplyForms(text.substr(0, colon), call.form, error)) return false;
        call.number = text.substr(colon + 1);
    }
    if (call.number.empty()) {
        error = "no number in '" + text + "'";
        return false;
    }
    return true;
}

std::vector<std::string> CallPieces(const Call& call, const std::string& date, const std::string& time,
                                    const std::string& dialled) {
    const CallForm& f = call.form;
    using Dialled = CallForm::Dialled;
    std::string burst = "\r\n" + Line(f, "DATE", date) + Line(f, "TIME", time);
    if (f.dialled == Dialled::kBeforeNumber) burst += Line(f, "DDN_NMBR", dialled);
    if (f.message) burst += Line(f, "MESG", "060342");
    // With kAlone the caller's own number goes on the DDN_NMBR line, and dialled is not used.
    burst += Line(f, f.dialled == Dialled::kAlone ? "DDN_NMBR" : "NMBR", call.number);
    if (f.name) burst += Line(f, "NAME", f.nameText);
    if (f.dialled == Dialled::kAfterNumber) burst += Line(f, "DDN_NMBR", dialled);

    const std::string ring = "\r\nRING\r\n";
    switch (f.rings) {
        case CallForm::Rings::kBetween: return {ring, burst, ring};
        case CallForm::Rings::kFirst: return {burst, ring, ring};
        case CallForm::Rings::kNoRing: break;
    }
    return {burst};
}

}  // namespace modemsim
