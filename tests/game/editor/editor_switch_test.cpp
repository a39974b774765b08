// The developer switch end to end on the city view: F11 read from the
// keyboard device turns it on and builds the menus, the city editor's menu
// lies over the view and takes the clicks before the panels, and a click on
// an item runs its command; Shift+F11 leaves the switch alone. A city box
// drawn in the mode the menu chose is saved and read back through the
// menu's commands, answered by the preset host.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/view.h"
#include "game/city/city_box.h"
#include "game/editor/editor_host.h"
#include "tests/game/editor/editor_view_fixture.h"

namespace {

constexpr int kScancodeF11 = 68;
constexpr int kScancodeShift = 225;
// The city editor's column: item n (from 0) of the root, and item m of its
// sub-menu beside it.
constexpr i32 kSwitchColumnX = 30, kSwitchSubColumnX = 115, kSwitchFirstY = 40, kSwitchStep = 27;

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
    click(kSwitchColumnX, kSwitchFirstY + 2 * kSwitchStep);
    click(kSwitchSubColumnX, kSwitchFirstY + 2 * kSwitchStep);
    EXPECT_EQ(city_view.mode, CITY_MODE_NEW_CITY_BOX);

    // "Del all boxes", the fourth item of the sub-menu.
    city_box_array.add(city_id, {{0, 0, 0}, {256, 256, 100}});
    click(kSwitchSubColumnX, kSwitchFirstY + 5 * kSwitchStep);
    EXPECT_EQ(city(city_id)->list_count(City::CITY_BOXES), 0);

    // Switched off, the same click goes to the view.
    key(kScancodeF11, true);
    key(kScancodeF11, false);
    EXPECT_EQ(sys.developer_mode, 0);
    city_box_array.add(city_id, {{0, 0, 0}, {256, 256, 100}});
    click(kSwitchSubColumnX, kSwitchFirstY + 5 * kSwitchStep);
    EXPECT_EQ(city(city_id)->list_count(City::CITY_BOXES), 1);
}

TEST_F(EditorSwitchTest, BoxDrawnThroughTheMenuIsSavedAndReadBack) {
    key(kScancodeF11, true);
    key(kScancodeF11, false);
    ASSERT_EQ(sys.developer_mode, 1);
    click(kSwitchColumnX, kSwitchFirstY + 2 * kSwitchStep);     // "Scene"
    click(kSwitchSubColumnX, kSwitchFirstY + 2 * kSwitchStep);  // "New box"
    ASSERT_EQ(city_view.mode, CITY_MODE_NEW_CITY_BOX);
    // Close the sub-menu so that the view takes the mouse.
    click(kSwitchColumnX, kSwitchFirstY + 2 * kSwitchStep);

    // The base dragged backwards, then the mouse 100 pixels up and a click.
    constexpr i32 kFromX = 520, kFromY = 330, kToX = 420, kToY = 260, kRaise = 100;
    float ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(city_view.screen_to_ground(kFromX, kFromY, &ax, &ay, 0.0f));
    ASSERT_TRUE(city_view.screen_to_ground(kToX, kToY, &bx, &by, 0.0f));
    mouse(kFromX, kFromY, 1);
    mouse(kToX, kToY, 0);
    mouse(kToX, kToY, -1);
    ASSERT_EQ(city_view.new_box_state, CityView::BOX_HEIGHT);
    mouse(kToX, kFromY - kRaise, 0);
    click(kToX, kFromY - kRaise);
    ASSERT_EQ(city(city_id)->list_count(City::CITY_BOXES), 1);
    const Box3 drawn = city_box_array.get_box(city(city_id)->list_id(City::CITY_BOXES, 1))->box;
    EXPECT_NEAR(drawn.min.x, std::min(ax, bx), 1.0f);
    EXPECT_NEAR(drawn.max.x, std::max(ax, bx), 1.0f);
    EXPECT_NEAR(drawn.min.y, std::min(ay, by), 1.0f);
    EXPECT_NEAR(drawn.max.y, std::max(ay, by), 1.0f);
    // Each pixel up raises it a three-hundredth of the camera distance.
    EXPECT_NEAR(drawn.max.z - drawn.min.z, float(kRaise) * city_view.view->camera.distance / 300.0f, 0.5f);

    // "Save city" and "Load as new" of the "City" column, answered by the preset host.
    {
        PresetEditorHost preset("(new file)|TESTVILLE3|TESTVILLE3.MAP");
        EditorHost* kept = set_editor_host(&preset);
        click(kSwitchColumnX, kSwitchFirstY);
        click(kSwitchSubColumnX, kSwitchFirstY + 5 * kSwitchStep);
        EXPECT_STREQ(preset.status_text, "File CITY\\TESTVILLE3.MAP saved");
        click(kSwitchSubColumnX, kSwitchFirstY + 3 * kSwitchStep);
        set_editor_host(kept);
    }
    City* back = city_view.current_city();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->id, city_id) << "read into a new city";
    ASSERT_EQ(back->list_count(City::CITY_BOXES), 1);
    const Box3 read = city_box_array.get_box(back->list_id(City::CITY_BOXES, 1))->box;
    EXPECT_FLOAT_EQ(read.min.x, drawn.min.x);
    EXPECT_FLOAT_EQ(read.max.y, drawn.max.y);
    EXPECT_FLOAT_EQ(read.max.z, drawn.max.z);
}

}  // namespace
