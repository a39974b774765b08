// Billboards for real on the GL backend: a sky-layer billboard drawn before
// the scene and an ordinary one drawn after it, both turned to face the
// camera, land where their corners project and show their textures. Skipped
// where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/device/surface.h"
#include "engine/device/texture_directory.h"
#include "engine/fx/billboard.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr u32 kBillboardBackground = 0xFF000000u;
constexpr u32 kRed = 0xFFE02020u, kBlue = 0xFF2040E0u;
// Unlit, without depth, no blending: the quad shows its texture as it is.
constexpr i32 kPlainShade = 2;

bool near_colour(u32 a, u32 b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -4 || d > 4) return false;
    }
    return true;
}

class BillboardGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::write_file(tmp.file("TEXTURE/BBRED.TGA"),
                            datagen::tga_file(datagen::solid_image(8, 8, kRed), 24, false));
        datagen::write_file(tmp.file("TEXTURE/BBBLUE.TGA"),
                            datagen::tga_file(datagen::solid_image(8, 8, kBlue), 24, false));
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        camera = scene_test::aim_view(&view, &scene, {0, 0, 100}, 0.6f, 0.5f, 800);
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_depth_params(10, 20000, 20000);
        view.set_clear(1, 1, kBillboardBackground);
        view.update_matrices();
    }
    void TearDown() override {
        if (on_gl) {
            view.free();
            scene.free();
            back.release();
        }
        GlDeviceTest::TearDown();
    }
    Billboard* add(const char* texture, D3DVECTOR at, float size, i32 layer) {
        BillboardSetup s;
        s.position = at;
        s.width = s.height = size;
        s.texture = texture;
        s.axis_mode = Billboard::AXIS_FULL;
        s.shade_mode = kPlainShade;
        Billboard* b = new Billboard();
        b->create(s);
        b->layer = layer;
        scene.add_billboard(b);
        return b;
    }
    bool project(const D3DVECTOR& p, int* x, int* y) {
        D3DVECTOR c;
        point_transform(&c, &p, &view.device_view_matrix);
        if (c.z <= 0) return false;
        const D3DMATRIX& m = view.device_projection_matrix;
        const float w = c.x * m._14 + c.y * m._24 + c.z * m._34 + m._44;
        const float sx = (c.x * m._11 + c.y * m._21 + c.z * m._31 + m._41) / w;
        const float sy = (c.x * m._12 + c.y * m._22 + c.z * m._32 + m._42) / w;
        *x = int(std::lround((sx + 1) * 0.5f * kWidth - 0.5f));
        *y = int(std::lround((1 - sy) * 0.5f * kHeight - 0.5f));
        return *x >= 0 && *x < kWidth && *y >= 0 && *y < kHeight;
    }
    // The screen box of a camera-facing square of half edge h about `at`.
    struct ScreenBox {
        int left, top, right, bottom;
    };
    ScreenBox box_of(D3DVECTOR at, float h) {
        const D3DMATRIX* m = view.get_camera_matrix();
        const D3DVECTOR up{m->_21, m->_22, m->_23};
        ScreenBox b{kWidth, kHeight, -1, -1};
        for (float sx : {-h, h})
            for (float sy : {-h, h}) {
                const D3DVECTOR p{at.x + camera.right.x * sx + up.x * sy, at.y + camera.right.y * sx + up.y * sy,
                                  at.z + camera.right.z * sx + up.z * sy};
                int x = 0, y = 0;
                EXPECT_TRUE(project(p, &x, &y));
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        return b;
    }

    Surface back, companion;
    Scene scene;
    View view;
    scene_test::CameraBasis camera{};
};

TEST_F(BillboardGlTest, SkyAndOrdinaryBillboardsFaceTheCamera) {
    // The sky billboard far off to the left, the ordinary one nearer and to
    // the right, overlapping it.
    const D3DVECTOR sky_at = camera.ahead(3000, -400), near_at = camera.ahead(1200, 60);
    add("BBBLUE", sky_at, 900, Billboard::kSkyLayer);
    add("BBRED", near_at, 200, 0);
    view.render(1);
    const std::vector<u32> px = read_back_buffer(kWidth, kHeight, "billboards");
    auto at = [&px](int x, int y) { return px[size_t(y) * kWidth + size_t(x)]; };

    const ScreenBox sky = box_of(sky_at, 450), near = box_of(near_at, 100);
    // Facing the camera, each quad covers an upright screen rectangle: the
    // corners just inside show the texture, those just outside do not.
    struct Probe {
        const ScreenBox& box;
        u32 colour;
    };
    for (const Probe& p : {Probe{near, kRed}, Probe{sky, kBlue}}) {
        const int cx = (p.box.left + p.box.right) / 2, cy = (p.box.top + p.box.bottom) / 2;
        EXPECT_TRUE(near_colour(at(p.box.left + 3, cy), p.colour)) << std::hex << at(p.box.left + 3, cy);
        EXPECT_TRUE(near_colour(at(cx, p.box.top + 3), p.colour)) << std::hex << at(cx, p.box.top + 3);
        EXPECT_TRUE(near_colour(at(cx, p.box.bottom - 3), p.colour)) << std::hex << at(cx, p.box.bottom - 3);
        EXPECT_TRUE(near_colour(at(p.box.left + 3, p.box.top + 3), p.colour)) << "upright corner";
    }
    // The ordinary pass runs after the scene and the sky pass: where the two
    // overlap the nearer red quad shows.
    ASSERT_LT(near.left, sky.right);
    EXPECT_TRUE(near_colour(at(near.left + 3, (near.top + near.bottom) / 2), kRed));
    // Outside both, the background.
    EXPECT_TRUE(near_colour(at(near.right + 4, (near.top + near.bottom) / 2), kBillboardBackground));
    EXPECT_TRUE(near_colour(at(sky.left - 4, (sky.top + sky.bottom) / 2), kBillboardBackground));
}

}  // namespace
