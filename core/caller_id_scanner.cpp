#include "core/caller_id_scanner.h"

namespace ringlova {

void CallerIdScanner::BeginBlock(const std::string& searchString) {
    pattern_ = searchString + ' ';
    matched_ = 0;
}

bool CallerIdScanner::Advance(char c) {
    if (c == pattern_[matched_]) {
        ++matched_;
    } else {
        matched_ = 0;
    }
    if (matched_ == pattern_.size()) {
        matched_ = 0;
        return true;
    }
    return false;
}

std::string CallerIdScanner::CaptureNumber(const char* block, std::size_t length, std::size_t k) {
    std::string raw(kRawNumberLength, ' ');
    for (std::size_t i = 0; i < kRawNumberLength; ++i) {
        std::size_t index = k + i;  // 0-based index of the 1-based position k + 1 + i
        if (index < length) raw[i] = block[index];
    }
    return raw;
}

std::string CallerIdScanner::CleanNumber(const std::string& raw) {
    std::string number = raw;
    number.resize(kRawNumberLength, ' ');
    for (char& c : number) {
        if (c < '0' || c > '9') c = ' ';
    }
    if (number[0] == ' ') return kProtectedNumber;
    if (number[10] == ' ') number.resize(10);
    if (number[9] == ' ') number.resize(9);
    return number;
}

}  // namespace ringlova
