#pragma once
// A translated text table (RESOURCE\T_<name>.TXR) held in memory. Texts are
// found by section key and number, or by id, and come back formatted with
// the caller's arguments (see text_format.h for the placeholders).
#include "engine/base/text_format.h"
#include "engine/base/types.h"

struct TxtResEntry {
    i32 id = 0;
    i32 number = 0;    // the text's number within its section
    char key[9] = {};  // section key, at most 8 characters
    char* text = nullptr;

    TxtResEntry() = default;
    TxtResEntry(const TxtResEntry&) = delete;
    TxtResEntry& operator=(const TxtResEntry&) = delete;
    ~TxtResEntry();
};

class TxtRes {
public:
    TxtRes() { init(); }
    ~TxtRes() { deinit(); }
    TxtRes(const TxtRes&) = delete;
    TxtRes& operator=(const TxtRes&) = delete;

    void init();
    // Reads a table file. A missing, damaged or truncated file (an entry line
    // of 512 characters or more, an entry count that does not match the entry
    // lines, a line without its three "|", an overlong key) is fatal.
    void load(const char* path);
    void deinit();

    // The first entry, in file order, with this key and number, formatted
    // with the arguments that follow. Entries asked for by id must stand in
    // ascending order of id. A lookup that finds nothing gives the empty text.
    template <class... A>
    const char* get_text(const char* key, i32 number, const A&... args) {
        return format_entry(find(key, number), args...);
    }
    template <class... A>
    const char* get_text_by_id(i32 id, const A&... args) {
        return format_entry(find_id(id), args...);
    }
    // Changes whenever any table is read or freed (a language read anew), so
    // that a text kept formatted knows to be made again.
    static u32 generation() { return tables_changed; }

    // The entry's own text, unformatted.
    const char* get_raw(const char* key, i32 number);
    const char* get_raw_by_id(i32 id);

    u8 loaded;
    i32 count;
    TxtResEntry* entries;

private:
    // The entries by key and number, so that a lookup (the bars ask for
    // their texts every frame) does not walk the whole table: an
    // open-addressed table of `index_size` slots (a power of two), each the
    // 1-based number of the first entry in file order with its key and
    // number, 0 for an empty slot. Made when the table is read.
    i32* index;
    i32 index_size;
    static u32 tables_changed;
    void build_index();
    static u32 hash_of(const char* key, i32 number);

    template <class... A>
    static const char* format_entry(const TxtResEntry* e, const A&... args) {
        return e ? format_text_args(e->text, args...) : kNothing;
    }
    static constexpr const char kNothing[] = "";
    const TxtResEntry* find(const char* key, i32 number) const;
    const TxtResEntry* find_id(i32 id) const;
};
