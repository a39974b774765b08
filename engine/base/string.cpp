#include "engine/base/string.h"

#include <cstring>

#include "engine/base/misc.h"

namespace {

char shared_result[String::kMaxLength + 1];

}  // namespace

void String::init() { std::memset(str, 0, sizeof str); }

void String::init_with(const char* text) { assign(text); }

void String::assign(const char* text) {
    if (text == str) return;
    size_t n = text ? strnlen(text, kMaxLength) : 0;
    std::memmove(str, text ? text : "", n);
    str[n] = 0;
    str[kMaxLength] = 0;
}

void String::copy_from(const String& other) { std::memmove(str, other.str, sizeof str); }

void String::assign_from(const String& other) { copy_from(other); }

void String::append(const char* text) {
    if (!text) return;
    size_t have = std::strlen(str);
    size_t room = size_t(kMaxLength) - have;
    size_t n = strnlen(text, room);
    // The text may be this String itself: memmove copes with the overlap.
    std::memmove(str + have, text, n);
    str[have + n] = 0;
    str[kMaxLength] = 0;
}

void String::add(const char* text) { append(text); }

void String::append_char(char c) {
    size_t have = std::strlen(str);
    if (have >= size_t(kMaxLength)) return;
    str[have] = c;
    str[have + 1] = 0;
}

void String::assign_number(i32 n) { assign(misc.format_number(n, 1)); }

void String::append_number(i32 n) { append(misc.format_number(n, 1)); }

void String::repeat(i32 count) {
    char original[kMaxLength + 1];
    std::memcpy(original, str, sizeof str);
    str[0] = 0;
    if (!original[0]) return;
    for (i32 i = 0; i < count && length() < kMaxLength; ++i) append(original);
}

i32 String::find(const char* text) const {
    const char* at = std::strstr(str, text);
    return at ? i32(at - str) : -1;
}

const char* String::substr(i32 start, i32 length) {
    i32 len = this->length();
    if (start < 0 || start >= len) {
        shared_result[0] = 0;
        return shared_result;
    }
    i32 rest = len - start;
    if (length > 0 && rest < length) return str + start;
    i32 n = length > 0 ? length : rest;
    std::memcpy(shared_result, str + start, size_t(n));
    shared_result[n] = 0;
    return shared_result;
}

const char* String::to_upper() const {
    for (size_t i = 0; i < sizeof str; ++i) shared_result[i] = misc.upper_char(str[i]);
    return shared_result;
}

const char* String::to_lower() const {
    for (size_t i = 0; i < sizeof str; ++i) shared_result[i] = misc.lower_char(str[i]);
    return shared_result;
}

i32 String::length() const { return i32(strnlen(str, kMaxLength)); }
