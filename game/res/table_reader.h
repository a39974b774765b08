#pragma once
// The common form of the game's table readers. Every data table is a dBASE
// table of the open game set; its reader (a class named after the table with
// the suffix Res, one global each) copies every record once, at resource
// loading, into an array of fixed-size records, converting texts and numbers
// on the way, and play reads only that array. Record numbers are 1-based; 0
// is none.
//
// A reader derives from TableRes<Record>, whose first field is the record's
// own number, and gives `init` (deinit, load, loaded flag) and its lookups:
//
//   void RoomRes::init() { deinit(); load_table("ROOM", kSourceSize, read_record); loaded = 1; }
#include "engine/base/mem.h"
#include "engine/base/types.h"

// Whole texts equal ignoring ASCII letter case (names of models, animations,
// textures ... compare this way).
bool equal_ignoring_case(const char* a, const char* b);
// Orders texts as strcmp does, ASCII letters folded to lower case.
int compare_ignoring_case(const char* a, const char* b);

class DataBase;

// Appends `value` to a list of `count` entries on the tracked heap (the
// lists records own: classes of a firm type, ingredient rows of a recipe,
// themes and suppliers of an item ...), growing it by one entry.
template <class T, class N>
void append_to_list(T*& list, N& count, const T& value) {
    const size_t n = size_t(count) + 1;
    list = static_cast<T*>(list ? MEM_RESIZE(list, n * sizeof(T)) : MEM_ALLOC(sizeof(T)));
    list[n - 1] = value;
    count = N(n);
}

// The per-frame tickers of the tables: the cursor moves over at most
// `per_call` of the `count` records (wrapping to 1 past the last), and
// `visit`(n) sees each record it passes.
template <class Visit>
void step_cursor(i32& cursor, i32 count, i32 per_call, Visit visit) {
    const i32 steps = count < per_call ? count : per_call;
    for (i32 i = 0; i < steps; ++i) {
        if (cursor < 1 || cursor > count) cursor = 1;
        visit(cursor);
        ++cursor;
    }
}

// Sorting by a record's `code` text (byte order) and finding in that order:
// the 1-based position of the code, or -1 when none (the convention of the
// tables numbered in code order).
template <class T>
int compare_record_codes(const void* a, const void* b) {
    return __builtin_strcmp(static_cast<const T*>(a)->code, static_cast<const T*>(b)->code);
}

template <class T>
i32 find_sorted_code(const T* records, i32 count, const char* code) {
    if (!code) return -1;
    i32 lo = 0, hi = count - 1;
    while (lo <= hi) {
        const i32 mid = (lo + hi) / 2;
        const int c = __builtin_strcmp(records[mid].code, code);
        if (c == 0) return mid + 1;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

class TableReader {
public:
    TableReader() { clear(); }
    ~TableReader() { deinit(); }
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // When loaded: frees the records; count and loaded flag go to 0.
    void deinit();

    i32 count;
    u8 loaded;

    // Opens `name` in the open game set (fatal when the set lacks it) and
    // checks that its records hold `source_size` bytes (fatal otherwise,
    // naming the table): readers that fill their own structures start here.
    static DataBase* open_table(const char* name, i32 source_size);
    static void check_record_size(DataBase* db, const char* name, i32 source_size);
    // n zeroed records of `size` bytes (null for none); a count that cannot be
    // allocated is fatal, naming the table.
    static void* alloc_records(const char* name, i32 n, i32 size);

    // Conversions of source fields (offset from the record's first data byte,
    // width in characters). A text keeps its leading spaces and loses its
    // trailing ones; dst holds width + 1 bytes.
    static void text_field(char* dst, const char* source, i32 offset, i32 width);
    // A text the player sees: also from code page 850 to 1252.
    static void shown_text_field(char* dst, const char* source, i32 offset, i32 width);
    // Trimmed on both sides (codes and names that are looked up).
    static void trimmed_field(char* dst, const char* source, i32 offset, i32 width);
    // As the C library reads numbers: leading spaces skipped, up to the first
    // character that is not part of the number; blank gives 0.
    static i32 int_field(const char* source, i32 offset, i32 width);
    static float float_field(const char* source, i32 offset, i32 width);
    // 1 for "Y", 0 otherwise.
    static u8 flag_field(const char* source, i32 offset);
    // 1 for "Y" or "y".
    static u8 yes_field(const char* source, i32 offset);

protected:
    using ReadRecord = void (*)(void* record, const char* source, i32 n);

    void clear();
    // Opens `name` (upper case, at most 8 characters) in the open game set,
    // which ends the program when the set lacks it, and fills one zeroed
    // record of `record_size` bytes per table record, in stored order,
    // deleted records included, through `read`(record, source, n). A table
    // whose records hold fewer than `source_size` bytes (the end of the last
    // field the reader takes) is fatal, naming the table.
    void load_table(const char* name, i32 record_size, i32 source_size, ReadRecord read);
    // Record n; a number outside 1..count is fatal, naming the table.
    void* record_at(i32 n) const;
    // The first record whose NUL-terminated text at `offset` in the record
    // equals `key` (byte for byte, or ignoring ASCII case); 0 when none.
    i32 find_text(const char* key, i32 offset, bool ignore_case) const;

    void* records;
    i32 record_size;
    char table_name[9];
};

template <class Record>
class TableRes : public TableReader {
public:
    // Record n, 1..count.
    Record* get(i32 n) const { return static_cast<Record*>(record_at(n)); }

protected:
    void load_records(const char* name, i32 source_size, ReadRecord read) {
        load_table(name, i32(sizeof(Record)), source_size, read);
    }
};
