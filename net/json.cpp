#include "net/json.h"

#include "net/net_text.h"

#include <cstdint>

namespace ringlova {

const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::optional<JsonValue> Document(std::string& error) {
        JsonValue value;
        SkipBlanks();
        if (Value(value, 0)) {
            SkipBlanks();
            if (pos_ == s_.size()) return value;
            Fail("text after the value");
        }
        error = error_ + " at byte " + std::to_string(pos_);
        return std::nullopt;
    }

private:
    bool Fail(const char* what) {
        if (error_.empty()) error_ = what;
        return false;
    }

    bool AtEnd() const { return pos_ >= s_.size(); }
    char Peek() const { return s_[pos_]; }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
    }

    bool Literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return Fail("invalid literal");
        pos_ += word.size();
        return true;
    }

    bool Value(JsonValue& out, int depth) {
        if (AtEnd()) return Fail("unexpected end");
        switch (Peek()) {
        case '{': return Object(out, depth + 1);
        case '[': return Array(out, depth + 1);
        case '"': out.kind = JsonValue::Kind::String; return String(out.text);
        case 't': out.kind = JsonValue::Kind::Bool; out.boolean = true; return Literal("true");
        case 'f': out.kind = JsonValue::Kind::Bool; out.boolean = false; return Literal("false");
        case 'n': out.kind = JsonValue::Kind::Null; return Literal("null");
        default: out.kind = JsonValue::Kind::Number; return Number(out.text);
        }
    }

    bool Object(JsonValue& out, int depth) {
        if (depth > kJsonMaxDepth) return Fail("nested too deeply");
        out.kind = JsonValue::Kind::Object;
        ++pos_;
        SkipBlanks();
        if (!AtEnd() && Peek() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (AtEnd() || Peek() != '"') return Fail("expected a key");
            std::string key;
            if (!String(key)) return false;
            if (out.Find(key)) return Fail("key given twice");
            SkipBlanks();
            if (AtEnd() || Peek() != ':') return Fail("expected ':'");
            ++pos_;
            SkipBlanks();
            JsonValue member;
            if (!Value(member, depth)) return false;
            out.members.emplace_back(std::move(key), std::move(member));
            SkipBlanks();
            if (AtEnd()) return Fail("unexpected end");
            if (Peek() == '}') {
                ++pos_;
                return true;
            }
            if (Peek() != ',') return Fail("expected ',' or '}'");
            ++pos_;
        }
    }

    bool Array(JsonValue& out, int depth) {
        if (depth > kJsonMaxDepth) return Fail("nested too deeply");
        out.kind = JsonValue::Kind::Array;
        ++pos_;
        SkipBlanks();
        if (!AtEnd() && Peek() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            JsonValue item;
            if (!Value(item, depth)) return false;
            out.items.push_back(std::move(item));
            SkipBlanks();
            if (AtEnd()) return Fail("unexpected end");
            if (Peek() == ']') {
                ++pos_;
                return true;
            }
            if (Peek() != ',') return Fail("expected ',' or ']'");
            ++pos_;
        }
    }

    bool Hex4(char32_t& out) {
        if (pos_ + 4 > s_.size()) return Fail("invalid escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<char32_t>(c - 'A' + 10);
            else return Fail("invalid escape");
        }
        return true;
    }

    bool String(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (AtEnd()) return Fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return Fail("control character in string");
            if (c != '\\') {
                const std::size_t start = pos_;
                if (!DecodeUtf8(s_, pos_)) return Fail("invalid UTF-8");
                out.append(s_.substr(start, pos_ - start));
                continue;
            }
            ++pos_;
            if (AtEnd()) return Fail("invalid escape");
            const char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp;
                if (!Hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("lone surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    char32_t low;
                    if (s_.substr(pos_, 2) != "\\u") return Fail("lone surrogate");
                    pos_ += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return Fail("invalid escape");
            }
        }
    }

    bool Digits() {
        const std::size_t start = pos_;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
        return pos_ > start;
    }

    bool Number(std::string& out) {
        const std::size_t start = pos_;
        if (!AtEnd() && Peek() == '-') ++pos_;
        if (AtEnd()) return Fail("invalid number");
        if (Peek() == '0') {
            ++pos_;
        } else if (!Digits()) {
            return Fail("invalid value");
        }
        if (!AtEnd() && Peek() == '.') {
            ++pos_;
            if (!Digits()) return Fail("invalid number");
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++pos_;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
            if (!Digits()) return Fail("invalid number");
        }
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error) {
    return Parser(text).Document(error);
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (!DecodeUtf8(bytes, pos)) return false;
    }
    return true;
}

std::string JsonQuote(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

void JsonObjectWriter::Key(std::string_view key) {
    if (text_.size() > 1) text_ += ',';
    text_ += JsonQuote(key);
    text_ += ':';
}

JsonObjectWriter& JsonObjectWriter::Add(std::string_view key, std::string_view utf8) {
    Key(key);
    text_ += JsonQuote(utf8);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::Add(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObjectWriter& JsonObjectWriter::AddRaw(std::string_view key, std::string_view json) {
    Key(key);
    text_ += json;
    return *this;
}

}  // namespace ringlova
