/*
 * Copies a data table into one block of fixed-size records and serves lookups from it. load_table
 * opens the table, checks its record size, allocates the block and passes each row to the reader's
 * callback, which uses the field functions to convert texts and numbers. It leaves the loaded flag
 * to the caller, and deinit frees nothing until that flag is set.
 */
#include "game/res/table_reader.h"

#include <cstdio>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/literal.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

// Folds only A to Z, independent of the locale; accented letters stay distinct.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // The loop stops at the first terminator, so this is true only when both texts end together:
    // "SON" and "SONG" differ.
    return *a == *b;
}

int compare_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Compared as unsigned bytes so that characters above 127 sort after the ASCII ones.
        const unsigned char x = static_cast<unsigned char>(lower(*a)), y = static_cast<unsigned char>(lower(*b));
        if (x != y || !x) return int(x) - int(y);
    }
}

void TableReader::clear() {
    count = 0;
    loaded = 0;
    records = nullptr;
    record_size = 0;
    table_name[0] = 0;
}

void TableReader::deinit() {
    if (!loaded) return;
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
    loaded = 0;
}

void TableReader::load_table(const char* name, i32 size, i32 source_size, ReadRecord read) {
    // Kept for the error texts of record_at and cut to the eight characters that fit.
    std::snprintf(table_name, sizeof table_name, "%s", name);
    record_size = size;
    DataBase* db = open_table(name, source_size);
    const i32 n = db->record_count();
    records = alloc_records(name, n, size);
    count = n;
    // Table rows count from 1 and the array from 0, so row 1 goes to the start of the block.
    for (i32 i = 1; i <= n; ++i) read(static_cast<char*>(records) + size_t(i - 1) * size_t(size), db->read(i), i);
    db->close();
}

DataBase* TableReader::open_table(const char* name, i32 source_size) {
    DataBase* db = game_set.open_db(name);
    check_record_size(db, name, source_size);
    return db;
}

void TableReader::check_record_size(DataBase* db, const char* name, i32 source_size) {
    // An empty table passes whatever its record size, and longer records are accepted because the
    // reader ignores the extra bytes.
    if (db->record_count() > 0 && db->record_size() < source_size)
        error.fatal("Table %s is damaged: its records hold %d bytes, %d expected", name, db->record_size(),
                    source_size);
}

void* TableReader::alloc_records(const char* name, i32 n, i32 size) {
    // Dividing avoids overflow in the test itself: with records of 200 bytes, up to 10737418 fit
    // in the 31-bit limit.
    if (n < 0 || (n > 0 && n > 0x7FFFFFFF / size)) {
        error.fatal("Table %s is damaged: %d records", name, n);
        return nullptr;
    }
    return n > 0 ? MEM_ALLOC_ZERO(size_t(n) * size_t(size)) : nullptr;
}

void* TableReader::record_at(i32 n) const {
    if (n < 1 || n > count) {
        error.fatal("Table %s has no record %d (it holds %d)", table_name, n, count);
        return nullptr;
    }
    return static_cast<char*>(records) + size_t(n - 1) * size_t(record_size);
}

// Scans in stored order, so the first of several equal texts wins. A miss is 0 here, unlike the -1
// of find_sorted_code.
i32 TableReader::find_text(const char* key, i32 offset, bool ignore_case) const {
    if (!key) return 0;
    for (i32 i = 0; i < count; ++i) {
        const char* text = static_cast<const char*>(records) + size_t(i) * size_t(record_size) + offset;
        if (ignore_case ? equal_ignoring_case(text, key) : std::strcmp(text, key) == 0) return i + 1;
    }
    return 0;
}

void TableReader::text_field(char* dst, const char* source, i32 offset, i32 width) {
    misc.copy_field(dst, source + offset, width);
}

void TableReader::shown_text_field(char* dst, const char* source, i32 offset, i32 width) {
    misc.copy_field(dst, source + offset, width);
    // Converted in place after the copy, so the source record is left unchanged.
    Transl::cp850_to_ansi(dst, width);
}

i32 TableReader::int_field(const char* source, i32 offset, i32 width) {
    return misc.field_to_int(source + offset, width);
}

float TableReader::float_field(const char* source, i32 offset, i32 width) {
    return misc.field_to_float(source + offset, width);
}

// Codes are compared whole, so a leading space left in place would make a lookup miss.
void TableReader::trimmed_field(char* dst, const char* source, i32 offset, i32 width) {
    misc.copy_field(dst, source + offset, width);
    misc.ltrim(dst);
}

u8 TableReader::yes_field(const char* source, i32 offset) {
    return source[offset] == 'Y' || source[offset] == 'y' ? 1 : 0;
}

// A lower-case "y" counts as 0 here, unlike in yes_field.
u8 TableReader::flag_field(const char* source, i32 offset) { return source[offset] == 'Y' ? 1 : 0; }
