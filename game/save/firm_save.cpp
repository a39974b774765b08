// How a restaurant is saved with the game: the building's part, then the
// firm's flat record as one 14919-byte block through its field table, its
// nine id lists and, while a restaurant script is attached, the script's
// name. The visit counts and the visitor accumulator live beside the record
// in memory; the record keeps a copy of them in bytes its layout leaves
// unused, so a loaded restaurant counts on from where it stood and sends its
// next guests when the saved one would have. The repeat ratio is made again
// from them.
#include <algorithm>
#include <cstring>

#include "engine/base/file.h"
#include "game/business/firm.h"
#include "game/save/business_tables.h"

using business_tables::kFirm;
using business_tables::kFirmBytes;

namespace {

// A script name and its terminator take at most this many bytes.
constexpr i32 kMaxScriptName = 17;

// The repeat orders are a 16-bit count in the saved layout.
void copy_visit_counts_in(FirmRecord& r, const Firm::VisitCounts& v, float accumulator) {
    r.saved_customers = v.customers;
    r.saved_takings = v.takings;
    r.saved_visitor_accumulator = accumulator;
    r.saved_dishes_asked = v.dishes_asked;
    r.saved_beverages_asked = v.beverages_asked;
    r.saved_served = v.served;
    r.saved_repeat_orders = i16(std::clamp(v.repeat_orders, 0, 0x7FFF));
}

void copy_visit_counts_out(const FirmRecord& r, Firm::VisitCounts* v, float* accumulator) {
    v->customers = r.saved_customers;
    v->takings = r.saved_takings;
    *accumulator = r.saved_visitor_accumulator;
    v->dishes_asked = r.saved_dishes_asked;
    v->beverages_asked = r.saved_beverages_asked;
    v->served = r.saved_served;
    v->repeat_orders = r.saved_repeat_orders;
}

}  // namespace

DynArray* Firm::saved_list(i32 n) {
    DynArray* lists[kSavedLists] = {&floors,   &units,      &rooms,    &customer_orders, &kitchen_orders,
                                    &opinions, &food_lifts, &messages, &perform_groups};
    return n >= 0 && n < kSavedLists ? lists[n] : nullptr;
}

i32 Firm::save(File& file) {
    if (!Building::save(file)) return 0;
    copy_visit_counts_in(*this, visit_counts, visitor_accumulator);
    if (!save_block<kFirmBytes>(file, kFirm, static_cast<FirmRecord*>(this))) return 0;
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
    if (!load_block<kFirmBytes>(file, kFirm, static_cast<FirmRecord*>(this))) return 0;
    copy_visit_counts_out(*this, &visit_counts, &visitor_accumulator);
    update_repeat_ratio();
    for (i32 n = 0; n < kSavedLists; ++n)
        if (!saved_list(n)->read_file(file)) return 0;
    mark_staff_list_stale();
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
