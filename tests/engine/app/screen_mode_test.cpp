// The interface's display-mode presets, their selection, and the scaling
// from the 640 x 480 virtual screen.
#include <gtest/gtest.h>

#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"

namespace {

// Compares the whole record as a flat list of numbers, so that no field of a preset can go
// unchecked. Most expected values follow from the mode's width and height, and only those that do
// not are listed per preset.
TEST(DisplayModePresets, EveryPresetHoldsItsSizesAndRectangles) {
    // The interior cannot be worked out from the mode's size: its width is 631 at 640 and 1271 at
    // 1280, but 759 at 800 and still 1271 at 1920. The edges are inclusive, so in the second row
    // 782 - 24 + 1 = 759.
    struct Row {
        i32 w, h, il, it, iw, ih, ir, ib, rows, columns;
    };
    // Interior right and bottom as the layout table gives them, not derived.
    const Row rows[kDisplayModePresets] = {
        {640, 480, 8, 256, 631, 183, 638, 438, 2, 4},       {800, 600, 24, 376, 759, 183, 782, 558, 2, 6},
        {1024, 768, 8, 544, 1015, 183, 1022, 726, 2, 10},   {1280, 960, 8, 736, 1271, 183, 1278, 918, 2, 14},
        {1280, 1024, 8, 800, 1271, 183, 1278, 982, 2, 14},  {1366, 768, 8, 544, 1357, 183, 1364, 726, 2, 10},
        {1200, 900, 8, 676, 1191, 183, 1198, 858, 2, 19},   {1600, 900, 8, 676, 1591, 183, 1598, 858, 2, 19},
        {1920, 1080, 8, 856, 1271, 183, 1278, 1038, 2, 19},
    };
    for (i32 n = 0; n < kDisplayModePresets; ++n) {
        const DisplayMode* m = get_display_mode(n);
        // Stops the test here on a null preset, since the lines below read through the pointer.
        ASSERT_NE(m, nullptr) << n;
        const Row& r = rows[n];
        const i32 got[] = {m->mode,           m->width,
                           m->height,         m->depth,
                           m->x_min,          m->y_min,
                           m->x_max,          m->y_max,
                           m->z_min,          m->z_max,
                           m->view_left,      m->view_top,
                           m->view_right,     m->view_bottom,
                           m->view_width,     m->view_height,
                           m->unread_rect[0], m->unread_rect[1],
                           m->unread_rect[2], m->unread_rect[3],
                           m->unread_rect[4], m->unread_rect[5],
                           m->interior_left,  m->interior_top,
                           m->interior_right, m->interior_bottom,
                           m->interior_width, m->interior_height,
                           m->interior_rows,  m->interior_columns,
                           m->full_left,      m->full_top,
                           m->full_right,     m->full_bottom,
                           m->full_width,     m->full_height};
        // Same order as the list above; the two must be changed together. The unread rectangle
        // hangs on the right and bottom edges. At 800 x 600 it is 590, 494, 789, 593, and its
        // inclusive size 789 - 590 + 1 by 593 - 494 + 1 gives the fixed 200 x 100.
        const i32 want[] = {n,        r.w,     r.h,       16,      0,       0,       r.w - 1, r.h - 1,   0,
                            100,      0,       0,         r.w - 1, r.h - 1, r.w,     r.h,     r.w - 210, r.h - 106,
                            r.w - 11, r.h - 7, 200,       100,     r.il,    r.it,    r.ir,    r.ib,      r.iw,
                            r.ih,     r.rows,  r.columns, 0,       0,       r.w - 1, r.h - 1, r.w,       r.h};
        // A field added to DisplayMode but not to both lists stops the build here. The check
        // compares total sizes only, so two fields listed in the wrong order are caught by the
        // values below, not by this line.
        static_assert(sizeof(got) == sizeof(DisplayMode) && sizeof(want) == sizeof(DisplayMode));
        for (size_t f = 0; f < sizeof(got) / sizeof(got[0]); ++f)
            EXPECT_EQ(got[f], want[f]) << "preset " << n << " field " << f;
    }
}

TEST(DisplayModePresets, SelectionCopiesWholePresetsAndIgnoresBadIndexes) {
    // Nine presets exist, so 8 is the last valid index and 9 the first one past the end.
    EXPECT_EQ(get_display_mode(9), nullptr);
    EXPECT_EQ(get_display_mode(-1), nullptr);

    select_display_mode(5);
    EXPECT_EQ(current_display_mode.mode, 5);
    EXPECT_EQ(current_display_mode.width, 1366);
    EXPECT_EQ(current_display_mode.interior_columns, 10);
    for (i32 bad : {9, -1}) {
        select_display_mode(bad);
        EXPECT_EQ(current_display_mode.mode, 5) << bad;
        EXPECT_EQ(current_display_mode.full_height, 768) << bad;
    }

    // 77 is the width of no preset, so it can survive only if a bad index leaves the record
    // untouched.
    DisplayMode record{};
    record.width = 77;
    for (i32 bad : {9, -1}) {
        DisplayMode::load_preset(&record, bad);
        EXPECT_EQ(record.width, 77) << bad;
    }
    DisplayMode::load_preset(&record, 8);
    EXPECT_EQ(record.mode, 8);
    EXPECT_EQ(record.interior_width, 1271);
    EXPECT_EQ(record.full_width, 1920);
    EXPECT_EQ(current_display_mode.mode, 5);  // loading a record leaves the current one alone
}

// Compares all four edges, which are inclusive: a rectangle from 100 to 199 is 100 wide.
bool same(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The tests below scale by the global current mode, which keeps its value from one test to the
// next. Each of them selects a preset before it scales, so they can run in any order.
TEST(VirtualScreen, RectanglesScaleByTheCurrentMode) {
    struct Case {
        i32 preset;
        ScreenRect in, out;
        float sx, sy;
    };
    // The corner and the size are scaled apart, and the far edge is then corner + size - 1. At
    // 1366 x 768, left 10 becomes 21.34, cut to 21, the width 10 also becomes 21, and the right
    // edge is 21 + 21 - 1 = 41.
    const Case cases[] = {
        // 640 x 480 does not scale.
        {0, {100, 100, 199, 149}, {100, 100, 199, 149}, 1.0f, 1.0f},
        // w 100 -> 125; h 50 -> round(62.5) = 63.
        {1, {100, 100, 199, 149}, {125, 125, 249, 187}, 1.25f, 1.25f},
        {1, {0, 0, 639, 479}, {0, 0, 799, 599}, 1.25f, 1.25f},
        // 1366 x 768: wider than tall.
        {5, {10, 10, 19, 19}, {21, 16, 41, 31}, 2.134375f, 1.6f},
    };
    for (const Case& c : cases) {
        select_display_mode(c.preset);
        float sx = 0, sy = 0;
        ScreenRect out{};
        EXPECT_TRUE(Canvas2D::scale_rect(c.in, &sx, &sy, &out));
        EXPECT_TRUE(same(out, c.out)) << c.preset << ": " << out.left << "," << out.top << "," << out.right << ","
                                      << out.bottom;
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }

    // The scaled width follows the width alone, wherever the rectangle sits.
    select_display_mode(1);
    float sx, sy;
    ScreenRect a, b;
    // At 1.25 both rectangles are 10 wide and must come out equally wide. Scaling and rounding
    // each edge by itself would not do that: 1 and 10 would give 1 and 13, but 2 and 11 would give
    // 3 and 14.
    Canvas2D::scale_rect({1, 0, 10, 9}, &sx, &sy, &a);
    Canvas2D::scale_rect({2, 0, 11, 9}, &sx, &sy, &b);
    EXPECT_EQ(a.right - a.left, b.right - b.left);
}

TEST(VirtualScreen, KeepSizeAndLayoutScaling) {
    float sx, sy;
    ScreenRect out;
    select_display_mode(1);
    // Scaled to (125, 125, 249, 187), then the 100 x 50 size centred on it.
    Canvas2D::scale_rect_keep_size({100, 100, 199, 149}, &sx, &sy, &out);
    // The scaled area is 125 x 63, so the spare space is 25 and 13. Half of each, truncated, is 12
    // and 6, which puts the corner at 137, 131 and the far edges 99 and 49 further on.
    EXPECT_TRUE(same(out, {137, 131, 236, 180})) << out.left << "," << out.top;
    EXPECT_FLOAT_EQ(sx, 1.25f);

    // From an 800 x 600 layout to 1024 x 768, and a layout equal to the mode.
    select_display_mode(2);
    Canvas2D::scale_rect_from_layout({0, 0, 799, 599}, 1, &out);
    EXPECT_TRUE(same(out, {0, 0, 1023, 767}));
    Canvas2D::scale_rect_from_layout({5, 5, 9, 9}, 2, &out);
    EXPECT_TRUE(same(out, {5, 5, 9, 9}));
    // Applied even with scaling off: a 1024 x 768 layout shown at 640 x 480.
    select_display_mode(0);
    // The layout number is not a preset index here: preset 7 is 1600 x 900, yet layout 7 scales as
    // 1024 x 768. The factor is 640 / 1024 = 0.625, which takes the full 1024 x 768 area to the
    // full 640 x 480 one.
    Canvas2D::scale_rect_from_layout({0, 0, 1023, 767}, 7, &out);
    EXPECT_TRUE(same(out, {0, 0, 639, 479}));
}

TEST(VirtualScreen, TrianglePointsMoveWithTheirBoundingBox) {
    float sx, sy;
    ScreenPoint out[3];
    select_display_mode(0);
    const ScreenPoint same_points[3] = {{3, 4}, {5, 6}, {7, 8}};
    Canvas2D::scale_triangle(same_points, &sx, &sy, out);
    EXPECT_EQ(out[1].x, 5);
    EXPECT_EQ(sx, 1.0f);

    // Box (100, 100)-(199, 149) scales to (125, 125)-(249, 187) at 800 x 600.
    select_display_mode(1);
    // Each point keeps its relative place in the box. The divisors are edge differences, 199 - 100
    // = 99 and 149 - 100 = 49, not the sizes 100 and 50, so that points on the box's edges land
    // exactly on the scaled edges.
    const ScreenPoint in[3] = {{100, 100}, {199, 124}, {150, 149}};
    Canvas2D::scale_triangle(in, &sx, &sy, out);
    EXPECT_EQ(out[0].x, 125);  // left edge, top: y follows the box
    EXPECT_EQ(out[0].y, 125);
    EXPECT_EQ(out[1].x, 249);  // right edge: y = 125 + 62 * 24/49, truncated
    EXPECT_EQ(out[1].y, 155);
    EXPECT_EQ(out[2].y, 187);  // bottom edge: x = 125 + 124 * 50/99, truncated
    EXPECT_EQ(out[2].x, 187);

    // Three points on one line: the box has no height and nothing divides by it.
    const ScreenPoint flat[3] = {{10, 20}, {30, 20}, {20, 20}};
    Canvas2D::scale_triangle(flat, &sx, &sy, out);
    EXPECT_EQ(out[0].y, out[1].y);
    EXPECT_EQ(out[2].y, out[0].y);
}

}  // namespace
