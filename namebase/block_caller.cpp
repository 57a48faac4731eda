/*
 * Gives a caller's number the reject flag: one lookup in the name base decides between appending
 * an entry, rewriting the one found, and writing nothing. BlockCaller applies CanBlock itself, so
 * a number that cannot be stored raises before the name base is read.
 */
#include "namebase/block_caller.h"

#include "namebase/name_base_file.h"

#include <algorithm>
#include <stdexcept>

namespace ringlova {

namespace {

constexpr std::size_t kMaxNumber = 12;
constexpr std::size_t kMaxName = 20;

std::string EntryName(const std::string& name) {
    std::string kept;
    for (char c : name) {
        if (c == ':' || c == '\r' || c == '\n') continue;
        if (kept.size() == kMaxName) break;
        kept += c;
    }
    // True for an empty string as well, so a missing name and one of blanks both give
    // kBlockedName.
    const bool blank = std::all_of(kept.begin(), kept.end(), [](char c) { return c == ' '; });
    return blank ? std::string(kBlockedName) : kept;
}

}  // namespace

bool CanBlock(const std::string& number) {
    // Trailing blanks count towards the limit: ten digits and two blanks pass, a third blank does
    // not.
    const std::size_t end = number.find_last_not_of(' ');
    if (end == std::string::npos || number.size() > kMaxNumber) return false;
    return std::all_of(number.begin(), number.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                       [](char c) { return c >= '0' && c <= '9'; });
}

BlockOutcome BlockCaller(const std::string& number, const std::string& name) {
    if (!CanBlock(number)) throw std::invalid_argument("kan inte sp\xE4rra \"" + number + "\": inget nummer");
    const NumberLookup entry = FindByNumber(number);
    if (!entry.found) {
        AppendEntry(number, EntryName(name), true);
        return BlockOutcome::Added;
    }
    if (entry.ignore) return BlockOutcome::AlreadyBlocked;
    ReplaceEntry(number, number, entry.name, true);
    return BlockOutcome::Flagged;
}

}  // namespace ringlova
