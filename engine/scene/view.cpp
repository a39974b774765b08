// View life cycle and set-up: the record's defaults, the rectangle, depth
// range, clearing, camera and camera bounds.
#include "engine/scene/view.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/fx/object_glow.h"
#include "engine/fx/screen_copy_pass.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/model/view_fog.h"
#include "engine/scene/transform_node.h"

// The distance of 100 is not zero, so from_params uses it unchanged; projection 0 makes View::init
// choose the perspective far plane.
void CameraParams::init() {
    projection = 0;
    target = D3DVECTOR{0.0f, 0.0f, 0.0f};
    heading = 0.0f;
    pitch = 0.0f;
    roll = 0.0f;
    distance = 100.0f;
    zoom = 1.0f;
    ortho_scale = 1.0f;
}

// Moves the target in the ground plane relative to the heading and leaves z and distance alone, so
// the eye derived from them shifts by the same amount. At heading 0, c is -1 and s is 0: a dy of 1
// takes 1 from x, towards the eye, and a dx of 1 takes 1 from y.
void CameraParams::pan(float dx, float dy) {
    float turn = float(M_PI) - heading;
    float c = std::cos(turn), s = std::sin(turn);
    target.x += c * dy + s * dx;
    target.y += c * dx - s * dy;
}

void CameraEyeTarget::from_params(const CameraParams& p) {
    // A zero distance would put the eye on the target and lose the viewing direction, so 1 is
    // used; to_params then gives back 1, not 0. With distance 100, zero angles and the target at
    // the origin, the eye is at (-100, 0, 0), and a positive pitch lifts it.
    const float e = p.distance == 0.0f ? 1.0f : p.distance;
    const float cp = std::cos(p.pitch);
    eye.x = p.target.x - e * cp * std::cos(p.heading);
    eye.y = p.target.y - e * cp * std::sin(p.heading);
    eye.z = p.target.z + e * std::sin(p.pitch);
    target = p.target;
    projection = p.projection;
    roll = p.roll;
    zoom = p.zoom;
    ortho_scale = p.ortho_scale;
}

// Inverse of from_params, with heading returned in -pi to pi and pitch in -pi/2 to pi/2. An eye
// exactly above or below the target has no ground direction left, and atan2 of two zeros gives no
// usable heading.
void CameraEyeTarget::to_params(CameraParams* out) const {
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    const float ground = std::sqrt(dx * dx + dy * dy);
    out->heading = std::atan2(dy, dx);
    out->pitch = std::atan2(eye.z - target.z, ground);
    out->distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    out->target = target;
    out->projection = projection;
    out->roll = roll;
    out->zoom = zoom;
    out->ortho_scale = ortho_scale;
}

// The node calls this on every touch of its local matrix and again when its world is brought up to
// date.
static void camera_node_changed(void* user) { static_cast<View*>(user)->mark_changed(); }

static_assert(std::is_trivially_copyable_v<View>, "View is cleared byte by byte");
// Pointers are zeroed without being released, so a view that owns anything needs free() first.
// init() tests these pointers, so fresh memory has to be zeroed before it.
void View::reset() { std::memset(static_cast<void*>(this), 0, sizeof(View)); }

void View::init() {
    if (!camera_node) {
        camera_node = mem_new<TransformNode>();
        // The node keeps this view's address, so the view must stay where it is in memory while
        // the node lives.
        camera_node->set_callback(this, camera_node_changed);
    }
    camera.init();
    near_clip = 1.0f;
    far_perspective = 8193.0f;
    far_orthographic = 16385.0f;
    far_clip = camera.projection == 1 ? far_orthographic : far_perspective;
    clear_target = 1;
    clear_depth = 1;
    clear_color.color_bgra_from_argb(0xFF000000u);
    changed = 1;

    if (sys3d.device) {
        D3DMATERIAL9 material{};
        material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        sys3d.device->SetMaterial(&material);
        sys3d.forget_material_colours();
    }

    fog_mode = 0;
    fog_enabled = 0;
    fog_start = 0.0f;
    fog_end = 10000.0f;
    fog_volume[0] = 0.005f;
    fog_volume[1] = 0.0f;
    fog_volume[2] = 0.0f;
    // Copies the clear colour set above; a later set_clear does not carry over to the fog.
    fog_color = clear_color;
    if (!fog) fog = static_cast<ViewFog*>(MEM_ALLOC(sizeof(ViewFog)));
    fog->reset();
    fog->init();

    shadow_pass = 0;
    shadow_receive = 0;
    hdr_target = 0;
    shadow_map_size = 1024;
    adaptive_limit_max = 65536.0f;
    adaptive_limit_spare = 65536.0f;
    // The surface belongs to sys3d and is made only if none exists, so later views share it and
    // free() leaves it alone.
    if (sys3d.device && !sys3d.shadow_depth_surface)
        sys3d.create_shadow_depth_surface(u32(shadow_map_size), u32(shadow_map_size));
}

// Each pointer is nulled once released, so a second call does nothing and init() can build the
// parts again. The target and scene are not released here.
void View::free() {
    enable_sorter(0);
    if (object_glow) {
        object_glow->release();
        mem_delete(object_glow);
        object_glow = nullptr;
    }
    if (screen_copy) {
        screen_copy->release();
        mem_delete(screen_copy);
        screen_copy = nullptr;
    }
    if (camera_node) {
        mem_delete(camera_node);
        camera_node = nullptr;
    }
    if (fog) {
        fog->free();
        MEM_DEL(fog);
        fog = nullptr;
    }
}

void View::destroy() { free(); }

void View::set_viewport(Surface* target_, void* companion, i32 x1_, i32 y1_, i32 x2_, i32 y2_) {
    // A null target or companion keeps the current one.
    if (target_) target = target_;
    if (companion) target_companion = companion;
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
    // Corners are inclusive: x1 0 and x2 799 give a width of 800.
    width = x2 - x1 + 1;
    height = y2 - y1 + 1;
    changed = 1;
}

void View::set_depth_params(float near_, float far_perspective_, float far_orthographic_) {
    // Zero or a negative value means keep the present setting.
    if (near_ > 0.0f) near_clip = near_;
    if (far_perspective_ > 0.0f) far_perspective = far_perspective_;
    if (far_orthographic_ > 0.0f) far_orthographic = far_orthographic_;
    changed = 1;
}

void View::set_clear(u8 clear_target_, u8 clear_depth_, u32 colour) {
    clear_target = clear_target_;
    clear_depth = clear_depth_;
    clear_color.color_bgra_from_argb(colour);
}

void View::set_camera(const CameraParams* params) {
    // Saved before the overwrite, so params must not point at previous_camera: it would already
    // hold the current camera.
    previous_camera = camera;
    camera = *params;
    changed = 1;
}

void View::set_camera_bounds(i32 x_min, i32 y_min, i32 x_max, i32 y_max, i32 z_min, i32 z_max) {
    camera_bounds[0] = float(x_min);
    camera_bounds[1] = float(y_min);
    camera_bounds[2] = float(x_max);
    camera_bounds[3] = float(y_max);
    camera_bounds[4] = float(z_min);
    camera_bounds[5] = float(z_max);
}

// Returns 0 when refused, 1 when within bounds and 2 when the target was moved to fit. With x
// bounds 0 to 100, a target x of 120 gives 0 without clamp, or becomes 100 and gives 2 with it.
i32 View::camera_within_bounds(CameraParams* params, i32 clamp) const {
    if (params->projection != 0 && params->projection != 1) return 0;

    // x against x min and max, then y, then z.
    float* coords[3] = {&params->target.x, &params->target.y, &params->target.z};
    // These follow the order set_camera_bounds stores: x min, y min, x max, y max, z min, z max.
    static const i32 min_index[3] = {0, 1, 4};
    static const i32 max_index[3] = {2, 3, 5};
    bool clamped = false;
    for (i32 axis = 0; axis < 3; ++axis) {
        float lo = camera_bounds[min_index[axis]];
        float hi = camera_bounds[max_index[axis]];
        float* v = coords[axis];
        if (*v < lo) {
            if (!clamp) return 0;
            *v = lo;
            clamped = true;
        }
        if (*v > hi) {
            if (!clamp) return 0;
            *v = hi;
            clamped = true;
        }
    }

    // 90.1 and 0.1 degrees, each the single-precision angle widened to double.
    const double pitch_limit = 1.5725416438654065;
    const double roll_limit = 0.001745329238474369;
    // Angles are refused, not clamped. This comes after the axes, so params may already hold a
    // clamped target when 0 is returned.
    if (params->pitch < -pitch_limit || params->pitch > pitch_limit) return 0;
    if (params->roll < -roll_limit || params->roll > roll_limit) return 0;
    return clamped ? 2 : 1;
}

bool View::is_valid() const {
    if (!camera_node || !scene || !target || !target_companion) return false;
    // x2 and y2 are the last pixels inside, so on a target 800 wide 799 passes and 800 fails. The
    // null tests above must come first.
    if (x1 < 0 || y1 < 0 || x2 >= target->width || y2 >= target->height) return false;
    return sys3d.test_cooperative_level() == 0;
}
