#include "core/caller_id_scanner.h"

#include <algorithm>
#include <cstring>

namespace ringlova {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte at a 0-based index of the block, or a blank past its end.
char At(const char* block, std::size_t length, std::size_t index) { return index < length ? block[index] : ' '; }

// A character that begins a number as modems write it.
bool StartsNumber(char c) { return IsDigit(c) || c == '+' || c == 'P' || c == 'O'; }

bool MatchesWithoutBlank(const std::string& searchString) {
    return !searchString.empty() && searchString.find(' ') == std::string::npos;
}

}  // namespace

void CallerIdScanner::BeginBlock(const std::string& searchString) {
    pattern_ = searchString + ' ';
    matched_ = 0;
    withoutBlank_ = MatchesWithoutBlank(searchString);
    numberStartsHere_ = false;
}

bool CallerIdScanner::Advance(char c) {
    numberStartsHere_ = false;
    if (c == pattern_[matched_]) {
        ++matched_;
    } else if (withoutBlank_ && matched_ + 1 == pattern_.size() && StartsNumber(c)) {
        // The whole search string, and a number right after it.
        matched_ = 0;
        numberStartsHere_ = true;
        return true;
    } else {
        matched_ = 0;
    }
    if (matched_ == pattern_.size()) {
        matched_ = 0;
        return true;
    }
    return false;
}

std::size_t CallerIdScanner::MatchLength(const std::string& searchString, const char* block, std::size_t k) {
    // A match with its blank ends in that blank; one without ends in the search
    // string's last character, which is then no blank.
    const bool blankEnded = k >= 1 && block[k - 1] == ' ';
    return searchString.size() + (blankEnded || !MatchesWithoutBlank(searchString) ? 1 : 0);
}

std::string CallerIdScanner::CaptureNumber(const char* block, std::size_t length, std::size_t k) {
    std::string raw;
    std::size_t next = k;  // 0-based index of the 1-based position k + 1
    if (At(block, length, next) == '+' && IsDigit(At(block, length, next + 1))) {
        if (At(block, length, next + 1) == '4' && At(block, length, next + 2) == '6') {
            raw = "0";
            next += 3;
        } else {
            raw = "00";
            next += 1;
        }
    }
    std::size_t take = kRawNumberLength;
    // "0046" is "+46" written with the international prefix: CleanNumber makes it
    // "0", so three characters more are taken to leave 12 after it.
    if (raw.empty() && NationalPrefixLength(std::string_view(block + std::min(next, length),
                                                             length - std::min(next, length))) != 0)
        take += kSwedenPrefix.size() - 1;
    while (raw.size() < take) raw += At(block, length, next++);
    return raw;
}

std::size_t NationalPrefixLength(std::string_view raw) {
    return raw.size() > kSwedenPrefix.size() && raw.compare(0, kSwedenPrefix.size(), kSwedenPrefix) == 0 &&
                   IsDigit(raw[kSwedenPrefix.size()])
               ? kSwedenPrefix.size()
               : 0;
}

std::string CallerIdScanner::CleanNumber(const std::string& raw) {
    std::string number = raw;
    if (const std::size_t prefix = NationalPrefixLength(raw)) number = "0" + raw.substr(prefix);
    number.resize(kRawNumberLength, ' ');
    for (char& c : number) {
        if (!IsDigit(c)) c = ' ';
    }
    if (number[0] == ' ') return kProtectedNumber;
    if (number[10] == ' ') number.resize(10);
    if (number[9] == ' ') number.resize(9);
    return number;
}

void DialledNumberFilter::BeginBlock(const std::string& searchString, const char* block, std::size_t length,
                                     const std::vector<std::size_t>& matches) {
    const std::size_t keep = std::strlen(kDialledNumberKey);
    before_ = tail_;
    tail_ += std::string(block + (length > keep ? length - keep : 0), block + length);
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);

    searchString_ = searchString;
    holdsCallerNumber_ = std::any_of(matches.begin(), matches.end(),
                                     [&](std::size_t k) { return !OnDialledNumberLine(block, k); });
}

bool DialledNumberFilter::IsCall(const char* block, std::size_t k) const {
    return !holdsCallerNumber_ || !OnDialledNumberLine(block, k);
}

bool DialledNumberFilter::OnDialledNumberLine(const char* block, std::size_t k) const {
    // The match fills the 0-based positions k - its length to k - 1; the key
    // ends right before them, in this block or in the end of the one before.
    const std::size_t start = k - CallerIdScanner::MatchLength(searchString_, block, k);
    const std::size_t keyLength = std::strlen(kDialledNumberKey);
    const std::size_t inBlock = start < keyLength ? start : keyLength;
    std::string before = before_ + std::string(block + start - inBlock, block + start);
    if (before.size() < keyLength) return false;
    return before.compare(before.size() - keyLength, keyLength, kDialledNumberKey) == 0;
}

}  // namespace ringlova
