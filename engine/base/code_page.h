#pragma once
// The text mode and its character routines. Every walk through text goes
// through one table of routines (through `MbPtr`), chosen once at start-up
// from RESOURCE\CODEPAGE.RES:
//   0 single-byte: every byte is one character;
//   1 multibyte code page: the lead bytes of the code page the file names;
//   2 two-byte units: every character is one 2-byte unit, first byte high;
//   3 own lead bytes: the lead bytes listed in the file.
// A double-byte character's value is lead * 256 + trail.
//
// The code page is this program's own state: the process locale is never
// changed, so number parsing and the C library stay in the "C" locale
// whatever the file says.
#include "engine/base/types.h"

// Counts and lengths are in the units the routine names (bytes, characters
// or 2-byte units); an n below 0 counts as 0. Results that point into a text
// are null where the search finds nothing.
struct CharRoutines {
    u32 (*get_char)(const char* p);
    char* (*next_char)(const char* p);
    char* (*put_char)(char* p, u32 c);
    i32 (*char_count)(const char* s);
    i32 (*byte_length)(const char* s);
    char* (*copy)(char* dst, const char* src);
    char* (*copy_chars)(char* dst, const char* src, i32 n);
    char* (*copy_bytes)(char* dst, const char* src, i32 n);
    char* (*append)(char* dst, const char* src);
    char* (*append_chars)(char* dst, const char* src, i32 n);
    char* (*append_bytes)(char* dst, const char* src, i32 n);
    char* (*find_char)(const char* s, u32 c);
    char* (*find_last_char)(const char* s, u32 c);
    char* (*find_string)(const char* s, const char* sub);
    i32 (*compare)(const char* a, const char* b);
    i32 (*compare_chars)(const char* a, const char* b, i32 n);
    i32 (*compare_bytes)(const char* a, const char* b, i32 n);
    i32 (*collate)(const char* a, const char* b);
    i32 (*collate_chars)(const char* a, const char* b, i32 n);
    i32 (*collate_nocase)(const char* a, const char* b);
    i32 (*collate_chars_nocase)(const char* a, const char* b, i32 n);
    u32 (*to_lower)(u32 c);
    u32 (*to_upper)(u32 c);
    char* (*lower)(char* s);
    char* (*upper)(char* s);
};

// The routine tables of the four text modes, indexed by mode.
extern const CharRoutines char_routines_mode[4];

// Stand-in for the C runtime's multibyte code page, which mode 1 follows.
struct MbCodePage {
    u32 number;     // 0: none chosen (plain ASCII rules)
    u8 lead[256];   // nonzero for a lead byte
    u8 latin_case;  // the Latin letters of 0x80..0xFF have case (code page 1252)
};

// Size in bytes of one code unit and of the terminator: 2 in mode 2, else 1.
extern i32 char_unit_size;
// The routines of the active mode; mode 0's from the start of the program.
extern const CharRoutines* char_routines;
// Lead-byte flags of mode 3.
extern u8 lead_byte_table[256];
// The multibyte code page of mode 1.
extern MbCodePage mb_code_page;

// Selects the text mode: mode 1 when the locale name, or else the code page
// number, names a code page we support; otherwise a message box, and the
// given mode. For mode 3 the lead bytes come from `lead_list` ("81-9f,e0-fc").
// A mode outside 0..3 leaves the active mode as it was.
void set_code_page(const char* locale_name, u32 code_page, i32 mode, const char* lead_list);

// Reads a code page file (RESOURCE\CODEPAGE.RES: locale name, code page,
// fallback mode, optional lead-byte list, one per CR LF line) and applies it
// with `set_code_page`. A file that ends before its third line, or whose
// numbers are not numbers, is fatal.
void load_code_page(const char* path);

// The active text mode, 0..3.
i32 text_mode();
