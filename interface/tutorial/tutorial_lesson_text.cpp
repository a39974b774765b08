/*
 * Fills the placeholders of a step text from a typed argument list. The scan copies each plain
 * stretch whole, turns "%%" into "%", and splits any other "%" into flag, width and code to hold
 * against the next argument. A match uses that argument up; a mismatch leaves it waiting for a
 * later placeholder.
 */
#include "interface/tutorial/tutorial_lesson_text.h"

#include <cstdio>
#include <cstring>

namespace {

// The count starts at size - 1, so the last byte stays free for the terminator: a buffer of 8
// takes 7 characters.
struct Out {
    char* at;
    i32 left;  // bytes left before the terminator
    bool cut = false;
    void put(const char* s, i32 n) {
        if (n > left) {
            n = left;
            cut = true;
        }
        std::memcpy(at, s, static_cast<size_t>(n));
        at += n;
        left -= n;
    }
};

bool is_integer_code(char c) { return c == 'd' || c == 'i' || c == 'u'; }

}  // namespace

bool format_step_text(const char* format, const FormatArg* args, i32 count, char* out, i32 size) {
    if (!out || size <= 0) return false;
    Out o{out, size - 1};
    i32 used = 0;
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            i32 n = q ? static_cast<i32>(q - p) : static_cast<i32>(std::strlen(p));
            o.put(p, n);
            p += n;
            continue;
        }
        if (p[1] == '%') {
            o.put("%", 1);
            p += 2;
            continue;
        }
        // "%", at most one flag, at most two width digits, then the code.
        const char* q = p + 1;
        char flag = 0;
        if (*q == '0' || *q == '-') flag = *q++;
        i32 width = 0, digits = 0;
        // "%05d" reads as flag '0' and width 5. In "%123d" the width stops at 12 and the code
        // becomes '3', which matches nothing.
        while (*q >= '0' && *q <= '9' && digits < 2) {
            width = width * 10 + (*q++ - '0');
            ++digits;
        }
        char code = *q;
        const FormatArg* a = used < count ? &args[used] : nullptr;
        char piece[48];
        i32 n = -1;
        if (a && code == 's' && a->kind == FormatArg::Kind::string && flag != '0') {
            const char* s = a->s ? a->s : "";
            i32 len = static_cast<i32>(std::strlen(s));
            // "%-6s" with "Bob" writes the name and then 3 spaces; a text longer than the width
            // gets no padding and is not shortened.
            i32 pad = width > len ? width - len : 0;
            if (flag != '-')
                for (i32 k = 0; k < pad; ++k) o.put(" ", 1);
            o.put(s, len);
            if (flag == '-')
                for (i32 k = 0; k < pad; ++k) o.put(" ", 1);
            n = 0;
        } else if (a && is_integer_code(code) && a->kind == FormatArg::Kind::integer) {
            if (flag == '0')
                n = std::snprintf(piece, sizeof piece, "%0*d", width, a->i);
            else if (flag == '-')
                n = std::snprintf(piece, sizeof piece, "%-*d", width, a->i);
            else
                n = std::snprintf(piece, sizeof piece, "%*d", width, a->i);
            o.put(piece, n);
        }
        if (n < 0) {
            // Not a placeholder this text may have: it stays as written.
            o.put("%", 1);
            // Only the "%" is stepped over, so the flag, width and code after it are copied as
            // plain text on the next round.
            ++p;
            continue;
        }
        ++used;
        p = q + 1;
    }
    *o.at = '\0';
    // An argument left over makes the answer false even though the text itself is complete.
    return used == count && !o.cut;
}
