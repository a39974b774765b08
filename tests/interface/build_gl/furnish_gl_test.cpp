// Furnishing a new restaurant's street floor as the player sees it on the GL
// backend: the footprint under a table being placed is green in a dining room
// and red in a kitchen, with the refusal on the status line and
// its "bad" picture; a long press turns the table and shows the yellow rotation
// arrow above it; a room being dragged out shows its rectangle green, and red
// where the floor refuses it; a picture hung on any wall of a room shows on
// the wall's face towards the room. The mouse is scripted through the input
// device and each frame runs the view's mode handler before it is drawn, as
// the main loop does. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
#include "tests/support/city_camera.h"
#include "tests/support/pixels.h"

namespace {

using pixels::blue;
using pixels::green;
using pixels::red;

constexpr int kCell = 16;
// Half the side of the square of pixels counted around a point.
constexpr int kWindow = 40;
// The status line's rating picture: the middle of the cross of "bad".
constexpr int kRatingX = 12, kRatingY = 36;
// A press held this long turns what is being placed.
constexpr u32 kLongPressMs = 300;

// The footprint colours over the floor, however the floor shades them; the
// table's brown and the floor's planks pass neither.
bool footprint_green(u32 c) { return green(c) > red(c) + 60 && green(c) > blue(c) + 60; }
bool footprint_red(u32 c) { return red(c) > green(c) + 60 && red(c) > blue(c) + 60; }
// The arrow's yellow.
bool arrow_yellow(u32 c) { return red(c) > 180 && green(c) > 150 && blue(c) < 110; }
// The sample painting's green landscape inside its gilded frame, however
// the room's light shades them; the walls and floors of a dining room pass
// neither.
bool canvas_green(u32 c) { return green(c) > red(c) + 40 && green(c) > blue(c) + 40; }
bool frame_gold(u32 c) { return red(c) > blue(c) + 60 && green(c) > blue(c) + 40; }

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
        place_city_camera(camera);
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
    // Where a point shows in the picture; false off the picture.
    bool on_screen(const D3DVECTOR& p, int* sx, int* sy) const {
        float depth = 0;
        return city_view.view->project_point(&p, sx, sy, &depth) && *sx >= 0 && *sx < W && *sy >= 0 && *sy < H;
    }
    // Pixels passing the test within 6 pixels of where a point shows; -1
    // off the picture.
    template <class Test>
    int count_near(const std::vector<u32>& px, const D3DVECTOR& p, Test test) const {
        int sx = 0, sy = 0;
        if (!on_screen(p, &sx, &sy)) return -1;
        int n = 0;
        for (int y = std::max(sy - 6, 0); y <= std::min(sy + 6, H - 1); ++y)
            for (int x = std::max(sx - 6, 0); x <= std::min(sx + 6, W - 1); ++x)
                n += test(px[size_t(y) * W + size_t(x)]);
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

// A picture hung on each wall of a dining room shows on the wall's face
// towards the room, at the height the item table hangs it, to a player who
// looks over the opposite wall from as near and as low as the camera may go.
// The frame and canvas are looked for where the face shows: in the middle of
// the picture and just above its bottom edge (its mount height), and not
// below it.
TEST_F(FurnishGlTest, AHungPictureShowsOnTheRoomSideOfEachWallAtItsMountHeight) {
    ASSERT_NE(open_floor(), nullptr);
    const i16 painting = item_res.find_info_by_name("Painting");
    ASSERT_GT(painting, 0);
    ItemInfo* info = item_res.get_info(painting);
    ASSERT_EQ(item_res.get_type(info->type)->placement, 'W');
    i32 ix = 0, iy = 0;
    build_dining_room(&ix, &iy);
    // The room's walls: x from ix - 1 to ix + 12, y from iy - 1 to iy + 10.
    const i32 wx1 = ix - 1, wx2 = ix + 12, wy1 = iy - 1, wy2 = iy + 10;
    float low = 0, high = 0;
    info->get_height_range(low, high);
    const float mount = float(info->mount_height);
    ASSERT_GT(high - low, 8.0f) << "the picture has a height to look for";
    struct Wall {
        const char* name;
        i32 x, y, direction;  // the picture's wall cell (its lowest corner)
        float fx, fy;         // the middle of its width on the wall's face
        float nx, ny;         // into the room
    };
    const Wall walls[] = {
        {"front wall (lowest y), facing +y", ix + 5, wy1, 4, float((ix + 6) * kCell), float(iy * kCell), 0, 1},
        {"back wall (highest y), facing -y", ix + 5, wy2, 0, float((ix + 6) * kCell), float(wy2 * kCell), 0, -1},
        {"left wall (lowest x), facing +x", wx1, iy + 4, 2, float(ix * kCell), float((iy + 5) * kCell), 1, 0},
        {"right wall (highest x), facing -x", wx2, iy + 4, 6, float(wx2 * kCell), float((iy + 5) * kCell), -1, 0},
    };
    for (const Wall& wall : walls) {
        SCOPED_TRACE(wall.name);
        // Half a unit off the face, so that the points lie on the face's room
        // side whatever the depth test makes of the face itself.
        const float px = wall.fx + 0.5f * wall.nx, py = wall.fy + 0.5f * wall.ny;
        const D3DVECTOR middle_point = floor_point(px, py, mount + (high - low) / 2);
        const D3DVECTOR bottom_point = floor_point(px, py, mount + 3);
        const D3DVECTOR below_point = floor_point(px, py, mount - 12);
        // The player's nearest camera, looking at the wall from the room side
        // and down over the opposite wall at 35 degrees.
        CameraParams camera;
        city_view.view->get_camera(&camera);
        CameraEyeTarget eye{};
        eye.from_params(camera);
        eye.target = middle_point;
        const float distance = 400, pitch = 35 * 3.14159265f / 180;
        const D3DVECTOR back =
            floor_point(px + wall.nx * distance * std::cos(pitch), py + wall.ny * distance * std::cos(pitch),
                        mount + (high - low) / 2 + distance * std::sin(pitch));
        eye.eye = back;
        eye.to_params(&camera);
        place_city_camera(camera);
        const std::string name = std::string("furnish_picture_dir") + char('0' + wall.direction);
        const std::vector<u32> bare = picture((name + "_bare").c_str());
        const i32 items = floor->all_items.count;
        ASSERT_TRUE(floor->can_place_wall_item(painting, wall.direction, wall.x, wall.y))
            << city_view.place_error_text.c_str();
        ASSERT_GT(floor->add_item(painting, wall.direction, wall.x, wall.y, false, true), 0);
        ASSERT_EQ(floor->all_items.count, items + 1);
        const std::vector<u32> hung = picture(name.c_str());
        int sx = 0, sy = 0;
        ASSERT_TRUE(on_screen(middle_point, &sx, &sy)) << "the camera shows the wall";
        EXPECT_EQ(count_near(bare, middle_point, canvas_green), 0) << "no green on the bare wall";
        EXPECT_GT(count_near(hung, middle_point, canvas_green), 60) << "the canvas in the middle of the picture";
        EXPECT_GT(count_near(hung, bottom_point, frame_gold) + count_near(hung, bottom_point, canvas_green), 30)
            << "the picture reaches down to its mount height";
        EXPECT_EQ(count_near(hung, below_point, canvas_green), 0) << "and not below it";
    }
}

}  // namespace
