#pragma once
// Decors: static models placed in cities and places (trees, benches, lamps,
// signs, building meshes). Every decor names a shared decor type
// (`DecorInfo`), a model file found by folder and name and loaded on first
// use; the types live in `decor_info_array`, which counts the decors using
// each and deletes a type with its last user. The decors themselves live in
// `decor_array` under 32-bit ids, and each carries its position, heading and
// scale and a list of texture overrides by material name.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class ActorDef;

class DecorInfo : public Object {
public:
    static constexpr i32 kFolderSize = 261;
    static constexpr i32 kNameSize = 41;
    static constexpr const char* kDefaultFolder = "MODEL\\EXTERIOR\\DECOR\\";

    void init() override;
    void deinit() override;
    // The model, loaded on first use.
    ActorDef* get_model();
    void release_model();
    void add_use() { ++use_count; }

    ActorDef* model = nullptr;
    char folder[kFolderSize] = {};
    char name[kNameSize] = {};
    i16 shadow_index = 0;
    float shadow_width = 100.0f;
    float shadow_depth = 100.0f;
    u8 actor_byte_a = 0;
    u8 actor_byte_b = 0;
    u8 keep_loaded = 0;
    i32 last_draw = 0;
    i16 use_count = 0;
    i32 texture_effect = 0;

private:
    void load_model();
};

class DecorRes {
public:
    static constexpr i32 kGrowStep = 50;
    static constexpr i32 kShrinkStep = 100;

    DecorRes() = default;
    ~DecorRes() { deinit(); }
    DecorRes(const DecorRes&) = delete;
    DecorRes& operator=(const DecorRes&) = delete;

    void init() {}
    void deinit();
    DecorInfo* find(const char* model_name, const char* folder_) const;
    // The last record of that name and folder (ignoring case); 0 none.
    i32 find_index(const char* model_name, const char* folder_) const;
    // Finds the model file (a ".BDM", then a ".SMO", then by its bare file
    // name, then, with the flag, in the sub-folders depth first) and makes a
    // new record for it; none when no file is found.
    DecorInfo* find_or_load(const char* model_name, const char* folder_, i32 search_sub_folders);
    DecorInfo* create(const char* model_name, const char* folder_);
    void release_use(DecorInfo* info);
    void remove(i32 index, bool shrink);
    DecorInfo* get(i32 index) const { return index >= 1 && index <= count ? records[index - 1] : nullptr; }
    void tick() {}

    DecorInfo** records = nullptr;
    i32 count = 0;
    i32 capacity = 0;
    // Counts the releases of the whole array, so that a holder of a type
    // can tell that its pointer went with one.
    u32 generation = 0;
};

// A 66-byte texture override: the material's name and the texture to use.
struct DecorTextureOverride {
    char material[33];
    char texture[33];
};

class Decor : public Object {
public:
    using Object::init;
    void init(i16 city, i16 place, DecorInfo* info_, u8 marker_);
    void deinit() override;
    ObjectPoint* set_position(float px, float py, float pz) override;
    i32 move_to(float px, float py, float pz) override;
    void set_angle_x(float radians) override;
    void set_angle_y(float radians) override;
    void set_angle_z(float radians) override;
    void set_scale(float value) override;
    void update_night_light() override;
    // Once per decor: the switching delay of each of its lit parts.
    void build_light_schedule();

    void set_texture_override(const char* material, const char* texture);
    void remove_texture_override_by_material(const char* material);
    // 1-based; the last entry moves into the freed place.
    void remove_texture_override(i32 n);
    DecorTextureOverride* get_texture_override(i32 n) const { return overrides[n - 1]; }
    // Model names of kinds that light up at night more often.
    bool is_lit_kind() const;

    i32 id = 0;
    DecorInfo* info = nullptr;
    i16 city_id = 0;
    i16 place_id = 0;
    float x = 0, y = 0, z = 0;
    float heading = 0;
    float decor_scale = 1.0f;
    i32 actor_index = 0;
    u8 marker = 0;
    DecorTextureOverride** overrides = nullptr;
    i16 override_count = 0;
    // A decor whose model has no lit parts (checked once) keeps this count.
    static constexpr i16 kNoLitParts = -1;
    i16* light_schedule = nullptr;
    i16 light_count = 0;
    i32 content_value = 0;
};

// The night glow of a decor at minute m of the day (0..1440): 0 by day,
// rising after 18:00 to 255 at midnight and falling to 0 at 06:00.
i32 decor_glow(i32 minute);

class DecorArray {
public:
    static constexpr i32 kGrowStep = 10;
    DecorArray();
    ~DecorArray() { clear(); }
    DecorArray(const DecorArray&) = delete;
    DecorArray& operator=(const DecorArray&) = delete;

    void init() {}
    // A decor of the type for the city and place; its id.
    i32 add(i16 city, i16 place, DecorInfo* info);
    void remove(i32 id);
    void clear();
    Decor* get(i32 id) const;
    i32 size() const { return decors.count; }

    DynArrayB decors;
};

extern DecorRes decor_info_array;
extern DecorArray decor_array;
