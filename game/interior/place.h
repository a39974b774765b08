#pragma once
// A story place: a floor that belongs to a place building on the city map
// instead of a restaurant. Besides the grid, rooms, items and units of its
// floor it owns a 3D scene, an event script with its dialogue texts, the
// area lists that scripts test units against, the ids of its curves, decor
// and sub-places, and the player's avatar inside it. The place view shows
// one place at a time; a place's contents exist only while it is shown and
// are rebuilt by its script each time (the reset flag ties the two).
//
// The record and its life cycle are in place.cpp, floor map files in
// floor_map.cpp.
#include "game/interior/floor.h"

class DialogTextRes;
class ContestServices;
class CookContest;
class Curve;
class Decor;
class PlaceBuilding;
class RectList;
class Scene;
class ScriptStatementCompile;

// Floor map files: the cell types of a grid, run-length coded column by
// column behind an 8-byte header.
namespace floor_map {

constexpr char kMagic[4] = {'F', 'l', 'r', 'M'};
constexpr i32 kHeaderBytes = 8;
constexpr i32 kMaxRun = 255;
// The code letter of a cell type; a type beyond the table is written as
// open floor, the only type every reader understands.
char cell_code(u8 type);
// The cell type of a code letter; an unknown letter is open floor.
u8 cell_type(char code);

}  // namespace floor_map

// The place of a floor id; null for 0, an id out of range or a floor that
// is not a place.
Place* place_of(i32 floor_id);

class Place : public Floor {
public:
    static constexpr i32 kScriptNameMax = 260;
    // The place fields up to the reset flag, as the 32-bit layout saves them.
    static constexpr i32 kSavedBlockBytes = 291;
    // Grid sizes the callers pass: places of city maps, places made by
    // scripts or entered from the city map, and sub-places.
    static constexpr i32 kMapPlaceSize = 50, kEnteredPlaceSize = 150, kSubPlaceSize = 50;
    static constexpr i32 kCurveGrow = 5, kDecorGrow = 20, kSubPlaceGrow = 5;

    Place();
    ~Place() override;

    void deinit() override;
    Place* as_place() override { return this; }
    bool save(File& file) override;
    bool load(File& file) override;

    // The grid walled on its border, the area lists and the scene. False,
    // with `failure` naming the cause, for a grid size the floors cannot hold.
    bool init(i16 owner_id, i32 grid_width, i32 grid_height, const char** failure = nullptr);
    // Empties the place for a restart by its script.
    void clear();
    // Empties what stands in the place (item sets, items, units, curves,
    // area lists and decors, deleting their actors); lights and cells stay.
    void clear_contents();

    // The number of area kinds ("PLACE" maxArea of the game-play table).
    static void read_max_area();
    static i8 max_area;

    // ---- script -----------------------------------------------------------------
    // Refuses a null name and one longer than kScriptNameMax (nothing changes).
    bool set_script_name(const char* name);
    void compile_script();
    void release_script();
    // One tick of the script; a reset place starts it again from its top.
    void run_script();

    // A directional light at half brightness from 3/4 of a half turn, at
    // the given pitch: the one light of a place's scene.
    static void add_place_light(Scene* target, float pitch);

    // ---- lookups -----------------------------------------------------------------
    // Whether the place holds a cooking contest.
    bool has_contest() const;
    // The contest as the people taking part see it; null without one.
    ContestServices* contest_services() const;
    // The height of the arena floor under a point; 0 without one.
    float get_unit_walk_z(float x, float y) const;
    // The area list of a kind 1..max_area; null outside.
    RectList* get_area(i32 kind) const;
    Decor* get_decor(i32 i) const;
    Curve* get_curve(i32 i) const;
    Place* add_subplace(i32 grid_width, i32 grid_height);
    Place* get_subplace(i32 i) const;
    Place* get_parent_place() const;
    void remove_subplace(i32 i);
    PlaceBuilding* get_place_building() const;

    // ---- floor map files (floor_map.cpp) --------------------------------------------
    bool write_floor_map(File& file) const;
    // Reads a map into the grid. A wrong magic, a size outside 1 x 1 ..
    // kMaxWidth x kMaxHeight, a run of length 0 or past the last cell, or a
    // file that ends before the grid is full is refused with a message
    // naming the file, and the place stays as it was.
    bool read_floor_map(File& file);
    // A new size: the old cells that still fit keep their types, new ones
    // are open with a wall ring on the new border; every room mark goes.
    void resize_grid(i32 grid_width, i32 grid_height);

    // ---- the record ---------------------------------------------------------------
    Scene* scene = nullptr;
    char script_name[kScriptNameMax + 1] = {};
    ScriptStatementCompile* compiled_script = nullptr;
    DialogTextRes* dialog_texts = nullptr;
    RectList* areas = nullptr;  // max_area lists, kind n at n - 1
    // The place's cooking contest, made with the place and saved with it.
    CookContest* contest = nullptr;
    i16 place_name = 0;  // PLACNAME index
    // Arenas: the text that marks the place's arenas; a place has arenas
    // when it is not empty. The city map keeps it with the place building.
    char arena_name[kScriptNameMax + 1] = {};
    bool has_arenas() const { return arena_name[0] != 0; }
    i16 owner = 0;   // occupier id of the owning place building
    i16 parent = 0;  // floor id of the parent place of a sub-place
    i16 player_unit = 0;
    u8 access = 0;
    u8 reset = 0;
    // Set when the script did not compile: it stays compiled, so that its
    // message is not shown again each tick, but it does not run.
    u8 script_failed = 0;
    DynArray curves;     // i16 curve ids
    DynArray decors;     // i32 decor ids
    DynArray subplaces;  // i16 floor ids
    // The contest record, made once with the place's floor id, and freed
    // with the place (both in game/contest/place_contest.cpp, asked through
    // game/business/rule_hooks.h).
    void make_contest();
    void free_contest();

private:
    void create_areas();
    void free_areas();
    void create_scene();
    void free_scene();
};
