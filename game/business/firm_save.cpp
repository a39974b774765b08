// How a restaurant is saved with the game: the building's part, then the
// firm's flat record as one 14919-byte block, its nine id lists and, while a
// restaurant script is attached, the script's name. The record is a packed
// plain struct of the saved layout, so it is written as it stands; its
// script slot is only a presence flag and its playing group a run-time
// value, which a load clears.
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
