/*
 * Combines the name base, the blocking rules and the time of day into one decision per call.
 * CallDecider first refreshes both sources, then passes the number, its look-up result and the
 * rules to DecideCall, which keeps no state and does the choosing. Trouble with a source does not
 * stop a call: its text goes into notices_ and waits there until TakeNotices hands it over.
 */
#include "core/call_decision.h"

#include "common/error_report.h"
#include "core/caller_id_scanner.h"

#include <algorithm>

namespace ringlova {

PrefixSet::PrefixSet(const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        // An empty prefix could never equal a head of one or more characters; left out, it does
        // not make Empty() false either.
        if (prefix.empty()) continue;
        prefixes_.insert(prefix);
        longest_ = std::max(longest_, prefix.size());
    }
}

// Grows the number's beginning one character at a time and looks up each length, up to the longest
// prefix. With prefixes "0900" and "07", "0739" misses on "0" and hits on "07".
bool PrefixSet::Matches(const std::string& number) const {
    if (prefixes_.empty()) return false;
    const std::size_t upTo = std::min(longest_, number.size());
    std::string head;
    head.reserve(upTo);
    for (std::size_t i = 0; i < upTo; ++i) {
        head += number[i];
        if (prefixes_.count(head)) return true;
    }
    return false;
}

CallDecision DecideCall(const std::string& number, const NumberLookup& entry, const PrefixSet& prefixes,
                        const BlockRules& rules, bool ignoreProtected, const LocalDateTime& now) {
    CallDecision decision;
    decision.entry = entry;
    // Set before the first return, so every outcome carries it. The time is in minutes since
    // midnight: 22:30 gives 1350.
    decision.quiet = rules.quiet.Holds(now.hour * 60 + now.minute);
    if (number == kProtectedNumber) {
        decision.reject = ignoreProtected;
        if (decision.reject) decision.reason = RejectReason::Withheld;
    }
    // The name base decides for its numbers, both ways (an entry for
    // "**SKYDDAT**" too, as it always has).
    if (entry.found) {
        decision.reject = entry.ignore;
        decision.reason = entry.ignore ? RejectReason::NameBase : RejectReason::None;
        return decision;
    }
    // A withheld call stops here, so unknownRejected cannot reject it.
    if (number == kProtectedNumber) return decision;
    if (prefixes.Matches(number)) {
        decision.reject = true;
        decision.reason = RejectReason::Prefix;
    } else if (rules.unknownRejected) {
        decision.reject = true;
        decision.reason = RejectReason::Unknown;
    }
    return decision;
}

CallDecider::CallDecider() : rulesWatch_(kBlockRulesFile) {}

void CallDecider::RefreshRules() {
    if (!rulesWatch_.MayHaveChanged()) return;
    rulesWatch_.Arm();
    // Taken before the read, so the stamp is never newer than the content read.
    const std::optional<FileStamp> stamp = StampOfPath(kBlockRulesFile);
    std::string told;
    try {
        BlockRulesRead read = ReadBlockRules();
        rules_ = std::move(read.rules);
        told = SkippedLinesNotice(read.skipped);
        if (stamp) rulesWatch_.Read(*stamp);
    } catch (...) {
        rules_ = BlockRules{};
        told = CurrentErrorText();
    }
    prefixes_ = PrefixSet(rules_.prefixes);
    // An unchanged text is not queued again. A read without complaint stores an empty text, so the
    // same complaint is told anew if it returns.
    if (!told.empty() && told != rulesTold_) notices_.push_back(told);
    rulesTold_ = told;
}

CallDecision CallDecider::Decide(const std::string& number, bool ignoreProtected, const LocalDateTime& now) {
    RefreshRules();
    RefreshNameBase();
    return DecideCall(number, index_.Find(number), prefixes_, rules_, ignoreProtected, now);
}

void CallDecider::Prepare() {
    RefreshRules();
    RefreshNameBase();
}

void CallDecider::RefreshNameBase() {
    try {
        index_.Update();  // empty when it fails
        nameBaseTold_ = false;
    } catch (...) {
        if (!nameBaseTold_) notices_.push_back(CurrentErrorText());
        nameBaseTold_ = true;
    }
}

std::vector<std::string> CallDecider::TakeNotices() {
    std::vector<std::string> taken;
    taken.swap(notices_);
    return taken;
}

}  // namespace ringlova
