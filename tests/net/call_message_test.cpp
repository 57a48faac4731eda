// A call as a message: what the publisher writes, and what a display makes of
// whatever arrives on the broker.
#include "net/call_message.h"

#include "core/call_log_file.h"
#include "core/caller_id_scanner.h"
#include "net/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace ringlova {
namespace {

// Swedish time, written out so that no time-zone data is needed.
class SwedishTime {
public:
    // In this POSIX rule the sign counts westward, so CET-1 is one hour ahead of UTC. Summer time
    // runs from the last Sunday in March to the last Sunday in October. TZ belongs to the whole
    // process, so the object must outlive every conversion that depends on it.
    SwedishTime() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    // The environment is put back before tzset(), which reads TZ again; otherwise later tests
    // would keep Swedish time.
    ~SwedishTime() {
        if (saved_.empty()) ::unsetenv("TZ");
        else ::setenv("TZ", saved_.c_str(), 1);
        ::tzset();
    }

private:
    // A copy, because setenv may invalidate the pointer that getenv returned.
    std::string saved_;
};

// The sample call, with its texts in CP1252. The locality is padded to 26 characters, 8 letters
// and 18 blanks, to show where the padding is kept and where it goes.
NetworkCall Call() {
    NetworkCall call;
    call.Number = "0812345678";
    call.Name = "\xC5sa \xD6" "berg \x80";  // Åsa Öberg €
    call.Locality = "G\xF6teborg" + std::string(18, ' ');
    call.Time = {2026, 7, 1, 14, 5, 9};
    // Set to true because a message without the member decodes as false, so a lost value would be
    // noticed.
    call.Rejected = true;
    // This comes last, since the line is composed from the fields set above.
    call.Line = ComposeLogLine(call.Number, "14:05:09", "2026-07-01", call.Name, call.Locality);
    return call;
}

TEST(CallMessageTest, ThePublishedObjectHasEveryFieldInUtf8) {
    SwedishTime swedish;
    const std::string message = EncodeCallMessage(Call(), "ringlova-kontoret");
    std::string error;
    const auto v = ParseJson(message, error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->at("number"), "0812345678");
    EXPECT_EQ(v->at("name"), "\xC3\x85sa \xC3\x96" "berg \xE2\x82\xAC");
    // The 18 blanks of padding are not published in this member, though the line below keeps them.
    EXPECT_EQ(v->at("locality"), "G\xC3\xB6teborg");
    // A July date, so the offset is that of summer time.
    EXPECT_EQ(v->at("time"), "2026-07-01T14:05:09+02:00");
    EXPECT_TRUE(v->at("rejected").get<bool>());
    EXPECT_FALSE(v->at("withheld").get<bool>());
    EXPECT_EQ(v->at("source"), "ringlova-kontoret");
    EXPECT_EQ(v->at("line").get<std::string>().size(), kLogLineLength + 5);  // Å, Ö and ö take two bytes, € three
}

// The offset must follow the date given, not the day on which the test runs: January gives +01:00
// and August +02:00.
TEST(CallMessageTest, TheTimeCarriesTheOffsetOfItsOwnDate) {
    SwedishTime swedish;
    EXPECT_EQ(FormatIsoTime({2026, 1, 15, 8, 0, 0}), "2026-01-15T08:00:00+01:00");
    EXPECT_EQ(FormatIsoTime({2026, 8, 15, 8, 0, 0}), "2026-08-15T08:00:00+02:00");
}

TEST(CallMessageTest, APublishedCallReadsBackAsTheSameCall) {
    SwedishTime swedish;
    const DecodedCall decoded = DecodeCallMessage(EncodeCallMessage(Call(), "x"));
    ASSERT_TRUE(decoded.Call) << decoded.Problem;
    // An empty problem means that nothing was repaired or left out on the way.
    EXPECT_EQ(decoded.Problem, "");
    const NetworkCall& call = *decoded.Call;
    EXPECT_EQ(call.Number, "0812345678");
    EXPECT_EQ(call.Name, Call().Name);
    // The locality returns without its padding; ComposeLogLine fills the column again, which is
    // why the lines below can still be equal.
    EXPECT_EQ(call.Locality, "G\xF6teborg");
    EXPECT_EQ(call.Time.month, 7);
    EXPECT_EQ(call.Time.second, 9);
    EXPECT_TRUE(call.Rejected);
    // The display's line for it is the publisher's line.
    EXPECT_EQ(ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time), call.Name,
                             call.Locality),
              Call().Line);
}

// A valid time shared by the cases, so that what they test is decided by their other members.
const std::string kTail = R"("time":"2026-12-22T14:05:00+01:00")";

// `members` must not be empty, as the comma after it would then make the object invalid JSON.
std::string Message(const std::string& members) { return "{" + members + "," + kTail + "}"; }

TEST(CallMessageTest, MessagesThatAreNoCallAreDroppedWithTheirReason) {
    struct Case {
        std::string payload;
        const char* reason;
    };
    // The oversized payload of blanks is no JSON either, but the reason must be its size, so the
    // length is tested first. In the raw strings \r\n is a JSON escape: the text parses, and the
    // number is refused afterwards for the control characters. Optional members of the wrong type
    // drop the call too, even with a good number and time.
    const Case cases[] = {
        {"", "not JSON"},
        {"not json", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"0812345678\"", "not a JSON object"},
        {std::string(kMaxCallMessage + 1, ' '), "bytes"},
        {std::string(1 << 20, 'x'), "message of 1048576 bytes"},
        {"{" + kTail + "}", "\"number\" is not a string"},
        {Message(R"("number":812345678)"), "\"number\" is not a string"},
        {Message(R"("number":null)"), "\"number\" is not a string"},
        {Message(R"("number":"")"), "no telephone number"},
        {Message(R"("number":")" + std::string(500, '1') + "\""), "no telephone number"},
        {Message(R"("number":"08123456789012")"), "no telephone number"},
        {Message(R"("number":"0812\r\n345")"), "no telephone number"},
        {Message(R"("number":"../../etc")"), "no telephone number"},
        {Message(R"("number":"08*1")"), "no telephone number"},
        {R"({"number":"0812345678"})", "\"time\" is not a string"},
        {R"({"number":"0812345678","time":"yesterday"})", "not an ISO 8601 time"},
        {R"({"number":"0812345678","time":"2026-12-22T14:05:00"})", "not an ISO 8601 time"},  // no offset
        {R"({"number":"0812345678","time":"2026-02-30T14:05:00Z"})", "not an ISO 8601 time"},
        {R"({"number":"0812345678","time":"2026-12-22T24:05:00Z"})", "not an ISO 8601 time"},
        {R"({"number":"0812345678","time":"2026-12-22T14:05:00+01:00 "})", "not an ISO 8601 time"},
        {Message(R"("number":"0812345678","name":["Nils"])"), "\"name\" is not a string"},
        {Message(R"("number":"0812345678","locality":7)"), "\"locality\" is not a string"},
        {Message(R"("number":"0812345678","rejected":"false")"), "\"rejected\" is not true or false"},
        {Message(R"("number":"0812345678","withheld":1)"), "\"withheld\" is not true or false"},
        {Message(R"("number":"0812345678","line":{})"), "\"line\" is not a string"},
        {Message(R"("number":"0812345678","number":"0812345678")"), "key given twice"},
    };
    for (const Case& c : cases) {
        // Cut short because one payload is a megabyte long.
        SCOPED_TRACE(c.payload.substr(0, 80));
        const DecodedCall decoded = DecodeCallMessage(c.payload);
        EXPECT_FALSE(decoded.Call);
        // rfind with position 0 tests whether the text starts with the prefix.
        EXPECT_EQ(decoded.Problem.rfind("dropped: ", 0), 0u) << decoded.Problem;
        EXPECT_NE(decoded.Problem.find(c.reason), std::string::npos) << decoded.Problem;
        // Payloads with 500 digits or a megabyte would break this limit if the problem quoted
        // them.
        EXPECT_LT(decoded.Problem.size(), 200u) << "the log line repeats the message";
    }
}

// A flawed name or locality is repaired and reported, but does not cost the call.
TEST(CallMessageTest, NamesAndLocalitiesAreMadeSafeAndTheLineStaysEightyColumns) {
    struct Case {
        std::string members;
        std::string name;      // CP1252
        std::string locality;  // CP1252
        const char* repair;
    };
    // Each control character becomes one blank, so \r\n gives two, and DEL and U+0085 leave two at
    // the end. A character outside CP1252 becomes one "?", also when JSON writes it as a surrogate
    // pair. In malformed UTF-8 each bad byte counts: the five bytes of the last case give five. A
    // lone \xC3 before the closing quote must not swallow that quote.
    const Case cases[] = {
        {R"("name":"Nils\r\nNilsson")", "Nils  Nilsson", "", "control characters in \"name\""},
        {R"("name":"Tab\tand\u0000nul\u007f\u0085")", "Tab and nul  ", "", "control characters in \"name\""},
        {R"("name":"Sn\u00f6gubbe \u2603")", "Sn\xF6gubbe ?", "", "outside CP1252 in \"name\""},
        {R"("name":"\ud83d\ude00")", "?", "", "outside CP1252"},
        {"\"name\":\"" + std::string(300, 'N') + "\"", std::string(kMaxNameLength, 'N'), "", "cut to 44"},
        {R"("name":"Ok","locality":"Malm\u00f6\nC")", "Ok", "Malm\xF6 C", "control characters in \"locality\""},
        {"\"name\":\"Ok\",\"locality\":\"" + std::string(40, 'L') + "\"", "Ok", std::string(26, 'L'), "cut to 26"},
        // Bytes that are no UTF-8 spoil their character, not the call.
        {"\"name\":\"Nils \xF6stlund\"", "Nils ?stlund", "", "outside CP1252 in \"name\""},
        {"\"name\":\"Ok\",\"locality\":\"Malm\xC3\"", "Ok", "Malm?", "outside CP1252 in \"locality\""},
        {"\"name\":\"\xC0\xAF\xED\xA0\x80\"", "?????", "", "outside CP1252 in \"name\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const DecodedCall decoded = DecodeCallMessage(Message(R"("number":"0812345678",)" + c.members));
        ASSERT_TRUE(decoded.Call) << decoded.Problem;
        EXPECT_EQ(decoded.Call->Name, c.name);
        EXPECT_EQ(decoded.Call->Locality, c.locality);
        EXPECT_NE(decoded.Problem.find(c.repair), std::string::npos) << decoded.Problem;
        const NetworkCall& call = *decoded.Call;
        const std::string line = ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time),
                                                call.Name, call.Locality);
        // The limits of 44 and 26 characters keep even the longest texts within their columns.
        EXPECT_EQ(line.size(), kLogLineLength);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(CallMessageTest, AMessageWithOnlyNumberAndTimeIsACall) {
    struct Case {
        const char* number;
        const char* name;
    };
    // A missing name is filled in, with a text of its own for the protected number. A leading plus
    // and a blank inside are accepted in a number.
    const Case cases[] = {{"0812345678", "**** Inget namn ****"},
                          {kProtectedNumber, "** SKYDDAT NUMMER **"},
                          {"+46812345678", "**** Inget namn ****"},
                          {"08 123", "**** Inget namn ****"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const DecodedCall decoded = DecodeCallMessage(Message(std::string(R"("number":")") + c.number + "\""));
        ASSERT_TRUE(decoded.Call) << decoded.Problem;
        EXPECT_EQ(decoded.Call->Name, c.name);
        EXPECT_FALSE(decoded.Call->Rejected);
        // Filling in the name does not count as a repair.
        EXPECT_EQ(decoded.Problem, "");
    }
}

// Whatever the bytes, decoding must end in one of two ways: no call and a reason, or a call whose
// log line keeps its form.
TEST(CallMessageTest, MangledMessagesAreDroppedOrGiveAnEightyColumnLine) {
    // A good message, cut, overwritten and stuffed at random (the same every run).
    const std::string good =
        R"({"number":"0812345678","name":"\u00c5sa \u00d6berg","locality":"G\u00f6teborg",)"
        R"("time":"2026-12-22T14:05:00+01:00","rejected":false,"withheld":false,"line":"x","source":"s"})";
    std::mt19937 random(1997);
    // Gives 0 to n - 1. n must be at least 1, since 0 - 1 would wrap round to the largest size.
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::size_t calls = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string message = good;
        // One to four edits, each made on the result of the one before.
        for (std::size_t edits = 1 + pick(4); edits > 0; --edits) {
            // The position may be the end of the text. That suits resize and insert; the overwrite
            // has to check for it.
            const std::size_t at = pick(message.size() + 1);
            const char byte = static_cast<char>(pick(256));
            switch (pick(4)) {
            case 0: message.resize(at); break;
            case 1: if (at < message.size()) message[at] = byte; break;
            case 2: message.insert(at, 1, byte); break;
            // Repeats up to eight of the message's own bytes. substr makes a copy, so inserting
            // into the same string does not disturb them.
            default: message.insert(at, message.substr(pick(message.size() + 1), 8)); break;
            }
            // A cut at position 0 leaves nothing; the next edit then starts from an open brace.
            if (message.empty()) message = "{";
        }
        const DecodedCall decoded = DecodeCallMessage(message);
        if (!decoded.Call) {
            EXPECT_FALSE(decoded.Problem.empty()) << message;
            continue;
        }
        ++calls;
        const NetworkCall& call = *decoded.Call;
        const std::string line = ComposeLogLine(call.Number, FormatLongTime(call.Time), FormatShortDate(call.Time),
                                                call.Name, call.Locality);
        ASSERT_EQ(line.size(), kLogLineLength) << message;
        // The length 3 is needed: without it the string would end before the NUL and that byte
        // would not be looked for.
        ASSERT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << message;
        ASSERT_LE(call.Name.size(), kMaxNameLength);
    }
    // If every message were dropped, the checks on the line would never run and the test would
    // pass without testing them.
    EXPECT_GT(calls, 0u) << "no mangled message was still a call: the test mangles too much";
}

TEST(CallMessageTest, ATimeIsTheMomentItsZoneSaysShownInLocalTime) {
    SwedishTime swedish;
    struct Case {
        const char* text;
        std::int64_t epoch;
        LocalDateTime local;  // in Sweden
    };
    // The first five rows are one moment written in different ways: 15:05 at +01:00 and 08:35 at
    // -05:30 are both 14:05 UTC. Small t and z are accepted, and a fraction of a second is
    // dropped. The leap day row moves to 1 March in local time.
    const Case cases[] = {
        {"2026-12-22T14:05:00Z", 1797948300, {2026, 12, 22, 15, 5, 0}},
        {"2026-12-22T14:05:00z", 1797948300, {2026, 12, 22, 15, 5, 0}},
        {"2026-12-22T15:05:00+01:00", 1797948300, {2026, 12, 22, 15, 5, 0}},
        {"2026-12-22T15:05:00.123+01:00", 1797948300, {2026, 12, 22, 15, 5, 0}},
        {"2026-12-22t08:35:00-05:30", 1797948300, {2026, 12, 22, 15, 5, 0}},
        {"2026-07-01T12:00:00Z", 1782907200, {2026, 7, 1, 14, 0, 0}},  // summer time
        {"2024-02-29T23:30:00Z", 1709249400, {2024, 3, 1, 0, 30, 0}},  // over midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = ParseIsoTime(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->EpochSeconds, c.epoch);
        // Compared as text, which covers the date and the time in one check.
        EXPECT_EQ(FormatShortDate(t->Local) + " " + FormatLongTime(t->Local),
                  FormatShortDate(c.local) + " " + FormatLongTime(c.local));
    }
    // In order: no leap year, month 13, a one-digit offset hour, a point without digits, a
    // two-digit year, no seconds, and no offset.
    for (const char* bad : {"2025-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-22T14:05:00+1:00",
                            "2026-12-22T14:05:00.+01:00", "26-12-22T14:05:00Z", "2026-12-22T14:05Z",
                            "2026-12-22T14:05:00"}) {
        EXPECT_FALSE(ParseIsoTime(bad)) << bad;
    }
}

TEST(CallMessageTest, VersionTwoAddsItsFieldsAndReadsBack) {
    SwedishTime swedish;
    struct Case {
        NetworkCall call;
        const char* numberClean;
        const char* withheldReason;
    };
    // Eight digits and a blank: "number" must keep the blank while "number_clean" drops it.
    NetworkCall padded = Call();
    padded.Number = "08123456 ";  // as the scanner leaves a short number
    padded.Known = true;
    padded.Id = "a1b2-7";
    padded.Label = "Kontoret";
    NetworkCall privat = Call();
    privat.Number = kProtectedNumber;
    privat.Withheld = true;
    privat.WithheldReason = "private";
    // Differs from `privat` in the reason alone.
    NetworkCall unavailable = privat;
    unavailable.WithheldReason = "unavailable";
    // A withheld call has an empty clean number, although its "number" still holds the text of
    // kProtectedNumber.
    const Case cases[] = {{padded, "08123456", ""}, {privat, "", "private"}, {unavailable, "", "unavailable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.Number + " " + c.withheldReason);
        const std::string message = EncodeCallMessage(c.call, "ringlova-kontoret");
        std::string error;
        const auto v = ParseJson(message, error);
        ASSERT_TRUE(v) << error;
        // The first version's members come first and are as they were.
        std::string keys;
        // Joined into one string, the keys also show their order, so a missing, extra or moved
        // member fails the test.
        for (const auto& [key, value] : v->items()) keys += key + " ";
        EXPECT_EQ(keys,
                  "number name locality time rejected withheld line source "
                  "version id number_clean withheld_reason known source_kind label ");
        EXPECT_EQ(v->at("number"), c.call.Number);
        EXPECT_EQ(v->at("version"), 2);
        EXPECT_EQ(v->at("number_clean"), c.numberClean);
        EXPECT_EQ(v->at("withheld_reason"), c.withheldReason);
        EXPECT_EQ(v->at("known"), c.call.Known);
        EXPECT_EQ(v->at("source_kind"), "modem");
        EXPECT_EQ(v->at("id"), c.call.Id);

        const DecodedCall back = DecodeCallMessage(message);
        ASSERT_TRUE(back.Call) << back.Problem;
        EXPECT_EQ(back.Problem, "");
        EXPECT_EQ(back.Call->Id, c.call.Id);
        EXPECT_EQ(back.Call->Known, c.call.Known);
        EXPECT_EQ(back.Call->WithheldReason, c.withheldReason);
        EXPECT_EQ(back.Call->Label, c.call.Label);
        // The source is not taken from the call but from the second argument of EncodeCallMessage.
        EXPECT_EQ(back.Call->Source, "ringlova-kontoret");
    }
}

// Unlike a bad number or time, an odd value here costs only its own field.
TEST(CallMessageTest, OddNewFieldsAreLeftOutAndTheCallStillComes) {
    struct Case {
        std::string members;
        const char* problem;
    };
    // Most of these fields are left out when they hold a blank, a line break, too many characters
    // or an unknown reason. The label is free text and is repaired like a name instead.
    const Case cases[] = {
        {R"("id":"two words")", "\"id\" left out"},
        {"\"id\":\"" + std::string(kMaxIdLength + 1, 'x') + "\"", "\"id\" left out"},
        {R"("source":"a\nb")", "\"source\" left out"},
        {R"("source_kind":"router box")", "\"source_kind\" left out"},
        {R"("withheld":true,"withheld_reason":"secret")", "\"withheld_reason\" left out"},
        {R"("label":"Kontoret\r\n")", "control characters in \"label\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const DecodedCall decoded = DecodeCallMessage(Message(R"("number":"0812345678",)" + c.members));
        ASSERT_TRUE(decoded.Call) << decoded.Problem;
        EXPECT_NE(decoded.Problem.find(c.problem), std::string::npos) << decoded.Problem;
        // These two hold for each case, whether the field was left out or not given.
        EXPECT_EQ(decoded.Call->Id.find(' '), std::string::npos);
        EXPECT_EQ(decoded.Call->Source.find('\n'), std::string::npos);
    }
    // The limit of that leniency: a value of the wrong JSON type still drops the whole call.
    for (const char* wrongType : {R"("id":7)", R"("known":"yes")", R"("label":[])", R"("withheld_reason":false)"}) {
        EXPECT_FALSE(DecodeCallMessage(Message(R"("number":"0812345678",)" + std::string(wrongType))).Call)
            << wrongType;
    }
}

}  // namespace
}  // namespace ringlova
