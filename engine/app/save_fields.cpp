/*
 * Moves records to and from their saved images by walking a SaveField table row by row and element
 * by element, calling itself for nested records. Times change form on the way: a save writes them
 * as ages against the clock of their kind, and a load subtracts those ages from that clock again.
 * Two values outlive a call, the count of bad floats and the moment of the load, so a load's reads
 * belong between begin_clock_load and end_clock_load, and the count must be reset before the reads
 * it is to judge.
 */
#include "engine/app/save_fields.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/misc.h"

namespace {

// A clock time's age and back; 0 means "never" both ways. A time is written
// as its age plus one, so that a time taken in the very millisecond of the
// save (age 0) stays apart from "never". A time one
// millisecond ahead of the clock, whose written form would wrap to 0, keeps
// the largest age instead.
u32 clock_age(u32 time, u32 now) {
    if (time == 0) return 0;
    // Unsigned subtraction holds across a wrap of the clock: time 0xFFFFFFF0 at now 0x10 gives
    // 0x20, an age of 32, written as 33.
    const u32 age = now - time;
    return age == UINT32_MAX ? age : age + 1;
}
// Takes off the one that clock_age added: a time 500 ms old is written 501, and a load at 9000
// turns it into 8500.
u32 clock_time(u32 age, u32 now) { return age == 0 ? 0 : now - (age - 1); }

// Floats read since the last reset that were no number or out of bounds.
i32 bad_float_count = 0;

// The moment of the load under way (0 when none).
u32 load_moment = 0;

// Outside a begin/end pair each call reads the running clock, so fields read then may be measured
// against different moments.
u32 load_clock_now() { return load_moment ? load_moment : misc.get_time_ms(); }

}  // namespace

// Both tests count: `running` also starts at 0 with no stop moment recorded, and then the current
// clock serves.
u32 save_clock_now() { return !sys.running && sys.paused_at_ms ? sys.paused_at_ms : misc.get_time_ms(); }

void begin_clock_load() {
    load_moment = misc.get_time_ms();
    // 0 is "no load under way".
    if (!load_moment) load_moment = 1;
}

void end_clock_load() {
    // `sys.running` must already hold the loaded game's state here. With the load moment 9000 kept
    // as the stop, a time read back as 8500 is saved again with age 500, however long the game
    // stands.
    if (load_moment && !sys.running) sys.paused_at_ms = load_moment;
    load_moment = 0;
}

void fields_to_image(const SaveField* table, i32 n, const void* record, u8* image) {
    const u8* from = static_cast<const u8*>(record);
    for (i32 i = 0; i < n; ++i) {
        const SaveField& f = table[i];
        for (i32 e = 0; e < f.count; ++e) {
            // The two sides step differently: the third pointer of an array lies 8 bytes into its
            // run in the image, but 16 bytes into a 64-bit record's array.
            u8* to = image + f.at + e * f.width;
            const u8* field = from + f.member + size_t(e) * size_t(f.stride);
            switch (f.kind) {
            case SaveField::ZERO: std::memset(to, 0, size_t(f.width)); break;
            case SaveField::RECORD: fields_to_image(f.sub, f.sub_count, field, to); break;
            case SaveField::POINTER: {
                void* pointer = nullptr;
                std::memcpy(&pointer, field, sizeof pointer);
                put32(to, pointer ? 1 : 0);
                break;
            }
            case SaveField::CLOCK: {
                u32 v;
                std::memcpy(&v, field, 4);
                put32(to, clock_age(v, save_clock_now()));
                break;
            }
            case SaveField::GAME_CLOCK: {
                u32 v;
                std::memcpy(&v, field, 4);
                put32(to, clock_age(v, sys.game_time_ms));
                break;
            }
            case SaveField::TICKS: {
                u32 v;
                std::memcpy(&v, field, 4);
                // No value stands for "never" in this kind: a time equal to the last tick is
                // written 0 and comes back as the loading run's last tick.
                put32(to, sys.last_tick_time - v);
                break;
            }
            case SaveField::VALUE:
                if (f.width == 1) {
                    *to = *field;
                } else if (f.width == 2) {
                    u16 v;
                    std::memcpy(&v, field, 2);
                    put16(to, v);
                } else {
                    u32 v;
                    std::memcpy(&v, field, 4);
                    put32(to, v);
                }
                break;
            }
        }
    }
}

u32 fields_from_image(const SaveField* table, i32 n, const u8* image, void* record) {
    u8* into = static_cast<u8*>(record);
    u32 present = 0;
    i32 bit = 0;
    for (i32 i = 0; i < n; ++i) {
        const SaveField& f = table[i];
        for (i32 e = 0; e < f.count; ++e) {
            const u8* from = image + f.at + e * f.width;
            u8* field = into + f.member + size_t(e) * size_t(f.stride);
            switch (f.kind) {
            case SaveField::ZERO: break;
            // Records inside records hold no pointer slots.
            case SaveField::RECORD: fields_from_image(f.sub, f.sub_count, from, field); break;
            case SaveField::POINTER:
                // Bits count elements, not table rows: one pointer followed by an array of three
                // fills bits 0 to 3. Slots past the 32nd get no bit, and the test also keeps the
                // shift within the width of u32.
                if (get32(from) != 0 && bit < 32) present |= 1u << bit;
                ++bit;
                break;
            case SaveField::CLOCK: {
                const u32 v = clock_time(get32(from), load_clock_now());
                std::memcpy(field, &v, 4);
                break;
            }
            case SaveField::GAME_CLOCK: {
                const u32 v = clock_time(get32(from), sys.game_time_ms);
                std::memcpy(field, &v, 4);
                break;
            }
            case SaveField::TICKS: {
                const u32 v = sys.last_tick_time - get32(from);
                std::memcpy(field, &v, 4);
                break;
            }
            case SaveField::VALUE:
                if (f.width == 1) {
                    *field = *from;
                } else if (f.width == 2) {
                    const u16 v = get16(from);
                    std::memcpy(field, &v, 2);
                } else {
                    const u32 v = get32(from);
                    std::memcpy(field, &v, 4);
                    if (f.real) {
                        float number;
                        std::memcpy(&number, &v, 4);
                        // The number is already stored in the record; this only counts it, so the
                        // caller has to ask bad_floats(). The finite test is needed beside the
                        // limit because comparing a NaN with the limit is false. A value exactly
                        // at the limit passes.
                        if (!std::isfinite(number) || (f.limit > 0 && std::fabs(number) > f.limit)) ++bad_float_count;
                    }
                }
                break;
            }
        }
    }
    return present;
}

void reset_bad_floats() { bad_float_count = 0; }

i32 bad_floats() { return bad_float_count; }
