// The sample kitchen smoke on the GL device: the effect started through the
// particle manager from the sample PSCRIPT.RES, run for three seconds of
// game time at the game's tick, and drawn through a view of its scene group
// over a black background. The picture is checked against the particles
// themselves: the smoke covers the places where its particles stand, stays
// inside the squares their quads can reach, is grey like its script's
// colours, and has risen above the chimney. With VANTRELLO_IMAGE_DIR set
// the picture is written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_directory.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/fx/particle_state.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/particle_script_writer.h"

namespace {

constexpr u32 kClockStart = 1000;
constexpr i32 kTickMs = 50;
constexpr i32 kSeconds = 3;
constexpr D3DVECTOR kChimney{0, 0, 0};
// A background pixel: the clear colour, black.
constexpr u32 kBackground = 0xFF000000u;

int red(u32 c) { return int((c >> 16) & 0xFF); }
int green(u32 c) { return int((c >> 8) & 0xFF); }
int blue(u32 c) { return int(c & 0xFF); }
bool lit(u32 c) { return (c & 0xFFFFFFu) != (kBackground & 0xFFFFFFu); }

class ParticlesGlTest : public GlDeviceTest {
protected:
    void prepare_files() override { datagen::sample_particle_scripts(sample_source_dir(), tmp.path()); }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        misc.set_random_seed(23);
        sys.game_time_ms = kClockStart;
        sys.tick_game_time_ms = kTickMs;
        res.load();
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        // Effects draw in the last tier of the translucent pass.
        scene.set_tier_passes(1);
        group = scene.add_group();
        const Box3 box{{-300, -300, -50}, {300, 300, 400}};
        group->init(&box);
        view.reset();
        view.init();
        scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 50}, 0.4f, 0.25f, 200.0f);
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, kBackground);
    }
    void TearDown() override {
        if (on_gl) {
            manager.delete_all();
            res.free();
            view.free();
            scene.free();
            back.release();
            sys.game_time_ms = 0;
            sys.tick_game_time_ms = 0;
        }
        GlDeviceTest::TearDown();
    }

    // The screen pixel of a world point.
    bool project(const D3DVECTOR& p, float* x, float* y) {
        D3DVECTOR c;
        point_transform(&c, &p, &view.device_view_matrix);
        if (c.z <= 0) return false;
        const D3DMATRIX& m = view.device_projection_matrix;
        const float w = c.x * m._14 + c.y * m._24 + c.z * m._34 + m._44;
        *x = ((c.x * m._11 + c.y * m._21 + c.z * m._31 + m._41) / w + 1) * 0.5f * kWidth - 0.5f;
        *y = (1 - (c.x * m._12 + c.y * m._22 + c.z * m._32 + m._42) / w) * 0.5f * kHeight - 0.5f;
        return true;
    }

    ParticleEmitterRes res;
    ParticleManager manager;
    Surface back;
    int companion = 0;
    Scene scene;
    SceneGroup* group = nullptr;
    View view;
};

TEST_F(ParticlesGlTest, KitchenSmokeRisesGreyWhereItsParticlesAre) {
    char name[] = "kitchen_smoke.txt";
    const i32 record = res.create(name, true);
    ASSERT_NE(record, 0);
    ParticleEmitter* smoke = res.entry(record)->definition;
    ASSERT_EQ(smoke->sequence_count(), 1) << particle_compile_message;
    ASSERT_NE(smoke->sequence(1)->texture, nullptr) << "the smoke's texture is in the sample set";
    const i32 h = manager.spawn(group, smoke, D3DVECTOR{0, 0, 0}, kChimney, 1, 0.0f, 0, 0, nullptr);
    ParticleInstance& fx = *manager.instance(h);
    for (i32 tick = 0; tick < kSeconds * 1000 / kTickMs; ++tick) {
        sys.game_time_ms += kTickMs;
        manager.display(&view);
    }
    const i32 live = fx.emitter.live_count();
    ASSERT_GT(live, 10);
    ASSERT_EQ(fx.emitter.mesh->vertex_count, 4 * live);

    plat::d3d_reset_log();
    view.render(1);
    const std::vector<u32> image = read_back_buffer(kWidth, kHeight, "kitchen_smoke");

    // Where the particles stand, and the squares their quads can cover.
    ParticleSequenceState& state = fx.emitter.sequence_states[0];
    float left = kWidth, right = 0, top = kHeight, bottom = 0;
    i32 centres = 0, covered = 0;
    for (i32 n = 1; n <= state.slot_count(); ++n) {
        const Particle& p = *state.particle(n);
        if (!p.in_use || !p.alive) continue;
        // Mode 1: particles live in the actor's space, the actor stands at the chimney.
        const D3DVECTOR at{p.world_position.x + kChimney.x, p.world_position.y + kChimney.y,
                           p.world_position.z + kChimney.z};
        float x = 0, y = 0;
        ASSERT_TRUE(project(at, &x, &y));
        const float reach = p.size;  // generous: half the size is the quad's half width
        float ex = 0, ey = 0;
        const D3DVECTOR edge{at.x, at.y, at.z + reach};
        ASSERT_TRUE(project(edge, &ex, &ey));
        const float r = std::fabs(ey - y) + 2;
        left = std::min(left, x - r), right = std::max(right, x + r);
        top = std::min(top, y - r), bottom = std::max(bottom, y + r);
        const int px = int(std::lround(x)), py = int(std::lround(y));
        if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) continue;
        ++centres;
        if (lit(image[size_t(py * kWidth + px)])) ++covered;
    }
    ASSERT_GT(centres, 10);
    EXPECT_GE(covered * 10, centres * 8) << covered << " of " << centres << " particle centres show smoke";

    i64 lit_count = 0, sum_y = 0;
    i32 outside = 0, coloured = 0, brightest = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const u32 c = image[size_t(y * kWidth + x)];
            if (!lit(c)) continue;
            ++lit_count;
            sum_y += y;
            if (x < left || x > right || y < top || y > bottom) ++outside;
            if (std::abs(red(c) - green(c)) > 6 || std::abs(green(c) - blue(c)) > 6) ++coloured;
            brightest = std::max(brightest, red(c));
        }
    ASSERT_GT(lit_count, 500) << "the smoke covers a visible patch";
    EXPECT_EQ(outside, 0) << "smoke drawn where no particle reaches";
    EXPECT_EQ(coloured, 0) << "the smoke is grey";
    // The texture's grey (208) modulated by the script's brightest colour
    // (190), blended over black: never brighter than 155.
    EXPECT_LE(brightest, 208 * 190 / 255 + 2);
    EXPECT_GE(brightest, 60) << "the thickest smoke is clearly seen";
    float cx = 0, cy = 0;
    ASSERT_TRUE(project(kChimney, &cx, &cy));
    EXPECT_LT(float(sum_y) / float(lit_count), cy - 20) << "the smoke has risen above the chimney";
    // Corners of the picture stay background.
    for (int y : {0, kHeight - 1})
        for (int x : {0, kWidth - 1}) EXPECT_FALSE(lit(image[size_t(y * kWidth + x)])) << x << ", " << y;
}

}  // namespace
