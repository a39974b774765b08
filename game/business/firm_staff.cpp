// What other parts ask a restaurant about its staff and its menu: the daily
// training, the uniforms of the four uniformed staff kinds, where a new unit
// may stand, how many of a kind the building allows, and the menu and noise
// tests the customers' opinion rules evaluate.
#include <algorithm>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/uniform_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

// The uniformed staff kinds, in the order their uniforms are chosen.
constexpr i16 kUniformedTypes[FIRM_UNIFORM_SLOTS] = {11, 5, 7, 9};
constexpr i32 kTrainingCategory = 4;
constexpr i32 kLightClass = 10;
constexpr float kCellUnits = 16.0f;
constexpr float kStoreyHeight = 160.0f;
// The unit kinds that work in the kitchen look there first.
constexpr i32 kChefType = 2, kKitchenHandType = 3, kPorterType = 9;
constexpr i32 kKitchenRoomType = 1;

}  // namespace

void Firm::train_staff(float amount) {
    if (amount == 0.0f || is_ai_owned()) return;
    // Every staff member that is not a chef shares amount x SkilIncC /
    // MaxTrSpn skill points (times the company's training factor in a
    // campaign), up to 100; a firm without such staff spends nothing.
    i32 trainees = 0;
    for (i32 i = 1; i <= units.count; ++i)
        if (Unit* unit = unit_array.get(get_unit_id(i)); unit && unit->as_staff() && !unit->as_chef()) ++trainees;
    if (trainees == 0) return;
    float gain = amount * firm_tuning_float("FIRMMISC", "SkilIncC") / firm_tuning_float("FIRMMISC", "MaxTrSpn") /
                 float(trainees);
    GroupBase* group = get_group();
    if (const Group* company = group ? group->as_group() : nullptr; company && game.game_type == 2)
        gain *= company->training_factor;
    for (i32 i = 1; i <= units.count; ++i)
        if (Unit* unit = unit_array.get(get_unit_id(i)); unit && unit->as_staff() && !unit->as_chef())
            unit->as_staff()->skill = std::min(unit->as_staff()->skill + gain, 100.0f);
    book_expense(kTrainingCategory, amount);
}

// ---- uniforms

void Firm::choose_uniforms() {
    DynArray allowed;
    allowed.init(i32(sizeof(i16)), UnifRes::kListGrowStep, 0);
    for (i16 type : kUniformedTypes) {
        allowed.clear(false);
        // The unit type's job narrows the choice here once the job table
        // exists; until then every uniform of the cuisine class is allowed.
        uniform_res.collect(allowed, 0, cuisine_class);
        if (allowed.count == 0) continue;
        const i32 pick = misc.random(allowed.count) + 1;
        set_uniform(type, *static_cast<const i16*>(allowed.get(pick)));
    }
}

bool Firm::set_uniform(i16 unit_type, i16 uniform) {
    for (FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == unit_type) {
            slot.uniform_id = uniform;
            return true;
        }
    for (FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == 0) {
            slot = {unit_type, uniform};
            return true;
        }
    return false;
}

i16 Firm::get_uniform(i16 unit_type) const {
    for (const FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == unit_type) return slot.uniform_id;
    return 0;
}

void Firm::change_uniform(i16 unit_type, i16 uniform) {
    set_uniform(unit_type, uniform);
    // Every staff member of the type puts it on, its loaded model rebuilt, here once units exist.
}

// ---- units

bool Firm::find_spot_for_unit_kind(i32 unit_type, i32* x, i32* y, i16* floor_id, float* height) {
    i32 order[2] = {1, 2};
    const bool kitchen_staff = unit_type == kChefType || unit_type == kKitchenHandType || unit_type == kPorterType;
    if (floors.count > 1 && kitchen_staff) {
        for (i32 r = rooms.count; r >= 1; --r) {
            const Room* room = room_array.get(get_room_id(r));
            if (!room || room->room_type != kKitchenRoomType) continue;
            if (room->floor_id == get_floor_id(2)) std::swap(order[0], order[1]);
            break;
        }
    }
    const i32 tries = floors.count > 1 ? 2 : 1;
    for (i32 t = 0; t < tries; ++t) {
        const i32 storey = order[t];
        Floor* floor = get_floor(storey);
        i16 room = 0;
        if (!floor || !floor->find_spot_for_unit(unit_type, x, y, &room)) continue;
        *floor_id = get_floor_id(storey);
        *height = float(storey - 1) * kStoreyHeight;
        return true;
    }
    return false;
}

bool Firm::may_hire_staff_kind(i32 unit_type) const {
    // The unit type's job record gives its limits for 3 x 3, 3 x 4 / 4 x 3
    // and 4 x 4 buildings here once the job table exists; any other
    // footprint has no limit.
    (void)unit_type;
    return true;
}

void Firm::reseat_units() {
    // The units are sorted by type and those whose placement asks for it set
    // up again at their cells here once units exist.
}

float Firm::light_surplus() const {
    return float(count_items(kLightClass, 0)) * firm_tuning_float("LIGHT", "AREALIT") -
           float(footprint_w + footprint_h) * kCellUnits * float(floors.count);
}

// ---- menu tests

i32 Firm::count_off_cuisine_dishes() const {
    // The food menu's dishes whose recipe does not list the cuisine class
    // are counted here once food menus exist.
    return 0;
}

float Firm::average_dish_price() const {
    // The mean discounted price of the menu's dishes here once food menus
    // exist; a menu without dishes averages 0.
    return 0.0f;
}

bool Firm::offers_alcohol_range() const {
    // Types 0, 1, 2 and 4 look for their beverages on the food menu's
    // beverage list here once food menus exist.
    return firm_type == 3;
}

bool Firm::meets_firm_type_menu() const {
    // Each firm type's menu rule (SSTEAK, SFRENCH, SMUSIC, SSEAFOOD, SITALIAN)
    // counts the food menu's dishes here once food menus exist.
    return false;
}

bool Firm::meets_course_minimums() const {
    // Each cuisine type of the firm's class must reach its minimum of menu
    // dishes here once food menus exist.
    return false;
}

float Firm::noise_level(const void* customer) const {
    // The customers near the given one, less those screened by partitions,
    // make the noise (section NOISE) here once units exist; a unit not given
    // answers 0.
    (void)customer;
    return 0.0f;
}
