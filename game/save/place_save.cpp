// The saved form of the places and the place buildings, through their field
// tables (interior_tables.h): the place's 291-byte block behind its floor
// part, then its id lists, area lists and contest; the place building's
// 15-byte block and its night-light phases.
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/rect_list.h"
#include "game/save/interior_tables.h"

namespace {

// A place without its contest record (one that never ran init) saves the
// record a new contest has.
bool save_new_contest(File& file) {
    CookContest fresh;
    return fresh.save(file);
}

}  // namespace

// The 291-byte block goes through its field table (interior_tables.h). A
// place without area lists still writes one empty list per kind, as every
// reader reads one per kind.
bool Place::save(File& file) {
    if (!Floor::save(file)) return false;
    u8 b[kSavedBlockBytes];
    to_image(interior_tables::kPlace, this, b);
    if (!file.write(b, kSavedBlockBytes)) return false;
    if (!curves.write_file(file) || !decors.write_file(file) || !subplaces.write_file(file)) return false;
    for (i32 n = 1; n <= max_area; ++n) {
        const RectList none;
        const RectList* list = areas ? get_area(n) : &none;
        if (!list->write(file)) return false;
    }
    return contest ? contest->save(file) : save_new_contest(file);
}

// Any failed part fails the place, its floor part first. The lists of a
// place saved without area lists are read and dropped.
bool Place::load(File& file) {
    if (!Floor::load(file)) return false;
    u8 b[kSavedBlockBytes];
    if (!file.read_whole(b, kSavedBlockBytes)) return false;
    const u32 present = from_image(interior_tables::kPlace, b, this);
    script_name[kScriptNameMax] = 0;
    release_script();
    reset = 1;
    if (!curves.read_file(file) || !decors.read_file(file) || !subplaces.read_file(file)) return false;
    free_areas();
    if (present & interior_tables::kPlaceAreasBit) create_areas();
    for (i32 n = 1; n <= max_area; ++n) {
        RectList dropped;
        RectList* list = areas ? get_area(n) : &dropped;
        if (!list->read(file)) return false;
    }
    make_contest();
    if (!contest->load(file)) return false;
    if (present & interior_tables::kPlaceSceneBit) create_scene();
    return true;
}

// The 15-byte block goes through its field table (interior_tables.h); the
// night-light phases follow when its pointer slot says so.
i32 PlaceBuilding::save(File& file) {
    using namespace interior_tables;
    if (!save_dir_occupier(file) || !save_block<kPlaceBuildingBytes>(file, kPlaceBuilding, this)) return 0;
    if (!light_phases) return 1;
    u8 phases[2 * kMaxSavedPhases];
    const i32 n = light_material_count < kMaxSavedPhases ? light_material_count : kMaxSavedPhases;
    for (i32 i = 0; i < n; ++i) put16(phases + 2 * i, u16(light_phases[i]));
    return file.write(phases, 2 * n) ? 1 : 0;
}

i32 PlaceBuilding::load(File& file) {
    using namespace interior_tables;
    u32 present = 0;
    if (!load_dir_occupier(file) || !load_block<kPlaceBuildingBytes>(file, kPlaceBuilding, this, &present)) return 0;
    actor = 0;
    free_light_phases();
    if (!(present & kPlaceBuildingPhasesBit)) return 1;
    if (light_material_count < 1 || light_material_count > kMaxSavedPhases) return 0;
    u8 phases[2 * kMaxSavedPhases];
    if (!file.read_whole(phases, 2 * light_material_count)) return 0;
    light_phases = static_cast<i16*>(MEM_ALLOC(light_material_count * i32(sizeof(i16))));
    for (i32 i = 0; i < light_material_count; ++i) light_phases[i] = i16(get16(phases + 2 * i));
    return 1;
}
