// The sections of a saved game that hold the city world and what stands in
// it: the cities (head, cell grids, id lists, recipe statistics, road
// network), the decor, the city view's camera and selection, the city boxes,
// the awards, the campaign variables, the firm list and the occupiers. Every
// array keeps its slot numbers: an empty slot is written as its flag alone
// and comes back empty, so that the ids other records hold stay valid; a
// record whose stored id is not its slot is a damaged file.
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
#include "game/city/city_res.h"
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

namespace {

// ---- cities ---------------------------------------------------------------------------

constexpr i32 kCityHeadBytes = City::kSaveBlockSize;
constexpr i32 kRecipeStatsBytes = 17;
// The run-time references of the head (map, terrain blocks, sector flags)
// are written as zero and cleared by a load.
constexpr i32 kCityScene = 24;

void city_head_fields(RecordImage& r, City& c, bool* has_scene) {
    r.i16_(0, c.id);
    r.i16_(2, c.city_record);
    bool unused = false;
    r.presence(4, c.occupier_grid != nullptr, &unused);
    r.presence(8, c.road_grid != nullptr, &unused);
    r.presence(12, c.terrain_grid != nullptr, &unused);
    r.i16_(16, c.width);
    r.i16_(18, c.height);
    r.presence(kCityScene, c.own_scene != nullptr, has_scene);
    r.i32_(40, c.population);
    r.i8_(44, c.rent_index);
    r.f32_(45, c.rent_factor);
    r.presence(59, c.road_network != nullptr, &unused);
    for (i32 i = 0; i < City::kPoolCount; ++i) {
        r.i32_(63 + 6 * i, c.pools[i].count);
        r.i16_(67 + 6 * i, c.pools[i].spare);
    }
}

void recipe_stats_fields(RecordImage& r, RecipeStats& s) {
    r.i16_(0, s.key);
    r.i8_(2, s.best_score);
    r.i8_(3, s.average_score);
    r.i8_(4, s.score_samples);
    r.f32_(5, s.best_ratio);
    r.f32_(9, s.average_ratio);
    r.i32_(13, s.ratio_samples);
}

// The city's lists in their saved order; the recipe statistics go apart, as
// keyed entries.
constexpr City::List kSavedCityLists[] = {
    City::PLACE_BUILDINGS, City::BUILDINGS, City::FIRMS,      City::DECORS,       City::STREET_LIGHTS,
    City::TRAFFIC_LIGHTS,  City::CARS,      City::WALKERS,    City::VISITORS,     City::WALKER_EMITTERS,
    City::WATER,           City::CURVES,    City::CITY_BOXES, City::EMPTY_SPACES, City::CAMERA_PLANES,
};

bool write_grid(File& file, const void* grid, i64 bytes) { return bytes <= INT32_MAX && put(file, grid, i32(bytes)); }

bool save_city(File& file, City& c) {
    u8 head[kCityHeadBytes] = {};
    RecordImage r(head, kCityHeadBytes, false);
    city_head_fields(r, c, nullptr);
    if (!put(file, head, kCityHeadBytes)) return false;
    const i64 cells = i64(c.width) * c.height, points = i64(c.width + 1) * (c.height + 1);
    u8* grid = static_cast<u8*>(MEM_ALLOC_ZERO(i32(points * TerrainPoint::kSavedSize + 1)));
    for (i64 i = 0; i < cells; ++i) put16(grid + 2 * i, u16(c.occupier_grid[i]));
    bool ok = write_grid(file, grid, cells * 2);
    for (i64 i = 0; i < cells; ++i) put16(grid + 2 * i, u16(c.road_grid[i]));
    ok = ok && write_grid(file, grid, cells * 2);
    for (i64 i = 0; i < points; ++i) {
        u8* p = grid + TerrainPoint::kSavedSize * i;
        put_f32(p, c.terrain_grid[i].height);
        std::memcpy(p + 4, c.terrain_grid[i].texture, 3);
    }
    ok = ok && write_grid(file, grid, points * TerrainPoint::kSavedSize);
    MEM_DEL(grid);
    for (City::List list : kSavedCityLists) ok = ok && c.lists[list].write_file(file);
    const i32 keyed = c.list_count(City::RECIPE_STATS);
    ok = ok && put_i16(file, i16(keyed));
    for (i32 n = 1; ok && n <= keyed; ++n) {
        u8 b[kRecipeStatsBytes];
        RecordImage sr(b, kRecipeStatsBytes, false);
        recipe_stats_fields(sr, *c.get_entry(n));
        ok = put(file, b, kRecipeStatsBytes);
    }
    return ok && c.road_network->write(file);
}

// The most cells a loaded city may claim, far above any map.
constexpr i64 kMaxCityCells = i64(4096) * 4096;

bool load_city_blocks(File& file, City& c, bool* has_scene) {
    u8 head[kCityHeadBytes];
    if (!get(file, head, kCityHeadBytes)) return false;
    RecordImage r(head, kCityHeadBytes, true);
    city_head_fields(r, c, has_scene);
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
    for (i64 i = 0; ok && i < points; ++i) {
        const u8* p = grid + TerrainPoint::kSavedSize * i;
        c.terrain_grid[i].height = get_f32(p);
        std::memcpy(c.terrain_grid[i].texture, p + 4, 3);
    }
    MEM_DEL(grid);
    for (City::List list : kSavedCityLists) ok = ok && c.lists[list].read_file(file);
    i16 keyed = 0;
    ok = ok && get_i16(file, &keyed) && keyed >= 0;
    for (i32 n = 0; ok && n < keyed; ++n) {
        u8 b[kRecipeStatsBytes];
        if (!get(file, b, kRecipeStatsBytes)) return false;
        RecipeStats s{};
        RecordImage sr(b, kRecipeStatsBytes, true);
        recipe_stats_fields(sr, s);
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

constexpr i32 kDecorBytes = 53;
constexpr i32 kOverrideBytes = 66;
// A decor with more lit parts or texture overrides than this is a damaged file.
constexpr i32 kMaxDecorList = 4096;

void decor_fields(RecordImage& r, Decor& d, bool* has_overrides, bool* has_schedule) {
    r.i32_(0, d.id);
    bool unused = false;
    r.presence(4, d.info != nullptr, &unused);
    r.i16_(8, d.city_id);
    r.i16_(10, d.place_id);
    r.f32_(12, d.x);
    r.f32_(16, d.y);
    r.f32_(20, d.z);
    r.f32_(24, d.heading);
    r.f32_(28, d.decor_scale);
    r.u8_(36, d.marker);
    r.presence(37, d.overrides != nullptr, has_overrides);
    r.i16_(41, d.override_count);
    r.presence(43, d.light_schedule != nullptr, has_schedule);
    r.i16_(47, d.light_count);
    r.i32_(49, d.content_value);
}

bool save_one_decor(File& file, Decor& d) {
    if (!d.info) return false;
    u8 b[kDecorBytes] = {};
    RecordImage r(b, kDecorBytes, false);
    decor_fields(r, d, nullptr, nullptr);
    if (!d.Object::save(file) || !put(file, b, kDecorBytes) || !put(file, d.info->folder, DecorInfo::kFolderSize) ||
        !put(file, d.info->name, DecorInfo::kNameSize))
        return false;
    for (i32 n = 0; d.overrides && n < d.override_count; ++n) {
        u8 o[kOverrideBytes];
        std::memcpy(o, d.overrides[n]->material, 33);
        std::memcpy(o + 33, d.overrides[n]->texture, 33);
        if (!put(file, o, kOverrideBytes)) return false;
    }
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
    u8 b[kDecorBytes];
    char folder[DecorInfo::kFolderSize + 1] = {}, name[DecorInfo::kNameSize + 1] = {};
    if (!d.Object::load(file) || !get(file, b, kDecorBytes) || !get(file, folder, DecorInfo::kFolderSize) ||
        !get(file, name, DecorInfo::kNameSize))
        return false;
    bool has_overrides = false, has_schedule = false;
    RecordImage r(b, kDecorBytes, true);
    decor_fields(r, d, &has_overrides, &has_schedule);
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
            u8 o[kOverrideBytes];
            if (!get(file, o, kOverrideBytes)) return false;
            auto* e = static_cast<DecorTextureOverride*>(MEM_ALLOC_ZERO(i32(sizeof(DecorTextureOverride))));
            std::memcpy(e->material, o, 33);
            std::memcpy(e->texture, o + 33, 33);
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

// ---- city view ----------------------------------------------------------------------------------

void camera_fields(RecordImage& r, CameraParams& c) {
    r.i32_(0, c.projection);
    r.f32_(4, c.target.x);
    r.f32_(8, c.target.y);
    r.f32_(12, c.target.z);
    r.f32_(16, c.heading);
    r.f32_(20, c.pitch);
    r.f32_(24, c.roll);
    r.f32_(28, c.distance);
    r.f32_(32, c.zoom);
    r.f32_(36, c.ortho_scale);
}

constexpr i32 kCameraBytes = 40;

// ---- boxes, awards, campaign variables ---------------------------------------------------------

constexpr i32 kCityBoxBytes = 29;

void city_box_fields(RecordImage& r, CityBox& b) {
    r.f32_(0, b.box.min.x);
    r.f32_(4, b.box.min.y);
    r.f32_(8, b.box.min.z);
    r.f32_(12, b.box.max.x);
    r.f32_(16, b.box.max.y);
    r.f32_(20, b.box.max.z);
    r.u8_(24, b.mark);
    r.i16_(25, b.city_id);
    r.i16_(27, b.id);
}

constexpr i32 kCampaignVarBytes = i32(sizeof(CampaignVar));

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
    u8 b[kCameraBytes] = {};
    RecordImage r(b, kCameraBytes, false);
    camera_fields(r, camera);
    return put(file, b, kCameraBytes) && put_i16(file, city_view.city_index) &&
           put_i16(file, city_view.selected_occupier) && put_i16(file, city_view.floor_id) &&
           put_i16(file, city_view.room_id) && put_u8(file, u8(city_view.mode));
}

bool load_city_view(File& file) {
    u8 b[kCameraBytes];
    i16 city = 0, selected = 0, floor = 0, room = 0;
    u8 mode = 0;
    if (!get(file, b, kCameraBytes) || !get_i16(file, &city) || !get_i16(file, &selected) || !get_i16(file, &floor) ||
        !get_i16(file, &room) || !get_u8(file, &mode))
        return false;
    CameraParams camera{};
    RecordImage r(b, kCameraBytes, true);
    camera_fields(r, camera);
    city_view.city_index = city;
    city_view.selected_occupier = selected;
    city_view.floor_id = floor;
    city_view.room_id = room;
    city_view.mode = i8(mode);
    if (city_view.view && city_view.cam_man) {
        city_view.view->set_camera(&camera);
        city_view.view->mark_changed();
        city_view.cam_man->progress = 1.0f;
    }
    return true;
}

// ---- city boxes -----------------------------------------------------------------------------------------

bool save_city_boxes(File& file) {
    return write_slots<CityBox>(file, city_box_array.boxes, 2, [&](CityBox* box) {
        u8 b[kCityBoxBytes] = {};
        RecordImage r(b, kCityBoxBytes, false);
        city_box_fields(r, *box);
        return put(file, b, kCityBoxBytes);
    });
}

bool load_city_boxes(File& file) {
    city_box_array.deinit();
    return read_slots(file, city_box_array.boxes, 2, [&](i32 slot) {
        u8 b[kCityBoxBytes];
        if (!get(file, b, kCityBoxBytes)) return false;
        auto* box = static_cast<CityBox*>(MEM_ALLOC_ZERO(i32(sizeof(CityBox))));
        RecordImage r(b, kCityBoxBytes, true);
        city_box_fields(r, *box);
        city_box_array.boxes.add(&box);
        return box->id == slot;
    });
}

// ---- awards ---------------------------------------------------------------------------------------------

bool save_awards(File& file) {
    const i32 n = award_array.size();
    if (!put_i16(file, i16(n))) return false;
    for (i32 i = 1; i <= n; ++i) {
        const AwardEntry* e = award_array.get(i);
        u8 b[8];
        put16(b, u16(e->index));
        put16(b + 2, u16(e->award));
        put32(b + 4, u32(e->day));
        if (!put(file, b, 8)) return false;
    }
    return true;
}

bool load_awards(File& file) {
    award_array.clear();
    i16 n = 0;
    if (!get_i16(file, &n) || n < 0) return false;
    for (i32 i = 1; i <= n; ++i) {
        u8 b[8];
        if (!get(file, b, 8)) return false;
        auto* e = static_cast<AwardEntry*>(MEM_ALLOC_ZERO(i32(sizeof(AwardEntry))));
        e->index = i16(get16(b));
        e->award = i16(get16(b + 2));
        e->day = i32(get32(b + 4));
        award_array.list.append(&e);
        if (e->index != i) return false;
    }
    return true;
}

// ---- campaign variables ---------------------------------------------------------------------------------

bool save_campaign_vars(File& file) {
    return write_slots<CampaignVar>(file, campaign_var_list.list, 2, [&](CampaignVar* v) {
        u8 b[kCampaignVarBytes];
        std::memcpy(b, v->name, sizeof v->name);
        b[sizeof v->name] = v->type;
        std::memcpy(b + sizeof v->name + 1, v->value, sizeof v->value);
        return put(file, b, kCampaignVarBytes);
    });
}

// Names and values end in a zero whatever the file holds.
bool load_campaign_vars(File& file) {
    campaign_var_list.clear();
    return read_slots(file, campaign_var_list.list, 2, [&](i32) {
        u8 b[kCampaignVarBytes];
        if (!get(file, b, kCampaignVarBytes)) return false;
        auto* v = static_cast<CampaignVar*>(MEM_ALLOC_ZERO(kCampaignVarBytes));
        std::memcpy(v->name, b, sizeof v->name);
        v->type = b[sizeof v->name];
        std::memcpy(v->value, b + sizeof v->name + 1, sizeof v->value);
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
