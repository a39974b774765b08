// Particles drawn through a view: one material and one quad per live
// particle, the quad turned by FOLLOWCAMERA, its texture frame, the material
// words; model sequences put nothing into the mesh and turn their actors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_state.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "platform/d3dx9math.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

struct Vertex4 {
    float x, y, z;
    u8 b, g, r, a;
    float u, v;
};
static_assert(sizeof(Vertex4) == 24);

constexpr float kPi = 3.14159265f;

// One emitter in world space (mode 0) sharing a one-sequence definition,
// run through a view that orbits the origin.
struct Drawn {
    ParticleEmitter definition;
    ParticleEmitter instance;
    Scene scene;
    View view;
    scene_test::CameraBasis camera{};

    explicit Drawn(const std::string& sequence_body, const std::string& system_body = "") {
        misc.set_random_seed(5);
        sys.game_time_ms = 0;
        definition.init();
        const std::string text =
            "ParticleSystem \"t\" 1.00 { " + system_body + " EventSequence \"xax\" { " + sequence_body + " } }";
        EXPECT_TRUE(definition.compile(text.c_str())) << particle_compile_message;
        instance.init();
        instance.share_sequences(definition);
        instance.source_blend = definition.source_blend;
        instance.dest_blend = definition.dest_blend;
        instance.attach_mode = 0;
        instance.running = 1;
        instance.start_emission();
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        camera = scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 0}, 0.3f, 0.6f, 500.0f);
    }
    ~Drawn() {
        instance.release(false);
        view.free();
        scene.free();
    }

    Plane& mesh() { return *instance.mesh; }
    const Vertex4* vertices() { return static_cast<const Vertex4*>(mesh().vertices[3]); }
    Particle& particle(i32 n) { return *instance.sequence_states[0].particle(n); }
    ParticleEventSequence& sequence() { return *definition.sequence(1); }
};

TEST(ParticleQuads, ASequenceWithoutLiveParticlesAddsNoMaterial) {
    Drawn d("LIFETIME = 5 EMITRATE = 0 NUMPARTICLES = 4");
    d.instance.run(0.1f, &d.view);
    EXPECT_EQ(d.mesh().material_count, 0);
    EXPECT_EQ(d.mesh().vertex_count, 0);
    EXPECT_EQ(d.mesh().triangle_count, 0);
}

TEST(ParticleQuads, FlatQuadsLieAlongOrientationWithTheirSizeAndColour) {
    Drawn d(
        "LIFETIME = 5 EMITRATE = 100 NUMPARTICLES = 3 ORIENTATION = XYZ(0, 0, 1) "
        "COLOROP = COLOR_TEXTURE ALPHAOP = ALPHA_VERTEX initial SIZE = 2 initial COLOR = RGBA(10, 20, 30, 40)",
        "SOURCEBLENDING = 5 DESTBLENDING = 2");
    d.instance.run(0.1f, &d.view);
    ASSERT_EQ(d.instance.live_count(), 3);
    Plane& mesh = d.mesh();
    ASSERT_EQ(mesh.material_count, 1);
    ASSERT_EQ(mesh.vertex_count, 12);
    ASSERT_EQ(mesh.triangle_count, 6);
    const Material& m = mesh.materials[0];
    EXPECT_EQ(m.shade_mode, 0x10025);
    EXPECT_EQ(m.stage_mode, 0x20012);
    EXPECT_EQ(m.pass, 2);
    // Size 2: corners one unit from the particle, A, C, B, D in order.
    const float corner[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (i32 q = 0; q < 3; ++q) {
        const Particle& p = d.particle(q + 1);
        for (i32 i = 0; i < 4; ++i) {
            const Vertex4& v = d.vertices()[4 * q + i];
            EXPECT_NEAR(v.x - p.world_position.x, corner[i][0], 1e-5f);
            EXPECT_NEAR(v.y - p.world_position.y, corner[i][1], 1e-5f);
            EXPECT_NEAR(v.z - p.world_position.z, 0.0f, 1e-5f);
            EXPECT_EQ(v.u, uv[i][0]);
            EXPECT_EQ(v.v, uv[i][1]);
            EXPECT_EQ((std::array<u8, 4>{v.r, v.g, v.b, v.a}), (std::array<u8, 4>{10, 20, 30, 40}));
        }
    }
    const u16* t = mesh.indices;
    EXPECT_EQ((std::array<u16, 6>{t[0], t[1], t[2], t[3], t[4], t[5]}), (std::array<u16, 6>{0, 1, 2, 2, 1, 3}));
    for (i32 i = 0; i < mesh.triangle_count; ++i) EXPECT_EQ(mesh.triangle_materials[i], 0);
}

TEST(ParticleQuads, TextureFramesPickTheirStripOfTheTexture) {
    Drawn d("LIFETIME = 50 EMITRATE = 10 NUMPARTICLES = 1 TEXTURENUMBER = 4 TEXTUREPERIOD = 100");
    d.instance.run(0.1f, &d.view);
    ASSERT_EQ(d.instance.live_count(), 1);
    d.particle(1).frame = 2;
    d.instance.run(0.01f, &d.view);
    const Vertex4* v = d.vertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_FLOAT_EQ(v[3].u, 0.75f);
}

TEST(ParticleQuads, CameraFacingQuadsAreSquareToTheViewingAxis) {
    Drawn d("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 1 FOLLOWCAMERA = 1 initial SIZE = 4");
    d.instance.run(0.2f, &d.view);
    ASSERT_EQ(d.mesh().vertex_count, 4);
    const Vertex4* v = d.vertices();
    const D3DVECTOR& axis = d.camera.axis;
    for (i32 i = 1; i < 4; ++i) {
        const float along = (v[i].x - v[0].x) * axis.x + (v[i].y - v[0].y) * axis.y + (v[i].z - v[0].z) * axis.z;
        EXPECT_NEAR(along, 0.0f, 1e-3f) << "vertex " << i;
    }
    // Two units from the centre along right and up: the diagonal is 4·√2.
    const float dx = v[3].x - v[0].x, dy = v[3].y - v[0].y, dz = v[3].z - v[0].z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 4.0f * std::sqrt(2.0f), 1e-3f);
}

TEST(ParticleQuads, VelocityQuadsSkipParticlesThatDoNotMoveAcrossTheView) {
    Drawn still("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 1 FOLLOWCAMERA = 3");
    still.instance.run(0.2f, &still.view);
    ASSERT_EQ(still.instance.live_count(), 1);
    EXPECT_EQ(still.mesh().material_count, 1);
    EXPECT_EQ(still.mesh().vertex_count, 0);
    EXPECT_EQ(still.mesh().triangle_count, 0);

    Drawn moving(
        "LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 1 FOLLOWCAMERA = 3 SPAWNDIR = XYZ(0, 0, 50) "
        "initial SIZE = 2");
    moving.instance.run(0.2f, &moving.view);
    ASSERT_EQ(moving.mesh().vertex_count, 4);
    // The quad's length runs along the velocity: A and C lie one unit above
    // and below the particle.
    const Vertex4* v = moving.vertices();
    EXPECT_NEAR(v[0].z - v[1].z, 2.0f, 1e-4f);
}

// Flat quads that neither spin nor follow the velocity or a swing are
// written in a straight pass; a spinning sequence must still turn each quad.
// Either way a dead particle between live ones gets no quad and the next
// quad takes its place, with the reserved room given back.
TEST(ParticleQuads, ADeadSlotGetsNoQuadAndSpinningQuadsTurnAsTheyDid) {
    struct Case {
        const char* what;
        const char* body;
        float corner_a[2];  // A's offset from the particle, size 2
    };
    const Case cases[] = {
        {"flat", "", {-1, 1}},
        // A quarter turn about z carries A from (-1, 1) to (-1, -1).
        {"spinning", "SELFROTATION = 1 SELFROTAXIS = XYZ(0, 0, 1)", {-1, -1}},
    };
    for (const Case& c : cases) {
        Drawn d(std::string("LIFETIME = 50 EMITRATE = 100 NUMPARTICLES = 3 ORIENTATION = XYZ(0, 0, 1) ") + c.body +
                " initial SIZE = 2");
        d.instance.run(0.1f, &d.view);
        ASSERT_EQ(d.instance.live_count(), 3) << c.what;
        for (i32 n = 1; n <= 3; ++n) {
            d.particle(n).spin_speed = 0.0f;
            d.particle(n).spin_angle = kPi / 2;
        }
        d.particle(2).alive = 0;
        // Too short a step for a birth: the dead slot stays dead.
        d.instance.run(0.001f, &d.view);
        ASSERT_EQ(d.particle(2).alive, 0) << c.what;
        Plane& mesh = d.mesh();
        ASSERT_EQ(mesh.vertex_count, 8) << c.what;
        ASSERT_EQ(mesh.triangle_count, 4) << c.what;
        const i32 drawn[2] = {1, 3};
        for (i32 q = 0; q < 2; ++q) {
            const Particle& p = d.particle(drawn[q]);
            const Vertex4& a = d.vertices()[4 * q];
            EXPECT_NEAR(a.x - p.world_position.x, c.corner_a[0], 1e-5f) << c.what << " quad " << q;
            EXPECT_NEAR(a.y - p.world_position.y, c.corner_a[1], 1e-5f) << c.what << " quad " << q;
        }
        const u16* t = mesh.indices + 6;
        EXPECT_EQ((std::array<u16, 6>{t[0], t[1], t[2], t[3], t[4], t[5]}), (std::array<u16, 6>{4, 5, 6, 6, 5, 7}))
            << c.what;
    }
}

TEST(ParticleQuads, ModelSequencesDrawNothingIntoTheMesh) {
    Drawn d("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 2 ISSMO = 1");
    d.instance.run(0.2f, &d.view);
    ASSERT_EQ(d.instance.live_count(), 2);
    EXPECT_EQ(d.mesh().material_count, 0);
    EXPECT_EQ(d.mesh().vertex_count, 0);
    ASSERT_NE(d.particle(1).model, nullptr);
    EXPECT_NE(d.particle(1).model, d.particle(2).model);
}

TEST(ParticleQuads, ModelParticlesAreTurnedFromOrientationAtBirth) {
    struct Case {
        const char* orientation;
        float heading;
        float pitch;
    };
    const Case cases[] = {
        {"XYZ(1, 1, 0)", kPi / 4, 0.0f},
        {"XYZ(0, -1, 0)", -kPi / 2, 0.0f},
        {"XYZ(-1, 0, 0)", kPi, 0.0f},
        {"XYZ(0, 0, 1)", 0.0f, -kPi / 2},
    };
    for (const Case& c : cases) {
        Drawn d(std::string("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 1 ISSMO = 1 FOLLOWCAMERA = 2 ORIENTATION = ") +
                c.orientation);
        d.instance.run(0.2f, nullptr);
        ASSERT_EQ(d.instance.live_count(), 1) << c.orientation;
        const Actor& a = *d.particle(1).model;
        EXPECT_NEAR(a.get_yaw(), c.heading, 1e-5f) << c.orientation;
        EXPECT_NEAR(a.get_pitch(), c.pitch, 1e-5f) << c.orientation;
        EXPECT_FLOAT_EQ(a.get_position().x, d.particle(1).world_position.x);
    }
}

TEST(ParticleQuads, ModelParticlesFaceTheCameraHeadingOnDrawnRuns) {
    Drawn d("LIFETIME = 5 EMITRATE = 10 NUMPARTICLES = 1 ISSMO = 1 FOLLOWCAMERA = 2");
    d.instance.run(0.2f, &d.view);
    ASSERT_EQ(d.instance.live_count(), 1);
    // The camera's heading is 0.3: the actor turns to 0.3 - pi/2.
    EXPECT_NEAR(d.particle(1).model->get_yaw(), 0.3f - kPi / 2, 1e-5f);
}

// A render keeps what it works out once for all its quads (the corners and
// the camera's axes in the emitter's space) with the inputs they came from.
// After each input changes, the quads must be those of a render that works
// everything out afresh, bit for bit, and differ from the frame before.
TEST(ParticleQuads, AKeptQuadFrameFollowsEveryInputItIsWorkedOutFrom) {
    struct Case {
        const char* what;
        const char* body;
        void (*change)(Drawn& d, D3DMATRIX& world);
    };
    const Case cases[] = {
        {"the camera turned", "FOLLOWCAMERA = 1",
         [](Drawn& d, D3DMATRIX&) {
             scene_test::aim_view(&d.view, &d.scene, D3DVECTOR{0, 0, 0}, 1.1f, 0.6f, 500.0f);
         }},
        {"the camera's heading, upright quads", "FOLLOWCAMERA = 2",
         [](Drawn& d, D3DMATRIX&) {
             scene_test::aim_view(&d.view, &d.scene, D3DVECTOR{0, 0, 0}, 1.1f, 0.6f, 500.0f);
         }},
        {"the emitter turned", "FOLLOWCAMERA = 1",
         [](Drawn&, D3DMATRIX& world) {
             const D3DVECTOR axis{0.3f, 0.5f, 0.8f};
             D3DXMatrixRotationAxis(&world, &axis, 0.4f);
         }},
        {"another orientation", "ORIENTATION = XYZ(0, 0, 3)",
         [](Drawn& d, D3DMATRIX&) {
             d.sequence().orientation = D3DVECTOR{1, 0, 1};
         }},
        {"another FOLLOWCAMERA", "FOLLOWCAMERA = 1", [](Drawn& d, D3DMATRIX&) { d.sequence().follow_camera = 0; }},
    };
    for (const Case& c : cases) {
        Drawn d(std::string("LIFETIME = 50 EMITRATE = 100 NUMPARTICLES = 2 ") + c.body + " initial SIZE = 3");
        d.instance.run(0.1f, &d.view);
        ASSERT_EQ(d.instance.live_count(), 2) << c.what;
        D3DMATRIX world;
        const D3DVECTOR still_axis{0, 0, 1};
        D3DXMatrixRotationAxis(&world, &still_axis, 0.0f);
        ParticleSequenceState& state = d.instance.sequence_states[0];
        auto draw = [&] {
            Plane& mesh = d.mesh();
            mesh.clear();
            d.sequence().render(mesh, d.view, world, d.instance.source_blend, d.instance.dest_blend, 0.0f, state);
            const auto* v = reinterpret_cast<const u8*>(d.vertices());
            return std::string(v, v + size_t(mesh.vertex_count) * sizeof(Vertex4));
        };
        const std::string before = draw();
        ASSERT_EQ(before.size(), 8 * sizeof(Vertex4)) << c.what;
        EXPECT_EQ(draw(), before) << c.what << ": the same inputs, the same quads";
        c.change(d, world);
        const D3DVECTOR orientation = d.sequence().orientation;
        const std::string kept = draw();
        state.quad_frame.kept = 0;
        d.sequence().orientation = orientation;
        const std::string fresh = draw();
        EXPECT_NE(kept, before) << c.what;
        EXPECT_EQ(kept, fresh) << c.what;
    }
}

}  // namespace
