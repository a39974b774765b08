/*
 * Sets up, fills and tears down one city. Setup needs an order: init() gives the lists their
 * element sizes, then init_with_size() sets the record number, allocates the grids and derives the
 * pools and camera planes from that record and the size. After that, placed objects are known by
 * id: the grids say which occupier covers a cell, the lists hold the ids by position, and the
 * getters turn a position into an object through the global arrays. An id or position of 0 means
 * none throughout. The statistics entries, grids and own scene belong to the city and go in
 * free().
 */
#include "game/city/city.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/water.h"
#include "engine/scene/scene.h"
#include "engine/math/vector.h"
#include "game/city/city_box.h"
#include "game/res/city_res.h"
#include "game/city/decor.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/walker_emitter.h"
#include "game/city/game_view_hooks.h"
#include "game/city/world_hooks.h"
#include "game/res/game_play.h"
#include "game/res/recipe_res.h"
#include "game/roads/road_intersect.h"
#include "game/roads/road_network.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"

namespace {

// How one list stores its elements: their size in bytes, and the step handed to the list for its
// growth.
struct ListSpec {
    i32 element_size;
    i32 grow_step;
};

// Entries stand in the order of City::List, so a list added there needs its entry at the same
// place here. For a list of ids the size also decides how ids are read and written: 2 means i16,
// anything else i32.
constexpr ListSpec kListSpecs[City::LIST_COUNT] = {
    {2, 10}, {2, 10},
    {2, 5},  {4, 100},
    {4, 10}, {4, 10},
    {4, 20}, {4, 20},
    {4, 20}, {2, 10},
    {4, 10}, {2, 10},
    {2, 10}, {i32(sizeof(RecipeStats*)), 10},
    {2, 10}, {i32(sizeof(D3DXPLANE)), 5},
};
constexpr i32 kJunctionGrowStep = 16, kJunctionReuseDelay = 300000;
// The item class of chairs, by which a well-rated firm draws extra customers.
constexpr i32 kChairClass = 3;

// Land-texture bytes of a fresh terrain point.
constexpr u8 kFreshTexture[3] = {1, 1, 0};

// The box that clears the own scene of a city without the new terrain.
constexpr float kOwnSceneMin[3] = {-10, -10, -1000};
constexpr float kOwnSceneMax[3] = {50000, 50000, 3000};

// Text that does not begin with a number reads as 0, because atoi reports no error.
i32 game_play_int(const char* section, const char* key) { return std::atoi(game_play_text_or_fatal(section, key)); }

}  // namespace

// ---- recipe statistics ---------------------------------------------------------

i32 RecipeStats::add_score(i32 score) {
    // Entries start zeroed, so a recipe that has only had negative scores keeps a best score of 0.
    if (score > best_score) best_score = i8(score);
    if (score_samples < recipe_stats_limit) ++score_samples;
    // The old average stands for all earlier samples. With an average of 60 over 3 samples, a
    // score of 80 gives (80 + 60 * 3) / 4 = 65. Once the count stays at the limit, each new score
    // keeps a weight of 1/limit, so old scores fade out. The division drops the fraction.
    if (score_samples > 0) average_score = i8((score + average_score * (score_samples - 1)) / score_samples);
    return average_score;
}

// Works like add_score but in floats and with a sample count of its own. The value must not be 0,
// since the quotient goes straight into the best and average ratios.
float RecipeStats::add_ratio(float score, float value) {
    const float ratio = score / value;
    best_ratio = std::max(best_ratio, ratio);
    if (ratio_samples < recipe_stats_limit) ++ratio_samples;
    if (ratio_samples > 0) average_ratio = (float(ratio_samples - 1) * average_ratio + ratio) / float(ratio_samples);
    return average_ratio;
}

// Turns the plane's normal by the heading and measures its lean along the two turned axes. At
// heading 0 the first angle is atan2(-b, c) and the second atan2(a, c). A vertical plane answers a
// quarter turn and 0; a level one answers 0 for both, even if its normal points down.
void ground_tilt(const D3DXPLANE& plane, float heading, float* first, float* second) {
    if (plane.c == 0) {
        *first = 1.5707964f;
        *second = 0;
    } else if (plane.a == 0 && plane.b == 0) {
        *first = 0;
        *second = 0;
    } else {
        const float s = std::sin(heading), c = std::cos(heading);
        *first = std::atan2(plane.a * s - plane.b * c, plane.c);
        *second = std::atan2(plane.a * c + plane.b * s, plane.c);
    }
}

// ---- life cycle ------------------------------------------------------------------

void City::init() {
    // Pointers are overwritten here without being freed, so this is for a newly made city or one
    // already emptied by free(). It also resets the record number, which must therefore be set
    // afterwards.
    for (CustomerPool& p : pools) p = CustomerPool{};
    for (i32 i = 0; i < LIST_COUNT; ++i) lists[i].init(kListSpecs[i].element_size, kListSpecs[i].grow_step, 0);
    junctions.init(i32(sizeof(void*)), kJunctionGrowStep, kJunctionReuseDelay, 0);
    id = 0;
    city_record = 0;
    occupier_grid = road_grid = nullptr;
    terrain_grid = nullptr;
    width = height = 0;
    city_map = nullptr;
    own_scene = nullptr;
    terrain_blocks = terrain_pieces = nullptr;
    terrain_block_count = terrain_piece_count = 0;
    population = 0;
    rent_index = 0;
    rent_factor = 0;
    new_terrain_looked_up = 0;
    new_terrain_present = 0;
    spare = 0;
    map_scene_built = 0;
    road_network = nullptr;
}

void City::init_with_size(i16 width_, i16 height_, i16 record_number) {
    width = width_;
    height = height_;
    // record() looks the city up by this number, so it has to be stored before the population and
    // the customer pools are read.
    city_record = record_number;
    population = record()->population;
    const i32 cells = std::max(0, i32(width) * i32(height));
    occupier_grid = static_cast<i16*>(MEM_ALLOC_ZERO(cells * i32(sizeof(i16))));
    road_grid = static_cast<i16*>(MEM_ALLOC_ZERO(cells * i32(sizeof(i16))));
    // Heights sit on cell corners, one more than the cells in each direction: a city of 2 by 3
    // cells has 6 cells but 3 * 4 = 12 points.
    const i32 points = (i32(width) + 1) * (i32(height) + 1);
    // This memory is not zeroed, unlike the two grids above, so the loop below must set every
    // point.
    terrain_grid = static_cast<TerrainPoint*>(MEM_ALLOC(points * i32(sizeof(TerrainPoint))));
    for (i32 i = 0; i < points; ++i) {
        terrain_grid[i].height = 0;
        std::copy(kFreshTexture, kFreshTexture + 3, terrain_grid[i].texture);
    }
    rent_index = i8(game_play_int("CITY", "RENTINX"));
    // The limit is one global shared by all cities; each city set up reads it again.
    recipe_stats_limit = game_play_int("GAMEPLAY", "MCOUNTER");
    create_scene();
    // One statistics entry per recipe key, highest first.
    for (i16 key = recipe_res.count; key >= 1; --key) add_recipe_stats(key);
    init_customer_pools();
    init_camera_bound_planes();
    // CityArray::make_city uses the network right after this call, so it must exist by the end of
    // it.
    if (!road_network) road_network = mem_new<RoadNetwork>();
}

// Runs twice when a city is deleted: once directly and once from the destructor through deinit().
// Pointers are therefore nulled and lists emptied as they go, leaving the second run nothing to
// delete.
void City::free() {
    // The map's scene frees the billboards it lists: the lamps' glows leave it first.
    for (i32 n = lists[STREET_LIGHTS].count; n >= 1; --n)
        if (StreetLight* lamp = get_street_light(n)) lamp->drop_glow();
    free_scene();
    if (terrain_blocks) MEM_DEL(terrain_blocks);
    terrain_blocks = nullptr;
    terrain_block_count = 0;
    if (terrain_pieces) MEM_DEL(terrain_pieces);
    terrain_pieces = nullptr;
    terrain_piece_count = 0;
    if (occupier_grid) MEM_DEL(occupier_grid);
    if (terrain_grid) MEM_DEL(terrain_grid);
    occupier_grid = nullptr;
    terrain_grid = nullptr;
    width = height = 0;
    if (road_grid) MEM_DEL(road_grid);
    road_grid = nullptr;
    for (i32 i = 0; i < LIST_COUNT; ++i)
        if (i != RECIPE_STATS) lists[i].clear(false);
    // This list holds pointers to entries the city allocated, so the entries are deleted while the
    // list can still name them; the loop above leaves it out for that reason.
    for (i32 n = lists[RECIPE_STATS].count; n >= 1; --n) MEM_DEL(get_entry(n));
    lists[RECIPE_STATS].clear(false);
    destroy_map();
    if (road_network) mem_delete(road_network);
    road_network = nullptr;
    RoadIntersectList(junctions).clear();
}

void City::deinit() {
    free();
    junctions.clear(true);
    for (DynArray& list : lists) list.release();
}

void City::create_scene() {
    if (has_new_terrain() || own_scene) return;
    // Built in place in MEM_ALLOC memory, so free_scene() has to call the destructor itself before
    // giving the memory back.
    own_scene = new (MEM_ALLOC(i32(sizeof(Scene)))) Scene();
    own_scene->reset();
    own_scene->init();
    Box3 box{{kOwnSceneMin[0], kOwnSceneMin[1], kOwnSceneMin[2]}, {kOwnSceneMax[0], kOwnSceneMax[1], kOwnSceneMax[2]}};
    own_scene->clear(&box);
    // Particle effects draw in the last tier of the translucent pass, which
    // a scene draws only tier by tier.
    own_scene->set_tier_passes(1);
}

void City::free_scene() {
    if (!own_scene) return;
    // Actors and lights are cleared by the scene they belong to, so this has to happen while the
    // scene still exists.
    game_views.delete_scene_actors(own_scene);
    light_sys.clear(own_scene);
    own_scene->free();
    own_scene->~Scene();
    MEM_DEL(own_scene);
    own_scene = nullptr;
}

// The answer is kept for the life of the city, so the record number must be right before the first
// call. A map name of TOWN looks for MAP\TOWN\TOWN_TOWN.res.
bool City::has_new_terrain() {
    if (!new_terrain_looked_up) {
        const char* map = record()->map_name;
        char path[300];
        std::snprintf(path, sizeof path, "MAP\\%s\\%s_%s.res", map, map, map);
        new_terrain_looked_up = 1;
        new_terrain_present = misc.file_exists(path) ? 1 : 0;
        if (!new_terrain_present) error.fatal("New terrain not found in %s", record()->name);
    }
    return new_terrain_present > 0;
}

CityRecord* City::record() const { return city_res.get(city_record); }

// ---- occupier and road grids -----------------------------------------------------

void City::occupy_cells(i32 occupier_id) {
    Occupier* o = occupier_array.get_occupier(occupier_id);
    if (!o) return;
    for (i32 x = o->cell_x + o->footprint_width() - 1; x >= o->cell_x; --x)
        for (i32 y = o->cell_y + o->footprint_height() - 1; y >= o->cell_y; --y) {
            // A footprint may hang over the city's edge; without this test the write would land in
            // another row or outside the grid.
            if (!in_grid(x, y)) continue;
            i16* c = occupier_cell(x, y);
            if (*c)
                error.message("%d %d Already occupied?", x, y);
            else
                *c = i16(occupier_id);
        }
}

// The footprint is read from the occupier itself, so call this before it is moved, turned or
// removed from its array. Cells that went to another occupier are kept, as their id differs.
void City::free_cells(i32 occupier_id) {
    Occupier* o = occupier_array.get_occupier(occupier_id);
    if (!o) return;
    for (i32 x = o->cell_x + o->footprint_width() - 1; x >= o->cell_x; --x)
        for (i32 y = o->cell_y + o->footprint_height() - 1; y >= o->cell_y; --y)
            if (in_grid(x, y) && *occupier_cell(x, y) == occupier_id) *occupier_cell(x, y) = 0;
}

// Unlike occupy_cells, a later road occupier takes over cells that are already held. The id test
// in free_road_cells then keeps the earlier one from clearing cells it has lost.
void City::occupy_road_cells(i32 road_occupier_id) {
    Occupier* o = road_occupier_array.get_occupier(road_occupier_id);
    if (!o) return;
    for (i32 x = o->cell_x; x < o->cell_x + o->footprint_width(); ++x)
        for (i32 y = o->cell_y; y < o->cell_y + o->footprint_height(); ++y)
            if (in_grid(x, y)) *road_cell(x, y) = i16(road_occupier_id);
}

void City::free_road_cells(i32 road_occupier_id) {
    Occupier* o = road_occupier_array.get_occupier(road_occupier_id);
    if (!o) return;
    for (i32 x = o->cell_x; x < o->cell_x + o->footprint_width(); ++x)
        for (i32 y = o->cell_y; y < o->cell_y + o->footprint_height(); ++y)
            if (in_grid(x, y) && *road_cell(x, y) == road_occupier_id) *road_cell(x, y) = 0;
}

bool City::cells_free(i32 x0, i32 y0, i32 x1, i32 y1) const {
    for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x)
            if (!in_grid(x, y) || *occupier_cell(x, y)) return false;
    return true;
}

// ---- lists ---------------------------------------------------------------------

void City::append_list_id(List list, i32 id_) {
    // The list takes its element by address, so the id must first be put into a variable of the
    // list's own element width.
    if (lists[list].elem_size == 2) {
        const i16 v = i16(id_);
        lists[list].append(&v);
    } else {
        lists[list].append(&id_);
    }
}

void City::remove_list_id(List list, i32 id_) {
    // Searches from the end and stops at the first match, so an id listed twice keeps its earlier
    // place. An id not in the list changes nothing.
    for (i32 n = lists[list].count; n >= 1; --n)
        if (list_id(list, n) == id_) {
            lists[list].remove(n);
            return;
        }
}

Occupier* City::list_occupier(List list, i32 n) const { return occupier_array.get_occupier(list_id(list, n)); }

PlaceBuilding* City::get_place_building(i32 n) const {
    Occupier* o = list_occupier(PLACE_BUILDINGS, n);
    return o ? o->as_place_building() : nullptr;
}

Building* City::get_building(i32 n) const {
    Occupier* o = list_occupier(BUILDINGS, n);
    return o ? o->as_building() : nullptr;
}

Firm* City::get_firm(i32 n) const {
    Occupier* o = list_occupier(FIRMS, n);
    return o ? o->as_firm() : nullptr;
}

OccupierEmptySpace* City::get_empty_space(i32 n) const {
    Occupier* o = list_occupier(EMPTY_SPACES, n);
    return o ? o->as_empty_space() : nullptr;
}

CityBox* City::get_city_box(i32 n) const { return city_box_array.get_box(list_id(CITY_BOXES, n)); }

StreetLight* City::get_street_light(i32 n) const { return street_light_array.get(list_id(STREET_LIGHTS, n)); }

TrafficLight2* City::get_traffic_light(i32 n) const { return traffic_light_array.get(list_id(TRAFFIC_LIGHTS, n)); }

// Planes are stored in the list by value, so this points at the list's own element and a change
// through it changes the city's plane.
D3DXPLANE* City::get_camera_bound_plane(i32 n) const {
    return n >= 1 ? static_cast<D3DXPLANE*>(lists[CAMERA_PLANES].get(n)) : nullptr;
}

Decor* City::get_decor(i32 n) const { return decor_array.get(list_id(DECORS, n)); }

WalkerEmitter* City::get_walker_emitter(i32 n) const { return walker_emitter_array.get(list_id(WALKER_EMITTERS, n)); }

WaterSurface* City::get_water(i32 n) const { return water_list.get(list_id(WATER, n)); }

i32 City::get_road_count() const { return road_network ? road_network->road_count : 0; }

Road2* City::get_road(i32 n) const { return road_network ? road_network->get_road(n) : nullptr; }

void City::add_recipe_stats(i16 key) {
    // Keeps keys unique, so find_entry has one answer for each key.
    if (find_entry(key)) return;
    RecipeStats* entry = static_cast<RecipeStats*>(MEM_ALLOC_ZERO(i32(sizeof(RecipeStats))));
    entry->key = key;
    // The address of the pointer is passed because the element stored is the pointer itself, not
    // the statistics.
    lists[RECIPE_STATS].append(&entry);
}

void City::remove_recipe_stats(i32 n) {
    RecipeStats* entry = get_entry(n);
    if (!entry) return;
    // The entry is freed before its slot goes, as the slot holds the city's pointer to it.
    MEM_DEL(entry);
    lists[RECIPE_STATS].remove(n);
}

RecipeStats* City::get_entry(i32 n) const {
    if (n < 1) return nullptr;
    void* p = lists[RECIPE_STATS].get(n);
    return p ? *static_cast<RecipeStats**>(p) : nullptr;
}

// Answers a 1-based position, with 0 for not found, so the result can be tested as a truth value.
// Each slot is expected to hold a valid entry.
i32 City::find_entry(i16 key) const {
    for (i32 n = lists[RECIPE_STATS].count; n >= 1; --n)
        if (get_entry(n)->key == key) return n;
    return 0;
}

void City::clear_city_box_marks() {
    for (i32 n = 1; n <= lists[CITY_BOXES].count; ++n)
        if (CityBox* box = get_city_box(n)) box->mark = 0;
}

// Where boxes overlap, the one latest in the list wins.
CityBox* City::find_city_box(const D3DVECTOR* point) const {
    for (i32 n = lists[CITY_BOXES].count; n >= 1; --n) {
        CityBox* box = get_city_box(n);
        if (box && box->box.contains(point)) return box;
    }
    return nullptr;
}

void City::add_plane(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c) {
    D3DXPLANE plane;
    plane_from_points(&plane, &a, &b, &c);
    lists[CAMERA_PLANES].append(&plane);
}

// Adds four vertical walls around the city, set outwards by the second number of the "scoffset"
// text. With a width of 100 cells and an offset of 500, x runs from -500 to 25600 + 500 = 26100.
// The planes are appended, so the list should be empty beforehand.
void City::init_camera_bound_planes() {
    float indoor = 0, s = 0;
    std::sscanf(game_play_text_or_fatal("MOUSELIM", "scoffset"), "%f/%f", &indoor, &s);
    const float min_x = -s, min_y = -s;
    const float max_x = float(CITY_CELL_SIZE) * float(width) + s, max_y = float(CITY_CELL_SIZE) * float(height) + s;
    // Each wall takes two points one unit apart in height, which makes it vertical. The corners
    // follow one another around the rectangle, so all four planes face the same way relative to
    // the city; swapping two points would turn one wall round.
    add_plane({max_x, min_y, 0}, {min_x, min_y, 1}, {min_x, min_y, 0});
    add_plane({min_x, min_y, 0}, {min_x, max_y, 1}, {min_x, max_y, 0});
    add_plane({min_x, max_y, 0}, {max_x, max_y, 1}, {max_x, max_y, 0});
    add_plane({max_x, max_y, 0}, {max_x, min_y, 1}, {max_x, min_y, 0});
}

// ---- customer pools ----------------------------------------------------------------

i32 City::get_customer_pool(i32 kind) const {
    if (kind >= 0 && kind < kPoolCount) return pools[kind].count;
    if (kind == kPoolsThreeToFive) return pools[3].count + pools[4].count + pools[5].count;
    return 0;
}

void City::set_customer_pool(i32 kind, i32 n) {
    if (kind >= 0 && kind < kPoolCount) {
        pools[kind].count = std::max(0, n);
    } else if (kind == kPoolsThreeToFive) {
        pools[3].count = std::max(0, n / 3);
        pools[4].count = std::max(0, n / 3);
        // The last pool takes what the division leaves, so the three add up to n: 100 becomes 33,
        // 33 and 34.
        pools[5].count = std::max(0, n - 2 * (n / 3));
    }
}

void City::add_customer_pool(i32 kind, i32 amount) {
    if (kind >= 0 && kind < kPoolCount) {
        pools[kind].count = std::max(0, pools[kind].count + amount);
    } else if (kind == kPoolsThreeToFive && amount > 0) {
        pools[3].count += amount / 3;
        pools[4].count += amount / 3;
        pools[5].count += amount - 2 * (amount / 3);
    } else if (kind == kPoolsThreeToFive && amount < 0) {
        // A loss is not split in thirds but drains pool 3, then 4, then 5. With pools of 10, 20
        // and 30, a loss of 25 leaves 0, 5 and 30. Whatever exceeds all three is dropped.
        i32 loss = -amount;
        for (i32 k = 3; k <= 5 && loss > 0; ++k) {
            const i32 taken = std::min(loss, pools[k].count);
            pools[k].count -= taken;
            loss -= taken;
        }
    }
}

// The record's value is a percentage: a population of 50000 at 20 gives 10000. Multiplying first
// keeps the fraction from being lost early.
i32 City::get_base_customers() const { return population * record()->values[12] / 100; }

void City::init_customer_pools() {
    const CityRecord* r = record();
    const i32 b = get_base_customers();
    const i32 s = r->customer_share;
    pools[0].count = b * r->base_customer_share / 100;
    // Two percentages are multiplied, hence the 10000: a base of 10000 with a share of 40 and a
    // value of 25 gives 1000.
    pools[1].count = b * s * r->values[9] / 10000;
    pools[2].count = b * s * r->values[10] / 10000;
    const i32 t = b * s * r->values[11];
    pools[3].count = pools[4].count = t / 30000;
    // Takes the rest of the joint total, so rounding loses nobody. With t = 4000000 the total is
    // 400, pools 3 and 4 get 133 each and this one gets 134.
    pools[5].count = t / 10000 - 2 * (t / 30000);
    const i32 max_added = i16(game_play_int("DEMAND", "MAXADDDE"));
    i32 gain = 0;
    // A firm rated above the average draws extra customers by its chairs.
    const i32 average = game_play_int("DEMAND", "AVEORAT"), per_item = i16(game_play_int("DEMAND", "MULTIEF"));
    for (i32 n = list_count(FIRMS); n >= 1; --n)
        if (Firm* f = get_firm(n)) {
            const i32 rating = world_hooks.update_overall_rating(*f);
            // Firms at or below the average add nothing and take nothing away. A rating of 70
            // against an average of 50, with 10 chairs and 20 per item, gains 20 * 10 * 20 / 100 =
            // 40.
            if (rating > average)
                gain += (rating - average) * world_hooks.count_items(*f, kChairClass, 0) * per_item / 100;
        }
    // The whole gain goes to each of these pools, not a share of it, capped at a percentage of the
    // pool's own size. With a cap of 10 percent, a pool of 1000 takes at most 100 and an empty
    // pool stays empty. Pool 0 is left out.
    for (i32 k = 1; k <= 5; ++k) pools[k].count += std::min(gain, max_added * pools[k].count / 100);
}
