// The place view's editor modes driven with scripted mouse input on a 20 x
// 20 place seen straight from above: cells painted by the modifier keys,
// area rectangles dragged and the area kinds stepped with right clicks, and
// items placed only where their whole footprint lies on the grid; the
// editor's menu chooses a mode before a drag places an area, its preview
// commands the yaw and height of the decor preview, and curve points are
// dragged in the plane the editor chose.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/editor/edit_menus.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/units/unit_array.h"
#include "tests/game/editor/scripted_host.h"

namespace {

// Puts mouse and key state into the global input_device, lets place_view handle one event at a
// time and then looks at what changed in the place or the view. mouse_over turns a cell into
// screen coordinates through the view's own camera, so the tests can speak in cells. press,
// release and right_click fill in a button record and end in frame, which makes the one call to
// edit_input. A drag is therefore mouse_over, press, mouse_over, frame, release, in that order.
// Because place_view, input_device and the resource arrays are shared by all tests, TearDown has
// to bring them back to rest.
constexpr float kStraightDown = 3.14159265f / 2;
constexpr i32 kGrid = 20;
constexpr i32 kTypes = 5;
constexpr i16 kTableType = 3;

class PlaceEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_max_area = Place::max_area;
        // Three area kinds, which is why the right clicks below go from 3 to 0 and not on to 4.
        Place::max_area = 3;
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);
        BaseView::create_actor_list();
        place_view.init();
        place = mem_new<Place>();
        floor_array.add(place);
        ASSERT_TRUE(place->init(1, kGrid, kGrid));
        place_view.enter_floor(i16(place->id));
        CameraParams camera;
        // The camera is read before it is changed, so that the fields not set below keep the
        // view's own values.
        place_view.view->get_camera(&camera);
        // The grid is 20 cells of 16 units, 320 across, so (160, 160) is its middle.
        camera.target = D3DVECTOR{160, 160, 0};
        camera.heading = 0.0f;
        camera.pitch = kStraightDown;
        camera.distance = 700.0f;
        place_view.view->set_camera(&camera);
        input_device.event_is_mouse = 1;
        item_array.init();
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        // Types count from 1 while the array counts from 0: the table's type 3 is types[2], hence
        // the kTableType - 1 below.
        for (i32 i = 0; i < kTypes; ++i) item_res.types[i].index = i16(i + 1);
        item_res.types[kTableType - 1].placement = u8('G');
        item_res.types[kTableType - 1].flags = ITEM_FLAG_PLACEABLE;
        model = new ActorDef;
        model->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {0, 0, 0, 10};
        model->attach_model(mesh, sphere);
        table = item_res.add_info(ITEM_CLASS_TABLE, kTableType, "TABLE", 2, 3, nullptr);
        item_res.get_info(table)->layout_tried = 1;
        item_res.get_info(table)->model = model;
    }
    void TearDown() override {
        // The mode is left while the view and the place still exist, because leaving a placing
        // mode also takes its preview away.
        place_view.set_mode(PlaceView::MODE_PLAY);
        // A test that stops at a failed ASSERT can leave keys or buttons held, and the next test
        // would then start in the middle of a drag.
        input_device.modifiers = 0;
        input_device.left_held = input_device.right_held = 0;
        input_device.left_button = input_device.right_button = InputButton{};
        input_device.event_type = 0;
        input_device.event_is_mouse = 0;
        place_view.current_place = 0;
        place_view.deinit();
        floor_array.deinit();
        item_array.clear();
        unit_array.clear();
        BaseView::destroy_actor_list();
        // The model belongs to the fixture. It is taken out of every item info before
        // item_res.deinit, and then destroyed here once.
        for (i32 i = 1; i <= item_res.info_count; ++i) item_res.get_info(i)->model = nullptr;
        item_res.deinit();
        model->destroy();
        delete model;
        current_display_mode = saved_display;
        Place::max_area = saved_max_area;
    }

    // The mouse over the middle of a cell.
    void mouse_over(i32 cx, i32 cy) {
        // A cell is 16 units wide, so adding 8 gives its middle: cell (5, 5) becomes the point
        // (88, 88).
        const D3DVECTOR p{float(cx) * 16 + 8, float(cy) * 16 + 8, 0};
        float depth = 0;
        ASSERT_TRUE(place_view.view->project_point(&p, &input_device.x, &input_device.y, &depth));
    }
    // The type goes back to -1 after the call, so that no event is handled twice. The default of
    // -1 is a frame without an event, in which only the mouse position, the held buttons and the
    // keys can have an effect.
    void frame(i32 type = -1) {
        input_device.event_type = type;
        place_view.edit_input();
        input_device.event_type = -1;
    }
    // The record's release position and time stay 0 until release fills them in. A count of 2
    // makes the press a double click, which the item test uses to place an item.
    void press(i32 count = 1) {
        input_device.left_held = 1;
        input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, count, misc.get_time_ms(), 0};
        frame(InputDevice::LEFT_PRESS);
    }
    // The press position stays in the record, so after a drag it holds both ends. The release time
    // is set 50 ms after the press without moving the clock.
    void release() {
        input_device.left_held = 0;
        input_device.left_button.release_x = input_device.x;
        input_device.left_button.release_y = input_device.y;
        input_device.left_button.release_time = input_device.left_button.press_time + 50;
        frame(InputDevice::LEFT_RELEASE);
    }
    // Only the release event is sent, with a record whose press lies at the same point 50 ms
    // earlier, so it reads as a short click and not as a drag.
    void right_click() {
        input_device.right_button =
            InputButton{input_device.x,     input_device.y,         input_device.x, input_device.y, 1,
                        misc.get_time_ms(), misc.get_time_ms() + 50};
        frame(InputDevice::RIGHT_RELEASE);
    }
    // Items count from 1, and a number without an item is passed over. Only the x1, y1 corner is
    // compared: a table at (4, 4) isn't counted at (5, 4), though it covers that cell.
    i32 items_at(i32 x, i32 y) const {
        i32 n = 0;
        for (i32 i = 1; i <= place->all_items.count; ++i)
            if (const Item* item = place->get_item(i); item && item->x1 == x && item->y1 == y) ++n;
        return n;
    }

    Place* place = nullptr;
    ActorDef* model = nullptr;
    // The number add_info returned for the table, which is what item_to_place takes; it is not the
    // type number kTableType.
    i16 table = 0;
    DisplayMode saved_display{};
    i8 saved_max_area = 0;
};

TEST_F(PlaceEditTest, TheEditorStartsFromItsDefaults) {
    EXPECT_EQ(place_view.area_kind, 1);
    EXPECT_EQ(place_view.item_to_place, 1);
    EXPECT_EQ(place_view.set_to_place, 1);
    EXPECT_EQ(place_view.light_kind, 1);
    EXPECT_EQ(place_view.selected_light, -1);
    EXPECT_EQ(place_view.first_point_marker, 1);
    EXPECT_EQ(place_view.drag_constraint, 1);
    EXPECT_EQ(place_view.decor_grid, 0.0f);
}

TEST_F(PlaceEditTest, TheDecorPreviewIsMadeAtTheYawAndHeightTheEditorSet) {
    DecorInfo* crate = decor_info_array.create("CRATE", DecorInfo::kDefaultFolder);
    crate->model = new ActorDef;
    crate->model->reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 1, 1);
    mesh->set_triangle(0, 0, 0, 1, 2);
    const float sphere[4] = {0, 0, 0, 10};
    crate->model->attach_model(mesh, sphere);
    place_view.choose_decor(crate);
    place_view.set_mode(PlaceView::MODE_ADD_DECOR);
    mouse_over(5, 5);
    frame();
    ASSERT_NE(place_view.decor_preview, nullptr);
    EditMenuItem item;
    item.value = 1;  // the place view's preview
    {
        // Gives the typed answers in order, the yaw first, so the two calls below can't change
        // places.
        ScriptedHost host({"90", "30"});
        city_edit_set_preview_yaw(&item);
        city_edit_set_preview_height(&item);
    }
    // The yaw is typed in degrees and kept in radians: 90 becomes pi / 2, which is also the value
    // of kStraightDown. The height is kept as typed.
    EXPECT_NEAR(place_view.decor_preview_yaw, kStraightDown, 1e-5f);
    EXPECT_EQ(place_view.decor_preview_height, 30.0f);
    // Leaving gives the chosen type back with the preview, as the city
    // view's placing mode does; the test's own use keeps the type.
    crate->add_use();
    // One use is the placing mode's and one the test's. The drop to 1 below shows that leaving
    // gives back the mode's own use and no more.
    ASSERT_EQ(crate->use_count, 2);
    place_view.set_mode(PlaceView::MODE_EDIT);
    EXPECT_EQ(place_view.decor_preview, nullptr);
    EXPECT_EQ(place_view.decor_to_place, nullptr);
    EXPECT_EQ(crate->use_count, 1);
    // Chosen again, the new preview takes both.
    place_view.choose_decor(crate);
    place_view.set_mode(PlaceView::MODE_ADD_DECOR);
    frame();
    ASSERT_NE(place_view.decor_preview, nullptr);
    EXPECT_NEAR(place_view.decor_preview->get_yaw(), kStraightDown, 1e-5f);
    EXPECT_EQ(place_view.decor_preview->get_position().z, 30.0f);
    // The preview has to go before decor_info_array frees the types. Yaw and height outlast a
    // change of mode, as the second preview showed, so they are set to 0 by hand for the next
    // test.
    place_view.set_mode(PlaceView::MODE_PLAY);
    place_view.decor_preview_yaw = place_view.decor_preview_height = 0.0f;
    decor_info_array.deinit();
}

TEST_F(PlaceEditTest, AddingPointsStartsAFreshEditThatDragsInTheChosenPlane) {
    EditMenuItem item;
    item.value = 0x103;  // the low byte counts
    place_edit_set_curve_setting_a(&item);
    item.value = 1;
    place_edit_set_curve_setting_b(&item);
    EXPECT_EQ(place_view.drag_constraint, 3);
    EXPECT_EQ(place_view.curve_dragging, 1);
    // curve_dragging is 1 up to here, so the 0 afterwards shows that this call ends a drag that
    // was under way.
    place_edit_curve_add_mode(&item);
    EXPECT_EQ(place_view.drag_constraint, PlaceView::DRAG_XY);
    EXPECT_EQ(place_view.curve_dragging, 0);
    EXPECT_EQ(place_view.view_mode, PlaceView::MODE_EDIT_CURVES);

    // Seen at a slant, so that the rays meet every plane a point is dragged in.
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera.heading = 0.7f;
    camera.pitch = 0.6f;
    place_view.view->set_camera(&camera);
    const D3DVECTOR from{150, 150, 20};
    const i32 id = place_view.add_curve_straight(from, D3DVECTOR{200, 170, 20});
    Curve* curve = curve_array.get_curve(id);
    ASSERT_NE(curve, nullptr);
    struct Case {
        u8 constraint;
        i32 kept;  // the axis the drag leaves: 0 x, 1 y, 2 z
    } cases[] = {{PlaceView::DRAG_XY, 2}, {PlaceView::DRAG_YZ, 0}, {PlaceView::DRAG_XZ, 1}};
    for (const Case& c : cases) {
        // Each case starts from the same point. Without this, the start would still be where the
        // last drag left it, and the press at the projected from would miss it.
        curve->start.p = from;
        curve->update();
        item.value = c.constraint;
        place_edit_set_curve_setting_a(&item);
        float depth = 0;
        ASSERT_TRUE(place_view.view->project_point(&from, &input_device.x, &input_device.y, &depth));
        press();
        ASSERT_EQ(place_view.picked_curve, id) << int(c.constraint);
        // The mouse moves both across and up the screen, so that at this slant both free axes
        // change by more than one unit.
        input_device.x += 40;
        input_device.y -= 30;
        frame();
        release();
        const float was[3] = {from.x, from.y, from.z};
        const float now[3] = {curve->start.p.x, curve->start.p.y, curve->start.p.z};
        // The kept axis must be exactly equal, not just near: the drag may not touch it at all.
        for (i32 axis = 0; axis < 3; ++axis) {
            if (axis == c.kept)
                EXPECT_EQ(now[axis], was[axis]) << int(c.constraint) << " axis " << axis;
            else
                EXPECT_GT(std::fabs(now[axis] - was[axis]), 1.0f) << int(c.constraint) << " axis " << axis;
        }
        EXPECT_EQ(place_view.curve_dragging, 0) << "the release drops the point";
    }
    place_view.del_curve(id);
}

TEST_F(PlaceEditTest, TheModifierKeysChooseTheCellTypeThatIsPainted) {
    place_view.set_mode(PlaceView::MODE_CELLS);
    struct Case {
        // Shift appears in two cases, with Alt for BLOCKED_UNIT and alone for OPEN, so the pair
        // must be told apart from the single key.
        u16 keys;
        u8 type;
    } cases[] = {{InputDevice::LEFT_CTRL | InputDevice::LEFT_ALT, Floor::BLOCKED_ITEM},
                 {InputDevice::LEFT_ALT | InputDevice::LEFT_SHIFT, Floor::BLOCKED_UNIT},
                 {InputDevice::LEFT_SHIFT, Floor::OPEN},
                 {0, Floor::WALL_CAN_SHARE}};
    // Each case paints a cell of its own, x from 3 to 6, so no case can pass on what an earlier
    // one painted.
    i32 x = 3;
    for (const Case& c : cases) {
        mouse_over(x, 5);
        input_device.modifiers = c.keys;
        // Painting follows the held button: frame gets no press event here.
        input_device.left_held = 1;
        frame();
        EXPECT_EQ(place->cell(x, 5)->type, c.type) << c.keys;
        ++x;
    }
    // With the right button held as well nothing is painted.
    input_device.modifiers = 0;
    // The left button is still held from the loop, so it is the right one alone that stops the
    // painting.
    input_device.right_held = 1;
    mouse_over(10, 10);
    const u8 before = place->cell(10, 10)->type;
    frame();
    EXPECT_EQ(place->cell(10, 10)->type, before);
}

TEST_F(PlaceEditTest, TheGridOverlayShowsThePlacesCellsWhileItIsOn) {
    place_view.grid_overlay = 0;
    place_view.update_grid_overlay();
    EXPECT_TRUE(!place->scene->extra_mesh || place->scene->extra_mesh->triangle_count == 0);
    // The cells are told apart by type in the place view's game mode.
    const auto saved_mode = sys.game_mode;
    sys.game_mode = GAME_MODE_PLACE;
    place_view.grid_overlay = 1;
    place_view.update_grid_overlay();
    // Put back before the ASSERT, which would leave the test at once if it failed.
    sys.game_mode = saved_mode;
    ASSERT_NE(place->scene->extra_mesh, nullptr);
    // The walled border and the open floor inside it take more than one quad.
    EXPECT_GT(place->scene->extra_mesh->triangle_count, 2);
    place_view.grid_overlay = 0;
}

TEST_F(PlaceEditTest, RightClicksStepTheAreaKindThroughNone) {
    place_view.set_mode(PlaceView::MODE_AREAS);
    mouse_over(9, 9);
    // The kind starts at 1. Five clicks pass 3, the highest, go through 0 for none and on to 2,
    // which shows that the stepping wraps more than once round the end.
    const i32 expected[] = {2, 3, 0, 1, 2};
    for (i32 kind : expected) {
        right_click();
        EXPECT_EQ(place_view.area_kind, kind);
    }
    // A press in a swatch makes its kind current.
    input_device.x = 3 * 88 + 60;
    // With swatches 88 wide, x = 3 * 88 + 60 = 324 lies in the one for kind 3. The clicks above
    // left kind 2, so the change can be seen.
    input_device.y = 60;
    press();
    release();
    EXPECT_EQ(place_view.area_kind, 3);
    // A press in a swatch must not also start a rectangle on the floor behind it.
    EXPECT_EQ(place_view.area_dragging, 0);
}

TEST_F(PlaceEditTest, ADraggedAreaIsStoredOrderedAndLeavesTheOtherKinds) {
    place_view.add_area(2, 0, 0, 19, 19);
    place_view.set_mode(PlaceView::MODE_AREAS);
    mouse_over(5, 5);
    press();
    ASSERT_EQ(place_view.area_dragging, 1);
    // The drag runs left and down the grid from (5, 5) to (2, 8). Each axis is ordered by itself,
    // so the stored corners are (2, 5) and (5, 8), neither of them an end of the drag.
    mouse_over(2, 8);
    frame();
    release();
    EXPECT_EQ(place_view.area_dragging, 0);
    const RectList* first = place->get_area(1);
    ASSERT_EQ(first->size(), 1);
    EXPECT_EQ(first->get(1).x1, 2);
    EXPECT_EQ(first->get(1).y1, 5);
    EXPECT_EQ(first->get(1).x2, 5);
    EXPECT_EQ(first->get(1).y2, 8);
    // The cells went from kind 2 to kind 1.
    EXPECT_EQ(place_view.point_is_in_area(3 * 16, 6 * 16, 2), 0);
    // Cell (3, 6) above lies within 2..5 by 5..8 and has left kind 2. Cell (12, 12) lies outside
    // and must keep it: only the overlap is cut out.
    EXPECT_EQ(place_view.point_is_in_area(12 * 16, 12 * 16, 2), 1);
    // The areas are drawn as quads in their colours.
    Plane* overlay = place->scene->extra_mesh;
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->triangle_count, 0);
    // A right button held during a drag ends it with nothing stored.
    mouse_over(12, 12);
    press();
    // The right button is let go again before the left one, so the release looks like the normal
    // end of a drag and still must store nothing.
    input_device.right_held = 1;
    frame();
    input_device.right_held = 0;
    release();
    EXPECT_EQ(first->size(), 1);
}

TEST_F(PlaceEditTest, TheEditorMenuChoosesTheAreaModeAndADragPlacesAnArea) {
    // The place editor's column: "Floor" is its first item, "Areas" the
    // sixth of the sub-menu beside it.
    constexpr i32 kColumnX = 30, kSubColumnX = 115, kFirstY = 40, kStep = 27;
    sys.developer_mode = 1;
    build_edit_menus();
    ASSERT_NE(place_edit_menu.root, nullptr);
    // A menu click goes through place_view.process, while the drag further down reaches edit_input
    // directly by way of frame.
    auto menu_click = [&](i32 x, i32 y) {
        place_edit_menu.disp(7);
        input_device.x = x;
        input_device.y = y;
        input_device.left_button = InputButton{x, y, x, y, 1, misc.get_time_ms(), misc.get_time_ms() + 50};
        input_device.event_type = InputDevice::LEFT_RELEASE;
        place_view.process();
        input_device.event_type = -1;
    };
    menu_click(kColumnX, kFirstY);
    // Five steps below the first item: y = 40 + 5 * 27 = 175. The click before this one has to
    // open the sub-menu first.
    menu_click(kSubColumnX, kFirstY + 5 * kStep);
    EXPECT_EQ(place_view.view_mode, PlaceView::MODE_AREAS);
    mouse_over(5, 5);
    press();
    mouse_over(9, 7);
    frame();
    release();
    const RectList* first = place->get_area(1);
    ASSERT_EQ(first->size(), 1);
    EXPECT_EQ(first->get(1).x1, 5);
    EXPECT_EQ(first->get(1).y2, 7);
    sys.developer_mode = 0;
    // Both menus outlive the test, so they are emptied for the next one.
    city_edit_menu.set_root(nullptr);
    place_edit_menu.set_root(nullptr);
}

TEST_F(PlaceEditTest, AnItemIsPlacedOnlyWithItsWholeFootprintOnTheGrid) {
    place_view.item_to_place = table;
    place_view.set_mode(PlaceView::MODE_ITEMS);
    // The table covers 2 by 3 cells from its corner. At x = 18 it ends on column 19, the last one,
    // and at x = 19 it would need column 20; y = 17 ends on row 19, and y = 18 would need row 20.
    // The refused (4, 18) comes before (4, 17), so that the edge refuses it and not a table
    // already standing there.
    struct Case {
        i32 x, y;
        bool placed;
    } cases[] = {{4, 4, true}, {18, 4, true}, {19, 4, false}, {4, 18, false}, {4, 17, true}};
    for (const Case& c : cases) {
        mouse_over(c.x, c.y);
        frame();
        ASSERT_NE(place_view.item_preview, nullptr);
        // The preview follows the mouse to every cell, also to those where the item is then
        // refused.
        EXPECT_EQ(place_view.item_x, c.x);
        press(2);
        release();
        EXPECT_EQ(items_at(c.x, c.y), c.placed ? 1 : 0) << c.x << "," << c.y;
    }
    // Leaving the mode takes the preview away.
    place_view.set_mode(PlaceView::MODE_EDIT);
    EXPECT_EQ(place_view.item_preview, nullptr);
}

}  // namespace
