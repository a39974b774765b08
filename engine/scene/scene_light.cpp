// Scene lights: the device light block is rebuilt only after an edit or a
// movement of the light's node; ambient lights share the device's ambient
// colour through the ambient list, the others each take a device slot.
#include "engine/scene/scene_light.h"

#include <cmath>
#include <cstring>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kDefaultRange = 10000.0f;
constexpr ColorRGBA kDefaultLightColour = {240, 240, 240, 255};
constexpr u32 kOpaqueBlack = 0xFF000000u;

// The bytes from `position` through `shadow_view`, compared and copied whole.
constexpr size_t kRangeStart = offsetof(SceneLight, position);
// A field declared between these two members is automatically part of both copy and equals.
// Pointers in the range are copied as pointers, not what they point to.
constexpr size_t kRangeEnd = offsetof(SceneLight, shadow_view) + sizeof(View*);

// Intensity scales the colour but not alpha, and nothing is clamped: a channel of 240 at intensity
// 0.5 gives about 0.47, and at intensity 2 about 1.88.
D3DCOLORVALUE scaled(ColorRGBA c, float intensity) {
    return D3DCOLORVALUE{c.r / 255.0f * intensity, c.g / 255.0f * intensity, c.b / 255.0f * intensity, c.a / 255.0f};
}

void send_device_ambient() {
    if (sys3d.device) sys3d.device->SetRenderState(D3DRS_AMBIENT, ambient_colour_of(ambient_lights));
}

// Inside a batch the change is only noted, so switching many ambient lights need not set the
// device state once per light.
void set_device_ambient() {
    if (ambient_batch_depth > 0)
        ambient_batch_changed = true;
    else
        send_device_ambient();
}

}  // namespace

const char* light_kind_name(u32 kind) {
    switch (kind) {
    case SceneLight::KIND_AMBIENT: return "Ambient";
    case SceneLight::KIND_DIRECTIONAL: return "Directional";
    case SceneLight::KIND_SPOT: return "Spotlight";
    case SceneLight::KIND_POINT: return "Point light";
    default: return nullptr;
    }
}

// The total is computed afresh from the list, so removing a light leaves no rounding residue. Red
// 200 at intensity 1 plus red 101 at 0.5 gives 250, the fraction being cut after each light.
u32 ambient_colour_of(const AmbientLightList& list) {
    if (list.count == 0) return kOpaqueBlack;
    u32 sum[3] = {0, 0, 0};
    for (i32 i = 0; i < list.count; i++) {
        const SceneLight* l = list.lights[i];
        const u8 channel[3] = {l->color.r, l->color.g, l->color.b};
        for (i32 c = 0; c < 3; c++) sum[c] = u32(float(sum[c]) + float(channel[c]) * l->intensity);
    }
    // Clamped once all lights are added; a larger sum would spill into the neighbouring channel
    // when packed below.
    for (u32& s : sum) s = s > 255 ? 255 : s;
    return kOpaqueBlack | sum[0] << 16 | sum[1] << 8 | sum[2];
}

// Overwrites the pointers without releasing anything, so it suits a newly made light such as the
// one in light_list_add. Kind, colour and range are left to set_kind.
void SceneLight::clear() {
    node = nullptr;
    listener = nullptr;
    on_device = 0;
    shadow_map = shadow_map_b = nullptr;
    shadow_spare = 0;
    device_index = -1;
    shadow_view = nullptr;
    override_value = 0;
    borrows_targets = 0;
}

void SceneLight::set_kind(u32 k) {
    kind = k;
    // within_detail_level reads this: level 0 is kept at any threshold, so directional lights are
    // the ones that can be dropped.
    detail_level = k == KIND_DIRECTIONAL ? 1 : 0;
    // Spot and point lights get a node so that they can follow a parent; the other kinds are
    // placed by their own fields alone.
    if (k == KIND_SPOT || k == KIND_POINT) {
        node = new TransformNode(this, on_node_changed);
        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        node->local = identity;
    } else {
        node = nullptr;
    }
    position = D3DVECTOR{0, 0, 0};
    heading = 0;
    pitch = kHalfPi;
    back_off = 0;
    theta = phi = kHalfPi;
    range = kDefaultRange;
    intensity = 1;
    color = kDefaultLightColour;
    saved_position = position;
    saved_range = range;
    attenuation[0] = 1;
    attenuation[1] = 1;
    attenuation[2] = 0;
    on = 1;
    override_set = 0;
    casts_shadow_volumes = 0;
    shadow_map = shadow_map_b = nullptr;
    mark_changed();
}

void SceneLight::copy(const SceneLight& other) {
    kind = other.kind;
    if (other.node) {
        if (!node)
            node = new TransformNode();
        else
            node->set_parent(nullptr);
        other.node->update_world(1);
        node->local = other.node->world;
        node->touch();
    } else {
        delete node;
        node = nullptr;
    }
    // Takes over the whole range of settings at once, including the pointer to the shadow view.
    std::memcpy(reinterpret_cast<u8*>(this) + kRangeStart, reinterpret_cast<const u8*>(&other) + kRangeStart,
                kRangeEnd - kRangeStart);
    // The shadow targets still belong to the other light; this flag makes free() forget them
    // instead of releasing them a second time.
    borrows_targets = 1;
    mark_changed();
}

// Compares bytes rather than values, so 0.0 and -0.0 count as different, and two lights match only
// if they hold the same shadow_view pointer.
bool SceneLight::equals(const SceneLight& other) const {
    return kind == other.kind &&
           std::memcmp(reinterpret_cast<const u8*>(this) + kRangeStart,
                       reinterpret_cast<const u8*>(&other) + kRangeStart, kRangeEnd - kRangeStart) == 0;
}

// Returns 1 when d3d_light was rebuilt and 0 when it was still current. It does not send the block
// to the device.
i32 SceneLight::update() {
    // A non-zero result from update_world counts as movement, so a light carried by a parent is
    // rebuilt even if none of its own fields was edited.
    if (node && node->update_world(1)) mark_changed();
    if (!changed) return 0;
    std::memset(&d3d_light, 0, sizeof(d3d_light));
    D3DMATRIX m;
    // The orientation and back_off are worked out around the origin first, then the result is
    // shifted by position.
    matrix_orbit_camera(&m, heading, pitch, 0.0f, back_off);
    m._41 += position.x;
    m._42 += position.y;
    m._43 += position.z;
    // The matrix becomes the node's local one, so a parent's transform is applied when the world
    // matrix is updated below.
    if (node) {
        node->local = m;
        node->touch();
    }

    const D3DCOLORVALUE c = scaled(color, intensity);
    const D3DCOLORVALUE black{0, 0, 0, 1};
    // Ambient lights also fall through to the directional type, but attach_to_device puts them in
    // the ambient list and does not pass their block to SetLight.
    d3d_light.Type = kind == KIND_SPOT ? D3DLIGHT_SPOT : kind == KIND_POINT ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
    const bool ambient = kind == KIND_AMBIENT;
    d3d_light.Diffuse = ambient ? black : c;
    d3d_light.Specular = ambient ? black : c;
    d3d_light.Ambient = ambient ? c : black;

    // Without a node there is no parent, and the matrix built above is already in world space.
    const D3DMATRIX* frame = &m;
    if (node) {
        node->update_world(1);
        frame = &node->world;
    }
    d3d_light.Position = D3DVECTOR{frame->_41, frame->_42, frame->_43};
    // The light shines along the z axis of its frame, the third row; the fourth row is its
    // position.
    d3d_light.Direction = D3DVECTOR{frame->_31, frame->_32, frame->_33};
    d3d_light.Range = range;
    d3d_light.Falloff = 1.0f;
    d3d_light.Attenuation0 = attenuation[0];
    d3d_light.Attenuation1 = attenuation[1];
    d3d_light.Attenuation2 = attenuation[2];
    d3d_light.Theta = theta;
    d3d_light.Phi = phi;
    // Cleared after the node work above, so a mark set while that ran does not cause another
    // rebuild.
    changed = 0;
    return 1;
}

i32 ambient_batch_depth = 0;
bool ambient_batch_changed = false;

// Goes straight to the device, without the depth test that set_device_ambient makes.
void AmbientBatch::send() {
    ambient_batch_changed = false;
    send_device_ambient();
}

u32 vertex_shader_change_of_light(u32 kind) {
    switch (kind) {
    case SceneLight::KIND_AMBIENT: return VSCHANGE_AMBIENT;
    case SceneLight::KIND_DIRECTIONAL: return VSCHANGE_DIRECTIONAL;
    case SceneLight::KIND_SPOT: return VSCHANGE_SPOT;
    default: return VSCHANGE_POINT;
    }
}

// Light switches are put off until something needs them settled. At most one scene and one group
// wait at a time, and sys3d.before_draw holds settle_wanted_lights while either does.
SceneGroup* group_lights_wanted = nullptr;
Scene* scene_lights_wanted = nullptr;

namespace {
// The wanted scene switch: the scene's lights on (1) or off (0).
u8 scene_lights_wanted_on = 0;
}  // namespace

void want_group_lights(SceneGroup* group) {
    // A scene switch wanted before it stays wanted, and is made first.
    if (group_lights_wanted) settle_wanted_lights();
    group_lights_wanted = group;
    sys3d.before_draw = settle_wanted_lights;
}

void want_scene_lights(Scene* scene, bool on) {
    // With a group's lights wanted after the first switch, making both would
    // put the group's on between them: the scene's would take other slots.
    if (scene_lights_wanted == scene && !group_lights_wanted) {
        // Off again: the second switch would find them off.
        if (!on && !scene_lights_wanted_on) return;
        // A switch opposite to the waiting one can cancel it: with "off" waiting and "on" wanted,
        // neither is made if the scene reports that its lights can stay as they stand. The
        // argument !on is the value of the waiting switch.
        if (on != bool(scene_lights_wanted_on) && scene->switched_back_as_they_stand(!on)) {
            scene_lights_wanted = nullptr;
            sys3d.before_draw = nullptr;
            return;
        }
    }
    // Whatever could not be cancelled is carried out first, which keeps the switches in the order
    // they were asked for.
    settle_wanted_lights();
    scene_lights_wanted = scene;
    scene_lights_wanted_on = on ? 1 : 0;
    sys3d.before_draw = settle_wanted_lights;
}

void drop_wanted_lights() {
    group_lights_wanted = nullptr;
    // Only the group's wish is dropped; a waiting scene switch still needs the hook.
    if (!scene_lights_wanted) sys3d.before_draw = nullptr;
}

void settle_wanted_lights() {
    Scene* scene = scene_lights_wanted;
    SceneGroup* group = group_lights_wanted;
    if (!scene && !group) return;
    // Cleared before any light is touched, because attach_to_device and detach_from_device settle
    // waiting switches themselves and would otherwise start the same switch again.
    scene_lights_wanted = nullptr;
    group_lights_wanted = nullptr;
    sys3d.before_draw = nullptr;
    if (scene) {
        if (scene_lights_wanted_on)
            scene->lights_on();
        else
            scene->lights_off();
    }
    // The group comes last because its wish was made after the scene's, and the order decides
    // which device slots the lights take.
    if (group) group->lights_on();
}

void SceneLight::attach_to_device() {
    // Another light goes on after the wanted ones, as it would have.
    if (light_wishes_pending()) settle_wanted_lights();
    // Brings d3d_light up to date before SetLight reads it below.
    update();
    if (on_device) return;
    if (kind == KIND_AMBIENT) {
        // A light beyond the list's capacity is left off rather than written
        // past the end of the list.
        if (ambient_lights.count >= AmbientLightList::kCapacity) return;
        ambient_lights.lights[ambient_lights.count++] = this;
        set_device_ambient();
        on_device = 1;
        sys3d.mark_vertex_shader_changes(VSCHANGE_AMBIENT);
        return;
    }
    device_index = -1;
    // With no device or no free slot the light stays off with device_index -1, so a later call can
    // try again.
    if (!sys3d.device) return;
    const i32 slot = sys3d.alloc_light_index();
    if (slot < 0) return;
    // The light counts as on only when both calls succeed; otherwise the slot's entry is cleared
    // and device_index stays -1.
    if (SUCCEEDED(sys3d.device->SetLight(DWORD(slot), &d3d_light)) &&
        SUCCEEDED(sys3d.device->LightEnable(DWORD(slot), TRUE))) {
        device_index = slot;
        on_device = 1;
        sys3d.light_slots[slot] = this;
        sys3d.mark_vertex_shader_changes(vertex_shader_change_of_light(kind));
    } else {
        sys3d.light_slots[slot] = nullptr;
        on_device = 0;
    }
}

void SceneLight::detach_from_device() {
    if (light_wishes_pending()) settle_wanted_lights();
    if (!on_device) return;
    if (kind == KIND_AMBIENT) {
        AmbientLightList& list = ambient_lights;
        // Removing the light added last needs no search or move.
        if (list.count > 0 && list.lights[list.count - 1] == this) {
            list.count--;
        } else {
            for (i32 i = list.count - 1; i >= 0; i--) {
                if (list.lights[i] != this) continue;
                // Closes the gap and keeps the order of the rest: removing the middle of three
                // lights moves one pointer.
                std::memmove(&list.lights[i], &list.lights[i + 1], size_t(list.count - i - 1) * sizeof(SceneLight*));
                list.count--;
                break;
            }
        }
        set_device_ambient();
    } else if (device_index != -1) {
        // The slot bookkeeping below is undone even when the device is already gone.
        if (sys3d.device) sys3d.device->LightEnable(DWORD(device_index), FALSE);
        sys3d.light_slots[device_index] = nullptr;
        device_index = -1;
    }
    sys3d.mark_vertex_shader_changes(vertex_shader_change_of_light(kind));
    on_device = 0;
}

bool SceneLight::within_detail_level(const View* view) const {
    // The cut is the configured object-detail threshold; a threshold of 0
    // keeps every light, as the switch being off does.
    if (view && view->billboard_flag) return true;
    if (detail_level == 0) return true;
    // A directional light has level 1 from set_kind, so it passes at threshold 0 and is cut from
    // threshold 1 upwards.
    return detail_level > game_config.object_detail_threshold;
}

void SceneLight::release_shadow_map_b() {
    if (shadow_map_b) texture_manager.release(shadow_map_b);
    shadow_map_b = nullptr;
}

void SceneLight::release_shadow_map() {
    release_shadow_map_b();
    if (shadow_map) texture_manager.release(shadow_map);
    shadow_map = nullptr;
}

// Releases what the light holds but not the light object itself, which light_list_remove deletes
// afterwards. The listener is called when the node is already gone, so it must not rely on it.
void SceneLight::free() {
    delete node;
    node = nullptr;
    if (listener) listener->on_light_freed(this);
    if (borrows_targets) {
        shadow_map = shadow_map_b = nullptr;
        shadow_view = nullptr;
        return;
    }
    release_shadow_map();
    if (shadow_view) {
        shadow_view->destroy();
        delete shadow_view;
        shadow_view = nullptr;
    }
}

// Grows in steps of 16, so an empty list gets room for 16 and the 17th light raises it to 32. The
// array holds pointers, so growing it does not move the lights themselves. The new light has no
// settings until set_kind is called.
SceneLight* light_list_add(SceneLight*** lights, i32* count, i32* capacity) {
    constexpr i32 kGrowStep = 16;
    if (*count >= *capacity) {
        *capacity = *count + kGrowStep;
        *lights = static_cast<SceneLight**>(MEM_RESIZE(*lights, *capacity * i32(sizeof(SceneLight*))));
    }
    SceneLight* light = new SceneLight{};
    light->clear();
    (*lights)[(*count)++] = light;
    return light;
}

// A light that is not in the list is left untouched and not deleted.
void light_list_remove(SceneLight** lights, i32* count, SceneLight* light) {
    for (i32 i = 0; i < *count; ++i) {
        if (lights[i] != light) continue;
        std::memmove(&lights[i], &lights[i + 1], size_t(*count - i - 1) * sizeof(SceneLight*));
        --*count;
        // Must come before the delete: the ambient list and the device slots hold plain pointers
        // to the light, which would otherwise be left dangling.
        light->detach_from_device();
        light->free();
        delete light;
        return;
    }
}
