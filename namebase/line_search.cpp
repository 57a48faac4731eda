#include "namebase/line_search.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ringlova {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Whether a whole line equal to `line` starts at pos.
bool LineMatchesAt(std::string_view text, std::string_view line, std::size_t pos) {
    if (pos + line.size() > text.size()) return false;
    const std::size_t end = pos + line.size();
    if (end < text.size() && text[end] != kCr) return false;
    const bool same = line.empty() || std::memcmp(text.data() + pos, line.data(), line.size()) == 0;
    return same && StartsLine(text, pos);
}

// The plain scan: every CR is a candidate end of the wanted line.
std::size_t FindLineByCr(std::string_view text, std::string_view line, std::size_t from) {
    for (std::size_t pos = from; pos + line.size() <= text.size(); ++pos) {
        const void* cr = std::memchr(text.data() + pos + line.size(), kCr, text.size() - pos - line.size());
        if (!cr) {
            // Only the last line, ended by the end of the text, is left.
            const std::size_t last = text.size() - line.size();
            return last >= pos && LineMatchesAt(text, line, last) ? last : std::string_view::npos;
        }
        pos = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) - line.size();
        if (LineMatchesAt(text, line, pos)) return pos;
    }
    return std::string_view::npos;
}

#if defined(__x86_64__)
// Many positions at a time: a candidate has the line's first and last two
// characters and a CR after it in place; only candidates are compared whole.
// (The last two because numbers share their first digits, the area code.)
// Each function returns the position of the first block that holds a
// candidate, with one bit per candidate position in `mask`, or, with mask 0,
// where the bytes left are too few for the loads. The loops call nothing, so
// their constants stay in registers. line is not empty.
struct Probe {
    std::size_t beforeLast, last, span;
    Probe(std::string_view line)
        : beforeLast(line.size() >= 2 ? line.size() - 2 : 0), last(line.size() - 1), span(line.size()) {}
};

std::size_t NextCandidatesSse2(std::string_view text, std::string_view line, std::size_t pos, unsigned& mask) {
    const Probe at(line);
    const __m128i first = _mm_set1_epi8(line.front());
    const __m128i beforeLast = _mm_set1_epi8(line[at.beforeLast]);
    const __m128i last = _mm_set1_epi8(line.back());
    const __m128i cr = _mm_set1_epi8(kCr);
    for (; pos + at.span + 16 <= text.size(); pos += 16) {
        const char* p = text.data() + pos;
        auto is = [p](std::size_t offset, __m128i wanted) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)), wanted);
        };
        const __m128i hit = _mm_and_si128(_mm_and_si128(is(0, first), is(at.last, last)),
                                          _mm_and_si128(is(at.span, cr), is(at.beforeLast, beforeLast)));
        mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return pos;
    }
    mask = 0;
    return pos;
}

__attribute__((target("avx2"))) std::size_t NextCandidatesAvx2(std::string_view text, std::string_view line,
                                                               std::size_t pos, unsigned& mask) {
    const Probe at(line);
    const __m256i first = _mm256_set1_epi8(line.front());
    const __m256i beforeLast = _mm256_set1_epi8(line[at.beforeLast]);
    const __m256i last = _mm256_set1_epi8(line.back());
    const __m256i cr = _mm256_set1_epi8(kCr);
    for (; pos + at.span + 32 <= text.size(); pos += 32) {
        const char* p = text.data() + pos;
        auto is = [p](std::size_t offset, __m256i wanted) __attribute__((target("avx2"))) {
            return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + offset)), wanted);
        };
        const __m256i hit = _mm256_and_si256(_mm256_and_si256(is(0, first), is(at.last, last)),
                                             _mm256_and_si256(is(at.span, cr), is(at.beforeLast, beforeLast)));
        mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        if (mask != 0) return pos;
    }
    mask = 0;
    return pos;
}

#endif

SearchKernel Chosen() {
#if defined(__x86_64__)
    __builtin_cpu_init();  // this may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") ? SearchKernel::Avx2 : SearchKernel::Sse2;
#else
    return SearchKernel::Bytes;
#endif
}

SearchKernel gKernel = Chosen();

}  // namespace

bool StartsLine(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    if (pos == 0) return true;
    // After a CR a line starts, unless this is the LF that belongs to the CR.
    if (text[pos - 1] == kCr) return text[pos] != kLf;
    return text[pos - 1] == kLf && pos >= 2 && text[pos - 2] == kCr;
}

std::size_t NextLineStart(std::string_view text, std::size_t pos) {
    const std::size_t cr = text.find(kCr, pos);
    if (cr == std::string_view::npos) return text.size();
    return cr + 1 < text.size() && text[cr + 1] == kLf ? cr + 2 : cr + 1;
}

std::string_view LineAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {};
    return text.substr(pos, std::min(text.find(kCr, pos), text.size()) - pos);
}

std::size_t FindLine(std::string_view text, std::string_view line, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
#if defined(__x86_64__)
    if (!line.empty() && gKernel != SearchKernel::Bytes) {
        const bool wide = gKernel == SearchKernel::Avx2;
        std::size_t pos = from;
        for (;;) {
            unsigned mask = 0;
            pos = wide ? NextCandidatesAvx2(text, line, pos, mask) : NextCandidatesSse2(text, line, pos, mask);
            if (mask == 0) break;
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(mask));
                if (LineMatchesAt(text, line, at)) return at;
            }
            pos += wide ? 32 : 16;
        }
        // The last bytes, too few for a block, go the plain way.
        return FindLineByCr(text, line, pos);
    }
#endif
    return FindLineByCr(text, line, from);
}

SearchKernel UseSearchKernel(SearchKernel kernel) {
    const SearchKernel previous = gKernel;
    if (kernel == SearchKernel::Best) {
        gKernel = Chosen();
#if defined(__x86_64__)
    } else if (kernel != SearchKernel::Avx2 || __builtin_cpu_supports("avx2")) {
        gKernel = kernel;
#endif
    }
    return previous;
}

}  // namespace ringlova
