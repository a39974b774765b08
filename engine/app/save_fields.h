#pragma once
// Field tables of saved records. A saved record is the little-endian image
// of a 32-bit program's record; ours are laid out for 64 bits, so each record
// is described once as a table of its fields (offset in the image, width of
// one element, element count, where the field lives in our record), and both
// the save and the load are made from that one table. A pointer slot of the
// 32-bit layout is a presence flag: written 1 when the data behind it
// follows, and on reading only whether it is 0 is kept (as a bit of the
// answer, in the order of the table's pointer slots). A zero run stands for
// run-time bytes the image holds but nothing reads.
//
// A field may itself be an array of records with a table of their own (a
// task, an order, an appearance): each element is that table's image.
//
// `fields_fit` is checked at compile time for every table: the fields follow
// one another without gap or overlap and end at the record's size, so a
// table cannot drift from the size the format gives. `save_block` and
// `load_block` move one record's block through its table: every saved
// record of the game, and the engine's world object block, goes through
// this one pair. The game's tables stand in game/save/ (those they share in
// game/save/save_fields.h).
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "engine/base/file.h"
#include "engine/base/types.h"

struct SaveField {
    enum Kind : u8 { VALUE, POINTER, ZERO, RECORD, CLOCK, TICKS, GAME_CLOCK };

    i32 at;         // offset in the saved image
    i32 width;      // bytes of one element in the image
    i32 count;      // elements
    size_t member;  // offset of the field in our record
    i32 stride;     // bytes of one element in our record
    Kind kind;
    // RECORD: the table of one element (its image is `width` bytes).
    const SaveField* sub = nullptr;
    i32 sub_count = 0;
    // VALUE: a float, which a load takes only when it is a finite number,
    // and, when `limit` is above 0, no further than that from 0.
    bool real = false;
    float limit = 0;
};

template <size_t N>
constexpr bool fields_fit(const SaveField (&table)[N], i32 size) {
    i32 end = 0;
    for (const SaveField& f : table) {
        if (f.at != end || f.count < 0) return false;
        if (f.kind == SaveField::VALUE && f.width != 1 && f.width != 2 && f.width != 4) return false;
        if ((f.kind == SaveField::POINTER || f.kind == SaveField::CLOCK || f.kind == SaveField::TICKS ||
             f.kind == SaveField::GAME_CLOCK) &&
            f.width != 4)
            return false;
        end += f.width * f.count;
    }
    return end == size;
}

// The image of `record` (which `image` must hold whole).
void fields_to_image(const SaveField* table, i32 n, const void* record, u8* image);
// The fields of `record` from `image`; the answer has bit i set when the
// i-th pointer slot of the table was set in the image.
u32 fields_from_image(const SaveField* table, i32 n, const u8* image, void* record);
// Floats that were no finite number (NaN, an infinity) or beyond their
// field's limit, counted over every image read since the last reset: a
// section's load resets it before its records and fails when any came, so
// that no such number reaches the world, whichever of the section's reads
// took it.
void reset_bad_floats();
i32 bad_floats();

// The moment a saved game's program-clock times are measured against: while
// the game stands (stopped by the player or a menu) the moment it stopped,
// else now. A load reads every time against the one moment it began at
// (begin_clock_load) and, when the loaded game stands, makes that moment
// its stop (end_clock_load): a save made before the world moves again
// writes the ages it read.
u32 save_clock_now();
void begin_clock_load();
void end_clock_load();

template <size_t N>
void to_image(const SaveField (&table)[N], const void* record, u8* image) {
    fields_to_image(table, i32(N), record, image);
}
template <size_t N>
u32 from_image(const SaveField (&table)[N], const u8* image, void* record) {
    return fields_from_image(table, i32(N), image, record);
}

namespace save_fields_detail {
template <class T>
using Element = std::remove_all_extents_t<T>;
}

// A number or an array of numbers: `T::m` at image offset `at`.
#define SAVE_FIELD(at, T, m)                                                                         \
    SaveField {                                                                                      \
        (at), i32(sizeof(save_fields_detail::Element<decltype(T::m)>)),                              \
            i32(sizeof(T::m) / sizeof(save_fields_detail::Element<decltype(T::m)>)), offsetof(T, m), \
            i32(sizeof(save_fields_detail::Element<decltype(T::m)>)), SaveField::VALUE, nullptr, 0,  \
            std::is_floating_point_v<save_fields_detail::Element<decltype(T::m)>>                    \
    }
// A 32-bit time of the program's millisecond clock, which a new run does not
// share: it travels as its age at the save and comes back as that age before
// the loading run's clock (0, "never", stays 0).
#define SAVE_CLOCK(at, T, m) \
    SaveField { (at), 4, 1, offsetof(T, m), 4, SaveField::CLOCK }
#define SAVE_PACKED_CLOCK(T, m) SAVE_CLOCK(i32(offsetof(T, m)), T, m)
// A 32-bit time of the game-time clock (`Sys::game_time_ms`, which stands
// while the game stands): it travels as its age at the save in the form of
// SAVE_CLOCK, and comes back as that age before the loaded game's clock,
// which the game's speed state brings back before any such time is read.
#define SAVE_GAME_CLOCK(at, T, m) \
    SaveField { (at), 4, 1, offsetof(T, m), 4, SaveField::GAME_CLOCK }
#define SAVE_PACKED_GAME_CLOCK(T, m) SAVE_GAME_CLOCK(i32(offsetof(T, m)), T, m)
// A 32-bit time of the frame tick clock (`Sys::last_tick_time`), which a
// new run does not share either: it travels as its plain age at the save.
#define SAVE_TICKS(at, T, m) \
    SaveField { (at), 4, 1, offsetof(T, m), 4, SaveField::TICKS }
// A pointer (or an array of pointers) written as presence flags.
#define SAVE_POINTER(at, T, m)                                                                            \
    SaveField {                                                                                           \
        (at), 4, i32(sizeof(T::m) / sizeof(save_fields_detail::Element<decltype(T::m)>)), offsetof(T, m), \
            i32(sizeof(void*)), SaveField::POINTER                                                        \
    }
// A record or an array of records `T::m`, each element the image of
// `table` (`bytes` long, which `fields_fit` checks of the table itself).
#define SAVE_RECORDS(at, T, m, table, bytes)                                                                    \
    SaveField {                                                                                                 \
        (at), (bytes), i32(sizeof(T::m) / sizeof(save_fields_detail::Element<decltype(T::m)>)), offsetof(T, m), \
            i32(sizeof(save_fields_detail::Element<decltype(T::m)>)), SaveField::RECORD, (table),               \
            i32(std::size(table))                                                                               \
    }
// A pointer slot of the image that our record does not hold (written 0).
#define SAVE_SLOT(at) \
    SaveField { (at), 4, 1, 0, 0, SaveField::ZERO }
// `n` bytes of the image that are written 0 and not read.
#define SAVE_ZERO(at, n) \
    SaveField { (at), 1, (n), 0, 0, SaveField::ZERO }
// A field of a packed record that is its own image: image offset and
// record offset are one.
#define SAVE_PACKED(T, m) SAVE_FIELD(i32(offsetof(T, m)), T, m)

// A 4-byte field whose bits a file may fill with anything (a slot that held
// a reference), which its reader mends: a float there is not checked.
#define SAVE_UNCHECKED(at, T, m) \
    SaveField { (at), 4, 1, offsetof(T, m), 4, SaveField::VALUE }
// A float field no further than `limit` from 0.
#define SAVE_BOUNDED(at, T, m, limit)                                                                                  \
    SaveField {                                                                                                        \
        (at), 4, 1, offsetof(T, m), 4, SaveField::VALUE, nullptr, 0, std::is_floating_point_v<decltype(T::m)>, (limit) \
    }

// One record's block: its image through its table.
template <i32 Bytes, size_t N>
bool save_block(File& file, const SaveField (&table)[N], const void* record) {
    u8 image[Bytes];
    to_image(table, record, image);
    return file.write(image, Bytes);
}

// The record's fields from its block; nothing changes when the block cannot
// be read. `present` takes the table's pointer slots (see from_image);
// `image`, when given (`Bytes` long), keeps the block for the bytes the
// record does not hold.
template <i32 Bytes, size_t N>
bool load_block(File& file, const SaveField (&table)[N], void* record, u32* present = nullptr, u8* image = nullptr) {
    u8 own[Bytes];
    u8* b = image ? image : own;
    if (!file.read_whole(b, Bytes)) return false;
    const u32 bits = from_image(table, b, record);
    if (present) *present = bits;
    return true;
}
