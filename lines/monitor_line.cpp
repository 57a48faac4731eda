/*
 * Sorts one line of text into a call, a known event that is no call, or a bad line with its
 * reason. Length and encoding are checked first; then the line is cut at each ';', and the stamp,
 * event, field count and caller are tested in turn. The first test that fails decides the reason.
 */
#include "lines/monitor_line.h"

#include "common/cp1252.h"

#include <vector>

namespace ringlova {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd.mm.yy hh:mm:ss"
bool IsStamp(std::string_view s) {
    static constexpr std::string_view kForm = "00.00.00 00:00:00";
    if (s.size() != kForm.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Checks the shape only: 99.99.99 99:99:99 passes.
        if (kForm[i] == '0' ? !IsDigit(s[i]) : s[i] != kForm[i]) return false;
    }
    return true;
}

bool IsNumber(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

MonitorLine Bad(std::string reason) { return {MonitorLine::Kind::Bad, {}, std::move(reason)}; }

}  // namespace

MonitorLine ParseMonitorLine(std::string_view line) {
    // Taken off before the length check, so the CR does not count towards the limit.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > kMaxMonitorLine) return Bad("line longer than " + std::to_string(kMaxMonitorLine) + " bytes");
    for (std::size_t pos = 0; pos < line.size();) {
        if (!DecodeUtf8(line, pos)) return Bad("not UTF-8");
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Every line ends with ';': the empty field after it is no field.
    if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    if (fields.size() < 2 || !IsStamp(fields[0])) return Bad("no date and time at the start");
    const std::string_view event = fields[1];
    if (event == "CALL" || event == "CONNECT" || event == "DISCONNECT") return {MonitorLine::Kind::NoCall, {}, {}};
    if (event != "RING") return Bad("unknown event");
    // 22.12.26 14:05:00;RING;0;0812345678;620;SIP0; is cut into seven pieces, six once the empty
    // last one is dropped. An empty caller in the middle still counts as a field.
    if (fields.size() != 6) return Bad("RING with " + std::to_string(fields.size()) + " fields instead of 6");
    const std::string_view caller = fields[3];
    if (!caller.empty() && !IsNumber(caller)) return Bad("caller is not a number");
    return {MonitorLine::Kind::Call, std::string(caller), {}};
}

}  // namespace ringlova
