/*
 * Turns tokens from the text reader into words, numbers and names for the script parsers. The
 * reading helpers go through word() or peek(), which replace the null at the end of the text with
 * "", so parsers need no null checks.
 */
#include "engine/texfx/tex_script.h"

#include <charconv>
#include <cstring>

#include "engine/fx/tokenizer.h"

namespace tex_script {

const char* word(FileTxt& text) {
    const char* t = text.get_token(true);
    return t ? t : "";
}

void skip(FileTxt& text) { text.get_token(true); }

float number(FileTxt& text) { return parse_script_float(word(text)); }

i32 parse_integer(const char* token) {
    const char* p = token;
    // std::from_chars takes a minus but no plus, so the plus goes first. Reading into 64 bits lets
    // 3000000000 be clamped to INT32_MAX.
    if (*p == '+') ++p;
    i64 value = 0;
    const char* end = p + std::strlen(p);
    auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc::result_out_of_range) return *p == '-' ? INT32_MIN : INT32_MAX;
    if (result.ec != std::errc()) return 0;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return i32(value);
}

i32 integer(FileTxt& text) { return parse_integer(word(text)); }

void name(FileTxt& text, char* out, i32 max_chars) {
    const char* t = word(text);
    // strncpy leaves no terminator when the token fills max_chars.
    std::strncpy(out, t, size_t(max_chars));
    out[max_chars] = 0;
}

const char* peek(FileTxt& text) {
    const char* t = text.get_token(false);
    return t ? t : "";
}

void skip_comments(FileTxt& text) {
    while (peek(text)[0] == ';') {
        // Stepping onto the comment first: the position may still be at the
        // end of the line before it.
        skip(text);
        if (!text.next_line()) return;
    }
}

}  // namespace tex_script
