/*
 * Tests the wish for privacy first, then picks one user part and lets it through only if it is a
 * number.
 */
#include "lines/sip_caller.h"

namespace ringlova {

namespace {

bool IsNumber(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool AsksForPrivacy(std::string_view privacy) {
    // "id", or "id" among others: "header;id", "id; critical".
    while (!privacy.empty()) {
        const std::size_t end = privacy.find_first_of(";,");
        std::string_view token = privacy.substr(0, end);
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        // Setting bit 0x20 folds the case: 'I' (0x49) becomes 'i' (0x69), so "ID" matches too.
        if (token.size() == 2 && (token[0] | 0x20) == 'i' && (token[1] | 0x20) == 'd') return true;
        if (end == std::string_view::npos) break;
        privacy.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

std::string SipCaller(const SipCallerParts& parts) {
    if (AsksForPrivacy(parts.Privacy)) return {};
    // An asserted user that is not a number makes the caller withheld; the From user is not tried
    // instead.
    const std::string_view user = parts.AssertedUser.empty() ? parts.FromUser : parts.AssertedUser;
    return IsNumber(user) ? std::string(user) : std::string();
}

}  // namespace ringlova
