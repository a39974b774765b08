// The interface canvas drawing for real on the GL backend: a filled
// rectangle and a textured quad go through the canvas batch, the mesh draw
// and the device layer, and the back buffer is read back. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/ui2d/canvas.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/texture_writer.h"

// Named: the test sources of this folder are compiled together.
namespace canvas_gl {

constexpr int W = 640, H = 480;

// Four texels of one row, each channel different.
const u32 kTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

class CanvasGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::Image image;
        image.width = 4;
        image.height = 4;
        for (int y = 0; y < 4; ++y)
            for (u32 texel : kTexels) image.pixels.push_back(texel);
        tmp.write("TEXTURE/ITEM/ROW.TGA", datagen::tga_file(image, 32, false));
    }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(c.recreate());
    }

    void TearDown() override {
        if (!on_gl) return;
        c.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    std::vector<u32> back_buffer() { return read_back_buffer(W, H, "canvas"); }

    Canvas2D c;
};

TEST_F(CanvasGlTest, RectangleAndTexturedQuadLandOnTheirPixels) {
    TextureBase* t = texture_manager.load("row", TextureManager::LOAD_IMAGE, false, false);
    ASSERT_TRUE(t && t->is_ready());
    ASSERT_TRUE(c.can_render());

    // Pixels 10..29 x 20..39 red; the texture stretched over 100..139 x
    // 100..139, 10 pixels a texel but for the half-texel inset at the far
    // edge.
    ASSERT_TRUE(c.put_texture(10, 20, 29, 39, nullptr, {.colour = 0xFFFF0000u}, 3));
    ASSERT_TRUE(c.put_texture_image(100, 100, t, {.colour = 0xFFFFFFFFu, .right = 139, .bottom = 139}));
    // Half-transparent white over the red rectangle's right half.
    ASSERT_TRUE(c.put_texture(20, 20, 29, 39, nullptr, {.colour = 0x80FFFFFFu}, 3));

    ASSERT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(c.render());
    const std::vector<u32> px = back_buffer();
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x] & 0xFFFFFFu; };

    // The rectangle covers exactly its pixels.
    EXPECT_EQ(at(10, 20), 0xFF0000u);
    EXPECT_EQ(at(19, 39), 0xFF0000u);
    EXPECT_EQ(at(9, 20), 0u);
    EXPECT_EQ(at(10, 19), 0u);
    EXPECT_EQ(at(19, 40), 0u);
    EXPECT_EQ(at(30, 30), 0u);
    // Drawn later, the translucent quad lies over the red one.
    const u32 mixed = at(25, 30);
    EXPECT_NEAR(int(mixed >> 16), 255, 2);
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 128, 3);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 3);

    // Texel k shows inside its band of the quad, and nothing beyond it.
    const int centres[4] = {104, 116, 128, 137};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at(centres[k], 120), kTexels[k] & 0xFFFFFFu) << "texel " << k;
    EXPECT_EQ(at(99, 120), 0u);
    EXPECT_EQ(at(140, 120), 0u);
    EXPECT_EQ(at(120, 140), 0u);

    texture_manager.release(t);
}

}  // namespace canvas_gl
