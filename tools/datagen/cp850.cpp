/*
 * Converts text to code page 850 by going through Unicode code points, whether the input is code
 * page 1252 or UTF-8. The single-character lookups answer -1 when there is no counterpart, and the
 * string encoders turn that into an exception, so no character is silently replaced.
 */
#include "tools/datagen/cp850.h"

#include <cstdio>
#include <stdexcept>

namespace datagen {
namespace {

// Code points of the bytes 0x80..0xFF.
constexpr int kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Code points of the bytes 0x80..0x9F; 0xA0..0xFF equal their code points.
constexpr int kCp1252C1[32] = {
    0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, -1,     0x017D, -1,      // 88
    -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178,  // 98
};

[[noreturn]] void bad(const char* what, unsigned value) {
    char text[96];
    std::snprintf(text, sizeof text, "code page 850: %s 0x%X", what, value);
    throw std::invalid_argument(text);
}

}  // namespace

int cp850_to_unicode(unsigned char byte) { return byte < 0x80 ? byte : kCp850High[byte - 0x80]; }

// The two ranges outside 0x80 to 0x9F are their own code points. Byte 0x85 reads entry 5, 0x2026,
// while 0x81 reads -1.
int cp1252_to_unicode(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    return kCp1252C1[byte - 0x80];
}

// Searches the decoding table backwards, so both directions share one table: 0xE9 is found at
// index 2 and gives 0x82. An input of -1 matches no entry and comes out as -1 again.
int unicode_to_cp850(int code_point) {
    if (code_point >= 0 && code_point < 0x80) return code_point;
    for (int i = 0; i < 128; ++i)
        if (kCp850High[i] == code_point) return 0x80 + i;
    return -1;
}

std::string cp850_from_cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The loop variable is unsigned because a signed char would make bytes from 0x80 up negative.
    for (unsigned char c : text) {
        int b = unicode_to_cp850(cp1252_to_unicode(c));
        // Catches undefined 1252 bytes and characters that 850 lacks, such as byte 0x80, which is
        // 0x20AC.
        if (b < 0) bad("no character for the code page 1252 byte", c);
        out.push_back(char(b));
    }
    return out;
}

std::string cp850_from_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        int cp;
        int extra;
        if (c < 0x80) {
            // The lead byte gives the top bits and the number of bytes to follow. For C3 A9 that
            // is 3 and one byte, then 3 * 64 + 0x29 = 0xE9.
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            bad("malformed UTF-8 at byte", unsigned(i));
        }
        // The last byte needed is at i + extra, so this must precede the loop that reads it.
        if (i + size_t(extra) >= text.size()) bad("truncated UTF-8 at byte", unsigned(i));
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = text[i + k];
            if ((t & 0xC0) != 0x80) bad("malformed UTF-8 at byte", unsigned(i));
            cp = (cp << 6) | (t & 0x3F);
        }
        static constexpr int kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects longer spellings of a short character: C0 AF decodes to 0x2F, below the two-byte
        // minimum of 0x80.
        if (cp < kMinimum[extra]) bad("overlong UTF-8 at byte", unsigned(i));
        int b = unicode_to_cp850(cp);
        if (b < 0) bad("no character for the code point", unsigned(cp));
        out.push_back(char(b));
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace datagen
