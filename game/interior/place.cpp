// The place record: its life cycle, the clearing that lets its script
// rebuild it, the script's own life cycle and sub-places (the saved form is
// game/save/place_save.cpp).
// Curves and decor are created and deleted by the city's arrays, which keep
// the place's id lists; the place only reads them.
#include "game/business/people_hooks.h"
#include "game/interior/place.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_light.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/res/game_play.h"
#include "game/res/id_list.h"
#include "game/interior/place_building.h"
#include "game/interior/rect_list.h"
#include "game/res/dialog_text_res.h"
#include "game/state/event_script.h"
#include "game/res/script_res.h"
#include "game/state/rule_hooks.h"

namespace {

// The scene's bounds and its one directional light.
constexpr float kSceneExtent = 50000.0f, kSceneDepth = 3000.0f;
constexpr float kLightHeading = 2.3561945f;  // 3/4 of a half turn
constexpr float kLightPitch = 0.1745329f;    // ten degrees
constexpr float kLightIntensity = 0.5f;

}  // namespace

i8 Place::max_area = 0;

// Id 0 stands for no floor and is not looked up. A floor that is not a place also gives null, so
// callers have to test the result.
Place* place_of(i32 floor_id) {
    Floor* floor = floor_id ? floor_array.get(floor_id) : nullptr;
    return floor ? floor->as_place() : nullptr;
}

Place::Place() {
    curves.init(i32(sizeof(i16)), kCurveGrow, 0);
    decors.init(i32(sizeof(i32)), kDecorGrow, 0);
    subplaces.init(i32(sizeof(i16)), kSubPlaceGrow, 0);
}

// The qualified call runs this class's deinit. It may follow an earlier deinit, which is why
// free_areas and free_scene test their pointers first.
Place::~Place() { Place::deinit(); }

// Has to run before places are created, since with 0 create_areas makes nothing. The value must
// not change while a place holds areas: free_areas uses it as the number of elements to destroy.
void Place::read_max_area() { max_area = i8(std::atoi(game_play_text_or_fatal("PLACE", "maxArea"))); }

bool Place::init(i16 owner_id, i32 grid_width, i32 grid_height, const char** failure) {
    owner = owner_id;
    // On failure the areas, contest and scene have not been made yet, and the caller gets false.
    if (!init_plain(grid_width, grid_height, nullptr, 0, LAYOUT_FRAME, failure)) return false;
    kind = KIND_PLACE;
    create_areas();
    rule_hooks.make_contest(*this);
    create_scene();
    return true;
}

void Place::deinit() {
    rule_hooks.free_contest(*this);
    free_areas();
    release_script();
    free_scene();
    Floor::deinit();
    // These lists hold ids, so clearing them does not itself delete a curve, decor or sub-place.
    curves.clear(true);
    decors.clear(true);
    subplaces.clear(true);
}

// Frees an earlier array first, so a repeated call starts with empty areas. The memory comes raw
// from MEM_ALLOC, so each element is constructed in place, and free_areas must run the destructors
// by hand before releasing the block.
void Place::create_areas() {
    free_areas();
    if (max_area <= 0) return;
    areas = static_cast<RectList*>(MEM_ALLOC(max_area * i32(sizeof(RectList))));
    for (i32 i = 0; i < max_area; ++i) new (&areas[i]) RectList();
}

void Place::free_areas() {
    if (!areas) return;
    for (i32 i = 0; i < max_area; ++i) areas[i].~RectList();
    MEM_DEL(areas);
    areas = nullptr;
}

// Area kinds count from 1, so kind 1 is areas[0]. A kind outside 1 to max_area, or a place without
// areas, gives null.
RectList* Place::get_area(i32 area_kind) const {
    return areas && area_kind >= 1 && area_kind <= max_area ? &areas[area_kind - 1] : nullptr;
}

void Place::create_scene() {
    // An existing scene is kept with its contents.
    if (scene) return;
    scene = mem_new<Scene>();
    scene->reset();
    scene->init();
    Box3 box;
    box.min = D3DVECTOR{-kSceneExtent, -kSceneExtent, -kSceneDepth};
    box.max = D3DVECTOR{kSceneExtent, kSceneExtent, kSceneDepth};
    scene->clear(&box);
    // Particle effects draw in the last tier of the translucent pass, which
    // a scene draws only tier by tier.
    scene->set_tier_passes(1);
    scene->add_group()->init(&box);
    add_place_light(scene, kLightPitch);
}

// clear() takes the scene's lights away and does not put this one back, so a cleared place has no
// light until one is added again.
void Place::add_place_light(Scene* target, float pitch) {
    SceneLight* light = target->add_light();
    light->set_kind(SceneLight::KIND_DIRECTIONAL);
    light->heading = kLightHeading;
    light->pitch = pitch;
    light->intensity = kLightIntensity;
    light->mark_changed();
}

void Place::free_scene() {
    if (!scene) return;
    // Runs from the last group down, because each removal shortens the list. A group's actors are
    // deleted while the group still exists to list them.
    for (i32 g = scene->group_count(); g >= 1; --g) {
        SceneGroup* group = scene->get_group(g);
        if (!group) continue;
        game_views.delete_group_actors(group);
        scene->remove_group(group);
    }
    scene->destroy();
    mem_delete(scene);
    scene = nullptr;
}

void Place::clear() {
    clear_contents();
    if (scene) scene->clear_lights();
    if (cells) {
        // The whole grid is opened first and the four edges are then overwritten, so the order
        // matters. On a 10 by 8 grid, columns 0 and 9 and rows 0 and 7 become walls, leaving 8 by
        // 6 open cells.
        set_cells(0, 0, width - 1, height - 1, OPEN);
        set_cells(0, 0, 0, height - 1, WALL_CAN_SHARE);
        set_cells(width - 1, 0, width - 1, height - 1, WALL_CAN_SHARE);
        set_cells(0, 0, width - 1, 0, WALL_CAN_SHARE);
        set_cells(0, height - 1, width - 1, height - 1, WALL_CAN_SHARE);
    }
    // Makes the next run_script drop the compiled script and compile it again before it rebuilds
    // the place.
    reset = 1;
}

void Place::clear_contents() {
    // The loops over items, units, curves and decors count down, because removing an entry moves
    // the later ones up and a rising index would skip some.
    for (i32 i = all_item_sets.count; i >= 1; --i) remove_item_set(i, false, true);
    for (i32 i = all_items.count; i >= 1; --i) remove_item(i, false, true);
    for (i32 i = units.count; i >= 1; --i) people_hooks.remove_unit(*this, i);
    player_unit = 0;
    for (i32 i = curves.count; i >= 1; --i) curve_array.remove(id_list_at(curves, i));
    // get_area is used without a null test, so the areas must have been created, as init does,
    // whenever max_area is above 0.
    for (i32 kind_n = 1; kind_n <= max_area; ++kind_n) get_area(kind_n)->clear();
    // The actor goes first, since its index is read from the decor, which is gone once the array
    // has removed it. The id is read beforehand so the check at the end can tell whether the array
    // already took it off the list.
    for (i32 i = decors.count; i >= 1; --i) {
        const i32 decor_id = id_list_at(decors, i);
        Decor* decor = decor_array.get(decor_id);
        if (decor && decor->actor_index && game_views.has_world_actors())
            if (Actor* actor = game_views.world_actor(decor->actor_index)) game_views.delete_actor(actor);
        decor_array.remove(decor_id);
        // A decor the array did not know stays listed: take it off here.
        if (i <= decors.count && id_list_at(decors, i) == decor_id) decors.remove(i);
    }
}

bool Place::set_script_name(const char* name) {
    // A refused name leaves the old one and its compiled script in force. The strcpy below has no
    // bound of its own, so the length test must stay ahead of it.
    if (!name || std::strlen(name) > size_t(kScriptNameMax)) return false;
    std::strcpy(script_name, name);
    reset = 1;
    return true;
}

void Place::compile_script() {
    if (!script_name[0]) return;
    // A script that does not compile keeps its compiled object, so that the
    // compiler's message shows once, but is marked failed and never runs.
    if (!rule_hooks.compile_event_script(script_name, &compiled_script, &dialog_texts)) script_failed = 1;
}

void Place::release_script() {
    rule_hooks.free_event_script(&compiled_script, &dialog_texts);
    // Clearing the mark gives the next compile a fresh chance, for example after a new script name
    // was set.
    script_failed = 0;
}

// Compiles on the first run and after a reset, then reuses the compiled script. One that failed is
// still held, so it is neither compiled again nor run until a reset releases it.
void Place::run_script() {
    if (reset) {
        release_script();
        // Cleared before the script runs, so a reset raised during the run survives and takes
        // effect at the next call.
        reset = 0;
    }
    if (!compiled_script) compile_script();
    if (compiled_script && !script_failed) rule_hooks.run_event_script(compiled_script, SHK_PLACE, this);
}

namespace {

// The decor models whose mesh is a contest hall's walking floor.
constexpr const char* kArenaDecors[] = {"fen_arena",     "la_arena",       "rome_arena",
                                        "cooking_arena", "ADP_HALL_arena", "auditorium_walk"};

// Accepts null, so the result of get_decor can be passed on untested. Names match whatever their
// case.
bool is_arena_decor(const Decor* decor) {
    if (!decor || !decor->info) return false;
    for (const char* name : kArenaDecors)
        if (strcasecmp(decor->info->name, name) == 0) return true;
    return false;
}

}  // namespace

// Gives the height at which a unit stands at (x, y). Whatever prevents a hit, be it no contest, no
// arena decor, no actor or mesh, or a point off the floor, yields the flat floor's height 0.
float Place::get_unit_walk_z(float x, float y) const {
    if (!rule_hooks.has_contest(*this)) return 0.0f;
    // The last arena decor's mesh, cast against straight down through its bounding sphere.
    const Decor* arena = nullptr;
    for (i32 i = decors.count; i >= 1 && !arena; --i)
        if (is_arena_decor(get_decor(i))) arena = get_decor(i);
    Actor* actor = arena ? game_views.world_actor(arena->actor_index) : nullptr;
    if (!actor) return 0.0f;
    float sphere[4];
    actor->get_world_point(sphere, true);
    const float r = sphere[3];
    // The sphere array holds the centre in its first three entries and the radius in the fourth.
    // Points outside the square around it cannot hit the mesh and skip the costlier ray test.
    if (x < sphere[0] - r || x > sphere[0] + r || y < sphere[1] - r || y > sphere[1] + r || !actor->mesh) return 0.0f;
    const Segment down{D3DVECTOR{x, y, sphere[2] + r}, D3DVECTOR{x, y, sphere[2] - r}};
    float t = 0.0f;
    if (!actor->mesh->intersect_ray(&t, &down, 0)) return 0.0f;
    // t is the hit's fraction of the way down the segment. With the centre at z = 100 and a radius
    // of 50 the segment runs from 150 to 50, and t = 0.25 means a height of 125.
    return down.start.z + t * (down.end.z - down.start.z);
}

Decor* Place::get_decor(i32 i) const { return decor_array.get(id_list_at(decors, i)); }

Curve* Place::get_curve(i32 i) const {
    const i32 id = id_list_at(curves, i);
    return id ? curve_array.get_curve(id) : nullptr;
}

// The new place enters floor_array first, because its id there is what the sub-place list keeps.
// It shares this place's owner and records this place's id as its parent, which get_parent_place
// follows back.
Place* Place::add_subplace(i32 grid_width, i32 grid_height) {
    Place* sub = mem_new<Place>();
    const u16 sub_id = floor_array.add(sub);
    id_list_append(subplaces, sub_id);
    sub->init(owner, grid_width, grid_height);
    sub->parent = i16(id);
    return sub;
}

Place* Place::get_subplace(i32 i) const { return place_of(id_list_at(subplaces, i)); }

Place* Place::get_parent_place() const { return place_of(parent); }

// An index that yields id 0 is ignored. The id is read before the entry is dropped, and the
// sub-places behind it move up one position.
void Place::remove_subplace(i32 i) {
    const i32 sub_id = id_list_at(subplaces, i);
    if (!sub_id) return;
    floor_array.del(sub_id);
    subplaces.remove(i);
}

// Gives null when the owner is not found or is an occupier of another kind.
PlaceBuilding* Place::get_place_building() const {
    Occupier* o = occupier_array.get_occupier(owner);
    return o ? o->as_place_building() : nullptr;
}
