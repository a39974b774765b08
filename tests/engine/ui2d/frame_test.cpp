#include "engine/ui2d/frame.h"

#include <gtest/gtest.h>

#include "tests/engine/ui2d/widget_input.h"

namespace {

// A panel whose own operations answer as told and count their calls.
class TestPanel : public Frame2D {
public:
    bool init() override {
        ++inits;
        return init_result;
    }
    bool deinit() override {
        ++deinits;
        return deinit_result;
    }
    bool detect(u8 skip) override {
        ++detects;
        last_skip = skip;
        return detect_result;
    }
    bool disp(i32 pass) override {
        ++disps;
        last_pass = pass;
        return disp_result;
    }

    bool init_result = true, deinit_result = true, detect_result = false, disp_result = true;
    int inits = 0, deinits = 0, detects = 0, disps = 0;
    u8 last_skip = 0xFF;
    i32 last_pass = 0;
};

TEST(Frame2DTest, ConstructionAndOpenClose) {
    TestPanel p;
    EXPECT_EQ(p.opened, 0);
    EXPECT_EQ(p.left, -1);
    EXPECT_EQ(p.bottom, -1);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.visible, 0);

    p.drawn = 1;
    EXPECT_TRUE(Frame2D::open(&p, 10, 20, 100, 50, 1, 1, 1));
    EXPECT_EQ(p.opened, 1);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.right, 109);
    EXPECT_EQ(p.bottom, 69);
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 50);
    EXPECT_EQ(p.scaled, 1);
    EXPECT_EQ(p.takes_input, 1);
    EXPECT_EQ(p.drawn, 0);
    // Opening an open panel runs init again.
    EXPECT_TRUE(Frame2D::open(&p, 0, 0, 640, 480, 0, 0, 1));
    EXPECT_EQ(p.inits, 2);

    p.deinit_result = false;
    EXPECT_FALSE(Frame2D::close(&p));
    EXPECT_EQ(p.opened, 1);
    p.deinit_result = true;
    EXPECT_TRUE(Frame2D::close(&p));
    EXPECT_EQ(p.opened, 0);

    // A failing init leaves the open flag as it was (closed here), but the
    // rectangle and flags are already stored.
    p.init_result = false;
    EXPECT_FALSE(Frame2D::open(&p, 5, 6, 7, 8, 0, 1, 0));
    EXPECT_EQ(p.opened, 0);
    EXPECT_EQ(p.right, 11);
}

TEST(Frame2DTest, DispSetsAndClearsTheDrawnFlag) {
    TestPanel p;
    EXPECT_FALSE(Frame2D::disp(&p, 1));  // not open
    EXPECT_EQ(p.disps, 0);

    ASSERT_TRUE(Frame2D::open(&p, 0, 0, 100, 100, 0, 1, 1));
    EXPECT_TRUE(Frame2D::disp(&p, 4));
    EXPECT_EQ(p.last_pass, 4);
    EXPECT_EQ(p.drawn, 1);

    p.disp_result = false;  // a pass that draws nothing keeps the flag
    EXPECT_FALSE(Frame2D::disp(&p, 2));
    EXPECT_EQ(p.drawn, 1);

    p.visible = 0;  // hidden: the flag goes, the panel is not called
    const int calls = p.disps;
    EXPECT_FALSE(Frame2D::disp(&p, 1));
    EXPECT_EQ(p.disps, calls);
    EXPECT_EQ(p.drawn, 0);
    p.visible = 1;  // visible again, but not drawn since: no input
    WidgetInput input;
    input.release(0, 50, 50);
    EXPECT_FALSE(Frame2D::detect(&p, 0));
    EXPECT_EQ(p.detects, 0);
}

TEST(Frame2DTest, DetectNeedsOpenVisibleDrawnAndInput) {
    WidgetInput input;
    input.press(0, 50, 50);
    struct Case {
        u8 open, visible, drawn, input;
    };
    const Case cases[] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}};
    for (const Case& c : cases) {
        TestPanel p;
        p.opened = c.open;
        p.visible = c.visible;
        p.drawn = c.drawn;
        p.takes_input = c.input;
        p.left = p.top = 0;
        p.right = p.bottom = 99;
        p.detect_result = true;
        EXPECT_FALSE(Frame2D::detect(&p, 0));
        EXPECT_EQ(p.detects, 0);
    }
}

TEST(Frame2DTest, DetectCountsLeftPressOrReleaseOnThePanelAndAlwaysAsksThePanel) {
    WidgetInput input;
    TestPanel p;
    ASSERT_TRUE(Frame2D::open(&p, 100, 100, 100, 50, 0, 1, 1));
    ASSERT_TRUE(Frame2D::disp(&p, 1));

    input.press(0, 150, 120);
    EXPECT_TRUE(Frame2D::detect(&p, 0));
    EXPECT_EQ(p.detects, 1);  // called although the click already answers
    EXPECT_EQ(p.last_skip, 0);

    input.release(0, 199, 149);  // the inclusive corner
    EXPECT_TRUE(Frame2D::detect(&p, 7));
    EXPECT_EQ(p.last_skip, 7);

    input.press(1, 150, 120);  // right button: not the panel's by itself
    EXPECT_FALSE(Frame2D::detect(&p, 0));
    input.release(0, 200, 120);  // outside
    EXPECT_FALSE(Frame2D::detect(&p, 0));

    input.idle();
    p.detect_result = true;
    EXPECT_TRUE(Frame2D::detect(&p, 0));
    EXPECT_EQ(p.detects, 5);
}

TEST(Frame2DTest, DetectScalesTheRectangleOfAScaledPanel) {
    WidgetInput input;
    select_display_mode(1);  // 800 x 600: (100, 100, 199, 149) -> (125, 125, 249, 187)
    TestPanel p;
    ASSERT_TRUE(Frame2D::open(&p, 100, 100, 100, 50, 1, 1, 1));
    ASSERT_TRUE(Frame2D::disp(&p, 1));
    input.press(0, 249, 187);
    EXPECT_TRUE(Frame2D::detect(&p, 0));
    input.press(0, 124, 130);
    EXPECT_FALSE(Frame2D::detect(&p, 0));
    input.press(0, 250, 130);
    EXPECT_FALSE(Frame2D::detect(&p, 0));

    p.scaled = 0;  // the same press now falls outside the unscaled rectangle
    input.press(0, 249, 187);
    EXPECT_FALSE(Frame2D::detect(&p, 0));
}

// ---------------------------------------------------------------- widget group

class WidgetGroupTest : public testing::Test {
protected:
    void SetUp() override {
        for (i16 i = 0; i < 4; ++i) w[i].id = i16(40 - 10 * i);  // ids 40, 30, 20, 10
    }
    Widget2D w[4];
    WidgetGroup group;
    Widget2D* current = nullptr;
    WidgetInput input;
};

TEST_F(WidgetGroupTest, AddRemoveAndFree) {
    EXPECT_TRUE(group.add(&w[0]));
    EXPECT_FALSE(group.add(&w[0]));
    EXPECT_EQ(group.count, 1);
    EXPECT_EQ(group.capacity, 10);

    Widget2D many[12];
    for (Widget2D& m : many) EXPECT_TRUE(group.add(&m));
    EXPECT_EQ(group.count, 13);
    EXPECT_EQ(group.capacity, 20);
    EXPECT_EQ(group.widgets[12], &many[11]);

    group.sorted = 1;
    EXPECT_TRUE(group.remove(&w[0]));  // the last member takes its slot
    EXPECT_EQ(group.count, 12);
    EXPECT_EQ(group.widgets[0], &many[11]);
    EXPECT_EQ(group.sorted, 0);
    EXPECT_FALSE(group.remove(&w[0]));

    group.sorted = 1;
    Widget2D* last = group.widgets[group.count - 1];
    EXPECT_TRUE(group.remove(last));  // the last one: nothing moves
    EXPECT_EQ(group.sorted, 1);
    EXPECT_EQ(group.count, 11);

    group.free();
    EXPECT_EQ(group.count, 0);
    EXPECT_EQ(group.capacity, 0);
    EXPECT_EQ(group.widgets, nullptr);
    EXPECT_TRUE(group.add(&w[1]));
}

TEST_F(WidgetGroupTest, TabMovesByIdAndWraps) {
    for (Widget2D& m : w) group.add(&m);
    group.current = &current;

    input.idle();
    EXPECT_EQ(group.cycle(), nullptr);  // no key, no move
    EXPECT_EQ(group.sorted, 0);

    input.key(9);
    EXPECT_EQ(group.cycle(), &w[3]);  // not a member yet: forward takes the lowest id
    EXPECT_EQ(current, &w[3]);
    EXPECT_EQ(group.sorted, 1);
    EXPECT_EQ(group.cycle(), &w[2]);
    EXPECT_EQ(group.cycle(), &w[1]);
    EXPECT_EQ(group.cycle(), &w[0]);
    EXPECT_EQ(group.cycle(), &w[3]);  // wraps to the first

    for (u16 shift : {u16(InputDevice::LEFT_SHIFT), u16(InputDevice::RIGHT_SHIFT)}) {
        current = &w[3];
        input.key(9, shift);
        EXPECT_EQ(group.cycle(), &w[0]);  // first back to last
        EXPECT_EQ(group.cycle(), &w[1]);
    }

    Widget2D stranger;
    current = &stranger;
    input.key(9, InputDevice::LEFT_SHIFT);
    EXPECT_EQ(group.cycle(), &w[0]);  // backward from a non-member: the last

    input.key('a');
    EXPECT_EQ(group.cycle(), nullptr);
    EXPECT_EQ(current, &w[0]);
}

TEST_F(WidgetGroupTest, ControllerButtonsMoveOnlyWhenTheyGoDown) {
    for (Widget2D& m : w) group.add(&m);
    group.current = &current;
    current = &w[2];  // id 20
    input.idle();

    input.controller_button(9, true);
    EXPECT_EQ(group.cycle(), &w[1]);    // forward to id 30
    EXPECT_EQ(group.cycle(), nullptr);  // still held
    input.controller_button(9, false);
    EXPECT_EQ(group.cycle(), nullptr);

    input.controller_button(8, true);
    EXPECT_EQ(group.cycle(), &w[2]);  // back to id 20
    EXPECT_EQ(group.cycle(), nullptr);
}

TEST_F(WidgetGroupTest, FewerThanTwoMembersNeverMove) {
    group.current = &current;
    input.key(9);
    EXPECT_EQ(group.cycle(), nullptr);
    group.add(&w[0]);
    EXPECT_EQ(group.cycle(), nullptr);
    EXPECT_EQ(current, nullptr);
}

}  // namespace
