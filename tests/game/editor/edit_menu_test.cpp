// The editor menu: where its items fall, what a click opens, closes and
// runs, and which input it keeps from the view under it.
#include "game/editor/edit_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/ui2d/widget_input.h"

namespace {

std::vector<i32> ran;
void record(EditMenuItem* item) { ran.push_back(item->value); }

class EditMenuTest : public testing::Test {
protected:
    void SetUp() override {
        ran.clear();
        // Root -> [Run (7), Group -> [Inner (9)]]
        inner = EditMenuItem::make({.caption = "Inner", .value = 9, .command = record});
        group = EditMenuItem::make({.caption = "Group"}, {inner});
        run = EditMenuItem::make({.caption = "Run", .value = 7, .command = record});
        menu.set_root(EditMenuItem::make({.caption = "Root"}, {run, group}));
        menu.disp(7);
    }
    // A left click released at (x, y), then the menu drawn again.
    bool click(i32 x, i32 y) {
        input.press(0, x, y);
        menu.detect();
        input.release(0, x, y);
        const bool used = menu.detect();
        input.idle();
        menu.disp(7);
        return used;
    }

    WidgetInput input;
    EditMenu menu;
    EditMenuItem *run = nullptr, *group = nullptr, *inner = nullptr;
};

TEST_F(EditMenuTest, RootColumnAndSubMenusFallWhereTheMenuPutsThem) {
    EXPECT_EQ(menu.root->draw_rect[0], EditMenu::kRootX);
    EXPECT_EQ(menu.root->draw_rect[1], EditMenu::kRootY);
    EXPECT_EQ(menu.root->draw_rect[2], EditMenu::kRootX + EditMenuItem::kWidth);
    // The root's column starts at x = 20 and steps 27 down.
    EXPECT_EQ(run->draw_rect[0], 20);
    EXPECT_EQ(run->draw_rect[1], 30);
    EXPECT_EQ(group->draw_rect[0], 20);
    EXPECT_EQ(group->draw_rect[1], 57);
    EXPECT_EQ(group->draw_rect[3], 57 + EditMenuItem::kHeight);
    EXPECT_EQ(menu.root->expanded, 1);
    EXPECT_EQ(group->expanded, 0);

    ASSERT_TRUE(click(30, 60));
    EXPECT_EQ(group->expanded, 1);
    EXPECT_EQ(group->down, 1);
    EXPECT_TRUE(ran.empty()) << "an item without a command only opens its sub-menu";
    EXPECT_EQ(inner->draw_rect[0], 20 + EditMenuItem::kChildDx);
    EXPECT_EQ(inner->draw_rect[1], 57);
}

TEST_F(EditMenuTest, ClickRunsTheCommandWithItsValueAndClosesTheSiblings) {
    ASSERT_TRUE(click(30, 60));   // opens Group
    ASSERT_TRUE(click(110, 60));  // Inner
    EXPECT_EQ(ran, std::vector<i32>{9});
    EXPECT_EQ(inner->down, 1);

    ASSERT_TRUE(click(30, 35));  // Run: Group closes, Inner is let go
    EXPECT_EQ(ran, (std::vector<i32>{9, 7}));
    EXPECT_EQ(run->down, 1);
    EXPECT_EQ(group->expanded, 0);
    EXPECT_EQ(group->down, 0);
    EXPECT_EQ(inner->down, 0);
    // A closed sub-menu's items take no clicks.
    EXPECT_FALSE(click(110, 60));
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EditMenuTest, InputOverAnItemIsKeptAndElsewhereLeftToTheView) {
    input.press(1, 30, 35);
    EXPECT_TRUE(menu.detect()) << "a right press over an item";
    input.let_go(1);
    input.mouse(30, 35);
    EXPECT_FALSE(menu.detect()) << "merely hovering";
    input.press(0, 400, 300);
    EXPECT_FALSE(menu.detect());
    input.release(0, 400, 300);
    EXPECT_FALSE(menu.detect());
    EXPECT_TRUE(ran.empty());
}

TEST_F(EditMenuTest, ANewRootReplacesTheOldTree) {
    EditMenuItem* other = EditMenuItem::make({.caption = "Other", .value = 3, .command = record});
    menu.set_root(EditMenuItem::make({.caption = "Root 2"}, {other}));
    menu.disp(7);
    ASSERT_TRUE(click(30, 35));
    EXPECT_EQ(ran, std::vector<i32>{3});
}

}  // namespace
