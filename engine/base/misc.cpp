/*
 * Helpers for fixed-width text fields, number formatting, integer arithmetic, random numbers,
 * files, arrays and grid offsets, mostly working on the caller's memory. Positions in texts and
 * arrays count from 1, and the searches return 0 for not found. Formatting functions return static
 * buffers, one for each kind of result, so a result lasts until the next call that fills the same
 * buffer. Field conversions share `scratch` in the same way, random draws share `seed`, and a
 * percent roll keeps its state in two members. `init` resets that state and builds the table
 * `spiral_step` reads, so it has to run first.
 */
#include "engine/base/misc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/string.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The longest result, such as "(2,147,483,648%)", has 16 characters and a terminator.
char number_result[32];
// Wide enough for the digits of any finite double with its separators.
char float_result[720];
char int_result[16];
char guid_result[40];
String ordinal_result;
String words_result;

// The last position, 899, lies in ring 15 (29 * 29 = 841 <= 899 < 961), so every offset fits an
// i8.
constexpr i32 kSpiralSize = 900;
i8 spiral_x[kSpiralSize];
i8 spiral_y[kSpiralSize];
bool spiral_built = false;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

i32 clamp_to_i32(i64 v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return i32(v);
}

// The runtime's text-to-integer rule (leading white space, a sign, digits),
// saturating at the 32-bit limits instead of overflowing.
i32 text_to_int(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    i64 v = 0;
    for (; is_digit(*s); ++s) {
        v = v * 10 + (*s - '0');
        // Held at 2^31, one above the largest positive value, so that "-2147483648" still comes
        // out exactly, and however many digits follow, `v * 10` cannot overflow.
        if (v > i64(INT32_MAX) + 1) v = i64(INT32_MAX) + 1;
    }
    return clamp_to_i32(negative ? -v : v);
}

// Writes the decimal digits of `digits` (length n) with ',' before every
// group of three counted from the right; returns the end of what was written.
char* put_grouped(char* out, const char* digits, size_t n, bool separators) {
    for (size_t i = 0; i < n; ++i) {
        // For 1234567 the commas go before index 1 and index 4, giving 1,234,567. The test for `i
        // > 0` keeps a comma off the front of 123456.
        if (separators && i > 0 && (n - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
    return out;
}

// A double holds 53 bits, so the root of a large number can be slightly off; the two loops step it
// to the exact floor. Callers pass at most 2^63, which keeps the squares within 64 bits.
u32 isqrt64(u64 n) {
    u64 r = u64(std::sqrt(double(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return u32(r);
}

const char* const kUnits[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                              "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                              "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// The two empty entries let the tens digit be the index; values below 20 are taken from `kUnits`.
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Words of 1..999.
void append_hundreds(String& s, u32 n) {
    if (n >= 100) {
        s.append(kUnits[n / 100]);
        s.append(" hundred");
        n %= 100;
        if (n) s.append(" ");
    }
    if (n >= 20) {
        s.append(kTens[n / 10]);
        if (n % 10) {
            s.append("-");
            s.append(kUnits[n % 10]);
        }
    } else if (n > 0) {
        s.append(kUnits[n]);
    }
}

}  // namespace

void Misc::init() {
    std::memset(scratch, 0, sizeof scratch);
    locked = 0;
    seed = 0;
    percent_threshold = 0;
    percent_sum = 0;
    build_spiral_table();
}

// ---------------------------------------------------------------- fields

void Misc::copy_field(char* dst, const char* field, i32 width) {
    // Only trailing spaces go, so a full field keeps its whole width and `dst` needs `width` + 1
    // bytes.
    i32 n = text_length(field, 1, width);
    std::memcpy(dst, field, size_t(n));
    dst[n] = 0;
}

// The result lies in `scratch`, which the next field conversion overwrites. Fields wider than 120
// are cut there.
char* Misc::field_to_text(const char* field, i32 width) {
    i32 n = std::clamp(width, 0, 120);
    std::memcpy(scratch, field, size_t(n));
    while (n > 0 && scratch[n - 1] == ' ') --n;
    scratch[n] = 0;
    return scratch;
}

i32 Misc::field_to_int(const char* field, i32 width) {
    i32 n = std::clamp(width, 0, 120);
    std::memcpy(scratch, field, size_t(n));
    // Without the terminator the parse could run on into the next field: "12" followed by "34"
    // would read as 1234.
    scratch[n] = 0;
    return text_to_int(scratch);
}

float Misc::field_to_float(const char* field, i32 width) {
    i32 n = std::clamp(width, 0, 120);
    std::memcpy(scratch, field, size_t(n));
    scratch[n] = 0;
    // "nan" and "inf" are text that is no number, as letters are (0); a
    // number beyond a float's range is held at its largest.
    const double value = std::strtod(scratch, nullptr);
    if (!std::isfinite(value)) return 0.0f;
    return float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

bool Misc::field_equals(const char* field, const char* text) {
    if (!field || !text) return false;
    size_t n = std::strlen(text);
    if (std::strncmp(field, text, n) != 0) return false;
    // A space or a terminator has to follow the match: "AB" equals the field "AB  " but not "ABC".
    // Nothing after that space is compared, and the byte behind a completely filled field must be
    // readable.
    return field[n] == 0 || field[n] == ' ';
}

// A count of 0 or more is taken as given, without looking for a terminator, so this works on
// unterminated fields.
i32 Misc::text_length(const char* text, i32 start, i32 count) {
    if (start < 1) start = 1;
    const char* p = text + (start - 1);
    if (count < 0) count = i32(std::strlen(p));
    i32 n = count;
    while (n > 0 && p[n - 1] == ' ') --n;
    return n;
}

// ---------------------------------------------------------------- texts

void Misc::substr(char* dst, const char* text, i32 start, i32 length) {
    i32 len = i32(std::strlen(text));
    if (start < 1) start = 1;
    i32 n = 0;
    if (start <= len) {
        n = len - (start - 1);
        if (length >= 0 && length < n) n = length;
        // `memmove` allows `dst` to be `text` itself. From "abcdef", start 3 and length 2 give
        // "cd"; a negative length takes the rest, and a start past the end gives an empty text.
        std::memmove(dst, text + start - 1, size_t(n));
    }
    dst[n] = 0;
}

i32 Misc::find_char(const char* text, char c, i32 start, i32 end) {
    i32 len = i32(std::strlen(text));
    if (end < 0 || end > len) end = len;
    for (i32 i = std::max(start, 1); i <= end; ++i)
        if (text[i - 1] == c) return i;
    return 0;
}

i32 Misc::find_text(const char* text, const char* sought, i32 start, i32 end) {
    i32 len = i32(std::strlen(text));
    i32 n = i32(std::strlen(sought));
    if (end < 0 || end > len) end = len;
    if (n == 0) return 0;
    // All of `sought` has to lie within `end`, which is itself included: "cd" in "abcd" is found
    // at 3 only when `end` is at least 4.
    for (i32 i = std::max(start, 1); i + n - 1 <= end; ++i)
        if (std::memcmp(text + i - 1, sought, size_t(n)) == 0) return i;
    return 0;
}

void Misc::rtrim(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = 0;
}

void Misc::ltrim(char* text) {
    size_t skip = 0;
    while (text[skip] == ' ') ++skip;
    if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

// Only runs between words shrink; leading and trailing spaces stay. "  a   b  " becomes "  a b  "
// and the result is 2.
i32 Misc::collapse_spaces(char* text, i32 length) {
    i32 n = i32(std::strlen(text));
    if (length >= 0 && length < n) n = length;
    i32 removed = 0;
    i32 i = 0;
    while (i < n && text[i] == ' ') ++i;
    while (i < n) {
        i32 run = i;
        while (run < n && text[run] != ' ') ++run;
        if (run >= n) break;
        i32 after = run;
        while (after < n && text[after] == ' ') ++after;
        if (after >= n) break;  // trailing spaces stay
        i32 spaces = after - run;
        if (spaces >= 2) {
            // The whole rest of the text moves, terminator and anything beyond `length` included.
            // `n` shrinks by the same amount so that it still marks the same character.
            std::memmove(text + run + 1, text + after, std::strlen(text + after) + 1);
            removed += spaces - 1;
            n -= spaces - 1;
        }
        i = run + 1;
    }
    return removed;
}

char Misc::lower_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

char Misc::upper_char(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// True when `a` begins with `b`, so the order of the arguments matters: "north" against "nor" is
// true, "nor" against "north" is false. An empty `b` matches everything.
bool Misc::equal(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (*a != *b) return false;
    return *b == 0;
}

bool Misc::equal_nocase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower_char(*a) != lower_char(*b)) return false;
    return *b == 0;
}

void Misc::cut_at_word(char* dst, const char* text, i32 n) {
    i32 len = i32(std::strlen(text));
    i32 k = std::clamp(n, 0, len);
    std::memmove(dst, text, size_t(k));
    dst[k] = 0;
    // A cut inside a word goes back to the last space: "hello world" cut at 8 gives "hello", not
    // "hello wo". A cut just before a space is kept, and a first word that is too long is cut
    // where it stands.
    if (len > k && text[k] != ' ') {
        char* space = std::strrchr(dst, ' ');
        if (space) *space = 0;
    }
}

// The counterpart of `text_length`: leading spaces are left out and trailing ones counted, so "
// ab " gives 3.
i32 Misc::text_length_from(const char* text, i32 start, i32 count) {
    if (start < 1) start = 1;
    const char* p = text + (start - 1);
    if (count < 0) count = i32(std::strlen(p));
    i32 lead = 0;
    while (lead < count && p[lead] == ' ') ++lead;
    return count - lead;
}

void Misc::copy_rtrim(char* dst, const char* text) {
    std::memmove(dst, text, std::strlen(text) + 1);
    rtrim(dst);
}

void Misc::copy_ltrim(char* dst, const char* text) {
    while (*text == ' ') ++text;
    std::memmove(dst, text, std::strlen(text) + 1);
}

void Misc::copy_first_word(char* dst, const char* text) {
    while (*text == ' ') ++text;
    size_t n = 0;
    while (text[n] && text[n] != ' ') ++n;
    // `first_word` passes the same text as source and destination, so the ranges can overlap.
    std::memmove(dst, text, n);
    dst[n] = 0;
}

void Misc::first_word(char* text) { copy_first_word(text, text); }

void Misc::spaces(char* dst, i32 n) {
    n = std::max(n, 0);
    std::memset(dst, ' ', size_t(n));
    dst[n] = 0;
}

// The result is a fixed-width field: no terminator is added at the width.
void Misc::pad_field(char* text, i32 width, char stop) {
    i32 from = i32(std::strlen(text));
    // Filling starts on the stop character itself: "abc.txt" with stop '.' and width 8 becomes
    // "abc" and five spaces. The text must be terminated on entry.
    if (stop) {
        const char* at = std::strchr(text, stop);
        if (at) from = i32(at - text);
    }
    for (i32 i = from; i < width; ++i) text[i] = ' ';
}

bool Misc::is_blank(const char* text, i32 length) {
    if (length <= 0) length = i32(std::strlen(text));
    for (i32 i = 0; i < length; ++i)
        if (text[i] != ' ') return false;
    return true;
}

i32 Misc::hash_text(const char* text, i32 length) {
    if (length < 0) length = i32(std::strlen(text));
    u32 sum = 0;
    for (i32 i = 0; i < length; ++i) {
        // The cast fixes the sign of bytes from 128 up, so that the hash does not depend on
        // whether plain char is signed. For "ab" the sum is 97 * 1 = 97, then 97 + 98 * (97 + 1 +
        // 1) = 9799; larger sums wrap in 32 bits.
        u32 c = u32(i32(static_cast<signed char>(text[i])));
        sum = sum + c * (sum + u32(i) + 1);
    }
    return i32(sum);
}

bool Misc::is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '.' || c == ':' || c == '\\' ||
           c == '_';
}

// ---------------------------------------------------------------- numbers to text

const char* Misc::format_number(i32 value, i32 style) {
    char digits[16];
    // The magnitude of INT32_MIN does not fit an i32.
    i64 magnitude = value < 0 ? -i64(value) : i64(value);
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
    bool negative = value < 0;
    // Styles 5 and 6 mark a negative number with a minus, the others with parentheses: -1234 gives
    // "-1,234" in style 5, "($1,234)" in style 2 and "(1234)" in style 4. Style 6 also puts a plus
    // before 0 and positive numbers.
    bool signed_style = style == 5 || style == 6;

    char* out = number_result;
    if (negative && !signed_style) *out++ = '(';
    if (negative && signed_style) *out++ = '-';
    if (!negative && style == 6) *out++ = '+';
    if (style == 2) *out++ = '$';
    out = put_grouped(out, digits, size_t(n), style != 4);
    if (style == 3) *out++ = '%';
    if (negative && !signed_style) *out++ = ')';
    *out = 0;
    return number_result;
}

const char* Misc::format_float(double value, i32 style) {
    if (!std::isfinite(value)) value = 0;
    // Two decimals, rounded at the second as the fixed-point conversion does.
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%.2f", std::fabs(value));
    const char* point = std::strchr(fixed, '.');  // always "<digits>.<2 digits>"
    bool negative = value < 0;

    char* out = float_result;
    if (negative) *out++ = '(';
    if (style == 2) *out++ = '$';
    out = put_grouped(out, fixed, size_t(point - fixed), true);
    // Decimals are shown only below 1000 in magnitude, and are dropped, not rounded, above it:
    // 1234.5 gives "1,234". The test uses the unrounded value, so 999.999 gives "1,000.00".
    if (value > -1000 && value < 1000) {
        *out++ = '.';
        *out++ = point[1];
        *out++ = point[2];
    }
    if (style == 3) *out++ = '%';
    if (negative) *out++ = ')';
    *out = 0;
    return float_result;
}

const String& Misc::format_ordinal(i32 n) {
    ordinal_result.assign(format_number(n, 1));
    const char* suffix = "th";
    if (n < 11 || n > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    ordinal_result.append(suffix);
    return ordinal_result;
}

const char* Misc::int_to_text(i32 n) {
    std::snprintf(int_result, sizeof int_result, "%d", n);
    return int_result;
}

const char* Misc::format_guid(const Guid& g) {
    std::snprintf(guid_result, sizeof guid_result, "{%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X}", g.data1,
                  g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return guid_result;
}

const String& Misc::number_in_words(i32 n) {
    words_result.init();
    if (n == 0) {
        words_result.assign(kUnits[0]);
        return words_result;
    }
    if (n < 0) words_result.append("minus ");
    // Unsigned subtraction gives the magnitude of INT32_MIN too, where negating `n` would
    // overflow.
    u32 rest = n < 0 ? u32(0) - u32(n) : u32(n);
    static const char* const kScales[] = {" billion", " million", " thousand", ""};
    static const u32 kScaleValues[] = {1000000000u, 1000000u, 1000u, 1u};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        // 1002015 splits into 0, 1, 2 and 15, giving "one million two thousand fifteen"; groups of
        // 0 are left out along with their scale word.
        u32 group = rest / kScaleValues[i];
        rest %= kScaleValues[i];
        if (!group) continue;
        if (!first) words_result.append(" ");
        append_hundreds(words_result, group);
        words_result.append(kScales[i]);
        first = false;
    }
    return words_result;
}

// ---------------------------------------------------------------- rounding and arithmetic

i32 Misc::round(double x) {
    if (std::isnan(x)) return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested on the
    // double, because converting a value outside the i32 range is undefined.
    double r = x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return i32(r);
}

// Mode 1 rounds down and mode 2 up: -1.25 at one decimal gives -1.3 and -1.2. Any other mode takes
// the nearest, with exact halves going towards zero, so 0.125 at two decimals gives 0.12.
float Misc::round_float(float x, i32 decimals, i32 mode) {
    double q = std::pow(10.0, decimals);
    double y = double(x) * q;
    double i = std::trunc(y);
    double f = y - i;
    if (mode == 1) return float((f < 0 ? i - 1 : i) / q);
    if (mode == 2) return float((f > 0 ? i + 1 : i) / q);
    if (f > 0.5) return float((i + 1) / q);
    if (f < -0.5) return float((i - 1) / q);
    return float(i / q);
}

float Misc::round_cents(float x) { return round_float(x, 2, 0); }

double Misc::round_decimals(double x, i32 n) {
    double q = std::pow(10.0, n);
    // Halves go up here, unlike in `round`: -2.5 with no decimals gives -2.
    return std::floor(x * q + 0.5) / q;
}

i32 Misc::clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Misc::clamp_float(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

i32 Misc::sqrt_int(i32 n) { return n <= 0 ? 0 : i32(isqrt64(u64(n))); }

// Squares are summed in 64 bits so that long distances do not wrap.
i32 Misc::length2(i32 dx, i32 dy) {
    u64 sum = u64(i64(dx) * dx) + u64(i64(dy) * dy);
    // The root can reach 3037000499, above the i32 range, and is then held at INT32_MAX.
    return clamp_to_i32(isqrt64(sum));
}

// The differences are taken in 32 bits, so they have to fit an i32.
i32 Misc::distance(i32 x1, i32 y1, i32 x2, i32 y2) { return length2(x2 - x1, y2 - y1); }

i32 Misc::box_distance(i32 x1, i32 y1, i32 x2, i32 y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

i32 Misc::rect_distance(i32 left1, i32 top1, i32 right1, i32 bottom1, i32 left2, i32 top2, i32 right2, i32 bottom2) {
    // Overlapping spans make both differences negative, so the gap is 0. With a gap of 5 across
    // and 2 down the distance is 5.
    i32 gap_x = std::max({0, left2 - right1, left1 - right2});
    i32 gap_y = std::max({0, top2 - bottom1, top1 - bottom2});
    return std::max(gap_x, gap_y);
}

// A divisor of 0 gives 0 rather than ending the process with a division fault.
i32 Misc::mul_div(i32 a, i32 b, i32 c) {
    if (c == 0) return 0;
    // The product is taken in 64 bits, so 100000 * 100000 / 100000 comes out right. The division
    // cuts towards zero.
    return i32(i64(a) * b / c);
}

u32 Misc::mul_div_unsigned(u32 a, u32 b, u32 c) {
    if (c == 0) return 0;
    return u32(u64(a) * b / c);
}

u32 Misc::mul_div_round(u32 a, u32 b, u32 c) {
    if (c == 0) return 0;
    u64 p = u64(a) * b;
    u64 q = p / c;
    // Halves round up: with a divisor of 4 a remainder of 2 is above 1 and rounds up, while with 5
    // it takes a remainder of 3.
    if (p % c > (c - 1) / 2) ++q;
    return u32(q);
}

i32 Misc::mul_div_round_signed(i32 a, i32 b, i32 c) {
    // Rounding works on magnitudes, so halves go away from zero: -5 * 1 / 2 gives -3. The sign is
    // positive when an even number of the operands is negative.
    auto mag = [](i32 v) { return v < 0 ? u32(0) - u32(v) : u32(v); };
    u32 r = mul_div_round(mag(a), mag(b), mag(c));
    bool positive = a != 0 && b != 0 && c != 0 && ((a < 0) ^ (b < 0) ^ (c < 0)) == 0;
    return positive ? i32(r) : -i32(r);
}

void Misc::fill_words(void* dst, u16 value, i32 count) {
    u8* p = static_cast<u8*>(dst);
    // Copying bytes lets `dst` be unaligned; `count` is in words.
    for (i32 i = 0; i < count; ++i) std::memcpy(p + 2 * i, &value, 2);
}

// The variable arguments are `n` pairs of ints, an offset from 0 and a length, naming the ranges
// to leave alone. They are cut to the block.
void Misc::fill_except(void* base, u8 byte, i32 size, i32 n, ...) {
    if (size <= 0) return;
    std::vector<std::pair<i32, i32>> keep;  // {start, end}
    va_list args;
    va_start(args, n);
    for (i32 i = 0; i < n; ++i) {
        i32 start = va_arg(args, int);
        i32 length = va_arg(args, int);
        start = std::clamp(start, 0, size);
        keep.push_back({start, std::clamp(start + std::max(length, 0), start, size)});
    }
    va_end(args);
    std::sort(keep.begin(), keep.end());
    u8* p = static_cast<u8*>(base);
    i32 pos = 0;
    for (const auto& [start, end] : keep) {
        if (start > pos) std::memset(p + pos, byte, size_t(start - pos));
        // The maximum keeps a range that ends inside an earlier one from moving `pos` back. With
        // size 10 and the pairs (2, 3) and (4, 4), bytes 0 to 1 and 8 to 9 are filled.
        pos = std::max(pos, end);
    }
    if (size > pos) std::memset(p + pos, byte, size_t(size - pos));
}

bool Misc::nearly_equal(float a, float b, float tolerance) {
    float scale = std::max(std::fabs(a), std::fabs(b));
    // The tolerance is relative to the larger magnitude: 100 and 101 pass at 0.01. Two zeros are
    // equal because the comparison includes equality.
    return std::fabs(a - b) <= tolerance * scale;
}

i32 Misc::direction_distance(i32 dir1, i32 dir2) {
    // Adding 8 makes a negative remainder positive. Directions 7 and 1 give 6 one way round and 2
    // the other, so the result is 2.
    i32 d = ((dir1 - dir2) % 8 + 8) % 8;
    return std::min(d, 8 - d);
}

// Compass headings: 0 north (y decreasing), clockwise; the step is that of
// the nearest of the eight directions.
void Misc::heading_steps(i32 degrees, i32& dx, i32& dy) {
    static const i8 kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const i8 kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    i32 d = (degrees % 360 + 360) % 360;
    // Doubling keeps the sector limit of 22.5 degrees in whole numbers: 22 gives 89 / 90 = 0 and
    // 23 gives 91 / 90 = 1. From 338 on the quotient is 8, which the remainder turns back into
    // north.
    i32 dir = ((d * 2 + 45) / 90) % 8;
    dx = kStepX[dir];
    dy = kStepY[dir];
}

void Misc::set_bit(u32& word, i32 index) {
    static const u32 kMask[32] = {0x1,        0x2,        0x4,        0x8,       0x10,      0x20,      0x40,
                                  0x80,       0x100,      0x200,      0x400,     0x800,     0x1000,    0x2000,
                                  0x4000,     0x8000,     0x10000,    0x20000,   0x40000,   0x80000,   0x100000,
                                  0x200000,   0x400000,   0x800000,   0x1000000, 0x2000000, 0x4000000, 0x8000000,
                                  0x10000000, 0x20000000, 0x40000000, 0x80000000};
    word |= kMask[index & 31];
}

i32 Misc::table_lookup(const i32 (*table)[3], i32 rows, i32 key, i32 column) {
    if (column < 1 || column > 2) return 0;
    // Column 0 holds the key and the first matching row wins. A stored 0 looks the same as a
    // missing key.
    for (i32 i = 0; i < rows; ++i)
        if (table[i][0] == key) return table[i][column];
    return 0;
}

// ---------------------------------------------------------------- random numbers

// VANTRELLO_SEED replaces the clock so that headless runs can be repeated.
void Misc::randomize() {
    const char* fixed = std::getenv("VANTRELLO_SEED");
    if (fixed && *fixed)
        seed = i32(std::strtoll(fixed, nullptr, 10));
    else
        seed = i32(u32(u64(plat::calendar_seconds())));
}

i32 Misc::random_raw() {
    // The step wraps in u32, since signed overflow is undefined. The result comes from bits 16 to
    // 30 because the low bits of such a generator repeat after short periods.
    seed = i32(u32(seed) * 22695477u + 1u);
    return i32((u32(seed) >> 16) & 0x7FFF);
}

// Scales a draw to 0 .. n - 1: the largest, 32767, with n = 100 gives 99. Up to n = 131072 the
// product stays within 32 bits, but above 32768 some values cannot occur.
i32 Misc::random(i32 n) { return i32((u32(random_raw()) * u32(n)) >> 15); }

i32 Misc::random_range(i32 a, i32 b) {
    float q = float(random_raw()) / 32767.0f;
    float p = q * float(i64(b) - a);
    // Both ends can occur, and adding 0.5 rounds to the nearest step. For 1 to 3, `p` runs from 0
    // to 2: below 0.5 gives 1, from 1.5 gives 3, so each end is about half as likely as the
    // middle.
    return i32(a + i64(double(p) + 0.5));
}

float Misc::random_float(float a, float b) {
    float q = float(random_raw()) / 32767.0f;
    return q * (b - a) + a;
}

float Misc::random_unit() {
    const u32 bits = 0x38000100;
    float scale;
    std::memcpy(&scale, &bits, 4);
    return float(random_raw()) * scale;
}

// Dividing by 32768 keeps the result below 1, whereas `random_float` divides by 32767 and can
// reach its upper end.
float Misc::random_fraction() { return float(random_raw()) * (1.0f / 32768.0f); }

i32 Misc::random_seed_step() {
    random_raw();
    return seed;
}

void Misc::start_percent_roll() {
    percent_threshold = random(100) + 1;
    percent_sum = 0;
}

bool Misc::add_percent_roll(i32 k) {
    // Shares add up over the calls, and the first true result marks the choice: with threshold 30,
    // shares of 20 and 50 give false, then true. The caller stops there, as further positive
    // shares keep giving true.
    percent_sum += k;
    return percent_sum > percent_threshold;
}

// ---------------------------------------------------------------- time

u32 Misc::get_time_ms() { return plat::time_ms(); }

void Misc::delay(double seconds) {
    u32 start = get_time_ms();
    double wait_ms = seconds * 1000.0;
    // The unsigned difference stays right when the millisecond counter wraps. The loop does not
    // sleep, so it occupies its thread for the whole wait.
    while (double(get_time_ms() - start) < wait_ms) {
    }
}

// ---------------------------------------------------------------- files and folders

bool Misc::file_exists(const char* path) { return path && *path && plat::file_exists(path); }

bool Misc::dir_exists(const char* path) {
    if (!path || !*path) return false;
    char name[261];
    std::snprintf(name, sizeof name, "%s", path);
    size_t n = std::strlen(name);
    // One trailing separator is removed before the search; a path that is nothing but a separator
    // keeps it.
    if (n > 1 && (name[n - 1] == '\\' || name[n - 1] == '/')) name[n - 1] = 0;
    plat::FindData found;
    plat::FindHandle* search = plat::find_first(name, &found);
    if (!search) return false;
    plat::find_close(search);
    return found.is_folder;
}

// A result of 2 or -2 means that only `a` or only `b` exists, 1 or -1 that `a` is newer or older,
// and 0 that the times are equal or neither file exists.
i32 Misc::compare_file_time(const char* a, const char* b) {
    bool has_a = file_exists(a);
    bool has_b = file_exists(b);
    if (has_a && !has_b) return 2;
    if (!has_a && has_b) return -2;
    if (!has_a) return 0;
    auto write_time = [](const char* path) -> u64 {
        plat::FindData found;
        plat::FindHandle* search = plat::find_first(path, &found);
        if (!search) return 0;
        plat::find_close(search);
        return found.write_time;
    };
    u64 ta = write_time(a);
    u64 tb = write_time(b);
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

void Misc::file_name_part(char* dst, const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    size_t n = std::min(std::strlen(name), size_t(260));
    std::memmove(dst, name, n);
    dst[n] = 0;
}

void Misc::change_extension(char* dst, const char* path, const char* extension) {
    // The first dot in the whole path counts: "map.old.txt" with "dat" gives "map.dat". The dot is
    // kept or added here, so `extension` comes without one.
    const char* dot = std::strchr(path, '.');
    size_t n = dot ? size_t(dot - path) + 1 : std::strlen(path);
    std::memmove(dst, path, n);
    if (!dot) dst[n++] = '.';
    std::strcpy(dst + n, extension);
}

// ---------------------------------------------------------------- arrays in caller memory

void Misc::array_delete(void* base, i32 count, i32 size, i32 n) {
    if (n < 1 || n >= count) return;
    u8* p = static_cast<u8*>(base);
    // The caller keeps the count. The last slot still holds its old bytes, and deleting the last
    // element therefore moves nothing.
    std::memmove(p + size_t(n - 1) * size, p + size_t(n) * size, size_t(count - n) * size);
}

void Misc::array_insert(void* base, i32 count, i32 size, i32 n, const void* element) {
    if (n < 1) return;
    u8* p = static_cast<u8*>(base);
    // `count` is the number before the insertion, so the memory needs room for one more. With `n`
    // = `count` + 1 nothing moves. `element` must not point into the moved part, as it is copied
    // afterwards.
    if (count >= n) std::memmove(p + size_t(n) * size, p + size_t(n - 1) * size, size_t(count - n + 1) * size);
    u8* at = p + size_t(n - 1) * size;
    if (element)
        std::memcpy(at, element, size_t(size));
    else
        std::memset(at, 0, size_t(size));
}

i32 Misc::bsearch(const void* key, const void* base, i32 count, i32 size, Compare compare, i32* insert_pos) {
    auto at = [&](i32 i) { return static_cast<const u8*>(base) + size_t(i - 1) * size; };
    // The array must be sorted ascending under `compare`. Testing both ends first leaves a key
    // between the first and last element, which both loops below rely on.
    if (count <= 0 || compare(key, at(1)) < 0) {
        if (insert_pos) *insert_pos = 1;
        return 0;
    }
    if (compare(key, at(count)) > 0) {
        if (insert_pos) *insert_pos = count + 1;
        return 0;
    }
    if (insert_pos) {
        // This search leans right, to the place after the last equal element. For key 20 in 10,
        // 20, 20, 30 `lo` moves to 2 and then 3, and the insert position is 4.
        i32 lo = 1, hi = count;
        while (hi - lo > 1) {
            i32 mid = (lo + hi) / 2;
            if (compare(key, at(mid)) < 0)
                hi = mid;
            else
                lo = mid;
        }
        *insert_pos = compare(key, at(hi)) == 0 ? hi + 1 : lo + 1;
    }
    // This one leans left, so the first of several equal elements is returned: position 2 for the
    // same key.
    i32 lo = 1, hi = count;
    while (hi - lo > 1) {
        i32 mid = (lo + hi) / 2;
        if (compare(key, at(mid)) > 0)
            lo = mid;
        else
            hi = mid;
    }
    if (compare(key, at(lo)) == 0) return lo;
    if (compare(key, at(hi)) == 0) return hi;
    return 0;
}

i32 Misc::bsearch_range(const void* key, const void* base, i32 count, i32 size, Compare compare, i32* first,
                        i32* last) {
    i32 after = 0;
    i32 found = bsearch(key, base, count, size, compare, &after);
    if (first) *first = found;
    // The insert position lies just behind the last equal element, so key 20 in 10, 20, 20, 30
    // gives first 2 and last 4 - 1 = 3.
    if (last) *last = found ? after - 1 : 0;
    return found;
}

// ---------------------------------------------------------------- spiral offsets

// Position 0 is the origin; ring r (r >= 1) holds the 8r positions of the
// square of side 2r + 1, starting at (r, -r + 1) and running round it
// counter-clockwise on screen: down the right side, left along the bottom,
// up the left side and right along the top.
void Misc::spiral_step_calc(i32 n, i32& dx, i32& dy) {
    if (n <= 0) {
        dx = dy = 0;
        return;
    }
    // Within ring r the integer root is 2r - 1 or 2r, and adding one and halving turns both into
    // r.
    i64 r = (i64(isqrt64(u64(n))) + 1) / 2;  // (2r - 1)^2 <= n < (2r + 1)^2
    while ((2 * r + 1) * (2 * r + 1) <= n) ++r;
    while (r > 0 && (2 * r - 1) * (2 * r - 1) > n) --r;
    i32 k = i32(n - (2 * r - 1) * (2 * r - 1));  // 0 .. 8r - 1
    // Each side holds 2r positions. For n = 10, r is 2 and k is 1, so side 0 with t = 1 gives (2,
    // 0).
    i32 side = k / i32(2 * r);
    i32 t = k % i32(2 * r);
    i32 ri = i32(r);
    switch (side) {
    case 0:
        dx = ri;
        dy = -ri + 1 + t;
        break;
    case 1:
        dx = ri - 1 - t;
        dy = ri;
        break;
    case 2:
        dx = -ri;
        dy = ri - 1 - t;
        break;
    default:
        dx = -ri + 1 + t;
        dy = -ri;
        break;
    }
}

void Misc::build_spiral_table() {
    if (spiral_built) return;
    for (i32 i = 0; i < kSpiralSize; ++i) {
        i32 dx, dy;
        spiral_step_calc(i, dx, dy);
        spiral_x[i] = i8(dx);
        spiral_y[i] = i8(dy);
    }
    spiral_built = true;
}

void Misc::spiral_step(i32 n, i32 width, i32 height, i32& dx, i32& dy) {
    i32 side = std::max(std::min(width, height), 0) + 1;
    i64 square = i64(side) * side;
    // Wraps `n` round the square, negative values included. With width and height 2 the side is 3
    // and the square 9, so 9 gives position 0 and -1 gives position 8, which is (1, -1).
    i64 m = ((i64(n) % square) + square) % square;
    if (m < kSpiralSize) {
        dx = spiral_x[m];
        dy = spiral_y[m];
    } else {
        spiral_step_calc(i32(m), dx, dy);
    }
}
