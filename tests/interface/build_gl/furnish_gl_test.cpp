// Furnishing a new restaurant's street floor as the player sees it on the GL
// backend: the footprint under a table being placed is green in a dining room
// and red in a kitchen, with the refusal on the status line and
// its "bad" picture; a long press turns the table and shows the yellow rotation
// arrow above it; a room being dragged out shows its rectangle green, and red
// where the floor refuses it. The mouse is scripted through the input
// device and each frame runs the view's mode handler before it is drawn, as
// the main loop does. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/room_res.h"
#include "platform/d3dx9math.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"

namespace {

constexpr int kCell = 16;
// Half the side of the square of pixels counted around a point.
constexpr int kWindow = 40;
// The status line's rating picture: the middle of the cross of "bad".
constexpr int kRatingX = 12, kRatingY = 36;
// A press held this long turns what is being placed.
constexpr u32 kLongPressMs = 300;

int red(u32 c) { return int((c >> 16) & 0xFF); }
int green(u32 c) { return int((c >> 8) & 0xFF); }
int blue(u32 c) { return int(c & 0xFF); }
// The footprint colours over the floor, however the floor shades them; the
// table's brown and the floor's planks pass neither.
bool footprint_green(u32 c) { return green(c) > red(c) + 60 && green(c) > blue(c) + 60; }
bool footprint_red(u32 c) { return red(c) > green(c) + 60 && red(c) > blue(c) + 60; }
// The arrow's yellow.
bool arrow_yellow(u32 c) { return red(c) > 180 && green(c) > 150 && blue(c) < 110; }

class FurnishGlTest : public FreeGameGlTest {
protected:
    void TearDown() override {
        if (on_gl) {
            city_view.set_mode(CITY_MODE_INSPECT);
            city_view.set_mode(CITY_MODE_SELECT);
            input_device.event_type = 0;
            input_device.left_held = input_device.right_held = 0;
            input_device.left_button = InputButton{};
        }
        FreeGameGlTest::TearDown();
    }

    // The new restaurant's street floor, shown cut open and looked at from
    // high above its middle.
    Floor* open_floor() {
        start_free_game();
        if (::testing::Test::HasFatalFailure()) return nullptr;
        firm = open_new_restaurant();
        if (!firm) return nullptr;
        top_menu_bar.next_restaurant();
        floor = city_view.shown_floor();
        if (!floor) return nullptr;
        // The panels' tick step, as the game runs it next: the full map the
        // build wizard opened on the sites closes with a restaurant on show.
        panels().process();
        CameraParams camera;
        city_view.view->get_camera(&camera);
        camera.target = floor_point(float(floor->width) * kCell / 2, float(floor->height) * kCell / 2, 0);
        // Steeply down, so that the storey-high walls hide none of the room.
        camera.distance = 700;
        camera.pitch = 1.3f;
        city_view.apply_camera(&camera, true);
        input_device.event_is_mouse = 1;
        return floor;
    }

    // A dining room on open floor near the middle; its inside starts at
    // (*ix, *iy) and is free.
    void build_dining_room(i32* ix, i32* iy) {
        const i16 dining = i16(room_res.find("DINING"));
        ASSERT_GT(dining, 0);
        i32 sx = 0, sy = 0;
        ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 7, floor->height / 2 - 6, &sx, &sy, -1, 10, false));
        ASSERT_TRUE(floor->is_area_open(sx, sy, sx + 13, sy + 11, false));
        ASSERT_GT(floor->add_room(dining, i16(sx), i16(sy), i16(sx + 13), i16(sy + 11)), 0);
        *ix = sx + 1;
        *iy = sy + 1;
    }

    D3DVECTOR floor_point(float x, float y, float z) const {
        const D3DVECTOR local{x, y, z};
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &local, &floor->transform);
        return out;
    }
    // The screen point over the middle of a cell, on the floor.
    bool cell_point(i32 cx, i32 cy, i32* sx, i32* sy) const {
        const D3DVECTOR p = floor_point(float(cx * kCell + kCell / 2), float(cy * kCell + kCell / 2), 0);
        float depth = 0;
        return city_view.view->project_point(&p, sx, sy, &depth);
    }
    void mouse_over(i32 cx, i32 cy) { ASSERT_TRUE(cell_point(cx, cy, &input_device.x, &input_device.y)); }
    // The left button held since `ms` ago, pressed over the given cell.
    void hold_from(i32 cx, i32 cy, u32 ms) {
        i32 px = 0, py = 0;
        ASSERT_TRUE(cell_point(cx, cy, &px, &py));
        input_device.left_held = 1;
        input_device.left_button = InputButton{px, py, 0, 0, 1, misc.get_time_ms() - ms, 0};
    }

    // Frames as the main loop runs them: the placement cursor and the mode
    // handler with this frame's input (no button event), then the drawing.
    std::vector<u32> picture(const char* name) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            input_device.event_type = -1;
            city_view.update_placement_cursor();
            city_view.dispatch_mode();
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        return read_back_buffer(W, H, name);
    }

    // Pixels passing the test in the square around where a floor point
    // shows; -1 when the point is off the picture.
    template <class Test>
    int count_around(const std::vector<u32>& px, const D3DVECTOR& p, Test test) const {
        int sx = 0, sy = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &sx, &sy, &depth) || sx < 0 || sx >= W || sy < 0 || sy >= H) return -1;
        int n = 0;
        for (int y = sy - kWindow; y <= sy + kWindow; ++y)
            for (int x = sx - kWindow; x <= sx + kWindow; ++x)
                if (x >= 0 && x < W && y >= 0 && y < H) n += test(px[size_t(y) * W + size_t(x)]);
        return n;
    }
    // The middle of a cell rectangle on the floor.
    D3DVECTOR middle(i32 x1, i32 y1, i32 x2, i32 y2) const {
        return floor_point(float((x1 + x2 + 1) * kCell) / 2, float((y1 + y2 + 1) * kCell) / 2, 0);
    }

    Firm* firm = nullptr;
    Floor* floor = nullptr;
};

TEST_F(FurnishGlTest, ATablesFootprintIsGreenWhereItMayStandAndRedWithTheVerdictWhereNot) {
    ASSERT_NE(open_floor(), nullptr);
    const i16 table = item_res.find_info_by_name("DiningTable");
    ASSERT_GT(table, 0);
    i32 ix = 0, iy = 0;
    build_dining_room(&ix, &iy);
    // The other spot lies in a kitchen left of the room, where no dining
    // table may stand.
    const i32 sx = ix + 2, sy = iy + 4, other_x = ix - 6;
    ASSERT_TRUE(floor->is_area_open(ix - 11, iy - 1, ix - 3, iy + 10, false));
    ASSERT_GT(floor->add_room(Room::kKitchen, i16(ix - 11), i16(iy - 1), i16(ix - 3), i16(iy + 10)), 0);
    const i32 w = item_res.get_info(table)->get_width(0), d = item_res.get_info(table)->get_depth(0);
    const D3DVECTOR here = middle(sx, sy, sx + w - 1, sy + d - 1);
    const D3DVECTOR there = middle(other_x, sy, other_x + w - 1, sy + d - 1);
    const std::vector<u32> plain = picture("furnish_floor_plain");
    EXPECT_EQ(count_around(plain, here, footprint_green), 0) << "nothing green on the bare floor";
    EXPECT_EQ(count_around(plain, here, footprint_red), 0);

    // Hovering a free spot: a green footprint under the table's preview,
    // and no verdict.
    city_view.held_item = table;
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    ASSERT_NE(city_view.preview_actor, nullptr);
    mouse_over(sx, sy);
    const std::vector<u32> good = picture("furnish_footprint_green");
    ASSERT_EQ(city_view.place_x, sx);
    ASSERT_EQ(city_view.place_y, sy);
    EXPECT_GT(count_around(good, here, footprint_green), 150) << "the footprint is green where the table may go";
    EXPECT_EQ(count_around(good, here, footprint_red), 0);
    EXPECT_EQ(count_around(good, there, footprint_green), 0) << "and only there";
    EXPECT_FALSE(footprint_red(good[size_t(kRatingY) * W + kRatingX])) << "no verdict for a good spot";

    // In the kitchen the footprint shows red, with the check's verdict on
    // the status line and the "bad" picture.
    mouse_over(other_x, sy);
    const std::vector<u32> bad = picture("furnish_footprint_red");
    ASSERT_EQ(city_view.place_x, other_x);
    EXPECT_GT(count_around(bad, there, footprint_red), 150) << "the footprint is red in the kitchen";
    EXPECT_EQ(count_around(bad, there, footprint_green), 0);
    EXPECT_EQ(count_around(bad, here, footprint_green), 0) << "the footprint left the free spot";
    const u32 cross = bad[size_t(kRatingY) * W + kRatingX];
    EXPECT_GT(red(cross), 150) << std::hex << cross;
    EXPECT_LT(green(cross), 110) << std::hex << cross;
    int white = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 35; x < W / 2; ++x) white += (bad[size_t(y) * W + size_t(x)] & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(white, 40) << "the verdict's text in white on the bar";
}

TEST_F(FurnishGlTest, ALongPressTurnsTheTableUnderTheYellowArrow) {
    ASSERT_NE(open_floor(), nullptr);
    const i16 table = item_res.find_info_by_name("DiningTable");
    ASSERT_GT(table, 0);
    i32 ix = 0, iy = 0;
    build_dining_room(&ix, &iy);
    const i32 sx = ix + 4, sy = iy + 4;
    const i32 items = floor->all_items.count;
    city_view.held_item = table;
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    mouse_over(sx, sy);
    const std::vector<u32> still = picture("furnish_arrow_none");
    ASSERT_EQ(city_view.arrow_actor, nullptr) << "no arrow before the press";

    // Held over the table and dragged four cells along x: it turns to 2.
    hold_from(sx, sy, kLongPressMs);
    mouse_over(sx + 4, sy);
    const std::vector<u32> turning = picture("furnish_arrow_turning");
    EXPECT_EQ(city_view.place_direction, 2);
    EXPECT_EQ(city_view.place_x, sx) << "the table stays where it was pressed";
    ASSERT_NE(city_view.arrow_actor, nullptr) << "the sample arrow model loads";
    const D3DVECTOR arrow = city_view.arrow_actor->get_position();
    EXPECT_GT(arrow.z, floor_point(0, 0, 0).z + 40.0f) << "the arrow floats over the table's top";
    EXPECT_GT(count_around(turning, arrow, arrow_yellow), 20) << "the yellow arrow shows above the table";
    EXPECT_EQ(count_around(still, arrow, arrow_yellow), 0) << "and was not there before the press";
    EXPECT_GT(count_around(turning, middle(sx, sy, sx + 1, sy + 1), footprint_green), 100)
        << "the turned footprint is still green";

    // Let go: the arrow goes and nothing was placed by the long press.
    input_device.left_held = 0;
    input_device.left_button.release_time = misc.get_time_ms();
    input_device.event_type = InputDevice::LEFT_RELEASE;
    city_view.dispatch_mode();
    EXPECT_EQ(city_view.arrow_actor, nullptr);
    EXPECT_EQ(floor->all_items.count, items);
}

TEST_F(FurnishGlTest, ARoomBeingDraggedShowsGreenAndRedWhereItWouldOverlapAnother) {
    ASSERT_NE(open_floor(), nullptr);
    const i16 dining = i16(room_res.find("DINING"));
    ASSERT_GT(dining, 0);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 6, floor->height / 2 - 4, &sx, &sy, -1, 10, false));
    // Rooms span more than seven cells each way.
    const i32 ex = sx + 11, ey = sy + 9;
    ASSERT_TRUE(floor->is_area_open(sx, sy, ex, ey, false)) << "an open stretch of floor for the room";
    city_view.new_room_type = city_view.room_type_shown = dining;
    city_view.set_mode(CITY_MODE_ADD_ROOM);
    // Pressed on the first corner, then held and dragged to the opposite.
    hold_from(sx, sy, 20);
    mouse_over(sx, sy);
    input_device.event_type = -1;
    city_view.dispatch_mode();
    mouse_over(ex, ey);
    const std::vector<u32> good = picture("furnish_room_drag_green");
    ASSERT_EQ(city_view.dragging, 1);
    EXPECT_EQ(city_view.new_room_valid, 1);
    EXPECT_GT(count_around(good, middle(sx, sy, ex, ey), footprint_green), 1000) << "the room's rectangle is green";
    EXPECT_EQ(count_around(good, middle(sx, sy, ex, ey), footprint_red), 0);

    // A room stands in the rectangle's far half: the dragged one would
    // overlap it and shows red.
    ASSERT_GT(floor->add_room(dining, i16(sx + 6), i16(sy), i16(ex + 6), i16(ey)), 0);
    const std::vector<u32> bad = picture("furnish_room_drag_red");
    EXPECT_EQ(city_view.new_room_valid, 0);
    EXPECT_GT(count_around(bad, middle(sx, sy, sx + 5, ey), footprint_red), 500) << "the refused rectangle is red";
    EXPECT_EQ(count_around(bad, middle(sx, sy, sx + 5, ey), footprint_green), 0);
}

}  // namespace
