// The placement status line drawn over the title city: a half-dark bar from
// row 24 as high as its wrapped lines, the rating picture at its left and
// the verdict in white beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::channel;

constexpr int kBarTop = 24;
// A column right of the text, where the bar lies over the city alone.
constexpr int kScreenWidth = 640;
constexpr int kProbeX = kScreenWidth - 4;
// The middle of the rating picture: the cross of "bad" (E04030).
constexpr int kPictureX = 12, kPictureY = kBarTop + 12;

int brightness(u32 c) { return channel(c, 16) + channel(c, 8) + channel(c, 0); }

class PlaceStatusGlTest : public CityGlTest {
protected:
    // Frames drawn with the verdict reported before each, as the mode
    // handler reports it every tick; null draws without one.
    std::vector<u32> draw_with(const char* verdict, i8 code, const char* picture) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            report(verdict, code);
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        report(verdict, code);
        game_hooks.draw_view(GAME_MODE_CITY);
        return read_back_buffer(W, H, picture);
    }

    static void report(const char* verdict, i8 code) {
        if (!verdict) return;
        city_view.place_error_recording = 1;
        city_view.set_place_error(verdict, code);
        city_view.place_error_recording = 0;
    }

    // The last row of the probe column darkened against the plain frame;
    // -1 when none is.
    static int bar_bottom(const std::vector<u32>& plain, const std::vector<u32>& px) {
        int last = -1;
        for (int y = kBarTop; y < H / 2; ++y) {
            const size_t i = size_t(y) * W + kProbeX;
            if (brightness(px[i]) * 10 < brightness(plain[i]) * 7) last = y;
        }
        return last;
    }
};

TEST_F(PlaceStatusGlTest, TheVerdictShowsOnADarkBarWithItsRating) {
    enter_title_city();
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
    ASSERT_EQ(city_view.mode, CITY_MODE_SELECT);
    const std::vector<u32> plain = draw_with(nullptr, 0, "status_line_none");
    EXPECT_EQ(bar_bottom(plain, plain), -1);

    const char* short_text = "Keep the space in front of doors clear.";
    const std::vector<u32> bad = draw_with(short_text, CityView::kPlaceBad, "status_line_bad");
    const int line = font_verdana_10_bold.line_height + 4;
    // One line: the bar is the line and 16 pixels of margin high.
    EXPECT_EQ(bar_bottom(plain, bad), kBarTop + line + 16 - 1);
    const u32 cross = bad[size_t(kPictureY) * W + kPictureX];
    EXPECT_GT(channel(cross, 16), 150) << std::hex << cross;
    EXPECT_LT(channel(cross, 8), 110) << std::hex << cross;
    int white = 0;
    for (int y = 32; y < kBarTop + line + 16; ++y)
        for (int x = 35; x < W - 11; ++x) white += (bad[size_t(y) * W + x] & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(white, 40);
    // The frame forgot the verdict: nothing is left for the next one.
    EXPECT_EQ(city_view.place_error_text.length(), 0);

    // A code without a rating shows the text on the bar and no picture.
    const std::vector<u32> unrated = draw_with(short_text, 2, "status_line_unrated");
    const u32 under = unrated[size_t(kPictureY) * W + kPictureX];
    EXPECT_LT(channel(under, 16), 150) << std::hex << under;

    // A text wider than the screen wraps; each line adds its height and 4.
    std::string long_text;
    while (long_text.size() < 300) long_text += "The room would block the use of the tables around it. ";
    i32 lines = 0;
    font_verdana_10_bold.measure_lines(0, 0, W - 21, H - 1, long_text.c_str(), 4, &lines, nullptr, {});
    ASSERT_GE(lines, 3);
    const std::vector<u32> wrapped = draw_with(long_text.c_str(), CityView::kPlaceGood, "status_line_wrapped");
    EXPECT_EQ(bar_bottom(plain, wrapped) - bar_bottom(plain, bad), (lines - 1) * line);
    // The foot of the tick of "good" (40C050).
    const u32 tick = wrapped[size_t(kBarTop + 14) * W + 9];
    EXPECT_GT(channel(tick, 8), 150) << std::hex << tick;
}

}  // namespace
