#pragma once
// Dialogue texts: a text file of records that pair the code of a dialogue
// line (the line exactly as a script writes it) with the text to show for
// it, so that lines can be translated or corrected without touching the
// scripts. Each record is a keys line (comma-separated keys), a code line
// and a text line; lines end at CR, LF, NUL or "~", and empty lines separate
// the records. The file is read into one block and the records point into
// it; a code is found by a linear scan that compares lengths first.
#include "engine/base/dyn_array.h"
#include "engine/base/string.h"
#include "engine/base/types.h"

struct DialogTextRecord {
    const char* code;
    i32 code_length;
    const char* text;
    i32 text_length;
    // Set for records made by `add_record`, which own copies of their texts.
    u8 owns_copies;
};

struct DialogTextKey {
    char* name;
    i32 name_length;
    // Record numbers (1-based), each at most once.
    DynArray records;

    // The first record of this key whose code is `code`; 0 when none.
    i32 find_code(const class DialogTextRes& table, const char* code) const;
};

class DialogTextRes {
public:
    static constexpr i32 kMaxLine = 400;
    static constexpr i32 kMessageMax = 254;
    static constexpr i32 kGrowStep = 16;
    static constexpr const char* kFolder = "SCRIPT\\EXTRACTED\\";
    static constexpr const char* kGlobalFile = "extracted_script.res";

    DialogTextRes() = default;
    ~DialogTextRes() { release(); }
    DialogTextRes(const DialogTextRes&) = delete;
    DialogTextRes& operator=(const DialogTextRes&) = delete;

    // The file of an event script's own dialogue texts: the folder, the
    // script's name without its folder part and extension, then
    // "_extracted.res".
    static void path_for_script(const char* script_name, String& out);

    // Releases what is loaded, then loads the file; 0 (no message) when the
    // file does not exist.
    i32 open(const char* path);
    // Indexes a text already in memory (the bytes are copied).
    void load_bytes(const char* bytes, i32 size);
    void release();

    // The 1-based number of the first record whose code equals `code`
    // ignoring letter case; 0 when none.
    i32 find_code(const char* code) const;
    const DialogTextRecord* record(i32 n) const;
    i32 record_count() const { return records.count; }
    // Record n's text into `out` (at most 400 characters); false when n
    // names no record.
    bool text_of(i32 n, String& out) const;

    const DialogTextKey* find_key(const char* name) const;
    i32 key_count() const { return keys.count; }

    // A record whose code and text are both a copy of `code`, unless a
    // record with that code exists (then null).
    const DialogTextRecord* add_record(const char* code);

    u8 loaded = 0;

private:
    void index_block();
    // The length of the line at `position` plus its ending character; 1
    // for an empty line.
    i32 measure_line(i32 position) const;
    // Moves past empty lines; the start and length of the first non-empty
    // one, or false at the end of the block.
    bool next_line(i32& position, i32& start, i32& length) const;
    void add_keys(const char* line, i32 length, i32 record_number);
    void report_long_line(const char* what, const char* line);

    char* block = nullptr;
    i32 size = 0;
    DynArray keys;     // DialogTextKey pointers
    DynArray records;  // DialogTextRecord
};

extern DialogTextRes dialog_text_res;
