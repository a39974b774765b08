// The unit array and factory, and the per-tick step of one unit. The step's
// order is fixed: the pose swapped in for the last frame goes back, the room
// is brought up to date and a waiting order is issued again; then the
// class's upkeep, its default task, the task's own step, the order engine;
// last the props fade, the body leans and the class picks the pose to draw.
// A unit that marks itself removed in any step takes no further step.
#include "game/units/unit_array.h"

#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/record_pool.h"
#include "game/state/game_clock.h"
#include "game/res/unit_constants.h"
#include "game/units/unit_classes.h"

namespace {

// Freed ids wait for the reuse delay in game days.
i32 unit_array_clock() { return game_clock.day; }

template <class T>
Unit* make() {
    return mem_new<T>();
}

// Guests come and go all day: a customer's block goes back to this pool
// and the next guest is made in it. It lives for the whole process, since
// units may go from destructors at exit after this file's statics.
RecordPool& customer_blocks() {
    static RecordPool* the_pool = new RecordPool(i32(sizeof(UnitCustomer)));
    return *the_pool;
}

// A kept block is filled as a new block of the tracked heap is, so that a
// guest made in it starts exactly as one made in a new block.
template <>
Unit* make<UnitCustomer>() {
    void* block = customer_blocks().take();
    std::memset(block, Mem::kNewBlockFill, sizeof(UnitCustomer));
    return new (block) UnitCustomer();
}

void destroy(Unit* unit) {
    if (UnitCustomer* customer = unit->as_customer()) {
        customer->~UnitCustomer();
        customer_blocks().give_back(customer);
        return;
    }
    mem_delete(unit);
}

}  // namespace

UnitArray::UnitArray() {
    units.init(i32(sizeof(Unit*)), kGrowStep, kReuseDelay, 0);
    units.set_clock_func(unit_array_clock);
    scratch_a.init(4, kScratchGrow, 0);
    scratch_b.init(4, kScratchGrow, 0);
    scratch_c.init(2, kScratchGrow, 0);
    scratch_d.init(2, kScratchGrow, 0);
}

UnitArray::~UnitArray() { clear(); }

Unit* UnitArray::create_unit(i16 type) {
    switch (type) {
    case UNIT_CUSTOMER: return make<UnitCustomer>();
    case UNIT_CHEF: return make<UnitChef>();
    case UNIT_CAPTAIN: return make<UnitCaptain>();
    case UNIT_SERVER: return make<UnitServer>();
    case UNIT_PORTER: return make<UnitPorter>();
    case UNIT_RECEPT: return make<UnitRecept>();
    case UNIT_PLAYER:
    case UNIT_PLAYER_UNIQUE: return make<UnitPlayer>();
    case UNIT_PERFORM: return make<UnitPerform>();
    default: return nullptr;
    }
}

i16 UnitArray::add_unit(i16 type) {
    if (live >= kMaxUnits) return 0;
    Unit* unit = create_unit(type);
    if (!unit) return 0;
    const i32 slot = units.add(&unit);
    unit->id = u16(slot);
    unit->unit_type = type;
    ++live;
    if (unit->as_staff()) ++staff_stamp_;
    return i16(slot);
}

i32 UnitArray::add_loaded(Unit* unit) {
    ++live;
    if (unit->as_staff()) ++staff_stamp_;
    return units.add(&unit);
}

void UnitArray::del_unit(i16 id) {
    Unit* unit = get(id);
    if (!unit) return;
    unit->deinit();
    destroy(unit);
    units.remove(id);
    --live;
}

void UnitArray::clear() {
    scratch_a.clear(false);
    scratch_b.clear(false);
    scratch_c.clear(false);
    scratch_d.clear(false);
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = get(i);
        if (!unit) continue;
        unit->deinit();
        destroy(unit);
    }
    units.clear(false);
    live = 0;
    ++staff_stamp_;
    chef_recipes.release();
}

Unit* UnitArray::get(i32 id) const {
    if (id < 1 || id > units.count) return nullptr;
    return *static_cast<Unit**>(units.get(id));
}

float unit_step_time() {
    const float mult = sys.game_mode == 3 ? unit_constants.walk_mult_city : unit_constants.walk_mult_other;
    return float(sys.elapsed_ms) * mult / 1000.0f * float(sys.speed);
}

void Unit::process() {
    if (is_removed()) return;
    // 1. Pre-step.
    if (held_anim_id != -1) {
        anim_id = held_anim_id;
        anim_index = held_anim_index;
        anim_kind = held_anim_kind;
        held_anim_id = held_anim_index = -1;
        held_anim_kind = 255;
    }
    update_room();
    if ((action.id == ACTION_IDLE || action.id == ACTION_SIT_IDLE) && has_pending_order()) issue_order(pending_order);
    extra_step = 0;
    if (actor_id) keep_extra_animation_sets();
    if (is_removed()) return;
    // 2.-5.
    upkeep();
    if (is_removed()) return;
    start_default_task();
    if (is_removed()) return;
    task_process();
    if (is_removed()) return;
    process_order();
    if (is_removed()) return;
    // 6. The morph animation.
    morph_step();
    // 7. Post-step.
    fade_props(sys.elapsed_ms);
    step_lean(sys.elapsed_ms);
    choose_pose();
}
