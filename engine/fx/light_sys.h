#pragma once
// The light system: lights the city's scene by the time of day. It reads
// named light sets (up to nine scene lights and a block of scattering
// constants each) from MAP\common.lgt and .sca, special sets from
// MAP\special.lgt and .sca, and a map's day table (which set is due from
// which minute, blended in over how many minutes) with the name of its sky
// model. Each tick it blends toward the due set by the game minutes that
// passed and copies the result to the scene's lights; each frame it stands
// a sun and a moon billboard in the sky along the light direction.
// The engine knows no game clock: callers pass the time of day in minutes.
#include "engine/base/types.h"
#include "engine/fx/lens_flare.h"
#include "engine/device/scatter_params.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class Billboard;
class FileTxt;
class Scene;
class SceneLight;
class View;

struct LightDef {
    u8 kind;  // 0 ambient, 1 the sun
    u8 enabled;
    float red, green, blue, alpha;  // 0..255
    float pitch;                    // radians
    float heading;
};

struct LightSet {
    static constexpr i32 kMaxLights = 9;
    static constexpr i32 kNameSize = 64;
    char name[kNameSize + 1];
    i16 light_count;
    LightDef lights[kMaxLights];
    ScatterParams scatter;
    float sun_angle;  // degrees; the sun vector of `scatter` follows it
};

// A blend toward a set: its numbers are changes per game minute.
struct LightTransition {
    LightSet change;
    float minutes_left;
    float weight;
};

struct DayEntry {
    i16 set;  // 1-based common set, 0 when its name matched none
    float start;
    float duration;
};

class LightSys {
public:
    static constexpr i32 kNameSize = 64;
    static constexpr float kMinutesPerDay = 1440.0f;

    LightSys() = default;
    ~LightSys();
    LightSys(const LightSys&) = delete;
    LightSys& operator=(const LightSys&) = delete;

    // Reads the common and special files and the map's day table (from the
    // folder's container when given, else the map's own), then makes the
    // scene's lights and starts the blend for `now` (minutes of the day).
    void load(const char* map_name, Scene* scene, const char* folder, float now);
    // Drops the tables and the sun and moon (out of `scene`); the scene keeps its lights.
    void clear(Scene* scene);
    // A scene about to be freed: when it holds the sun and moon, the light
    // system lets go of it first (`clear`), so nothing is deleted twice.
    void scene_going(Scene* scene);
    // One tick: blends by the minutes since the last update and copies to the scene.
    void update(float now);
    void place_sun_moon(View* view);
    // The light the scene's lights give an open, upward-facing surface: the
    // ambient lights plus each directional light by the height of its
    // source, capped per channel; white while there are no lights.
    ColorBGRA daylight();
    void new_day() {}

    i32 find_set(const char* name) const;
    i32 find_special_set(const char* name) const;
    void start_special(i32 special_set, float duration, float weight);
    void snap_to_time(float now);
    void clear_scene_lights(View* view);
    bool is_point_visible(View* view, float x, float y, float z);

    const char* sky_model() const { return sky_model_name; }
    const LightSet& current_set() const { return current; }
    i32 current_slot() const { return slot; }
    i32 day_entry_count() const { return day_count; }
    const DayEntry& day_entry(i32 i) const { return day_table[i]; }
    i32 common_set_count() const { return common_count; }
    const LightSet& common_set(i32 n) const { return common_sets[n - 1]; }
    i32 special_set_count() const { return special_count; }
    SceneLight* scene_light(i32 i) const { return i >= 0 && i < LightSet::kMaxLights ? scene_lights[i] : nullptr; }

    // The readers, also given texts directly (the fuzz target and tests):
    // a light file and its scattering file into a set table; a day record.
    static i32 read_sets(FileTxt& lgt, FileTxt& sca, bool special, LightSet** sets, i16* light_count);
    // Gives back a table that read_sets made.
    static void free_sets(LightSet* sets);
    void read_day_text(FileTxt& day);

    // Set by the game clock's skip to opening time so the next update jumps.
    float last_update = 0.0f;

private:
    void read_light_files(const char* name);
    void read_special_files();
    void read_day_table(const char* map_name, const char* folder);
    void free_tables();
    const LightSet* set_of(i32 n) const;
    void set_current(const LightSet& set);
    void start_transition(const LightSet& target, float duration);
    void advance_transition(float elapsed);
    void advance_special(float elapsed);
    void apply_to_scene(bool with_intensity);
    void make_scene_lights(Scene* scene);
    void apply_light(i32 i, bool with_intensity);
    Billboard* make_sky_billboard(View* view, const D3DVECTOR& at, float size, const char* texture);
    i32 due_entry(float now) const;

    i16 common_count = 0;
    LightSet* common_sets = nullptr;
    i16 special_count = 0;
    LightSet* special_sets = nullptr;
    LightSet current{};
    LightTransition day_blend{};
    LightTransition special_blend{};
    i16 day_count = 0;
    i16 slot = 0;
    DayEntry* day_table = nullptr;
    char sky_model_name[kNameSize + 1] = {};
    Billboard* moon = nullptr;
    Billboard* sun = nullptr;
    i16 light_count = 0;
    SceneLight* scene_lights[LightSet::kMaxLights] = {};
    LFlare flare;
};

extern LightSys light_sys;
