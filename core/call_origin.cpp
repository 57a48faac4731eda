/*
 * Puts another line's number through the scanner's own capture and cleaning, so both sources give
 * the same form.
 */
#include "core/call_origin.h"

#include "core/caller_id_scanner.h"

namespace ringlova {

std::string NumberFromLine(std::string_view sent) {
    if (sent.empty()) return kProtectedNumber;
    std::string number(sent);
    // "00468123456" goes on as "+468123456".
    if (number.starts_with("0046")) number = "+46" + number.substr(4);
    return CallerIdScanner::CleanNumber(CallerIdScanner::CaptureNumber(number.data(), number.size(), 0));
}

}  // namespace ringlova
