// View matrices, frustum, screen/world conversions, visibility and occlusion
// tests, and the extra and device clip planes.
#include <cmath>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "engine/device/sys3d.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

// The node's world matrix and camera_position are renewed on each call, so the eye stays current
// even when nothing else is due. The rest is rebuilt only while `changed` is set, and in a fixed
// order: camera node, views, projection, screen matrix, then the frustum, which reads the results
// of the earlier steps.
i32 View::refresh_matrices() {
    camera_node->update_world(1);
    matrix_get_translation(&camera_position, &camera_node->world);
    if (!changed) return 0;

    viewport = D3DVIEWPORT9{DWORD(x1), DWORD(y1), DWORD(width), DWORD(height), 0.0f, 1.0f};

    // The orbit is built around the origin and then shifted to the camera's target, so heading and
    // pitch swing the eye about the target and not about the world origin.
    D3DMATRIX local;
    matrix_orbit_camera(&local, camera.heading, camera.pitch, camera.roll, camera.distance);
    matrix_multiply_translation(&local, &camera.target);
    camera_node->set_local(&local);

    camera_node->update_world(1);
    const D3DMATRIX& world = camera_node->world;
    // The eye moved with the recomputation; the tests below measure from it.
    matrix_get_translation(&camera_position, &world);
    matrix_inverse(&view_matrix, &world);
    // The device view is the inverse of this flipped camera matrix, not a flipped copy of
    // view_matrix, so the two device matrices stay inverses of each other.
    matrix_negate_row2(&device_camera_matrix, &world);
    D3DXMatrixInverse(&device_view_matrix, nullptr, &device_camera_matrix);

    // ortho_scale is world units per pixel: 800 pixels at 0.5 show 400 units. In perspective, the
    // arctangent of zoom is the full vertical angle, so a zoom of 1 gives 45 degrees. far_clip has
    // to be chosen here because the frustum and screen_to_ray read it later.
    if (camera.projection == 1) {
        far_clip = far_orthographic;
        D3DXMatrixOrthoLH(&projection_matrix, float(width) * camera.ortho_scale, float(height) * camera.ortho_scale,
                          near_clip, far_clip);
    } else {
        far_clip = far_perspective;
        D3DXMatrixPerspectiveFovLH(&projection_matrix, std::atan(camera.zoom), float(width) / float(height), near_clip,
                                   far_clip);
    }
    device_projection_matrix = projection_matrix;
    matrix_multiply(&device_view_projection, &device_view_matrix, &device_projection_matrix);

    // Maps -1..1 onto 0..width and 0..height: at width 640, x = 0.5 lands on 0.5 * 320 + 320 =
    // 480. The y scale is positive because the camera's Y axis already points down the screen.
    // With the viewport depths 0 and 1, z passes through unaltered.
    D3DMATRIX scale;
    D3DXMatrixIdentity(&scale);
    scale._11 = float(width) / 2.0f;
    scale._22 = float(height) / 2.0f;
    scale._33 = viewport.MaxZ - viewport.MinZ;
    scale._41 = float(width) / 2.0f;
    scale._42 = float(height) / 2.0f;
    scale._43 = viewport.MinZ;
    matrix_multiply(&screen_matrix, &view_matrix, &projection_matrix);
    matrix_multiply(&screen_matrix, &scale);

    recompute_frustum();
    // Cleared last, once everything derived from the camera agrees again.
    changed = 0;
    return 1;
}

void View::recompute_frustum() {
    static u32 frustums_made = 0;
    // The counter is shared by all views, so two views do not get the same stamp. It is raised
    // before use, so the first stamp is 1 and differs from the 0 of a zero-filled view.
    frustum_stamp = ++frustums_made;
    const D3DMATRIX& p = projection_matrix;
    // _34 copies view depth into w in a perspective projection and is 0 in an orthographic one, so
    // the matrix itself tells which kind it is.
    const bool perspective = p._34 != 0.0f;
    // Half the view's width and height, per unit of depth in perspective and absolute in
    // orthographic. With _11 = 2 and _34 = 1, a is 0.5, so the half width at depth 100 is 50.
    const float a = perspective ? p._34 / p._11 : 1.0f / p._11;
    const float b = perspective ? p._34 / p._22 : 1.0f / p._22;
    static const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const D3DMATRIX& world = camera_node->world;
    for (i32 i = 0; i < 8; ++i) {
        float z = i < 4 ? near_clip : far_clip;
        float f = perspective ? z : 1.0f;
        D3DVECTOR corner{signs[i & 3][0] * f * a, signs[i & 3][1] * f * b, z};
        point_transform(&frustum_corners[i], &corner, &world);
    }
    // An axis-aligned bound of the eight corners, looser than the frustum itself; test_box uses it
    // as a quick first rejection.
    frustum_box.set_point(&frustum_corners[0]);
    for (i32 i = 1; i < 8; ++i) frustum_box.add_point(&frustum_corners[i]);

    // The order of the three corners decides which way a normal points, hence the opposite winding
    // of near and far. Swapping two indices would turn that plane around and make the tests reject
    // what is inside. Planes 2 to 5 are the -y, +x, +y and -x sides.
    static const i32 plane_corners[6][3] = {{0, 1, 2}, {4, 7, 6}, {1, 0, 4}, {2, 1, 5}, {3, 2, 6}, {0, 3, 7}};
    for (i32 i = 0; i < 6; ++i) {
        const i32* c = plane_corners[i];
        plane_from_points(&frustum_planes[i], &frustum_corners[c[0]], &frustum_corners[c[1]], &frustum_corners[c[2]]);
    }
    // Repeating planes 0 and 1 cannot alter an answer. Zeros in the two spare columns would: their
    // distance of 0 is below any positive radius, so every inside sphere would come out as
    // crossing.
    for (i32 i = 0; i < 8; ++i) {
        const D3DXPLANE& p = frustum_planes[i < 6 ? i : i - 6];
        frustum_rows[0][i] = p.a;
        frustum_rows[1][i] = p.b;
        frustum_rows[2][i] = p.c;
        frustum_rows[3][i] = p.d;
    }
}

// The pointer leads into the camera node, so a later refresh changes what the caller sees through
// it. The same holds for the getters below, which point into the view.
const D3DMATRIX* View::get_camera_matrix() {
    update_matrices();
    return &camera_node->world;
}

const D3DMATRIX* View::get_view_matrix() {
    update_matrices();
    return &view_matrix;
}

const D3DMATRIX* View::get_device_view_matrix() {
    update_matrices();
    return &device_view_matrix;
}

// refresh_matrices fills this one as a plain copy of projection_matrix; the vertical flip sits in
// the device view alone.
const D3DMATRIX* View::get_projection() {
    update_matrices();
    return &device_projection_matrix;
}

const D3DMATRIX* View::get_projection_matrix() {
    update_matrices();
    return &projection_matrix;
}

const D3DMATRIX* View::get_device_camera_matrix() {
    update_matrices();
    return &device_camera_matrix;
}

const D3DMATRIX* View::get_device_view_projection() {
    update_matrices();
    return &device_view_projection;
}

// ---- screen and world --------------------------------------------------------

bool View::project_point(const D3DVECTOR* point, i32* x, i32* y, float* depth) {
    update_matrices();
    D3DVECTOR s;
    // The transform divides by w, so s holds pixels in x and y and a depth of 0 to 1 between the
    // near and far planes.
    D3DXVec3TransformCoord(&s, point, &screen_matrix);
    *x = i32(s.x);
    *y = i32(s.y);
    if (depth) *depth = s.z;
    // Besides points past the far plane, the depth test rejects those behind a perspective camera:
    // with near 1 and far 100, a point 10 units behind the eye gets a depth of about 1.11. A point
    // between the eye and the near plane has a negative depth and passes. x and y are written in
    // either case.
    return *x >= 0 && *x < width && *y >= 0 && *y < height && s.z < 1.0f;
}

// The offsets are written even when the point lies outside and the answer is false. With x1 = 100
// and x2 = 739, tx = 739 gives x = 639 and is still inside.
bool View::from_target_coords(i32 tx, i32 ty, i32* x, i32* y) const {
    *x = tx - x1;
    *y = ty - y1;
    return tx >= x1 && tx <= x2 && ty >= y1 && ty <= y2;
}

bool View::to_target_coords(i32 x, i32 y, i32* tx, i32* ty) const {
    *tx = x + x1;
    *ty = y + y1;
    // The upper bound is exclusive here and inclusive in from_target_coords; the two agree as long
    // as width is x2 - x1 + 1.
    return x >= 0 && x < width && y >= 0 && y < height;
}

// Runs the projection backwards: pixel to -1..1, then to camera space at the near and far depths,
// then to world space. Pixels outside the rectangle are accepted and give a segment outside the
// frustum.
void View::screen_to_ray(float x, float y, Segment* out) {
    update_matrices();
    const D3DMATRIX& p = projection_matrix;
    const float w2 = float(width) / 2.0f, h2 = float(height) / 2.0f;
    const float u = (x - w2) / w2, v = (y - h2) / h2;
    D3DVECTOR near_point, far_point;
    if (p._34 != 0.0f) {
        // In perspective the sideways offset grows with depth, so both ends lie on one line
        // through the eye.
        const float us = u * p._34 / p._11, vs = v * p._34 / p._22;
        near_point = D3DVECTOR{us * near_clip, vs * near_clip, near_clip};
        far_point = D3DVECTOR{us * far_clip, vs * far_clip, far_clip};
    } else {
        // An orthographic view has the same offset at both depths, which makes the segments of all
        // pixels parallel.
        const float us = u / p._11, vs = v / p._22;
        near_point = D3DVECTOR{us, vs, near_clip};
        far_point = D3DVECTOR{us, vs, far_clip};
    }
    point_transform(&out->start, &near_point, &camera_node->world);
    point_transform(&out->end, &far_point, &camera_node->world);
}

// ---- visibility ----------------------------------------------------------------

namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = i32 __attribute__((vector_size(16)));

// Whether any lane of a comparison holds.
bool any_lane(LaneMask m) {
#if defined(__SSE__)
    // A comparison fills a lane with ones where it holds, so the sign bits gathered here are
    // enough to tell.
    return _mm_movemask_ps(_mm_castsi128_ps(__m128i(m))) != 0;
#else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}

}  // namespace

// One plane of a point or sphere test: 0 outside, 1 crossing, 2 inside.
static i32 classify(const D3DXPLANE* plane, const D3DVECTOR* p, float r) {
    float dist = plane_dot_coord(plane, p);
    // For r = 2, a distance of -3 is outside, -2 and 1.5 are crossing, and 2 is inside. The lane
    // comparisons in test_sphere keep the same limits.
    if (dist < -r) return 0;
    return dist < r ? 1 : 2;
}

// The margin takes the place of the radius. With a margin of 0 the answer is 0 or 2, since a point
// exactly on a plane counts as inside.
i32 View::test_point(const D3DVECTOR* point, float margin) {
    Sphere sphere{*point, 0.0f};
    return test_sphere(&sphere, margin);
}

// A sphere is outside only when it lies wholly behind a single plane. One just off a corner of the
// frustum may therefore still be reported as crossing, which costs a needless draw but loses
// nothing visible.
i32 View::test_sphere(const Sphere* sphere, float margin) {
    update_matrices();
    const float r = margin + sphere->radius;
    i32 result = 2;
    for (i32 i = 0; i < clip_plane_count; ++i) {
        i32 side = classify(&clip_planes[i], &sphere->centre, r);
        if (side == 0) return 0;
        if (side == 1) result = 1;
    }
    // The six frustum planes four at a time. Each lane works out the same
    // a*x + b*y + c*z + d, in the same order, as plane_dot_coord; the answer
    // (outside, crossing or inside) does not depend on the order the planes
    // are asked in.
    const Lanes x = {sphere->centre.x, sphere->centre.x, sphere->centre.x, sphere->centre.x};
    const Lanes y = {sphere->centre.y, sphere->centre.y, sphere->centre.y, sphere->centre.y};
    const Lanes z = {sphere->centre.z, sphere->centre.z, sphere->centre.z, sphere->centre.z};
    const Lanes reach = {r, r, r, r};
    // `half` picks columns 0 to 3 or 4 to 7 of a row, so one call loads the same component of four
    // planes.
    auto rows = [this](i32 row, i32 half) {
        Lanes v;
        __builtin_memcpy(&v, &frustum_rows[row][half * 4], sizeof(v));
        return v;
    };
    const Lanes near_half = rows(0, 0) * x + rows(1, 0) * y + rows(2, 0) * z + rows(3, 0);
    const Lanes far_half = rows(0, 1) * x + rows(1, 1) * y + rows(2, 1) * z + rows(3, 1);
    // Outside has to be settled before crossing, because a sphere that crosses one plane may lie
    // wholly behind another. The next test only lowers the result, so a crossing found at an extra
    // clip plane is kept.
    if (any_lane((near_half < -reach) | (far_half < -reach))) return 0;
    if (any_lane((near_half < reach) | (far_half < reach))) result = 1;
    return result;
}

i32 View::test_box(const Box3* box) {
    update_matrices();
    // Catches boxes beyond a corner of the frustum that no single plane would reject.
    if (!frustum_box.intersects(box)) return 0;
    return test_box_planes(box, 0);
}

// Uses the planes as they stand, so the caller must have updated the matrices. A
// first_frustum_plane of 1 leaves out the near plane.
i32 View::test_box_planes(const Box3* box, i32 first_frustum_plane) const {
    i32 result = 2;
    auto test = [&](const D3DXPLANE* plane) {
        float nearest, farthest;
        plane_box_distances(plane, box, &nearest, &farthest);
        // Even the box's farthest point along the normal is behind the plane, so the whole box is.
        // If only the nearest point is behind, the box straddles it.
        if (farthest < 0.0f) return false;
        if (nearest < 0.0f) result = 1;
        return true;
    };
    for (i32 i = 0; i < clip_plane_count; ++i)
        if (!test(&clip_planes[i])) return 0;
    for (i32 i = first_frustum_plane; i < 6; ++i)
        if (!test(&frustum_planes[i])) return 0;
    return result;
}

bool View::sphere_before_far(const Sphere* sphere) {
    update_matrices();
    // The far plane's normal points back into the frustum, so a sphere beyond it has a negative
    // distance. One that only touches the plane from beyond gives false here, though test_sphere
    // calls it crossing.
    return plane_dot_coord(&frustum_planes[1], &sphere->centre) > -sphere->radius;
}

bool View::sphere_reaches_near_plane(const Sphere* sphere) {
    update_matrices();
    // Also true for a sphere wholly behind the near plane. A centre 3 units in front with radius 5
    // gives -2, so it reaches.
    return plane_dot_coord(&frustum_planes[0], &sphere->centre) - sphere->radius < 0.0f;
}

// Hidden means at least r inside all planes of one occluder; two occluders that each cover half of
// the sphere do not add up. A larger margin makes the test stricter.
bool View::sphere_occluded(const Sphere* sphere, float margin) const {
    if (!scene || !scene->occluders) return false;
    const float r = margin + sphere->radius;
    for (i32 i = 0; i < scene->selected_occluders; ++i) {
        const Occluder& occ = scene->occluders[i];
        bool hidden = true;
        for (i32 j = 0; j < occ.plane_count && hidden; ++j)
            hidden = plane_dot_coord(&occ.planes[j], &sphere->centre) >= r;
        if (hidden) return true;
    }
    return false;
}

bool View::box_occluded(const Box3* box) const {
    if (!scene || !scene->occluders) return false;
    for (i32 i = 0; i < scene->selected_occluders; ++i) {
        const Occluder& occ = scene->occluders[i];
        bool hidden = true;
        // The box's nearest point must be on or inside each plane, so one corner sticking out
        // keeps the box visible.
        for (i32 j = 0; j < occ.plane_count && hidden; ++j)
            hidden = plane_box_near_distance(&occ.planes[j], box, nullptr) >= 0.0f;
        if (hidden) return true;
    }
    return false;
}

// Answers 0 or 1, not 2, and errs towards visible. It reads the stored frustum without updating
// it, and a count of 0 gives 0 because no point disproves all_behind.
i32 View::test_polygon(i32 count, const D3DVECTOR* points) const {
    for (const D3DXPLANE& plane : frustum_planes) {
        bool all_behind = true;
        for (i32 i = 0; i < count && all_behind; ++i) all_behind = plane_dot_coord(&plane, &points[i]) < 0.0f;
        if (all_behind) return 0;
    }
    // Rejects a polygon whose plane misses the frustum entirely, with all eight corners strictly
    // on one side. The first three points set the plane, so the polygon is taken to be flat.
    if (count >= 3) {
        D3DXPLANE polygon;
        plane_from_points(&polygon, &points[0], &points[1], &points[2]);
        i32 above = 0, below = 0;
        for (const D3DVECTOR& corner : frustum_corners) {
            float dist = plane_dot_coord(&polygon, &corner);
            if (dist > 0.0f) ++above;
            if (dist < 0.0f) ++below;
        }
        if (above == 8 || below == 8) return 0;
    }
    return 1;
}

// Turns a quad into the volume it hides from the eye, bounded by the quad's plane and planes
// through the eye and its edges, with normals pointing into the hidden space. camera_position and
// the frustum must be current. On false the occluder's planes are left untouched.
bool View::build_occluder(Occluder* occluder) {
    const D3DVECTOR* c = occluder->corners;
    D3DXPLANE quad;
    plane_from_points(&quad, &c[0], &c[1], &c[2]);
    float dist = plane_dot_coord(&quad, &camera_position);
    // With the eye in the quad's own plane the quad is seen edge-on and hides nothing.
    if (dist == 0.0f || test_polygon(4, c) == 0) return false;

    i32 step = 1;
    if (dist > 0.0f) {
        // Face the quad away from the eye so that the volume lies behind it.
        plane_from_points(&quad, &c[0], &c[2], &c[1]);
        // Reversing the quad's normal means walking its edges backwards too, or the side planes
        // would face out of the hidden volume.
        step = -1;
        dist = plane_dot_coord(&quad, &camera_position);
    }
    D3DVECTOR eye = camera_position;
    if (dist > -1.0f) {
        // Too close to the quad: side planes through the eye would be
        // degenerate, so they pass through a point one unit behind it.
        eye.x -= quad.a;
        eye.y -= quad.b;
        eye.z -= quad.c;
    }

    occluder->planes[0] = quad;
    occluder->plane_count = 1;
    for (i32 i = 0; i < 4; ++i) {
        // The mask wraps both ways: with step 1, corner 3 pairs with 0; with step -1, corner 0
        // gives -1 & 3 = 3.
        i32 j = (i + step) & 3;
        D3DXPLANE side;
        plane_from_points(&side, &eye, &c[i], &c[j]);
        bool frustum_inside = true;
        for (i32 k = 0; k < 8 && frustum_inside; ++k)
            frustum_inside = plane_dot_coord(&side, &frustum_corners[k]) > 0.0f;
        // A side with the whole frustum in front of it cannot tell visible things apart, so it is
        // dropped to shorten the occlusion tests. At most five planes result: the quad and four
        // sides.
        if (!frustum_inside) occluder->planes[occluder->plane_count++] = side;
    }
    return true;
}

// The plane is copied and stays in force across camera changes until clear_clip_planes. The sphere
// and box tests honour it, while test_polygon looks at the frustum alone.
void View::add_clip_plane(const D3DXPLANE* plane) {
    if (clip_plane_count >= 6) return;
    clip_planes[clip_plane_count++] = *plane;
}

// ---- device clip planes ------------------------------------------------------

void View::set_user_clip_plane(i32 i, i32 on, const D3DXPLANE* world_plane, const D3DXPLANE* clip_plane) {
    if (i < 0 || i >= 6) return;
    if (on)
        user_clip_mask |= 1u << i;
    else
        user_clip_mask &= ~(1u << i);
    // A null plane keeps the stored one, so a slot can be switched on or off without supplying its
    // planes again.
    if (world_plane) user_clip_planes[i] = *world_plane;
    if (clip_plane) user_clip_planes_shader[i] = *clip_plane;
}

void View::clip_to_frustum(i32 on) {
    static const D3DXPLANE clip_space[6] = {
        {0.0f, 0.0f, 0.0f, 0.0f},     {-0.99999f, 0.0f, 0.0f, 1.0f}, {0.0f, -0.99999f, 0.0f, 1.0f},
        {0.99999f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.99999f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f, 1.0f},
    };
    // Copies the frustum planes as they are now; a later camera change does not carry over to the
    // slots.
    for (i32 i = 0; i < 6; ++i) set_user_clip_plane(i, on, &frustum_planes[i], &clip_space[i]);
}

void View::arm_user_clip_planes() {
    // A state that is already armed or sent is left alone, so planes changed after sending need a
    // disarm and a new arm to be sent again in the same space.
    if (user_clip_state < kClipArmed && sys3d.clip_plane_count > 0) user_clip_state = kClipArmed;
}

void View::disarm_user_clip_planes() {
    if (user_clip_state == kClipOff || sys3d.clip_plane_count == 0) return;
    sys3d.set_clipplaneenable(0);
    user_clip_state = kClipOff;
}

void View::apply_clip_planes() {
    if (user_clip_state <= 0xFFFF) return;
    // Direct3D 9 reads clip planes in world space for fixed-function vertices and in clip space
    // under a vertex shader. Planes already sent for one must therefore be sent again when drawing
    // switches to the other, which the two returns below allow for.
    const bool shaders = sys3d.vertex_shader_in_use != 0;
    if (user_clip_state == kClipSentWorld && !shaders) return;
    if (user_clip_state == kClipSentClipSpace && shaders) return;
    for (i32 i = 0; i < 6; ++i) {
        if (!(user_clip_mask & (1u << i))) continue;
        const D3DXPLANE& plane = shaders ? user_clip_planes_shader[i] : user_clip_planes[i];
        sys3d.device->SetClipPlane(DWORD(i), &plane.a);
    }
    // Enabled only after the planes are set, so the device does not clip against leftovers from
    // earlier use.
    sys3d.set_clipplaneenable(user_clip_mask);
    user_clip_state = shaders ? kClipSentClipSpace : kClipSentWorld;
}
