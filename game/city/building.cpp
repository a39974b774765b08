/*
 * Prices, rates and lights the buildings of a city and keeps the list of upgrade records each one
 * carries. The land, construction and maintenance sums are free functions over a cached set of
 * game-play keys, and the Building methods pass their own view rating or firm type into them. init
 * sets the record and storeys first, because the storey looks and default upgrades are chosen from
 * them. The upgrade list and the actor id array run in parallel, so adding or removing an entry
 * deletes the actors before the change and makes a fresh array after it.
 */
#include "game/city/building.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/city/world_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/res/catalogue.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/city/firm_upgrade_array.h"

namespace {

float key_float(const char* section, const char* key) {
    return float(std::atof(game_play_text_or_fatal(section, key)));
}

// The money rules' keys, read the first time a rule is used and kept for as
// long as the game-play table stays the one they came from.
struct MoneyKeys {
    float land_per_unit = 0, per_unit1 = 0, per_unit2 = 0, view_mult = 0, maintain = 0;
    u32 generation = 0;
    bool read = false;
};

// Hands out one static copy, refilled in place when the table's generation has changed. The rules
// below ask for it on each call instead of keeping values, so a reloaded table counts from the
// next price on.
const MoneyKeys& money_keys() {
    static MoneyKeys keys;
    if (!keys.read || keys.generation != game_play_res.generation) {
        keys.land_per_unit = key_float("LANDCOST", "perUnit");
        keys.per_unit1 = key_float("BUILCOST", "perUnit1");
        keys.per_unit2 = key_float("BUILCOST", "perUnit2");
        keys.view_mult = key_float("BUILCOST", "VIEWMULT");
        keys.maintain = key_float("MAINTAIN", "MAINCON1");
        keys.generation = game_play_res.generation;
        keys.read = true;
    }
    return keys;
}

// The cost factor of a firm type.
float firm_cost_factor(i32 firm_type) {
    // A type without a record gets the plain price.
    const FirmInfo* info = firm_res.get_info(firm_type);
    return info ? info->cost_factor : 1.0f;
}

// Game minutes of the night-glow ramps: full glow at midnight, none from
// 6:00 to 18:00.
constexpr i32 kDawn = 360, kDusk = 1080, kRamp = 360, kFullGlow = 255;
// The part value the night glow switches with.
constexpr i32 kGlowPart = 10;

}  // namespace

// ---- money rules -------------------------------------------------------------------

float building_land_price(const City& city, i32 cells_wide, i32 cells_high, float land_value, i32 view_rating) {
    // The city's factor scales the view share as well as the land. With perUnit 2 and VIEWMULT 1,
    // 2 x 3 cells of value 10 at view rating 50 come to 2 * 10 * 3 * 2 + 50 = 170 before that
    // factor.
    const MoneyKeys& k = money_keys();
    return (float(cells_wide) * land_value * float(cells_high) * k.land_per_unit + float(view_rating) * k.view_mult) *
           city.record()->land_price_factor;
}

// perUnit1 pays for the ground storey and perUnit2 for each one above it. With 100 and 40, three
// storeys on 2 x 2 cost (2 * 40 + 100) * 4 = 720 times the firm factor. The view share is added
// after that factor, so it does not depend on the firm type.
float building_construction_cost(i32 storeys, i32 width, i32 height, i32 firm_type, i32 view_rating) {
    const MoneyKeys& k = money_keys();
    // Fewer than one storey counts as one, so the upper share cannot go negative.
    const float upper = float(storeys < 1 ? 0 : storeys - 1);
    return (upper * k.per_unit2 + k.per_unit1) * float(width) * float(height) * firm_cost_factor(firm_type) +
           float(view_rating) * k.view_mult;
}

// Charges the whole floor area alike, so 0 storeys cost nothing here, unlike in the construction
// rule.
float building_maintenance_cost(i32 storeys, i32 width, i32 height, i32 firm_type) {
    return float(width * height * storeys) * money_keys().maintain * firm_cost_factor(firm_type);
}

// Minute 1260 gives 255 * 180 / 360 = 127, and minute 180 gives 255 * 0.5, also cut to 127. Both
// ramps reach 0 exactly at 360 and 1080, so the light does not jump there. A minute outside
// 0..1440 would not fit the byte.
u8 night_glow(i32 minute) {
    if (minute > kDawn && minute < kDusk) return 0;
    if (minute >= kDusk) return u8(kFullGlow * (minute - kDusk) / kRamp);
    return u8(float(kFullGlow) * (1.0f - float(minute) / float(kRamp)));
}

bool is_night_lit_texture(const char* texture_name) {
    (void)texture_name;
    return false;
}

// ---- Building ------------------------------------------------------------------------

Building::Building() { upgrades.init(i32(sizeof(i16)), kUpgradeGrowStep, 0); }

// Frees the two arrays and nothing else. Actors and upgrade records are given up in deinit, which
// nulls both pointers so that they are not freed again here.
Building::~Building() {
    if (storey_looks) MEM_DEL(storey_looks);
    if (upgrade_actors) MEM_DEL(upgrade_actors);
}

void Building::init(i16 city_id, float x, float y, float z, float angle, i16 record, i16 storeys_, i16 view_rating_) {
    building_rating_keys.land_cost_a = key_float("BUILDING", "LACOCON1");
    building_rating_keys.land_cost_b = key_float("BUILDING", "LACOCON2");
    building_rating_keys.area_range = std::atoi(game_play_text_or_fatal("BUILDING", "AVLACORG"));
    building_rating_keys.rent_factor = key_float("BUILDING", "ACLACOCO");
    building_record = record;
    storeys = storeys_;
    map_value = 0;
    sale_state = NOT_FOR_SALE;
    // A rating of 0 stands for none given.
    view_rating = view_rating_ ? view_rating_ : kDefaultViewRating;
    place(city_id, x, y, z, angle);
    land_value_ = land_value();
    set_storey_looks();
    init_upgrade_items();
}

void Building::deinit() {
    DirOccupier::deinit();
    if (storey_looks) MEM_DEL(storey_looks);
    storey_looks = nullptr;
    storey_look_count = 0;
    // The actors must go while the upgrade list is still filled, since its count is the length of
    // the id array.
    delete_upgrade_actors();
    if (upgrade_actors) MEM_DEL(upgrade_actors);
    upgrade_actors = nullptr;
    // The records are released by id, so this comes before the list holding the ids is emptied.
    for (i32 n = upgrades.count; n >= 1; --n) firm_upgrade_array.release(get_upgrade_item(n));
    upgrades.clear(false);
}

i32 Building::footprint_width() { return building_res.get(building_record)->footprint_width; }
i32 Building::footprint_height() { return building_res.get(building_record)->footprint_height; }

void Building::update_night_light() {
    if (!upgrade_actors || !night_lighting) return;
    for (i32 i = 0; i < upgrades.count; ++i) {
        Actor* actor = game_views.world_actor(upgrade_actors[i]);
        if (!actor) continue;
        // A restaurant lights up only while open or serving its last customers.
        const Firm* firm = as_firm();
        const bool dark = firm && !world_hooks.firm_lit(*firm);
        show_night_glow(actor, dark ? 0 : night_glow(i32(game_clock.minute)));
    }
}

bool Building::draw_in_pass(const void* view, i32 pass) {
    (void)pass;
    // The reflection views are the special ones: a building shows in them
    // only while no restaurant is shown cut open.
    const View* v = static_cast<const View*>(view);
    // Without a view to ask, the building is drawn.
    if (!v || !v->billboard_flag) return true;
    return game_views.shown_firm() == nullptr;
}

// Brightness and alpha share one level. The glow must not exceed 255, as it is cut to a byte: 256
// would switch both on at level 0.
void show_night_glow(Actor* actor, i32 glow) {
    const u8 on = glow > 0 ? 1 : 0;
    const u8 level = on ? u8(glow) : 0;
    actor->enable_brightness(on, kGlowPart);
    actor->set_brightness(level);
    actor->enable_alpha(on, kGlowPart);
    actor->set_alpha(level);
}

float Building::land_price() const {
    return building_land_price(*get_city(), cells_wide, cells_high, land_value_, view_rating);
}

float Building::construction_cost(i32 storeys_, i32 width, i32 height, i32 firm_type) const {
    return building_construction_cost(storeys_, width, height, firm_type, view_rating);
}

float Building::maintenance_cost(i32 storeys_, i32 width, i32 height, i32 firm_type) const {
    // A restaurant's own type stands in for type 0.
    const Firm* firm = const_cast<Building*>(this)->as_firm();
    // Any other type passes through, so a restaurant can still be asked what a different type
    // would cost.
    return building_maintenance_cost(storeys_, width, height,
                                     firm && firm_type == 0 ? world_hooks.firm_type(*firm) : firm_type);
}

// Land cost and a fixed 200 are each spread over the cells and weighted by their own key. With
// both keys at 1, a land cost of 120 on 4 cells gives 30 + 50 = 80. Fractions are cut off and the
// rating stops at 100.
i32 Building::land_cost_rating() const {
    const BuildingRecord* r = building_res.get(building_record);
    const i8 cells = i8(r->footprint_width * r->footprint_height);
    if (cells == 0) return 0;
    const i32 rating = i32(land_cost / float(cells) * building_rating_keys.land_cost_a +
                           200.0f / float(cells) * building_rating_keys.land_cost_b);
    return rating > 99 ? 100 : rating;
}

// Averages over cells, not buildings: one that covers four cells in range counts four times. With
// a range of 3, a 2 x 2 footprint looks at 8 x 8 cells, its own among them.
i32 Building::area_land_cost_rating() const {
    const City* c = get_city();
    const i32 range = building_rating_keys.area_range;
    i32 sum = 0, n = 0;
    for (i32 y = cell_y - range; y <= cell_y + cells_high - 1 + range; ++y)
        for (i32 x = cell_x - range; x <= cell_x + cells_wide - 1 + range; ++x) {
            if (!c->in_grid(x, y)) continue;
            Occupier* o = occupier_array.get_occupier(*c->occupier_cell(x, y));
            Building* b = o ? o->as_building() : nullptr;
            if (!b) continue;
            sum += b->land_cost_rating();
            ++n;
        }
    // With no building in reach its own rating stands in, which also keeps a zero count out of the
    // division.
    if (n == 0) return land_cost_rating();
    return std::min(100, sum / n);
}

float Building::rent_value() const {
    return float(area_land_cost_rating()) * building_rating_keys.rent_factor * get_city()->rent_factor;
}

// The index is a percentage: 120 raises the rent by a fifth.
float Building::rent_value_with_index() const { return rent_value() * float(get_city()->rent_index) / 100.0f; }

i16 Building::get_upgrade_item(i32 n) const {
    const void* p = n >= 1 ? upgrades.get(n) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

void Building::add_upgrade_item(i16 upgrade_id) {
    // The deletion walks the id array by the list's count, so it has to run before the append,
    // when the two still agree.
    delete_upgrade_actors();
    upgrades.append(&upgrade_id);
    resize_upgrade_actors();
}

void Building::remove_upgrade_item(i32 n) {
    if (n < 1 || n > upgrades.count) return;
    // After the removal the count would be one short and the last actor would be missed.
    delete_upgrade_actors();
    upgrades.remove(n);
    resize_upgrade_actors();
}

void Building::remove_upgrade_of_slot(i32 upgrade) {
    const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(upgrade);
    if (!as_firm() || !u || u->replaced == 0) return;
    // Goes from the end to find the latest match, and returns after one deletion, so the loop
    // never runs on over a changed list.
    for (i32 n = upgrades.count; n >= 1; --n) {
        const FirmUpgradeEntry* entry = firm_upgrade_array.get(get_upgrade_item(n));
        if (entry && entry->upgrade == u->replaced) {
            firm_upgrade_array.del(entry->id);
            return;
        }
    }
}

// Adds the upgrade types of default level 0 that fit the footprint and firm type. Width and height
// are compared in order, so an item for 2 x 3 does not match a 3 x 2 record.
void Building::init_upgrade_items() {
    const BuildingRecord* r = building_res.get(building_record);
    // A restaurant's own type stands in for the record's.
    const Firm* firm = as_firm();
    const i32 firm_type = firm ? world_hooks.firm_type(*firm) : r->firm_type;
    for (i32 n = 1; n <= firm_upgrade_item_res.count; ++n) {
        const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n);
        if (u->default_level != 0 || u->building_code1 != r->footprint_width ||
            u->building_code2 != r->footprint_height || u->firm_type != firm_type)
            continue;
        if (u->storey_kind == UPGRADE_FIRST_FLOOR && storeys == 1) continue;
        firm_upgrade_array.add(id, n);
    }
}

// Drops the old ids without touching their actors, so delete_upgrade_actors must come first. An
// empty list has no array, which the light and delete code take as nothing to do.
void Building::resize_upgrade_actors() {
    if (upgrade_actors) MEM_DEL(upgrade_actors);
    upgrade_actors =
        upgrades.count > 0 ? static_cast<i32*>(MEM_ALLOC_ZERO(upgrades.count * i32(sizeof(i32)))) : nullptr;
}

void Building::delete_upgrade_actors() {
    if (!upgrade_actors) return;
    for (i32 i = 0; i < upgrades.count; ++i) {
        Actor* actor = game_views.world_actor(upgrade_actors[i]);
        // Only an actor that this building owns is deleted; the slot is zeroed either way.
        if (actor && actor->owner == this) game_views.delete_actor(actor);
        upgrade_actors[i] = 0;
    }
}

D3DMATRIX* Building::floor_matrix(D3DMATRIX* out, float floor_height) const {
    *out = matrix;
    // _43 is the z of the translation row, so height runs along z while the turn, x and y stay.
    out->_43 += floor_height;
    return out;
}

// Gives one random look to all entries, so three storeys get four equal values. The old array is
// freed first, which lets this run again after storeys changes.
void Building::set_storey_looks() {
    if (storey_looks) MEM_DEL(storey_looks);
    storey_look_count = i16(storeys + 1);
    storey_looks = static_cast<i16*>(MEM_ALLOC(storey_look_count * i32(sizeof(i16))));
    const i16 look = i16(misc.random(kStoreyLookCount));
    std::fill(storey_looks, storey_looks + storey_look_count, look);
}
