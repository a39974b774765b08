// The panel row table every panel declares its buttons in: buttons made at
// the panel's origin plus their row's offset with their help and disabled
// help, a row without a member taking the panel's `buttons[i]`, and a click
// read from the table in its order, stopping at the first action that uses
// it, never running the action of a greyed or hidden button.
#include "interface/panel_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/mem_file.h"
#include "engine/ui2d/bitmap_set.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/interface_set_writer.h"

namespace {

// Faces of 20 x 10 pixels.
const std::vector<datagen::BitmapRow> kLayoutFaces = {
    {"lay_u", "BUTTONS", 0, 0, 19, 9, 0, 20, 10},
    {"lay_d", "BUTTONS", 20, 0, 39, 9, 0, 20, 10},
    {"lay_o", "BUTTONS", 40, 0, 59, 9, 0, 20, 10},
    {"lay_x", "BUTTONS", 60, 0, 79, 9, 0, 20, 10},
};

// A panel of named buttons: `first` and `second` lie on each other, so one
// click reaches both; `third` stands apart, `fourth` on the first two but is
// read by the panel itself (no action). Each action logs its button and
// answers whether it used the click as `uses` says.
struct LayoutPanel {
    Button2D first, second, third, fourth;
    std::vector<int> ran;
    bool uses[3] = {true, true, true};
};

template <int kIndex>
bool log_click(LayoutPanel& panel) {
    panel.ran.push_back(kIndex);
    return panel.uses[kIndex];
}

constexpr PanelButtonRow<LayoutPanel> kLayoutRows[] = {
    {&LayoutPanel::first, {"lay_u", "lay_d", "lay_o", "lay_x"}, 10, 20, "HFirst", "DFirst", log_click<0>},
    {&LayoutPanel::second, {"lay_u", "lay_d", "lay_o", nullptr}, 10, 20, "HSecond", nullptr, log_click<1>},
    {&LayoutPanel::third, {"lay_u", "lay_d", "lay_o", nullptr}, 60, 20, "HThird", nullptr, log_click<2>},
    {&LayoutPanel::fourth, {"lay_u", "lay_d", "lay_o", nullptr}, 10, 20, "HFourth", nullptr, nullptr},
};

// A panel whose buttons stand in an array in the table's order, and a
// panel that is a frame: its rows are offsets from the frame's corner.
struct ArrayPanel {
    Button2D buttons[2];
};
constexpr PanelButtonRow<ArrayPanel> kArrayRows[] = {
    {nullptr, {"lay_u", "lay_d", "lay_o", nullptr}, 0, 0, "HLeft", nullptr, nullptr},
    {nullptr, {"lay_u", "lay_d", "lay_o", nullptr}, 30, 5, "HRight", nullptr, nullptr, {.visible = 0}},
};
struct FramePanel : Frame2D {
    bool init() override { return true; }
    bool deinit() override { return true; }
    bool detect(u8) override { return false; }
    bool disp(i32) override { return true; }
    Button2D only;
};
constexpr PanelButtonRow<FramePanel> kFrameRows[] = {
    {&FramePanel::only, {"lay_u", "lay_d", "lay_o", nullptr}, 4, 6, "HOnly", nullptr, nullptr},
};

class PanelLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string image = datagen::bitmap_cache_image(kLayoutFaces);
        FileMem mem;
        mem.open_mem(image.data(), i32(image.size()), true, false);
        faces.read_cache(&mem);
        plat::use_virtual_clock(true);
        plat::set_virtual_time(1000);
    }
    void TearDown() override { plat::use_virtual_clock(false); }
    // The panel's buttons made at `origin` and drawn (a button is read only
    // once it was drawn).
    void make(PanelOrigin origin) {
        create_panel_buttons(panel, kLayoutRows, &faces, origin);
        for (Button2D* b : {&panel.first, &panel.second, &panel.third, &panel.fourth}) b->drawn = 1;
    }

    WidgetInput input;
    BmpRes faces;
    LayoutPanel panel;
};

TEST_F(PanelLayoutTest, ButtonsStandAtTheOriginPlusTheirOffsetWithTheirHelp) {
    make({100, 50});
    EXPECT_EQ(panel.first.draw_rect[0], 110);
    EXPECT_EQ(panel.first.draw_rect[1], 70);
    EXPECT_EQ(panel.first.draw_rect[2], 129);
    EXPECT_EQ(panel.first.draw_rect[3], 79);
    EXPECT_EQ(panel.third.draw_rect[0], 160);
    EXPECT_STREQ(panel.first.faces[Button2D::DISABLED].name, "lay_x");
    EXPECT_STREQ(panel.first.help_key, "HFirst");
    EXPECT_EQ(panel.first.disabled_help_kind, 1);
    EXPECT_STREQ(panel.first.disabled_help_key, "DFirst");
    EXPECT_STREQ(panel.third.help_key, "HThird");
    EXPECT_EQ(panel.third.disabled_help_kind, 0) << "a row without disabled help sets none";

    // Made again elsewhere, the button moves rather than keeping the old place.
    make({0, 0});
    EXPECT_EQ(panel.first.draw_rect[0], 10);
    EXPECT_EQ(panel.first.draw_rect[1], 20);

    // A row without a member is the panel's buttons[i], made with its options.
    ArrayPanel array;
    create_panel_buttons(array, kArrayRows, &faces, {200, 100});
    EXPECT_EQ(&row_button(array, kArrayRows, 1), &array.buttons[1]);
    EXPECT_EQ(array.buttons[0].draw_rect[0], 200);
    EXPECT_EQ(array.buttons[1].draw_rect[0], 230);
    EXPECT_EQ(array.buttons[1].draw_rect[1], 105);
    EXPECT_STREQ(array.buttons[1].help_key, "HRight");
    EXPECT_EQ(array.buttons[0].visible, 1);
    EXPECT_EQ(array.buttons[1].visible, 0);

    // A frame's buttons are offsets from its corner.
    FramePanel frame;
    frame.left = 300;
    frame.top = 40;
    create_panel_buttons(frame, kFrameRows, &faces);
    EXPECT_EQ(frame.only.draw_rect[0], 304);
    EXPECT_EQ(frame.only.draw_rect[1], 46);
}

TEST_F(PanelLayoutTest, DispatchReadsRowsInOrderUpToTheFirstActionThatUsesTheClick) {
    enum Where { OVERLAP, APART, NOWHERE };
    struct Case {
        const char* what;
        Where where;
        i32 mouse_button;  // 0 left, 1 right
        ClickRead read;
        bool first_uses, third_uses;
        bool first_enabled, first_visible;
        std::vector<int> ran;
        bool used;
    };
    const Case cases[] = {
        {"the first row uses the click", OVERLAP, 0, {}, true, true, true, true, {0}, true},
        {"the first row lets it go on", OVERLAP, 0, {}, false, true, true, true, {0, 1}, true},
        {"a greyed button is not read", OVERLAP, 0, {}, true, true, false, true, {1}, true},
        {"a hidden button is not read", OVERLAP, 0, {}, true, true, true, false, {1}, true},
        {"a lone row not using it", APART, 0, {}, true, false, true, true, {2}, false},
        {"a click on no button", NOWHERE, 0, {}, true, true, true, true, {}, false},
        {"a right click is not read by default", OVERLAP, 1, {}, true, true, true, true, {}, false},
        {"a right click read where allowed", OVERLAP, 1, {.right_allowed = 1}, true, true, true, true, {0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make({100, 50});
        panel.ran.clear();
        panel.uses[0] = c.first_uses;
        panel.uses[2] = c.third_uses;
        panel.first.enabled = u8(c.first_enabled);
        panel.first.visible = u8(c.first_visible);
        const i32 x = c.where == OVERLAP ? 115 : c.where == APART ? 165 : 400;
        input.press(c.mouse_button, x, 75);
        EXPECT_EQ(dispatch_panel_click(panel, kLayoutRows, c.read), c.used);
        EXPECT_EQ(panel.ran, c.ran);
        input.release(c.mouse_button, x, 75);
        input.idle();
    }
}

TEST_F(PanelLayoutTest, ClickRowReadsOneRowAndARepeatingButtonReportsWhileHeld) {
    make({0, 0});
    // Row 1 alone, though row 0 lies on it too.
    input.press(0, 15, 25);
    EXPECT_TRUE(click_row(panel, kLayoutRows, 1));
    EXPECT_EQ(panel.ran, std::vector<int>{1});
    EXPECT_FALSE(click_row(panel, kLayoutRows, 3)) << "a row without an action is the panel's to read";
    input.release(0, 15, 25);
    input.idle();

    // A release-mode button held with `repeat` is clicked again once the
    // repeat delay has passed, and not before.
    Button2D held;
    ASSERT_TRUE(held.create(0, 0, &faces, "lay_u", "lay_d", "lay_o", nullptr, {.release_mode = 1}));
    held.drawn = 1;
    input.press(0, 5, 5);
    EXPECT_FALSE(panel_clicked(held, {.repeat = 1})) << "the press only takes the button down";
    input.idle();
    plat::set_virtual_time(1000 + Button2D::kRepeatDelay + Button2D::kRepeatInterval - 1);
    EXPECT_FALSE(panel_clicked(held, {.repeat = 1})) << "too early to repeat";
    plat::set_virtual_time(1000 + Button2D::kRepeatDelay + Button2D::kRepeatInterval);
    EXPECT_TRUE(panel_clicked(held, {.repeat = 1}));
    EXPECT_FALSE(panel_clicked(held, {.repeat = 1})) << "the next repeat waits its interval";
    input.release(0, 5, 5);
    EXPECT_TRUE(panel_clicked(held, {.repeat = 1})) << "the release inside is the click";
    EXPECT_EQ(held.down, 0);
}

TEST_F(PanelLayoutTest, CentringPutsTheBoxInTheMiddleOfTheDisplay) {
    select_display_mode(1);  // 800 x 600
    const PanelOrigin o = centred_origin(400, 300);
    EXPECT_EQ(o.x, 200);
    EXPECT_EQ(o.y, 150);
    FramePanel box;
    centre_on_display(box, 401, 301);
    EXPECT_EQ(box.left, 199);
    EXPECT_EQ(box.top, 149);
    EXPECT_EQ(box.right, 599);
    EXPECT_EQ(box.bottom, 449);
    EXPECT_EQ(box.width, 401);
}

}  // namespace
