#include "engine/ui2d/slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "tests/engine/ui2d/widget_input.h"

namespace {

i32 draw_calls = 0;
bool draws(Slider2D*, i32) {
    ++draw_calls;
    return true;
}
bool declines(Slider2D*, i32) { return false; }

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = std::make_unique<WidgetInput>();  // 640 x 480, unscaled
        saved_dz = input_device.dz;
        saved_prev_dz = input_device.prev_dz;
        saved_granularity = input_device.wheel_granularity;
        input_device.dz = input_device.prev_dz = 0;
        input->mouse(-50, -50);
    }
    void TearDown() override {
        input_device.dz = saved_dz;
        input_device.prev_dz = saved_prev_dz;
        input_device.wheel_granularity = saved_granularity;
        input.reset();
    }

    // A scroll bar over 10 items with a page of 4 on the track 0..99 along
    // its axis (20 pixels across), drawn once so that it takes input.
    template <class S>
    void make_list_bar(S& s) {
        if (std::is_same_v<S, VSlider2D>)
            s.create(200, 0, 219, 99, 4, draws, 0, 1, 1);
        else
            s.create(0, 200, 99, 219, 4, draws, 0, 1, 1);
        s.set_range(1, 10, 1);
        ASSERT_TRUE(s.disp(7));
    }
    // Press at `p` along the axis of a bar made by make_list_bar.
    template <class S>
    void press_along(S&, i32 p) {
        if (std::is_same_v<S, VSlider2D>)
            input->press(0, 210, p);
        else
            input->press(0, p, 210);
    }
    template <class S>
    void move_along(S&, i32 p) {
        if (std::is_same_v<S, VSlider2D>)
            input->mouse(210, p);
        else
            input->mouse(p, 210);
    }

    std::unique_ptr<WidgetInput> input;
    i32 saved_dz = 0, saved_prev_dz = 0, saved_granularity = 0;
};

TEST_F(SliderTest, ConstructionAndCreationDefaults) {
    HSlider2D s;
    EXPECT_EQ(s.created, 0);
    EXPECT_EQ(s.track[0], -1);
    EXPECT_EQ(s.track[3], -1);
    EXPECT_EQ(s.page_offset, 255);
    EXPECT_EQ(s.drag_area[0], 1);
    EXPECT_EQ(s.drag_area[2], 0);

    // The wheel's default area is the virtual screen for scaled sliders and
    // the real one otherwise.
    select_display_mode(1);
    ASSERT_TRUE(s.create(10, 20, 110, 30, 5, draws, 1, 1, 1));
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(s.page_offset, 1);
    EXPECT_EQ(s.page, 5);
    EXPECT_EQ(s.thumb_size, 0);
    EXPECT_EQ(s.drag_area[2], 639);
    EXPECT_EQ(s.drag_area[3], 479);
    EXPECT_EQ(s.drag_area_scale, 1);

    VSlider2D v;
    ASSERT_TRUE(v.create_custom(10, 20, 30, 120, 8, draws, 0, 1, 1));
    EXPECT_EQ(v.page_offset, 0);
    EXPECT_EQ(v.page, 0);
    EXPECT_EQ(v.thumb_size, 8);
    EXPECT_EQ(v.drag_area[2], 799);
    EXPECT_EQ(v.drag_area[3], 599);
    EXPECT_EQ(v.drag_area_scale, 0);

    v.deinit();
    EXPECT_EQ(v.created, 0);
    EXPECT_EQ(v.draw_callback, nullptr);
}

TEST_F(SliderTest, RangeKeepsTheValueBetweenMinAndLast) {
    struct Case {
        i32 min, max, value;
        i32 last, expected;
    };
    // Scroll bars with a page of 4 (offset 1).
    const Case cases[] = {
        {1, 10, 1, 7, 1},    {1, 10, 9, 7, 7},  // past the last page
        {1, 10, -5, 7, 1},   {1, 3, 2, 1, 1},   // fewer items than the page
        {1, 0, 5, 1, 1},                        // no items: empty
        {5, 50, 20, 47, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        HSlider2D s;
        s.create(0, 0, 99, 9, 4, draws, 0, 1, 1);
        s.set_range(c.min, c.max, c.value);
        EXPECT_EQ(s.last_value(), c.last);
        EXPECT_EQ(s.value, c.expected);
        EXPECT_EQ(s.set_value(c.value), c.expected);
    }

    // Each setter clamps at once: lowering max pulls the value down, raising
    // min pushes it up.
    HSlider2D s;
    s.create_custom(0, 0, 109, 9, 10, draws, 0, 1, 1);
    s.set_range(0, 100, 80);
    EXPECT_EQ(s.last_value(), 100);
    s.set_max(50);
    EXPECT_EQ(s.value, 50);
    s.set_min(60);
    EXPECT_EQ(s.value, 60);
}

TEST_F(SliderTest, ThumbCoversThePageShareOfTheTrack) {
    // 10 items, page 4: R = 10, d = 100 on the track 0..99.
    struct Case {
        i32 value, start, end;
    };
    const Case cases[] = {{1, 0, 39}, {2, 10, 49}, {4, 30, 69}, {7, 60, 99}};
    HSlider2D h;
    VSlider2D v;
    make_list_bar(h);
    make_list_bar(v);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        h.set_value(c.value);
        v.set_value(c.value);
        EXPECT_EQ(h.thumb_start(), c.start);
        EXPECT_EQ(h.thumb_end(), c.end);
        EXPECT_EQ(v.thumb_start(), c.start);
        EXPECT_EQ(v.thumb_end(), c.end);
    }
}

TEST_F(SliderTest, ValueAtRoundsHalvesUpAndClampsToTheRange) {
    // Value slider 0..10 with a 10-pixel thumb on the track 0..109: d = 100,
    // so one value every 10 pixels, a position 5 pixels on rounds up.
    HSlider2D s;
    s.create_custom(0, 0, 109, 9, 10, draws, 0, 1, 1);
    s.set_range(0, 10, 0);
    struct Case {
        i32 p, value;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {5, 1}, {14, 1}, {15, 2}, {100, 10}, {109, 10}, {500, 10}, {-20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(s.value_at(c.p), c.value);
    }
    s.set_value(5);
    EXPECT_EQ(s.thumb_start(), 50);
    EXPECT_EQ(s.thumb_end(), 59);

    // A list bar never maps past its last page.
    HSlider2D bar;
    make_list_bar(bar);
    EXPECT_EQ(bar.value_at(99), 7);
    EXPECT_EQ(bar.value_at(30), 4);
}

TEST_F(SliderTest, EmptySliderFillsTheTrackAndAlwaysGivesMin) {
    VSlider2D s;
    s.create(0, 10, 9, 109, 4, draws, 0, 1, 1);
    s.set_range(3, 1, 3);  // max + 1 - min = -1
    ASSERT_TRUE(s.is_empty());
    EXPECT_EQ(s.thumb_start(), 10);
    EXPECT_EQ(s.thumb_end(), 109);
    for (i32 p : {-100, 10, 60, 109, 1000}) EXPECT_EQ(s.value_at(p), 3) << p;
    EXPECT_EQ(s.last_value(), 3);
}

TEST_F(SliderTest, ThumbAsLongAsTheTrackStillMapsInsideTheRange) {
    HSlider2D s;
    s.create_custom(0, 0, 9, 9, 20, draws, 0, 1, 1);
    s.set_range(0, 5, 2);
    for (i32 p : {-10, 0, 5, 9, 30}) {
        const i32 v = s.value_at(p);
        EXPECT_GE(v, 0) << p;
        EXPECT_LE(v, 5) << p;
    }
    EXPECT_GE(s.thumb_start(), 0);
    EXPECT_LE(s.thumb_end(), 9);
}

TEST_F(SliderTest, HugeRangesDoNotOverflow) {
    HSlider2D s;
    s.create(0, 0, 999, 9, 1, draws, 0, 1, 1);
    s.set_range(0, 2000000000, 1999999999);
    EXPECT_EQ(s.thumb_start(), 999);
    EXPECT_EQ(s.value_at(500), 1000000001);
}

TEST_F(SliderTest, ScaledThumbIsRoundedFromTheVirtualSize) {
    select_display_mode(1);  // 800 x 600: factor 1.25
    HSlider2D h;
    VSlider2D v;
    h.create_custom(0, 0, 199, 9, 9, draws, 1, 1, 1);   // round(11.25) = 11
    v.create_custom(0, 0, 9, 199, 10, draws, 1, 1, 1);  // round(12.5) = 13
    h.set_range(0, 100, 0);
    v.set_range(0, 100, 0);
    EXPECT_EQ(h.thumb_end() - h.thumb_start() + 1, 11);
    EXPECT_EQ(v.thumb_end() - v.thumb_start() + 1, 13);
    h.set_value(100);
    v.set_value(100);
    EXPECT_EQ(h.thumb_end(), 249);  // the scaled track ends at 1.25 x 200 - 1
    EXPECT_EQ(v.thumb_end(), 249);
}

TEST_F(SliderTest, MoveAndDragAreaKeepTheirSizeOnMinusOne) {
    HSlider2D s;
    s.create(10, 20, 110, 30, 4, draws, 0, 1, 1);
    s.move(50, 60, -1, -1);
    EXPECT_EQ(s.track[2], 150);
    EXPECT_EQ(s.track[3], 70);
    s.move(0, 0, 40, -1);
    EXPECT_EQ(s.track[2], 40);
    EXPECT_EQ(s.track[3], 10);
    s.set_drag_area(100, 100, -1, -1);
    EXPECT_EQ(s.drag_area[2], 100 + 639);  // the 640 x 480 screen, unscaled
    EXPECT_EQ(s.drag_area[3], 100 + 479);
    s.set_drag_area(5, 6, 7, 8);
    EXPECT_EQ(s.drag_area[2], 7);
    EXPECT_EQ(s.drag_area[3], 8);
}

TEST_F(SliderTest, OnlyADrawnVisibleEnabledSliderTakesInput) {
    HSlider2D s;
    s.create(0, 200, 99, 219, 4, declines, 0, 1, 1);
    s.set_range(1, 10, 1);
    EXPECT_FALSE(s.disp(7));  // a callback that did not draw
    input->press(0, 80, 210);
    EXPECT_EQ(s.detect(), 0);

    HSlider2D none;
    none.create(0, 200, 99, 219, 4, nullptr, 0, 1, 1);
    none.set_range(1, 10, 1);
    EXPECT_FALSE(none.disp(7));
    EXPECT_EQ(none.detect(), 0);

    HSlider2D shown;
    make_list_bar(shown);
    draw_calls = 0;
    EXPECT_TRUE(shown.set_value_and_disp(3, 2));
    EXPECT_EQ(draw_calls, 1);
    EXPECT_EQ(shown.value, 3);
    shown.visible = 0;
    EXPECT_FALSE(shown.disp(7));
    EXPECT_EQ(draw_calls, 1);
    EXPECT_EQ(shown.drawn, 0);  // hiding forgets that it was drawn
    shown.visible = 1;
    EXPECT_EQ(shown.detect(), 0);
    shown.disp(7);
    shown.enabled = 0;
    EXPECT_EQ(shown.detect(), 0);
    shown.enabled = 1;
    EXPECT_EQ(shown.detect(), 1);
    EXPECT_EQ(shown.value, 7);  // centred on x = 80, clamped to the last page
}

TEST_F(SliderTest, PressOffTheThumbCentresItAndDragFollowsTheMouse) {
    auto run = [&](auto& s) {
        make_list_bar(s);
        // Thumb 0..39; a press at 55 centres it there: value_at(55 - 19) = 5.
        press_along(s, 55);
        EXPECT_EQ(s.detect(), 1);
        EXPECT_EQ(s.value, 5);
        EXPECT_EQ(s.dragging, 1);
        EXPECT_EQ(s.drag_mouse, 55);
        EXPECT_EQ(s.drag_thumb, 40);

        // The thumb keeps its offset to the mouse.
        input->idle();
        move_along(s, 57);
        EXPECT_EQ(s.detect(), 2);  // 42 still rounds to 5
        move_along(s, 65);
        EXPECT_EQ(s.detect(), 1);
        EXPECT_EQ(s.value, 6);
        EXPECT_EQ(s.previous_value, 5);
        move_along(s, 500);
        EXPECT_EQ(s.detect(), 1);
        EXPECT_EQ(s.value, 7);

        // The tick the button is up still moves the thumb, then dragging ends.
        input->let_go(0);
        move_along(s, 35);
        EXPECT_EQ(s.detect(), 1);
        EXPECT_EQ(s.value, 3);
        EXPECT_EQ(s.dragging, 0);
        move_along(s, 0);
        EXPECT_EQ(s.detect(), 0);
        EXPECT_EQ(s.value, 3);
    };
    HSlider2D h;
    VSlider2D v;
    run(h);
    run(v);
}

TEST_F(SliderTest, PressOnTheThumbStartsADragWithoutAJump) {
    HSlider2D s;
    make_list_bar(s);
    s.set_value(4);  // thumb 30..69
    input->press(0, 69, 210);
    EXPECT_EQ(s.detect(), 1);
    EXPECT_EQ(s.value, 4);
    EXPECT_EQ(s.drag_thumb, 30);
    // A press outside the track, or a double click, is not taken.
    HSlider2D other;
    make_list_bar(other);
    input->press(0, 50, 230);
    EXPECT_EQ(other.detect(), 0);
    input->press(0, 50, 210, 2);
    EXPECT_EQ(other.detect(), 0);
    input->press(1, 50, 210);
    EXPECT_EQ(other.detect(), 0);
}

TEST_F(SliderTest, WheelStepsByNotchesOverTheDragArea) {
    input_device.wheel_granularity = 120;
    struct Case {
        bool vertical;
        i32 dz, prev_dz;
        i32 mouse_x;
        u8 wheel;
        i32 result, value;
    };
    // Start value 4; the drag area is 0..99 x 0..299.
    const Case cases[] = {
        {false, 120, 0, 50, 1, 1, 5},    {false, 240, 120, 50, 1, 1, 6},
        {false, -120, 0, 50, 1, 1, 3},   {true, 120, 0, 50, 1, 1, 3},    // up on a vertical bar scrolls back
        {true, -360, -120, 50, 1, 1, 7}, {false, 60, 0, 50, 1, 1, 4},    // less than a notch: taken, no change
        {false, 120, -120, 50, 1, 0, 4},                                 // turned against the last tick
        {true, -120, 120, 50, 1, 0, 4},  {false, 120, 0, 150, 1, 0, 4},  // outside the drag area
        {false, 120, 0, 50, 0, 0, 4},                                    // wheel not enabled by the owner
        {false, 0, 120, 50, 1, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "V " : "H ") << c.dz << " after " << c.prev_dz);
        std::unique_ptr<Slider2D> s;
        if (c.vertical) {
            auto v = std::make_unique<VSlider2D>();
            make_list_bar(*v);
            s = std::move(v);
        } else {
            auto h = std::make_unique<HSlider2D>();
            make_list_bar(*h);
            s = std::move(h);
        }
        s->set_value(4);
        s->wheel = c.wheel;
        s->set_drag_area(0, 0, 99, 299);
        input->idle();
        input->mouse(c.mouse_x, 100);
        input_device.dz = c.dz;
        input_device.prev_dz = c.prev_dz;
        EXPECT_EQ(s->detect(), c.result);
        EXPECT_EQ(s->value, c.value);
    }
}

TEST_F(SliderTest, WheelWorksWithoutADeviceGranularity) {
    input_device.wheel_granularity = 0;
    HSlider2D s;
    make_list_bar(s);
    s.wheel = 1;
    input->mouse(10, 10);
    input_device.dz = 240;
    EXPECT_EQ(s.detect(), 1);
    EXPECT_EQ(s.value, 3);
}

}  // namespace
