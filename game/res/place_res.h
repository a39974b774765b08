#pragma once
// The PLACE table (`place_res`): the kinds of story-place building, each a
// footprint in city cells, whether it stands on the map with an exterior
// model (loaded on first request and dressed with its texture effect), and
// that model's texture effect. The place buildings on the city
// map (game/interior/place_building.h) are typed by these records.
#include "engine/app/world_object.h"
#include "engine/base/types.h"

class ActorDef;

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
