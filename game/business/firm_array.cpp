/*
 * Resolves 1-based list entries to firms through the occupier array and drives them through ticks,
 * days, months and years. The tick spreads its load with a cursor that lasts between calls, while
 * the calendar steps walk the whole list in one call.
 */
#include "game/business/firm_array.h"

#include "game/business/firm.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"

i16 FirmArray::get_id(i32 i) const {
    const void* p = i >= 1 && i <= firms.count ? firms.get(i) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

Firm* FirmArray::get(i32 i) const {
    Occupier* o = occupier_array.get_occupier(get_id(i));
    return o ? o->as_firm() : nullptr;
}

void FirmArray::remove(i16 occupier_id) {
    for (i32 i = firms.count; i >= 1; --i)
        if (get_id(i) == occupier_id) {
            firms.remove(i);
            return;
        }
}

void FirmArray::process() {
    if (firms.count == 0) return;
    Firm* shown = game_views.shown_firm();
    bool shown_done = false;
    // The second limit keeps a short list from going round twice: 3 firms get 3 steps, not 50.
    for (i32 done = 0; done < kMaxFirmsPerTick && done < firms.count; ++done) {
        // Checked before each use, because the list may have shrunk since the cursor last moved.
        if (cursor < 1 || cursor > firms.count) cursor = 1;
        if (Firm* f = get(cursor)) {
            f->process(false);
            if (f == shown) shown_done = true;
        }
        ++cursor;
    }
    if (shown && !shown_done) shown->process(false);
    // Once for every franchise and company, not once per firm of each.
    Firm::share_all_tick_averages();
}

void FirmArray::next_day(i32 days) {
    for (i32 i = firms.count; i >= 1; --i)
        if (Firm* f = get(i)) f->next_day(days);
}

void FirmArray::next_month() {
    for (i32 i = firms.count; i >= 1; --i)
        if (Firm* f = get(i)) f->next_month();
}

void FirmArray::next_year() {
    for (i32 i = firms.count; i >= 1; --i)
        if (Firm* f = get(i)) f->next_year();
}
