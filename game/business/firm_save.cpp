// How a restaurant is saved with the game: the building's part, then the
// firm's flat record as one 14919-byte block, its nine id lists and, while a
// restaurant script is attached, the script's name. The record is a packed
// plain struct of the saved layout, so it is written as it stands; its
// script slot is only a presence flag and its playing group a run-time
// value, which a load clears. The visit counts kept beside the record ride
// in its unused bytes.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "game/business/firm.h"

namespace {

constexpr i32 kScriptSlot = 14910;
constexpr i32 kPlayingGroupSlot = 14915;
// A script name and its terminator take at most this many bytes.
constexpr i32 kMaxScriptName = 17;

static_assert(offsetof(FirmRecord, script_handle) == kScriptSlot, "the script slot of the saved record");
static_assert(offsetof(FirmRecord, playing_group) == kPlayingGroupSlot, "the run-time slot of the saved record");

// The visit counts and the visitor accumulator live beside the record
// in memory; the image keeps them in bytes its layout leaves unused, so a
// loaded restaurant counts on from where it stood and sends its next guests
// when the saved one would have. The repeat ratio is made again from them.
constexpr i32 kCustomersAt = i32(offsetof(FirmRecord, reserved_11));
constexpr i32 kTakingsAt = kCustomersAt + 4;
constexpr i32 kAccumulatorAt = i32(offsetof(FirmRecord, reserved_146));
constexpr i32 kDishesAskedAt = i32(offsetof(FirmRecord, reserved_201));
constexpr i32 kBeveragesAskedAt = kDishesAskedAt + 4;
constexpr i32 kServedAt = kDishesAskedAt + 8;
// The repeat orders are a 16-bit count in the saved layout.
constexpr i32 kRepeatOrdersAt = i32(offsetof(FirmRecord, reserved_215));

static_assert(sizeof(FirmRecord::reserved_11) == 8 && sizeof(FirmRecord::reserved_146) == 4 &&
                  sizeof(FirmRecord::reserved_201) == 12 && sizeof(FirmRecord::reserved_215) == 2,
              "the unused bytes that hold the visit counts");

void put_visit_counts(u8* b, const Firm::VisitCounts& v, float accumulator) {
    put32(b + kCustomersAt, u32(v.customers));
    put_f32(b + kTakingsAt, v.takings);
    put_f32(b + kAccumulatorAt, accumulator);
    put32(b + kDishesAskedAt, u32(v.dishes_asked));
    put32(b + kBeveragesAskedAt, u32(v.beverages_asked));
    put32(b + kServedAt, u32(v.served));
    put16(b + kRepeatOrdersAt, u16(std::clamp(v.repeat_orders, 0, 0x7FFF)));
}

void get_visit_counts(const u8* b, Firm::VisitCounts* v, float* accumulator) {
    v->customers = i32(get32(b + kCustomersAt));
    v->takings = get_f32(b + kTakingsAt);
    *accumulator = get_f32(b + kAccumulatorAt);
    v->dishes_asked = i32(get32(b + kDishesAskedAt));
    v->beverages_asked = i32(get32(b + kBeveragesAskedAt));
    v->served = i32(get32(b + kServedAt));
    v->repeat_orders = i16(get16(b + kRepeatOrdersAt));
}

}  // namespace

DynArray* Firm::saved_list(i32 n) {
    DynArray* lists[kSavedLists] = {&floors,   &units,      &rooms,    &customer_orders, &kitchen_orders,
                                    &opinions, &food_lifts, &messages, &perform_groups};
    return n >= 0 && n < kSavedLists ? lists[n] : nullptr;
}

i32 Firm::save(File& file) {
    if (!Building::save(file)) return 0;
    u8 b[sizeof(FirmRecord)];
    std::memcpy(b, static_cast<const FirmRecord*>(this), sizeof b);
    put32(b + kScriptSlot, script_handle ? 1 : 0);
    put_visit_counts(b, visit_counts, visitor_accumulator);
    if (!file.write(b, i32(sizeof b))) return 0;
    for (i32 n = 0; n < kSavedLists; ++n)
        if (!saved_list(n)->write_file(file)) return 0;
    if (restaurant_script) {
        const char* script_name = get_script_name();
        const i32 length = i32(std::strlen(script_name)) + 1;
        if (!file.write_long(length) || !file.write(script_name, length)) return 0;
    }
    return 1;
}

i32 Firm::load(File& file) {
    if (!Building::load(file)) return 0;
    u8 b[sizeof(FirmRecord)];
    if (!file.read_whole(b, i32(sizeof b))) return 0;
    std::memcpy(static_cast<FirmRecord*>(this), b, sizeof b);
    get_visit_counts(b, &visit_counts, &visitor_accumulator);
    update_repeat_ratio();
    for (i32 n = 0; n < kSavedLists; ++n)
        if (!saved_list(n)->read_file(file)) return 0;
    if (script_handle) {
        script_handle = 0;
        if (file.size() - file.tell() < 4) return 0;
        const i32 length = file.read_long();
        char name_buffer[kMaxScriptName];
        if (length < 1 || length > kMaxScriptName || !file.read_whole(name_buffer, length)) return 0;
        // The name must end at its terminator: a damaged one is no name.
        if (name_buffer[length - 1] != 0) return 0;
        // Attached again by its name; the record already holds what it wrote.
        attach_script(name_buffer, false);
    }
    playing_group = 0;
    return 1;
}
