// The sample person drawn through a scene and a view on the GL device at two
// times of its walk: the legs move, so the pictures differ inside the
// figure's screen box and nowhere outside it. With VANTRELLO_IMAGE_DIR set
// both pictures are written there for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/device/surface.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

namespace {

// The view clears to this colour and figure() treats it as background, so a person's pixel with
// exactly this RGB would not be counted.
constexpr u32 kClearColour = 0x336699u;

// Bounds with inclusive edges, started inside out so that the first add() sets all four. Adding
// (10, 20) and then (14, 18) gives 10..14 by 18..20 with two pixels. While nothing is added,
// contains() is false everywhere.
struct ScreenBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
    void add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        pixels++;
    }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class PersonGlTest : public GlDeviceTest {
protected:
    void prepare_files() override { datagen::sample_models(sample_source_dir(), tmp.path()); }
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // tested again here before anything uses the device.
        if (IsSkipped() || HasFatalFailure()) return;
        bone_name_res.init_fixed();
        // The animation is loaded before the definition, which takes a pointer to it; frame_at()
        // later poses the mesh through the definition's bone map.
        anim.load("ANIM\\", "MAN", false);
        def.load("MODEL\\", "MAN", 0, "MAN", &anim, 0);
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        // From the person's left side, level with the hips, so that the
        // legs swing across the picture.
        scene_test::aim_view(&view, &scene, {0, 0, 90}, 0, 0, 300);
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, 0xFF000000u | kClearColour);
        Box3 box = {{-60, -60, 0}, {60, 60, 200}};
        group = scene.add_group();
        group->init(&box);
        Sphere sphere = {{0, 0, 100}, 120};
        // The group draws the model's mesh; the model keeps owning it.
        group->set_mesh(def.model->mesh, &sphere);
    }
    void TearDown() override {
        if (on_gl) {
            // The mesh is detached before the scene is freed, leaving def.destroy() as its one
            // owner. The group pointer stays null if SetUp returned early, hence the on_gl guard.
            group->mesh = nullptr;
            view.free();
            scene.free();
            back.release();
            def.destroy();
            anim.release(false);
            bone_name_res.deinit();
        }
        GlDeviceTest::TearDown();
    }
    // Poses the one shared mesh in place, deforms it and reads the rendered picture back. The next
    // call overwrites the pose, so pictures are compared as returned pixel copies. With device_ok
    // false the skin leaves no blend on the mesh; with true it may hand the blending to the
    // device.
    std::vector<u32> frame_at(float time, const char* name, bool device_ok = false) {
        Plane* mesh = def.model->mesh;
        anim.apply_to_mesh(mesh, {.animation = anim.find_animation_number("walk", 0, nullptr),
                                  .time = time,
                                  .loop = true,
                                  .bone_map = def.bone_map});
        def.model->skin->deform(mesh, device_ok);
        view.render(1);
        return read_back_buffer(kWidth, kHeight, name);
    }
    // Boxes the pixels whose RGB differs from the clear colour; the top byte is masked off so that
    // it cannot decide the match.
    static ScreenBox figure(const std::vector<u32>& image) {
        ScreenBox b;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if ((image[size_t(y * kWidth + x)] & 0xFFFFFFu) != kClearColour) b.add(x, y);
        return b;
    }

    AnimDef anim{};
    ActorDef def{};
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
    SceneGroup* group = nullptr;
};

TEST_F(PersonGlTest, TheWalkMovesTheLegsAndNothingElse) {
    std::vector<u32> stride = frame_at(0, "person_walk_0ms");
    std::vector<u32> passing = frame_at(250, "person_walk_250ms");
    ScreenBox a = figure(stride), b = figure(passing);
    ASSERT_GT(a.pixels, 500) << "the person is drawn";
    // Plausible: a standing figure, taller than wide, inside the picture.
    EXPECT_GT(a.bottom - a.top, a.right - a.left);
    EXPECT_GT(a.top, 0);
    EXPECT_LT(a.bottom, kHeight - 1);
    int changed = 0, changed_low = 0;
    // Rows count downwards, so a larger y is lower on the figure: top 40 and bottom 240 give 140,
    // and rows from 141 down count as low.
    const int hips = a.top + (a.bottom - a.top) / 2;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            const size_t i = size_t(y * kWidth + x);
            if (stride[i] == passing[i]) continue;
            changed++;
            if (y > hips) changed_low++;
            // Either box will do, because a leg may reach a place in one picture that it has left
            // in the other.
            EXPECT_TRUE(a.contains(x, y) || b.contains(x, y)) << "outside the figure at " << x << ", " << y;
        }
    EXPECT_GT(changed, 100) << "the two times give different pictures";
    EXPECT_GT(changed_low, changed / 2) << "mostly the legs move";
}

TEST_F(PersonGlTest, TheDeviceBlendsTheWalkAsTheProcessorDeformsIt) {
    ASSERT_TRUE(PlaneBlend::usable()) << "the capability set blends 64 matrices by index";
    struct Moment {
        float time;
        const char* processor;
        const char* device;
    };
    for (const Moment& m :
         {Moment{0, "person_cpu_0ms", "person_blend_0ms"}, Moment{250, "person_cpu_250ms", "person_blend_250ms"}}) {
        SCOPED_TRACE(m.time);
        std::vector<u32> processor = frame_at(m.time, m.processor);
        // On the second moment the mesh comes from a device-blended frame, so this also checks
        // that deforming on the processor takes the blend off again.
        EXPECT_EQ(def.model->mesh->blend, nullptr);
        std::vector<u32> device = frame_at(m.time, m.device, true);
        ASSERT_NE(def.model->skin->blend, nullptr) << "the sample person's influences agree on one position";
        // The mesh only points at the blend held by the skin.
        EXPECT_EQ(def.model->mesh->blend, def.model->skin->blend);
        ScreenBox figure_box = figure(device);
        EXPECT_GT(figure_box.pixels, 500) << "the person is drawn";
        // Same pixels up to rounding: a few edge pixels may flip.
        int differing = 0, worst = 0;
        for (size_t i = 0; i < processor.size(); i++) {
            // The largest difference over the three colour channels: 0x336699 against 0x33669F
            // gives 6, which counts as differing.
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(int(processor[i] >> shift & 0xFF) - int(device[i] >> shift & 0xFF)));
            worst = std::max(worst, most);
            if (most > 4) differing++;
        }
        // Two percent of the figure's pixels may differ, so a figure of 5000 pixels allows 100.
        EXPECT_LE(differing, figure_box.pixels / 50) << "worst difference " << worst;
    }
}

}  // namespace
