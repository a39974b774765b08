#pragma once
// Street lamps: the world object of one lamp (a model plus a glow that shows
// while the lamp burns) and the global array of all lamps. Lamps burn from
// 19:00 to 07:00 game time; types marked for it flicker for a moment when
// they come on. The switch only sets flags; the lamp's model and glow follow
// when the lamp is next drawn, so lamps off screen cost no rendering work.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "platform/d3dx9math.h"

class Billboard;
class View;

class StreetLight : public Object {
public:
    // The night: before 07:00 or from 19:00 (minutes of the day).
    static constexpr float kMorning = 420.0f, kEvening = 1140.0f;
    // A flickering type blinks every kFlickerStep minute during the first
    // kFlickerEnd minute after 19:00 and stays dark until kFlickerDark.
    static constexpr float kFlickerStep = 0.027f, kFlickerEnd = 0.15f, kFlickerDark = 0.44f;
    static constexpr i32 kLitStageMode = 0x20012, kDarkStageMode = 0x20000;
    static constexpr i32 kOwnBlockBytes = 42;

    void deinit() override {}
    i32 save(File& file) override;
    i32 load(File& file) override;
    void set_placement(const D3DVECTOR& at, float heading_, i16 type);
    // Whether a lamp of this type burns at minute m of the day; `since_evening`
    // is the minutes since 19:00, wrapped into 0..1440.
    static bool lit_at(float minute, float since_evening, bool flickers);
    // Shows a change of the lit state on the model and glow actors.
    void apply_state(View* view);
    // Takes the glow out of its city's scene and frees it (before a scene
    // that lists it goes, since a scene frees the billboards it lists).
    void drop_glow();

    i32 id = 0;
    i16 city_id = 0;
    float x = 0, y = 0, z = 0;
    i16 light_type = 0;
    i32 model_actor_id = 0;
    u8 changed = 0;
    u8 lit = 0;
    i32 glow_actor_id = 0;
    u32 glow_colour = 0xFFFFFFFF;
    float glow_value = 30.0f;
    float heading = 0;
    // The glow's camera-facing quad, made with the glow actor (not saved).
    Billboard* glow_billboard = nullptr;
};

// The on/off rule at the game clock's time; sets the lit and changed flags.
void street_light_update(StreetLight* light);

class StreetLightArray {
public:
    static constexpr i32 kGrowStep = 20;

    StreetLightArray() { lights.init(i32(sizeof(StreetLight*)), kGrowStep, 0, 0); }
    ~StreetLightArray() { clear(); }
    StreetLightArray(const StreetLightArray&) = delete;
    StreetLightArray& operator=(const StreetLightArray&) = delete;

    void init() {}
    i32 add(i16 city);
    void remove(i32 id);
    void clear();
    void process();
    StreetLight* get(i32 id) const;
    i32 size() const { return lights.count; }

    DynArrayB lights;
};

extern StreetLightArray street_light_array;
