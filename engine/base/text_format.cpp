#include "engine/base/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/mb_ptr.h"

namespace {

char text_ring[kTextBufferCount][kTextBufferSize];
int text_ring_index = 0;
char number_ring[kTextBufferCount][kNumberBufferSize];
int number_ring_index = 0;

constexpr int kMaxArgs = 9;

using ArgKind = FormatArg::Kind;

bool is_digit(u32 c) { return c >= '0' && c <= '9'; }

bool is_block_code(u32 c) { return c == 'j' || c == 'p' || c == 'q' || c == '?'; }

ArgKind kind_of_code(u32 c) {
    switch (c) {
    case 'd':
    case 'r':
    case 'z':
    case 'j':
    case 'p':
    case 'q':
    case '?': return ArgKind::integer;
    case 'f': return ArgKind::real;
    case 's': return ArgKind::string;
    default: return ArgKind::none;
    }
}

struct Placeholder {
    int number = 0;
    int style = 0;
    u32 code = 0;
    MbPtr after;            // just behind the code character
    bool complete = false;  // false when the text ended before the code
};

// Reads digits into a value that saturates well above any valid number, so a
// long run of digits can neither overflow nor wrap into the valid range.
int read_number(MbPtr& p) {
    int value = 0;
    for (u32 c = p.get_char(); is_digit(c); c = p.get_char()) {
        if (value < 100000) value = value * 10 + static_cast<int>(c - '0');
        p.next();
    }
    return value;
}

// `p` stands on the first digit after a "%".
Placeholder read_placeholder(MbPtr p) {
    Placeholder ph;
    ph.number = read_number(p);
    if (p.get_char() == ',') {
        p.next();
        ph.style = read_number(p);
    }
    ph.code = p.get_char();
    if (ph.code == 0) return ph;
    p.next();
    ph.after = p;
    ph.complete = true;
    return ph;
}

// The position of the next "}" at or after `p`, or a null pointer when the
// text has none.
MbPtr find_close(MbPtr p) {
    for (u32 c = p.get_char(); c != 0; c = p.get_char()) {
        if (c == '}') return p;
        p.next();
    }
    MbPtr none;
    return none;
}

// Builds a result in a scratch buffer and copies it into the ring at the end,
// so a format text or argument that is itself an older ring result is never
// overwritten while it is being read.
class Output {
public:
    void put(u32 c) {
        if (full) return;
        char one[4] = {};
        MbPtr w;
        w.set(one);
        int size = static_cast<int>(w.put_char(c).get_ptr() - one);
        if (used + size + char_unit_size > kTextBufferSize) {
            full = true;
            return;
        }
        std::memcpy(work + used, one, static_cast<size_t>(size));
        used += size;
    }

    // Number texts are plain ASCII, written as characters of the active mode.
    void put_bytes(const char* s) {
        for (; *s && !full; ++s) put(static_cast<u8>(*s));
    }

    void put_text(const char* s) {
        MbPtr p;
        p.set(s);
        for (u32 c = p.get_char(); c != 0 && !full; c = p.get_char()) {
            put(c);
            p.next();
        }
    }

    char* finish() {
        std::memset(work + used, 0, static_cast<size_t>(char_unit_size));
        char* buffer = text_buffer(nullptr);
        std::memcpy(buffer, work, static_cast<size_t>(used + char_unit_size));
        return buffer;
    }

private:
    char work[kTextBufferSize];
    int used = 0;
    bool full = false;
};

// `p` stands on the "{" of a block. Copies alternative `wanted` (1-based;
// none for 0) and returns the position after the block's "}", or the end of
// the text for a block that is never closed. An alternative the block does
// not hold gives nothing.
MbPtr emit_alternative(MbPtr p, int wanted, Output& out) {
    p.next();
    int current = 1;
    for (u32 c = p.get_char(); c != 0; c = p.get_char()) {
        p.next();
        if (c == '}') break;
        if (c == '|') {
            ++current;
        } else if (current == wanted) {
            out.put(c);
        }
    }
    return p;
}

int count_alternatives(MbPtr p) {
    int n = 1;
    p.next();
    for (u32 c = p.get_char(); c != 0 && c != '}'; c = p.get_char()) {
        if (c == '|') ++n;
        p.next();
    }
    return n;
}

int choose_alternative(u32 code, i32 value, MbPtr block) {
    switch (code) {
    case 'j': {
        int n = count_alternatives(block);
        return (value < 1 || value > n) ? n : value;
    }
    case 'p': return (value == 0 || value == 1) ? 1 : 2;
    case 'q': return value == 0 ? 1 : value == 1 ? 2 : 3;
    default: return value != 0 ? 1 : 2;  // '?'
    }
}

// Writes `s` into a ring buffer of `size` bytes, cut to size - 1.
char* ring_copy(char* buffer, int size, const char* s) {
    if (s) {
        size_t n = strnlen(s, static_cast<size_t>(size - 1));
        std::memmove(buffer, s, n);
        buffer[n] = 0;
    }
    return buffer;
}

// Puts "," before every run of three digits counted from the right.
void append_grouped(char*& out, const char* digits, size_t count, bool separators) {
    for (size_t i = 0; i < count; ++i) {
        if (separators && i > 0 && (count - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
}

}  // namespace

char* text_buffer(const char* text) {
    char* b = text_ring[text_ring_index];
    text_ring_index = (text_ring_index + 1) % kTextBufferCount;
    return ring_copy(b, kTextBufferSize, text);
}

char* number_buffer(const char* text) {
    char* b = number_ring[number_ring_index];
    number_ring_index = (number_ring_index + 1) % kTextBufferCount;
    return ring_copy(b, kNumberBufferSize, text);
}

char* format_int_text(i32 value, i32 style) {
    if (style < 1 || style > 4) style = 1;
    bool negative = value < 0;
    u32 magnitude = negative ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", magnitude);
    char text[40];
    char* out = text;
    if (negative) *out++ = '(';
    if (style == 2) *out++ = '$';
    append_grouped(out, digits, static_cast<size_t>(n), style != 4);
    if (style == 3) *out++ = '%';
    if (negative) *out++ = ')';
    *out = 0;
    return number_buffer(text);
}

char* format_float_text(double value, i32 style) {
    if (!std::isfinite(value)) value = 0;
    bool negative = value < 0;
    // The fixed-point conversion rounds at the second decimal; above 1000 the
    // decimals are then simply left off, so 1234.567 shows as 1,234.
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%.2f", std::fabs(value));
    const char* point = std::strchr(fixed, '.');
    size_t int_digits = point ? static_cast<size_t>(point - fixed) : std::strlen(fixed);

    char text[560];
    char* out = text;
    if (negative) *out++ = '(';
    if (style == 2) *out++ = '$';
    if (int_digits == 0)
        *out++ = '0';
    else
        append_grouped(out, fixed, int_digits, true);
    if (value > -1000.0 && value < 1000.0) {
        *out++ = '.';
        for (int i = 1; i <= 2; ++i) *out++ = (point && is_digit(static_cast<u8>(point[i]))) ? point[i] : '0';
    }
    if (style == 3) *out++ = '%';
    if (negative) *out++ = ')';
    *out = 0;
    return number_buffer(text);
}

char* format_roman(i32 value) {
    static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static const char* const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char* const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char* const thousands[] = {"", "M", "MM", "MMM"};
    if (value <= 0) return number_buffer("");
    char text[kNumberBufferSize];
    if (value > 3999) {
        std::snprintf(text, sizeof text, "%d", value);
    } else {
        std::snprintf(text, sizeof text, "%s%s%s%s", thousands[value / 1000], hundreds[value / 100 % 10],
                      tens[value / 10 % 10], units[value % 10]);
    }
    return number_buffer(text);
}

const char* format_text(const char* text, const FormatArg* args, int count) {
    if (!text) return text;
    MbPtr start;
    start.set(text);

    // Survey: a text without a numbered placeholder or "%%" is its own result.
    int highest = 0;
    bool doubled_percent = false;
    MbPtr p = start;
    for (u32 c = p.get_char(); c != 0; c = p.get_char()) {
        p.next();
        if (c != '%') continue;
        u32 c2 = p.get_char();
        if (c2 == 0) break;
        if (c2 == '%') {
            doubled_percent = true;
            p.next();
            continue;
        }
        if (!is_digit(c2)) {
            p.next();
            continue;
        }
        Placeholder ph = read_placeholder(p);
        if (ph.number > highest) highest = ph.number;
        if (!ph.complete) break;
        p = ph.after;
        // Placeholders written inside a block are text, not placeholders.
        if (is_block_code(ph.code)) {
            MbPtr close = find_close(p);
            if (close.get_ptr()) {
                p = close;
                p.next();
            }
        }
    }
    if (highest < 1 && !doubled_percent) return text;

    const FormatArg missing;
    Output out;
    p = start;
    for (u32 c = p.get_char(); c != 0; c = p.get_char()) {
        p.next();
        if (c != '%') {
            out.put(c);
            continue;
        }
        u32 c2 = p.get_char();
        if (c2 == 0) break;
        if (!is_digit(c2)) {
            // "%%" is a percent sign; so is "%x", which swallows the x.
            out.put('%');
            p.next();
            continue;
        }
        Placeholder ph = read_placeholder(p);
        if (!ph.complete) break;
        p = ph.after;
        if (ph.number < 1 || ph.number > kMaxArgs) {
            if (is_block_code(ph.code)) {
                MbPtr close = find_close(p);
                if (close.get_ptr()) {
                    p = close;
                    p.next();
                }
            }
            continue;
        }
        const FormatArg& a = ph.number <= count ? args[ph.number - 1] : missing;
        // An argument not given, or of another kind than the code asks for,
        // is never read: the placeholder shows nothing.
        ArgKind wanted = kind_of_code(ph.code);
        if (wanted == ArgKind::none || wanted != a.kind) {
            if (is_block_code(ph.code) && p.get_char() == '{') p = emit_alternative(p, 0, out);
            continue;
        }
        int style = ph.style == 0 ? 1 : ph.style;
        switch (ph.code) {
        case 'd': out.put_bytes(format_int_text(a.i, style)); break;
        case 'z':
            if (a.i != 0) out.put_bytes(format_int_text(a.i, style));
            break;
        case 'f': out.put_bytes(format_float_text(a.f, style)); break;
        case 's': out.put_text(a.s); break;
        case 'r':
            if (a.i != 0) out.put_bytes(format_roman(a.i));
            break;
        default:
            if (p.get_char() == '{') p = emit_alternative(p, choose_alternative(ph.code, a.i, p), out);
            break;
        }
    }
    return out.finish();
}
