/*
 * Reads JSON text into values and writes them back. ParseJson lets the library's SAX reader call a
 * Builder, whose events pass through Leaf or Open to Put, which hangs each value in the tree
 * growing under root. The first event that returns false ends the reading, and the reason kept in
 * error goes to the caller. ParseJsonRepairing mends the bytes first and then takes the same path.
 */
#include "net/json.h"

#include "common/cp1252.h"  // DecodeUtf8

#include <unordered_set>
#include <utility>
#include <vector>

namespace ringlova {

namespace {

// Builds the value while the library reads the text, and stops the reading at
// the first thing our limits refuse.
class Builder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Leaf(nullptr); }
    bool boolean(bool value) override { return Leaf(value); }
    bool number_integer(number_integer_t value) override { return Leaf(value); }
    bool number_unsigned(number_unsigned_t value) override { return Leaf(value); }
    bool number_float(number_float_t value, const string_t&) override { return Leaf(value); }
    bool string(string_t& value) override { return Leaf(std::move(value)); }
    bool binary(binary_t&) override { return Fail("binary value"); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    // Checked against the innermost open object only: {"a":{"a":1}} passes, {"a":1,"a":2} stops at
    // the second "a".
    bool key(string_t& name) override {
        if (!keys_.back().insert(name).second) return Fail("key given twice: \"" + name + "\"");
        key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..."
        std::string what = ex.what();
        // Cuts the library's prefix and its quote of the input, leaving "syntax error ..." and the
        // byte. A text without these marks, as for a number too large, stays whole.
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos) what.erase(0, colon + 2);
        const std::size_t last = what.find("; last read");
        if (last != std::string::npos) what.erase(last);
        return Fail(what + " at byte " + std::to_string(position));
    }

    Json root;
    std::string error;

private:
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // Where a new value goes: the root, the end of the open array, or the open
    // object under the last key read.
    Json* Put(Json value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // Members lie in a vector, so adding one may move its earlier siblings; they are closed by
        // then, and open_ holds no pointer to them.
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    bool Leaf(Json value) {
        Put(std::move(value));
        return true;
    }

    bool Open(Json empty) {
        // Objects and arrays count together: with a limit of 32, the 33rd opened inside the others
        // is refused.
        if (open_.size() >= static_cast<std::size_t>(kJsonMaxDepth)) return Fail("nested too deeply");
        // Asked before the move, which leaves `empty` null.
        const bool isObject = empty.is_object();
        open_.push_back(Put(std::move(empty)));
        if (isObject) keys_.emplace_back();
        return true;
    }

    bool Close() {
        if (open_.back()->is_object()) keys_.pop_back();
        open_.pop_back();
        return true;
    }

    // A parent never grows while a child of it is open, so these stay valid.
    std::vector<Json*> open_;
    std::vector<std::unordered_set<std::string>> keys_;
    // One name is enough: Put uses it for a nested object before that object's own keys overwrite
    // it.
    std::string key_;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    Builder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        error = builder.error.empty() ? "unreadable" : builder.error;
        return std::nullopt;
    }
    // A member is not moved by a plain return; without the move the whole tree would be copied.
    return std::move(builder.root);
}

std::optional<Json> ParseJsonRepairing(std::string_view text, std::string& error, bool& repaired) {
    repaired = false;
    std::string mended;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (DecodeUtf8(text, pos)) {
            mended.append(text.substr(start, pos - start));
        } else {
            mended += "\xEF\xBF\xBD";
            // Goes on one byte after the bad one, so good bytes behind it survive. Each replaced
            // byte becomes three, so a byte position in `error` counts in the mended text.
            pos = start + 1;
            repaired = true;
        }
    }
    return ParseJson(mended, error);
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (!DecodeUtf8(bytes, pos)) return false;
    }
    return true;
}

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The pointer leads into `object` and lasts no longer than that member stays in place; an empty
// string still gives a pointer, not nullptr.
const std::string* JsonString(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

}  // namespace ringlova
