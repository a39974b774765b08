/*
 * Steps through, measures, copies, compares and scans texts by way of the active mode's routine
 * table, so the same loops serve each unit width. Null texts that are only read become an empty
 * text or give 0 or null, but the destination of a copy or append goes through unchecked and must
 * be set, with room for the terminator. Failed searches return a null position. post_next and
 * next_token move the object itself; the other methods leave it where it is and return a position,
 * a count or a comparison result.
 */
#include "engine/base/mb_ptr.h"

#include <cstring>

namespace {

// An empty text of either unit size, for null sources.
const char kEmpty[2] = {0, 0};

const char* text_or_empty(const char* p) { return p ? p : kEmpty; }

// Zero is ruled out first because searching for 0 finds the set's terminator, which would make the
// end of a text a member of every set. A null set has no members.
bool in_set(const char* set, u32 c) { return c != 0 && set && char_routines->find_char(set, c) != nullptr; }

}  // namespace

MbPtr MbPtr::post_next() {
    MbPtr was = *this;
    next();
    return was;
}

MbPtr MbPtr::put_char(u32 c) const {
    if (!ptr) return *this;
    return at(char_routines->put_char(ptr, c));
}

MbPtr MbPtr::advanced(i32 n) const {
    MbPtr p = *this;
    // Testing the character before each step keeps the copy on the terminator when n is larger
    // than the text. A null pointer reads as 0 and stays null.
    for (i32 k = 0; k < n && p.get_char() != 0; ++k) p.next();
    return p;
}

bool MbPtr::less_equal(const MbPtr& other) const {
    if (ptr && other.ptr) return addr() <= other.addr();
    // One null and one set pointer are unordered: both less_equal and greater_equal give false.
    return !ptr && !other.ptr;
}

bool MbPtr::greater_equal(const MbPtr& other) const {
    if (ptr && other.ptr) return addr() >= other.addr();
    return !ptr && !other.ptr;
}

i32 MbPtr::char_count() const { return ptr ? char_routines->char_count(ptr) : 0; }

i32 MbPtr::byte_length() const { return ptr ? char_routines->byte_length(ptr) : 0; }

// A null text still measures one terminator, so the result is never 0.
i32 MbPtr::byte_size() const { return byte_length() + char_unit_size; }

MbPtr MbPtr::copy_from(const char* source) const {
    source = text_or_empty(source);
    char_routines->copy(ptr, source);
    return at(ptr + char_routines->byte_length(ptr));
}

MbPtr MbPtr::copy_range(const MbPtr& start, const MbPtr& end) const {
    if (!end.ptr) return copy_from(start.ptr);
    // A null start or an end at or before the start gives length 0, and only the terminator is
    // written.
    i32 length = start.ptr && end.addr() > start.addr() ? i32(end.ptr - start.ptr) : 0;
    // memmove lets the range overlap the destination, as when text is shifted within its own
    // buffer. The terminator follows the move so that it cannot overwrite source bytes still to be
    // copied.
    if (length > 0) std::memmove(ptr, start.ptr, size_t(length));
    std::memset(ptr + length, 0, size_t(char_unit_size));
    return at(ptr + length);
}

MbPtr MbPtr::find_char(u32 c) const { return at(ptr ? char_routines->find_char(ptr, c) : nullptr); }

MbPtr MbPtr::find_last_char(u32 c) const { return at(ptr ? char_routines->find_last_char(ptr, c) : nullptr); }

MbPtr MbPtr::find_string(const char* sought) const {
    return at(ptr ? char_routines->find_string(ptr, text_or_empty(sought)) : nullptr);
}

MbPtr MbPtr::copy_string(const char* source) const {
    char_routines->copy(ptr, text_or_empty(source));
    return *this;
}

MbPtr MbPtr::copy_chars(const char* source, i32 n) const {
    char_routines->copy_chars(ptr, text_or_empty(source), n);
    return *this;
}

MbPtr MbPtr::copy_bytes(const char* source, i32 n) const {
    char_routines->copy_bytes(ptr, text_or_empty(source), n);
    return *this;
}

MbPtr MbPtr::append(const char* source) const {
    char_routines->append(ptr, text_or_empty(source));
    return *this;
}

MbPtr MbPtr::append_chars(const char* source, i32 n) const {
    char_routines->append_chars(ptr, text_or_empty(source), n);
    return *this;
}

MbPtr MbPtr::append_bytes(const char* source, i32 n) const {
    char_routines->append_bytes(ptr, text_or_empty(source), n);
    return *this;
}

// A null on either side compares as an empty text.
i32 MbPtr::compare(const char* other) const { return char_routines->compare(text_or_empty(ptr), text_or_empty(other)); }

i32 MbPtr::compare_chars(const char* other, i32 n) const {
    return char_routines->compare_chars(text_or_empty(ptr), text_or_empty(other), n);
}

i32 MbPtr::compare_bytes(const char* other, i32 n) const {
    return char_routines->compare_bytes(text_or_empty(ptr), text_or_empty(other), n);
}

i32 MbPtr::collate(const char* other) const { return char_routines->collate(text_or_empty(ptr), text_or_empty(other)); }

i32 MbPtr::collate_chars(const char* other, i32 n) const {
    return char_routines->collate_chars(text_or_empty(ptr), text_or_empty(other), n);
}

i32 MbPtr::collate_nocase(const char* other) const {
    return char_routines->collate_nocase(text_or_empty(ptr), text_or_empty(other));
}

i32 MbPtr::collate_chars_nocase(const char* other, i32 n) const {
    return char_routines->collate_chars_nocase(text_or_empty(ptr), text_or_empty(other), n);
}

MbPtr MbPtr::lower() const {
    if (ptr) char_routines->lower(ptr);
    return *this;
}

MbPtr MbPtr::upper() const {
    if (ptr) char_routines->upper(ptr);
    return *this;
}

MbPtr MbPtr::copy_bytes_trim(const char* source, i32 n) const {
    source = text_or_empty(source);
    // Walk whole characters within the first n bytes, remembering where the
    // last character that is not a space ended.
    const char* p = source;
    // Stays at the source start until a character other than a space is seen, so a source of
    // spaces alone gives an empty text.
    const char* kept_end = source;
    bool trailing_spaces = false;
    while (p - source < n && char_routines->get_char(p) != 0) {
        const char* following = char_routines->next_char(p);
        // A character that would end beyond byte n is not counted: with n = 3, a two-byte
        // character at offset 2 ends at 4 and stops the walk.
        if (following - source > n) break;
        if (char_routines->get_char(p) == ' ') {
            trailing_spaces = true;
        } else {
            trailing_spaces = false;
            kept_end = following;
        }
        p = following;
    }
    // With single bytes, "ab  cd" and n = 4 ends in spaces, so "ab" and a terminator are written;
    // with n = 6 the inner spaces stay and copy_bytes does the work.
    if (!trailing_spaces) return copy_bytes(source, n);
    i32 length = i32(kept_end - source);
    std::memmove(ptr, source, size_t(length));
    std::memset(ptr + length, 0, size_t(char_unit_size));
    return *this;
}

MbPtr MbPtr::find_first_of(const char* set) const {
    for (MbPtr p = *this; p.get_char() != 0; p.next())
        if (in_set(set, p.get_char())) return p;
    return at(nullptr);
}

MbPtr MbPtr::find_first_not_of(const char* set) const {
    for (MbPtr p = *this; p.get_char() != 0; p.next())
        if (!in_set(set, p.get_char())) return p;
    return at(nullptr);
}

i32 MbPtr::span_of(const char* set) const {
    i32 n = 0;
    // Counts characters, not bytes, so a two-byte character adds 1.
    for (MbPtr p = *this; p.get_char() != 0 && in_set(set, p.get_char()); p.next()) ++n;
    return n;
}

i32 MbPtr::span_not_of(const char* set) const {
    i32 n = 0;
    for (MbPtr p = *this; p.get_char() != 0 && !in_set(set, p.get_char()); p.next()) ++n;
    return n;
}

// For "a,,b" split at commas the calls return "a", then "b", then null. The text is written to, so
// it must be modifiable.
MbPtr MbPtr::next_token(const char* delimiters) {
    if (!ptr) return *this;
    MbPtr start = *this;
    while (start.get_char() != 0 && in_set(delimiters, start.get_char())) start.next();
    if (start.get_char() == 0) {
        ptr = nullptr;
        return at(nullptr);
    }
    MbPtr end = start;
    while (end.get_char() != 0 && !in_set(delimiters, end.get_char())) end.next();
    if (end.get_char() == 0) {
        // The token runs to the end of the text; the null state makes the next call return null at
        // once.
        ptr = nullptr;
        return start;
    }
    MbPtr after = end;
    // Steps past the delimiter before it is overwritten, since its width is read from the
    // character itself.
    after.next();
    std::memset(end.ptr, 0, size_t(char_unit_size));
    while (after.get_char() != 0 && in_set(delimiters, after.get_char())) after.next();
    ptr = after.ptr;
    return start;
}
