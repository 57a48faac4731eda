#pragma once
// Whether a call is answered and hung up, and whether it is shown and heard:
// the one decision every call takes, whatever line it came in on. It is fed by
// the name base (its in-memory index, namebase/name_base_index.h) and the
// blocking rules (settings/block_rules.h):
//
//  - a withheld call is rejected exactly when "Ignorera skyddade nummer" is on;
//  - a number in the name base is rejected exactly when its entry has the
//    reject flag: an entry without it always rings through, whatever the rules;
//  - any other number is rejected when it begins with one of the rules' whole
//    prefixes, or when only numbers in the name base may ring through;
//  - within the quiet hours a call is neither shown in the pop-up nor spoken
//    (it is still listed and logged).
//
// Main (user-interface) thread only.

#include "common/file_watch.h"
#include "core/clock.h"
#include "namebase/name_base_file.h"
#include "namebase/name_base_index.h"
#include "settings/block_rules.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace ringlova {

enum class RejectReason { None, Withheld, NameBase, Prefix, Unknown };

struct CallDecision {
    bool reject = false;
    RejectReason reason = RejectReason::None;
    bool quiet = false;   // no pop-up, no sound
    NumberLookup entry;   // the number's entry in the name base, if any
};

// Whole prefixes, looked up in constant time per character of the number.
class PrefixSet {
public:
    PrefixSet() = default;
    explicit PrefixSet(const std::vector<std::string>& prefixes);
    // Whether the number begins with one of the prefixes.
    bool Matches(const std::string& number) const;
    bool Empty() const { return prefixes_.empty(); }

private:
    std::unordered_set<std::string> prefixes_;
    std::size_t longest_ = 0;
};

// The decision itself, from what the name base holds for the number and the rules.
CallDecision DecideCall(const std::string& number, const NumberLookup& entry, const PrefixSet& prefixes,
                        const BlockRules& rules, bool ignoreProtected, const LocalDateTime& now);

// The decision with its sources: the name base's index and ringlova-block.ini
// in the working directory, each read again when it may have changed.
class CallDecider {
public:
    CallDecider();

    // Never raises: a name base that cannot be read holds no number (the call
    // goes on as a caller not in it), rules that cannot be read are no rules.
    CallDecision Decide(const std::string& number, bool ignoreProtected, const LocalDateTime& now);

    // Reads the rules again when the file may have changed.
    void RefreshRules();

    // Reads both sources ahead of the first call (at start-up), so that the
    // first call does not wait for a large name base to be read.
    void Prepare();
    const BlockRules& Rules() const { return rules_; }

    // What the user should be told, each once, since the last call: a name base
    // that cannot be read (told again only after it was readable in between),
    // the lines of the rules that were skipped (told again when they change).
    std::vector<std::string> TakeNotices();

private:
    void RefreshNameBase();

    NameBaseIndex index_;
    FileWatch rulesWatch_;
    BlockRules rules_;
    PrefixSet prefixes_;
    bool nameBaseTold_ = false;
    std::string rulesTold_;  // the last text told about the rules
    std::vector<std::string> notices_;
};

}  // namespace ringlova
