// Model particles: a sequence with ISSMO set gives every particle an actor
// of its own in the effect's scene group instead of a quad. The actor stays
// with its slot when the particle dies and is reused by the next particle
// born there. Actors are turned once at birth from ORIENTATION and on every
// drawn run by FOLLOWCAMERA, and only when an angle moves by a whole degree.
#include <cmath>

#include "engine/app/sys_link.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_math.h"
#include "engine/fx/particle_state.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/d3dx9math.h"

namespace {

using namespace particle_math;

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;
// The heading of a vector pointing along -y.
constexpr float kDownHeading = 4.71239f;
constexpr u8 kOverrideAlpha = 96;
constexpr const char* kModelFolder = "MODEL\\";

// The whole-degree step an angle stands on, so that small wobbles do not
// rebuild the actor's matrix.
i32 degree_step(float radians) { return i32(radians / kDegree) % 360; }
bool moved(float from, float to) { return degree_step(from) != degree_step(to); }

// The heading of (x, y) in the ground plane.
float heading_of(float x, float y) {
    if (x == 0.0f) return y > 0.0f ? kHalfPi : y < 0.0f ? kDownHeading : 0.0f;
    const float a = std::atan(y / x);
    return x < 0.0f ? a + kPi : a;
}

float angle_between(const V3& a, const V3& b) {
    const float la = length(a);
    const float lb = length(b);
    if (la == 0.0f || lb == 0.0f) return 0.0f;
    const float c = dot(a, b) / (la * lb);
    return std::acos(c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c);
}

// Heading, pitch and roll that ORIENTATION (and ORIR, degrees) give a new
// model particle.
void birth_angles(const D3DVECTOR& o, float orir, float* heading, float* pitch, float* roll) {
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    if (o.x > 0.0f) h = 0.0f;
    if (o.x < 0.0f) h = kPi;
    if (o.y > 0.0f) h = kHalfPi;
    if (o.y < 0.0f) h = -kHalfPi;
    if (o.z > 0.0f) p = -kHalfPi;
    if (o.z < 0.0f) p = kHalfPi;
    if (o.x != 0.0f && o.y != 0.0f) {
        const float a = angle_between(V3(1, 0, 0), V3(o.x, o.y, 0));
        h = o.y < 0.0f ? -a : a;
    }
    if (o.x != 0.0f && o.z != 0.0f) {
        const float a = angle_between(V3(o.x, 0, 0), V3(o.x, 0, o.z));
        p = o.z > 0.0f ? -a : a;
    } else if (o.y != 0.0f && o.z != 0.0f) {
        const float a = angle_between(V3(0, o.y, 0), V3(0, o.y, o.z));
        p = o.z > 0.0f ? -a : a;
    }
    if (orir != 0.0f) r = orir * kDegree;
    *heading = h;
    *pitch = p;
    *roll = r;
}

}  // namespace

void ParticleEventSequence::birth_model(ParticleSequenceState& state, i32 n, const ParticleRunFrame& frame) {
    Particle& p = *state.particle(n);
    if (!model_definition && !model_handle) {
        // The application supplies model definitions through its hook; this
        // one answers none, and the actors are still made without one.
        sys_link_model_hook(kModelFolder, model_name, &model_handle);
    }
    if (!p.model) {
        p.model = new Actor;
        p.model->init();
        p.model->def = model_definition;
        p.model->build();
        p.model->shadow_level = 0;
        p.model->shadow_style = 0;
    }
    Actor& actor = *p.model;
    state.show_particle(n, frame.group);
    if (frame.mode == 2 && frame.node) actor.node->set_parent(frame.node);
    actor.set_position(p.world_position);
    if (Plane* mesh = actor.mesh) {
        actor.set_color_override(1, ColorBGRA{255, 255, 255, kOverrideAlpha});
        actor.set_scale_z(p.size);
        mesh->color = p.colour();
        for (i32 m = 0; m < mesh->material_count; ++m)
            dress_material(mesh->materials[m], frame.source_blend, frame.dest_blend);
        mesh->invalidate(Plane::CHANGE_MATERIALS);
    }
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    birth_angles(orientation, orir, &heading, &pitch, &roll);
    actor.set_angles(heading, pitch, roll);
}

void ParticleEventSequence::turn_models(View& view, float emitter_yaw, float dt, ParticleSequenceState& state) {
    CameraParams camera;
    view.get_camera(&camera);
    const V3 o(orientation);
    const bool flat = o.x == 0.0f && o.y == 0.0f && o.z == 0.0f;
    // What depends on the sequence alone is worked out once per run.
    const float base_heading = flat ? 0.0f : heading_of(o.x, o.y);
    const float o_length = length(o);
    const float swing_pitch = o_length > 0.0f ? kHalfPi - std::asin(o.z / o_length) : kHalfPi;
    for (i32 slot = state.slot_count(); slot >= 1; --slot) {
        Particle& p = *state.particle(slot);
        if (!p.in_use || !p.alive || !p.model) continue;
        Actor& actor = *p.model;
        float heading = actor.get_yaw();
        float pitch = actor.get_pitch();
        float roll = actor.get_roll();
        switch (follow_camera) {
        case 0: heading = base_heading + emitter_yaw; break;
        case 1:
            heading = camera.heading - kHalfPi;
            roll = -camera.pitch;
            break;
        case 2: heading = camera.heading - kHalfPi; break;
        case 3: {
            const V3 v(p.velocity);
            const float speed = length(v);
            heading = heading_of(v.x, v.y) + emitter_yaw;
            if (speed > 0.0f) pitch = kHalfPi - std::asin(v.z / speed);
            break;
        }
        case 4:
            heading = base_heading + emitter_yaw;
            pitch = swing_pitch;
            break;
        default: break;
        }
        if (moved(actor.get_yaw(), heading)) actor.set_yaw(heading);
        if (moved(actor.get_pitch(), pitch)) actor.set_pitch(pitch);
        if (moved(actor.get_roll(), roll)) actor.set_roll(roll);
        if (!self_rotation) continue;
        const float before = p.spin_angle;
        advance_spin(p.spin_angle, p.spin_speed, dt);
        if (!moved(before, p.spin_angle)) continue;
        if (follow_camera != 0) {
            actor.set_roll(p.spin_angle);
            continue;
        }
        // The base turn of ORIENTATION, then the spin about SELFROTAXIS.
        D3DXMATRIX base;
        D3DXMATRIX spin;
        D3DXMATRIX both;
        D3DXMatrixRotationY(&base, flat ? 0.0f : swing_pitch - kHalfPi);
        D3DXMATRIX around;
        D3DXMatrixRotationZ(&around, base_heading);
        D3DXMatrixMultiply(&base, &base, &around);
        V3 axis = normalised(self_rot_axis);
        if (is_zero(axis)) axis = V3(0, 0, 1);
        D3DXMatrixRotationAxis(&spin, &axis, p.spin_angle);
        D3DXMatrixMultiply(&both, &spin, &base);
        matrix_to_angles(&both, &heading, &pitch, &roll);
        actor.set_angles(heading, pitch, roll);
    }
}
