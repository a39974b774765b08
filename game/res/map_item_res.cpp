/*
 * Builds the table of map item records from containers found by walking a folder tree, and keeps
 * the list of items placed from them. For each entry the common part is parsed first; the type
 * found there picks the class of the final record, which then reads its own properties from a type
 * container or looks itself up by name. Those steps ask the building, recipe, road, place and
 * light tables, so these must be loaded before init. Record numbers and placed item ids both start
 * at 1, with 0 for none.
 */
#include "game/res/map_item_res.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "game/res/place_names.h"
#include "engine/base/text_file.h"
#include "game/res/building_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/place_res.h"
#include "game/res/table_hooks.h"
#include "game/res/table_reader.h"
#include "game/res/road_lane_res.h"
#include "game/res/road_name_res.h"
#include "game/res/street_light_res.h"
#include "platform/files.h"

namespace {

// Indexed by MapItemType, so the order must follow the enum. type_by_name compares the text in the
// records with these strings, so a changed spelling would stop records from being recognised.
constexpr const char* kTypeNames[MAP_ITEM_TYPE_COUNT] = {
    "None", "Normal Terrain Object", "Firm", "Building", "Empty Space", "Place Building", "Road", "Street Light"};
// The type containers, by type code (none for the others).
constexpr const char* kTypeContainers[MAP_ITEM_TYPE_COUNT] = {
    nullptr, nullptr, "MAP_FIRM.RES", "MAP_BUILD.RES", "MAP_SPACE.RES", "MAP_PLACE.RES", nullptr, nullptr};
constexpr i32 kMinGrowth = 16;

// The type containers, open while the folders are scanned.
ResLX* type_containers[MAP_ITEM_TYPE_COUNT];

// Never returns null, so callers can compare or convert the result directly. Past the end of the
// text a number reads as 0 and a code as an empty string.
const char* token(FileTxt& text) {
    const char* t = text.get_token();
    return t ? t : "";
}

// The rest of the line, trailing spaces dropped, cut to `max` characters.
void rest_of_line(FileTxt& text, char* dst, size_t max) {
    // dst must have room for max + 1 bytes: a max of 32 goes with an array of 33.
    const char* t = text.get_rest_of_line();
    std::snprintf(dst, max + 1, "%s", t ? t : "");
    misc.rtrim(dst);
}

i32 int_value(FileTxt& text) { return std::atoi(token(text)); }

// Drops one token without looking at it. The readers built on it go by position alone, so each
// call must match the order of the fields in the text; one call too many or too few shifts every
// value after it.
void key(FileTxt& text) { text.get_token(); }

// "NONE" stands for an empty value.
void none_is_empty(char* text) {
    if (std::strcmp(text, "NONE") == 0) text[0] = 0;
}

// Any text other than the two sandbox words counts as scenario.
u8 game_mode(const char* text) {
    if (std::strcmp(text, "SANDBOX") == 0) return MODE_SANDBOX;
    if (std::strcmp(text, "SCENARIO_SANDBOX") == 0) return MODE_SCENARIO_SANDBOX;
    return MODE_SCENARIO;
}

u8 sale_state(const char* text) {
    if (std::strcmp(text, "SALE_NOT_AVAILABLE") == 0) return SALE_NOT_AVAILABLE;
    if (std::strcmp(text, "FOR_LEASE") == 0) return SALE_FOR_LEASE;
    if (std::strcmp(text, "FOR_SALES") == 0) return SALE_FOR_SALES;
    return SALE_NONE;
}

u8 building_number(const char* name) { return u8(building_res.find_by_name(name)); }

u8 road_name_number(const char* code) { return u8(road_name_res.find(code)); }

void upper(char* text) {
    for (; *text; ++text) *text = misc.upper_char(*text);
}

}  // namespace

// This short name is the key into the type containers and the road lane and street light tables,
// while the full path is the key of MapItemRes::find.
const char* MapItemInfo::object_name() const {
    const char* slash = std::strrchr(item_path, '\\');
    return slash ? slash + 1 : item_path;
}

// Reads the leading fields by position. It must run before read_options on the same text, which
// goes on from where this stops.
void MapItemInfo::read_common(FileTxt& text) {
    key(text);
    int_value(text);
    key(text);
    key(text);
    key(text);
    char type_name[33];
    rest_of_line(text, type_name, 32);
    type = MapItemRes::type_by_name(type_name);
    key(text);
    rest_of_line(text, item_path, 64);
    upper(item_path);
    key(text);
    char model_path[257];
    rest_of_line(text, model_path, 256);
    // Only the stored path loses the prefix; the name below is cut from the full text.
    // "ITEM\X\AB.S1" gives the path "X\AB.S1", the name "AB" and kind 0.
    const bool under_item = strncasecmp(model_path, "ITEM\\", 5) == 0;
    std::snprintf(this->model_path, sizeof this->model_path, "%s", model_path + (under_item ? 5 : 0));
    const char* file = model_path;
    for (const char* p = model_path; *p; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    const char* dot = std::strrchr(file, '.');
    // The name ends at the last dot of the file part, so a dot in a folder name does no harm.
    // Without a dot the whole file part is the name and the kind is 1.
    const size_t n = dot ? size_t(dot - file) : std::strlen(file);
    std::snprintf(model_name, sizeof model_name, "%.*s", int(n < 64 ? n : 64), file);
    model_kind = dot && (dot[1] == 'S' || dot[1] == 's') ? 0 : 1;
    key(text);
    char skipped[257];
    rest_of_line(text, skipped, 256);
    key(text);
}

// Goes by keyword, so the options may come in any order or be absent, in which case the field
// keeps the zero from the constructor. Unknown words are passed over one token at a time.
void MapItemInfo::read_options(FileTxt& text) {
    while (const char* t = text.get_token()) {
        if (equal_ignoring_case(t, "HasEmitter")) {
            // With no emitter the block below is not read; any emitter words that still follow are
            // skipped by the loop as unknown.
            if (int_value(text) == 0) continue;
            if (equal_ignoring_case(token(text), "EmitterName")) {
                char name[257];
                rest_of_line(text, name, 256);
                none_is_empty(name);
                std::snprintf(emitter.name, sizeof emitter.name, "%.20s", name);
            }
            // Inside the emitter block the order is fixed again: four pairs of label and value,
            // then a label and the number, then one token that is dropped.
            for (float& v : emitter.values) {
                key(text);
                v = float(std::atof(token(text)));
            }
            key(text);
            emitter.number = int_value(text);
            key(text);
        } else if (equal_ignoring_case(t, "EnlargeSceneSector")) {
            enlarge_sector = int_value(text) != 0;
        } else if (equal_ignoring_case(t, "ShadowMapCastingLevel")) {
            shadow_cast_level = int_value(text);
        } else if (equal_ignoring_case(t, "ShadowMapReceivingLevel")) {
            shadow_receive_level = int_value(text);
        } else if (equal_ignoring_case(t, "LoadLod")) {
            const char* v = token(text);
            // Each character adds its own bit, so "23S" gives 0x1 + 0x2 + 0x100 = 0x103. The word
            // "all" sets twelve bits, more than the characters can set between them.
            lod_mask = 0;
            if (equal_ignoring_case(v, "all")) {
                lod_mask = LOD_ALL;
            } else if (!equal_ignoring_case(v, "none") && !equal_ignoring_case(v, "default")) {
                for (; *v; ++v) {
                    switch (*v) {
                    case '2': lod_mask |= LOD_LEVEL_2; break;
                    case '3': lod_mask |= LOD_LEVEL_3; break;
                    case '4': lod_mask |= LOD_LEVEL_4; break;
                    case '5': lod_mask |= LOD_LEVEL_5; break;
                    case 'S':
                    case 's': lod_mask |= LOD_SHADOW; break;
                    case 'V':
                    case 'v': lod_mask |= LOD_VOLUME; break;
                    default: break;
                    }
                }
            }
        }
    }
}

// Reads strictly by position, each value after its dropped label. The firm type is not in the text
// but follows from the building.
void MapItemInfoFirm::read_properties(FileTxt& text) {
    key(text);
    const char* v = token(text);
    owner = std::strcmp(v, "GROUP_PLAYER_RECNO") == 0 ? 1 : std::strcmp(v, "GROUP_AI_RECNO") == 0 ? 2 : 0;
    key(text);
    building = building_number(token(text));
    // A record whose firm code the firm table does not know has no firm type.
    const BuildingRecord* record =
        building >= 1 && building <= building_res.count ? building_res.get(building) : nullptr;
    // Zero or a negative firm type in the building record both become 0, which keeps a negative
    // number from turning into a large one in the byte.
    firm_type = record && record->firm_type > 0 ? u8(record->firm_type) : 0;
    key(text);
    cuisine_class = u8(recipe_res.find_cuisine_class(token(text)));
    key(text);
    char name[257];
    rest_of_line(text, name, 256);
    // "NONE" is tested first, so it gives 0 without a search of the name table.
    restaurant_name = std::strcmp(name, "NONE") == 0 ? 0 : u8(restaurant_name_res.find(name));
    key(text);
    road_name = road_name_number(token(text));
    key(text);
    game_modes = game_mode(token(text));
    key(text);
    value_a = i16(int_value(text));
    key(text);
    value_b = i16(int_value(text));
    key(text);
    v = token(text);
    // Any word other than these two, a missing one included, counts as high.
    level = std::strcmp(v, "MEDIUM") == 0 ? 1 : std::strcmp(v, "LOW") == 0 ? 2 : 0;
    key(text);
    rest_of_line(text, layout_file, 256);
    none_is_empty(layout_file);
    key(text);
    std::snprintf(script_name, sizeof script_name, "%s", token(text));
    none_is_empty(script_name);
}

void MapItemInfoBuilding::read_properties(FileTxt& text) {
    key(text);
    building = building_number(token(text));
    // Three tokens go by here: a label with its value, which is not kept, and then the label of
    // the road name.
    key(text);
    key(text);
    key(text);
    road_name = road_name_number(token(text));
    key(text);
    // The leading :: picks the free function; inside the class the plain name means the field.
    sale_state = ::sale_state(token(text));
    key(text);
    value_a = i16(int_value(text));
    key(text);
    view_rating = i16(int_value(text));
    key(text);
    value_c = float(std::atof(token(text)));
}

void MapItemInfoSpace::read_properties(FileTxt& text) {
    key(text);
    road_name = road_name_number(token(text));
    key(text);
    value_a = i16(int_value(text));
    key(text);
    value_b = i16(int_value(text));
    key(text);
    sale_state = ::sale_state(token(text));
    key(text);
    value_c = i16(int_value(text));
}

// Unlike the other types this one goes by keyword, so fields may be missing or in any order, and a
// repeated keyword overwrites the earlier value.
void MapItemInfoPlace::read_properties(FileTxt& text) {
    while (const char* t = text.get_token()) {
        if (equal_ignoring_case(t, "PlaceCode")) {
            place = u8(place_res.find(token(text)));
        } else if (equal_ignoring_case(t, "PlaceNameCode")) {
            char name[257];
            // Takes the whole line rather than one token, so that a name may contain spaces.
            rest_of_line(text, name, 256);
            place_name = u8(place_name_res.find_name(name));
        } else if (equal_ignoring_case(t, "BuildType")) {
            build_type = game_mode(token(text));
        } else if (equal_ignoring_case(t, "ScriptFileName")) {
            rest_of_line(text, script_file, 260);
        }
    }
}

void MapItemInfoRoad::read_by_name(const char* object_name) {
    road_lane = road_res_2.find(object_name);
    // Links both ways: the item keeps the lane's number and the lane keeps the item's record
    // number. If several items name the same lane, the last one loaded stays in it.
    if (RoadLaneRecord* lane = road_res_2.get(road_lane)) lane->map_item = record;
}

void MapItemInfoStreetLight::read_by_name(const char* object_name) { light_kind = street_light_res.find(object_name); }

i32 MapItemRes::type_by_name(const char* name) {
    if (!name) return MAP_ITEM_NONE;
    // Stops before index 0, since "None" and an unknown name give the same result anyway.
    for (i32 t = MAP_ITEM_TYPE_COUNT - 1; t >= 1; --t)
        if (equal_ignoring_case(name, kTypeNames[t])) return t;
    return MAP_ITEM_NONE;
}

const char* MapItemRes::type_name(i32 type) {
    return type >= 0 && type < MAP_ITEM_TYPE_COUNT ? kTypeNames[type] : kTypeNames[0];
}

// Types without properties of their own, terrain objects among them, get the base class, whose
// readers do nothing. The caller owns the result; records stored in items are deleted by deinit.
MapItemInfo* MapItemRes::create_info(i32 type) {
    switch (type) {
    case MAP_ITEM_FIRM: return mem_new<MapItemInfoFirm>();
    case MAP_ITEM_BUILDING: return mem_new<MapItemInfoBuilding>();
    case MAP_ITEM_SPACE: return mem_new<MapItemInfoSpace>();
    case MAP_ITEM_PLACE: return mem_new<MapItemInfoPlace>();
    case MAP_ITEM_ROAD: return mem_new<MapItemInfoRoad>();
    case MAP_ITEM_STREET_LIGHT: return mem_new<MapItemInfoStreetLight>();
    default: return mem_new<MapItemInfo>();
    }
}

// The type containers are opened once for the whole scan, since any entry in any folder may need
// them, and closed when the recursion is over.
void MapItemRes::init() {
    deinit();
    for (i32 t = 0; t < MAP_ITEM_TYPE_COUNT; ++t) {
        if (!kTypeContainers[t]) continue;
        char path[64];
        std::snprintf(path, sizeof path, "RESOURCE\\%s", kTypeContainers[t]);
        type_containers[t] = mem_new<ResLX>();
        type_containers[t]->open(path, true, false);
    }
    scan_folder(kFolder);
    // The loop variable is a reference, so setting it to null clears the array slot and not a
    // copy.
    for (ResLX*& res : type_containers) {
        if (!res) continue;
        res->close();
        mem_delete(res);
        res = nullptr;
    }
    loaded = 1;
}

void MapItemRes::deinit() {
    if (!loaded) return;
    for (i32 i = 0; i < count; ++i) {
        // The records are of different classes behind a base pointer, so this relies on the
        // virtual destructor.
        mem_delete(items[i]);
    }
    if (items) MEM_DEL(items);
    items = nullptr;
    count = capacity = 0;
    loaded = 0;
}

// The folder must end in a backslash, because names are appended to it directly. Its own files are
// loaded before any sub-folder is entered, and this order decides the record numbers.
void MapItemRes::scan_folder(const char* folder) {
    char pattern[300];
    std::snprintf(pattern, sizeof pattern, "%s*_pro.res", folder);
    plat::FindData found;
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            if (found.is_folder) continue;
            char path[600];
            std::snprintf(path, sizeof path, "%s%s", folder, found.name);
            ResLX res;
            res.open(path, true, false);
            const i32 n = res.count;
            if (count + n >= capacity) {
                // Adding the larger of n and 16 always makes enough room: with 10 records in 16
                // slots and 40 to come, the array grows to 56. Only pointers move when it is
                // resized, so the records keep their addresses.
                const i32 grown = capacity + (n > kMinGrowth ? n : kMinGrowth);
                items = static_cast<MapItemInfo**>(items ? MEM_RESIZE(items, size_t(grown) * sizeof(MapItemInfo*))
                                                         : MEM_ALLOC(size_t(grown) * sizeof(MapItemInfo*)));
                capacity = grown;
            }
            for (i32 i = 1; i <= n; ++i) {
                FileTxt text;
                text.open_mem(reinterpret_cast<const char*>(res.read(i)), res.item_size(i));
                // The class to create depends on the type, which is known only after parsing, so
                // the common part is read into a local first.
                MapItemInfo common;
                // count stays unchanged until the whole container is read, so with 10 records
                // before it the first entry becomes record 11 at index 10.
                common.record = count + i;
                common.read_common(text);
                common.read_options(text);
                text.close();
                MapItemInfo* info = create_info(common.type);
                // The cast limits the copy to the common fields; the new object keeps its own
                // class and the fields that class adds.
                static_cast<MapItemFields&>(*info) = common;
                items[count + i - 1] = info;

                const i32 type = info->type;
                ResLX* container = type >= 0 && type < MAP_ITEM_TYPE_COUNT ? type_containers[type] : nullptr;
                if (container) {
                    const i32 k = container->find(info->object_name());
                    // Without an entry in the type container the record stays in the table with
                    // its common fields only.
                    if (!k) continue;
                    FileTxt props;
                    props.open_mem(reinterpret_cast<const char*>(container->read(k)), container->item_size(k));
                    // Four types have a container, so whatever is not one of the first three must
                    // be a place.
                    MapItemInfo* typed = type == MAP_ITEM_FIRM       ? static_cast<MapItemInfo*>(info->as_firm())
                                         : type == MAP_ITEM_BUILDING ? static_cast<MapItemInfo*>(info->as_building())
                                         : type == MAP_ITEM_SPACE    ? static_cast<MapItemInfo*>(info->as_space())
                                                                     : static_cast<MapItemInfo*>(info->as_place());
                    if (typed) typed->read_properties(props);
                    props.close();
                } else if (type == MAP_ITEM_ROAD) {
                    info->as_road()->read_by_name(info->object_name());
                } else if (type == MAP_ITEM_STREET_LIGHT) {
                    info->as_street_light()->read_by_name(info->object_name());
                }
            }
            count += n;
            res.close();
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    std::snprintf(pattern, sizeof pattern, "%s*", folder);
    // The second pass looks for folders only. The recursion is free to run inside the loop because
    // each call has its own search handle and buffers.
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            // Without the test for "." and ".." the scan would enter the same folders again
            // without end.
            if (!found.is_folder || std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
            char sub[300];
            std::snprintf(sub, sizeof sub, "%s%s\\", folder, found.name);
            scan_folder(sub);
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
}

i32 MapItemRes::find(const char* path) const {
    if (!path) return 0;
    for (i32 i = count; i >= 1; --i)
        if (equal_ignoring_case(items[i - 1]->item_path, path)) return i;
    return 0;
}

// The owner is cleared first, so the hook already sees an item without an owner when it takes it
// out of the sector list.
MapItem::~MapItem() {
    owner = 0;
    leave_sector();
    deinit();
}

// A map item belongs to the table of map items, its sector list to the city
// map: the city takes it out of its list.
void MapItem::leave_sector() {
    // With no hook installed the item's sector fields stay as they are.
    if (table_hooks.leave_sector) table_hooks.leave_sector(this);
}

void MapItem::set_owner(i32 value) {
    // Must come before the assignment, so that the hook still sees the old owner. Setting the same
    // owner again leaves the item in its list.
    if (value != owner && sector) leave_sector();
    owner = value;
}

// The array holds pointers, so items keep their addresses when it grows.
MapItemArray::MapItemArray() { array.init(sizeof(MapItem*), kGrowStep, 0, 0); }

// An unknown record number still makes an item, with type 0 and the number stored as given.
i32 MapItemArray::add(i32 record) {
    MapItem* item = mem_new<MapItem>();
    MapItemInfo* info = record >= 1 && record <= map_item_res.count ? map_item_res.item(record) : nullptr;
    item->type = u8(info ? info->type : 0);
    item->record = record;
    item->id = array.add(&item);
    return item->id;
}

// Gives null both for an id out of range and for a slot whose item was removed, so a stored id can
// be checked this way. A freed slot is used again, though, so an old id may later name a different
// item.
MapItem* MapItemArray::get(i32 id) const {
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<MapItem**>(slot) : nullptr;
}

void MapItemArray::remove(i32 id) {
    MapItem* item = get(id);
    if (!item) return;
    // The item is destroyed while its slot is still taken, so its id cannot be given to another
    // item during the destructor.
    mem_delete(item);
    array.remove(id);
}

void MapItemArray::clear() {
    // Each item goes through remove so that it leaves its sector and is deleted; clearing the
    // array alone would drop just the pointers. Slots already empty are passed over.
    for (i32 id = array.count; id >= 1; --id) remove(id);
    array.clear(true);
}
