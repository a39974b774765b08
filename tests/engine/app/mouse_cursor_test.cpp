/*
 * Runs MouseCursor against small resource files that each test writes to a temporary directory and
 * then enters, because init opens them by relative path. The first tests check the painted 32 by
 * 32 image, the hot spot arithmetic and the exit on damaged files; the device tests repeat the
 * main path on a headless Direct3D device and compare what reached it. Shape numbers count from 1
 * while the shapes array counts from 0, so set_shape(2) shows shapes[1].
 */
#include "engine/app/mouse_cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "platform/win32.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/cursor_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

// Palette colour i is (i, 255 - i, 7).
std::string test_palette() {
    // 256 entries of red, green and blue, 768 bytes. Green runs against red so that swapped
    // channels show up in a comparison.
    std::string rgb;
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(char(i));
        rgb.push_back(char(255 - i));
        rgb.push_back(char(7));
    }
    return rgb;
}

// Must stay in step with test_palette. Index 15 gives red 0x0F and green 0xF0, so 0xFF0FF007.
u32 argb(int i) { return 0xFF000000u | u32(i) << 16 | u32(255 - i) << 8 | 7u; }

// The pixels are palette indices, one byte each, row by row, w * h of them; index 255 is
// see-through.
datagen::CursorShape shape(const std::string& name, int hot_x, int hot_y, int w, int h, const std::string& pixels) {
    datagen::CursorShape s;
    s.name = name;
    s.hot_x = hot_x;
    s.hot_y = hot_y;
    s.width = w;
    s.height = h;
    s.pixels = pixels;
    return s;
}

// The lengths are spelled out because ARROW's pixels begin with a zero byte, which would end a
// plain C string at once. BIG fills the whole image, and ODD has a see-through middle row.
std::vector<datagen::CursorShape> test_shapes() {
    return {
        shape("ARROW", 0, 0, 2, 2, std::string("\x00\xFF\x0F\x01", 4)),
        shape("BIG", 16, 16, 32, 32, std::string(32 * 32, '\x09')),
        shape("ODD", 1, 2, 3, 3, std::string("\x05\x05\x05\xFF\xFF\xFF\x06\x06\x06", 9)),
    };
}

class MouseCursorTest : public ::testing::Test {
protected:
    // Only writes the files. Entering the directory is left to each test, since the device fixture
    // below has to stay in it until its own teardown.
    void SetUp() override {
        datagen::write_cursors(dir.file("RESOURCE"), test_shapes());
        datagen::write_file(dir.file("RESOURCE/PAL_STD.RES"), datagen::pal_std_image(test_palette()));
    }

    TempDir dir;
};

TEST_F(MouseCursorTest, LoadsShapesAndPaintsThroughThePalette) {
    ScopedCwd cwd(dir.path());
    MouseCursor cursor;
    cursor.set_shape(1);  // before init: ignored
    EXPECT_EQ(cursor.shape, 0);

    cursor.init(2);
    ASSERT_EQ(cursor.initialised, 1);
    EXPECT_EQ(cursor.slot_count, 2);
    ASSERT_EQ(cursor.shape_count, 3);
    EXPECT_EQ(cursor.shapes[1].hot_x, 16);
    EXPECT_EQ(cursor.shapes[2].hot_x, 1);
    EXPECT_EQ(cursor.shapes[2].hot_y, 2);
    // Transparency comes from the palette: entry 255 gets alpha 0 and the others are opaque.
    EXPECT_EQ(cursor.palette[255] >> 24, 0u);
    EXPECT_EQ(cursor.palette[254] >> 24, 0xFFu);

    cursor.set_shape(1);
    EXPECT_EQ(cursor.shape, 1);
    EXPECT_EQ(cursor.width, 2);
    EXPECT_EQ(cursor.height, 2);
    // A row is 32 pixels long whatever the shape's width, so p[32] starts the second row and p[66]
    // is row 2, column 2. The pointer is kept across later set_shape calls, which must repaint the
    // same memory.
    const u32* p = cursor.image_pixels();
    EXPECT_EQ(p[0], argb(0));  // index 0 is opaque black-ish, not transparent
    EXPECT_EQ(p[1], 0u);       // index 255
    EXPECT_EQ(p[32], argb(15));
    EXPECT_EQ(p[33], argb(1));
    EXPECT_EQ(p[2], 0u);
    EXPECT_EQ(p[64], 0u);

    cursor.set_shape(3);
    EXPECT_EQ(p[0], argb(5));
    EXPECT_EQ(p[32], 0u);
    EXPECT_EQ(p[66], argb(6));
    EXPECT_EQ(p[33], 0u);  // the old shape's pixel is cleared

    cursor.set_shape(2);
    for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(p[i], argb(9)) << i;
}

TEST_F(MouseCursorTest, ShapeChangeKeepsTheHotSpotInPlace) {
    ScopedCwd cwd(dir.path());
    MouseCursor cursor;
    cursor.init(1);
    cursor.move_to(100, 100);  // no image yet: ignored
    EXPECT_EQ(cursor.left, 0);

    cursor.set_shape(1);
    cursor.move_to(100, 100);
    EXPECT_EQ(cursor.left, 100);
    // The edges are inclusive: a shape 2 wide at 100 ends at 101.
    EXPECT_EQ(cursor.right, 101);
    cursor.set_shape(2);
    // The hot spot stays at 100 while the shape's own is 16, so the left edge is 100 - 16 = 84 and
    // the right one 84 + 31 = 115.
    EXPECT_EQ(cursor.left, 84);
    EXPECT_EQ(cursor.top, 84);
    EXPECT_EQ(cursor.right, 115);
    EXPECT_EQ(cursor.mouse_x(), 100);
    EXPECT_EQ(cursor.mouse_y(), 100);

    // Numbers outside the table change nothing.
    for (int n : {0, 4, 1000, -1, -2}) {
        // There are three shapes, so 4 is the first number too high; -1 is refused as well while
        // no custom image has been set.
        cursor.set_shape(n);
        EXPECT_EQ(cursor.shape, 2) << n;
        EXPECT_EQ(cursor.left, 84) << n;
    }

    cursor.busy = 1;
    cursor.move_to(10, 10);
    EXPECT_EQ(cursor.left, 84);
    cursor.busy = 0;
    cursor.move_to(10, 10);
    EXPECT_EQ(cursor.left, -6);
    // The cursor now covers -6 to 25 both ways. Sharing the corner pixel at -6 counts as an
    // overlap, while a box starting at 26 misses by one.
    EXPECT_EQ(cursor.overlaps(-20, -20, -6, -6), 1);
    EXPECT_EQ(cursor.overlaps(26, 0, 40, 40), 0);

    // Unlike set_shape(0), this really takes the shape away, and moves are then ignored as they
    // were before the first shape.
    cursor.select_shape(0);
    EXPECT_EQ(cursor.shape, 0);
    cursor.move_to(50, 50);
    EXPECT_EQ(cursor.left, -6);
}

TEST_F(MouseCursorTest, CustomImageAndConfinement) {
    ScopedCwd cwd(dir.path());
    MouseCursor cursor;
    cursor.init(3);
    // Laid out like an image in the resource file: width 2 and height 1 as two bytes each, low
    // byte first, then the pixels 7 and 255.
    const u8 custom[] = {2, 0, 1, 0, 7, 255};
    cursor.set_custom_image(custom, 1, 0);
    cursor.set_shape(-1);
    EXPECT_EQ(cursor.shape, -1);
    EXPECT_EQ(cursor.image_pixels()[0], argb(7));
    EXPECT_EQ(cursor.image_pixels()[1], 0u);

    cursor.set_confine_rect(10, 10, 20, 20);
    cursor.set_confined(1);
    // Confinement clamps the hot spot, not the image's edges: (50, 5) becomes (20, 10).
    cursor.move_to(50, 5);
    EXPECT_EQ(cursor.mouse_x(), 20);
    EXPECT_EQ(cursor.mouse_y(), 10);
    cursor.move_to(12, 15);
    EXPECT_EQ(cursor.tracked.valid, 1);
    // The tracked rectangle spans the old and new places. The image went from 19..20 to 11..12
    // across and from row 10 to row 15, which gives left 11, right 20 and bottom 15.
    EXPECT_EQ(cursor.tracked.left, 11);
    EXPECT_EQ(cursor.tracked.right, 20);
    EXPECT_EQ(cursor.tracked.bottom, 15);

    cursor.slots[0].value = 1;
    cursor.slots[2].value = 3;
    cursor.rotate_slots();
    // Each value moves down one slot and the first wraps round to the last.
    EXPECT_EQ(cursor.slots[2].value, 1);
    EXPECT_EQ(cursor.slots[1].value, 3);

    cursor.deinit();
    EXPECT_EQ(cursor.initialised, 0);
    EXPECT_EQ(cursor.shape, 0);
    EXPECT_EQ(cursor.image, nullptr);
    cursor.init(1);
    cursor.set_shape(3);
    EXPECT_EQ(cursor.width, 3);
}

TEST_F(MouseCursorTest, DamagedResourcesAreFatal) {
    // Other tests of this binary leave service threads behind; a forked
    // child would report their memory as leaked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedCwd cwd(dir.path());
    const std::string palette = dir.file("RESOURCE/PAL_STD.RES");
    // Too short: 256 colours alone take 768 bytes.
    datagen::write_file(palette, std::string(8 + 700, '\0'));
    // The block runs in a child process, so the fatal exit does not end the test run; the pattern
    // is matched against the child's error output.
    EXPECT_EXIT(
        {
            MouseCursor c;
            c.init(1);
        },
        ::testing::ExitedWithCode(254), "PAL_STD.RES");
    // The good palette goes back first, so that the failures below can only come from the cursor
    // files.
    datagen::write_file(palette, datagen::pal_std_image(test_palette()));

    // An image wider than 32 pixels.
    std::vector<datagen::CursorShape> shapes = test_shapes();
    datagen::write_cursors(dir.file("RESOURCE"), shapes);
    std::string images = datagen::read_file(dir.file("RESOURCE/I_CURSOR.RES"));
    images[4] = 33;  // width of the first image
    datagen::write_file(dir.file("RESOURCE/I_CURSOR.RES"), images);
    EXPECT_EXIT(
        {
            MouseCursor c;
            c.init(1);
        },
        ::testing::ExitedWithCode(254), "I_CURSOR.RES.*cursor shape 1");

    // An image shorter than its size says.
    datagen::write_res_db(dir.file("RESOURCE/I_CURSOR.RES"), {std::string("\x02\x00\x02\x00\x01\x01", 6)});
    // The image just written claims 2 by 2 pixels but holds two bytes of them. The table is
    // rewritten to match its single entry, which leaves the image file as the one to blame.
    datagen::write_file(dir.file("RESOURCE/CURSOR.RES"),
                        datagen::cursor_table_image({shape("A", 0, 0, 2, 2, "abcd")}, {0}));
    EXPECT_EXIT(
        {
            MouseCursor c;
            c.init(1);
        },
        ::testing::ExitedWithCode(254), "I_CURSOR.RES");

    // A position past the end of the image file: the table holding it is
    // the damaged file.
    datagen::write_file(dir.file("RESOURCE/CURSOR.RES"),
                        datagen::cursor_table_image({shape("A", 0, 0, 2, 2, "abcd")}, {4000}));
    EXPECT_EXIT(
        {
            MouseCursor c;
            c.init(1);
        },
        ::testing::ExitedWithCode(254), "file RESOURCE.CURSOR\\.RES is damaged: cursor shape 1 .*4000");

    std::filesystem::remove(dir.file("RESOURCE/CURSOR.RES"));
    EXPECT_EXIT(
        {
            MouseCursor c;
            c.init(1);
        },
        ::testing::ExitedWithCode(254), "CURSOR.RES");
}

TEST(MouseCursorSample, TheSampleSetHasEightShapesThatFit) {
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / "../../..";
    TempDir dir;
    // Done before the change of directory, because root may be relative if __FILE__ is.
    datagen::sample_cursors((root / "data/src").string(), dir.path());
    ScopedCwd cwd(dir.path());
    MouseCursor cursor;
    cursor.init(2);
    ASSERT_EQ(cursor.shape_count, 8);
    for (int n = 1; n <= 8; ++n) {
        cursor.set_shape(n);
        EXPECT_EQ(cursor.shape, n);
        EXPECT_LE(cursor.width, 32);
        EXPECT_LE(cursor.height, 32);
        EXPECT_LT(cursor.hot_x, cursor.width);
        EXPECT_LT(cursor.hot_y, cursor.height);
        // The hot spot's pixel of every shape is drawn, so the pointer never points at nothing.
        EXPECT_NE(cursor.image_pixels()[cursor.hot_y * 32 + cursor.hot_x], 0u) << n;
    }
}

}  // namespace

namespace {

// The window system's cursor counter, left as it was.
int windows_cursor_count() {
    // ShowCursor returns the counter after its change, so the old value is one less; the second
    // call undoes the first.
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

class MouseCursorDeviceTest : public MouseCursorTest {
protected:
    void SetUp() override {
        MouseCursorTest::SetUp();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        plat::d3d_reset_hooks();
        // Counted before the device exists, so that TearDown finds any object still held after
        // shutdown.
        baseline = plat::d3d_live_objects();
        video_config.reset();
        video_config.windowed = 1;  // full screen needs a window; the tests have none
        ASSERT_TRUE(sys3d.init());
    }
    void TearDown() override {
        sys3d.shutdown();
        EXPECT_EQ(plat::d3d_live_objects(), baseline);
        cwd.reset();
    }

    std::unique_ptr<ScopedCwd> cwd;
    unsigned baseline = 0;
};

TEST_F(MouseCursorDeviceTest, ShapesBecomeTheDeviceCursor) {
    const int count_before = windows_cursor_count();
    {
        MouseCursor cursor;
        cursor.init(i32(sys3d.back_buffer_count()));
        EXPECT_GE(windows_cursor_count(), 0);  // windowed: the window system's pointer shows
        EXPECT_GT(cursor.show_balance, 0);

        cursor.set_shape(1);
        cursor.move_to(100, 100);
        plat::CursorState st;
        ASSERT_TRUE(plat::d3d_cursor_state(&st));
        EXPECT_TRUE(st.visible);
        // The device gets the full 32 by 32 image even though ARROW is 2 by 2.
        ASSERT_EQ(st.width, 32u);
        ASSERT_EQ(st.height, 32u);
        EXPECT_EQ(st.hot_x, 0u);
        EXPECT_EQ(st.pixels[0], argb(0));
        EXPECT_EQ(st.pixels[1], 0u);  // index 255 stays transparent
        EXPECT_EQ(st.pixels[32], argb(15));
        const int windowed_x = st.x;
        EXPECT_NE(windowed_x, 100);  // windowed: the window system places the pointer

        // Full screen: every move places the device cursor.
        sys3d.present_params.Windowed = FALSE;
        // Just the flag was switched, without a device reset, so move_to has to consult it on the
        // call itself.
        cursor.move_to(200, 150);
        ASSERT_TRUE(plat::d3d_cursor_state(&st));
        EXPECT_EQ(st.x, 200);
        EXPECT_EQ(st.y, 150);

        // Hidden: moves hide it and shape changes do not show it again.
        cursor.hidden = 1;
        cursor.move_to(210, 150);
        cursor.set_shape(2);
        ASSERT_TRUE(plat::d3d_cursor_state(&st));
        EXPECT_FALSE(st.visible);
        // The new shape and hot spot reach the device even while the cursor is hidden.
        EXPECT_EQ(st.hot_x, 16u);
        EXPECT_EQ(st.pixels[0], argb(9));
        cursor.hidden = 0;
        // Clearing hidden is not enough; the next move is what shows the cursor again.
        cursor.move_to(220, 150);
        ASSERT_TRUE(plat::d3d_cursor_state(&st));
        EXPECT_TRUE(st.visible);
        EXPECT_EQ(st.x, 220);
        sys3d.present_params.Windowed = TRUE;

        cursor.deinit();
        ASSERT_TRUE(plat::d3d_cursor_state(&st));
        EXPECT_FALSE(st.visible);
        EXPECT_EQ(windows_cursor_count(), count_before);
        EXPECT_EQ(cursor.surface, nullptr);
    }
    // Checked again once the cursor is out of scope: its end must not shift the counter a second
    // time after deinit.
    EXPECT_EQ(windows_cursor_count(), count_before);
}

}  // namespace
