#pragma once
// The words every section of a saved game is written in. A block is one
// record-header unit of `File` (a 16-bit length, then the data); reading one
// here is strict: a block that the end of the file cuts off fails, and a
// load reads its file with exact blocks (`File::exact_blocks`), so that a
// block whose stored length is not the size read fails too: a short or
// shuffled file is caught where it goes wrong, not loaded as stale or
// misplaced values. A slot
// flag is a 1-byte block (1 empty slot, 0 a record follows); a marker is the
// 4-byte block 0x2FACEBEE that stands before every section.
//
// `RecordImage` moves a fixed record between an object's fields and its
// little-endian byte image in both directions from one list of fields, so
// that the writer and the reader of a record cannot drift apart. Pointer
// slots of the 32-bit layout are presence flags: 1 when the data behind
// them follows, and on reading only whether they are 0 is kept.
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/types.h"

constexpr u32 SAVE_SECTION_MARKER = 0x2FACEBEE;
constexpr u8 SAVE_SLOT_EMPTY = 1, SAVE_SLOT_USED = 0;

namespace save_io {

bool put(File& file, const void* data, i32 size);
// Strict: false when the file ends before the whole block.
bool get(File& file, void* data, i32 size);

bool put_u8(File& file, u8 value);
bool get_u8(File& file, u8* value);
bool put_i16(File& file, i16 value);
bool get_i16(File& file, i16* value);
bool put_i32(File& file, i32 value);
bool get_i32(File& file, i32* value);
// A raw 32-bit value (no length), strict.
bool get_raw_i32(File& file, i32* value);

bool put_marker(File& file);
bool get_marker(File& file);

// An array of reusable slots that holds nothing: its 16- or 32-bit count 0
// and an empty free list.
bool put_empty_slots(File& file, i32 count_bytes);
// The same form read back; false when the saved array holds anything, which
// this program does not keep in saved games yet.
bool get_empty_slots(File& file, i32 count_bytes);
// A whole `DynArray` record that holds no element (count 0), and its check.
bool put_empty_array(File& file, i32 element_size);
bool get_empty_array(File& file);

}  // namespace save_io

class RecordImage {
public:
    RecordImage(u8* bytes, i32 size, bool reading) : b(bytes), size(size), reading(reading) {}

    void u8_(i32 at, u8& v) {
        if (reading)
            v = b[at];
        else
            b[at] = v;
    }
    void i8_(i32 at, i8& v) {
        if (reading)
            v = i8(b[at]);
        else
            b[at] = u8(v);
    }
    void i16_(i32 at, i16& v) {
        if (reading)
            v = i16(get16(b + at));
        else
            put16(b + at, u16(v));
    }
    void u16_(i32 at, u16& v) {
        if (reading)
            v = get16(b + at);
        else
            put16(b + at, v);
    }
    void i32_(i32 at, i32& v) {
        if (reading)
            v = i32(get32(b + at));
        else
            put32(b + at, u32(v));
    }
    void u32_(i32 at, u32& v) {
        if (reading)
            v = get32(b + at);
        else
            put32(b + at, v);
    }
    void f32_(i32 at, float& v) {
        if (reading)
            v = get_f32(b + at);
        else
            put_f32(b + at, v);
    }
    void bytes(i32 at, void* v, i32 n) {
        if (reading)
            std::memcpy(v, b + at, size_t(n));
        else
            std::memcpy(b + at, v, size_t(n));
    }
    // For fields of packed records, which cannot be bound by reference: the
    // value written, or the value read. `T` is a 2- or 4-byte number.
    template <class T>
    T value(i32 at, T v) {
        static_assert(sizeof(T) == 2 || sizeof(T) == 4, "2- and 4-byte fields");
        if (reading) {
            const u32 bits = sizeof(T) == 2 ? get16(b + at) : get32(b + at);
            std::memcpy(&v, &bits, sizeof v);
        } else {
            u32 bits = 0;
            std::memcpy(&bits, &v, sizeof v);
            if (sizeof(T) == 2)
                put16(b + at, bits);
            else
                put32(b + at, bits);
        }
        return v;
    }
    // A pointer slot: written 1 when `present`, read as whether it is set.
    void presence(i32 at, bool present, bool* stored) {
        if (reading)
            *stored = get32(b + at) != 0;
        else
            put32(b + at, present ? 1 : 0);
    }

    u8* b;
    i32 size;
    bool reading;
};

namespace save_io {
// A raw 16-bit value (no length), strict.
bool get_raw_u16(File& file, u16* value);
}  // namespace save_io
