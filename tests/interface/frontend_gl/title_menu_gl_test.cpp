// The title menu drawn for real on the GL backend at 1024 x 768 with the
// sample set's pictures, fonts and texts, over a plain colour standing in
// for the title city: the logo, the six commands with their icons and
// captions where the layout puts them, the black strip and its two centred
// lines. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/surface.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "generated/texts/t_basic.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/interface/frontend/title_data.h"
#include "tests/support/pixels.h"

// Named: the test sources of this folder are compiled together.
namespace title_menu_gl {

constexpr int W = 1024, H = 768;
constexpr u32 kCity = 0x204060u;  // what the title city would show behind the menu

bool near(u32 got, u32 want, int tolerance = 2) { return pixels::near(got, want, tolerance); }

class TitleMenuGlTest : public GlDeviceTest {
protected:
    TitleMenuGlTest() {
        width = W;
        height = H;
    }
    void prepare_files() override { write_title_data(tmp.path()); }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        load_title_pieces();
        ASSERT_TRUE(Frame2D::open(&main_menu, 0, 0, 800, 600, 1, 1, 1));
    }

    void TearDown() override {
        if (!on_gl) return;
        release_title_pieces();
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    // The menu's three passes over the stand-in city, read back.
    std::vector<u32> draw(const char* picture) {
        for (i32 pass : {1, 2, 4}) Frame2D::disp(&main_menu, pass);
        EXPECT_TRUE(canvas.can_render());
        EXPECT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | kCity, 1.0f, 0),
                  D3D_OK);
        EXPECT_TRUE(canvas.render());
        std::vector<u32> px = read_back_buffer(W, H, picture);
        for (u32& p : px) p &= 0xFFFFFFu;
        return px;
    }
};

// The horizontal extent of the pixels near `colour` in rows y1..y2.
void extent(const std::vector<u32>& px, int y1, int y2, u32 colour, int* left, int* right) {
    *left = W;
    *right = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = 0; x < W; ++x)
            if (near(px[size_t(y) * W + x], colour, 40)) {
                *left = std::min(*left, x);
                *right = std::max(*right, x);
            }
}

TEST_F(TitleMenuGlTest, TheTitleMenuReachesTheScreenAsLaidOut) {
    // The logo at rest, as after its drop.
    main_menu.logo_phase = 0;
    main_menu.logo_offset = main_menu.logo_drop;
    const std::vector<u32> px = draw("title_menu");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };

    // The logo: 425 x 110 at ((1024 - 425) / 2, 322 - 300 + 129 - 129.8) = (299, 21).
    EXPECT_TRUE(near(at(319, 31), 0x7A3B2Eu)) << std::hex << at(319, 31);
    EXPECT_TRUE(near(at(301, 23), 0xD9A441u)) << std::hex << at(301, 23);  // its frame
    EXPECT_TRUE(near(at(297, 31), kCity)) << std::hex << at(297, 31);      // left of it

    // The top cap at (380, 322); the first button's face at (380, 403).
    EXPECT_TRUE(near(at(390, 332), 0x5A1E16u)) << std::hex << at(390, 332);
    EXPECT_TRUE(near(at(378, 332), kCity)) << std::hex << at(378, 332);
    for (int k = 0; k < 5; ++k) {
        const int y = 403 + 48 * k;
        // Face, icon at (x + 4, y + 2), right edge at (x + 230, y), separator
        // 38 pixels down with its gold line 4 rows into it.
        EXPECT_TRUE(near(at(430, y + 6), 0xF6E7B0u)) << k << " " << std::hex << at(430, y + 6);
        EXPECT_FALSE(near(at(386, y + 4), 0xF6E7B0u)) << k << ": no icon";
        EXPECT_TRUE(near(at(611, y + 10), 0xD9A441u)) << k << " " << std::hex << at(611, y + 10);
        EXPECT_TRUE(near(at(620, y + 10), 0x7A3B2Eu)) << k << " " << std::hex << at(620, y + 10);
        EXPECT_TRUE(near(at(400, y + 39), 0x5A1E16u)) << k << " " << std::hex << at(400, y + 39);
        EXPECT_TRUE(near(at(400, y + 42), 0xD9A441u)) << k << " " << std::hex << at(400, y + 42);
        // The caption's dark letters lie in its picture's place at (x + 70, y + 12).
        int left, right;
        extent(px, y + 12, y + 29, 0x3A1E16u, &left, &right);
        EXPECT_GE(left, 450) << k;
        EXPECT_LE(left, 452) << k;
        EXPECT_GT(right, 480) << k;
        EXPECT_LT(right, 600) << k;
    }
    // The icons differ from command to command: New game's is green.
    EXPECT_TRUE(near(at(386, 405), 0x3A7D44u)) << std::hex << at(386, 405);
    EXPECT_TRUE(near(at(386, 405 + 48 * 5), 0xB33951u)) << std::hex << at(386, 405 + 48 * 5);  // Exit's

    // The black strip over the bottom 32 rows, the city above it.
    EXPECT_TRUE(near(at(3, H - 30), 0));
    EXPECT_TRUE(near(at(W - 3, H - 2), 0));
    EXPECT_TRUE(near(at(3, H - 33), kCity)) << std::hex << at(3, H - 33);

    // Both lines white, each centred on the screen; the version line is
    // "Version 1.11" and as wide as the font draws it.
    int left, right;
    extent(px, H - 8, H - 1, 0xFFFFFFu, &left, &right);
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, (W - 1) / 2.0, 3.0);
    char version[64];
    format_with_text(version, sizeof version, t_basic_mainmenu_10(), MAIN_MENU_VERSION);
    EXPECT_STREQ(version, "Version 1.11");
    EXPECT_NEAR(right - left + 1, font_verdana_10.text_width(version, -1, 0, 0, 1.0f), 3);
    extent(px, H - 42, H - 22, 0xFFFFFFu, &left, &right);
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, (W - 1) / 2.0, 3.0);
    EXPECT_NEAR(right - left + 1, font_verdana_10.text_width(t_basic_mainmenu_1(), -1, 0, 0, 1.0f), 3);
}

TEST_F(TitleMenuGlTest, WhileTheLogoDropsOnlyTheLogoAndTheStripShow) {
    const std::vector<u32> px = draw("title_menu_dropping");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };
    EXPECT_TRUE(near(at(430, 409), kCity)) << std::hex << at(430, 409);  // no button yet
    EXPECT_TRUE(near(at(3, H - 30), 0));
}

}  // namespace title_menu_gl
