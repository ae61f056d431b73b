#include "engine/core/Text.h"

#include <fmt/format.h>

namespace dt {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not start one
// (overlong forms, surrogates and code points past U+10FFFF are invalid).
size_t SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else return 0;
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

std::string Escape(std::string_view s, bool controls) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = SequenceLength(s, i);
        const auto c = static_cast<unsigned char>(s[i]);
        if (n == 0) {
            out += fmt::format("\\x{:02X}", c);
            ++i;
            continue;
        }
        if (controls && n == 1 && (c < 0x20 || c == 0x7F)) {
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else out += fmt::format("\\x{:02X}", c);
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

} // namespace

std::string EscapeInvalidUtf8(std::string_view text) { return Escape(text, false); }
std::string Printable(std::string_view text) { return Escape(text, true); }

} // namespace dt
