#pragma once
// Fixed-size records kept in the per-user folder. A record is accepted only
// when its file has exactly the record's size; it is written through a
// FileReplace, so a write that fails part way, a kill or a power loss leaves
// the previous file whole.
#include <cstring>
#include <type_traits>

#include "engine/base/byte_order.h"
#include "engine/base/types.h"

class File;

enum class RecordLoad { missing, wrong_size, read };

// The per-user folder, always ending in a backslash (empty until the shell's
// create_save_folder has run).
extern char user_folder_path[261];

// user_folder_path followed by `name` into `out` (at least 261 bytes); a path
// longer than 260 characters is fatal.
void user_file_path(char* out, const char* name);

// Opens the file `name` of the per-user folder into `file` and tells whether
// it is there and exactly `size` bytes long. A file that exists but cannot be
// opened is fatal.
RecordLoad open_user_record(const char* name, File& file, i32 size);
// Reads exactly `size` bytes into `image` (at most 256); false when fewer
// arrive.
bool read_user_record(File& file, u8* image, i32 size);

// Writes the `size` bytes of `image` as the file `name` of the per-user
// folder. Failing to create, write or put in place the temporary file is
// fatal.
bool save_user_record(const char* name, const u8* image, i32 size);

// One field of a record from and to its little-endian image (arrays element
// by element).
template <class T>
void field_from_bytes(const u8* at, T& field) {
    if constexpr (std::is_array_v<T>) {
        for (auto& element : field) {
            field_from_bytes(at, element);
            at += sizeof(element);
        }
    } else if constexpr (sizeof(T) == 1) {
        std::memcpy(&field, at, 1);
    } else if constexpr (sizeof(T) == 2) {
        u16 value = get16(at);
        std::memcpy(&field, &value, 2);
    } else {
        static_assert(sizeof(T) == 4);
        u32 value = get32(at);
        std::memcpy(&field, &value, 4);
    }
}

template <class T>
void field_to_bytes(u8* at, const T& field) {
    if constexpr (std::is_array_v<T>) {
        for (const auto& element : field) {
            field_to_bytes(at, element);
            at += sizeof(element);
        }
    } else if constexpr (sizeof(T) == 1) {
        std::memcpy(at, &field, 1);
    } else if constexpr (sizeof(T) == 2) {
        u16 value;
        std::memcpy(&value, &field, 2);
        put16(at, value);
    } else {
        static_assert(sizeof(T) == 4);
        u32 value;
        std::memcpy(&value, &field, 4);
        put32(at, value);
    }
}

// Layout checks: each field starts where the one before it ends.
struct FieldSpan {
    u32 offset;
    u32 size;
};
template <size_t N>
constexpr bool fields_are_contiguous(const FieldSpan (&fields)[N], u32 record_size) {
    u32 next = 0;
    for (const FieldSpan& field : fields) {
        if (field.offset != next) return false;
        next = field.offset + field.size;
    }
    return next == record_size;
}
