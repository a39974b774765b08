#pragma once
// A character pointer into a text of the active text mode: stepping, reading
// and writing go through the mode's routine table (engine/base/code_page.h),
// so one walk serves single-byte, double-byte and two-byte-unit texts. It owns
// nothing. A null pointer reads as an empty text.
//
// Walkers check `get_char` for 0 before each `next`: at the terminator
// `next` moves one unit past it, like any other character.
#include "engine/base/code_page.h"

class MbPtr {
public:
    MbPtr() = default;

    void init() { ptr = nullptr; }
    void set(const char* address) { ptr = const_cast<char*>(address); }
    void init_copy(const MbPtr& other) { ptr = other.ptr; }
    void assign(const char* address) { ptr = const_cast<char*>(address); }
    char* get_ptr() const { return ptr; }

    u32 get_char() const { return ptr ? char_routines->get_char(ptr) : 0; }
    void next() {
        if (ptr) ptr = char_routines->next_char(ptr);
    }
    // The pointer as it was; then moves past one character.
    MbPtr post_next();
    // Writes the character here (one or two bytes as the mode gives) without
    // moving; returns the position just after it.
    MbPtr put_char(u32 c) const;
    // A copy moved past n characters, stopping at the terminator.
    MbPtr advanced(i32 n) const;

    bool equals(const MbPtr& other) const { return ptr == other.ptr; }
    bool less(const MbPtr& other) const { return addr() < other.addr(); }
    bool greater(const MbPtr& other) const { return addr() > other.addr(); }
    // With both set the plain comparison; otherwise true only when both are null.
    bool less_equal(const MbPtr& other) const;
    bool greater_equal(const MbPtr& other) const;

    i32 char_count() const;
    i32 byte_length() const;
    // byte_length + the terminator.
    i32 byte_size() const;

    // Copies the whole source (terminator included) here; returns the position
    // of the copied terminator.
    MbPtr copy_from(const char* source) const;
    MbPtr copy_from(const MbPtr& source) const { return copy_from(source.ptr); }
    // Copies the bytes from start up to (not including) end here and
    // terminates them; with a null end, `copy_from`(start). Returns the
    // position of the written terminator.
    MbPtr copy_range(const MbPtr& start, const MbPtr& end) const;

    // The first occurrence of the character at or after here, or null;
    // searching for 0 finds the terminator.
    MbPtr find_char(u32 c) const;
    MbPtr find_last_char(u32 c) const;
    MbPtr find_string(const char* sought) const;
    u32 to_upper_char(u32 c) const { return char_routines->to_upper(c); }
    u32 to_lower_char(u32 c) const { return char_routines->to_lower(c); }

    // The routine table's copies, appends and comparisons with this text as
    // the destination or first operand; counts as the mode's routines take
    // them. Copies and appends return this pointer.
    MbPtr copy_string(const char* source) const;
    MbPtr copy_chars(const char* source, i32 n) const;
    MbPtr copy_bytes(const char* source, i32 n) const;
    MbPtr append(const char* source) const;
    MbPtr append_chars(const char* source, i32 n) const;
    MbPtr append_bytes(const char* source, i32 n) const;
    i32 compare(const char* other) const;
    i32 compare_chars(const char* other, i32 n) const;
    i32 compare_bytes(const char* other, i32 n) const;
    i32 collate(const char* other) const;
    i32 collate_chars(const char* other, i32 n) const;
    i32 collate_nocase(const char* other) const;
    i32 collate_chars_nocase(const char* other, i32 n) const;
    MbPtr lower() const;
    MbPtr upper() const;

    // Scans at most n bytes of the source; when they end in a run of spaces,
    // copies only what precedes the run and terminates it, otherwise
    // `copy_bytes`(source, n).
    MbPtr copy_bytes_trim(const char* source, i32 n) const;

    MbPtr find_first_of(const char* set) const;
    MbPtr find_first_not_of(const char* set) const;
    i32 span_of(const char* set) const;
    i32 span_not_of(const char* set) const;

    // Tokenizer whose state is this pointer: returns the next token (its
    // closing delimiter overwritten with a terminator) and moves past the
    // delimiters behind it; null, and the state null, when no token is left.
    MbPtr next_token(const char* delimiters);

private:
    static MbPtr at(char* address) {
        MbPtr p;
        p.ptr = address;
        return p;
    }
    unsigned long long addr() const { return reinterpret_cast<unsigned long long>(ptr); }

    char* ptr = nullptr;
};
