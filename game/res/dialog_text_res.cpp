/*
 * Loads dialogue records from a file or from memory and finds them by code or through their keys.
 * open and load_bytes both release the old table, copy the bytes into one block ended by a NUL,
 * and let index_block cut it into lines, three to a record. Loaded records only point into that
 * block, with lengths instead of terminators, so they live until the next release. Keys own their
 * names and list record numbers, while add_record makes records that own their texts.
 */
#include "game/res/dialog_text_res.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/code_page.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

bool ends_line(char c) { return c == 0 || c == '\r' || c == '\n' || c == '~'; }

// Lengths are compared first because texts in the block are not NUL-terminated; strncasecmp then
// stays within both.
bool same_code(const char* a, i32 a_length, const char* b, i32 b_length) {
    return a_length == b_length && strncasecmp(a, b, size_t(a_length)) == 0;
}

char* copy_text(const char* text, i32 length) {
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

}  // namespace

// Searches only the records listed under this key, but returns the number in the whole table, not
// the position in the key's list.
i32 DialogTextKey::find_code(const DialogTextRes& table, const char* code) const {
    const i32 length = i32(std::strlen(code));
    for (i32 n = 1; n <= records.count; ++n) {
        const i32 number = *static_cast<const i32*>(records.get(n));
        const DialogTextRecord* r = table.record(number);
        if (r && same_code(r->code, r->code_length, code, length)) return number;
    }
    return 0;
}

void DialogTextRes::path_for_script(const char* script_name, String& out) {
    const char* base = script_name;
    for (const char* p = script_name; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    // The dot is sought after the last separator, so one in a folder name does not count:
    // DAY.ONE\INTRO.TXT has the stem INTRO and gives SCRIPT\EXTRACTED\INTRO_extracted.res.
    const char* dot = std::strrchr(base, '.');
    const size_t stem_length = dot ? size_t(dot - base) : std::strlen(base);
    out.assign(kFolder);
    for (size_t i = 0; i < stem_length; ++i) out.append_char(base[i]);
    out.append("_extracted.res");
}

i32 DialogTextRes::open(const char* path) {
    // Releasing before the checks means a failed open leaves an empty table, not the previous one.
    release();
    if (!path || !misc.file_exists(path)) return 0;
    File file;
    file.open(path, false, false);
    const u32 file_size = file.size();
    // The limit leaves room for size + 1 in a signed 32-bit number when the block is allocated.
    if (file_size >= u32(INT32_MAX)) {
        file.close();
        return 0;
    }
    size = i32(file_size);
    block = static_cast<char*>(MEM_ALLOC(size + 1));
    if (!file.read_whole(block, size)) size = 0;
    file.close();
    block[size] = 0;
    index_block();
    return 1;
}

void DialogTextRes::load_bytes(const char* bytes, i32 length) {
    release();
    size = length > 0 ? length : 0;
    block = static_cast<char*>(MEM_ALLOC(size + 1));
    if (size) std::memcpy(block, bytes, size_t(size));
    block[size] = 0;
    index_block();
}

void DialogTextRes::release() {
    for (i32 n = 1; n <= keys.count; ++n) {
        DialogTextKey* key = *static_cast<DialogTextKey**>(keys.get(n));
        MEM_DEL(key->name);
        mem_delete(key);
    }
    keys.release();
    for (i32 n = 1; n <= records.count; ++n) {
        auto* r = static_cast<DialogTextRecord*>(records.get(n));
        // Texts of loaded records lie inside the block and go with it below; freeing them singly
        // would pass pointers into its middle.
        if (!r->owns_copies) continue;
        MEM_DEL(const_cast<char*>(r->code));
        MEM_DEL(const_cast<char*>(r->text));
    }
    records.release();
    if (block) MEM_DEL(block);
    block = nullptr;
    size = 0;
    loaded = 0;
}

i32 DialogTextRes::measure_line(i32 position) const {
    const char* p = block + position;
    const char* end = block + size;
    // Characters of the active code page: a double-byte character whose
    // second byte looks like "~" does not end the line.
    while (p < end && !ends_line(*p)) {
        // A double-byte lead as the last byte could carry the step past the closing NUL, so the
        // position is held at the end.
        const char* next = char_routines->next_char(p);
        p = next > end ? end : next;
    }
    // The added 1 covers the ending character, or the NUL after the block when the last line has
    // none. The position may then reach size + 1, which next_line takes as the end.
    return i32(p - (block + position)) + 1;
}

// CR LF needs no special case: in "A\r\nB" the line A moves the position to 2, the LF there counts
// as an empty line, and B starts at 3. For the same reason a record cannot have an empty text
// line, as the next non-empty line would be taken instead.
bool DialogTextRes::next_line(i32& position, i32& start, i32& length) const {
    while (position < size) {
        const i32 measured = measure_line(position);
        start = position;
        length = measured - 1;
        position += measured;
        if (length > 0) return true;
    }
    return false;
}

void DialogTextRes::report_long_line(const char* what, const char* line) {
    char message[kMessageMax + 1];
    std::snprintf(message, sizeof message, "DialogTextRes:: Dialog %s - String Length longer then MAX_STR_LEN %d\n%s",
                  what, kMaxLine, line);
    error.message("%s", message);
}

void DialogTextRes::index_block() {
    keys.init(sizeof(DialogTextKey*), kGrowStep, 0);
    records.init(sizeof(DialogTextRecord), kGrowStep, 0);
    i32 position = 0;
    i32 keys_start = 0, keys_length = 0;
    i32 code_start = 0, code_length = 0;
    i32 text_start = 0, text_length = 0;
    // A file that ends inside a record (after its keys or its code line)
    // loads no part of that record.
    while (next_line(position, keys_start, keys_length) && next_line(position, code_start, code_length) &&
           next_line(position, text_start, text_length)) {
        // An overlong line is reported but still kept at its full length.
        if (code_length > kMaxLine) report_long_line("Code", block + code_start);
        if (text_length > kMaxLine) report_long_line("Text", block + text_start);
        const DialogTextRecord record{block + code_start, code_length, block + text_start, text_length, 0};
        // The record is appended before its keys are read because add_keys stores its number.
        const i32 number = records.append(&record);
        add_keys(block + keys_start, keys_length, number);
    }
    loaded = 1;
}

void DialogTextRes::add_keys(const char* line, i32 length, i32 record_number) {
    // Splits at commas and trims spaces, dropping empty pieces: " a, ,b" yields the keys a and b.
    // A start equal to length is still entered and gives an empty piece, as after a trailing
    // comma.
    for (i32 start = 0; start <= length;) {
        i32 end = start;
        while (end < length && line[end] != ',') ++end;
        i32 a = start, b = end;
        while (a < b && line[a] == ' ') ++a;
        while (b > a && line[b - 1] == ' ') --b;
        if (b > a) {
            DialogTextKey* key = nullptr;
            for (i32 n = 1; n <= keys.count && !key; ++n) {
                DialogTextKey* k = *static_cast<DialogTextKey**>(keys.get(n));
                // Keys that differ only in letter case share one entry, which keeps the first
                // spelling.
                if (same_code(k->name, k->name_length, line + a, b - a)) key = k;
            }
            if (!key) {
                key = mem_new<DialogTextKey>();
                key->name = copy_text(line + a, b - a);
                key->name_length = b - a;
                key->records.init(sizeof(i32), kGrowStep, 0);
                keys.append(&key);
            }
            // A key repeated on one line lists the record only once.
            key->records.append_unique(&record_number);
        }
        start = end + 1;
    }
}

i32 DialogTextRes::find_code(const char* code) const {
    if (!code) return 0;
    const i32 length = i32(std::strlen(code));
    for (i32 n = 1; n <= records.count; ++n) {
        const auto* r = static_cast<const DialogTextRecord*>(records.get(n));
        if (same_code(r->code, r->code_length, code, length)) return n;
    }
    return 0;
}

const DialogTextRecord* DialogTextRes::record(i32 n) const {
    // Numbers below 1 are sent just past the last record, so they are handled like a number that
    // is too high.
    return static_cast<const DialogTextRecord*>(records.get(n < 1 ? records.count + 1 : n));
}

bool DialogTextRes::text_of(i32 n, String& out) const {
    const DialogTextRecord* r = record(n);
    if (!r) return false;
    char text[String::kMaxLength + 1];
    // Longer texts are cut to what a String can hold, and the copy gets the terminator that the
    // block's text lacks.
    const i32 length = r->text_length < String::kMaxLength ? r->text_length : String::kMaxLength;
    std::memcpy(text, r->text, size_t(length));
    text[length] = 0;
    out.assign(text);
    return true;
}

const DialogTextKey* DialogTextRes::find_key(const char* name) const {
    const i32 length = i32(std::strlen(name));
    for (i32 n = 1; n <= keys.count; ++n) {
        const DialogTextKey* k = *static_cast<DialogTextKey* const*>(keys.get(n));
        if (same_code(k->name, k->name_length, name, length)) return k;
    }
    return nullptr;
}

const DialogTextRecord* DialogTextRes::add_record(const char* code) {
    if (!code || find_code(code)) return nullptr;
    // A table that was never loaded has lists without an element size, so they are set up here
    // before the first append.
    if (!records.elem_size) records.init(sizeof(DialogTextRecord), kGrowStep, 0);
    if (!keys.elem_size) keys.init(sizeof(DialogTextKey*), kGrowStep, 0);
    const i32 length = i32(std::strlen(code));
    // Code and text need separate copies because release frees both. No key is added, so find_key
    // does not lead to this record.
    const DialogTextRecord r{copy_text(code, length), length, copy_text(code, length), length, 1};
    return record(records.append(&r));
}
