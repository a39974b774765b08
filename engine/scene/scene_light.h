#pragma once
// SceneLight: one light of a scene, a scene group or an actor. It keeps the
// light's description (place, angles, cone, range, colour, intensity,
// attenuation), rebuilds the device light block when that changed, and puts
// the light on the device or takes it off. Ambient lights are summed into the
// device's ambient colour; the other kinds each hold one of the device's
// eight light slots while applied.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class SceneLight;
class TextureBase;
class TransformNode;
class View;

// The editors' display name of a light kind ("Ambient", "Directional",
// "Spotlight", "Point light"), or null for a kind that is none of them.
const char* light_kind_name(u32 kind);

class SceneGroup;

class Scene;

// A group's lights wanted on the device for what the group draws next
// (Scene::draw_groups): they are put on before the first draw that comes
// (the device layer's commit or shared-buffer draw) or before any other
// light goes on or off, so that a group that draws nothing in a pass puts
// none on; the group's lights_off drops the wish.
void want_group_lights(SceneGroup* group);
extern SceneGroup* group_lights_wanted;
inline SceneGroup* wanted_group_lights() { return group_lights_wanted; }
// A scene's own lights wanted on (`on`) or off for the groups drawn next
// (Scene::want_light_set), made at the same time as the group's wish and
// before it. Wanted back as they stand before that came, the two switches
// are left unmade where making them would leave the device and the lights
// as they are.
void want_scene_lights(Scene* scene, bool on);
extern Scene* scene_lights_wanted;
inline bool light_wishes_pending() { return group_lights_wanted || scene_lights_wanted; }
// Makes the wanted scene switch and puts the wanted group's lights on now.
void settle_wanted_lights();
// Forgets the group's wish: none of the wanted lights were put on.
void drop_wanted_lights();

// The device's ambient colour sent once for a run of lights put on or
// taken off (a group's or a scene's, in a loop that draws nothing), not at
// each ambient light of it: what the lights in between make is never drawn
// with. Batches nest; the outermost sends the colour if any light changed it.
extern i32 ambient_batch_depth;
extern bool ambient_batch_changed;
class AmbientBatch {
public:
    AmbientBatch() { ++ambient_batch_depth; }
    ~AmbientBatch() {
        if (--ambient_batch_depth == 0 && ambient_batch_changed) send();
    }
    AmbientBatch(const AmbientBatch&) = delete;
    AmbientBatch& operator=(const AmbientBatch&) = delete;

private:
    static void send();
};

// Told when a light it watches is freed.
class SceneLightListener {
public:
    virtual ~SceneLightListener() = default;
    virtual void on_light_freed(SceneLight* light) = 0;
};

// The ambient lights on the device, in the order they were applied.
struct AmbientLightList {
    static constexpr i32 kCapacity = 20;
    SceneLight* lights[kCapacity];
    i32 count;
};

class SceneLight {
public:
    enum : u32 { KIND_AMBIENT = 1, KIND_DIRECTIONAL = 2, KIND_SPOT = 3, KIND_POINT = 4 };

    void clear();
    void set_kind(u32 k);
    void copy(const SceneLight& other);
    bool equals(const SceneLight& other) const;
    TransformNode* get_node() const { return node; }
    void mark_changed() { changed = 1; }
    static void on_node_changed(void* light) { static_cast<SceneLight*>(light)->mark_changed(); }
    i32 update();
    bool is_enabled() const {
        if (!on) return false;
        if (override_set) return override_value != 0;
        switch (kind) {
        case KIND_AMBIENT:
        case KIND_DIRECTIONAL: return true;
        case KIND_SPOT:
        case KIND_POINT: return node != nullptr;
        default: return false;
        }
    }
    void attach_to_device();
    void detach_from_device();
    bool within_detail_level(const View* view) const;
    void release_shadow_map();
    void release_shadow_map_b();
    void free();

    // ---- fields (position through shadow_view are compared and copied as one range)
    u32 kind;
    TransformNode* node;
    SceneLightListener* listener;
    D3DVECTOR position;
    float heading;
    float pitch;
    float back_off;
    float theta;
    float phi;
    float range;
    float intensity;
    ColorRGBA color;
    D3DVECTOR saved_position;
    float saved_range;
    float attenuation[3];
    u8 on;
    u8 override_set;
    u8 override_value;
    i32 detail_level;
    u8 casts_shadow_volumes;
    D3DMATRIX shadow_view_matrix;
    D3DMATRIX shadow_projection_matrix;
    u8 shadow_spare;
    u8 on_device;
    TextureBase* shadow_map;
    TextureBase* shadow_map_b;
    View* shadow_view;
    i32 changed;
    D3DLIGHT9 d3d_light;
    i32 device_index;
    // 1 for a copy: the shadow maps and view it carries belong to the light
    // it was copied from, which alone releases them.
    u8 borrows_targets;
    // The id of the light's record in a view's draw-order sorter (0 none),
    // the hint for its next search.
    i32 sorter_light_id;
};

// The light lists of scenes and scene groups: a new cleared light appended
// (the list grows as needed), or a light of the list taken off the device,
// out of the list and deleted (nothing for a light the list does not hold).
SceneLight* light_list_add(SceneLight*** lights, i32* count, i32* capacity);
void light_list_remove(SceneLight** lights, i32* count, SceneLight* light);

// The device's ambient colour from the ambient list: the lights' colours
// times intensity summed in list order (truncated after each light), each
// channel clamped to 255, alpha 255. Opaque black with no ambient light on.
u32 ambient_colour_of(const AmbientLightList& list);

extern AmbientLightList ambient_lights;

// The vertex-shader set's constant group of a light kind.
u32 vertex_shader_change_of_light(u32 kind);
