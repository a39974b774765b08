// A performance group's performers: they come out as units on their spots
// of the stage when a show starts and leave the floor when it ends. Making
// and removing them steps the people, so it lives with them.
#include "game/interior/floor.h"
#include "game/interior/item_stage.h"
#include "game/res/id_list.h"
#include "game/res/model_res.h"
#include "game/res/perform_group_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_perform.h"

void PerformGroup::spawn_performers() {
    const PerfGroup* row = perform_group_res.get_group(group_type);
    ItemStage* s = get_stage();
    Floor* on = s ? floor_array.get(s->floor) : nullptr;
    if (!row || !on) return;
    for (i32 n = row->performers.count; n >= 1; --n) {
        const PerfGroupUnit* member = PerfGRes::get_group_unit(*row, n);
        if (!member) continue;
        UnitAppearance look{};
        if (const ModelUnique* unique = model_res.unique(member->unique_model)) {
            look.unique_model = member->unique_model;
            look.model_class = unique->model_class;
        } else {
            // A head of another class than the body's is taken as it is.
            look.body_model = member->body_model;
            look.head_model = member->head_model;
            const ModelBody* body = model_res.body(member->body_model);
            look.model_class = body ? body->model_class : 0;
        }
        i32 x = 0, y = 0, z = 0, dir = 0;
        s->get_performer_spot(member->index, &x, &y, &z, &dir);
        if (Unit* unit = unit_array.get(add_performer(on, x, y, look, member->index))) {
            unit->pos_z += float(z);
            unit->facing.set_direction(u8(dir));
        }
    }
}

i16 PerformGroup::add_performer(Floor* on, i32 x, i32 y, const UnitAppearance& look, i32 member_row) {
    const i16 unit_id = on ? on->add_unit(UNIT_PERFORM, x, y, &look, 0, 0, id) : 0;
    if (UnitPerform* performer = unit_id ? unit_array.get(unit_id)->as_perform() : nullptr)
        performer->member_record = i16(member_row);
    id_list_append(performers, unit_id);
    return unit_id;
}

Unit* PerformGroup::get_performer(i32 n) const {
    return n >= 1 && n <= performers.count ? unit_array.get(id_list_at(performers, n)) : nullptr;
}

void PerformGroup::remove_performer(i32 n) {
    if (n < 1 || n > performers.count) return;
    if (const Unit* unit = get_performer(n))
        if (Floor* on = unit->get_floor()) on->remove_unit(id_list_find(on->units, unit->id));
    performers.remove(n);
}
