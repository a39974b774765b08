#pragma once
// One playable city: a rectangle of 256-unit cells with its CITY record,
// three grids over the cells (the occupier covering each cell, the road
// occupier covering each cell, the terrain heights at the cell corners),
// sixteen id lists of what is placed in it, six customer pools and the
// per-recipe statistics. Cities live in `city_array` (city_array.h); a city's
// id is its 1-based index there and every other object names its city so.
// The map, scene and content of a city with the new terrain are built by the
// city map code on top of this record.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

class Building;
class CityBox;
class CityMap;
class Decor;
class WalkerEmitter;
class WaterSurface;
class Firm;
class Occupier;
class OccupierEmptySpace;
class PlaceBuilding;
class Road2;
class RoadNetwork;
class Scene;
class StreetLight;
class TrafficLight2;
class SceneGroup;
struct CityRecord;

// Width of a city cell in world units.
constexpr i32 CITY_CELL_SIZE = 256;
constexpr i32 CITY_CELL_SHIFT = 8;

// One terrain grid point: its height and three land-texture bytes (7 bytes
// when saved; aligned in memory so that the height can be read in place).
struct TerrainPoint {
    static constexpr i32 kSavedSize = 7;

    float height;
    u8 texture[3];
};

// The i16 after the count is stored and restored with the city, never used.
struct CustomerPool {
    i32 count;
    i16 spare;
};

// A city's record of the scores its restaurants made with one recipe.
struct RecipeStats {
    i16 key;
    i8 best_score;
    i8 average_score;
    i8 score_samples;
    float best_ratio;
    float average_ratio;
    i32 ratio_samples;

    // Each returns the new running average; the sample counts stop growing at
    // `recipe_stats_limit`.
    i32 add_score(i32 score);
    float add_ratio(float score, float value);
};

// Most samples a recipe average takes (GAMEPLAY MCOUNTER).
extern i32 recipe_stats_limit;

// The first and second tilt angles of the ground plane under a heading.
void ground_tilt(const D3DXPLANE& plane, float heading, float* first, float* second);

class City {
public:
    // The sixteen id lists, in their order (0-based here; positions inside a
    // list are 1-based).
    enum List : i32 {
        PLACE_BUILDINGS,
        BUILDINGS,  // buildings and firms
        FIRMS,
        DECORS,
        STREET_LIGHTS,
        TRAFFIC_LIGHTS,
        CARS,
        WALKERS,
        VISITORS,
        WALKER_EMITTERS,
        WATER,
        CURVES,
        CITY_BOXES,
        RECIPE_STATS,  // pointers to RecipeStats owned by the city
        EMPTY_SPACES,
        CAMERA_PLANES,  // D3DXPLANE records
        LIST_COUNT
    };
    static constexpr i32 kPoolCount = 6;
    // Stands for pools 3, 4 and 5 together.
    static constexpr i32 kPoolsThreeToFive = 7;
    // The saved block: the record up to and including the customer pools.
    static constexpr i32 kSaveBlockSize = 99;

    City() = default;
    ~City() { deinit(); }
    City(const City&) = delete;
    City& operator=(const City&) = delete;

    // ---- life cycle ----------------------------------------------------------
    void init();
    void init_with_size(i16 width_, i16 height_, i16 record);
    void free();
    void deinit();
    void create_scene();
    void free_scene();
    // Whether MAP\<map>\<map>_<map>.res exists: looked up once (a missing
    // file is fatal) and remembered.
    bool has_new_terrain();
    // ---- map, scene and content (city_content.cpp) ---------------------------
    bool new_terrain_enabled() const { return true; }
    // The map's scene with the new terrain (null before the map exists), else the own scene.
    Scene* get_scene();
    i32 create_map(i32 reload);
    void destroy_map();
    // Flags of the sector loads (map_text.h); bit 8 also loads the content.
    i32 build_map_scene(i32 flags);
    void unload_map_scene();
    void load_content();
    void unload_content();
    // The road network from the road cache when it is newer than the map,
    // else built from the map's road items and the cache written.
    void load_roads();
    // Every firm of the city finds its pavement node again: run once the
    // city's road pieces stand and are linked, whether they came after the
    // firms or were rebuilt under them.
    void link_firms_to_roads();
    // Drops the pieces with their lights and road occupiers, and the junctions.
    void unload_roads();
    bool map_loaded() const;
    CityRecord* record() const;

    // ---- grids (no range test: callers pass cells inside the grid) -----------
    i16* occupier_cell(i32 x, i32 y) const { return occupier_grid + x + y * width; }
    i16* road_cell(i32 x, i32 y) const { return road_grid + x + y * width; }
    TerrainPoint* cell(i32 x, i32 y) const { return terrain_grid + x + y * (width + 1); }
    bool in_grid(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Writes the occupier's id into its footprint; a taken cell keeps its id
    // and is reported. Cells outside the grid are left alone.
    void occupy_cells(i32 occupier_id);
    // Clears the cells of the footprint that hold this occupier's id.
    void free_cells(i32 occupier_id);
    void occupy_road_cells(i32 road_occupier_id);
    void free_road_cells(i32 road_occupier_id);
    // Every cell of the inclusive rectangle lies in the grid and is free; an
    // empty rectangle is free.
    bool cells_free(i32 x0, i32 y0, i32 x1, i32 y1) const;

    // ---- terrain (over the grid points x0..x1+1 by y0..y1+1) ---------------
    float min_height(i32 x0, i32 y0, i32 x1, i32 y1) const;
    float max_height(i32 x0, i32 y0, i32 x1, i32 y1) const;
    float average_height(i32 x0, i32 y0, i32 x1, i32 y1) const;
    bool height_span_within(i32 x0, i32 y0, i32 x1, i32 y1, float limit) const;
    bool is_ramp_x(i32 x0, i32 y0, i32 x1, i32 y1) const;
    bool is_ramp_y(i32 x0, i32 y0, i32 x1, i32 y1) const;
    bool can_place(i32 x0, i32 y0, i32 x1, i32 y1, const i8* flag, float limit) const;
    // The three grid points of the terrain triangle under a world point,
    // in the order its plane is made from (each cell is split along the
    // diagonal from its (1, 0) corner to its (0, 1) corner; a point off the
    // city takes the triangle of the nearest edge cell).
    struct GroundTriangle {
        D3DVECTOR corners[3];
    };
    GroundTriangle ground_triangle(float x, float y) const;
    // The plane of the triangle under a point: always that of its three
    // corners, so equal corners give the same plane.
    void get_ground_plane(D3DXPLANE* out, float x, float y) const;
    void get_ground_height(float x, float y, float* out) const;
    void get_ground_height_and_tilt(float x, float y, float* out, float heading, float* first, float* second) const;
    void get_vertex_normal(D3DVECTOR* out, i32 x, i32 y, bool skip) const;

    // ---- lists ---------------------------------------------------------------
    // The id stored at position n (1..count) of a list of ids; 0 outside it.
    // Inline: the cars', walkers' and visitors' steps read their lists by
    // index every tick.
    i32 list_id(List list, i32 n) const {
        const void* p = lists[list].get(n);
        if (!p || n < 1) return 0;
        return lists[list].elem_size == 2 ? *static_cast<const i16*>(p) : *static_cast<const i32*>(p);
    }
    // Removes the last occurrence of the id from a list of ids.
    void remove_list_id(List list, i32 id);
    void append_list_id(List list, i32 id);
    i32 list_count(List list) const { return lists[list].count; }

    PlaceBuilding* get_place_building(i32 n) const;
    Building* get_building(i32 n) const;
    Firm* get_firm(i32 n) const;
    OccupierEmptySpace* get_empty_space(i32 n) const;
    CityBox* get_city_box(i32 n) const;
    StreetLight* get_street_light(i32 n) const;
    TrafficLight2* get_traffic_light(i32 n) const;
    D3DXPLANE* get_camera_bound_plane(i32 n) const;
    Decor* get_decor(i32 n) const;
    WalkerEmitter* get_walker_emitter(i32 n) const;
    WaterSurface* get_water(i32 n) const;
    i32 get_road_count() const;
    // Road piece n of the network; null without a network or outside 1..count.
    Road2* get_road(i32 n) const;

    void add_recipe_stats(i16 key);
    void remove_recipe_stats(i32 n);
    RecipeStats* get_entry(i32 n) const;
    i32 find_entry(i16 key) const;

    void clear_city_box_marks();
    CityBox* find_city_box(const D3DVECTOR* point) const;
    void init_camera_bound_planes();

    // ---- customer pools --------------------------------------------------------
    i32 get_customer_pool(i32 kind) const;
    void set_customer_pool(i32 kind, i32 n);
    void add_customer_pool(i32 kind, i32 amount);
    void init_customer_pools();
    i32 get_base_customers() const;
    // Estimates of the customers a firm, or a new firm of a cuisine, may
    // expect. These and the two set-ups below weigh and make firms, which
    // stand above the city: they are defined on the world floor
    // (game/world/city_demand.cpp).
    i32 restaurant_demand(i16 firm_occupier_id) const;
    i32 market_demand(i32 cuisine_type, i32 cuisine_class) const;
    void create_demo_restaurants();
    // The map's restaurants of one chain (one name of the restaurant-name
    // table, one company) become a franchise founded on the first of them.
    void create_preset_franchises();

    // ---- the record (the first 99 bytes are the saved block) -----------------
    i16 id = 0;
    i16 city_record = 0;  // in city_res
    i16* occupier_grid = nullptr;
    i16* road_grid = nullptr;
    TerrainPoint* terrain_grid = nullptr;
    i16 width = 0;
    i16 height = 0;
    CityMap* city_map = nullptr;  // present for a city with the new terrain
    Scene* own_scene = nullptr;   // only a city without it
    SceneGroup** terrain_blocks = nullptr;
    i16 terrain_block_count = 0;
    SceneGroup** terrain_pieces = nullptr;
    i16 terrain_piece_count = 0;
    i32 population = 0;
    i8 rent_index = 0;
    float rent_factor = 0;  // set by nothing: 0 unless a saved game stored one
    u8 new_terrain_looked_up = 0;
    i8 new_terrain_present = 0;
    i32 spare = 0;
    i32 map_scene_built = 0;
    RoadNetwork* road_network = nullptr;
    CustomerPool pools[kPoolCount]{};
    DynArray lists[LIST_COUNT];
    DynArrayB junctions;  // RoadIntersect pointers

private:
    Occupier* list_occupier(List list, i32 n) const;
    void add_plane(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c);
};
