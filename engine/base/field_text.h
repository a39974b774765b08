#pragma once
// Texts in fixed-size fields of records and packets: at most the field's
// bytes of the text, the rest zero. A text as long as the field or longer
// fills it with no terminator, as the record layouts allow; callers that
// need a C string keep a terminator byte outside the field they pass.
#include <cstring>

inline void put_field_text(char* field, size_t size, const char* text) {
    const size_t n = text ? strnlen(text, size) : 0;
    if (n) std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

// A C string cut to fit `size` bytes with its terminator.
inline void put_cut_text(char* out, size_t size, const char* text) {
    if (size == 0) return;
    put_field_text(out, size - 1, text);
    out[size - 1] = 0;
}
