#pragma once
// Map items: the property records of every object a city scene can place
// (terrain objects, firms, buildings, empty lots, place buildings, road
// pieces, street lights), read from the "*_pro.res" containers anywhere
// below ITEM\OBJECT\, each completed by its type's own properties from one of
// the four type containers under RESOURCE\. City scenes name an item by its
// path; each placed object becomes a MapItem in map_item_array.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class FileTxt;
class MapItemInfoFirm;
class MapItemInfoBuilding;
class MapItemInfoSpace;
class MapItemInfoPlace;
class MapItemInfoRoad;
class MapItemInfoStreetLight;

enum MapItemType : i32 {
    MAP_ITEM_NONE = 0,
    MAP_ITEM_TERRAIN = 1,
    MAP_ITEM_FIRM = 2,
    MAP_ITEM_BUILDING = 3,
    MAP_ITEM_SPACE = 4,
    MAP_ITEM_PLACE = 5,
    MAP_ITEM_ROAD = 6,
    MAP_ITEM_STREET_LIGHT = 7,
    MAP_ITEM_TYPE_COUNT = 8,
};

// Level-of-detail mask bits.
constexpr i32 LOD_LEVEL_2 = 0x1, LOD_LEVEL_3 = 0x2, LOD_LEVEL_4 = 0x4, LOD_LEVEL_5 = 0x8, LOD_SHADOW = 0x100,
              LOD_VOLUME = 0x200, LOD_ALL = 0xFFF;

struct MapItemEmitter {
    i32 reserved;  // left 0
    float values[4];
    i32 number;
    char name[21];
};

// The common fields of every property record.
struct MapItemFields {
    i32 type;
    i32 record;
    char item_path[65];  // upper case; the key of MapItemRes::find
    char model_name[65];
    char model_path[257];  // the model file under ITEM\ (its "ITEM\" taken off)
    u8 model_kind;         // 0 for a ".S.." model file, else 1
    MapItemEmitter emitter;
    u8 enlarge_sector;
    i32 shadow_cast_level;
    i32 shadow_receive_level;
    i32 lod_mask;
};

class MapItemInfo : public MapItemFields {
public:
    MapItemInfo() : MapItemFields{} {}
    virtual ~MapItemInfo() = default;

    virtual void read_properties(FileTxt&) {}
    virtual void read_by_name(const char*) {}
    virtual MapItemInfoFirm* as_firm() { return nullptr; }
    virtual MapItemInfoBuilding* as_building() { return nullptr; }
    virtual MapItemInfoSpace* as_space() { return nullptr; }
    virtual MapItemInfoPlace* as_place() { return nullptr; }
    virtual MapItemInfoRoad* as_road() { return nullptr; }
    virtual MapItemInfoStreetLight* as_street_light() { return nullptr; }

    void read_common(FileTxt& text);
    void read_options(FileTxt& text);
    // The part of the item path after its last "\" (the whole path without one).
    const char* object_name() const;
};

// Game modes of firms and place buildings.
enum MapItemGameMode : u8 { MODE_SCENARIO = 0, MODE_SANDBOX = 1, MODE_SCENARIO_SANDBOX = 2 };
enum MapItemSale : u8 { SALE_NONE = 0, SALE_NOT_AVAILABLE = 1, SALE_FOR_LEASE = 2, SALE_FOR_SALES = 3 };

class MapItemInfoFirm : public MapItemInfo {
public:
    void read_properties(FileTxt& text) override;
    MapItemInfoFirm* as_firm() override { return this; }

    u8 owner;  // 1 the player's company, 2 a computer-run one, 0 none
    u8 building;
    u8 firm_type;
    u8 cuisine_class;
    u8 restaurant_name;
    u8 road_name;
    u8 game_modes;
    i16 value_a, value_b;
    u8 level;  // 0 high, 1 medium, 2 low
    char layout_file[257];
    char script_name[17];
};

class MapItemInfoBuilding : public MapItemInfo {
public:
    void read_properties(FileTxt& text) override;
    MapItemInfoBuilding* as_building() override { return this; }

    u8 building;
    u8 unused;
    u8 road_name;
    u8 sale_state;
    i16 value_a;
    i16 view_rating;  // the building takes 0 as 50
    float value_c;
};

class MapItemInfoSpace : public MapItemInfo {
public:
    void read_properties(FileTxt& text) override;
    MapItemInfoSpace* as_space() override { return this; }

    u8 road_name;
    i16 value_a, value_b;
    u8 sale_state;
    i16 value_c;
};

class MapItemInfoPlace : public MapItemInfo {
public:
    void read_properties(FileTxt& text) override;
    MapItemInfoPlace* as_place() override { return this; }

    u8 place;
    u8 place_name;
    u8 build_type;  // MapItemGameMode
    char script_file[261];
};

class MapItemInfoRoad : public MapItemInfo {
public:
    void read_by_name(const char* object_name) override;
    MapItemInfoRoad* as_road() override { return this; }

    i32 road_lane;  // in road_res_2, 0 when no lane has the name
};

class MapItemInfoStreetLight : public MapItemInfo {
public:
    void read_by_name(const char* object_name) override;
    MapItemInfoStreetLight* as_street_light() override { return this; }

    i32 light_kind;  // in street_light_res
};

class MapItemRes {
public:
    static constexpr const char* kFolder = "ITEM\\OBJECT\\";

    MapItemRes() = default;
    ~MapItemRes() { deinit(); }
    MapItemRes(const MapItemRes&) = delete;
    MapItemRes& operator=(const MapItemRes&) = delete;

    void init();
    void deinit();
    // Every "*_pro.res" of the folder, then its sub-folders, depth first.
    void scan_folder(const char* folder);
    MapItemInfo* item(i32 n) const { return items[n - 1]; }
    // Ignoring case; the last of several equal paths wins; 0 when none.
    i32 find(const char* path) const;
    static i32 type_by_name(const char* name);
    static const char* type_name(i32 type);
    static MapItemInfo* create_info(i32 type);

    MapItemInfo** items = nullptr;
    i32 count = 0;
    i32 capacity = 0;
    u8 loaded = 0;
};

// One object placed in a city scene.
class MapItem : public Object {
public:
    MapItem() = default;
    ~MapItem() override;

    // A changed owner first takes the item out of its sector's list.
    void set_owner(i32 value);
    void leave_sector();

    u8 type = 0;
    i32 record = 0;  // property record in map_item_res
    i32 id = 0;      // in map_item_array
    i32 reserved_a = 0;
    i32 decor_id = 0;        // terrain objects
    i32 occupier_id = 0;     // firms, buildings, empty lots, place buildings
    i32 owner = 0;           // set by the city map that loads it
    void* sector = nullptr;  // the scene sector whose list holds it, null when none
    i32 reserved_b = 0;
    MapItem* next = nullptr;
    MapItem* previous = nullptr;
};

class MapItemArray {
public:
    static constexpr i32 kGrowStep = 100;

    MapItemArray();
    ~MapItemArray() { clear(); }
    MapItemArray(const MapItemArray&) = delete;
    MapItemArray& operator=(const MapItemArray&) = delete;

    void init() {}
    // A new item for property record n, in the most recently freed slot or a
    // new one at the end; its id.
    i32 add(i32 record);
    MapItem* get(i32 id) const;
    bool is_empty(i32 id) const { return get(id) == nullptr; }
    void remove(i32 id);
    void clear();
    i32 size() const { return array.count; }

private:
    DynArrayB array;
};

extern MapItemRes map_item_res;
extern MapItemArray map_item_array;
