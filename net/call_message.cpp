/*
 * Turns a call into a JSON message and a received message back into a call. Encoding converts
 * CP1252 text to UTF-8 and writes the time with its offset from UTC. Decoding checks size, JSON
 * form and field types first, then the number and time, and drops the message if one of these
 * fails. The remaining texts are repaired or left out instead, with a note for each, so a flaw in
 * a name or label does not lose the call.
 */
#include "net/call_message.h"

#include "common/cp1252.h"
#include "core/call_pipeline.h"
#include "core/caller_id_scanner.h"
#include "net/json.h"
#include "net/net_text.h"

#include <cstdio>
#include <ctime>

namespace ringlova {

namespace {

std::string TrimTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The protected marker is accepted before the length and character tests, which it need not meet.
bool IsCallersNumber(const std::string& n) {
    if (n == kProtectedNumber) return true;
    if (n.empty() || n.size() > kMaxNumberLength) return false;
    for (char c : n) {
        if (!((c >= '0' && c <= '9') || c == ' ' || c == '+')) return false;
    }
    return true;
}

// Clears ok on a missing or non-digit character but never sets it, so a caller can run several
// fields through one flag and test it once. The bounds test in the loop makes a position past the
// end harmless.
int Digits(std::string_view s, std::size_t pos, std::size_t count, bool& ok) {
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// The calendar fields of the time as the C library counts them; the rest zero.
std::tm CalendarFields(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return tm;
}

}  // namespace

std::string FormatIsoTime(const LocalDateTime& t) {
    std::tm tm = CalendarFields(t);
    // Lets the C library decide whether summer time applies on that date, which the offset depends
    // on.
    tm.tm_isdst = -1;
    long offset = 0;
    if (std::mktime(&tm) != static_cast<std::time_t>(-1)) offset = tm.tm_gmtoff;
    const char sign = offset < 0 ? '-' : '+';
    // The sign is already kept, so the divisions work on a positive value: -12600 seconds prints
    // as "-03:30", from 12600 / 3600 = 3 and 210 % 60 = 30. If mktime fails, the offset stays
    // zero.
    if (offset < 0) offset = -offset;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, sign, offset / 3600, offset / 60 % 60);
    return text;
}

// Checks the fixed layout, then fraction, zone and calendar ranges, and only then computes the
// moment. A time without a zone is refused, since it would not name one moment.
std::optional<IsoTime> ParseIsoTime(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    bool ok = s.size() >= 20 && s[4] == '-' && s[7] == '-' && (s[10] == 'T' || s[10] == 't' || s[10] == ' ') &&
              s[13] == ':' && s[16] == ':';
    LocalDateTime t;
    t.year = Digits(s, 0, 4, ok);
    t.month = Digits(s, 5, 2, ok);
    t.day = Digits(s, 8, 2, ok);
    t.hour = Digits(s, 11, 2, ok);
    t.minute = Digits(s, 14, 2, ok);
    t.second = Digits(s, 17, 2, ok);
    if (!ok) return std::nullopt;
    long offset = 0;  // seconds east of UTC
    std::size_t pos = 19;
    // A fraction must have one to nine digits; it is checked and then discarded, so ".75" does not
    // round the second up.
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        if (pos == start || pos - start > 9) return std::nullopt;
    }
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        if (s.size() < pos + 6 || s[pos + 3] != ':') return std::nullopt;
        const int hours = Digits(s, pos + 1, 2, ok);
        const int minutes = Digits(s, pos + 4, 2, ok);
        if (!ok || hours > 23 || minutes > 59) return std::nullopt;
        offset = (s[pos] == '-' ? -1L : 1L) * (hours * 3600L + minutes * 60L);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole time invalid.
    if (pos != s.size()) return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // The month is tested before it indexes kDays. The table allows 29 days in February, and the
    // leap test then refuses 29 February in 1900 but not in 2000. Second 60 is let through for
    // leap seconds.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] ||
        (t.month == 2 && t.day == 29 && !leap) || t.hour > 23 || t.minute > 59 || t.second > 60) {
        return std::nullopt;
    }
    std::tm written = CalendarFields(t);
    IsoTime out;
    // timegm reads the written fields as if they were UTC, so the offset is taken off:
    // 12:00:00+02:00 gives 43200 - 7200 seconds into the day, which is 10:00 UTC.
    out.EpochSeconds = static_cast<std::int64_t>(::timegm(&written)) - offset;
    const auto epoch = static_cast<std::time_t>(out.EpochSeconds);
    std::tm local{};
    if (!::localtime_r(&epoch, &local)) return std::nullopt;
    // The result is in this machine's time zone, whatever zone the sender wrote.
    out.Local = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return out;
}

// Drops a "+" without putting "00" in its place, unlike NationalNumber: "+46 70" becomes "4670". A
// protected number gives an empty string.
std::string CleanNumberDigits(const std::string& number) {
    std::string out;
    if (number == kProtectedNumber) return out;
    for (char c : number) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}



std::string EncodeCallMessage(const NetworkCall& call, const std::string& source) {
    Json message = Json::object();
    message["number"] = Cp1252ToUtf8(call.Number);
    message["name"] = Cp1252ToUtf8(call.Name);
    message["locality"] = Cp1252ToUtf8(TrimTrailingBlanks(call.Locality));
    message["time"] = FormatIsoTime(call.Time);
    message["rejected"] = call.Rejected;
    message["withheld"] = call.Withheld;
    message["line"] = Cp1252ToUtf8(call.Line);
    message["source"] = source;
    message["version"] = 2;
    message["id"] = call.Id;
    message["number_clean"] = CleanNumberDigits(call.Number);
    // A reason left in a call that is not withheld is not sent.
    message["withheld_reason"] = call.Withheld ? call.WithheldReason : std::string();
    message["known"] = call.Known;
    message["source_kind"] = call.SourceKind;
    message["label"] = Cp1252ToUtf8(call.Label);
    return JsonText(message);
}

// The checks that can drop the message all come before the first repair, so a dropped result
// carries a Problem and no call.
DecodedCall DecodeCallMessage(std::string_view payload) {
    DecodedCall out;
    const auto drop = [&out](std::string why) {
        out.Problem = "dropped: " + std::move(why);
        return out;
    };
    // Refused before parsing, so an oversized message costs no parsing work.
    if (payload.size() > kMaxCallMessage) return drop("message of " + std::to_string(payload.size()) + " bytes");
    std::string error;
    bool malformed = false;  // bytes that are no UTF-8 are read as U+FFFD and end up as '?'
    const auto json = ParseJsonRepairing(payload, error, malformed);
    if (!json) return drop("not JSON (" + error + ")");
    if (!json->is_object()) return drop("not a JSON object");

    // A missing key succeeds with present set to false; a value of another type, null included,
    // fails. Required fields therefore test both the result and present.
    const auto text = [&](const char* key, std::string& into, bool& present) -> bool {
        const auto v = json->find(key);
        present = v != json->end();
        if (!present) return true;
        if (!v->is_string()) return false;
        into = v->get<std::string>();
        return true;
    };
    // A missing flag succeeds and leaves the field at the value NetworkCall gave it.
    const auto flag = [&](const char* key, bool& into) -> bool {
        const auto v = json->find(key);
        if (v == json->end()) return true;
        if (!v->is_boolean()) return false;
        into = v->get<bool>();
        return true;
    };

    NetworkCall call;
    std::string number, name, locality, time, line, source;
    bool hasNumber, hasName, hasLocality, hasTime, hasLine, hasSource;
    if (!text("number", number, hasNumber) || !hasNumber) return drop("\"number\" is not a string");
    if (!text("time", time, hasTime) || !hasTime) return drop("\"time\" is not a string");
    if (!text("name", name, hasName)) return drop("\"name\" is not a string");
    if (!text("locality", locality, hasLocality)) return drop("\"locality\" is not a string");
    if (!text("line", line, hasLine)) return drop("\"line\" is not a string");
    if (!text("source", source, hasSource)) return drop("\"source\" is not a string");
    if (!flag("rejected", call.Rejected)) return drop("\"rejected\" is not true or false");
    if (!flag("withheld", call.Withheld)) return drop("\"withheld\" is not true or false");
    std::string id, reason, kind, label;
    bool hasId, hasReason, hasKind, hasLabel;
    if (!text("id", id, hasId)) return drop("\"id\" is not a string");
    if (!text("withheld_reason", reason, hasReason)) return drop("\"withheld_reason\" is not a string");
    if (!text("source_kind", kind, hasKind)) return drop("\"source_kind\" is not a string");
    if (!text("label", label, hasLabel)) return drop("\"label\" is not a string");
    if (!flag("known", call.Known)) return drop("\"known\" is not true or false");

    if (!IsCallersNumber(number)) return drop("\"number\" is no telephone number: \"" + Printable(number) + "\"");
    call.Number = number;
    const auto parsedTime = ParseIsoTime(time);
    if (!parsedTime) return drop("\"time\" is not an ISO 8601 time: \"" + Printable(time) + "\"");
    call.Time = parsedTime->Local;
    out.EpochSeconds = parsedTime->EpochSeconds;

    std::vector<std::string> repairs;
    const auto safe = [&repairs](const char* key, const std::string& utf8, std::size_t limit) {
        Cp1252Text t = Utf8ToSafeCp1252(utf8);
        if (t.Blanked) repairs.push_back(std::string("control characters in \"") + key + "\" made blanks");
        if (t.Replaced) repairs.push_back(std::string("characters outside CP1252 in \"") + key + "\" made '?'");
        // The limit is applied after conversion, when each character is one byte; cutting the
        // UTF-8 could split a character.
        if (t.Bytes.size() > limit) {
            repairs.push_back(std::string("\"") + key + "\" cut to " + std::to_string(limit) + " characters");
            t.Bytes.resize(limit);
        }
        return t.Bytes;
    };
    if (hasName) {
        call.Name = safe("name", name, kMaxNameLength);
    } else {
        // Used only when the key is missing; a name that was sent empty does not get this
        // replacement.
        call.Name = number == kProtectedNumber ? kProtectedName : kNoName;
    }
    call.Locality = safe("locality", locality, kMaxLocalityLength);
    call.Label = safe("label", label, kMaxLabelLength);
    // Identifiers are kept only when they are plain: an id or kind that is
    // not is left out (noted), the call still comes.
    const auto plain = [&repairs](const char* key, const std::string& value, std::size_t limit) {
        // An identifier that is too long is left out whole, because a shortened one would be a
        // different identifier. Bytes 0x21 to 0x7E are accepted, so a blank inside also rules it
        // out.
        bool ok = value.size() <= limit;
        for (char c : value) {
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) ok = false;
        }
        if (!ok) repairs.push_back(std::string("\"") + key + "\" left out: \"" + Printable(value) + "\"");
        return ok ? value : std::string();
    };
    call.Id = plain("id", id, kMaxIdLength);
    call.Source = plain("source", source, kMaxSourceLength);
    if (hasKind) call.SourceKind = plain("source_kind", kind, 16);
    // Either sign of a withheld number is enough for the reason to count. For other calls a reason
    // is ignored without a note.
    if (call.Withheld || call.Number == kProtectedNumber) {
        if (reason == "private" || reason == "unavailable") call.WithheldReason = reason;
        else if (!reason.empty()) repairs.push_back("\"withheld_reason\" left out: \"" + Printable(reason) + "\"");
    }
    // Problem can be filled for a call that is kept: here it lists the repairs, joined by "; ".
    for (const std::string& r : repairs) out.Problem += (out.Problem.empty() ? "" : "; ") + r;
    out.Call = std::move(call);
    return out;
}

}  // namespace ringlova
