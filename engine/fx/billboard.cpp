// Building a billboard's quad and turning it toward the camera: the unit
// quad is scaled, its axes laid along the camera's (or only its heading's),
// pulled toward the camera and moved with it by the follow factors.
#include "engine/fx/billboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

// Position, D3DCOLOR, one pair of texture coordinates.
struct QuadVertex {
    D3DVECTOR position;
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

constexpr u8 kQuadVertexKind = 4;
constexpr i32 kCorners = 4;

// The unit quad of the upright modes (0 and 2), of the flat mode (1), and
// the texture coordinates of both.
constexpr float kUprightCorners[kCorners][3] = {{0, -0.5f, 0.5f}, {0, -0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, 0.5f, -0.5f}};
constexpr float kFlatCorners[kCorners][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
constexpr float kCornerUV[kCorners][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

QuadVertex* quad_vertices(Plane* mesh) { return static_cast<QuadVertex*>(mesh->get_vertices(nullptr)); }

D3DVECTOR camera_position(View* view) {
    TransformNode* camera = view->get_camera_node();
    camera->update_world(1);
    D3DVECTOR c;
    matrix_get_translation(&c, &camera->world);
    return c;
}

}  // namespace

Billboard::~Billboard() { release(false); }

void Billboard::create(const BillboardSetup& setup) {
    if (created) return;
    position = setup.position;
    width = setup.width;
    height = setup.height;
    axis_mode = setup.axis_mode;
    camera_pull = setup.camera_pull;
    follow = setup.follow;

    TextureBase* texture =
        texture_manager.load(setup.texture ? setup.texture : "", TextureManager::LOAD_IMAGE, false, false);
    mesh = mem_new<Plane>(kQuadVertexKind, 0);
    mesh->alloc(kCorners, 2, 1, 1);
    mesh->owner_kind = setup.height_clip_only ? MESH_OWNER_BILLBOARD_HEIGHT_CLIP : MESH_OWNER_BILLBOARD;
    Material& m = mesh->materials[0];
    m.set_texture(0, texture);
    m.shade_mode = setup.shade_mode;
    m.stage_mode = setup.stage_mode;
    m.pass = setup.pass;
    m.flags = setup.render_flags;

    const bool flat = axis_mode == AXIS_FLAT;
    QuadVertex* v = quad_vertices(mesh);
    for (i32 c = 0; c < kCorners; ++c) {
        const float* p = flat ? kFlatCorners[c] : kUprightCorners[c];
        v[c].position = D3DVECTOR{p[0], p[1], p[2]};
        v[c].u = kCornerUV[c][0];
        v[c].v = kCornerUV[c][1];
    }
    write_colour(setup.colour);
    mesh->set_triangle(0, 0, 0, 1, 2);
    mesh->set_triangle(1, 0, 2, 1, 3);
    mesh->invalidate(Plane::CHANGE_ALL);
    // Its device buffers are made with it, while the world is built, not in
    // the frame that first shows it (a lamp's glow the turning camera
    // brings into view).
    mesh->upload();
    if (texture) texture_manager.release(texture);
    created = 1;
}

void Billboard::release(bool keep_mesh) {
    if (!created) return;
    if (!keep_mesh && mesh) {
        mesh->release_data();
        delete_mesh(mesh);
    }
    mesh = nullptr;
    created = 0;
}

void Billboard::write_colour(ColorRGBA colour) {
    ColorBGRA stored;
    stored.copy_color_swap_rb(colour);
    QuadVertex* v = quad_vertices(mesh);
    for (i32 c = 0; c < kCorners; ++c) v[c].colour = stored;
}

void Billboard::set_color(ColorRGBA colour) {
    if (!mesh) return;
    // A copy reading a source mesh's arrays takes its own before writing,
    // so the source keeps its colours.
    if (mesh->shared && mesh->source) mesh->restore_arrays();
    write_colour(colour);
    mesh->invalidate(Plane::CHANGE_ALL);
}

ColorRGBA Billboard::get_color() const {
    ColorRGBA out{};
    if (mesh) out.color_set_swap_rb(quad_vertices(mesh)[0].colour);
    return out;
}

D3DVECTOR Billboard::cull_center(View* view) const {
    D3DVECTOR centre = position;
    if (follow.x != 0.0f || follow.y != 0.0f || follow.z != 0.0f) {
        const D3DVECTOR c = camera_position(view);
        centre.x += c.x * follow.x;
        centre.y += c.y * follow.y;
        centre.z += c.z * follow.z;
    }
    return centre;
}

float Billboard::cull_radius() const { return std::max(width, height) / 2.0f; }

void Billboard::orient(View* view) {
    if (!mesh || !mesh->nodes) return;
    D3DMATRIX m;
    D3DXMatrixIdentity(&m);
    if (axis_mode == AXIS_FULL || axis_mode == AXIS_UPRIGHT) {
        m._22 = width;
        m._33 = height;
    } else if (axis_mode == AXIS_FLAT) {
        m._11 = height;
        m._22 = width;
    }

    D3DMATRIX r;
    D3DXMatrixIdentity(&r);
    if (axis_mode == AXIS_FULL) {
        TransformNode* camera = view->get_camera_node();
        camera->update_world(1);
        r = camera->world;
    } else if (axis_mode == AXIS_FLAT || axis_mode == AXIS_UPRIGHT) {
        CameraParams camera;
        view->get_camera(&camera);
        matrix_orbit_camera(&r, camera.heading, 0.0f, camera.roll, 0.0f);
    }
    // The quad's x (its normal in the upright modes) along -z of the camera,
    // its y along the camera's right, its z along the camera's -up.
    D3DMATRIX b;
    D3DXMatrixIdentity(&b);
    for (i32 k = 0; k < 3; ++k) {
        b.m[0][k] = -r.m[2][k];
        b.m[1][k] = r.m[0][k];
        b.m[2][k] = -r.m[1][k];
    }
    D3DMATRIX oriented;
    D3DXMatrixMultiply(&oriented, &m, &b);

    D3DVECTOR t = position;
    if (camera_pull != 0.0f) {
        const D3DVECTOR c = camera_position(view);
        D3DVECTOR d{c.x - position.x, c.y - position.y, c.z - position.z};
        vector_normalize(&d);
        t = D3DVECTOR{position.x + camera_pull * d.x, position.y + camera_pull * d.y, position.z + camera_pull * d.z};
    }
    matrix_multiply_translation(&oriented, &t);
    if (follow.x != 0.0f || follow.y != 0.0f || follow.z != 0.0f) {
        const D3DVECTOR c = camera_position(view);
        const D3DVECTOR moved{c.x * follow.x, c.y * follow.y, c.z * follow.z};
        matrix_multiply_translation(&oriented, &moved);
    }
    mesh->nodes[0].set_local(&oriented);
}
