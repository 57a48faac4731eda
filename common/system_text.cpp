#include "common/system_text.h"

#include "common/cp1252.h"
#include "common/io_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace ringlova {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Any other 8-bit set goes through UTF-8; a byte iconv cannot take becomes '?'.
std::string ToUtf8(std::string_view text, const char* codeset) {
    iconv_t cd = ::iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::string out(text);
        for (char& c : out)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        return out;
    }
    std::string out;
    std::string in(text);
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char buf[256];
    while (fromLeft > 0) {
        char* to = buf;
        std::size_t toLeft = sizeof buf;
        const std::size_t rc = ::iconv(cd, &from, &fromLeft, &to, &toLeft);
        out.append(buf, static_cast<std::size_t>(to - buf));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');  // EILSEQ or EINVAL: skip the byte
            ++from;
            --fromLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string LocaleTextToCp1252(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    const char* codeset = ::nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0) return Utf8ToCp1252(text);
    return Utf8ToCp1252(ToUtf8(text, codeset));
}

std::string ErrnoText(int err) {
    char buf[256];
    // GNU strerror_r returns the text, which may or may not be in buf.
    return LocaleTextToCp1252(::strerror_r(err, buf, sizeof buf));
}

}  // namespace ringlova
