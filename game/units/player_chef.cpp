// The player's character joining its restaurant at a sandbox start: a chef
// unit made on a spot the firm has for a chef and set up as the master. It
// makes a unit, so it lives with the units.
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/city/occupier_array.h"
#include "game/interior/floor.h"
#include "game/res/model_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

constexpr float kPlayerChefMorale = 100.0f;

}  // namespace

i16 place_player_chef(i32 firm_id, const SandboxStart& start) {
    Firm* firm = occupier_array.get_firm(i16(firm_id));
    const ModelUnique* model = model_res.unique(start.character_model);
    if (!firm || !model) return 0;
    i32 x = 0, y = 0;
    i16 floor_id = 0;
    float height = 0;
    Floor* floor =
        firm->find_spot_for_unit_kind(UNIT_CHEF, &x, &y, &floor_id, &height) ? floor_array.get(floor_id) : nullptr;
    if (!floor) return 0;
    const i32 staff_id =
        staff_res.add_chef(start.character_model, start.cuisine_class, start.player_name ? start.player_name : "");
    UnitAppearance look;
    look.clear();
    look.unique_model = start.character_model;
    look.model_class = model->model_class;
    Unit* unit = unit_array.get(floor->add_unit(UNIT_CHEF, x, y, &look, staff_id, 0, 0));
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    if (!chef) return 0;
    chef->master = 1;
    chef->set_morale(kPlayerChefMorale);
    chef->set_target_morale(kPlayerChefMorale);
    return i16(chef->id);
}
