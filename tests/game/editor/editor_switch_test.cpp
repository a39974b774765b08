// The developer switch end to end on the city view: F11 read from the
// keyboard device turns it on and builds the menus, the city editor's menu
// lies over the view and takes the clicks before the panels, and a click on
// an item runs its command; Shift+F11 leaves the switch alone.
#include <gtest/gtest.h>

#include "tests/game/editor/editor_view_fixture.h"

namespace {

constexpr int kScancodeF11 = 68;
constexpr int kScancodeShift = 225;
// The city editor's column: item n (from 0) of the root, and item m of its
// sub-menu beside it.
constexpr i32 kColumnX = 30, kSubColumnX = 115, kFirstY = 40, kStep = 27;

using EditorSwitchTest = EditorCityViewTest;

TEST_F(EditorSwitchTest, F11ShowsTheMenuWhoseItemsRunTheirCommands) {
    key(kScancodeShift, true);
    key(kScancodeF11, true);
    key(kScancodeF11, false);
    key(kScancodeShift, false);
    EXPECT_EQ(sys.developer_mode, 0) << "Shift+F11 is not the switch";
    EXPECT_EQ(city_edit_menu.root, nullptr);

    key(kScancodeF11, true);
    key(kScancodeF11, false);
    ASSERT_EQ(sys.developer_mode, 1);
    ASSERT_NE(city_edit_menu.root, nullptr);
    ASSERT_NE(place_edit_menu.root, nullptr);

    // "Scene" is the third item of the column, "New box" the first beside it.
    click(kColumnX, kFirstY + 2 * kStep);
    click(kSubColumnX, kFirstY + 2 * kStep);
    EXPECT_EQ(city_view.mode, CITY_MODE_NEW_CITY_BOX);

    // "Del all boxes", the fourth item of the sub-menu.
    city_box_array.add(city_id, {{0, 0, 0}, {256, 256, 100}});
    click(kSubColumnX, kFirstY + 5 * kStep);
    EXPECT_EQ(city(city_id)->list_count(City::CITY_BOXES), 0);

    // Switched off, the same click goes to the view.
    key(kScancodeF11, true);
    key(kScancodeF11, false);
    EXPECT_EQ(sys.developer_mode, 0);
    city_box_array.add(city_id, {{0, 0, 0}, {256, 256, 100}});
    click(kSubColumnX, kFirstY + 5 * kStep);
    EXPECT_EQ(city(city_id)->list_count(City::CITY_BOXES), 1);
}

}  // namespace
