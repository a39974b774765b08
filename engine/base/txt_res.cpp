/*
 * Loads a table of texts from a file and answers lookups by key and number or by id. load()
 * empties the table, lets read_table() check and fill it, then builds a hash index over the
 * entries; if the read fails, the table is left empty. Each entry owns one heap block that first
 * holds its whole line and later only its text. Lookups hand out pointers into these blocks, so
 * they end with the next load() or deinit(). One change counter is shared by all tables.
 */
#include "engine/base/txt_res.h"

#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/base/text_file.h"
#include "engine/base/text_format.h"

namespace {

// An entry line holds at most 511 characters. Lines are read with room for
// 512 (and the terminator), so a line that fills the 512th is too long.
constexpr int kLineMax = 512;
constexpr int kKeyMax = 8;
constexpr int kUnitPad = 2;

bool at_end(const FileTxt& txt) { return !txt.read_pos || *txt.read_pos == FileTxt::kEndByte; }

// Integer conversion as atoi does it (leading white space, a sign, then
// digits), limited to the field and saturating instead of overflowing.
i32 field_to_i32(const char* p, const char* end) {
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The sum is 64 bits wide and stops growing once past 2^31, so any number of digits fits:
    // 99999999999 stops at 9999999999 and is then cut to 2147483647.
    i64 v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v > 0x7fffffffLL) v = 0x7fffffffLL;
    if (v < -0x80000000LL) v = -0x80000000LL;
    return static_cast<i32>(v);
}

// Reports a file the format forbids. The report ends the program; should it
// come back (a report nested in another), the caller abandons the table.
bool damaged(const char* path, const char* why) {
    error.fatal("Text Resource File %s is damaged: %s", path, why);
    return false;
}

bool text_too_long(const char* path, const char* line) {
    char first[kLineMax];
    std::memcpy(first, line, kLineMax - 1);
    first[kLineMax - 1] = 0;
    String msg;
    msg.assign("Text too long!\n");
    msg.append("Text Resource File name : ");
    msg.append(path);
    msg.append("\n");
    msg.append("Text : ");
    msg.append(first);
    error.fatal("%s", msg.c_str());
    return false;
}

bool read_table(TxtRes& table, FileTxt& txt, const char* path) {
    char line[kLineMax + 1];
    if (at_end(txt)) return damaged(path, "it is empty");
    txt.read_line(line, 10);
    if (at_end(txt)) return damaged(path, "it ends before its entry count");
    txt.read_line(line, 10);
    i32 n = field_to_i32(line, line + std::strlen(line));
    // Every entry needs a line of its own, so the count cannot exceed the bytes.
    if (n < 0 || n > txt.size || n > 0x7fffffff / static_cast<i32>(sizeof(TxtResEntry)))
        return damaged(path, "its entry count is not a count of lines");

    for (;;) {
        if (at_end(txt)) return damaged(path, "no line begins with #");
        txt.read_line(line, kLineMax);
        if (line[0] == '#') break;
    }

    if (n > 0) {
        table.entries = static_cast<TxtResEntry*>(MEM_ALLOC_ZERO(static_cast<i32>(sizeof(TxtResEntry)) * n));
        for (i32 i = 0; i < n; ++i) new (&table.entries[i]) TxtResEntry;
    }
    // The entries are constructed and counted before any text is read, so after a failure part-way
    // deinit() can destroy all n of them; those not reached still have a null text.
    table.count = n;

    i32 read = 0;
    while (!at_end(txt)) {
        // Clearing the whole buffer makes byte 511 a sure sign: it is nonzero only when this line
        // filled all 512 places, not because of leftovers from an earlier line.
        std::memset(line, 0, sizeof line);
        txt.read_line(line, kLineMax);
        if (line[kLineMax - 1] != 0) return text_too_long(path, line);
        // A blank line ends the entries; whatever follows it is not read.
        if (line[0] == 0) break;
        if (read >= n) return damaged(path, "it holds more entry lines than its entry count");
        i32 size = static_cast<i32>(std::strlen(line)) + 1;
        // Two more zero bytes: walked in two-byte units, a text of odd length
        // still meets a whole zero unit before the end of its block.
        table.entries[read].text = static_cast<char*>(MEM_ALLOC_ZERO(size + kUnitPad));
        std::memcpy(table.entries[read].text, line, static_cast<size_t>(size));
        ++read;
    }
    if (read < n) return damaged(path, "it holds fewer entry lines than its entry count");

    for (i32 i = 0; i < n; ++i) {
        TxtResEntry& e = table.entries[i];
        // Only the first three bars divide the line; further ones belong to the text.
        // 12|MENU|3|Open gives id 12, key MENU, number 3 and the text Open.
        char* bar1 = std::strchr(e.text, '|');
        char* bar2 = bar1 ? std::strchr(bar1 + 1, '|') : nullptr;
        char* bar3 = bar2 ? std::strchr(bar2 + 1, '|') : nullptr;
        if (!bar3) return damaged(path, "an entry line lacks its three |");
        if (bar2 - bar1 - 1 > kKeyMax) return damaged(path, "an entry's key is longer than 8 characters");
        e.id = field_to_i32(e.text, bar1);
        std::memcpy(e.key, bar1 + 1, static_cast<size_t>(bar2 - bar1 - 1));
        e.key[bar2 - bar1 - 1] = 0;
        e.number = field_to_i32(bar2 + 1, bar3);
        const size_t rest = std::strlen(bar3 + 1);
        // The bars point into this same block, so the text may slide to its front only after id,
        // key and number are taken. The ranges overlap, hence memmove.
        std::memmove(e.text, bar3 + 1, rest + 1);
        // Renews the zero padding right after the shortened text, where bytes of the old line
        // would otherwise still stand.
        std::memset(e.text + rest + 1, 0, kUnitPad);
        misc.collapse_spaces(e.text, -1);
    }
    return true;
}

}  // namespace

TxtResEntry::~TxtResEntry() {
    if (text) MEM_DEL(text);
    text = nullptr;
}

u32 TxtRes::tables_changed = 0;

// Sets the fields without freeing anything, so it suits only a table that owns nothing; deinit()
// is the way to empty a filled one.
void TxtRes::init() {
    loaded = 0;
    count = 0;
    entries = nullptr;
    index = nullptr;
    index_size = 0;
}

void TxtRes::deinit() {
    if (entries) {
        // The entries were built by placement new in a raw block, so their destructors, which free
        // the texts, are called by hand before the block goes.
        for (i32 i = 0; i < count; ++i) entries[i].~TxtResEntry();
        MEM_DEL(entries);
    }
    if (index) MEM_DEL(index);
    index = nullptr;
    index_size = 0;
    entries = nullptr;
    count = 0;
    loaded = 0;
    ++tables_changed;
}

u32 TxtRes::hash_of(const char* key, i32 number) {
    // FNV-1a over the key's bytes, then the number mixed in.
    u32 h = 2166136261u;
    for (const char* p = key; *p; ++p) h = (h ^ u8(*p)) * 16777619u;
    h ^= u32(number) * 2654435761u;
    return h ^ (h >> 15);
}

void TxtRes::build_index() {
    if (index) MEM_DEL(index);
    index = nullptr;
    index_size = 0;
    if (count <= 0) return;
    // At least twice as many slots as entries keeps half of them free, so each probe run meets an
    // empty slot and ends; 20 entries give 64 slots. A power of two lets a mask replace the
    // remainder.
    i32 size = 16;
    while (size < 2 * count) size *= 2;
    index = static_cast<i32*>(MEM_ALLOC_ZERO(size * i32(sizeof(i32))));
    index_size = size;
    const u32 mask = u32(size - 1);
    for (i32 i = 0; i < count; ++i) {
        const TxtResEntry& e = entries[i];
        for (u32 slot = hash_of(e.key, e.number) & mask;; slot = (slot + 1) & mask) {
            if (index[slot] == 0) {
                index[slot] = i + 1;
                break;
            }
            // A later entry of the same key and number is never found.
            const TxtResEntry& there = entries[index[slot] - 1];
            if (there.number == e.number && std::strcmp(there.key, e.key) == 0) break;
        }
    }
}

void TxtRes::load(const char* path) {
    deinit();
    FileTxt txt;
    txt.open(path);
    if (read_table(*this, txt, path)) {
        loaded = 1;
        ++tables_changed;
        build_index();
    } else {
        deinit();
    }
    txt.close();
}

const TxtResEntry* TxtRes::find(const char* key, i32 number) const {
    if (!key) return nullptr;
    if (index) {
        const u32 mask = u32(index_size - 1);
        // Follows the same probe path as build_index(), so the first empty slot proves the pair
        // absent.
        for (u32 slot = hash_of(key, number) & mask; index[slot] != 0; slot = (slot + 1) & mask) {
            const TxtResEntry& e = entries[index[slot] - 1];
            if (e.number == number && std::strcmp(e.key, key) == 0) return &e;
        }
        return nullptr;
    }
    for (i32 i = 0; i < count; ++i)
        if (entries[i].number == number && std::strcmp(entries[i].key, key) == 0) return &entries[i];
    return nullptr;
}

const TxtResEntry* TxtRes::find_id(i32 id) const {
    // Binary search: in an empty table high starts at -1 and the loop is skipped. Of several
    // entries with the same id, whichever the halving meets first is returned.
    i32 low = 0;
    i32 high = count - 1;
    while (low <= high) {
        i32 middle = low + (high - low) / 2;
        if (entries[middle].id == id) return &entries[middle];
        if (id > entries[middle].id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

const char* TxtRes::get_raw(const char* key, i32 number) {
    const TxtResEntry* e = find(key, number);
    return e ? e->text : kNothing;
}

const char* TxtRes::get_raw_by_id(i32 id) {
    const TxtResEntry* e = find_id(id);
    return e ? e->text : kNothing;
}
