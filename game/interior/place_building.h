#pragma once
// Story places on the city map. The PLACE table (`place_res`) names the
// kinds of place building: a footprint in city cells, whether the building
// stands on the map with an exterior model, and that model's texture
// effect. A `PlaceBuilding` is the occupier that owns the `Place` shown when
// the player goes inside.
#include "engine/app/world_object.h"
#include "game/city/occupier.h"

class ActorDef;
class Place;

class PlaceInfo : public Object {
public:
    static constexpr i32 kNameMax = 32;
    static constexpr const char* kModelFolder = "MODEL\\EXTERIOR\\PLACE\\";

    void init() override {}
    void deinit() override { free_model(); }

    // Stamps the use and loads the exterior model on first request.
    ActorDef* get_model();
    void free_model();

    i16 record_number = 0;
    char name[kNameMax + 1] = {};
    u8 width = 0;
    u8 height = 0;
    u8 has_exterior = 0;
    ActorDef* model = nullptr;
    u32 load_time = 0;
    u32 last_use = 0;
    i32 texture_effect = 0;  // 1-based in the texture-effect table

private:
    void load_model();
};

class PlaceRes {
public:
    // Characters of a PLACE record: name, width, height, exterior flag.
    static constexpr i32 kNameAt = 0, kWidthAt = 32, kHeightAt = 34, kExteriorAt = 36;
    static constexpr i32 kRecordBytes = 37;

    PlaceRes() = default;
    ~PlaceRes() { deinit(); }
    PlaceRes(const PlaceRes&) = delete;
    PlaceRes& operator=(const PlaceRes&) = delete;

    void init() { load(); }
    // A table whose records are too short for these fields is fatal.
    void load();
    void deinit();
    // Exterior models stay loaded until the table is released.
    void process() {}
    // The last record of that name, case ignored; 0 when none.
    i16 find(const char* name) const;
    PlaceInfo* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }

    PlaceInfo* records = nullptr;
    i16 count = 0;
};

extern PlaceRes place_res;

class PlaceBuilding : public DirOccupier {
public:
    // The building's own fields after the directional occupier's in a save.
    static constexpr i32 kSavedBlockBytes = 15;
    // The night-lit materials were counted and there are none.
    static constexpr i16 kNoLitMaterials = -1;
    static constexpr i32 kLightPhases = 15;
    // More night-lit materials than a model holds: a save claiming so is damaged.
    static constexpr i32 kMaxSavedPhases = 256;

    ~PlaceBuilding() override;

    void init(i16 city_id, float x, float y, float z, float angle, i16 type);
    void deinit() override;
    i32 save(File& file) override;
    i32 load(File& file) override;
    void update_night_light() override;
    i32 footprint_width() override;
    i32 footprint_height() override;
    PlaceBuilding* as_place_building() override { return this; }

    PlaceInfo* info() const { return place_res.get(place_type); }
    bool occupies_cells() const;
    // A new place of that size, replacing none (callers ask get_place first).
    Place* create_place(i32 grid_width, i32 grid_height);
    Place* get_place() const;
    void remove_place();
    // Once per building, from the number of night-lit materials of the
    // exterior's first mesh (which the view counts): one shared random phase
    // for them all, or the count -1 when there are none.
    void init_light_phases(i32 lit_materials);

    i16 place_type = 0;
    i16 place = 0;  // floor id of its Place; 0 none
    i32 actor = 0;  // the exterior's actor in the world actor list
    u8 mode = 0;    // the game mode the city map gives the building
    i16* light_phases = nullptr;
    i16 light_material_count = 0;

private:
    void free_light_phases();
};

// The place of that PLACNAME index among the place buildings of every city,
// cities and buildings searched from the last; null when none carries it.
Place* find_place_by_name_index(i32 name_index);

// The night brightness of a place building's exterior at minute m of the
// day (0..1440): 0 by day, rising after 18:00 to 255 at midnight.
u8 place_night_level(float minute);
