// A firm's hired performance groups: hiring and dismissing them, their
// per-tick show step while the restaurant is open, the show sound of the
// group nearest the camera, their fees in the day close and the cap their
// ratings put on the performance rating.
#include <algorithm>

#include "engine/audio/sound3d.h"
#include "game/business/firm.h"
#include "game/interior/item_stage.h"
#include "game/res/perform_group_res.h"

namespace {

// The cap takes the ratings of at most this many groups.
constexpr i32 kMaxCappedGroups = 32;

}  // namespace

// When the array hands back id 0 no group was made: nothing is listed and the caller gets the 0.
i16 Firm::add_perform_group(i32 group_type) {
    const i16 group_id = i16(perform_group_array.add(group_type, id));
    if (group_id) perform_groups.append(&group_id);
    return group_id;
}

// The order matters: the owed fee is booked and the stage released while the group still exists,
// and the cap is taken after the list entry is gone because performance_cap walks that list. An
// index without a group changes nothing.
void Firm::remove_perform_group(i32 i) {
    const i16 group_id = get_perform_group_id(i);
    if (!group_id) return;
    pay_performance_group(group_id);
    if (PerformGroup* g = perform_group_array.get(group_id))
        if (ItemStage* stage = g->get_stage()) stage->release_perform_group();
    perform_group_array.del(group_id);
    perform_groups.remove(i);
    cap_performance_rating();
}

// Positions count from 1; one outside the list gives 0, which the callers take as no group.
i16 Firm::get_perform_group_id(i32 i) const {
    const void* entry = i >= 1 && i <= perform_groups.count ? perform_groups.get(i) : nullptr;
    return entry ? *static_cast<const i16*>(entry) : 0;
}

PerformGroup* Firm::get_perform_group(i32 i) const { return perform_group_array.get(get_perform_group_id(i)); }

bool Firm::has_perform_group_of(i32 group_row) const {
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (const PerformGroup* g = get_perform_group(i); g && g->group_type == group_row) return true;
    return false;
}

void Firm::process_perform_groups() {
    const bool open = open_state == FIRM_OPEN || open_state == FIRM_LAST_CUSTOMERS;
    i32 performing = 0;
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (PerformGroup* g = get_perform_group(i)) {
            if (open) {
                g->process();
                ++performing;
            } else {
                g->lights_off();
            }
        }
    // The sounding group is dropped when its id no longer resolves, the firm is not open, or its
    // sound has ended or is not needed. playing_group is then 0, so a later choice starts afresh.
    PerformGroup* playing = perform_group_array.get(playing_group);
    if (playing && (!open || !playing->needs_sound() || !playing->is_sound_playing())) {
        playing->stop_sound();
        playing = nullptr;
    }
    if (!playing) playing_group = 0;
    if (!open || !performing) return;
    PerformGroup* nearest = nearest_sounding_group();
    if (!nearest) return;
    if (nearest == playing) {
        if (!nearest->is_sound_playing()) nearest->start_sound();
        return;
    }
    // One group of the firm sounds at a time: the old sound stops before that of the group now
    // nearest starts.
    if (playing) playing->stop_sound();
    nearest->start_sound();
    playing_group = nearest->id;
}

PerformGroup* Firm::nearest_sounding_group() const {
    // The listener stands where the camera stands; without it no sound plays.
    const SoundListener* listener = sound3d.listener;
    if (!listener) return nullptr;
    PerformGroup* nearest = nullptr;
    float best = 0;
    for (i32 i = 1; i <= perform_groups.count; ++i) {
        PerformGroup* g = get_perform_group(i);
        D3DVECTOR at;
        if (!g || !g->needs_sound() || !g->get_stage_position(&at)) continue;
        const float dx = at.x - listener->position.x, dy = at.y - listener->position.y,
                    dz = at.z - listener->position.z;
        // Squared distances order the groups as true ones would, so no root is taken. On a tie the
        // group listed first stays.
        const float d = dx * dx + dy * dy + dz * dz;
        if (!nearest || d < best) nearest = g, best = d;
    }
    return nearest;
}

float Firm::sum_performance_fees() const {
    float total = 0;
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (const PerformGroup* g = get_perform_group(i)) total += g->fee;
    return total;
}

// Clearing the accrued fee after booking keeps a second call from charging it twice. A group whose
// fee is 0 books nothing.
void Firm::pay_performance_group(i16 group_id) {
    PerformGroup* g = perform_group_array.get(group_id);
    if (!g || g->fee == 0 || g->accrued_fee == 0) return;
    book_expense(FINANCE_PERFORMANCES, g->accrued_fee);
    g->accrued_fee = 0;
}

// The limit counts ratings gathered, not list entries: a group that is gone or whose type has no
// row takes no place in the array. Without ratings the cap is 0.
float Firm::performance_cap() const {
    float ratings[kMaxCappedGroups];
    i32 n = 0;
    for (i32 i = 1; i <= perform_groups.count && n < kMaxCappedGroups; ++i)
        if (const PerformGroup* g = get_perform_group(i))
            if (const PerfGroup* row = perform_group_res.get_group(g->group_type)) ratings[n++] = row->rating;
    return combine_group_ratings(ratings, n);
}
