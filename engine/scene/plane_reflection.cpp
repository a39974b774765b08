// The reflection texture pass: a reflective mesh draws the scene, mirrored
// in the horizontal plane of one of its materials, into that material's
// render-target texture, and hands back the matrix that turns the main
// view's projected positions into coordinates of that texture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/scene/mirror_view.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

// The world clip plane sits this far above the mirror, so that the mirror's
// own surface is not cut.
constexpr float kClipRaise = 0.0001f;

// Only vertices of these kinds may be read by vertex_position; with any other kind it refuses, and
// render_reflection then returns false.
bool view_has_mirror_position(u8 kind) {
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9: return true;
    default: return false;
    }
}

}  // namespace

// Copies the three position floats from the start of vertex i, using the stride get_vertices
// reports: with a stride of 32, vertex 5 starts at byte 160. On false, `out` is left untouched.
bool Plane::vertex_position(i32 i, D3DVECTOR* out) {
    if (!view_has_mirror_position(kind) || i < 0 || i >= vertex_count) return false;
    i32 size = 0;
    const u8* bytes = static_cast<const u8*>(get_vertices(&size));
    if (!bytes) return false;
    std::memcpy(out, bytes + i64(i) * size, sizeof(D3DVECTOR));
    return true;
}

// One material with a non-zero amount is enough; a mesh without materials is not reflective.
bool Plane::is_reflective() const {
    for (i32 i = 0; i < material_count; ++i)
        if (materials[i].reflection_amount != 0.0f) return true;
    return false;
}

// Rebuilds the camera as angles: the third row of its rotation is the viewing axis, which is
// mirrored by `m` and then read back as heading and pitch. With `with_roll` false the roll is
// simply 0.
void mirror_camera(CameraParams* out, const CameraParams& camera, const D3DMATRIX& m, bool with_roll) {
    D3DMATRIX rotation;
    matrix_orbit_camera(&rotation, camera.heading, camera.pitch, camera.roll, 0.0f);
    D3DVECTOR axis = {rotation._31, rotation._32, rotation._33};
    vector_transform(&axis, &axis, &m);
    vector_normalize(&axis);
    const float heading = std::atan2(axis.y, axis.x);
    const float s = -axis.z;
    const float half_pi = float(M_PI) / 2;
    // Rounding can leave s slightly beyond 1 or -1 even after normalizing, and asin would then
    // return NaN, so both ends are clamped. An axis of (0, 0, -1) gives s = 1 and a pitch of half
    // pi.
    const float pitch = s <= -1.0f ? -half_pi : s >= 1.0f ? half_pi : std::asin(s);
    float roll = 0.0f;
    if (with_roll) {
        // The turn left between the mirrored camera and an unrolled camera
        // with the new heading and pitch.
        D3DMATRIX mirrored, inverse, unrolled, q;
        matrix_multiply(&mirrored, &m, &rotation);
        matrix_inverse(&inverse, &mirrored);
        matrix_orbit_camera(&unrolled, heading, pitch, 0.0f, 0.0f);
        matrix_multiply(&q, &inverse, &unrolled);
        D3DVECTOR unused;
        matrix_to_axis_angle(&q, &unused, &roll);
    }
    out->projection = camera.projection;
    out->distance = camera.distance;
    out->zoom = camera.zoom;
    out->ortho_scale = camera.ortho_scale;
    out->heading = heading;
    out->pitch = pitch;
    out->roll = roll;
    // The target is a position, so the mirror's height counts: in a mirror at z = 2, a target at z
    // = 5 lands at z = -1. The axis above is a direction and goes through vector_transform
    // instead.
    point_transform(&out->target, &camera.target, &m);
}

void copy_view_settings(View* out, View* from, const ViewCopyOptions& options) {
    out->set_viewport(from->target, from->target_companion, from->x1, from->y1, from->x2, from->y2);
    if (options.depth_params) out->set_depth_params(from->near_clip, from->far_perspective, from->far_orthographic);
    out->set_clear(0, options.clear_depth, from->clear_color.color_bgra_to_argb());
    out->set_scene(from->scene);
    // Reflections and portals show the outdoor models in the same light.
    out->daylight_on = from->daylight_on;
    out->daylight = from->daylight;
    out->set_camera_bounds_switch(from->camera_bounds_switch);
    const float* b = from->camera_bounds;
    // The bounds are held as floats but passed as integers, so fractions are cut toward zero: 10.7
    // becomes 10 and -2.7 becomes -2.
    out->set_camera_bounds(i32(b[0]), i32(b[1]), i32(b[2]), i32(b[3]), i32(b[4]), i32(b[5]));
    if (!options.fog) return;
    out->set_fog_enabled(from->get_fog_enabled());
    out->set_fog_mode(from->get_fog_mode());
    ColorRGBA colour;
    colour.color_set_swap_rb(from->fog_color);
    out->set_fog_color(colour);
    out->set_fog_range(from->fog_start, from->fog_end);
    // The view keeps its volume as (a, c, b).
    out->set_fog_volume(from->fog_volume[0], from->fog_volume[2], from->fog_volume[1]);
}

// The order matters: the view is reset and initialized first, then filled, and update_matrices
// comes last so that it works from the new viewport and camera.
void set_up_mirror_view(View* out, View* main, const CameraParams& camera, const ViewCopyOptions& options) {
    out->reset();
    out->init();
    copy_view_settings(out, main, options);
    out->set_camera(&camera);
    out->update_matrices();
}

namespace {

// The device state a reflection render replaces, and gives back.
struct SavedTarget {
    // Each non-null surface here carries a reference added by the device's Get call, which
    // restore() has to release.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* texture_surface = nullptr;
    D3DVIEWPORT9 viewport{};

    // The viewport is set after the render target because SetRenderTarget resets it to the full
    // size of the new target. Surfaces are released only once they are bound again, and the
    // pointers are cleared so that no reference is dropped twice.
    void restore() {
        IDirect3DDevice9* device = sys3d.device;
        if (target) device->SetRenderTarget(0, target);
        device->SetDepthStencilSurface(depth);
        device->SetViewport(&viewport);
        for (IDirect3DSurface9** s : {&target, &depth, &texture_surface}) {
            if (*s) (*s)->Release();
            *s = nullptr;
        }
    }
};

// Keeps the copies in sys3d in step with the device's transforms and marks both as changed for the
// vertex shaders, so the fixed and shader paths see the same matrices.
void send_view_and_projection(const D3DMATRIX& view_matrix, const D3DMATRIX& projection) {
    sys3d.view_matrix = view_matrix;
    sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
    sys3d.projection_matrix = projection;
    sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
    sys3d.mark_vertex_shader_changes(VSCHANGE_VIEW | VSCHANGE_PROJECTION);
}

// The projection `p` made oblique so that the view-space plane (a, b, c, d)
// becomes its near plane, for devices that cannot clip at the mirror.
void make_oblique(D3DMATRIX* p, const D3DXPLANE& plane, float far_distance) {
    // Dividing by plane.c, which must not be zero, turns the plane into a*x + b*y + z - k = 0. The
    // third column then yields s times that expression, so depth is 0 on the plane itself.
    const float k = -plane.d / plane.c;
    const float a = plane.a / plane.c;
    const float b = plane.b / plane.c;
    const float f = far_distance;
    // s scales the depth so that the far corner furthest from the plane gets exactly 1. For the
    // plane (0, 0, 1, -2) and a far distance of 100, k = 2 and s = 100 / 98: z = 2 gives 0, and z
    // = 100 gives 98 * s / 100 = 1.
    const float s = f / (f + f * std::fabs(a) / p->_11 + f * std::fabs(b) / p->_22 - k);
    p->_13 = a * s;
    p->_23 = b * s;
    p->_33 = s;
    p->_43 = -k * s;
    p->_14 = 0.0f;
    p->_24 = 0.0f;
    p->_34 = 1.0f;
    p->_44 = 0.0f;
}

}  // namespace

// The exits before the render target is switched leave target and transforms alone; later ones go
// through undo(). `out_matrix` is written only on success.
bool Plane::render_reflection(i32 m, View* view, TextureBase* texture, D3DMATRIX* out_matrix) {
    if (!texture || m < 0 || m >= material_count) return false;
    auto* render_target = dynamic_cast<TextureRenderTarget*>(texture);
    if (!render_target || !render_target->texture) return false;

    // The mirror: the horizontal plane at the height of the first corner of
    // material m's first primitive.
    const i32 first = m == 0 ? 0 : (material_ends ? 3 * i32(material_ends[m - 1]) : -1);
    // A shared mesh takes both its indices and its primitive count from the source. `first` counts
    // indices, not primitives: if the previous material ends at primitive 10, it is 30.
    const u16* index_list = shared && source ? source->indices : indices;
    const i32 primitives = shared && source ? source->triangle_count : triangle_count;
    // `first` is -1 when a later material has no material_ends to look in. All three corners must
    // lie inside the list: 12 primitives have 36 indices, so 33 is the last valid start.
    if (first < 0 || first + 2 >= 3 * primitives || !index_list) return false;
    D3DVECTOR c[3];
    for (i32 k = 0; k < 3; ++k)
        if (!vertex_position(index_list[first + k], &c[k])) return false;
    // Baked vertices are already in world space; others need the root node's world matrix, brought
    // up to date first.
    if (!baked && nodes) {
        nodes[0].update_world(1);
        for (D3DVECTOR& p : c) point_transform(&p, &p, &nodes[0].world);
    }
    // Levelling the corners before the plane is built makes the mirror exactly horizontal, even
    // when the primitive is slightly tilted.
    c[1].z = c[0].z;
    c[2].z = c[0].z;
    D3DXPLANE mirror;
    plane_from_points(&mirror, &c[0], &c[1], &c[2]);
    D3DMATRIX reflect;
    D3DXMatrixReflect(&reflect, &mirror);

    const D3DMATRIX* camera_matrix = view->get_camera_matrix();
    const D3DVECTOR eye = {camera_matrix->_41, camera_matrix->_42, camera_matrix->_43};
    // An eye behind the mirror sees no reflection, so the pass ends before any device state
    // changes. An eye exactly in the plane still passes.
    if (plane_dot_coord(&mirror, &eye) < 0.0f) return false;

    CameraParams mirrored;
    mirror_camera(&mirrored, view->camera, reflect, false);

    const u32 want_w = u32(render_target->width), want_h = u32(render_target->height);
    // The depth surface is shared and must be at least as large as the target. It grows per
    // dimension: 1024 x 256 held and 512 x 512 wanted gives 1024 x 512, so a smaller later request
    // does not shrink it.
    if (!sys3d.extra_depth_surface || sys3d.extra_depth_width < want_w || sys3d.extra_depth_height < want_h) {
        const u32 w = std::max(sys3d.extra_depth_width, want_w), h = std::max(sys3d.extra_depth_height, want_h);
        sys3d.release_depth_surface();
        sys3d.create_depth_surface(w, h);
        if (!sys3d.extra_depth_surface) return false;
    }

    IDirect3DDevice9* device = sys3d.device;
    SavedTarget saved;
    device->GetRenderTarget(0, &saved.target);
    device->GetDepthStencilSurface(&saved.depth);
    device->GetViewport(&saved.viewport);
    render_target->texture->GetSurfaceLevel(0, &saved.texture_surface);
    if (saved.texture_surface) device->SetRenderTarget(0, saved.texture_surface);
    device->SetDepthStencilSurface(sys3d.extra_depth_surface);

    View temp;
    set_up_mirror_view(&temp, view, mirrored, ViewCopyOptions{1, false, false});
    Scene* scene = view->scene;
    const bool marks_were_on = scene && scene->stencil_marks_on();
    if (scene) scene->set_stencil_marks(false);
    const i32 fog_was = view->get_fog_enabled();
    view->set_fog_enabled(0);
    // Both matrices are copied by value so that undo() can send the main view's own transforms
    // back after the mirrored draw.
    const D3DMATRIX main_view = *view->get_device_view_matrix();
    const D3DMATRIX main_projection = *view->get_projection();

    // Both exits from here on must run this once: it puts back the target, transforms, stencil
    // marks and fog, and destroys the temporary view.
    auto undo = [&]() {
        saved.restore();
        send_view_and_projection(main_view, main_projection);
        if (scene) scene->set_stencil_marks(marks_were_on);
        view->set_fog_enabled(fog_was);
        temp.destroy();
    };

    if (FAILED(device->BeginScene())) {
        undo();
        return false;
    }

    // Clip at the mirror, so that what lies below it stays out of the picture.
    D3DMATRIX projection = main_projection;
    D3DMATRIX mirrored_view;
    D3DVECTOR mirrored_axis;
    {
        D3DMATRIX rotation;
        matrix_orbit_camera(&rotation, mirrored.heading, mirrored.pitch, 0.0f, 0.0f);
        mirrored_axis = {rotation._31, rotation._32, rotation._33};
    }
    const D3DVECTOR normal = {mirror.a, mirror.b, mirror.c};
    if (sys3d.clip_plane_count > 0) {
        // Row vectors are multiplied from the left, so the world is mirrored first and then seen
        // through the main camera.
        matrix_multiply(&mirrored_view, &reflect, &main_view);
        D3DXPLANE world_plane = mirror;
        // A point on the mirror's surface now scores 0.0001 instead of 0, so rounding does not
        // clip it away.
        world_plane.d += kClipRaise;
        D3DXPLANE clip_plane = world_plane;
        if (sys3d.caps.MaxUserClipPlanes > 0) {
            D3DVECTOR point, view_normal;
            point_transform(&point, &c[0], &mirrored_view);
            vector_transform(&view_normal, &normal, &mirrored_view);
            D3DXPLANE v;
            plane_from_point_normal(&v, &point, &view_normal);
            const D3DMATRIX& p = projection;
            // The view-space plane rewritten for clip coordinates, where X = x * _11, Y = y * _22,
            // Z = z * _33 + _43 and W = z. Putting these in gives back v.a * x + v.b * y + v.c * z
            // + v.d, so the same points are kept.
            clip_plane = D3DXPLANE{v.a / p._11, v.b / p._22, v.d / p._43, v.c - v.d / p._43 * p._33};
        }
        temp.set_user_clip_plane(0, 1, &world_plane, &clip_plane);
    } else if (dot_product(&normal, &mirrored_axis) > 0.0f) {
        // Without user clip planes the mirror becomes the near plane. It is needed in view space
        // here, so the reflection is applied after the main view matrix rather than before it.
        D3DVECTOR point, edge1, edge2, face;
        point_transform(&point, &c[0], &main_view);
        vec3_sub(&edge1, &c[1], &c[0]);
        vec3_sub(&edge2, &c[2], &c[0]);
        cross_product(&face, &edge1, &edge2);
        vector_normalize(&face);
        vector_transform(&face, &face, &main_view);
        D3DXPLANE v;
        plane_from_point_normal(&v, &point, &face);
        D3DMATRIX view_reflect;
        D3DXMatrixReflect(&view_reflect, &v);
        matrix_multiply(&mirrored_view, &main_view, &view_reflect);
        make_oblique(&projection, v, view->far_clip);
    } else {
        matrix_multiply(&mirrored_view, &reflect, &main_view);
    }
    send_view_and_projection(mirrored_view, projection);

    DWORD clear_flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Clear fails when asked for stencil on a depth format that has none.
    if (sys3d.stencil_bits > 0) clear_flags |= D3DCLEAR_STENCIL;
    device->Clear(0, nullptr, clear_flags, 0xFF000000u, 1.0f, 0);

    temp.add_clip_plane(&mirror);
    // Mirroring reverses the winding of triangles, so this switch is held on just for the draw.
    sys3d.set_mirrored(1);
    temp.detail_thresholds[0] = reflection_thresholds[0];
    temp.detail_thresholds[1] = reflection_thresholds[1];
    // Without a ready scene the texture stays cleared to opaque black, and the pass still
    // succeeds.
    if (scene && scene->is_ready()) {
        temp.billboard_flag = 1;
        temp.mirror_height = c[0].z;
        scene->draw(&temp);
        temp.billboard_flag = 0;
    }
    sys3d.set_mirrored(0);
    device->EndScene();

    undo();

    // Clip space to texture space.
    D3DMATRIX to_texture{};
    // After the division by w, x from -1 to 1 becomes u from 0 to 1, while y is negated because v
    // runs downwards: y = 1 gives v = 0 and y = -1 gives v = 1.
    to_texture._11 = 0.5f;
    to_texture._22 = -0.5f;
    to_texture._33 = 1.0f;
    to_texture._41 = 0.5f;
    to_texture._42 = 0.5f;
    to_texture._44 = 1.0f;
    matrix_multiply(out_matrix, &projection, &to_texture);
    return true;
}
