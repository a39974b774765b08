#include "engine/base/literal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

constexpr const char* kTranslPath = "RESOURCE\\TRANSLAT.RES";

// Code page 850 to 1252, byte for byte. The box-drawing, shade and block
// characters and the black square have no 1252 form and keep their byte;
// the dotless i becomes an apostrophe and the double low line an "=".
constexpr u8 kCp850ToAnsi[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11,
    0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
    0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
    0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
    0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
    0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D,
    0x7E, 0x7F, 0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 80
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,              // 90
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,              // A0
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC0, 0xA9, 0xB9, 0xBA, 0xBB, 0xBC, 0xA2, 0xA5, 0xBF,              // B0
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE3, 0xC3, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xA4,              // C0
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x27, 0xCD, 0xCE, 0xCF, 0xD9, 0xDA, 0xDB, 0xDC, 0xA6, 0xCC, 0xDF,              // D0
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,              // E0
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xFE, 0xA0,              // F0
};

bool source_less(const Transl::Pair& a, const Transl::Pair& b) {
    return std::strcmp(a.source, b.source) < 0;  // strcmp compares bytes as unsigned
}

}  // namespace

void Transl::init() {
    loaded = 0;
    count = 0;
    text = nullptr;
    pairs = nullptr;
    std::memset(first_index, 0, sizeof first_index);
}

void Transl::deinit() {
    if (text) MEM_DEL(text);
    if (pairs) MEM_DEL(pairs);
    init();
}

void Transl::load() {
    deinit();
    if (!misc.file_exists(kTranslPath)) return;
    File file;
    if (!file.open(kTranslPath, true, false)) return;
    u32 bytes = file.size();
    if (bytes >= u32(INT32_MAX)) {
        error.fatal("Error reading file %s", kTranslPath);
        return;
    }
    const i32 size = i32(bytes);
    // One byte more than the file: a last entry that lacks its "~" still
    // ends inside the block.
    text = static_cast<char*>(MEM_ALLOC(size + 1));
    bool ok = file.read(text, size);
    file.close();
    if (!ok) {
        deinit();
        return;
    }
    text[size] = 0;

    i32 bars = 0;
    for (i32 i = 0; i < size; ++i)
        if (text[i] == '|') ++bars;
    if (bars > 0) pairs = static_cast<Pair*>(MEM_ALLOC_ZERO(bars * i32(sizeof(Pair))));

    // Entries that are complete (a "|" and then a "~") are kept, in order.
    i32 made = 0;
    i32 start = 0;
    const char* translation = nullptr;
    for (i32 i = 1; bars > 0 && i < size; ++i) {
        if (text[i] == '|') {
            text[i] = 0;
            translation = text + i + 1;
        } else if (text[i] == '~') {
            text[i] = 0;
            if (translation) pairs[made++] = Pair{text + start, translation};
            translation = nullptr;
            if (made == bars) break;
            // The rest of the line is ignored; the next entry starts on the next line.
            while (i < size && text[i] != '\r' && text[i] != 26) ++i;
            if (i >= size || text[i] == 26) break;
            ++i;
            if (i < size && text[i] == '\n') ++i;
            start = i;
        }
    }
    count = made;
    std::sort(pairs, pairs + count, source_less);

    // Only first bytes below 0x80 are indexed: they are taken as signed values.
    i32 highest = 0;
    for (i32 i = 0; i < count; ++i) {
        i32 first = i8(pairs[i].source[0]);
        if (first > highest) {
            first_index[u8(first)] = u16(i + 1);
            highest = first;
        }
    }
    loaded = 1;
}

const char* Transl::lookup(const char* string) {
    if (!loaded || !string) return string;
    i32 first = first_index[u8(string[0])];
    if (first == 0) return string;
    for (i32 i = first - 1; i < count && pairs[i].source[0] == string[0]; ++i)
        if (std::strcmp(pairs[i].source, string) == 0) return pairs[i].translation;
    return string;
}

void Transl::cp850_to_ansi(char* text, i32 n, i32) {
    if (!text) return;
    for (i32 i = 0; i < n && text[i]; ++i) text[i] = char(kCp850ToAnsi[u8(text[i])]);
}
