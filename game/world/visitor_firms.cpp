// The guests the city sends to the player's restaurants: each interval, a
// firm that is open to guests gains visitors by its capacity, its cuisine
// and the hour, and each whole group of them is formed and set walking to
// its door. These VisitorArray members step the firms, which stand above
// the city's visitors, so they are defined on the world floor; the city
// view's frame calls the step.
#include <algorithm>

#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/res/recipe_res.h"
#include "game/state/front_end.h"
#include "game/state/game_clock.h"

void VisitorArray::process() {
    process_visitors_generate_walker();
    process_visitors_random_generate_walker();
}

void VisitorArray::process_visitors_generate_walker() {
    if (front_end_screen_up(true)) return;
    if (last_firm_run < 0) last_firm_run = game_clock.minute;
    if (game_clock.minutes_since(last_firm_run) <= tuning().firm_interval) return;
    last_firm_run = game_clock.minute;
    const i32 hour = hour_index(game_clock.minute);
    for (i32 c = city_array.count(); c >= 1; --c) {
        City* city = city_array.get_city(c);
        if (!city) continue;
        for (i32 n = city->list_count(City::FIRMS); n >= 1; --n) {
            Firm* firm = occupier_array.get_firm(city->list_id(City::FIRMS, n));
            if (!firm || firm->is_ai_owned()) continue;
            const i32 capacity = firm->get_customer_capacity();
            if (capacity == 0) continue;
            const i32 cuisine_group = RecipeRes::cuisine_class_group(firm->cuisine_class);
            firm->visitor_accumulator += firm_visitor_rate(capacity, cuisine_group, hour);
            const i32 kind = firm_group_kind(firm->visitor_accumulator);
            if (kind < 0) continue;
            const i32 leader_id = add_group(c, kind, firm->id);
            Visitor* leader = get(leader_id);
            if (!leader) continue;
            leader->target_firm_id = firm->accepts_walker() ? firm->id : 0;
            const float size = float(leader->group_size());
            if (!walker_array.spawn_for_firm(firm->id, leader_id)) {
                // No way to the firm from out of sight now: the group, made
                // for this walk only, is not kept without a walker, a unit
                // or a home, where nothing would ever free it.
                Visitor* members[VisitorGroup::kMaxMembers];
                for (i32 k = leader->members(members) - 1; k >= 0; --k) WalkerArray::send_home(*members[k]);
            }
            firm->visitor_accumulator = std::max(0.0f, firm->visitor_accumulator - size);
        }
    }
}
