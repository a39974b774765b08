// Stages, their props and the hired performance groups (see item_stage.h).
#include "game/business/people_hooks.h"
#include "game/interior/item_stage.h"

#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/city/occupier_array.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/res/cell_turn.h"
#include "game/res/furni_res.h"
#include "game/res/item_res.h"
#include "game/res/perform_group_res.h"

namespace {

// A performer stands on a unit's 2 x 2 cells.
constexpr i32 kPerformerCells = 2;
constexpr float kMinutesPerHour = 60.0f;
// A show runs at least this long.
constexpr float kShortestShow = 60.0f;
// Charges are made an hour apart; each charges the fee times this.
constexpr float kFeeFactor = 30.0f;
// Steps the stage lights take to come on or go down.
constexpr i32 kLightSteps = 10;
// Full alpha and brightness: the level the lights rise to, and the alpha a stage must have before
// its lights are touched.
constexpr u8 kFull = 255;

const PerfGroup* group_row(i32 row) { return perform_group_res.get_group(row); }

}  // namespace

// ---- the stage

PerformGroup* ItemStage::get_perform_group() const { return perform_group_array.get(group); }

void ItemStage::assign_perform_group(i32 group_id) {
    PerformGroup* g = perform_group_array.get(group_id);
    if (!g) return;
    // The old group leaves before the new one is tested, so a group that does not suit the stage
    // leaves it empty.
    if (group) release_perform_group();
    if (!FurniRes::matches_perform_group(info, g->group_type)) return;
    // Must be set before place_group_items, which finds the group through this id.
    group = group_id;
    g->set_stage(id);
    place_group_items(false);
}

void ItemStage::release_perform_group() {
    PerformGroup* g = get_perform_group();
    if (!g) {
        group = 0;
        return;
    }
    remove_group_items(false);
    g->release_stage();
    group = 0;
}

void ItemStage::get_centre(i32* x, i32* y) const {
    const ItemInfo* def = get_info();
    const i32 w = def ? def->width : 1, d = def ? def->depth : 1;
    // Quarter turns swap width and depth, and the rounding changes sides so that the same grid
    // corner is meant in each direction. A stage 5 wide and 3 deep has it at (2, 1) from x1, y1 in
    // direction 0, (2, 2) in 2, (3, 2) in 4 and (1, 3) in 6.
    switch (direction) {
    case 2:
        *x = x1 + d - d / 2;
        *y = y1 + w / 2;
        break;
    case 4:
        *x = x1 + w - w / 2;
        *y = y1 + d - d / 2;
        break;
    case 6:
        *x = x1 + d / 2;
        *y = y1 + w - w / 2;
        break;
    default:
        *x = x1 + w / 2;
        *y = y1 + d / 2;
        break;
    }
}

void ItemStage::get_performer_spot(i32 row, i32* x, i32* y, i32* z, i32* dir) const {
    const PerfGroupUnit* u = perform_group_res.get_unit(row);
    const ItemInfo* def = get_info();
    // A missing row counts as zero offsets, which puts the performer at the centre.
    const i32 ox = u ? u->x : 0, oy = u ? u->y : 0, oz = u ? u->z : 0, od = u ? u->direction : 0;
    i32 cx = 0, cy = 0;
    get_centre(&cx, &cy);
    *dir = (direction + od) % 8;
    // The offset turns with the stage alone. A performer's own direction does not matter here,
    // because its cells form a square.
    const CellOffset at = turn_cell_offset(direction, ox, oy, kPerformerCells, kPerformerCells);
    *x = cx + at.x;
    *y = cy + at.y;
    *z = (def ? def->top_height : 0) + oz;
}

void ItemStage::get_item_spot(i32 row, i32* x, i32* y, i32* z, i32* dir) const {
    const PerfGroupItem* p = perform_group_res.get_item(row);
    const ItemInfo* def = get_info();
    const ItemInfo* prop = item_res.get_info(p ? p->item : 0);
    const i32 ox = p ? p->x : 0, oy = p ? p->y : 0, oz = p ? p->z : 0, od = p ? p->direction : 0;
    i32 cx = 0, cy = 0;
    get_centre(&cx, &cy);
    // Directions wrap at 8: a stage turned to 6 with a prop turned by 4 gives 2.
    const i32 r = (direction + od) % 8;
    // Unlike a performer, a prop may be oblong, so its sides are taken for its final direction
    // before the offset is turned.
    const i32 w = prop ? prop->get_width(r) : 1, h = prop ? prop->get_depth(r) : 1;
    *dir = r;
    const CellOffset at = turn_cell_offset(direction, ox, oy, w, h);
    *x = cx + at.x;
    *y = cy + at.y;
    *z = (def ? def->top_height : 0) + oz;
}

void ItemStage::place_group_items(bool no_fade) {
    const PerformGroup* g = get_perform_group();
    const PerfGroup* row = g ? group_row(g->group_type) : nullptr;
    Floor* on = floor_array.get(floor);
    if (!row || !on) return;
    const bool show = g->is_show_time();
    // Remembered so that process can tell whether the props on the stage already fit the clock.
    props_for_show = show;
    for (i32 n = row->props.count; n >= 1; --n) {
        const PerfGroupItem* p = PerfGRes::get_group_item(*row, n);
        if (!p || !(show ? p->in_show : p->outside_show)) continue;
        i32 x = 0, y = 0, z = 0, dir = 0;
        // The spot is looked up by the row's index in the whole prop table, not by n, which counts
        // only within this group.
        get_item_spot(p->index, &x, &y, &z, &dir);
        const i32 prop_id = on->add_item(p->item, dir, x, y, false, no_fade);
        // Only props that are perform items carry a link back to the stage; the others are known
        // through the props list alone.
        if (Item* prop = item_array.get(prop_id))
            if (ItemPerform* perform = prop->as_perform()) {
                perform->stage_id = id;
                perform->row = p->index;
            }
        id_list_append(props, prop_id);
    }
}

void ItemStage::remove_group_items(bool immediate) {
    Floor* on = floor_array.get(floor);
    for (i32 i = 1; i <= props.count; ++i) {
        const i32 prop_id = id_list_at(props, i);
        // A prop may already have gone by other means, so each id is looked up before its removal
        // is asked for.
        if (on && prop_id && item_array.get(prop_id)) on->remove_item_by_id(prop_id, false, immediate);
    }
    props.clear(false);
    props_for_show = false;
}

ItemStage* ItemPerform::get_stage() const {
    Item* item = item_array.get(stage_id);
    return item ? item->as_stage() : nullptr;
}

// ---- the group

void PerformGroup::init(i32 row, i16 firm_id) {
    group_type = i16(row);
    firm = firm_id;
    const PerfGroup* r = group_row(row);
    fee = r ? r->fee : 0;
    rating = r ? r->rating : 0;
    flags = 0;
    // The tuned start and duration are in hours: 19 and 3 give a show from minute 1140 to 1320,
    // before clamping.
    const float start = firm_tuning_float("PERFGP", "PSTART") * kMinutesPerHour;
    set_schedule(start, start + firm_tuning_float("PERFGP", "PDURAT") * kMinutesPerHour);
}

void PerformGroup::set_schedule(float start, float end) {
    if (start != -1) show_start = start;
    if (end != -1) show_end = end;
    // References to the fields, so each step below changes the schedule in place and works on the
    // result of the one before.
    float& s = show_start;
    float& e = show_end;
    // A latest closing before the earliest opening (02:00 against 06:00) is
    // the next day's, as the restaurants' opening hours read it.
    const float earliest = firm_constants.earliest_open, latest = firm_day_time(firm_constants.latest_close);
    // An end before the start collapses onto it, and the last step then makes the show an hour:
    // 1200 to 1100 ends as 1200 to 1260.
    if (s > e) e = s;
    // A show that starts too early is moved, not cut: with an earliest opening of 360, 300 to 420
    // becomes 360 to 480. Only what then passes the latest closing is lost.
    if (earliest > s) {
        e = earliest - s + e;
        s = earliest;
        if (e > latest) e = latest;
    }
    // A show that ends too late moves back by the excess: with a latest closing of 1500, 1440 to
    // 1560 becomes 1380 to 1500. The start stops at the earliest opening.
    if (e > latest) {
        s -= e - latest;
        e = latest;
        if (s < earliest) s = earliest;
    }
    if (e < s + kShortestShow) e = s + kShortestShow;
}

bool PerformGroup::is_show_time() const {
    // A show may run past midnight into the restaurants' long day.
    const float now = show_end > FIRM_DAY_MINUTES ? firm_day_time(game_clock.minute) : game_clock.minute;
    return show_start <= now && now <= show_end;
}

Firm* PerformGroup::get_firm() const { return occupier_array.get_firm(firm); }

ItemStage* PerformGroup::get_stage() const {
    Item* item = item_array.get(stage);
    return item ? item->as_stage() : nullptr;
}

void PerformGroup::set_stage(i32 stage_item) {
    Item* item = item_array.get(stage_item);
    const Floor* on = item ? floor_array.get(item->floor) : nullptr;
    // Anything but a stage on a floor of the group's own restaurant is refused silently, and the
    // earlier stage id stays.
    if (!item || !item->as_stage() || !on || on->get_firm() != get_firm()) return;
    stage = i16(stage_item);
}

// Takes away the performers and the sound only. The props belong to the stage, whose
// release_perform_group removes them before it calls this.
void PerformGroup::release_stage() {
    if (!stage) return;
    release_performers();
    stage = 0;
}

void PerformGroup::update_flags() {
    // A snapshot that charge, needs_sound and update_lights read instead of the clock, so it has
    // to be renewed before they run.
    flags = u8((is_show_time() ? FLAG_SHOW_TIME : 0) | (performers.count ? FLAG_PERFORMERS : 0));
}

void PerformGroup::charge() {
    if (!(flags & FLAG_SHOW_TIME)) return;
    // Day and minute both 0 mean that nothing was charged yet.
    const bool charged_before = last_charge_day != 0 || last_charge_minute != 0;
    // After a charge at minute 1140, minute 1199 charges nothing and 1200 charges again. The day
    // is compared too, because minutes repeat: yesterday's charge at 1140 must not hold back
    // today's.
    if (charged_before && last_charge_day == game_clock.day &&
        game_clock.minutes_since(last_charge_minute) < kMinutesPerHour)
        return;
    last_charge_day = game_clock.day;
    last_charge_minute = game_clock.minute;
    // The fee is only added up here; a fee of 10 adds 300 with each charge.
    accrued_fee += fee * kFeeFactor;
    if (Firm* f = get_firm()) f->calc_performance_rating(group_type);
}

void PerformGroup::process() {
    ItemStage* s = get_stage();
    // A group without a stage is neither charged nor given performers.
    if (!s) return;
    // Comes before charge, which goes by the show flag set here.
    update_flags();
    charge();
    // The props change only when they are not yet those of the clock's side
    // of the show, so that a show whose performers cannot come does not
    // place its props again every tick.
    const bool show = flags & FLAG_SHOW_TIME, playing = flags & FLAG_PERFORMERS;
    // Entered at each tick until performers have come, so spawning is tried again while the props
    // stay as they are.
    if (show && !playing) {
        if (!s->props_for_show) {
            s->remove_group_items(false);
            s->place_group_items(false);
        }
        people_hooks.spawn_performers(*this);
        // Spawning may have filled the performer list, so the flag is taken anew; otherwise it
        // would lag until the next tick.
        update_flags();
    } else if (!show && (playing || s->props_for_show)) {
        // The old props go first, since placing appends to the same list. By now the clock is
        // outside the show, so the other props are chosen.
        s->remove_group_items(false);
        s->place_group_items(false);
        remove_all_performers();
        update_flags();
    }
    // The lights follow the show hours, even when no performer could come.
    update_lights();
}

void PerformGroup::remove_all_performers() {
    // Runs from the last to the first, so that taking one out cannot shift those still to be
    // removed.
    for (i32 n = performers.count; n >= 1; --n) people_hooks.remove_performer(*this, n);
}

void PerformGroup::release_performers() {
    remove_all_performers();
    performers.clear(false);
    stop_sound();
}

// ---- the show sound

bool PerformGroup::get_stage_position(D3DVECTOR* out) const {
    const ItemStage* s = get_stage();
    const Actor* actor = s ? s->get_actor() : nullptr;
    if (!actor) return false;
    D3DMATRIX world;
    // Direct3D keeps the translation in the fourth row of a world matrix, so _41 to _43 are the
    // position.
    actor->get_world_matrix(&world);
    *out = D3DVECTOR{world._41, world._42, world._43};
    return true;
}

bool PerformGroup::needs_sound() const {
    const PerfGroup* row = group_row(group_type);
    const ItemStage* s = get_stage();
    // Sound 0 in the row means the group has none. The show flag is the one from the last
    // update_flags, not a fresh look at the clock.
    return row && row->sound && (flags & FLAG_SHOW_TIME) && s && s->get_actor();
}

// To be called when needs_sound holds: the stage is used without a test once a voice has started.
void PerformGroup::start_sound() {
    const PerfGroup* row = group_row(group_type);
    const SoundEntry* entry = row ? sound_res.entry(row->sound) : nullptr;
    if (!entry) return;
    D3DVECTOR at{0, 0, 0};
    get_stage_position(&at);
    sound_voice = sound_man.play_sound_effect(SoundEffect{entry->name, at.x, at.y, at.z});
    // Voices are numbered from 1, with 0 for none, hence the - 1. The owner lets is_sound_playing
    // recognise the voice as this group's.
    if (sound_voice) sound_man.voices[sound_voice - 1].owner = get_stage()->get_actor();
}

bool PerformGroup::is_sound_playing() {
    const ItemStage* s = get_stage();
    Actor* actor = s ? s->get_actor() : nullptr;
    const SoundVoice* v =
        sound_voice >= 1 && sound_voice <= SoundMan::kVoiceCount ? &sound_man.voices[sound_voice - 1] : nullptr;
    // The voice number alone proves nothing, as the voice may have been handed to another sound;
    // the owner must still be this stage's actor.
    if (v && actor && v->source && v->source->get_state() == SOUND_STATE_PLAYING && v->owner == actor) return true;
    // Forgotten at once, so that stop_sound cannot later release a voice that now plays for
    // someone else.
    sound_voice = 0;
    return false;
}

void PerformGroup::stop_sound() {
    if (sound_voice) sound_man.release_effect_voice(sound_voice);
    sound_voice = 0;
}

void PerformGroup::update_lights() {
    if (flags & FLAG_SHOW_TIME)
        lights_on();
    else
        lights_off();
}

void PerformGroup::lights_on() {
    const ItemStage* s = get_stage();
    Actor* actor = s ? s->get_actor() : nullptr;
    // A stage that is still partly transparent is left alone, so the lights do not override its
    // alpha; update_lights tries again at the next process.
    if (!actor || s->alpha < kFull) return;
    actor->enable_brightness(1, kLightSteps);
    actor->set_brightness(kFull);
    actor->enable_alpha(1, kLightSteps);
    actor->set_alpha(kFull);
}

void PerformGroup::lights_off() {
    const ItemStage* s = get_stage();
    Actor* actor = s ? s->get_actor() : nullptr;
    if (!actor || s->alpha < kFull) return;
    actor->enable_brightness(0, kLightSteps);
    actor->enable_alpha(0, kLightSteps);
}

// ---- the array

i32 PerformGroupArray::add(i32 row, i16 occupier_id) {
    // Checked before anything is made, so a refused hire leaves no group behind.
    if (!occupier_array.get_firm(occupier_id)) return 0;
    PerformGroup* g = mem_new<PerformGroup>();
    g->init(row, occupier_id);
    // The array holds pointers, so the address of the pointer is passed; the group itself stays
    // where it is when the array grows.
    const i32 id = array.add(&g);
    g->id = i16(id);
    return id;
}

PerformGroup* PerformGroupArray::get(i32 id) const {
    // Ids start at 1, so the 0 of a stage without a group ends here as null.
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<PerformGroup**>(slot) : nullptr;
}

void PerformGroupArray::del(i32 id) {
    PerformGroup* g = get(id);
    if (!g) return;
    // Must come before the memory is freed, as the removal hook is given the group itself. The
    // sound stops here too.
    g->release_performers();
    mem_delete(g);
    array.remove(id);
}

void PerformGroupArray::clear() {
    // Each group goes through del, so its performers and sound are released before the slots are
    // dropped.
    for (i32 id = array.count; id >= 1; --id) del(id);
    array.clear(true);
}
