#pragma once
// Story places on the city map, typed by the PLACE table (`place_res`,
// game/res/place_res.h). A `PlaceBuilding` is the occupier that owns the
// `Place` shown when the player goes inside.
#include "game/city/occupier.h"
#include "game/res/place_res.h"

class Place;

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
