// The people's answers to what the firms, places and items below them ask
// (game/business/people_hooks.h): a firm's staff and guests stepped, sent,
// stopped, trained, paid and read, a chef's hand in a recipe, a floor's
// units and an item's users, and a stage's performers. Each answer is the
// member the people's floor defines for its lower neighbour; the table only
// carries the call up. Constant-initialised, so it holds before anything
// runs.
#include "game/business/people_hooks.h"

#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/food_order.h"
#include "game/interior/floor.h"
#include "game/interior/item_stage.h"
#include "game/interior/item_use.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

const PeopleHooks people_hooks = {
    // A firm's staff and guests.
    .process_units = [](Firm& f) { f.process_units(); },
    .send_staff_to_posts = [](Firm& f) { return f.send_staff_to_posts(); },
    .stop_units_for_closing = [](Firm& f) { f.stop_units_for_closing(); },
    .train_staff = [](Firm& f, float amount) { f.train_staff(amount); },
    .count_units_of_type = [](const Firm& f, i32 unit_type) { return f.count_units_of_type(unit_type); },
    .staff_month = [](Firm& f) { f.staff_month(); },
    .sum_accrued_pay = [](const Firm& f) { return f.sum_accrued_pay(); },
    .take_owed_wage = [](Firm& f, i16 unit_id, float* wage) { return f.take_owed_wage(unit_id, wage); },
    .chef_check_order = [](Firm& f, const FoodOrder& order,
                           i32* chef_id) { return f.chef_check_order(order, chef_id); },
    .chef_learns_dish = [](Firm& f, i32 chef_id, i16 recipe_id) { f.chef_learns_dish(chef_id, recipe_id); },
    .staff_list_count = [](const Firm& f) { return f.staff_list_count(); },
    .get_staff_view = [](const Firm& f, i32 i, Firm::StaffView* out) { return f.get_staff_view(i, out); },
    .customer_awaits_food = customer_awaits_food,
    .read_ahead_unit = read_ahead_customer,
    .place_player_chef = place_player_chef,
    // A recipe in a chef's hands.
    .recipe_food_rating = [](const Recipe& r, i32 unit_id, i32 mode,
                             bool grade_flag) { return r.food_rating(unit_id, mode, grade_flag); },
    .reserved_stock = [](const Recipe& r, i32 unit_id,
                         const RecipeIngredient& row) { return r.reserved_stock(unit_id, row); },
    // A floor's units and an item's users.
    .release_units = [](Floor& floor) { floor.release_units(); },
    .remove_unit = [](Floor& floor, i32 i) { floor.remove_unit(i); },
    .unit_uses_room = [](const Floor& floor, const Room& room) { return floor.unit_uses_room(room); },
    .units_fit = [](const Floor& floor, const Room& room, const CellBox& box) { return floor.units_fit(room, box); },
    .unit_over = [](const Floor& floor, const CellBox& box) { return floor.unit_over(box); },
    .unit_gone =
        [](i32 unit_id) {
            const Unit* unit = unit_array.get(unit_id);
            return !unit || unit->is_removed();
        },
    .door_use_position = door_use_position,
    // A stage's performers.
    .spawn_performers = [](PerformGroup& group) { group.spawn_performers(); },
    .remove_performer = [](PerformGroup& group, i32 n) { group.remove_performer(n); },
};
