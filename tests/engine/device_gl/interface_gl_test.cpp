// The interface drawn for real on the GL backend with the sample data's own
// fonts, slides and button faces: the demo screen's second page with a help
// box over it, through the canvas, the mesh drawing and the device layer.
// Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "interface/frontend/demo_screen.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/interface/frontend/demo_faces.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/picture_writer.h"

namespace {

constexpr int W = 640, H = 480;

int channel(u32 c, int shift) { return int((c >> shift) & 0xFF); }

// Each channel within `tolerance` of the expected one.
bool near(u32 got, u32 want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(got, shift) - channel(want, shift)) > tolerance) return false;
    return true;
}

// `over` at alpha a (0..255) blended onto `under`.
u32 blend(u32 over, int a, u32 under) {
    u32 out = 0;
    for (int shift : {0, 8, 16}) {
        const int v = (channel(over, shift) * a + channel(under, shift) * (255 - a) + 127) / 255;
        out |= u32(v) << shift;
    }
    return out;
}

class InterfaceGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        const std::string src = sample_source_dir();
        datagen::sample_fonts(src, tmp.path());
        datagen::sample_pictures(src, tmp.path());
    }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        screen_surface.attach(sys3d.back_buffer);
        for (const FontSpec& spec : font_specs) {
            if (spec.font == &font_verdana_12_bold || spec.font == &font_verdana_10) {
                ASSERT_TRUE(spec.font->init(spec.layout));
            }
        }
        ASSERT_TRUE(canvas.recreate());
        fill_demo_faces(&demo_screen_res);
        saved_running = sys.running;
        sys.running = 1;
        saved_help = game_config.context_help;
        saved_cursor_height = mouse_cursor.height;
    }

    void TearDown() override {
        if (!on_gl) return;
        demo_screen.deinit();
        sys.running = saved_running;
        game_config.context_help = saved_help;
        mouse_cursor.height = saved_cursor_height;
        help_system.level = 0;
        demo_screen_res.free();
        canvas.free();
        font_verdana_12_bold.free();
        font_verdana_10.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    u8 saved_running = 0, saved_help = 0;
    i32 saved_cursor_height = 0;
};

TEST_F(InterfaceGlTest, DemoPageWithAHelpBoxReachesTheScreen) {
    demo_screen.init();
    demo_screen.open_screen(0);
    demo_screen.page = 1;
    game_config.context_help = 2;
    mouse_cursor.height = 32;
    help_system.level = 2;

    // The panel passes in their order, then the help box's lines and text.
    demo_screen.disp(0);
    ASSERT_EQ(help_system.draw_box(100, 50, "Dining room", "Tables, chairs and the menu on the wall.",
                                   HelpSystem::PASS_LINES),
              1);
    ASSERT_EQ(
        help_system.draw_box(100, 50, "Dining room", "Tables, chairs and the menu on the wall.", HelpSystem::PASS_TEXT),
        1);
    ASSERT_TRUE(canvas.can_render());
    ASSERT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(canvas.render());
    const std::vector<u32> px = read_back_buffer(W, H, "demo_page");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x] & 0xFFFFFFu; };

    // The slide fills the screen: its wall colour at the top left.
    EXPECT_TRUE(near(at(8, 8), 0xB8C9A3u, 2)) << std::hex << at(8, 8);
    // The band darkens the bottom 65 rows of the floor colour.
    EXPECT_TRUE(near(at(8, 470), blend(0, 160, 0xE9DCC3u), 3)) << std::hex << at(8, 470);
    EXPECT_TRUE(near(at(8, 414), 0xE9DCC3u, 2)) << std::hex << at(8, 414);
    // The Next face's body and its white arrow; Quit's body beside it.
    EXPECT_TRUE(near(at(241, 433), 0x3A7D44u, 2)) << std::hex << at(241, 433);
    EXPECT_TRUE(near(at(237 + 30, 429 + 15), 0xF2F2F2u, 2)) << std::hex << at(267, 444);
    EXPECT_TRUE(near(at(359, 433), 0xB33951u, 2)) << std::hex << at(359, 433);

    // The title box: translucent grey over the wall, below the pointer by
    // the cursor's height, with white letters inside.
    EXPECT_TRUE(near(at(101, 83), blend(0x666666u, 204, 0xB8C9A3u), 3)) << std::hex << at(101, 83);
    const int title_bottom = 82 + font_verdana_12_bold.font_height + 4 + 5 - 1;
    int white = 0;
    for (int y = 82; y <= title_bottom; ++y)
        for (int x = 100; x < 300; ++x) white += near(at(x, y), 0xFFFFFFu, 8) ? 1 : 0;
    EXPECT_GT(white, 20) << "the title's letters";
    // The text box below it: light grey with black letters.
    int black = 0;
    for (int y = title_bottom + 1; y < title_bottom + 40; ++y)
        for (int x = 100; x < 400; ++x) black += near(at(x, y), 0x000000u, 8) ? 1 : 0;
    EXPECT_GT(black, 20) << "the text's letters";
    EXPECT_TRUE(near(at(101, title_bottom + 2), blend(0xCCCCCCu, 204, 0xB8C9A3u), 3))
        << std::hex << at(101, title_bottom + 2);
}

// The player's texts are code page 1252: the sample font draws its accented
// letters, and "ê" is not a plain "e" (ink above the letter where the "e" of
// "Crepe" has none).
TEST_F(InterfaceGlTest, SampleFontDrawsCodePage1252Letters) {
    Font2D& font = font_verdana_12_bold;
    const char* const accented = "Cr\xEApe";  // "Crêpe"
    const char* const plain = "Crepe";
    // Every printable character: 0x81, 0x8D, 0x8F, 0x90 and 0x9D are
    // unassigned in code page 1252, 0xA0 is a space.
    for (u32 c = 33; c <= 255; ++c) {
        if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D || c == 0xA0) continue;
        EXPECT_TRUE(font.has_glyph(c)) << "a glyph for code " << c;
    }
    constexpr int kLeft = 40, kAccentedTop = 40, kPlainTop = 120;
    font.put_text(kLeft, kAccentedTop, accented, 0xFFFFFFFFu, -1, 0, {1, 2, 0}, {});
    font.put_text(kLeft, kPlainTop, plain, 0xFFFFFFFFu, -1, 0, {1, 2, 0}, {});
    ASSERT_TRUE(canvas.can_render());
    ASSERT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(canvas.render());
    const std::vector<u32> px = read_back_buffer(W, H, "crepe");
    auto inked = [&px](int x, int y) { return near(px[size_t(y) * W + x] & 0xFFFFFFu, 0xFFFFFFu, 64); };

    // The letter's columns: after "Cr", as wide as the letter.
    const int from = kLeft + font.text_width("Cr", -1, 0, 0, 1.0f);
    const int to = kLeft + font.text_width("Cr\xEA", -1, 0, 0, 1.0f);
    ASSERT_GT(to, from);
    const int rows = font.line_height_scaled(1.0f);
    // Ink per row of the letter's cell, for the accented and the plain word.
    std::vector<int> accented_ink(size_t(rows), 0), plain_ink(size_t(rows), 0);
    for (int r = 0; r < rows; ++r)
        for (int x = from; x < to; ++x) {
            accented_ink[size_t(r)] += inked(x, kAccentedTop + r) ? 1 : 0;
            plain_ink[size_t(r)] += inked(x, kPlainTop + r) ? 1 : 0;
        }
    int plain_top = 0;
    while (plain_top < rows && plain_ink[size_t(plain_top)] == 0) ++plain_top;
    ASSERT_LT(plain_top, rows) << "the plain e has ink";
    int above = 0;
    for (int r = 0; r < plain_top; ++r) above += accented_ink[size_t(r)];
    EXPECT_GT(above, 0) << "the circumflex above the e";
    int body = 0;
    for (int r = plain_top; r < rows; ++r) body += accented_ink[size_t(r)];
    EXPECT_GT(body, 0) << "the e under the circumflex";
}

}  // namespace
