#pragma once
// Who an INVITE is from, as the extension posts it: the user part of
// P-Asserted-Identity where there is one, else of the From URI; withheld
// (empty) for "anonymous", for a user part that is not a number, and when a
// Privacy header asks for the identity to be kept back ("id").

#include <string>
#include <string_view>

namespace ringlova {

struct SipCallerParts {
    std::string_view AssertedUser;  // empty without P-Asserted-Identity
    std::string_view FromUser;
    std::string_view Privacy;  // the Privacy header's value, empty without one
};

// The number as sent (digits, perhaps a leading '+'), or empty for withheld.
std::string SipCaller(const SipCallerParts& parts);

}  // namespace ringlova
