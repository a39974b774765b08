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
// Results live in static rings: a formatted text in one of eight 256-byte
// buffers, a number text in one of eight 32-byte buffers. A result stays valid
// until its ring has handed out eight further buffers; copy what you keep.
#include <cstdarg>

#include "engine/base/types.h"

constexpr int kTextBufferCount = 8;
constexpr int kTextBufferSize = 256;
constexpr int kNumberBufferSize = 32;

// The text itself when it holds no placeholder numbered 1 or more and no
// "%%"; otherwise a text-ring buffer holding the result (cut at a character
// boundary when it would exceed 255 bytes).
const char* format_text(const char* text, va_list args);
const char* format_text_args(const char* text, ...);
// For a text that comes from data, whose placeholders may ask for more than
// the caller has: only the first `given` arguments are read, and placeholders
// numbered above them show nothing.
const char* format_given_args(const char* text, int given, ...);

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
