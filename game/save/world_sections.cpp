// The sections of a saved game that hold the city world and what stands in
// it: the cities (head, cell grids, id lists, recipe statistics, road
// network), the decor, the city view's camera and selection, the city boxes,
// the awards, the campaign variables, the firm list and the occupiers. Every
// array keeps its slot numbers: an empty slot is written as its flag alone
// and comes back empty, so that the ids other records hold stay valid; a
// record whose stored id is not its slot is a damaged file. Every fixed
// record is moved through its field table (world_tables.h).
#include <cstring>

#include "engine/base/dyn_array.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/scene/view.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/res/city_res.h"
#include "game/city/decor.h"
#include "game/city/map_text.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/interior/place_building.h"
#include "game/res/award_res.h"
#include "game/res/campaign_vars.h"
#include "game/roads/road_network.h"
#include "game/save/save_io.h"
#include "game/save/save_slots.h"
#include "game/save/save_sections.h"
#include "game/save/world_tables.h"

using save_io::get;
using save_io::get_i16;
using save_io::get_i32;
using save_io::get_u8;
using save_io::put;
using save_io::put_i16;
using save_io::put_i32;
using save_io::put_u8;
using save_io::read_slots;
using save_io::slot_object;
using save_io::write_slots;

using namespace world_tables;

namespace {

// ---- cities ---------------------------------------------------------------------------

// The city's lists in their saved order; the recipe statistics go apart, as
// keyed entries.
constexpr City::List kSavedCityLists[] = {
    City::PLACE_BUILDINGS, City::BUILDINGS, City::FIRMS,      City::DECORS,       City::STREET_LIGHTS,
    City::TRAFFIC_LIGHTS,  City::CARS,      City::WALKERS,    City::VISITORS,     City::WALKER_EMITTERS,
    City::WATER,           City::CURVES,    City::CITY_BOXES, City::EMPTY_SPACES, City::CAMERA_PLANES,
};

bool write_grid(File& file, const void* grid, i64 bytes) { return bytes <= INT32_MAX && put(file, grid, i32(bytes)); }

bool save_city(File& file, City& c) {
    if (!save_block<kCityHeadBytes>(file, kCityHead, &c)) return false;
    const i64 cells = i64(c.width) * c.height, points = i64(c.width + 1) * (c.height + 1);
    u8* grid = static_cast<u8*>(MEM_ALLOC_ZERO(i32(points * TerrainPoint::kSavedSize + 1)));
    for (i64 i = 0; i < cells; ++i) put16(grid + 2 * i, u16(c.occupier_grid[i]));
    bool ok = write_grid(file, grid, cells * 2);
    for (i64 i = 0; i < cells; ++i) put16(grid + 2 * i, u16(c.road_grid[i]));
    ok = ok && write_grid(file, grid, cells * 2);
    for (i64 i = 0; i < points; ++i) to_image(kTerrainPoint, &c.terrain_grid[i], grid + TerrainPoint::kSavedSize * i);
    ok = ok && write_grid(file, grid, points * TerrainPoint::kSavedSize);
    MEM_DEL(grid);
    for (City::List list : kSavedCityLists) ok = ok && c.lists[list].write_file(file);
    const i32 keyed = c.list_count(City::RECIPE_STATS);
    ok = ok && put_i16(file, i16(keyed));
    for (i32 n = 1; ok && n <= keyed; ++n) {
        ok = save_block<kRecipeStatsBytes>(file, kRecipeStats, c.get_entry(n));
    }
    return ok && c.road_network->write(file);
}

// The most cells a loaded city may claim, far above any map.
constexpr i64 kMaxCityCells = i64(4096) * 4096;

bool load_city_blocks(File& file, City& c, bool* has_scene) {
    u32 present = 0;
    if (!load_block<kCityHeadBytes>(file, kCityHead, &c, &present)) return false;
    *has_scene = present & kCityHasScene;
    if (c.width < 0 || c.height < 0 || i64(c.width) * c.height > kMaxCityCells) return false;
    const i64 cells = i64(c.width) * c.height, points = i64(c.width + 1) * (c.height + 1);
    c.occupier_grid = static_cast<i16*>(MEM_ALLOC_ZERO(i32(cells * 2 + 2)));
    c.road_grid = static_cast<i16*>(MEM_ALLOC_ZERO(i32(cells * 2 + 2)));
    c.terrain_grid = static_cast<TerrainPoint*>(MEM_ALLOC_ZERO(i32(points * i64(sizeof(TerrainPoint)))));
    u8* grid = static_cast<u8*>(MEM_ALLOC_ZERO(i32(points * TerrainPoint::kSavedSize + 1)));
    bool ok = get(file, grid, i32(cells * 2));
    for (i64 i = 0; ok && i < cells; ++i) c.occupier_grid[i] = i16(get16(grid + 2 * i));
    ok = ok && get(file, grid, i32(cells * 2));
    for (i64 i = 0; ok && i < cells; ++i) c.road_grid[i] = i16(get16(grid + 2 * i));
    ok = ok && get(file, grid, i32(points * TerrainPoint::kSavedSize));
    for (i64 i = 0; ok && i < points; ++i)
        from_image(kTerrainPoint, grid + TerrainPoint::kSavedSize * i, &c.terrain_grid[i]);
    MEM_DEL(grid);
    for (City::List list : kSavedCityLists) ok = ok && c.lists[list].read_file(file);
    i16 keyed = 0;
    ok = ok && get_i16(file, &keyed) && keyed >= 0;
    for (i32 n = 0; ok && n < keyed; ++n) {
        RecipeStats s{};
        if (!load_block<kRecipeStatsBytes>(file, kRecipeStats, &s)) return false;
        c.add_recipe_stats(s.key);
        *c.get_entry(c.list_count(City::RECIPE_STATS)) = s;
    }
    return ok;
}

// The road network is read from the rest of the file's image in place, then
// the file moves on by what it took. A network that does not read fails the
// city: its pieces, lights and junctions would otherwise be missing.
bool load_road_network(File& file, City& c) {
    u32 left = 0;
    const u8* rest = file.image_rest(&left);
    FileMem image;
    if (rest)
        image.open_mem(rest, i32(left), false, true);
    else
        image.open_file_part(&file, -1);
    const u32 start = file.tell();
    const bool ok = c.road_network->load(image);
    const u32 used = image.tell();
    if (rest) {
        image.release();
        file.seek(i32(start + used));
    }
    return ok;
}

bool load_city(File& file, i32 slot) {
    City* c = new (MEM_ALLOC(i32(sizeof(City)))) City();
    c->init();
    bool has_scene = false;
    const bool ok = load_city_blocks(file, *c, &has_scene);
    const i32 id = city_array.cities.add(&c);
    if (!ok || c->id != slot || id != slot || c->city_record < 1 || c->city_record > city_res.count) return false;
    if (has_scene) c->create_scene();
    c->road_network = mem_new<RoadNetwork>();
    c->road_network->set_city_id(id);
    if (c->has_new_terrain()) {
        c->create_map(0);
        c->build_map_scene(~SECTOR_OBJECTS);
    }
    // The road network makes its pieces' traffic lights again and lists
    // them in the city; the saved ids would be listed twice.
    c->lists[City::TRAFFIC_LIGHTS].clear(false);
    return load_road_network(file, *c);
}

// ---- decor ------------------------------------------------------------------------------

// A decor with more lit parts or texture overrides than this is a damaged file.
constexpr i32 kMaxDecorList = 4096;

bool save_one_decor(File& file, Decor& d) {
    if (!d.info) return false;
    if (!d.Object::save(file) || !save_block<kDecorBytes>(file, kDecor, &d) ||
        !put(file, d.info->folder, DecorInfo::kFolderSize) || !put(file, d.info->name, DecorInfo::kNameSize))
        return false;
    for (i32 n = 0; d.overrides && n < d.override_count; ++n)
        if (!save_block<kOverrideBytes>(file, kOverride, d.overrides[n])) return false;
    if (!d.light_schedule) return true;
    u8* list = static_cast<u8*>(MEM_ALLOC_ZERO(2 * d.light_count + 1));
    for (i32 i = 0; i < d.light_count; ++i) put16(list + 2 * i, u16(d.light_schedule[i]));
    const bool ok = put(file, list, 2 * d.light_count);
    MEM_DEL(list);
    return ok;
}

// The type is looked for under its folder, then loaded from there, then
// from the decor models' folder; a type found nowhere fails the load.
DecorInfo* find_decor_type(const char* name, const char* folder) {
    if (DecorInfo* info = decor_info_array.find(name, folder)) return info;
    if (DecorInfo* info = decor_info_array.find_or_load(name, folder, 1)) return info;
    return decor_info_array.find_or_load(name, "", 1);
}

bool load_decor_fields(File& file, Decor& d) {
    char folder[DecorInfo::kFolderSize + 1] = {}, name[DecorInfo::kNameSize + 1] = {};
    u32 present = 0;
    if (!d.Object::load(file) || !load_block<kDecorBytes>(file, kDecor, &d, &present) ||
        !get(file, folder, DecorInfo::kFolderSize) || !get(file, name, DecorInfo::kNameSize))
        return false;
    const bool has_overrides = present & kDecorHasOverrides, has_schedule = present & kDecorHasSchedule;
    const i16 overrides = d.override_count, lights = d.light_count;
    d.override_count = d.light_count = 0;
    d.actor_index = 0;
    d.info = find_decor_type(name, folder);
    if (!d.info) return false;
    d.info->add_use();
    if (has_overrides) {
        if (overrides < 0 || overrides > kMaxDecorList) return false;
        d.overrides = static_cast<DecorTextureOverride**>(MEM_ALLOC_ZERO(i32(sizeof(void*)) * (overrides + 1)));
        for (i32 n = 0; n < overrides; ++n) {
            DecorTextureOverride read{};
            if (!load_block<kOverrideBytes>(file, kOverride, &read)) return false;
            auto* e = static_cast<DecorTextureOverride*>(MEM_ALLOC_ZERO(i32(sizeof(DecorTextureOverride))));
            *e = read;
            e->material[32] = e->texture[32] = 0;
            d.overrides[n] = e;
            d.override_count = i16(n + 1);
        }
    }
    if (has_schedule) {
        if (lights < 0 || lights > kMaxDecorList) return false;
        u8 list[2 * kMaxDecorList];
        if (!get(file, list, 2 * lights)) return false;
        d.light_schedule = static_cast<i16*>(MEM_ALLOC_ZERO(2 * lights + 2));
        for (i32 i = 0; i < lights; ++i) d.light_schedule[i] = i16(get16(list + 2 * i));
        d.light_count = lights;
    } else if (lights == Decor::kNoLitParts) {
        // Checked already and found without lit parts: so it stays, as the
        // saved game had it.
        d.light_count = lights;
    }
    return true;
}

// ---- occupiers -----------------------------------------------------------------------------

template <class T>
T* make_occupier() {
    return new (MEM_ALLOC(i32(sizeof(T)))) T();
}

Occupier* make_occupier_of(u8 code) {
    switch (code) {
    case Occupier::PLACE_BUILDING: return make_occupier<PlaceBuilding>();
    case Occupier::BUILDING: return make_occupier<Building>();
    case Occupier::FIRM: return make_occupier<Firm>();
    case Occupier::ROAD: return make_occupier<Road2Occupier>();
    case Occupier::EMPTY_SPACE: return make_occupier<OccupierEmptySpace>();
    default: return nullptr;
    }
}

}  // namespace

// ---- cities -------------------------------------------------------------------------------------------

bool save_cities(File& file) {
    return write_slots<City>(file, city_array.cities, 2, [&](City* c) { return save_city(file, *c); });
}

bool load_cities(File& file) {
    city_array.deinit();
    return read_slots(file, city_array.cities, 2, [&](i32 slot) { return load_city(file, slot); });
}

// ---- decor ----------------------------------------------------------------------------------------------

bool save_decor(File& file) {
    return write_slots<Decor>(file, decor_array.decors, 4, [&](Decor* d) { return save_one_decor(file, *d); });
}

bool load_decor(File& file) {
    decor_array.clear();
    const bool ok = read_slots(file, decor_array.decors, 4, [&](i32 slot) {
        auto* d = new (MEM_ALLOC(i32(sizeof(Decor)))) Decor();
        const bool ok = load_decor_fields(file, *d);
        decor_array.decors.add(&d);
        return ok && d->id == slot;
    });
    // The cities' scenes were built without their map objects, which come
    // back here: their actors are made now, as a scene built with its
    // objects makes them, or the street's houses and trees would be gone
    // for the rest of the game.
    for (i32 id = 1; ok && id <= city_array.count(); ++id)
        if (City* city = city_array.get_city(id); city && city->map_scene_built) city_view.add_city_decor(city);
    return ok;
}

// ---- city view ------------------------------------------------------------------------------------------

// A camera still moving is saved where its move would end.
bool save_city_view(File& file) {
    CameraParams camera{};
    if (city_view.cam_man && city_view.cam_man->moving())
        camera = city_view.cam_man->to;
    else if (city_view.view)
        city_view.view->get_camera(&camera);
    return save_block<kCameraBytes>(file, kCamera, &camera) && save_block<kCityViewBytes>(file, kCityView, &city_view);
}

bool load_city_view(File& file) {
    CameraParams camera{};
    if (!load_block<kCameraBytes>(file, kCamera, &camera) || !load_block<kCityViewBytes>(file, kCityView, &city_view))
        return false;
    if (city_view.view && city_view.cam_man) {
        city_view.view->set_camera(&camera);
        city_view.view->mark_changed();
        city_view.cam_man->progress = 1.0f;
    }
    return true;
}

// ---- city boxes -----------------------------------------------------------------------------------------

bool save_city_boxes(File& file) {
    return write_slots<CityBox>(file, city_box_array.boxes, 2,
                                [&](CityBox* box) { return save_block<kCityBoxBytes>(file, kCityBox, box); });
}

bool load_city_boxes(File& file) {
    city_box_array.deinit();
    return read_slots(file, city_box_array.boxes, 2, [&](i32 slot) {
        CityBox read{};
        if (!load_block<kCityBoxBytes>(file, kCityBox, &read)) return false;
        auto* box = static_cast<CityBox*>(MEM_ALLOC_ZERO(i32(sizeof(CityBox))));
        *box = read;
        city_box_array.boxes.add(&box);
        return box->id == slot;
    });
}

// ---- awards ---------------------------------------------------------------------------------------------

bool save_awards(File& file) {
    const i32 n = award_array.size();
    if (!put_i16(file, i16(n))) return false;
    for (i32 i = 1; i <= n; ++i) {
        if (!save_block<kAwardBytes>(file, kAward, award_array.get(i))) return false;
    }
    return true;
}

bool load_awards(File& file) {
    award_array.clear();
    i16 n = 0;
    if (!get_i16(file, &n) || n < 0) return false;
    for (i32 i = 1; i <= n; ++i) {
        AwardEntry read{};
        if (!load_block<kAwardBytes>(file, kAward, &read)) return false;
        auto* e = static_cast<AwardEntry*>(MEM_ALLOC_ZERO(i32(sizeof(AwardEntry))));
        *e = read;
        award_array.list.append(&e);
        if (e->index != i) return false;
    }
    return true;
}

// ---- campaign variables ---------------------------------------------------------------------------------

bool save_campaign_vars(File& file) {
    return write_slots<CampaignVar>(file, campaign_var_list.list, 2, [&](CampaignVar* v) {
        return save_block<kCampaignVarBytes>(file, kCampaignVar, v);
    });
}

// Names and values end in a zero whatever the file holds.
bool load_campaign_vars(File& file) {
    campaign_var_list.clear();
    return read_slots(file, campaign_var_list.list, 2, [&](i32) {
        CampaignVar read{};
        if (!load_block<kCampaignVarBytes>(file, kCampaignVar, &read)) return false;
        auto* v = static_cast<CampaignVar*>(MEM_ALLOC_ZERO(kCampaignVarBytes));
        *v = read;
        v->name[sizeof v->name - 1] = v->value[sizeof v->value - 1] = 0;
        campaign_var_list.list.add(&v);
        return true;
    });
}

// ---- firm list and occupiers -----------------------------------------------------------------------------

bool save_firm_list(File& file) { return firm_array.firms.write_file(file); }

bool load_firm_list(File& file) {
    firm_array.clear();
    if (!firm_array.firms.read_file(file)) return false;
    firm_array.cursor = 1;
    return true;
}

bool save_occupiers(File& file) {
    return write_slots<Occupier>(file, occupier_array.occupiers, 4,
                                 [&](Occupier* o) { return put_u8(file, o->type) && o->save(file); });
}

static bool read_occupiers(File& file) {
    return read_slots(file, occupier_array.occupiers, 4, [&](i32 slot) {
        u8 code = 0;
        if (!get_u8(file, &code)) return false;
        Occupier* o = make_occupier_of(code);
        if (!o) return false;
        const bool ok = o->load(file) != 0;
        occupier_array.occupiers.add(&o);
        if (!ok || o->id != slot) return false;
        o->type = code;
        if (Firm* firm = o->as_firm()) firm->find_door_path_node();
        return true;
    });
}

// The franchises' and companies' repeat orders are the sums of their firms'
// counts, which come back with the firms: they are summed again here.
bool load_occupiers(File& file) {
    occupier_array.deinit();
    const bool ok = read_occupiers(file);
    for (i32 id = 1; ok && id <= franchise_array.count(); ++id)
        if (Franchise* franchise = franchise_array.get(id)) franchise->sum_repeat_orders();
    for (i32 id = 1; ok && id <= group_array.count(); ++id)
        if (GroupBase* company = group_array.get(id)) company->sum_repeat_orders();
    return ok;
}
