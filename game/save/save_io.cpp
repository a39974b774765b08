/*
 * Integers pass through a small byte buffer on their way to or from a block, and the strict
 * readers report failure by returning false. The checks for empty forms read back exactly what
 * their put counterparts wrote, so each pair must change together.
 */
#include "game/save/save_io.h"

#include "engine/base/dyn_array.h"

namespace save_io {

bool put(File& file, const void* data, i32 size) { return file.write(data, size); }

bool get(File& file, void* data, i32 size) { return file.read_whole(data, size); }

bool put_u8(File& file, u8 value) { return put(file, &value, 1); }

bool get_u8(File& file, u8* value) { return get(file, value, 1); }

bool put_i16(File& file, i16 value) {
    u8 b[2];
    put16(b, u16(value));
    return put(file, b, 2);
}

bool get_i16(File& file, i16* value) {
    u8 b[2];
    // On failure the caller's value is left as it was.
    if (!get(file, b, 2)) return false;
    *value = i16(get16(b));
    return true;
}

bool put_i32(File& file, i32 value) {
    u8 b[4];
    put32(b, u32(value));
    return put(file, b, 4);
}

bool get_i32(File& file, i32* value) {
    u8 b[4];
    if (!get(file, b, 4)) return false;
    *value = i32(get32(b));
    return true;
}

bool get_raw_i32(File& file, i32* value) {
    // read_long returns the value itself, so the bytes left are counted first.
    if (file.size() - file.tell() < 4) return false;
    *value = file.read_long();
    return true;
}

bool put_marker(File& file) { return put_i32(file, i32(SAVE_SECTION_MARKER)); }

bool get_marker(File& file) {
    i32 value = 0;
    return get_i32(file, &value) && u32(value) == SAVE_SECTION_MARKER;
}

bool put_empty_slots(File& file, i32 count_bytes) {
    const bool counted = count_bytes == 2 ? put_i16(file, 0) : put_i32(file, 0);
    // With a 2-byte count this takes 8 bytes: length 2, count 2, raw free count 4.
    return counted && file.write_long(0);
}

bool get_empty_slots(File& file, i32 count_bytes) {
    i32 count = 0;
    if (count_bytes == 2) {
        i16 n = 0;
        if (!get_i16(file, &n)) return false;
        count = n;
    } else if (!get_i32(file, &count)) {
        return false;
    }
    i32 free_count = 0;
    // A nonzero count fails before the free count is read, leaving the file just after the count.
    return count == 0 && get_raw_i32(file, &free_count) && free_count == 0;
}

bool put_empty_array(File& file, i32 element_size) {
    DynArray empty;
    empty.init(element_size, 1, 0);
    return empty.write_file(file);
}

bool get_empty_array(File& file) {
    DynArray read;
    // The array is read in full before its count is tested.
    return read.read_file(file) && read.count == 0;
}

}  // namespace save_io

namespace save_io {

bool get_raw_u16(File& file, u16* value) {
    if (file.size() - file.tell() < 2) return false;
    *value = file.read_word();
    return true;
}

}  // namespace save_io
