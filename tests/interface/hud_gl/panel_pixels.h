#pragma once
// Read-back pixel checks shared by the panels' GL pictures over a free game:
// a fixture that draws the game's frames and reads them back, with colour
// channels, nearness to a sample picture's colour, bright and dark text
// pixels and a count of the pixels of a rectangle that pass a test.
#include <cstdlib>
#include <vector>

#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"

class PanelPictureTest : public FreeGameGlTest {
protected:
    // The sample pictures' panel colours (data/src/pictures/).
    static constexpr u32 kParchment = 0xF6E7B0, kNavy = 0x1F2A3A;

    static i32 red(u32 c) { return i32((c >> 16) & 0xFF); }
    static i32 green(u32 c) { return i32((c >> 8) & 0xFF); }
    static i32 blue(u32 c) { return i32(c & 0xFF); }
    static bool near(u32 a, u32 b, i32 tolerance = 10) {
        return std::abs(red(a) - red(b)) <= tolerance && std::abs(green(a) - green(b)) <= tolerance &&
               std::abs(blue(a) - blue(b)) <= tolerance;
    }
    static bool bright(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }
    static bool dark(u32 c) { return red(c) < 80 && green(c) < 80 && blue(c) < 80; }

    // The game's own frames, read back without alpha.
    std::vector<u32> picture(const char* name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(W, H, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    static u32 at(const std::vector<u32>& px, i32 x, i32 y) { return px[size_t(y) * W + size_t(x)]; }
    template <class Test>
    static i32 count(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += test(at(px, x, y));
        return n;
    }
};
