// The JSON reader takes messages from anybody on the broker: every malformed
// text is refused with a reason, and what the writer writes reads back the same.
#include "net/json.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova {
namespace {

TEST(JsonTest, WellFormedDocumentsReadAsWritten) {
    std::string error;
    const auto v = ParseJson(
        " {\"a\" : [1, -0.5e+3, true, false, null, \"x\"],\r\n\t\"b\":{}, \"c\":[], \"\":\"\\u00e5\\ud83d\\ude00\\n\\\"\\\\\\/\"} ",
        error);
    ASSERT_TRUE(v) << error;
    ASSERT_EQ(v->kind, JsonValue::Kind::Object);
    const JsonValue* a = v->Find("a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->items.size(), 6u);
    EXPECT_EQ(a->items[1].kind, JsonValue::Kind::Number);
    EXPECT_EQ(a->items[1].text, "-0.5e+3");
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[4].kind, JsonValue::Kind::Null);
    EXPECT_EQ(v->Find("b")->kind, JsonValue::Kind::Object);
    EXPECT_EQ(v->Find("")->text, "\xC3\xA5\xF0\x9F\x98\x80\n\"\\/");
    EXPECT_EQ(v->Find("missing"), nullptr);
}

TEST(JsonTest, MalformedTextIsRefusedWithItsReason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const std::string deep = std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']');
    const Case cases[] = {
        {"", "unexpected end"},
        {"   ", "unexpected end"},
        {"{", "expected a key"},
        {"{\"a\":1", "unexpected end"},
        {"{\"a\" 1}", "expected ':'"},
        {"{\"a\":1,}", "expected a key"},
        {"{a:1}", "expected a key"},
        {"[1,]", "invalid value"},
        {"[1 2]", "expected ','"},
        {"{\"a\":1}{}", "text after the value"},
        {"{\"a\":1,\"a\":2}", "key given twice"},
        {"01", "text after the value"},
        {"1.", "invalid number"},
        {"-", "invalid number"},
        {"1e", "invalid number"},
        {"+1", "invalid value"},
        {"NaN", "invalid value"},
        {"tru", "invalid literal"},
        {"nul", "invalid literal"},
        {"\"abc", "unterminated string"},
        {"\"a\nb\"", "control character"},
        {std::string("\"a\0b\"", 5), "control character"},
        {"\"\\x41\"", "invalid escape"},
        {"\"\\u12\"", "invalid escape"},
        {"\"\\u12G4\"", "invalid escape"},
        {"\"\\ud800\"", "lone surrogate"},
        {"\"\\udc00\"", "lone surrogate"},
        {"\"\\ud800\\u0041\"", "lone surrogate"},
        {"\"\xC3\"", "invalid UTF-8"},            // cut short
        {"\"\xC0\xAF\"", "invalid UTF-8"},        // overlong '/'
        {"\"\xE0\x80\xAF\"", "invalid UTF-8"},    // overlong, three bytes
        {"\"\xED\xA0\x80\"", "invalid UTF-8"},    // a surrogate written out
        {"\"\xF4\x90\x80\x80\"", "invalid UTF-8"},  // beyond U+10FFFF
        {"\"\xFF\"", "invalid UTF-8"},
        {"\"\x80\"", "invalid UTF-8"},
        {deep, "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(" at byte "), std::string::npos) << error;
    }
}

TEST(JsonTest, NestingUpToTheLimitIsRead) {
    std::string error;
    const std::string deepest = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    EXPECT_TRUE(ParseJson(deepest, error)) << error;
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
        const std::string doc = JsonObjectWriter().Add("k", text).Add("b", true).Text();
        std::string error;
        const auto v = ParseJson(doc, error);
        ASSERT_TRUE(v) << error << " in " << doc;
        EXPECT_EQ(v->Find("k")->text, text);
        EXPECT_TRUE(v->Find("b")->boolean);
        for (char c : doc) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control character in " << doc;
    }
}

TEST(JsonTest, RawMembersNestWholeObjects) {
    const std::string inner = JsonObjectWriter().Add("x", false).Text();
    std::string error;
    const auto v = ParseJson(JsonObjectWriter().AddRaw("inner", inner).Text(), error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->Find("inner")->Find("x")->kind, JsonValue::Kind::Bool);
}

}  // namespace
}  // namespace ringlova
