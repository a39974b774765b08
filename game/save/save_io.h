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
// A fixed record moves through its field table (save_fields.h).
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

namespace save_io {
// A raw 16-bit value (no length), strict.
bool get_raw_u16(File& file, u16* value);
}  // namespace save_io
