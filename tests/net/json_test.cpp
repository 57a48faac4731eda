// The JSON reader takes messages from anybody on the broker: every malformed
// text is refused with a reason, our own limits (depth, keys given twice) hold,
// and what the writer writes reads back the same.
#include "net/json.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova {
namespace {

// One document covers each kind of value, every sort of white space JSON allows, and a member
// whose key is empty. That empty key shows that JsonString looks it up like any other key and does
// not take it for a missing one.
TEST(JsonTest, WellFormedDocumentsReadAsWritten) {
    std::string error;
    const auto v = ParseJson(
        " {\"a\" : [1, -0.5e+3, true, false, null, \"x\"],\r\n\t\"b\":{}, \"c\":[], \"\":\"\\u00e5\\ud83d\\ude00\\n\\\"\\\\\\/\"} ",
        error);
    ASSERT_TRUE(v) << error;
    ASSERT_TRUE(v->is_object());
    const Json& a = v->at("a");
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0], 1);
    EXPECT_DOUBLE_EQ(a[1].get<double>(), -500.0);
    EXPECT_TRUE(a[2].get<bool>());
    EXPECT_TRUE(a[4].is_null());
    EXPECT_TRUE(v->at("b").is_object());
    EXPECT_TRUE(v->at("c").is_array());
    ASSERT_NE(JsonString(*v, ""), nullptr);
    EXPECT_EQ(*JsonString(*v, ""), "\xC3\xA5\xF0\x9F\x98\x80\n\"\\/");
    EXPECT_EQ(JsonString(*v, "missing"), nullptr);
    EXPECT_EQ(JsonString(*v, "a"), nullptr);  // not a string
    // Members keep the order they were written in.
    std::string keys;
    for (const auto& [key, value] : v->items()) keys += key + ",";
    // The fourth key is empty and adds just its comma, hence the two commas at the end.
    EXPECT_EQ(keys, "a,b,c,,");
}

TEST(JsonTest, MalformedTextIsRefusedWithItsReason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // One bracket more than the limit on each side. The brackets match, so depth is the one reason
    // left to refuse the text.
    const std::string deep = std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']');
    const std::string deepObjects = [] {
        std::string s;
        // The loop counts from 0 up to and including the limit, so it opens kJsonMaxDepth + 1
        // objects, one too many, just as the arrays above do.
        for (int i = 0; i <= kJsonMaxDepth; ++i) s += "{\"k\":";
        s += "1";
        for (int i = 0; i <= kJsonMaxDepth; ++i) s += "}";
        return s;
    }();
    // Bytes are counted from 1: in {"a" 1} the digit stands where the colon belongs and is byte 6.
    // The text with a zero byte is built with its length, 5, because a plain literal would end at
    // the zero.
    const Case cases[] = {
        {"", "at byte"},
        {"   ", "at byte"},
        {"{", "at byte"},
        {"{\"a\":1", "at byte"},
        {"{\"a\" 1}", "at byte 6"},
        {"{\"a\":1,}", "at byte"},
        {"{a:1}", "at byte 2"},
        {"[1,]", "at byte"},
        {"[1 2]", "at byte"},
        {"{\"a\":1}{}", "at byte"},
        {"01", "at byte"},
        {"1.", "at byte"},
        {"-", "at byte"},
        {"+1", "at byte"},
        {"NaN", "at byte"},
        {"tru", "at byte"},
        {"\"abc", "at byte"},
        {"\"a\nb\"", "control character"},
        {std::string("\"a\0b\"", 5), "control character"},
        {"\"\\x41\"", "at byte"},
        {"\"\\u12G4\"", "at byte"},
        {"\"\\ud800\"", "surrogate"},
        {"\"\\udc00\"", "surrogate"},
        {"\"\\ud800\\u0041\"", "surrogate"},
        {"\"\xC3\"", "UTF-8"},              // cut short
        {"\"\xC0\xAF\"", "UTF-8"},          // overlong '/'
        {"\"\xE0\x80\xAF\"", "UTF-8"},      // overlong, three bytes
        {"\"\xED\xA0\x80\"", "UTF-8"},      // a surrogate written out
        {"\"\xF4\x90\x80\x80\"", "UTF-8"},  // beyond U+10FFFF
        {"\"\xFF\"", "UTF-8"},
        {"\"\x80\"", "UTF-8"},
        {"{\"a\":1,\"a\":2}", "key given twice: \"a\""},
        {"{\"x\":{\"a\":1,\"b\":{},\"a\":[]}}", "key given twice: \"a\""},
        {deep, "nested too deeply"},
        {deepObjects, "nested too deeply"},
    };
    for (const Case& c : cases) {
        // The deeply nested texts are long, so the trace shows at most the first 40 bytes of each.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << "the library's tag is no reason: " << error;
    }
}

TEST(JsonTest, NestingUpToTheLimitAndTheSameKeyInTwoObjectsAreRead) {
    std::string error;
    // Exactly at the limit, the counterpart of the refused text with one level more.
    const std::string deepest = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    EXPECT_TRUE(ParseJson(deepest, error)) << error;
    // A key counts as given twice within one object; a parent, a sibling or another array element
    // may use it again.
    EXPECT_TRUE(ParseJson("{\"a\":{\"a\":1},\"b\":{\"a\":2},\"c\":[{\"a\":1},{\"a\":2}]}", error)) << error;
}

TEST(JsonTest, RepairingReadsEachBadByteAsAReplacementCharacter) {
    struct Case {
        std::string text;
        std::string value;  // the member "k"
        bool repaired;
    };
    // C0 AF gives two replacement characters, one for each byte. After a lone C3 the closing quote
    // still ends the string and is not swallowed as the missing second byte.
    const Case cases[] = {
        {"{\"k\":\"\xC3\xA5\"}", "\xC3\xA5", false},
        {"{\"k\":\"a\xFF" "b\"}", "a\xEF\xBF\xBD" "b", true},
        {"{\"k\":\"\xC3\"}", "\xEF\xBF\xBD", true},
        {"{\"k\":\"\xC0\xAF\"}", "\xEF\xBF\xBD\xEF\xBF\xBD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // Starts as the opposite of what is expected, so a call that left the flag untouched would
        // fail in either case.
        bool repaired = !c.repaired;
        const auto v = ParseJsonRepairing(c.text, error, repaired);
        ASSERT_TRUE(v) << error;
        EXPECT_EQ(*JsonString(*v, "k"), c.value);
        EXPECT_EQ(repaired, c.repaired);
    }
    // Everything else is as strict as ever.
    std::string error;
    bool repaired = false;
    EXPECT_FALSE(ParseJsonRepairing("{\"k\":1,\"k\":2}", error, repaired));
    // Here the bad byte stands outside a string, where a replacement character is no JSON value
    // either.
    EXPECT_FALSE(ParseJsonRepairing("{\"k\":\xFF}", error, repaired));
}

TEST(JsonTest, EveryTextTheWriterWritesReadsBackTheSame) {
    const std::string texts[] = {
        "",
        "plain",
        "\"quoted\" and \\back\\slashed\\",
        "line\r\nends\tand\x01\x1F\x7F controls",
        "\xC3\xA5\xC3\xA4\xC3\xB6 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "</script>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string doc = JsonText(Json{{"k", text}, {"b", true}, {"inner", {{"x", false}}}});
        std::string error;
        const auto v = ParseJson(doc, error);
        ASSERT_TRUE(v) << error << " in " << doc;
        EXPECT_EQ(*JsonString(*v, "k"), text);
        EXPECT_TRUE(v->at("b").get<bool>());
        EXPECT_FALSE(v->at("inner").at("x").get<bool>());
        // The cast matters where char is signed: the bytes of UTF-8 from 0x80 up would be negative
        // there and count as control characters.
        for (char c : doc) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control character in " << doc;
    }
    // Bytes that are no UTF-8 never make the writer throw.
    EXPECT_EQ(JsonText(Json{{"k", "a\xFF"}}), "{\"k\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace ringlova
