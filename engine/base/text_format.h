#pragma once
// The text formatter: fills the numbered placeholders of a translated text.
//
// A placeholder is "%", the argument number 1..9, optionally "," and a style
// number, then a code:
//   d  integer with separators (style 2 "$", 3 "%", 4 no separators)
//   z  like d, but nothing for 0          f  float, two decimals below 1000
//   s  string                             r  Roman numeral, nothing for 0
//   j{a|b|...}  alternative number value, the last one when out of range
//   p{one|many}  q{zero|one|many}  ?{yes|no}
// "%%" gives one "%". Arguments are taken by number, not by the order in which
// the placeholders appear: %2s before %1d still takes the integer first.
//
// Texts come from data files a player can edit, so every argument carries its
// own kind: a placeholder whose argument was not given, or whose code asks
// for another kind than the argument is, shows nothing and reads nothing.
//
// Results live in static rings: a formatted text in one of eight 256-byte
// buffers, a number text in one of eight 32-byte buffers. A result stays valid
// until its ring has handed out eight further buffers; copy what you keep.
#include <type_traits>

#include "engine/base/types.h"

constexpr int kTextBufferCount = 8;
constexpr int kTextBufferSize = 256;
constexpr int kNumberBufferSize = 32;

// One argument of a formatted text and its kind: any integer, bool or enum
// is an integer, float and double are reals, a character pointer a string.
struct FormatArg {
    enum class Kind : u8 { none, integer, real, string };
    Kind kind = Kind::none;
    i32 i = 0;
    double f = 0.0;
    const char* s = nullptr;

    FormatArg() = default;
    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) FormatArg(T value)
        : kind(Kind::integer), i(static_cast<i32>(value)) {}
    template <class T>
    requires std::is_floating_point_v<T> FormatArg(T value) : kind(Kind::real), f(static_cast<double>(value)) {}
    FormatArg(const char* value) : kind(Kind::string), s(value) {}
};

// The text itself when it holds no placeholder numbered 1 or more and no
// "%%"; otherwise a text-ring buffer holding the result (cut at a character
// boundary when it would exceed 255 bytes). `args` holds `count` arguments,
// argument 1 first.
const char* format_text(const char* text, const FormatArg* args, int count);

template <class... A>
const char* format_text_args(const char* text, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return format_text(text, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return format_text(text, list, static_cast<int>(sizeof...(A)));
    }
}

// Only the first `given` of the arguments that follow are used; placeholders
// numbered above them show nothing.
template <class... A>
const char* format_given_args(const char* text, int given, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return format_text(text, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        int count = static_cast<int>(sizeof...(A));
        return format_text(text, list, given < 0 ? 0 : given < count ? given : count);
    }
}

// The next buffer of a ring; with a text, up to its first 255 (or 31) bytes
// are copied in and terminated.
char* text_buffer(const char* text);
char* number_buffer(const char* text);

// Number to text, each into a number-ring buffer. Negative values are put in
// parentheses; style 2 adds "$" before the digits, style 3 "%" after them;
// style 4 drops the thousands separators (integers only); other styles act as 1.
char* format_int_text(i32 value, i32 style);
// Two decimals when -1000 < value < 1000, none beyond (the integer digits are
// not rounded up by the dropped decimals).
char* format_float_text(double value, i32 style);
// 1..3999 as Roman numerals; nothing for 0 or below; plain decimal digits
// above 3999, which have no numeral of this form.
char* format_roman(i32 value);
