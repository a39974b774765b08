// Quad particles: every live particle of a sequence becomes one textured
// quad in the emitter's mesh, turned by the sequence's FOLLOWCAMERA choice
// (flat along ORIENTATION, facing the camera, upright with the camera's
// heading, stretched along its velocity, or swinging about ORIENTATION).
// One material and one vertex and triangle range per sequence and frame,
// reserved in one step and written straight into the mesh's arrays.
#include <cmath>
#include <cstring>

#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_math.h"
#include "engine/fx/particle_state.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/d3dx9math.h"

namespace {

using namespace particle_math;

// Vertex kind 4: position, colour (blue, green, red, alpha), u, v.
struct QuadVertex {
    float x, y, z;
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "vertex kind 4 is 24 bytes");

constexpr u8 kQuadVertexKind = 4;
constexpr i32 kBlendWordFlag = 0x10000;
constexpr i32 kStageOpFlag = 0x20000;
constexpr i32 kBlendedPass = 2;
constexpr u32 kAlphaRefBits = 0xF00;
constexpr float kMinAxis = 0.00001f;
// How far ahead of the camera the swinging quads look from.
constexpr float kAheadDistance = 100.0f;

enum : u8 { FOLLOW_NONE = 0, FOLLOW_FACE = 1, FOLLOW_UPRIGHT = 2, FOLLOW_VELOCITY = 3, FOLLOW_SWING = 4 };

struct Corners {
    V3 c[4];  // A, B, C, D
};

const Corners kDefaultCorners{{V3(-1, 1, 0), V3(1, 1, 0), V3(-1, -1, 0), V3(1, -1, 0)}};

V3 turn(const V3& v, const D3DMATRIX& m) {
    D3DVECTOR out;
    D3DXVec3TransformNormal(&out, &v, &m);
    return V3(out);
}

void turn_all(Corners& k, const D3DMATRIX& m) {
    for (V3& c : k.c) c = turn(c, m);
}

// The corners mapped by a basis whose rows are `a`, `b` and `c`.
void map_by_rows(Corners& k, const V3& a, const V3& b, const V3& c) {
    for (V3& v : k.c) v = a * v.x + b * v.y + c * v.z;
}

void rotate_about(Corners& k, const V3& axis, float angle) {
    D3DXMATRIX m;
    const V3 unit = normalised(axis);
    D3DXMatrixRotationAxis(&m, &unit, angle);
    turn_all(k, m);
}

// What render works out once for all of a frame's quads, from the inputs in
// `frame.key`; a flat sequence's orientation is normalised in place.
void work_out_quad_frame(ParticleEventSequence& s, ParticleQuadFrame& frame) {
    const ParticleQuadKey& key = frame.key;
    V3 right(key.camera_right);
    V3 up(key.camera_up);
    Corners pass = kDefaultCorners;
    switch (s.follow_camera) {
    case FOLLOW_FACE: pass = Corners{{-right - up, right - up, -right + up, right + up}}; break;
    case FOLLOW_UPRIGHT: {
        pass = Corners{{V3(0, 1, 1), V3(0, -1, 1), V3(0, 1, -1), V3(0, -1, -1)}};
        D3DXMATRIX heading;
        D3DXMatrixRotationZ(&heading, key.heading);
        turn_all(pass, heading);
        break;
    }
    case FOLLOW_NONE: {
        s.orientation = normalised(V3(s.orientation));
        const V3 axis = cross(V3(0, 0, 1), V3(s.orientation));
        const float axis_length = length(axis);
        if (axis_length > kMinAxis) rotate_about(pass, normalised(axis), std::asin(std::fmin(axis_length, 1.0f)));
        break;
    }
    default: break;
    }
    frame.orientation = s.orientation;
    // Into the emitter's space: rotation only.
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &key.world);
    inverse._41 = inverse._42 = inverse._43 = 0.0f;
    turn_all(pass, inverse);
    for (i32 i = 0; i < 4; ++i) frame.corners[i] = pass.c[i];
    frame.right = turn(right, inverse);
    frame.up = turn(up, inverse);
}

// What the quads of a frame share when every particle's quad is the frame's
// corners as they are, scaled by its size and moved to its place: no quad
// turns by itself, and none is left out.
struct PlainQuads {
    const Corners* corners;
    QuadVertex* vertices;
    u16* indices;
    i32 first_vertex;
    i32 first_triangle;
    i32 texture_count;
};

// Writes a quad for each live particle of `state`, up to `n`, and returns
// how many it wrote. The values are those of render's loop for each
// particle, each from the same operations in the same order: a corner's
// coordinate is (corner * half) + place, the texture step 1 / count.
i32 write_plain_quads(const PlainQuads& q, const ParticleSequenceState& state, i32 n) {
    // The corners in the vertices' order (A, C, B, D), axis by axis.
    constexpr i32 kVertexCorner[4] = {0, 2, 1, 3};
    float cx[4], cy[4], cz[4];
    for (i32 i = 0; i < 4; ++i) {
        const V3& c = q.corners->c[kVertexCorner[i]];
        cx[i] = c.x;
        cy[i] = c.y;
        cz[i] = c.z;
    }
    const bool strip = q.texture_count > 1;
    const float du = strip ? 1.0f / float(q.texture_count) : 1.0f;
    i32 written = 0;
    const i32 slots = state.slot_count();
    for (i32 slot = 1; slot <= slots && written < n; ++slot) {
        const Particle& p = *state.particle(slot);
        if (!p.in_use || !p.alive) continue;
        const float half = p.size * 0.5f;
        const float ax = p.world_position.x, ay = p.world_position.y, az = p.world_position.z;
        const float u0 = strip ? float(p.frame) * du : 0.0f;
        const float u1 = u0 + du;
        const ColorBGRA colour = p.colour();
        const i32 b = q.first_vertex + 4 * written;
        QuadVertex* v = q.vertices + b;
        v[0] = QuadVertex{cx[0] * half + ax, cy[0] * half + ay, cz[0] * half + az, colour, u0, 0.0f};
        v[1] = QuadVertex{cx[1] * half + ax, cy[1] * half + ay, cz[1] * half + az, colour, u0, 1.0f};
        v[2] = QuadVertex{cx[2] * half + ax, cy[2] * half + ay, cz[2] * half + az, colour, u1, 0.0f};
        v[3] = QuadVertex{cx[3] * half + ax, cy[3] * half + ay, cz[3] * half + az, colour, u1, 1.0f};
        // A, C, B and B, C, D.
        u16* t = q.indices + 3 * (q.first_triangle + 2 * written);
        t[0] = u16(b);
        t[1] = u16(b + 1);
        t[2] = u16(b + 2);
        t[3] = u16(b + 2);
        t[4] = u16(b + 1);
        t[5] = u16(b + 3);
        ++written;
    }
    return written;
}

}  // namespace

void ParticleEventSequence::dress_material(Material& material, i16 source_blend, i16 dest_blend) const {
    material.shade_mode = i32(source_blend) | (i32(dest_blend) << 4) | kBlendWordFlag;
    material.stage_mode = color_op | kStageOpFlag | alpha_op;
    material.pass = kBlendedPass;
}

void ParticleEventSequence::render(Plane& mesh, View& view, const D3DMATRIX& world, i16 source_blend, i16 dest_blend,
                                   float dt, ParticleSequenceState& state) {
    const i32 n = state.live_count();
    if (n < 1 || mesh.kind != kQuadVertexKind) return;

    const i32 material_index = mesh.reserve_materials(1);
    Material& material = mesh.materials[material_index];
    material.set_texture(0, texture);
    dress_material(material, source_blend, dest_blend);
    material.flags &= ~kAlphaRefBits;

    view.update_matrices();
    const D3DMATRIX& camera = view.get_camera_node()->world;
    const V3 eye(camera._41, camera._42, camera._43);
    CameraParams params;
    view.get_camera(&params);

    // The corners and the camera's axes in the emitter's space depend on the
    // inputs of the key alone: a still camera over a still emitter takes them
    // as the last render left them (the matrix inverse is most of it).
    ParticleQuadKey key;
    key.world = world;
    key.camera_right = D3DVECTOR{camera._11, camera._12, camera._13};
    key.camera_up = D3DVECTOR{camera._21, camera._22, camera._23};
    key.heading = params.heading;
    key.orientation = orientation;
    key.follow = follow_camera;
    ParticleQuadFrame& kept = state.quad_frame;
    if (!kept.kept || std::memcmp(&key, &kept.key, sizeof key) != 0) {
        kept.key = key;
        kept.kept = 1;
        work_out_quad_frame(*this, kept);
    }
    // What the worked-out frame wrote back into the shared sequence.
    if (follow_camera == FOLLOW_NONE) orientation = kept.orientation;
    Corners pass;
    for (i32 i = 0; i < 4; ++i) pass.c[i] = V3(kept.corners[i]);
    const V3 right(kept.right);
    const V3 up(kept.up);

    const i32 first_vertex = mesh.reserve_vertices(4 * n, Plane::kVertexExtra);
    const i32 first_triangle = mesh.reserve_triangles(2 * n, Plane::kTriangleExtra);
    // The triangles are written straight into the arrays below: a shared
    // copy takes its own arrays once here, not once a triangle.
    mesh.restore_arrays();
    for (i32 t = first_triangle; t < first_triangle + 2 * n; ++t) mesh.triangle_materials[t] = u16(material_index);
    u16* const indices = mesh.indices;
    auto* vertices = static_cast<QuadVertex*>(mesh.vertices[kQuadVertexKind - 1]);

    // Particles that were not drawn give back what was reserved for them.
    auto give_back_unwritten = [&](i32 written) {
        mesh.vertex_count -= 4 * (n - written);
        mesh.triangle_count -= 2 * (n - written);
        mesh.invalidate(Plane::CHANGE_ALL);
    };
    if (follow_camera != FOLLOW_VELOCITY && follow_camera != FOLLOW_SWING && !self_rotation) {
        give_back_unwritten(write_plain_quads(
            PlainQuads{&pass, vertices, indices, first_vertex, first_triangle, texture_count}, state, n));
        return;
    }
    const V3 translation(world._41, world._42, world._43);
    V3 swing_rows[3];
    bool swing_ready = false;
    i32 written = 0;
    for (i32 slot = 1; slot <= state.slot_count() && written < n; ++slot) {
        Particle& p = *state.particle(slot);
        if (!p.in_use || !p.alive) continue;
        Corners k = pass;
        if (follow_camera == FOLLOW_VELOCITY) {
            const V3 to_camera = eye - V3(p.world_position) - translation;
            const V3 across = cross(V3(p.velocity), to_camera);
            if (is_zero(across)) continue;
            const V3 a = normalised(across);
            const V3 b = normalised(V3(p.velocity));
            map_by_rows(k, a, b, cross(a, b));
        } else if (follow_camera == FOLLOW_SWING) {
            if (!swing_ready) {
                const V3 e = normalised(V3(orientation));
                const V3 ahead(std::cos(params.heading), std::sin(params.heading), 0.0f);
                const V3 h = normalised(-ahead * kAheadDistance);
                const V3 first = cross(e, h);
                const V3 third = cross(first, e);
                if (is_zero(first) || is_zero(third)) continue;  // built again for the next particle
                swing_rows[0] = first;
                swing_rows[1] = e;
                swing_rows[2] = third;
                swing_ready = true;
            }
            map_by_rows(k, swing_rows[0], swing_rows[1], swing_rows[2]);
        }
        if (self_rotation) {
            advance_spin(p.spin_angle, p.spin_speed, dt);
            const V3 axis = follow_camera != FOLLOW_NONE ? cross(right, up) : V3(self_rot_axis);
            if (!is_zero(axis)) rotate_about(k, axis, p.spin_angle);
        }
        const float half = p.size * 0.5f;
        float u0 = 0.0f;
        float du = 1.0f;
        if (texture_count > 1) {
            du = 1.0f / float(texture_count);
            u0 = float(p.frame) * du;
        }
        const i32 b = first_vertex + 4 * written;
        const V3 at(p.world_position);
        const ColorBGRA colour = p.colour();
        // A, C, B, D: the vertex order of the two triangles below.
        const V3* order[4] = {&k.c[0], &k.c[2], &k.c[1], &k.c[3]};
        const float us[4] = {u0, u0, u0 + du, u0 + du};
        const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        for (i32 i = 0; i < 4; ++i) {
            const V3 position = *order[i] * half + at;
            vertices[b + i] = QuadVertex{position.x, position.y, position.z, colour, us[i], vs[i]};
        }
        // A, C, B and B, C, D; their material was set for the whole range.
        const i32 t = first_triangle + 2 * written;
        const u16 corner[6] = {u16(b), u16(b + 1), u16(b + 2), u16(b + 2), u16(b + 1), u16(b + 3)};
        for (i32 k = 0; k < 6; ++k) indices[3 * t + k] = corner[k];
        ++written;
    }
    give_back_unwritten(written);
}
