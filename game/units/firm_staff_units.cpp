// A restaurant's staff and guests as people: the daily training of the
// staff, a new uniform put on, the units set up again in type order after a
// load, how many of a kind work there, the noise a customer hears from its
// neighbours, the staff's month, their pay owed and the chef's part of a
// kitchen order. These step or read the units, so they live with them; the
// firm's own staff, menu and closing questions are in firm_staff.cpp and
// firm_close.cpp.
#include <algorithm>
#include <cstdlib>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_close.h"
#include "game/business/firm_constants.h"
#include "game/business/food_order.h"
#include "game/business/group.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/id_list.h"
#include "game/res/staff_tuning.h"
#include "game/res/unit_res.h"
#include "game/state/game_record.h"
#include "game/state/messages.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

// Partitions screen the customers behind them from the noise.
constexpr i16 kPartitionType = 41;
constexpr float kMaxNoise = 100.0f;

UnitStaff* staff_at(const Firm& firm, i32 i) {
    Unit* unit = unit_array.get(firm.get_unit_id(i));
    return unit ? unit->as_staff() : nullptr;
}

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
    if (const Group* company = group ? group->as_group() : nullptr; company && game_record.game_type == 2)
        gain *= company->training_factor;
    for (i32 i = 1; i <= units.count; ++i)
        if (Unit* unit = unit_array.get(get_unit_id(i)); unit && unit->as_staff() && !unit->as_chef())
            unit->as_staff()->skill = std::min(unit->as_staff()->skill + gain, 100.0f);
    book_expense(FINANCE_TRAINING, amount);
}

void Firm::change_uniform(i16 unit_type, i16 uniform) {
    set_uniform(unit_type, uniform);
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit || unit->unit_type != unit_type || !unit->as_staff()) continue;
        unit->wear_uniform(uniform);
        // The view builds the new body where it shows the unit next.
        unit->delete_actors();
    }
}

i32 Firm::count_units_of_type(i32 unit_type) const {
    i32 count = 0;
    for (i32 i = units.count; i >= 1; --i)
        if (const Unit* unit = unit_array.get(get_unit_id(i)); unit && unit->unit_type == unit_type) ++count;
    return count;
}

void Firm::reseat_units() {
    // By unit type, kept in order within a type.
    mark_staff_list_stale();
    for (i32 i = 2; i <= units.count; ++i) {
        for (i32 j = i; j >= 2; --j) {
            i16* a = static_cast<i16*>(units.get(j - 1));
            i16* b = static_cast<i16*>(units.get(j));
            const Unit* ua = unit_array.get(*a);
            const Unit* ub = unit_array.get(*b);
            if (!ua || !ub || ua->unit_type <= ub->unit_type) break;
            std::swap(*a, *b);
        }
    }
    for (i32 i = 1; i <= units.count; ++i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit || unit->init_state == Unit::kInitialised) continue;
        const UnitStaff* staff = unit->as_staff();
        const UnitAppearance look = unit->look;
        unit->init(unit->unit_type, unit->floor_id, i16(unit->cell_x()), i16(unit->cell_y()), look,
                   staff ? staff->staff_id : 0, 0, 0);
    }
}

float Firm::noise_level(const void* customer) const {
    const Unit* self = static_cast<const Unit*>(customer);
    const UnitCustomer* guest = self ? const_cast<Unit*>(self)->as_customer() : nullptr;
    const Floor* floor = self ? self->get_floor() : nullptr;
    if (!floor) return 0.0f;
    const Visitor* visitor = guest ? guest->get_visitor() : nullptr;
    const VisitorGroup* party = visitor && visitor->in_group ? visitor->group : nullptr;
    const float reach = firm_tuning_float("NOISE", "EFFCUSDI");
    const i32 cx = self->cell_x(), cy = self->cell_y();
    // The neighbours, in the unit array's scratch list.
    DynArray& near = unit_array.scratch_d;
    near.clear(false);
    for (i32 i = floor->units.count; i >= 1; --i) {
        Unit* other = floor->get_unit(i);
        UnitCustomer* c = other && other != self ? other->as_customer() : nullptr;
        if (!c) continue;
        const Visitor* v = c->get_visitor();
        if (party && v && v->in_group && v->group == party) continue;
        if (float(std::abs(other->cell_x() - cx)) > reach || float(std::abs(other->cell_y() - cy)) > reach) continue;
        const i16 other_id = i16(other->id);
        near.append(&other_id);
    }
    const i32 listed = near.count;
    const i32 widen = i32(firm_tuning_float("NOISE", "EFFPATDI"));
    i32 screened = 0;
    for (i32 i = floor->all_items.count; i >= 1 && near.count; --i) {
        const Item* item = floor->get_item(i);
        if (!item || item->type != kPartitionType) continue;
        for (i32 k = near.count; k >= 1; --k) {
            const Unit* u = unit_array.get(*static_cast<const i16*>(near.get(k)));
            const i32 ux = u ? u->cell_x() : -1, uy = u ? u->cell_y() : -1;
            if (u && ux >= item->x1 - widen && ux <= item->x2 + widen && uy >= item->y1 - widen &&
                uy <= item->y2 + widen) {
                near.remove(k);
                ++screened;
                break;
            }
        }
    }
    near.clear(false);
    const float noise = firm_tuning_float("NOISE", "BASENOIS") +
                        std::max(0.0f, float(listed) * firm_tuning_float("NOISE", "CUSTOMER") -
                                           float(screened) * firm_tuning_float("NOISE", "PARTITIO"));
    return std::clamp(noise, 0.0f, kMaxNoise);
}

// The staff's month: every member but the special chefs takes the month's
// working hours and result to heart, then resigns (messages 16 and 17) or is
// warned (message 15) by its bounded morale; the first master in the list
// teaches its apprentices the recipes it cooks better.
void Firm::staff_month() {
    i32 counts[kLastUnitType + 1] = {};
    const float profit = get_last_month_profit();
    for (i32 i = unit_count(); i >= 1; --i) {
        UnitStaff* member = staff_at(*this, i);
        if (!member || member->is_special_member()) continue;
        if (member->unit_type >= 0 && member->unit_type <= kLastUnitType) ++counts[member->unit_type];
        member->apply_working_hours();
        member->apply_month_result(profit);
    }
    const float resign_level = staff_tuning.resign_morale;
    UnitChef* mentor = nullptr;
    for (i32 i = unit_count(); i >= 1; --i) {
        UnitStaff* member = staff_at(*this, i);
        if (!member) continue;
        if (UnitChef* chef = member->as_chef(); chef && chef->apprentice_count > 0) mentor = chef;
        if (member->is_special_member()) continue;
        const float rating = member->get_morale(true);
        const i32 draw = rating < resign_level ? misc.random(i32(resign_level)) : 0;
        const char* job = unit_res.get_job_name(member->unit_type);
        switch (staff_morale_verdict(rating, resign_level, draw)) {
        case StaffMoraleVerdict::RESIGNS: {
            member->flags |= Unit::FLAG_REMOVED;
            i32& left = counts[std::clamp<i32>(member->unit_type, 0, kLastUnitType)];
            if (left > 0) --left;
            if (left > 0)
                message_res.post_to_firm(MESSAGE_STAFF_QUIT, id, member->get_name(), left, job ? job : "", get_name());
            else
                message_res.post_to_firm(MESSAGE_LAST_OF_JOB_QUIT, id, member->get_name(), job ? job : "", get_name());
            break;
        }
        case StaffMoraleVerdict::WARNED: message_res.post_to_firm(MESSAGE_STAFF_UNHAPPY, id, member->get_name()); break;
        case StaffMoraleVerdict::STAYS: break;
        }
    }
    if (!mentor) return;
    for (i32 a = 0; a < mentor->apprentice_count; ++a) {
        Unit* unit = unit_array.get(mentor->apprentices[a]);
        UnitChef* pupil = unit ? unit->as_chef() : nullptr;
        if (!pupil) continue;
        for (i32 r = pupil->recipe_count(); r >= 1; --r) {
            ChefRecipe* own = pupil->get_recipe(r);
            const ChefRecipe* taught = mentor->get_recipe(mentor->find_recipe(own->recipe));
            if (taught) pupil->raise_recipe_skill(own->recipe, float(mentor_skill_gain(taught->skill, own->skill)));
        }
    }
}

float Firm::sum_accrued_pay() const {
    float sum = 0.0f;
    for (i32 i = 1; i <= units.count; ++i)
        if (const Unit* unit = unit_array.get(get_unit_id(i)))
            if (UnitStaff* member = const_cast<Unit*>(unit)->as_staff()) sum += member->owed_wage;
    return sum;
}

bool Firm::take_owed_wage(i16 unit_id, float* wage) {
    Unit* unit = unit_array.get(unit_id);
    UnitStaff* member = unit ? unit->as_staff() : nullptr;
    if (!member) return false;
    // A chef with linked chefs keeps its pay accrued.
    if (const UnitChef* chef = unit->as_chef(); chef && chef->apprentice_count > 0) return false;
    *wage = member->owed_wage;
    member->owed_wage = 0;
    return true;
}

Firm::ChefCheck Firm::chef_check_order(const FoodOrder& order, i32* chef_id) {
    Unit* unit = unit_array.get(order.chef);
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    if (!chef || chef->get_firm() != this) return ChefCheck::NO_CHEF;
    *chef_id = i32(chef->id);
    return chef->check_order(order) ? ChefCheck::KEPT : ChefCheck::REPLACED;
}

void Firm::chef_learns_dish(i32 chef_id, i16 recipe_id) {
    Unit* unit = unit_array.get(chef_id);
    if (UnitChef* chef = unit ? unit->as_chef() : nullptr) chef->gain_skill_from_dish(recipe_id, false);
}

i32 Firm::staff_list_count() const {
    if (staff_list_stale || staff_list_stamp != unit_array.staff_stamp()) {
        staff_list.clear(false);
        for (i32 i = 1; i <= units.count; ++i) {
            const i16 unit_id = get_unit_id(i);
            if (Unit* unit = unit_array.get(unit_id); unit && unit->as_staff()) id_list_append(staff_list, unit_id);
        }
        staff_list_stale = false;
        staff_list_stamp = unit_array.staff_stamp();
    }
    return staff_list.count;
}

bool Firm::get_staff_view(i32 i, StaffView* out) const {
    Unit* unit = unit_array.get(id_list_at(staff_list, i));
    const UnitStaff* staff = unit ? unit->as_staff() : nullptr;
    if (!staff) return false;
    out->unit_id = i32(unit->id);
    out->unit_type = unit->unit_type;
    out->chef = unit->as_chef() != nullptr;
    out->reputation = staff->reputation;
    out->skill = staff->skill;
    return true;
}
