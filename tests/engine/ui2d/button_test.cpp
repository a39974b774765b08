/*
 * Drives Button2D through its public calls and checks its rectangles, texts, state flags and
 * return codes. The fixture loads a small bitmap set from memory, puts the platform clock under
 * manual control and clears the global help record, so results depend on neither files nor real
 * time. A typical test creates a button, sets up mouse, key or controller state through
 * WidgetInput, then calls detect or disp and compares the outcome. Input reaches a button only
 * once it is created, visible, enabled and drawn, so the helper that builds one also marks it
 * drawn.
 */
#include "engine/ui2d/button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/help_system.h"
#include "engine/base/mem_file.h"
#include "engine/ui2d/bitmap_set.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/interface_set_writer.h"

namespace {

// Faces of 40 x 20 pixels, and a taller pressed face.
const std::vector<datagen::BitmapRow> kFaces = {
    {"btn_u", "BUTTONS", 0, 0, 39, 19, 0, 40, 20},
    {"btn_d", "BUTTONS", 40, 0, 79, 29, 0, 40, 30},
    {"btn_o", "BUTTONS", 80, 0, 119, 19, 0, 40, 20},
    {"btn_x", "BUTTONS", 120, 0, 159, 19, 0, 40, 20},
};

// Builds a bitmap cache image in a string and lets the set read it through a memory file, so no
// file on disk is needed. The string is a named local so that its bytes outlive the read.
void load_faces(BmpRes* res) {
    const std::string image = datagen::bitmap_cache_image(kFaces);
    FileMem mem;
    mem.open_mem(image.data(), i32(image.size()), true, false);
    res->read_cache(&mem);
}

// Members are destroyed in reverse order, so the button goes before the set that its `set` pointer
// refers to. Keep `faces` declared ahead of `b`.
class Button2DTest : public testing::Test {
protected:
    void SetUp() override {
        load_faces(&faces);
        plat::use_virtual_clock(true);
        // A fixed, non-zero start lets tests state times as absolute milliseconds.
        plat::set_virtual_time(1000);
        clear_help();
    }
    void TearDown() override {
        clear_help();
        plat::use_virtual_clock(false);
    }
    // The help record is global and would carry over between tests. A zero first character is
    // enough to empty the strings, but the area is compared with memcmp, so its whole array is
    // cleared.
    static void clear_help() {
        help_system.code[0] = 0;
        help_system.custom_title[0] = 0;
        help_system.custom_text[0] = 0;
        std::memset(help_system.area, 0, sizeof help_system.area);
    }
    // A created, drawn button at (100, 100)-(139, 119).
    void make(u8 release_mode) {
        // A failed ASSERT in this helper returns from the helper alone; the calling test runs on.
        ASSERT_TRUE(b.create(100, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {.release_mode = release_mode}));
        // Stands in for a disp call: detect ignores a button that has not been drawn.
        b.drawn = 1;
    }
    // The defaults mean no shortcut characters, no controller button (255), left button only, no
    // keeping down and no repeat.
    i32 detect(i32 c1 = 0, i32 c2 = 0, i32 controller = 255, u8 right = 0, u8 keep = 0, i32 repeat = 0) {
        return b.detect(c1, c2, controller, right, keep, repeat);
    }
    static void at(u32 ms) { plat::set_virtual_time(ms); }

    WidgetInput input;
    BmpRes faces;
    Button2D b;
};

TEST_F(Button2DTest, CreateTakesItsSizeFromAFace) {
    // Set before create to show that creation leaves the id alone.
    b.id = 7;
    ASSERT_TRUE(b.create(10, 20, &faces, "btn_u", "btn_d", "btn_o", "btn_x",
                         {.release_mode = 1, .scale = 1, .width = 99, .height = 99}));
    EXPECT_EQ(b.created, 1);
    EXPECT_EQ(b.id, 7);
    // Right and bottom are inclusive: 10 + 40 - 1 = 49 and 20 + 20 - 1 = 39. The 99 x 99 in the
    // options is ignored because box is not set.
    const i16 rect[4] = {10, 20, 49, 39};
    EXPECT_EQ(0, std::memcmp(b.draw_rect, rect, sizeof rect));
    EXPECT_EQ(0, std::memcmp(b.hit_rect, rect, sizeof rect));
    EXPECT_STREQ(b.faces[Button2D::OVER].name, "btn_o");
    EXPECT_EQ(b.help_kind, 1);
    // The default help key is the name of the pressed face, not the normal one.
    EXPECT_STREQ(b.help_key, "btn_d");
    EXPECT_STREQ(b.click_sound, "I_BUTTON");

    // Without a normal face the pressed one gives the size.
    Button2D pressed_only;
    ASSERT_TRUE(pressed_only.create(0, 0, &faces, nullptr, "btn_d", nullptr, "toolongname", {.scale = 1}));
    EXPECT_EQ(pressed_only.draw_rect[2], 39);
    EXPECT_EQ(pressed_only.draw_rect[3], 29);
    EXPECT_STREQ(pressed_only.faces[Button2D::DISABLED].name, "");  // longer than 8: left empty

    // A box button takes the size it is given.
    Button2D boxed;
    // With box set, a face name that the set lacks does not fail creation. The edges are 5 + 30 -
    // 1 = 34 and 6 + 12 - 1 = 17.
    ASSERT_TRUE(boxed.create(5, 6, &faces, "nothere", nullptr, nullptr, nullptr,
                             {.scale = 1, .box = 1, .width = 30, .height = 12}));
    EXPECT_EQ(boxed.draw_rect[2], 34);
    EXPECT_EQ(boxed.draw_rect[3], 17);
}

TEST_F(Button2DTest, CreateFailsWithoutASetOrItsSizeFace) {
    Button2D none;
    EXPECT_FALSE(none.create(0, 0, nullptr, "btn_u", nullptr, nullptr, nullptr, {.scale = 1}));
    EXPECT_EQ(none.created, 0);

    // The named normal face is missing: the other faces do not stand in.
    Button2D missing;
    EXPECT_FALSE(missing.create(0, 0, &faces, "gone", "btn_d", "btn_o", "btn_x", {.scale = 1}));
    EXPECT_EQ(missing.created, 0);
    // A failed create can still leave the set pointer filled, so `created` is what tells whether
    // the button is usable.
    EXPECT_EQ(missing.set, &faces);
    EXPECT_FALSE(missing.create(0, 0, &faces, nullptr, nullptr, nullptr, nullptr, {.scale = 1}));

    // Setters do nothing before creation; the hit area works on any button.
    missing.set_face(0, "btn_u", 0xFF00FF00, {1, 2, 3});
    missing.set_help_text("Title", "Text");
    // The unary plus hands the macro a value instead of a reference to the field.
    EXPECT_EQ(+missing.faces[0].colour, 0u);
    EXPECT_EQ(missing.help_kind, 0);
    missing.set_hit_rect(1, 2, 3, 4, 0);
    EXPECT_EQ(missing.hit_rect[3], 4);
}

TEST_F(Button2DTest, SettersKeepOrCutTextsOverTheirLimits) {
    make(0);
    // A name over 8 characters is refused whole, yet the colour and modes of the same call are
    // still taken.
    b.set_face(Button2D::OVER, "longer_than8", 0x80FFFFFF, {1, 2, 3});
    EXPECT_STREQ(b.faces[Button2D::OVER].name, "btn_o");
    EXPECT_EQ(+b.faces[Button2D::OVER].colour, 0x80FFFFFFu);
    EXPECT_EQ(+b.faces[Button2D::OVER].mode_c, 3);
    b.set_face(Button2D::OVER, "btn_u", 0);
    EXPECT_STREQ(b.faces[Button2D::OVER].name, "btn_u");

    // Sound names hold up to 32 characters; a longer one is refused and the old one stays.
    b.set_click_sound(std::string(33, 's').c_str());
    EXPECT_STREQ(b.click_sound, "I_BUTTON");
    b.set_click_sound(std::string(32, 's').c_str());
    EXPECT_EQ(std::strlen(b.click_sound), 32u);

    b.set_help_bitmap("too_long_key");
    EXPECT_STREQ(b.help_key, "btn_d");
    // Help texts are cut to 80 and 200 characters instead of being refused.
    b.set_help_text(std::string(90, 't').c_str(), std::string(250, 'x').c_str());
    EXPECT_EQ(b.help_kind, 2);
    EXPECT_EQ(std::strlen(b.help_title), 80u);
    EXPECT_EQ(std::strlen(b.help_text), 200u);
    // A null title keeps the title already stored while the text is replaced.
    b.set_help_text(nullptr, "y");
    EXPECT_EQ(std::strlen(b.help_title), 80u);
    EXPECT_STREQ(b.help_text, "y");

    b.set_caption("OK", nullptr, {.colour = 0xFF000000, .modes = {1, 2, 0}, .down_dx = 1, .down_dy = 1});
    // 257 characters are too many, so the caption stays "OK", but the colour and pressed offsets
    // of this call take effect.
    b.set_caption(std::string(257, 'c').c_str(), nullptr, {.colour = 0xFFFFFFFF, .down_dx = 2, .down_dy = 3});
    EXPECT_STREQ(b.caption, "OK");
    EXPECT_EQ(b.caption_colour, 0xFFFFFFFFu);
    EXPECT_EQ(b.caption_dy, 3);

    b.deinit();
    EXPECT_EQ(b.created, 0);
    EXPECT_EQ(b.set, nullptr);
    b.set_caption("later", nullptr, {});
    EXPECT_STREQ(b.caption, "OK");
}

TEST_F(Button2DTest, MoveAndHitAreas) {
    make(0);
    b.set_hit_rect(5, 5, 10, 10, 1);  // relative to the draw rectangle
    const i16 hit[4] = {105, 105, 110, 110};
    EXPECT_EQ(0, std::memcmp(b.hit_rect, hit, sizeof hit));

    // -1 for right and bottom keeps the size, and the final 1 makes the move relative. The hit
    // rectangle starts at 105 + 10 = 115 and ends at 115 + 39 = 154.
    b.move(10, -20, -1, -1, 1);
    const i16 draw1[4] = {110, 80, 149, 99};
    const i16 hit1[4] = {115, 85, 154, 104};  // the hit rectangle takes the draw size
    EXPECT_EQ(0, std::memcmp(b.draw_rect, draw1, sizeof draw1));
    EXPECT_EQ(0, std::memcmp(b.hit_rect, hit1, sizeof hit1));

    // Here the edges shift by their own amounts: draw right 149 + 5 = 154, hit bottom 104 + 6 =
    // 110.
    b.move(1, 1, 5, 6, 1);  // given right and bottom move both rectangles' edges
    EXPECT_EQ(b.draw_rect[2], 154);
    EXPECT_EQ(b.hit_rect[3], 110);

    // A final 0 makes the position absolute. The draw rectangle ran from 111 to 154, so the kept
    // width puts its right edge at 43, while the bottom is taken as given.
    b.move(0, 0, -1, 50, 0);
    const i16 draw2[4] = {0, 0, 43, 50};
    EXPECT_EQ(0, std::memcmp(b.draw_rect, draw2, sizeof draw2));
    EXPECT_EQ(0, std::memcmp(b.hit_rect, draw2, sizeof draw2));

    // A relative move carries the three points along: (40, 0) moved by (10, 5) becomes (50, 5).
    b.set_hit_shape(0, 0, 40, 0, 0, 20, 1);
    b.move(10, 5, -1, -1, 1);
    const i16 shape[6] = {10, 5, 50, 5, 10, 25};
    EXPECT_EQ(b.hit_kind, 1);
    EXPECT_EQ(0, std::memcmp(b.hit_shape, shape, sizeof shape));
    EXPECT_EQ(b.draw_rect[0], 10);
    EXPECT_EQ(b.draw_rect[2], 53);
}

TEST_F(Button2DTest, ReleaseModeClicksOnReleaseInside) {
    make(1);
    input.press(0, 120, 110);
    EXPECT_EQ(detect(), 0);
    EXPECT_EQ(b.down, 1);
    EXPECT_EQ(b.activation, Button2D::BY_LEFT);
    input.mouse(300, 300);
    input.idle();
    EXPECT_EQ(detect(), 0);  // held outside: still down
    EXPECT_EQ(b.down, 1);
    // (139, 119) is the last pixel inside, since the edges are inclusive; x = 140 below is already
    // outside.
    input.release(0, 139, 119);
    EXPECT_EQ(detect(), 1);
    EXPECT_EQ(b.down, 0);

    // Released outside, or the button let go without a release event: cancelled.
    input.press(0, 120, 110);
    EXPECT_EQ(detect(), 0);
    input.release(0, 140, 110);
    EXPECT_EQ(detect(), 0);
    EXPECT_EQ(b.down, 0);
    input.press(0, 120, 110);
    EXPECT_EQ(detect(), 0);
    input.let_go(0);
    EXPECT_EQ(detect(), 0);
    EXPECT_EQ(b.down, 0);
}

TEST_F(Button2DTest, HeldInsideRepeatsAfter500MsThenEvery100) {
    make(1);
    at(1000);
    input.press(0, 120, 110);
    EXPECT_EQ(detect(0, 0, 255, 0, 0, 1), 0);
    input.idle();
    struct Step {
        u32 ms;
        i32 result;
    };
    // The 100 ms count from the last repeat reported, not from a fixed grid: a late poll at 1750
    // repeats, so 1800 is too early and 1850 is due.
    const Step steps[] = {{1100, 0}, {1499, 0}, {1500, -1}, {1599, 0}, {1600, -1}, {1750, -1}, {1800, 0}, {1850, -1}};
    for (const Step& s : steps) {
        at(s.ms);
        EXPECT_EQ(detect(0, 0, 255, 0, 0, 1), s.result) << s.ms;
    }
    // Repeats do not use up the click: the release still returns 1.
    input.release(0, 120, 110);
    EXPECT_EQ(detect(0, 0, 255, 0, 0, 1), 1);

    // The right button, when allowed, repeats with twice the value.
    at(5000);
    input.press(1, 120, 110);
    EXPECT_EQ(detect(0, 0, 255, 1, 0, 3), 0);
    EXPECT_EQ(b.activation, Button2D::BY_RIGHT);
    input.idle();
    at(5500);
    // Repeats are negative to tell them from clicks: the repeat value 3, doubled for the right
    // button, gives -6.
    EXPECT_EQ(detect(0, 0, 255, 1, 0, 3), -6);
    input.release(1, 120, 110);
    EXPECT_EQ(detect(0, 0, 255, 1, 0, 3), 2);
}

TEST_F(Button2DTest, PressModeClicksOnThePressAndTogglesDown) {
    make(0);
    input.press(0, 100, 100);
    EXPECT_EQ(detect(), 1);
    EXPECT_EQ(b.down, 1);
    // The same press is still the current input, so a second detect counts it again and flips
    // `down` back.
    EXPECT_EQ(detect(), 1);
    EXPECT_EQ(b.down, 0);
    EXPECT_EQ(detect(0, 0, 255, 0, 1), 1);  // keep down
    EXPECT_EQ(detect(0, 0, 255, 0, 1), 1);
    EXPECT_EQ(b.down, 1);

    input.press(0, 99, 100);
    EXPECT_EQ(detect(), 0);
    input.press(1, 110, 110);
    EXPECT_EQ(detect(), 0);  // right button not allowed
    EXPECT_EQ(detect(0, 0, 255, 1), 2);
    input.release(0, 110, 110);
    EXPECT_EQ(detect(), 0);
}

TEST_F(Button2DTest, ShortcutCharactersAndControllerButtons) {
    make(0);
    struct Case {
        i32 typed, c1, c2, own, result;
    };
    // The typed character is matched in upper case, so shortcuts must be given in upper case:
    // typed 'a' matches 'A' but not 'a'. A shortcut of 0 matches nothing.
    const Case cases[] = {
        {'a', 'A', 0, 0, 3}, {'A', 0, 'A', 0, 3}, {'a', 'a', 0, 0, 0}, {13, 13, 0, 0, 3},
        {27, 13, 0, 0, 0},   {'q', 0, 0, 'Q', 3}, {'x', 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        b.shortcut = u16(c.own);
        input.key(c.typed);
        EXPECT_EQ(detect(c.c1, c.c2), c.result) << c.typed << " " << c.c1;
    }
    b.shortcut = 0;

    input.idle();
    input.controller_button(2, true);
    EXPECT_EQ(detect(0, 0, 255), 0);  // 255: no controller button
    EXPECT_EQ(detect(0, 0, 3), 0);
    EXPECT_EQ(detect(0, 0, 2), 4);
    input.controller_button(2, false);

    // Release mode: the key or controller button letting go clicks.
    make(1);
    input.key('s');
    EXPECT_EQ(detect('S'), 0);
    // Activation keeps the character as typed, not the upper-case shortcut it matched.
    EXPECT_EQ(b.activation, 's');
    input.idle();
    EXPECT_EQ(detect('S'), 0);  // still held
    input.key_up();
    EXPECT_EQ(detect('S'), 3);

    input.controller_button(5, true);
    EXPECT_EQ(detect(0, 0, 5), 0);
    EXPECT_EQ(b.activation, Button2D::BY_CONTROLLER);
    EXPECT_EQ(detect(0, 0, 5), 0);
    input.controller_button(5, false);
    EXPECT_EQ(detect(0, 0, 5), 4);
}

TEST_F(Button2DTest, InputNeedsCreatedVisibleEnabledAndDrawn) {
    make(0);
    // This one press stays current through the whole test, so only the button's own flags decide
    // each result.
    input.press(0, 110, 110);
    b.drawn = 0;
    EXPECT_EQ(detect(), 0);
    b.drawn = 1;
    b.enabled = 0;
    EXPECT_EQ(detect(), 0);
    b.enabled = 1;

    b.visible = 0;
    // Drawing an invisible button clears `drawn`, which keeps it from taking input until it is
    // drawn again.
    EXPECT_FALSE(b.disp(7));
    EXPECT_EQ(b.drawn, 0);
    b.visible = 1;
    EXPECT_EQ(detect(), 0);  // visible again but not drawn since

    EXPECT_TRUE(b.disp(1));
    EXPECT_EQ(b.drawn, 1);
    EXPECT_EQ(detect(), 1);

    b.deinit();
    EXPECT_EQ(detect(), 0);
    EXPECT_FALSE(b.disp(1));
}

TEST_F(Button2DTest, DispPicksTheFaceAndSkipsTheLinesPass) {
    make(0);
    b.drawn = 0;
    EXPECT_FALSE(b.disp(2));  // the lines pass draws nothing
    EXPECT_EQ(b.drawn, 0);
    EXPECT_TRUE(b.disp(4));  // the text pass counts as drawn
    EXPECT_EQ(b.drawn, 1);

    // A state without a face draws nothing and keeps the flag as it was.
    Button2D plain;
    ASSERT_TRUE(plain.create(0, 0, &faces, "btn_u", nullptr, nullptr, nullptr, {.enabled = 0}));
    // 7 asks for the passes 1, 2 and 4 together.
    EXPECT_FALSE(plain.disp(7));  // disabled: face 3 has no name
    EXPECT_EQ(plain.drawn, 0);
    plain.enabled = 1;
    input.mouse(10, 10);
    EXPECT_FALSE(plain.disp(7));  // under the mouse: no mouse-over face
    EXPECT_EQ(plain.drawn, 0);
    input.mouse(300, 300);
    EXPECT_TRUE(plain.disp(7));
    EXPECT_EQ(plain.drawn, 1);
    plain.down = 1;  // no pressed face: nothing drawn, the flag stays
    EXPECT_FALSE(plain.disp(1));
    EXPECT_EQ(plain.drawn, 1);
}

TEST_F(Button2DTest, DrawCallbackReplacesTheFaces) {
    // Static, because a lambda without captures can still reach static locals.
    static i32 seen_pass;
    static bool answer;
    auto draw = [](Button2D*, i32 pass) {
        seen_pass = pass;
        return answer;
    };
    ASSERT_TRUE(b.create_custom(0, 0, 9, 9, draw, {}));
    EXPECT_EQ(b.set, nullptr);
    answer = false;
    EXPECT_FALSE(b.disp(2));
    EXPECT_EQ(seen_pass, 2);
    EXPECT_EQ(b.drawn, 0);
    answer = true;
    EXPECT_TRUE(b.disp(2));  // the callback draws in every pass
    EXPECT_EQ(b.drawn, 1);
    input.press(0, 9, 9);
    EXPECT_EQ(detect(), 1);
}

TEST_F(Button2DTest, DispRegistersTheHelpOfItsState) {
    make(0);
    input.mouse(120, 110);
    b.disp(1);
    EXPECT_STREQ(help_system.code, "btn_d");
    // A rectangle fills the first four values and leaves the last two at -1; a hit shape uses all
    // six for its three points.
    const i16 area[6] = {100, 100, 139, 119, -1, -1};
    EXPECT_EQ(0, std::memcmp(help_system.area, area, sizeof area));

    clear_help();
    input.mouse(300, 300);
    b.disp(1);
    EXPECT_STREQ(help_system.code, "");  // the mouse is elsewhere

    clear_help();
    input.mouse(120, 110);
    b.enabled = 0;
    b.set_disabled_help_text("Locked", "Build a kitchen first.");
    b.disp(4);
    EXPECT_STREQ(help_system.custom_title, "Locked");
    EXPECT_STREQ(help_system.custom_text, "Build a kitchen first.");

    // A hit shape registers its three points.
    clear_help();
    b.enabled = 1;
    b.set_hit_shape(0, 0, 39, 0, 0, 19, 1);
    input.mouse(101, 101);
    b.disp(1);
    const i16 shape[6] = {100, 100, 139, 100, 100, 119};
    EXPECT_EQ(0, std::memcmp(help_system.area, shape, sizeof shape));
}

TEST_F(Button2DTest, HitShapeAndScaling) {
    make(0);
    b.set_hit_shape(0, 0, 39, 0, 0, 19, 1);  // the upper-left half
    input.press(0, 102, 102);
    EXPECT_EQ(detect(), 1);
    input.press(0, 137, 117);  // inside the rectangle, outside the triangle
    EXPECT_EQ(detect(), 0);

    // In 800 x 600 a scaled button's hit rectangle grows by 1.25.
    make(0);
    b.scale = 1;
    select_display_mode(1);
    // Scaling keeps the edges inclusive: (139 + 1) * 1.25 - 1 = 174 and (119 + 1) * 1.25 - 1 =
    // 149.
    input.press(0, 174, 149);  // (100, 100, 139, 119) -> (125, 125, 174, 149)
    EXPECT_EQ(detect(), 1);
    input.press(0, 175, 149);
    EXPECT_EQ(detect(), 0);
}

TEST_F(Button2DTest, DoubleClick) {
    make(0);
    // The last argument of press is the click count; a single click is not reported even with the
    // right button allowed.
    input.press(0, 110, 110, 1);
    EXPECT_EQ(b.detect_double_click(1), 0);
    input.press(0, 110, 110, 2);
    EXPECT_EQ(b.detect_double_click(0), 1);
    EXPECT_EQ(b.down, 1);
    input.press(1, 110, 110, 2);
    EXPECT_EQ(b.detect_double_click(0), 0);
    EXPECT_EQ(b.detect_double_click(1), 2);
    EXPECT_EQ(b.activation, Button2D::BY_RIGHT);
}

}  // namespace
