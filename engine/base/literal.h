#pragma once
// Two small text services: `Transl`, an optional table that translates
// literal strings (RESOURCE\TRANSLAT.RES: entries "source|translation~", one
// per line, the rest of a line after the "~" ignored), and the conversion of
// data-table texts from the DOS code page 850 to Windows code page 1252.
#include "engine/base/types.h"

class Transl {
public:
    struct Pair {
        const char* source;
        const char* translation;
    };

    Transl() { init(); }
    ~Transl() { deinit(); }
    Transl(const Transl&) = delete;
    Transl& operator=(const Transl&) = delete;

    void init();
    // Builds the table from RESOURCE\TRANSLAT.RES when that file exists.
    void load();
    void deinit();
    // The translation of the string, or the string itself.
    const char* lookup(const char* string);

    // Converts at most n bytes in place, stopping at a NUL: each byte from
    // 0x80 is replaced by the code page 1252 byte of the same character;
    // characters 1252 lacks keep their byte. The third argument some callers
    // pass has no effect.
    static void cp850_to_ansi(char* text, i32 n, i32 flag = 0);

    u8 loaded;
    i32 count;
    char* text;
    Pair* pairs;
    u16 first_index[256];
};
