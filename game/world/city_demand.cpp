// What a city's restaurants may expect: a firm's weight is its overall
// rating, counted only when its customer attraction is full, and the demand
// estimates share the city's base customers among firms of a cuisine by
// their weights. Also the demonstration set-up that opens four restaurants
// in two franchises on a city's empty plots, and the chains a city map
// places. These City members weigh and make firms, which stand above the
// city, so they are defined on the world floor; the city's map loading
// links its chains through world_hooks.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_file.h"
#include "game/business/franchise.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/res/game_play.h"

namespace {

constexpr i32 kDemoFirms = 4;
constexpr i32 kMarketShares = 9;
constexpr const char* kDemoNames[kDemoFirms] = {"Le Coq Bavard 1", "Le Coq Bavard 2", "Le Cochon d'Or 1",
                                                "Le Cochon d'Or 2"};

// The rating times (attraction + 50) / 150 in integers: full attraction
// alone counts.
i32 firm_weight(const Firm& f) { return f.overall_rating * ((f.get_customer_attraction() + 50) / 150); }

i32 demand_key(const char* key) { return std::atoi(game_play_text_or_fatal("DEMAND", key)); }

bool same_cuisine(const Firm& f, i32 cuisine_type, i32 cuisine_class) {
    return f.second_class == cuisine_type && f.cuisine_class == cuisine_class;
}

// The demo layouts: files named "TYCOON..." written for a building of the
// record's footprint; one drawn at random, 0 when none fits.
bool fits_demo_layout(const FirmFile& file, const BuildingRecord& b) {
    const char* slash = std::strrchr(file.path, '\\');
    return strncasecmp(slash ? slash + 1 : file.path, "TYCOON", 6) == 0 && file.model_size_a == b.footprint_width &&
           file.model_size_b == b.footprint_height;
}

i32 pick_demo_layout(i32 record) {
    if (record < 1 || record > building_res.count) return 0;
    const BuildingRecord& b = *building_res.get(record);
    i32 found = 0;
    for (i32 i = 1; i <= firm_file_array.count(); ++i)
        if (fits_demo_layout(*firm_file_array.get(i), b)) ++found;
    if (!found) return 0;
    i32 pick = misc.random_range(1, found);
    for (i32 i = 1; i <= firm_file_array.count(); ++i)
        if (fits_demo_layout(*firm_file_array.get(i), b) && --pick == 0) return i;
    return 0;
}

}  // namespace

i32 City::restaurant_demand(i16 firm_occupier_id) const {
    Occupier* o = occupier_array.get_occupier(firm_occupier_id);
    const Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return 0;
    const i32 c = demand_key("RESTCONS");
    i32 sum = 0, n = 0;
    for (i32 i = 1; i <= list_count(FIRMS); ++i)
        if (const Firm* f = get_firm(i); f && same_cuisine(*f, firm->second_class, firm->cuisine_class)) {
            sum += firm_weight(*f);
            ++n;
        }
    if (n == 0 || c == 0) return 0;
    return get_base_customers() / n * (c + sum / n - firm_weight(*firm)) / c;
}

i32 City::market_demand(i32 cuisine_type, i32 cuisine_class) const {
    const i32 m = demand_key("MARKCONS");
    i32 all = 0, all_n = 0, same = 0, same_n = 0;
    for (i32 i = 1; i <= list_count(FIRMS); ++i) {
        const Firm* f = get_firm(i);
        if (!f) continue;
        all += firm_weight(*f);
        ++all_n;
        if (same_cuisine(*f, cuisine_type, cuisine_class)) {
            same += firm_weight(*f);
            ++same_n;
        }
    }
    const i32 all_mean = all_n ? all / all_n : 0, same_mean = same_n ? same / same_n : 0;
    if (m == 0) return 0;
    return get_base_customers() / kMarketShares * (m + same_mean - all_mean) / m;
}

void City::create_demo_restaurants() {
    i32 made[kDemoFirms] = {};
    i32 count = 0;
    for (i32 pass = 1; pass <= 2 && count < kDemoFirms; ++pass)
        for (i32 n = list_count(EMPTY_SPACES); n >= 1 && count < kDemoFirms; --n) {
            OccupierEmptySpace* plot = get_empty_space(n);
            if (!plot) continue;
            const float x = plot->position.x, y = plot->position.y, z = plot->position.z;
            const float angle = plot->get_angle_x();
            const i32 record = building_res.find(1, plot->plot_width, plot->plot_height);
            i32 layout = 0;
            if (pass == 1) {
                layout = pick_demo_layout(record);
                if (!layout) continue;
            }
            occupier_array.remove(plot->id);
            FirmSettings s;
            s.storeys = 2;
            s.storeys_above = 2;
            s.group_id = 1;
            s.cuisine_class = u8(misc.random_range(1, 3));
            // The building level drawn here is kept for the layout files.
            (void)misc.random_range(0, 2);
            s.firm_type = 0;
            s.name = kDemoNames[count];
            s.layout_file = layout;
            made[count++] = occupier_array.add_firm(id, x, y, z, angle, i16(record), s);
        }
    for (i32 pair = 0; pair < 2; ++pair) {
        Occupier* first = occupier_array.get_occupier(made[2 * pair]);
        Occupier* second = occupier_array.get_occupier(made[2 * pair + 1]);
        if (!first || !second || !first->as_firm() || !second->as_firm()) continue;
        const i16 franchise_id = franchise_array.add(i16(made[2 * pair]), 1);
        second->as_firm()->set_franchise(franchise_id);
        char name[FRANCHISE_NAME_LEN + 1];
        std::snprintf(name, sizeof name, "Corvith Restaurant %d", pair + 1);
        if (Franchise* fr = franchise_array.get(franchise_id)) fr->set_name(name);
    }
}

void City::create_preset_franchises() {
    // Set-up only, over one city's firms: a chain's later members join the
    // franchise founded on its first.
    const i32 n = list_count(FIRMS);
    for (i32 i = 1; i <= n; ++i) {
        Firm* first = get_firm(i);
        if (!first || !first->rest_name_id || first->franchise_id) continue;
        i16 franchise_id = 0;
        for (i32 j = i + 1; j <= n; ++j) {
            Firm* other = get_firm(j);
            if (!other || other->franchise_id || other->rest_name_id != first->rest_name_id ||
                other->group_id != first->group_id)
                continue;
            if (!franchise_id) franchise_id = franchise_array.add(first->id, first->group_id);
            other->set_franchise(franchise_id);
        }
    }
}
