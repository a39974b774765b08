#include "engine/ui2d/text_box.h"
#include "engine/ui2d/text_box_multi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/base/async_file.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "platform/clock.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr u32 kBoxInk = 0xFF203040u;

// A line of the batch as draw_line leaves it: its end point, then the line.
struct CanvasLine {
    int x1, y1, x2, y2;
    u32 colour;
};

// The batch holds nothing but lines (the caret pass draws no quads).
std::vector<CanvasLine> canvas_lines() {
    std::vector<CanvasLine> out;
    const Plane* plane = canvas.batch();
    const CanvasVertex* v = canvas_vertices();
    const float hw = float(current_display_mode.width) / 2.0f, hh = float(current_display_mode.height) / 2.0f;
    for (int i = 0; i + 2 < plane->vertex_count; i += 3)
        out.push_back(
            {int(v[i + 1].x + hw), int(v[i + 1].y + hh), int(v[i + 2].x + hw), int(v[i + 2].y + hh), v[i + 1].colour});
    return out;
}

class TextBoxTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        input = std::make_unique<WidgetInput>();  // also selects 640 x 480
        game_config.texture_quality = 1;
        // 'A'..'E' are solid 4 x 4 glyphs; with a spacing of 1 the first n
        // characters measure 5n - 1 pixels.
        datagen::GlyphSet glyphs;
        glyphs.width = glyphs.height = 4;
        for (int c = 'A'; c <= 'E'; ++c) glyphs.shapes[c] = {"####", "####", "####", "####"};
        glyphs.shapes['1'] = glyphs.shapes['A'];  // the digit width: a space is 4 wide too
        // Cells of 5 x 5 keep the shapes at their own size.
        const datagen::FontLayout layout = {5, 5, 16, 32, 127, 1};
        tmp.write("TEXTURE/INTERFACE/BOXFONT.TGA",
                  datagen::tga_file(datagen::font_image(layout, glyphs, datagen::FONT_PLAIN), 32, false));
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        ASSERT_TRUE(font.init({"boxfont", 5, 5, 16, 32, 127, 1, 1, 0}));
        ASSERT_EQ(font.font_height, 5);
        ASSERT_EQ(font.text_width("AAA", -1, 0, 0, 1.0f), 14);
        ASSERT_EQ(font.text_width("A A", -1, 0, 0, 1.0f), 14);
        ASSERT_EQ(font.line_height, 4);
        plat::use_virtual_clock(true);
        plat::set_virtual_time(plat::VIRTUAL_CLOCK_START);
        saved_delay = input_device.repeat_delay;
        saved_interval = input_device.repeat_interval;
        input_device.repeat_delay = 500;
        input_device.repeat_interval = 100;
        input->mouse(600, 400);
    }
    void TearDown() override {
        box.free();
        multi.free();
        text_box_focus = nullptr;
        text_box_multi_focus = nullptr;
        input_device.held_key = 0;
        input_device.modifiers = 0;
        input_device.repeat_delay = saved_delay;
        input_device.repeat_interval = saved_interval;
        plat::use_virtual_clock(false);
        font.free();
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        input.reset();
        DeviceTest::TearDown();
    }

    // The box 100..129 (30 pixels: six characters fit) at y 50, left aligned.
    void make(const char* text, i16 max_length = 10, u8 alignment = 1, u8 scale = 0) {
        box.create(100, 50, 129, text, max_length, &font,
                   {.colour = kBoxInk, .modes = {1, 2, 0}, .alignment = alignment, .scale = scale});
    }
    void make_focused(const char* text, i32 caret, i32 anchor, i16 max_length = 10) {
        make(text, max_length);
        box.set_focus();
        box.caret = u16(caret);
        box.anchor = u16(anchor);
    }
    i32 type(i32 key, u16 modifiers = 0, u8 escape_clears = 1) {
        input->key(key, modifiers);
        return box.detect(escape_clears);
    }

    std::unique_ptr<WidgetInput> input;
    Font2D font;
    TextBox2D box;
    TextBox2DMulti multi;
    i32 saved_delay = 0, saved_interval = 0;
};

TEST_F(TextBoxTest, SetTextKeepsTheMaximumLengthAndTheBoxWidth) {
    struct Case {
        const char* text;
        i16 max_length;
        const char* kept;
    };
    const Case cases[] = {
        {"ABCD", 10, "ABCD"}, {"ABCDEABCDEAB", 10, "ABCDEA"},  // cut to 10, then to the six that fit in 30 pixels
        {"ABCDE", 3, "ABC"},  {nullptr, 10, ""},
        {"AB", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        make(c.text, c.max_length);
        EXPECT_STREQ(box.text, c.kept);
    }
    // A shorter text pulls the caret and anchor back inside it.
    make("ABCDE");
    box.caret = 5;
    box.anchor = 4;
    box.set_text("AB");
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.anchor, 2);
    box.select_all();
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.anchor, 0);
    box.clear();
    EXPECT_STREQ(box.text, "");
    EXPECT_EQ(box.caret, 0);
}

TEST_F(TextBoxTest, CreateAlignedPlacesTheBoxInTheBand) {
    struct Case {
        u8 alignment;
        i16 top;
        u8 text_alignment;
    };
    // Band 40..59 and a font 5 high.
    const Case cases[] = {{16 | 1, 40, 1}, {32 | 2, 40 + (59 - 40 - 5 + 1) / 2, 2}, {48 | 3, 55, 3}, {64 | 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        box.create_aligned(100, 40, 129, 59, "AB", 10, &font, {.colour = kBoxInk, .alignment = c.alignment});
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.alignment, c.text_alignment);
    }
}

TEST_F(TextBoxTest, FocusIsOneGlobalThatAnyBoxCanDrop) {
    TextBox2D other;
    make("AB");
    other.create(0, 0, 50, "C", 5, &font, {.colour = kBoxInk});
    box.set_focus();
    EXPECT_EQ(text_box_focus, &box);
    other.set_focus();
    EXPECT_EQ(text_box_focus, &other);
    EXPECT_EQ(box.focus, 1);  // the old holder keeps its flag
    box.kill_focus();
    EXPECT_EQ(text_box_focus, nullptr);
    EXPECT_EQ(box.focus, 0);
    other.set_focus();
    make("AB");  // creating drops the focus
    EXPECT_EQ(text_box_focus, nullptr);
    other.free();
}

TEST_F(TextBoxTest, KeysEditTheTextAroundCaretAndSelection) {
    constexpr u16 kShift = InputDevice::LEFT_SHIFT;
    struct Case {
        const char* text;
        i32 caret, anchor;
        i16 max_length;
        i32 key;
        u16 modifiers;
        const char* after;
        i32 caret_after, anchor_after, result;
    };
    const Case cases[] = {
        {"AA", 1, 1, 10, 'B', 0, "ABA", 2, 2, 'B'},
        {"ABCD", 2, 4, 10, 'E', 0, "ABE", 3, 3, 'E'},       // replaces the selection
        {"AAA", 3, 3, 3, 'B', 0, "AAA", 3, 3, 'B'},         // full box
        {"ABC", 0, 3, 3, 'D', 0, "D", 1, 1, 'D'},           // full, but the selection makes room
        {"AAAAAA", 6, 6, 10, 'A', 0, "AAAAAA", 6, 6, 'A'},  // would not fit the width: undone
        {"ABC", 0, 0, 10, 8, 0, "ABC", 0, 0, 8},            // Backspace at the start
        {"ABC", 2, 2, 10, 8, 0, "AC", 1, 1, 8},
        {"ABC", 2, 0, 10, 8, 0, "C", 0, 0, 8},
        {"ABC", 1, 1, 10, 0x5300, 0, "AC", 1, 1, 0x5300},  // Delete
        {"ABC", 3, 3, 10, 0x5300, 0, "ABC", 3, 3, 0x5300},
        {"ABC", 3, 1, 10, 0x5300, 0, "A", 1, 1, 0x5300},
        {"ABC", 0, 0, 10, 0x4B00, 0, "ABC", 0, 0, 0x4B00},  // Left at the start
        {"ABC", 2, 2, 10, 0x4B00, 0, "ABC", 1, 1, 0x4B00},
        {"ABC", 3, 3, 10, 0x4D00, 0, "ABC", 3, 3, 0x4D00},  // Right at the end
        {"ABC", 1, 1, 10, 0x4D00, kShift, "ABC", 2, 1, 0x4D00},
        {"ABC", 2, 2, 10, 0x4700, kShift, "ABC", 0, 2, 0x4700},
        {"ABC", 1, 3, 10, 0x4F00, 0, "ABC", 3, 3, 0x4F00},
        {"ABC", 1, 1, 10, 27, 0, "", 0, 0, 27},
        {"ABC", 1, 1, 10, 0x3B00, 0, "ABC", 1, 1, 0},  // F1 is not ours
        {"ABC", 1, 1, 10, 127, 0, "ABC", 1, 1, 0},     // DEL is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " caret " << c.caret << " anchor " << c.anchor << " key "
                                        << c.key);
        make_focused(c.text, c.caret, c.anchor, c.max_length);
        EXPECT_EQ(type(c.key, c.modifiers), c.result);
        EXPECT_STREQ(box.text, c.after);
        EXPECT_EQ(box.caret, c.caret_after);
        EXPECT_EQ(box.anchor, c.anchor_after);
    }
}

TEST_F(TextBoxTest, EscapeEnterAndTheFocusRule) {
    make_focused("ABC", 3, 3);
    EXPECT_EQ(type(27, 0, 0), 27);  // without the flag Escape keeps the text
    EXPECT_STREQ(box.text, "ABC");
    EXPECT_EQ(type(13), 13);
    EXPECT_EQ(box.focus, 0);
    EXPECT_EQ(text_box_focus, nullptr);
    // Without the focus keys go past the box.
    EXPECT_EQ(type('A'), 0);
    EXPECT_STREQ(box.text, "ABC");
    box.set_focus();
    box.enabled = 0;
    EXPECT_EQ(type('A'), 0);
    box.enabled = 1;
    box.visible = 0;
    EXPECT_EQ(type('A'), 0);
    EXPECT_STREQ(box.text, "ABC");
}

TEST_F(TextBoxTest, ShiftLeftTwiceSelectsTheLastTwoAndTypingReplacesThem) {
    make_focused("ABCD", 4, 4);
    type(0x4B00, InputDevice::RIGHT_SHIFT);
    type(0x4B00, InputDevice::RIGHT_SHIFT);
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.anchor, 4);
    type('E');
    EXPECT_STREQ(box.text, "ABE");
    EXPECT_EQ(box.caret, 3);
    EXPECT_EQ(box.anchor, 3);
}

TEST_F(TextBoxTest, HeldKeyRepeatsOncePerRepeatStep) {
    make_focused("", 0, 0);
    type('A');
    input_device.held_key = 30;
    input_device.held_since = misc.get_time_ms();
    input->idle();
    struct Step {
        u32 advance;
        const char* text;
    };
    // Repeats start after the 500 ms delay and come every 100 ms; a late
    // tick applies one repeat and the next tick the next one.
    const Step steps[] = {{100, "A"},    {400, "AA"},  {0, "AA"},     {99, "AA"},   {1, "AAA"},
                          {300, "AAAA"}, {0, "AAAAA"}, {0, "AAAAAA"}, {0, "AAAAAA"}};
    for (const Step& s : steps) {
        plat::advance_virtual_clock(s.advance);
        box.detect(1);
        EXPECT_STREQ(box.text, s.text) << "at " << misc.get_time_ms() - input_device.held_since;
    }
    // A new key event starts counting again.
    box.clear();
    type('B');
    input_device.held_since = misc.get_time_ms();
    input->idle();
    plat::advance_virtual_clock(500);
    box.detect(1);
    EXPECT_STREQ(box.text, "BB");
    // A held Shift holds the selection while an arrow repeats.
    input->key(0x4B00);
    input_device.modifiers = InputDevice::LEFT_SHIFT;
    box.detect(1);
    input_device.held_since = misc.get_time_ms();
    input->idle();
    plat::advance_virtual_clock(500);
    box.detect(1);
    EXPECT_EQ(box.caret, 0);
    EXPECT_EQ(box.anchor, 1);
}

TEST_F(TextBoxTest, CharXFollowsTheAlignment) {
    struct Case {
        u8 alignment;
        i32 x0, x2;  // char_x(0), char_x(2) for "AB" (9 pixels) in 100..129
    };
    const Case cases[] = {{1, 100, 109}, {2, 110, 119}, {3, 120, 129}, {0, -1, -1}, {4, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        make("AB", 10, c.alignment);
        EXPECT_EQ(box.char_x(0), c.x0);
        EXPECT_EQ(box.char_x(2), c.x2);
    }
    // Scaled 1.25: the box is 125..161 and "AB" measures 2 x 5 + 1 pixels.
    select_display_mode(1);
    make("AB", 10, 1, 1);
    EXPECT_EQ(box.char_x(0), 125);
    EXPECT_EQ(box.char_x(1), 130);
    EXPECT_EQ(box.char_x(2), 136);
}

TEST_F(TextBoxTest, CaretFromXTakesTheLastCharacterStartAtOrLeftOfX) {
    // "ABCD" left aligned: characters 1..4 start at 104, 109, 114, 119.
    make("ABCD");
    struct Case {
        i32 x, caret;
    };
    const Case cases[] = {{50, 0}, {103, 0}, {104, 1}, {108, 1}, {109, 2}, {118, 3}, {119, 4}, {400, 4}};
    for (const Case& c : cases) {
        box.caret_from_x(c.x);
        EXPECT_EQ(box.caret, c.caret) << c.x;
    }
}

TEST_F(TextBoxTest, ClickTakesTheFocusWithoutStartingASelection) {
    make("ABCD");
    input->press(0, 111, 51);
    EXPECT_EQ(box.detect(1), 1);
    EXPECT_EQ(text_box_focus, &box);
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.anchor, 2);
    EXPECT_EQ(box.mouse_selecting, 0);
    // Dragging on without a new press moves nothing.
    input->idle();
    input->mouse(125, 51);
    EXPECT_EQ(box.detect(1), 0);
    EXPECT_EQ(box.caret, 2);

    // A press outside the box (below its bottom 54) is not taken.
    box.kill_focus();
    input->press(0, 111, 55);
    EXPECT_EQ(box.detect(1), 0);
    EXPECT_EQ(box.focus, 0);
    input->press(1, 111, 51);
    EXPECT_EQ(box.detect(1), 0);
}

TEST_F(TextBoxTest, PressInTheFocusedBoxSelectsByDraggingAndDoubleClickSelectsAll) {
    make_focused("ABCD", 0, 0);
    input->press(0, 105, 52);
    EXPECT_EQ(box.detect(1), 1);
    EXPECT_EQ(box.caret, 1);
    EXPECT_EQ(box.anchor, 1);
    EXPECT_EQ(box.mouse_selecting, 1);
    input->idle();
    input->mouse(400, 10);  // the caret follows the mouse even outside the box
    EXPECT_EQ(box.detect(1), 1);
    EXPECT_EQ(box.caret, 4);
    EXPECT_EQ(box.anchor, 1);
    input->release(0, 400, 10);
    EXPECT_EQ(box.detect(1), 0);
    EXPECT_EQ(box.mouse_selecting, 0);
    EXPECT_EQ(box.caret, 4);

    input->press(0, 105, 52, 2);
    EXPECT_EQ(box.detect(1), 1);
    EXPECT_EQ(box.caret, 4);
    EXPECT_EQ(box.anchor, 0);
    EXPECT_EQ(box.mouse_selecting, 0);
}

TEST_F(TextBoxTest, TextGoesToTheCanvasOnlyInTheTextPass) {
    struct Case {
        u8 alignment;
        int first_left;
    };
    // Right aligned, the text's last column is the box's last column.
    const Case cases[] = {{1, 100}, {2, 110}, {3, 121}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        make("AB", 10, c.alignment);
        canvas.clear_batch();
        EXPECT_TRUE(box.disp(1, 1, 4));
        const std::vector<CanvasQuad> quads = canvas_quads();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].left, c.first_left);
        EXPECT_EQ(quads[0].top, 50);
        EXPECT_EQ(quads[1].left, c.first_left + 5);
        EXPECT_EQ(quads[0].colour, kBoxInk);
    }
    for (i32 pass : {1, 3, 5}) {
        canvas.clear_batch();
        EXPECT_FALSE(box.disp(1, 1, pass)) << pass;
        EXPECT_EQ(canvas.batch()->vertex_count, 0) << pass;
    }
    canvas.clear_batch();
    EXPECT_TRUE(box.disp(1, 1, 7));
    EXPECT_EQ(canvas_quads().size(), 2u);
    canvas.clear_batch();
    EXPECT_FALSE(box.disp(0, 1, 4));
    box.visible = 0;
    EXPECT_FALSE(box.disp(1, 1, 7));
    EXPECT_EQ(canvas.batch()->vertex_count, 0);
}

TEST_F(TextBoxTest, CaretBlinksInTheSecondHalfOfEachPeriod) {
    make_focused("ABC", 1, 1);
    const u32 now = misc.get_time_ms();
    text_box_blink_start = now - 100;
    struct Step {
        u32 advance;
        bool caret;
    };
    // The start moves to now once 400 ms have passed.
    const Step steps[] = {{0, false}, {99, false}, {1, true}, {199, true}, {1, true}, {1, false}, {200, true}};
    for (const Step& s : steps) {
        plat::advance_virtual_clock(s.advance);
        canvas.clear_batch();
        box.disp(1, 1, 2);
        const std::vector<CanvasLine> lines = canvas_lines();
        ASSERT_EQ(lines.size(), s.caret ? 1u : 0u) << misc.get_time_ms() - now;
        if (s.caret) {
            EXPECT_EQ(lines[0].x1, 104);
            EXPECT_EQ(lines[0].x2, 104);
            EXPECT_EQ(lines[0].y1, 50);
            EXPECT_EQ(lines[0].y2, 54);
            EXPECT_EQ(lines[0].colour, kBoxInk);
        }
    }
    // Without the draw-caret flag, in the text pass, or without the focus:
    // no caret.
    text_box_blink_start = misc.get_time_ms() - 300;
    canvas.clear_batch();
    box.disp(1, 0, 2);
    EXPECT_EQ(canvas.batch()->vertex_count, 0);
    box.disp(1, 1, 4);
    EXPECT_EQ(canvas.batch()->vertex_count, 3 * 4);  // the three glyphs alone
    canvas.clear_batch();
    box.kill_focus();
    box.disp(1, 1, 2);
    EXPECT_EQ(canvas.batch()->vertex_count, 0);
}

TEST_F(TextBoxTest, AnEditShowsTheCaretAtOnce) {
    make_focused("AB", 2, 2);
    text_box_blink_start = misc.get_time_ms();
    type('C');
    canvas.clear_batch();
    box.disp(1, 1, 2);
    const std::vector<CanvasLine> lines = canvas_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 114);
    plat::advance_virtual_clock(199);
    canvas.clear_batch();
    box.disp(1, 1, 2);
    EXPECT_EQ(canvas_lines().size(), 1u);
}

TEST_F(TextBoxTest, SelectionIsUnderlinedWhateverTheBlink) {
    make_focused("ABCD", 3, 1);
    text_box_blink_start = misc.get_time_ms() - 50;  // caret hidden
    canvas.clear_batch();
    box.disp(1, 0, 2);
    const std::vector<CanvasLine> lines = canvas_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 104);
    EXPECT_EQ(lines[0].x2, 114);
    EXPECT_EQ(lines[0].y1, 54);
    EXPECT_EQ(lines[0].y2, 54);
}

TEST_F(TextBoxTest, CaretOutsideTheBoxIsNotDrawn) {
    // Right aligned, a text wider than the box (set straight into the buffer)
    // puts its first character starts left of the box.
    make("A", 20, 3);
    std::strcpy(box.text, "AAAAAAAA");  // 39 pixels in a 30-pixel box
    box.set_focus();
    box.caret = 0;
    box.anchor = 0;
    text_box_blink_start = misc.get_time_ms() - 300;
    canvas.clear_batch();
    box.disp(0, 1, 2);
    EXPECT_TRUE(canvas_lines().empty());
    box.caret = 8;
    box.anchor = 8;
    canvas.clear_batch();
    box.disp(0, 1, 2);
    ASSERT_EQ(canvas_lines().size(), 1u);
    EXPECT_EQ(canvas_lines()[0].x1, 129);
}

TEST_F(TextBoxTest, CaretBeyondAShortenedTextIsClampedBeforeUse) {
    make_focused("ABCD", 4, 3);
    std::strcpy(box.text, "A");  // owners may write the buffer directly
    EXPECT_EQ(type(8), 8);
    EXPECT_STREQ(box.text, "");
    EXPECT_EQ(box.caret, 0);
}

// ---------------------------------------------------------------- multi-line

class TextBoxMultiTest : public TextBoxTest {
protected:
    // 100..129 wide (six characters fit), 50..73 high: four lines 6 apart.
    void make_multi(const char* text, i16 max_length = 40, u8 alignment = 16 | 1) {
        multi.create(100, 50, 129, 73, text, max_length, &font, {.colour = kBoxInk, .alignment = alignment});
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (i32 i = 0; i < multi.line_count; ++i) {
            std::string line(multi.text + multi.line_start(i), multi.text + multi.line_start(i + 1));
            if (!line.empty() && line.back() == '\n') line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    i32 type_multi(i32 key, u16 modifiers = 0) {
        input->key(key, modifiers);
        return multi.detect(1);
    }
};

TEST_F(TextBoxMultiTest, TextWrapsAtSpacesNewlinesAndTheBoxWidth) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"ABC", {"ABC"}},
        {"AAAAAA", {"AAAAAA"}},
        {"AAAAAAAA", {"AAAAAA", "AA"}},  // no space: the longest prefix that fits
        {"AB ABCD", {"AB ", "ABCD"}},    // after the last space that fits
        {"ABCDE ABCDEABCDEAB", {"ABCDE ", "ABCDEA", "BCDEAB"}},
        {"AB\nC", {"AB", "C"}},
        {"AB\n", {"AB", ""}},
        {"\n\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        make_multi(c.text);
        EXPECT_EQ(multi.max_lines, 4);
        EXPECT_STREQ(multi.text, c.text);
        EXPECT_EQ(lines(), c.lines);
    }
}

TEST_F(TextBoxMultiTest, SetTextKeepsTheLinesTheBoxHolds) {
    struct Case {
        const char* text;
        i16 max_length;
        const char* kept;
    };
    const Case cases[] = {
        {"A\nB\nC\nD\nE", 40, "A\nB\nC\nD"},  // the newline ending the last kept line goes too
        {"AAAAAAAAAAAAAAAAAAAAAAAAAA", 40, "AAAAAAAAAAAAAAAAAAAAAAAA"},
        {"ABCDEABCDE", 5, "ABCDE"},
        {nullptr, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        make_multi(c.text, c.max_length);
        EXPECT_STREQ(multi.text, c.kept);
        EXPECT_LE(multi.line_count, 4);
    }
}

TEST_F(TextBoxMultiTest, EditsRewrapAndAreUndoneWhenTheyNeedTooManyLines) {
    struct Case {
        const char* text;
        i32 caret;
        i32 key;
        const char* after;
        i32 caret_after;
    };
    const Case cases[] = {
        {"AB", 2, 13, "AB\n", 3},                                               // Enter types a newline
        {"A\nB\nC", 5, 13, "A\nB\nC", 5},                                       // three lines: no more newlines
        {"AAAAAA", 6, 'B', "AAAAAAB", 7},                                       // no width test
        {"AAAAAAAAAAAAAAAAAAAAAAAA", 24, 'A', "AAAAAAAAAAAAAAAAAAAAAAAA", 24},  // a fifth line: undone
        {"AB\nC", 3, 8, "ABC", 2},                                              // Backspace joins the lines
        {"AB\nC", 2, 0x5300, "ABC", 2},
        {"AB", 2, 127, "AB", 2},  // DEL is no character, and not the box's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << c.key);
        make_multi(c.text);
        multi.set_focus();
        multi.caret = multi.anchor = u16(c.caret);
        EXPECT_EQ(type_multi(c.key), c.key == 127 ? 0 : c.key);
        EXPECT_STREQ(multi.text, c.after);
        EXPECT_EQ(multi.caret, c.caret_after);
        EXPECT_EQ(multi.anchor, c.caret_after);
    }
    EXPECT_EQ(multi.focus, 1);  // Enter does not drop the focus here
}

TEST_F(TextBoxMultiTest, CaretMovesByLine) {
    constexpr i32 kUp = TextBox2DMulti::kUp, kDown = TextBox2DMulti::kDown;
    struct Case {
        i32 caret, key;
        u16 modifiers;
        i32 caret_after, anchor_after;
    };
    // "ABC" / "ABCDE": line 1 starts at 4.
    const Case cases[] = {
        {5, TextBox2D::kHome, 0, 4, 4},
        {5, TextBox2D::kEnd, 0, 9, 9},
        {1, TextBox2D::kEnd, 0, 3, 3},
        {6, kUp, 0, 2, 2},
        {2, kDown, 0, 6, 6},
        {3, kDown, InputDevice::LEFT_SHIFT, 7, 3},
        {1, kUp, 0, 1, 1},    // nothing above the first line
        {8, kDown, 0, 8, 8},  // nor below the last
        {9, kUp, 0, 3, 3},    // past the end of a shorter line: its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caret " << c.caret << " key " << c.key);
        make_multi("ABC\nABCDE");
        multi.set_focus();
        multi.caret = multi.anchor = u16(c.caret);
        EXPECT_EQ(type_multi(c.key, c.modifiers), c.key);
        EXPECT_EQ(multi.caret, c.caret_after);
        EXPECT_EQ(multi.anchor, c.anchor_after);
    }
}

TEST_F(TextBoxMultiTest, FocusAndClicksWorkPerLine) {
    make_multi("ABC\nABCDE");
    make("AB");
    input->press(0, 110, 57);  // the second line, between its 2nd and 3rd characters
    EXPECT_EQ(multi.detect(1), 1);
    EXPECT_EQ(text_box_multi_focus, &multi);
    EXPECT_EQ(text_box_focus, nullptr);
    EXPECT_EQ(multi.caret, 6);
    box.set_focus();
    EXPECT_EQ(text_box_multi_focus, &multi);  // the two focus pointers are apart
    multi.kill_focus();
    EXPECT_EQ(text_box_multi_focus, nullptr);
    EXPECT_EQ(text_box_focus, &box);
}

TEST_F(TextBoxMultiTest, LinesAndCaretReachTheCanvasAtTheirLineTops) {
    struct Case {
        u8 alignment;
        int top0, top1;
    };
    // Two lines of a box 50..73: from the top, centred, from the bottom.
    const Case cases[] = {{16 | 1, 50, 56}, {32 | 1, 56, 62}, {48 | 1, 62, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        make_multi("AB\nC", 40, c.alignment);
        canvas.clear_batch();
        EXPECT_TRUE(multi.disp(1, 1, 4));
        const std::vector<CanvasQuad> quads = canvas_quads();
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_EQ(quads[0].top, c.top0);
        EXPECT_EQ(quads[2].top, c.top1);
        EXPECT_EQ(quads[2].left, 100);

        multi.set_focus();
        multi.caret = 4;
        multi.anchor = 0;
        text_box_multi_blink_start = misc.get_time_ms() - 300;
        canvas.clear_batch();
        EXPECT_TRUE(multi.disp(1, 1, 2));
        const std::vector<CanvasLine> drawn = canvas_lines();
        // The caret after "C", then the underline of each selected line.
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[0].x1, 104);
        EXPECT_EQ(drawn[0].y1, c.top1);
        EXPECT_EQ(drawn[0].y2, c.top1 + 4);
        EXPECT_EQ(drawn[1].x1, 100);
        EXPECT_EQ(drawn[1].x2, 109);
        EXPECT_EQ(drawn[1].y1, c.top0 + 4);
        EXPECT_EQ(drawn[2].x2, 104);
        EXPECT_EQ(drawn[2].y1, c.top1 + 4);
    }
}

}  // namespace
