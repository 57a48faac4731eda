#pragma once
// Blocking a caller with one action, wherever the action is offered (the pop-up,
// a row of a call list, the tray menu, a desktop notification, the network):
// the caller's number gets the reject flag in the name base, in the entry format
// that the add and change dialogs write, so that the very next call from it is
// answered and hung up.
//
// The number is taken exactly as a call reports it (the cleaned number, trailing
// blank included), since a call finds its entry only by an exact match.

#include <string>

namespace ringlova {

enum class BlockOutcome {
    Added,           // a new entry with the reject flag was appended
    Flagged,         // an existing entry was given the reject flag
    AlreadyBlocked,  // the number's entry already had the flag: nothing written
};

// The name a new entry gets when the call brought none of its own.
inline constexpr const char* kBlockedName = "Sp\xE4rrat nummer";  // CP1252

// Whether a call's number can be put into the name base: 1 to 12 digits, with
// trailing blanks allowed. A withheld caller ("**SKYDDAT**") cannot.
bool CanBlock(const std::string& number);

// Gives `number` the reject flag. An existing entry keeps its name and is
// rewritten as the change dialog rewrites it; otherwise a new entry is appended
// with `name` (cut to 20 characters, ":" left out; kBlockedName when that leaves
// nothing). Raises std::invalid_argument when !CanBlock(number), and IoError when
// the name base cannot be read or written (nothing is changed then).
BlockOutcome BlockCaller(const std::string& number, const std::string& name);

}  // namespace ringlova
