/*
 * Reads UTF-8 by hand and builds two display forms. ShownText writes control characters and
 * invalid bytes as \xNN and doubles each backslash, so an escape cannot be mistaken for the text
 * itself. ValidUtf8 escapes only invalid bytes. Both walk the text with ReadUtf8, which gives
 * length 0 for any byte that does not start a well-formed sequence.
 */
#include "platform/basics/shown_text.h"

namespace basics {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendByteEscape(std::string& shown, unsigned char byte) {
    shown += "\\x";
    shown += kHexDigits[byte >> 4];
    shown += kHexDigits[byte & 0x0f];
}

// C0 controls, DEL and the C1 range.
bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

}  // namespace

// Requires at < text.size(). The lead byte is read before any length check.
Utf8Char ReadUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;  // the smallest code point this length may carry
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
        least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
        least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is invalid.
    if (text.size() - at < length) return {};
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) return {};
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates. For example C0 80 decodes to 0,
    // which is below 0x80.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {length, code};
}

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Utf8Char c = ReadUtf8(text, at);
        if (c.length == 0 || IsControl(c.code)) {
            // An invalid byte is escaped alone, and the next byte is tried afresh. A control
            // character escapes all its bytes, so U+0085 shows as \xc2\x85.
            const size_t bytes = c.length == 0 ? 1 : c.length;
            for (size_t i = 0; i < bytes; ++i)
                AppendByteEscape(shown, static_cast<unsigned char>(text[at + i]));
            at += bytes;
            continue;
        }
        // A "\x" in the input thus shows as "\\x".
        if (c.code == '\\') shown += '\\';
        shown.append(text.substr(at, c.length));
        at += c.length;
    }
    return shown;
}

std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Utf8Char c = ReadUtf8(text, at);
        // Control characters and backslashes pass through unchanged here.
        if (c.length == 0) {
            AppendByteEscape(valid, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        valid.append(text.substr(at, c.length));
        at += c.length;
    }
    return valid;
}

}  // namespace basics
