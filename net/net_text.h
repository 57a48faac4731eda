#pragma once
// Text at the network's border: messages and the settings file are UTF-8, the
// rest of the program is CP1252. Plain functions: safe on any thread.

#include "common/cp1252.h"  // DecodeUtf8

#include <optional>
#include <string>
#include <string_view>

namespace ringlova {

struct Cp1252Text {
    std::string Bytes;
    bool Replaced = false;  // a character CP1252 cannot hold, or a malformed byte, became '?'
    bool Blanked = false;   // a control character (a line end, a tab ...) became a blank
};

// The CP1252 bytes of UTF-8 text, with every control character (C0, DEL, C1)
// made a blank and every character the code page cannot hold made '?', as is
// every byte of a malformed sequence (a text cut in the middle of a character).
Cp1252Text Utf8ToSafeCp1252(std::string_view utf8);

// A short, printable form of untrusted bytes for a diagnostic line: at most
// `limit` bytes, anything outside printable ASCII as \xNN.
std::string Printable(std::string_view bytes, std::size_t limit = 60);

}  // namespace ringlova
