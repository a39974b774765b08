#include "engine/base/code_page.h"

#include <cctype>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/text_file.h"

namespace {

using uchar = unsigned char;

inline const uchar* ub(const char* p) { return reinterpret_cast<const uchar*>(p); }
inline uchar* ub(char* p) { return reinterpret_cast<uchar*>(p); }
inline char* cb(const uchar* p) { return const_cast<char*>(reinterpret_cast<const char*>(p)); }

// Bytes per code unit.
template <int M>
constexpr int kUnit = M == 2 ? 2 : 1;

template <int M>
inline bool is_lead(uchar b) {
    if constexpr (M == 1)
        return mb_code_page.lead[b] != 0;
    else if constexpr (M == 3)
        return lead_byte_table[b] != 0;
    else
        return false;
}

// Byte length of the character at p. A lead byte directly before the
// terminator is a character of its own, so no walk ever steps over the end.
template <int M>
inline int char_len(const uchar* p) {
    if constexpr (M == 0 || M == 2)
        return kUnit<M>;
    else
        return (p[0] != 0 && is_lead<M>(p[0]) && p[1] != 0) ? 2 : 1;
}

template <int M>
inline u32 value_at(const uchar* p) {
    if constexpr (M == 2)
        return u32(p[0]) << 8 | p[1];
    else if constexpr (M == 0)
        return p[0];
    else
        return char_len<M>(p) == 2 ? (u32(p[0]) << 8 | p[1]) : p[0];
}

template <int M>
inline bool at_end(const uchar* p) {
    if constexpr (M == 2)
        return p[0] == 0 && p[1] == 0;
    else
        return p[0] == 0;
}

template <int M>
inline uchar* put(uchar* p, u32 c) {
    if (M == 2 || (M != 0 && c > 0xFF)) {
        p[0] = uchar(c >> 8);
        p[1] = uchar(c);
        return p + 2;
    }
    p[0] = uchar(c);
    return p + 1;
}

template <int M>
inline uchar* put_end(uchar* p) {
    std::memset(p, 0, kUnit<M>);
    return p;
}

template <int M>
i32 byte_len(const uchar* s) {
    const uchar* p = s;
    while (!at_end<M>(p)) p += kUnit<M>;
    return i32(p - s);
}

// ---- case ----------------------------------------------------------------

u32 ascii_lower(u32 c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
u32 ascii_upper(u32 c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Latin letters of Windows code page 1252.
u32 lower_1252(u32 c) {
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    }
    return ascii_lower(c);
}
u32 upper_1252(u32 c) {
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    }
    return ascii_upper(c);
}

// Two-byte units are read as character numbers: ASCII and the Latin-1 letters.
u32 lower_unit(u32 c) {
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    return ascii_lower(c);
}
u32 upper_unit(u32 c) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    return ascii_upper(c);
}

// Only ASCII letters have case in modes 0 and 3: mode 0 is the "C" locale's
// rule, and mode 3's code page is unknown, so its other characters (double-byte
// ones included) come back unchanged.
template <int M>
u32 to_lower(u32 c) {
    if constexpr (M == 1)
        return mb_code_page.latin_case ? lower_1252(c) : ascii_lower(c);
    else if constexpr (M == 2)
        return lower_unit(c);
    else
        return ascii_lower(c);
}
template <int M>
u32 to_upper(u32 c) {
    if constexpr (M == 1)
        return mb_code_page.latin_case ? upper_1252(c) : ascii_upper(c);
    else if constexpr (M == 2)
        return upper_unit(c);
    else
        return ascii_upper(c);
}

// ---- routines --------------------------------------------------------------

template <int M>
u32 r_get_char(const char* p) {
    return value_at<M>(ub(p));
}

template <int M>
char* r_next_char(const char* p) {
    return cb(ub(p) + char_len<M>(ub(p)));
}

template <int M>
char* r_put_char(char* p, u32 c) {
    return cb(put<M>(ub(p), c));
}

template <int M>
i32 r_char_count(const char* s) {
    i32 n = 0;
    for (const uchar* p = ub(s); !at_end<M>(p); p += char_len<M>(p)) ++n;
    return n;
}

template <int M>
i32 r_byte_length(const char* s) {
    return byte_len<M>(ub(s));
}

template <int M>
char* r_copy(char* dst, const char* src) {
    std::memmove(dst, src, size_t(byte_len<M>(ub(src)) + kUnit<M>));
    return dst;
}

// Copies at most n characters (units in mode 2, bytes in mode 0); returns the
// end of what was written, with the count copied in `copied`.
template <int M>
uchar* copy_n_chars(uchar* d, const uchar* s, i32 n, i32* copied) {
    i32 k = 0;
    while (k < n && !at_end<M>(s)) {
        int len = char_len<M>(s);
        std::memmove(d, s, size_t(len));
        d += len;
        s += len;
        ++k;
    }
    *copied = k;
    return d;
}

// Copies at most `room` bytes; in mode 1 a double-byte character that does
// not fit whole is left out.
template <int M>
uchar* copy_n_bytes(uchar* d, const uchar* s, i32 room) {
    i32 used = 0;
    while (used < room && !at_end<M>(s)) {
        int len = M == 1 ? char_len<1>(s) : kUnit<M>;
        if (used + len > room) break;
        std::memmove(d + used, s, size_t(len));
        s += len;
        used += len;
    }
    return d + used;
}

inline i32 at_least_0(i32 n) { return n < 0 ? 0 : n; }

template <int M>
char* r_copy_chars(char* dst, const char* src, i32 n) {
    n = at_least_0(n);
    i32 k = 0;
    uchar* d = copy_n_chars<M>(ub(dst), ub(src), n, &k);
    if constexpr (M == 3) {
        put_end<M>(d);
    } else {
        // A short source is padded with one terminator per character not copied.
        for (; k < n; ++k) d = put_end<M>(d) + kUnit<M>;
    }
    return dst;
}

template <int M>
char* r_copy_bytes(char* dst, const char* src, i32 n) {
    i32 room = at_least_0(n) / kUnit<M> * kUnit<M>;
    uchar* d = copy_n_bytes<M>(ub(dst), ub(src), room);
    std::memset(d, 0, size_t(ub(dst) + room - d));
    return dst;
}

template <int M>
char* r_append(char* dst, const char* src) {
    r_copy<M>(dst + byte_len<M>(ub(dst)), src);
    return dst;
}

template <int M>
char* r_append_chars(char* dst, const char* src, i32 n) {
    i32 k = 0;
    put_end<M>(copy_n_chars<M>(ub(dst) + byte_len<M>(ub(dst)), ub(src), at_least_0(n), &k));
    return dst;
}

template <int M>
char* r_append_bytes(char* dst, const char* src, i32 n) {
    i32 room = at_least_0(n) / kUnit<M> * kUnit<M>;
    put_end<M>(copy_n_bytes<M>(ub(dst) + byte_len<M>(ub(dst)), ub(src), room));
    return dst;
}

// Searching for 0 finds the terminator.
template <int M>
char* r_find_char(const char* s, u32 c) {
    for (const uchar* p = ub(s);; p += char_len<M>(p)) {
        u32 v = value_at<M>(p);
        if (v == c) return cb(p);
        if (v == 0) return nullptr;
    }
}

template <int M>
char* r_find_last_char(const char* s, u32 c) {
    const uchar* found = nullptr;
    for (const uchar* p = ub(s);; p += char_len<M>(p)) {
        u32 v = value_at<M>(p);
        if (v == c) found = p;
        if (v == 0) return cb(found);
    }
}

// Matches start at character boundaries in modes 1 and 2; modes 0 and 3
// search bytes.
template <int M>
char* r_find_string(const char* s, const char* sub) {
    const uchar* needle = ub(sub);
    for (const uchar* p = ub(s);; p += (M == 3 ? 1 : char_len<M>(p))) {
        const uchar* a = p;
        const uchar* b = needle;
        // The text's terminator differs from every unit of the needle, so the
        // comparison never runs past either end.
        while (!at_end<M>(b) && std::memcmp(a, b, kUnit<M>) == 0) {
            a += kUnit<M>;
            b += kUnit<M>;
        }
        if (at_end<M>(b)) return cb(p);
        if (at_end<M>(p)) return nullptr;
    }
}

// Compares character values, at most `limit` characters (-1: no limit),
// optionally folded to lower case; the difference of the first differing
// values, or 0.
template <int M>
i32 walk_compare(const char* a, const char* b, i32 limit, bool fold) {
    const uchar* p = ub(a);
    const uchar* q = ub(b);
    for (i32 k = 0; limit < 0 || k < limit; ++k) {
        u32 x = value_at<M>(p);
        u32 y = value_at<M>(q);
        if (fold) {
            x = to_lower<M>(x);
            y = to_lower<M>(y);
        }
        if (x != y) return i32(x) - i32(y);
        if (value_at<M>(p) == 0) return 0;
        p += char_len<M>(p);
        q += char_len<M>(q);
    }
    return 0;
}

// Mode 3 compares whole texts byte by byte and answers only equal (0) or
// not (1) for the counted forms.
template <int M>
i32 r_compare(const char* a, const char* b) {
    return walk_compare < M == 3 ? 0 : M > (a, b, -1, false);
}

template <int M>
i32 r_compare_chars(const char* a, const char* b, i32 n) {
    i32 r = walk_compare<M>(a, b, at_least_0(n), false);
    return M == 3 ? (r != 0) : r;
}

template <int M>
i32 r_compare_bytes(const char* a, const char* b, i32 n) {
    return walk_compare < M == 2 ? 2 : 0 > (a, b, at_least_0(n) / kUnit<M>, false);
}

// Collation follows character values: the program keeps no locale order.
template <int M>
i32 r_collate(const char* a, const char* b) {
    return walk_compare<M>(a, b, -1, false);
}

template <int M>
i32 r_collate_chars(const char* a, const char* b, i32 n) {
    i32 r = walk_compare<M>(a, b, at_least_0(n), false);
    return M == 3 ? (r != 0) : r;
}

template <int M>
i32 r_collate_nocase(const char* a, const char* b) {
    return walk_compare<M>(a, b, -1, true);
}

template <int M>
i32 r_collate_chars_nocase(const char* a, const char* b, i32 n) {
    i32 r = walk_compare<M>(a, b, at_least_0(n), true);
    return M == 3 ? (r != 0) : r;
}

template <int M, u32 (*Convert)(u32)>
char* convert_in_place(char* s) {
    for (uchar* p = ub(s); !at_end<M>(p);) {
        u32 v = value_at<M>(p);
        int len = char_len<M>(p);
        u32 w = Convert(v);
        // Case pairs never differ in width, so a rewrite stays in place.
        if (w != v) put<M>(p, w);
        p += len;
    }
    return s;
}

template <int M>
constexpr CharRoutines routines_of() {
    return CharRoutines{
        r_get_char<M>,
        r_next_char<M>,
        r_put_char<M>,
        r_char_count<M>,
        r_byte_length<M>,
        r_copy<M>,
        r_copy_chars<M>,
        r_copy_bytes<M>,
        r_append<M>,
        r_append_chars<M>,
        r_append_bytes<M>,
        r_find_char<M>,
        r_find_last_char<M>,
        r_find_string<M>,
        r_compare<M>,
        r_compare_chars<M>,
        r_compare_bytes<M>,
        r_collate<M>,
        r_collate_chars<M>,
        r_collate_nocase<M>,
        r_collate_chars_nocase<M>,
        to_lower<M>,
        to_upper<M>,
        convert_in_place<M, to_lower<M>>,
        convert_in_place<M, to_upper<M>>,
    };
}

// ---- code pages we know ----------------------------------------------------

struct LeadRange {
    u16 code_page;
    u8 first;
    u8 last;
};

// Lead bytes of the double-byte code pages (Japanese, Simplified Chinese,
// Korean, Traditional Chinese).
constexpr LeadRange kLeadRanges[] = {
    {932, 0x81, 0x9F}, {932, 0xE0, 0xFC}, {936, 0x81, 0xFE}, {949, 0x81, 0xFE}, {950, 0x81, 0xFE},
};

constexpr u16 kCodePages[] = {437,  850,  852,  866,  874,  932,  936,  949,  950,
                              1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

bool is_supported(u32 code_page) {
    for (u16 cp : kCodePages)
        if (cp == code_page) return true;
    return false;
}

struct Language {
    const char* name;
    const char* abbreviation;
    const char* iso;
    u16 code_page;
};

// Locale names as "language[_country][.code page]", the language given by
// name, by its three-letter abbreviation or by its two-letter code.
constexpr Language kLanguages[] = {
    {"english", "enu", "en", 1252},
    {"french", "fra", "fr", 1252},
    {"german", "deu", "de", 1252},
    {"italian", "ita", "it", 1252},
    {"spanish", "esp", "es", 1252},
    {"dutch", "nld", "nl", 1252},
    {"portuguese", "ptg", "pt", 1252},
    {"swedish", "sve", "sv", 1252},
    {"danish", "dan", "da", 1252},
    {"norwegian", "nor", "no", 1252},
    {"finnish", "fin", "fi", 1252},
    {"polish", "plk", "pl", 1250},
    {"czech", "csy", "cs", 1250},
    {"hungarian", "hun", "hu", 1250},
    {"russian", "rus", "ru", 1251},
    {"greek", "ell", "el", 1253},
    {"turkish", "trk", "tr", 1254},
    {"thai", "tha", "th", 874},
    {"japanese", "jpn", "ja", 932},
    {"korean", "kor", "ko", 949},
    {"chinese", "chs", "zh", 936},
    {"chinese-simplified", "chs", "zh-cn", 936},
    {"chinese-traditional", "cht", "zh-tw", 950},
};

const Language* find_language(const char* name, size_t length) {
    for (const Language& l : kLanguages)
        for (const char* alias : {l.name, l.abbreviation, l.iso})
            if (std::strlen(alias) == length && std::memcmp(alias, name, length) == 0) return &l;
    return nullptr;
}

// The code page a locale name selects, as the runtime would accept it:
// "C", a known language with an optional country and an optional supported
// code page, or ".<code page>" alone. *code_page 0 means plain ASCII rules.
bool locale_code_page(const char* locale_name, u32* code_page) {
    if (!locale_name || !*locale_name) return false;
    char name[128];
    size_t n = std::strlen(locale_name);
    if (n >= sizeof name) return false;
    for (size_t i = 0; i <= n; ++i) name[i] = char(ascii_lower(uchar(locale_name[i])));
    if (std::strcmp(name, "c") == 0 || std::strcmp(name, "posix") == 0) {
        *code_page = 0;
        return true;
    }
    const char* dot = std::strchr(name, '.');
    size_t lang_length = std::strcspn(name, "_.");
    u32 wanted = 0;
    if (dot) {
        const char* digits = dot + 1;
        if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 5)
            return false;
        for (const char* d = digits; *d; ++d) wanted = wanted * 10 + u32(*d - '0');
        if (!is_supported(wanted)) return false;
    }
    if (lang_length == 0) {
        if (!dot) return false;
        *code_page = wanted;
        return true;
    }
    const Language* lang = find_language(name, lang_length);
    if (!lang) {
        // "en-US" style: the language is the part before the hyphen.
        size_t hyphen = std::strcspn(name, "-");
        if (hyphen < lang_length) lang = find_language(name, hyphen);
    }
    if (!lang) return false;
    *code_page = dot ? wanted : lang->code_page;
    return true;
}

void select_mb_code_page(u32 code_page) {
    mb_code_page.number = code_page;
    std::memset(mb_code_page.lead, 0, sizeof mb_code_page.lead);
    for (const LeadRange& r : kLeadRanges)
        if (r.code_page == code_page) std::memset(mb_code_page.lead + r.first, 1, size_t(r.last - r.first + 1));
    mb_code_page.latin_case = code_page == 1252;
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A hexadecimal number with an optional "0x"; false when none begins here.
bool parse_hex(const char** text, u32* out) {
    const char* p = skip_blanks(*text);
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(uchar(p[2]))) p += 2;
    if (!std::isxdigit(uchar(*p))) return false;
    u32 v = 0;
    for (; std::isxdigit(uchar(*p)); ++p) {
        u32 digit = u32(*p <= '9' ? *p - '0' : ascii_lower(uchar(*p)) - 'a' + 10);
        v = v > 0xFFFFF ? 0xFFFFFF : v * 16 + digit;
    }
    *text = p;
    *out = v;
    return true;
}

// Byte 0 is never a lead byte: it ends every text.
void flag_leads(u32 first, u32 last) {
    if (last > 0xFF) last = 0xFF;
    if (first == 0) first = 1;
    for (u32 b = first; b <= last; ++b) lead_byte_table[b] = 1;
}

void parse_lead_list(const char* list) {
    std::memset(lead_byte_table, 0, sizeof lead_byte_table);
    if (!list) return;
    for (const char* item = list; *item;) {
        const char* p = item;
        u32 first;
        if (parse_hex(&p, &first)) {
            u32 last;
            if (*p == '-') {
                ++p;
                if (parse_hex(&p, &last))
                    flag_leads(first, last);
                else if (first <= 0xFF)
                    flag_leads(first, first);
            } else if (first <= 0xFF) {
                flag_leads(first, first);
            }
        }
        const char* comma = std::strchr(item, ',');
        if (!comma) break;
        item = comma + 1;
    }
}

// A decimal number filling the line (a sign allowed); false when it is not one.
bool parse_decimal(const char* text, i64* out) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(uchar(*p))) return false;
    i64 v = 0;
    for (; std::isdigit(uchar(*p)); ++p)
        if (v < 0xFFFFFFFFLL) v = v * 10 + (*p - '0');
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    *out = negative ? -v : v;
    return true;
}

}  // namespace

constexpr CharRoutines char_routines_mode[4] = {routines_of<0>(), routines_of<1>(), routines_of<2>(), routines_of<3>()};

// The text mode in force. Constant-initialised, so the single-byte routines
// are in place before any constructor of a global runs.
i32 char_unit_size = 1;
constinit const CharRoutines* char_routines = &char_routines_mode[0];
u8 lead_byte_table[256];
MbCodePage mb_code_page;

void set_code_page(const char* locale_name, u32 code_page, i32 mode, const char* lead_list) {
    u32 locale_page = 0;
    if (locale_code_page(locale_name, &locale_page)) {
        select_mb_code_page(locale_page);
        mode = 1;
    } else if (is_supported(code_page)) {
        select_mb_code_page(code_page);
        mode = 1;
    } else {
        error.message("Code Page %u not supported", code_page);
    }
    if (mode < 0 || mode > 3) return;
    if (mode == 3) parse_lead_list(lead_list);
    char_unit_size = mode == 2 ? 2 : 1;
    char_routines = &char_routines_mode[mode];
}

void load_code_page(const char* path) {
    FileTxt file;
    file.open(path);
    char locale_name[81] = "";
    char code_page_text[81] = "";
    char mode_text[81] = "";
    char lead_list[121] = "";
    bool complete = file.read_line(locale_name, 80) && file.read_line(code_page_text, 80);
    bool has_list = complete && file.read_line(mode_text, 80);
    if (has_list) file.read_line(lead_list, 120);
    file.close();
    if (!complete || !mode_text[0]) {
        error.fatal("Code page file %s is incomplete.", path);
        return;
    }
    i64 code_page = 0;
    i64 mode = 0;
    if (!parse_decimal(code_page_text, &code_page) || code_page < 0 || code_page > 0xFFFFFFFFLL) {
        error.fatal("Code page file %s: line 2 is not a code page number.", path);
        return;
    }
    if (!parse_decimal(mode_text, &mode) || mode < -0x80000000LL || mode > 0x7FFFFFFF) {
        error.fatal("Code page file %s: line 3 is not a text mode.", path);
        return;
    }
    set_code_page(locale_name, u32(code_page), i32(mode), lead_list);
}

i32 text_mode() { return i32(char_routines - char_routines_mode); }
