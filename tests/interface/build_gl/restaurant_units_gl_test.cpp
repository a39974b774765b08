// People and furniture on a new restaurant's street floor, cut open in the
// city view on the GL backend: a server walking across the floor, drawn at
// two moments of its walk, one seated on a dining chair, a table in its
// model's colours, a lamp lighting the floor around it in a closed
// restaurant at night, a band's performers on a stage during their show,
// and one guest's visit from the door to the way out with a server
// carrying its dish; the steps and the stove's fire heard, and the fake
// shadows of the lowest shadow setting under furniture and people. The
// sample person wears a red shirt: where the unit's chest projects, the
// picture is red, and it was not before the unit came.
// The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL device
// offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/app/config.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/scene/scene.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/business/firm_constants.h"
#include "game/state/game_clock.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_stage.h"
#include "game/res/perform_group_res.h"
#include "game/units/unit_perform.h"
#include "interface/hud/top_menu_bar.h"
#include "engine/scene/view.h"
#include "game/interior/floor.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "game/business/firm.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/res/item_res.h"
#include "game/res/shadow_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_server.h"
#include "game/business/food_order.h"
#include "game/business/company_recipe.h"
#include "game/cityview/base_view.h"
#include "game/interior/item_set.h"
#include "game/interior/seating.h"
#include "game/res/recipe_res.h"
#include "game/units/customer_tuning.h"
#include "game/roads/car_res.h"
#include "engine/fx/particle_manager.h"
#include "game/cityview/city_actor_rules.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "platform/clock.h"
#include "platform/d3dx9math.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/support/null_sound.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/city_camera.h"
#include "tests/support/pixels.h"

namespace {

using pixels::blue;
using pixels::green;
using pixels::red;

// The sample person's chest over its feet, standing and seated (model units:
// half a unit a centimetre).
constexpr float kChestHeight = 60.0f, kSeatedChestHeight = 43.0f;
// A cell behind a seat's middle, past its back rest: where no seated body is.
constexpr float kBehindSeat = 16.0f;
constexpr u32 kTickMs = 250;
// A fake-shadow vertex: its point, colour and texture coordinate.
constexpr size_t kShadowVertexBytes = 24;
// The shirt's red, however the floor's lights shade it.
bool shirt_red(u32 c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 90 && r > g + 50 && r > b + 50;
}
// The stove's light grey steel, shaded: the three channels close together.
bool stove_grey(u32 c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 80 && std::abs(r - g) < 25 && std::abs(g - b) < 25 && std::abs(r - b) < 30;
}
// The frying pan's black iron.
bool pan_black(u32 c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r < 70 && g < 70 && b < 75;
}
// A point of the stove's steel body below its burners (which are black and
// cover the middle of its top), and how long the chef fries (game minutes).
constexpr float kStoveTop = 36.0f;
// Where the lit stove's flames stand, over its burners (model units).
constexpr float kFlamesHeight = 53.0f;
constexpr i16 kFryMinutes = 5;
// The frying action (the pan held over the stove) and the pan's item type.
constexpr i32 kFryingAction = 131;
constexpr i32 kPanType = 75;
int lum(u32 c) { return red(c) + green(c) + blue(c); }

class RestaurantUnitsGlTest : public FreeGameGlTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        if (on_gl) plat::use_virtual_clock(false);
        FreeGameGlTest::TearDown();
        // After the game has let its sounds go.
        if (sound_on) sound3d.deinit();
    }

    void sound_up() {
        ASSERT_TRUE(null_sound_output());
        sound3d.init();
        sound_on = true;
    }
    bool sound_on = false;

    // The new restaurant's street floor, shown cut open; `furnish` puts
    // what a test needs on it first, so that the floor's lights light it as
    // they light the floor.
    template <class Furnish>
    Floor* open_floor(Furnish furnish) {
        start_free_game();
        if (HasFatalFailure()) return nullptr;
        firm = open_new_restaurant();
        if (!firm) return nullptr;
        // Open for business: while closed its people wait on its layout floor.
        firm->open_state = FIRM_OPEN;
        if (Floor* floor = firm->get_floor(firm->get_main_floor_index())) furnish(*floor);
        top_menu_bar.next_restaurant();
        return city_view.shown_floor();
    }
    Floor* open_floor() {
        return open_floor([](Floor&) {});
    }
    // The street floor shown with the game running at speed 1, a tick a
    // step; null when the game could not be set up.
    Floor* open_running_floor() {
        Floor* floor = open_floor();
        if (!floor || HasFatalFailure()) return nullptr;
        sys.elapsed_ms = kTickMs;
        sys.speed = 1;
        return floor;
    }
    // The pixel where a floor point shows (0 when off the picture).
    u32 pixel_at(const std::vector<u32>& px, const D3DVECTOR& p) const {
        int sx = 0, sy = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &sx, &sy, &depth) || sx < 0 || sx >= W || sy < 0 || sy >= H) return 0;
        return px[size_t(sy) * W + size_t(sx)] & 0xFFFFFFu;
    }

    Firm* firm = nullptr;
    // A floor point (world units on the floor) in the world.
    static D3DVECTOR world_point(const Floor& floor, float x, float y, float z) {
        const D3DVECTOR local{x, y, z};
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &local, &floor.transform);
        return out;
    }
    // The unit's body point at a height over its feet.
    static D3DVECTOR unit_point(const Unit& u, float height) {
        return world_point(*u.get_floor(), u.pos_x + 16, u.pos_y + 16, u.pos_z + height);
    }
    // The middle of a chair's seat, where the view stands the chair's model,
    // at a height over the floor; `back` units further toward its back rest.
    static D3DVECTOR seat_point(const Item& chair, float height, float back = 0) {
        const Floor& floor = *floor_array.get(chair.floor);
        D3DVECTOR p = item_floor_point(chair, floor);
        // The chair faces -y at direction 0 and turns a quarter every 2.
        constexpr float kBack[8][2] = {{0, 1}, {0, 0}, {-1, 0}, {0, 0}, {0, -1}, {0, 0}, {1, 0}, {0, 0}};
        return world_point(floor, p.x + kBack[chair.direction & 7][0] * back,
                           p.y + kBack[chair.direction & 7][1] * back, height);
    }
    void look_at(const D3DVECTOR& target) { aim_city_camera(target, 260, 0.6f); }
    std::vector<u32> picture(const char* name) {
        draw_frames();
        return read_back_buffer(W, H, name);
    }
    // Red pixels in a square of half size `r` around where the point shows.
    int red_around(const std::vector<u32>& px, const D3DVECTOR& p, int r = 4) {
        int sx = 0, sy = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &sx, &sy, &depth)) return -1;
        int n = 0;
        for (int y = sy - r; y <= sy + r; ++y)
            for (int x = sx - r; x <= sx + r; ++x)
                if (x >= 0 && x < W && y >= 0 && y < H) n += shirt_red(px[size_t(y) * W + size_t(x)]);
        return n;
    }
    // Pixels in a square of half size `r` around where the point shows that
    // pass the colour test; -1 when the point is off the view.
    template <class Test>
    int count_around(const std::vector<u32>& px, const D3DVECTOR& p, int r, Test test) {
        int sx = 0, sy = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &sx, &sy, &depth)) return -1;
        int n = 0;
        for (int y = sy - r; y <= sy + r; ++y)
            for (int x = sx - r; x <= sx + r; ++x)
                if (x >= 0 && x < W && y >= 0 && y < H) n += test(px[size_t(y) * W + size_t(x)]);
        return n;
    }
    static void tick(Unit* u, i32 n) {
        for (i32 i = 0; i < n; ++i) {
            plat::advance_virtual_clock(kTickMs);
            sys.game_time_ms += kTickMs;
            u->process();
        }
    }
};

TEST_F(RestaurantUnitsGlTest, AServerWalksAcrossTheFloorAndAGuestSitsOnAChair) {
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);

    // A free 2 x 2 place near the floor's middle and a walk of 8 cells on x.
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 4, floor->height / 2, &sx, &sy, -1, 10, false));
    ASSERT_TRUE(floor->is_area_open(sx, sy, sx + 9, sy + 1, false)) << "room to walk";
    look_at(world_point(*floor, float(sx + 5) * 16, float(sy + 1) * 16, kChestHeight / 2));
    const std::vector<u32> empty = picture("restaurant_floor_empty");

    Unit* server = unit_array.get(floor->add_unit(UNIT_SERVER, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(server, nullptr);
    ASSERT_NE(i32{server->look.body_model}, 0) << "a server of the sample tables has a body";
    const D3DVECTOR start_chest = unit_point(*server, kChestHeight);
    ASSERT_GT(server->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(sx + 8), i16(sy), 0)), 0);
    tick(server, 2);
    ASSERT_EQ(+server->action.id, ACTION_WALK);
    const D3DVECTOR early_chest = unit_point(*server, kChestHeight);
    const std::vector<u32> walk1 = picture("restaurant_unit_walk_1");
    tick(server, 5);
    ASSERT_EQ(+server->action.id, ACTION_WALK) << "still on its way";
    const D3DVECTOR later_chest = unit_point(*server, kChestHeight);
    ASSERT_GT(server->pos_x, float(sx + 4) * 16) << "half way and more";
    const std::vector<u32> walk2 = picture("restaurant_unit_walk_2");

    EXPECT_EQ(red_around(empty, start_chest), 0) << "no one there before the unit came";
    EXPECT_EQ(red_around(empty, later_chest), 0);
    EXPECT_GT(red_around(walk1, early_chest), 20) << "the shirt where the unit walks";
    EXPECT_GT(red_around(walk2, later_chest), 20) << "and where it has walked to";
    EXPECT_EQ(red_around(walk2, early_chest), 0) << "it has left the earlier place";
    EXPECT_LT(red_around(walk1, later_chest), 5) << "it was not yet where it walked to";

    // The server goes; a dining chair stands on the floor, and a guest
    // comes and sits on it, facing the way the chair faces.
    floor->remove_unit(1);
    const i16 chair_info = item_res.find_info_by_name("DiningChair");
    ASSERT_GT(chair_info, 0);
    const i32 cx = sx + 3, cy = sy - 3;
    const i32 chair = floor->add_item(chair_info, 0, cx, cy, false, true);
    ASSERT_GT(chair, 0);
    look_at(world_point(*floor, float(cx) * 16 + 8, float(cy) * 16 + 8, kChestHeight / 2));
    const std::vector<u32> chair_alone = picture("restaurant_chair_alone");
    Unit* guest = unit_array.get(floor->add_unit(UNIT_CUSTOMER, cx - 1, cy + 2, nullptr, 0, 0, 0));
    ASSERT_NE(guest, nullptr);
    // The idle visit keeps the guest from starting a meal of its own.
    guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
    // The guest is given the sit order itself: from behind, onto the seat.
    guest->order_facing.set_direction(0);
    ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_SIT_BACK, chair, i16(cx), i16(cy), 0)), 0);
    for (i32 i = 0; i < 40 && !guest->is_in_seat_action(); ++i) tick(guest, 1);
    ASSERT_TRUE(guest->is_in_seat_action()) << "action " << guest->action.id;
    const Item& back_chair = *item_array.get(chair);
    const D3DVECTOR guest_chest = seat_point(back_chair, kSeatedChestHeight);
    const D3DVECTOR standing_chest = unit_point(*guest, kChestHeight);
    const std::vector<u32> seated = picture("restaurant_unit_seated");
    EXPECT_EQ(red_around(chair_alone, guest_chest), 0) << "the chair alone";
    EXPECT_GT(red_around(seated, guest_chest), 20) << "the seated guest's shirt over the seat";
    EXPECT_EQ(red_around(seated, seat_point(back_chair, kSeatedChestHeight, kBehindSeat)), 0)
        << "not behind the back rest";
    EXPECT_LT(red_around(seated, standing_chest), 5) << "lower than a standing chest";

    // A second guest takes a chair from the front: it keeps the place it
    // sat down from, beside the seat, while its body shows on the seat.
    const i32 fx = cx + 5;
    const i32 front_chair = floor->add_item(chair_info, 0, fx, cy, false, true);
    ASSERT_GT(front_chair, 0);
    look_at(world_point(*floor, float(fx) * 16 + 8, float(cy) * 16 + 8, kChestHeight / 2));
    Unit* sitter = unit_array.get(floor->add_unit(UNIT_CUSTOMER, fx + 2, cy + 3, nullptr, 0, 0, 0));
    ASSERT_NE(sitter, nullptr);
    sitter->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
    ASSERT_GT(sitter->issue_order(UnitOrder::set(ORDER_SIT_FRONT, front_chair, i16(fx), i16(cy), 0)), 0);
    const auto sits = [&] { return sitter->action.id == ACTION_SIT_WAIT || sitter->action.id == ACTION_SIT_IDLE; };
    for (i32 i = 0; i < 60 && !sits(); ++i) tick(sitter, 1);
    ASSERT_TRUE(sits()) << "action " << sitter->action.id;
    ASSERT_EQ(sitter->seat_kind, Unit::SEAT_FRONT);
    const Item& seat = *item_array.get(front_chair);
    const std::vector<u32> front_seated = picture("restaurant_unit_seated_front");
    EXPECT_GT(red_around(front_seated, seat_point(seat, kSeatedChestHeight), 6), 20)
        << "the guest's shirt over the seat";
    EXPECT_EQ(red_around(front_seated, seat_point(seat, kSeatedChestHeight, kBehindSeat), 6), 0)
        << "not behind the back rest";
    const i32 sit_x = sitter->footprint_x / 16, sit_y = sitter->footprint_y / 16;
    EXPECT_TRUE(sit_x <= fx && fx <= sit_x + 1 && sit_y <= cy && cy <= sit_y + 1) << "its place covers the seat";
    EXPECT_EQ(sitter->pos_x, float(sitter->footprint_x)) << "sat down where it stood";
    EXPECT_EQ(sitter->pos_y, float(sitter->footprint_y));
}

TEST_F(RestaurantUnitsGlTest, TheCameraFollowsAWalkingServer) {
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 4, floor->height / 2, &sx, &sy, -1, 10, false));
    ASSERT_TRUE(floor->is_area_open(sx, sy, sx + 9, sy + 1, false)) << "room to walk";
    const i16 id = floor->add_unit(UNIT_SERVER, sx, sy, nullptr, 0, 0, 0);
    Unit* server = unit_array.get(id);
    ASSERT_NE(server, nullptr);
    ASSERT_GT(server->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(sx + 8), i16(sy), 0)), 0);
    tick(server, 2);
    // The camera looks at a far corner of the floor first.
    look_at(world_point(*floor, 8, 8, 0));
    // How far from the picture's middle the server's chest shows (pixels;
    // a large value off the picture).
    auto off_centre = [&] {
        const D3DVECTOR chest = unit_point(*server, kChestHeight);
        int px = 0, py = 0;
        float depth = 0;
        if (!city_view.view->project_point(&chest, &px, &py, &depth)) return 1e9;
        return std::hypot(double(px - W / 2), double(py - H / 2));
    };
    EXPECT_GT(off_centre(), 200.0) << "the server is away from where the camera looks";

    // Followed, the server stands in the middle of the picture, and stays
    // there as it walks on.
    draw_frames();  // the server's actor is made as its floor is drawn
    ASSERT_EQ(city_view.camera_follow_unit(id, 260.0f, 0.6f), 1);
    const std::vector<u32> followed = picture("restaurant_follow_unit_1");
    EXPECT_LT(off_centre(), 80.0);
    EXPECT_GT(red_around(followed, unit_point(*server, kChestHeight)), 20) << "the shirt is drawn there";
    const D3DVECTOR first_target = city_view.view->camera.target;
    tick(server, 4);
    ASSERT_EQ(+server->action.id, ACTION_WALK) << "still on its way";
    draw_frames();
    ASSERT_EQ(city_view.camera_follow_unit(id, 260.0f, 0.6f), 1);
    const std::vector<u32> later = picture("restaurant_follow_unit_2");
    EXPECT_LT(off_centre(), 80.0) << "still in the middle as it walks on";
    EXPECT_GT(red_around(later, unit_point(*server, kChestHeight)), 20);
    const D3DVECTOR& moved = city_view.view->camera.target;
    EXPECT_GT(std::hypot(moved.x - first_target.x, moved.y - first_target.y), 16.0f) << "the camera went along";
    city_view.camera_follow_unit(0, 200.0f, 0.376f);
}

TEST_F(RestaurantUnitsGlTest, AChefFriesAtTheStoveWithThePanInHand) {
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);

    // A gas stove near the floor's middle, seen alone first.
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &sx, &sy, -1, 10, false));
    const i16 stove_info = item_res.find_info_by_name("GasStove");
    ASSERT_GT(stove_info, 0);
    const i32 stove_id = floor->add_item(stove_info, 0, sx + 3, sy + 3, false, true);
    Item* stove = item_array.get(stove_id);
    ASSERT_NE(stove, nullptr);
    const float stove_x = float(stove->x1 + stove->x2 + 1) * 8, stove_y = float(stove->y1 + stove->y2 + 1) * 8;
    const D3DVECTOR stove_top = world_point(*floor, stove_x, stove_y, kStoveTop);
    look_at(world_point(*floor, stove_x, stove_y, kChestHeight / 2));
    const std::vector<u32> alone = picture("restaurant_stove_alone");

    // A chef comes, takes up its work, and is sent to fry at the stove.
    Unit* chef = unit_array.get(floor->add_unit(UNIT_CHEF, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(chef, nullptr);
    tick(chef, 1);
    ASSERT_GT(chef->issue_order(UnitOrder::set(ORDER_COOK_FRY, stove_id, stove->x1, stove->y1, kFryMinutes)), 0);
    for (i32 i = 0; i < 200 && chef->action.id != kFryingAction; ++i) tick(chef, 1);
    ASSERT_EQ(+chef->action.id, kFryingAction) << "frying at the stove";
    i32 pan_id = 0;
    char hand = 0;
    ASSERT_TRUE(chef->find_prop(kPanType, &pan_id, &hand)) << "the pan in hand";
    EXPECT_EQ(hand, 'r');
    tick(chef, 2);  // the pan fades in
    const D3DVECTOR chest = unit_point(*chef, kChestHeight);
    const std::vector<u32> frying = picture("restaurant_chef_at_stove");
    Actor* pan = item_array.get(pan_id) ? item_array.get(pan_id)->get_actor() : nullptr;
    ASSERT_NE(pan, nullptr) << "the view shows the pan";
    D3DMATRIX pan_world;
    pan->get_world_matrix(&pan_world);
    const D3DVECTOR pan_at{pan_world._41, pan_world._42, pan_world._43};

    // The chef stands at the stove: a cell or two from it on the floor, and
    // its shirt where its chest shows, right beside the stove.
    const float dx = chef->pos_x + 16 - stove_x, dy = chef->pos_y + 16 - stove_y;
    EXPECT_LT(dx * dx + dy * dy, 40.0f * 40.0f) << "beside the stove";
    EXPECT_EQ(red_around(alone, chest), 0) << "no one at the stove before";
    EXPECT_GT(red_around(frying, chest), 20) << "the chef's shirt at the stove";
    EXPECT_GT(count_around(alone, stove_top, 4, stove_grey), 40) << "the stove alone";
    EXPECT_GT(count_around(frying, stove_top, 8, stove_grey), 10) << "the stove still shows beside the chef";
    EXPECT_GT(count_around(frying, pan_at, 4, pan_black), 5) << "the black pan in the chef's hand";
    EXPECT_EQ(count_around(alone, pan_at, 4, pan_black), 0) << "no pan before";
}

// A chef baking at a gas stove: the order's use of the stove (item
// animation 17, "StoveBakeIn") makes the view play it on the stove's actor
// while the chef stands at it, and the sample stove's flames, sunk in its
// top while it stands idle, show orange over its burners.
TEST_F(RestaurantUnitsGlTest, AChefBakingAtTheStoveLightsItsFlames) {
    constexpr i16 kBakeMinutes = 5;
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &sx, &sy, -1, 10, false));
    const i16 stove_info = item_res.find_info_by_name("GasStove");
    ASSERT_GT(stove_info, 0);
    const i32 stove_id = floor->add_item(stove_info, 0, sx + 3, sy + 3, false, true);
    Item* stove = item_array.get(stove_id);
    ASSERT_NE(stove, nullptr);
    const float stove_x = float(stove->x1 + stove->x2 + 1) * 8, stove_y = float(stove->y1 + stove->y2 + 1) * 8;
    look_at(world_point(*floor, stove_x, stove_y, kChestHeight / 2));
    const std::vector<u32> idle = picture("restaurant_stove_idle");
    Actor* actor = stove->get_actor();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->anim, nullptr) << "the sample stove is an animated model with its set";
    const i32 own = actor->anim_index;
    const i32 baking = actor->anim->find_animation("StoveBakeIn", 0, nullptr).number;
    ASSERT_NE(baking, own) << "the set has the baking use apart from the stove's own";

    Unit* chef = unit_array.get(floor->add_unit(UNIT_CHEF, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(chef, nullptr);
    tick(chef, 1);
    ASSERT_GT(chef->issue_order(UnitOrder::set(ORDER_COOK_38, stove_id, stove->x1, stove->y1, kBakeMinutes)), 0);
    const auto uses_stove = [&] {
        for (const UsedItem& u : chef->used_items)
            if (u.item == stove_id) return true;
        return false;
    };
    for (i32 i = 0; i < 200 && !uses_stove(); ++i) tick(chef, 1);
    ASSERT_TRUE(uses_stove()) << "the chef puts the tray in; action " << chef->action.id;
    const std::vector<u32> lit = picture("restaurant_stove_baking");
    EXPECT_EQ(actor->anim_index, baking) << "the stove plays the chef's use";

    // The flames' orange, shaded by the floor's light, over the burners: none while idle.
    auto flame = [](u32 c) { return red(c) > 120 && red(c) > green(c) + 40 && green(c) > blue(c) + 20; };
    const D3DVECTOR burners = world_point(*floor, stove_x, stove_y, kFlamesHeight);
    EXPECT_EQ(count_around(idle, burners, 8, flame), 0) << "no flames on an idle stove";
    EXPECT_GT(count_around(lit, burners, 8, flame), 4) << "flames while the chef bakes";
}

// A gas stove's item names the steam effect: the view starts it over the
// burners with the stove's actor, it rises there as the game runs, and it
// goes when the stove's actor goes.
TEST_F(RestaurantUnitsGlTest, SteamRisesOverAGasStoveWhileItStands) {
    Floor* floor = open_floor();
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &sx, &sy, -1, 10, false));
    const i16 stove_info = item_res.find_info_by_name("GasStove");
    ASSERT_GT(stove_info, 0);
    Item* stove = item_array.get(floor->add_item(stove_info, 0, sx, sy, false, true));
    ASSERT_NE(stove, nullptr);
    const float x = float(stove->x1) * 16 + 8, y = float(stove->y1) * 16 + 8;
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.target = world_point(*floor, x, y, 60);
    camera.distance = 140;
    camera.pitch = 0.25f;
    place_city_camera(camera);
    const std::vector<u32> still = picture("restaurant_stove_before_steam");
    ParticleInstance* steam = particle_manager.instance(stove->particle_holder.particle);
    ASSERT_NE(steam, nullptr) << "the stove's actor brought its steam";

    // A second of the game's time, in steps as the city view runs them.
    constexpr u32 kStepMs = 50;
    sys.tick_game_time_ms = kStepMs;
    for (i32 i = 0; i < 24; ++i) {
        sys.game_time_ms += kStepMs;
        particle_manager.display(city_view.view);
    }
    const std::vector<u32> steaming = picture("restaurant_stove_steam");
    // Above the burners (the stove is 48 high) the picture grows lighter.
    const auto lighter = [&](const D3DVECTOR& p, int r) {
        int sx2 = 0, sy2 = 0, n = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &sx2, &sy2, &depth)) return -1;
        for (int py = sy2 - r; py <= sy2 + r; ++py)
            for (int px = sx2 - r; px <= sx2 + r; ++px)
                if (px >= 0 && px < W && py >= 0 && py < H)
                    n += lum(steaming[size_t(py) * W + size_t(px)]) > lum(still[size_t(py) * W + size_t(px)]) + 30;
        return n;
    };
    EXPECT_GT(lighter(world_point(*floor, x, y, 62), 12), 15) << "white steam over the burners";
    EXPECT_EQ(lighter(world_point(*floor, x + 60, y, 62), 6), 0) << "and nowhere else";

    // The stove's actor goes: its steam with it.
    const i32 handle = stove->particle_holder.particle;
    BaseView::delete_actor(stove->get_actor());
    EXPECT_EQ(stove->particle_holder.particle, 0);
    EXPECT_EQ(particle_manager.instance(handle), nullptr);
}

// A dining table of the layout draws in its model's colours: its top is
// the model's brown (150, 100, 60) however the floor's lights shade it, not
// the lights' grey.
TEST_F(RestaurantUnitsGlTest, FurnitureShowsItsModelsColours) {
    i32 tx = 0, ty = 0;
    Floor* floor = open_floor([&](Floor& f) {
        ASSERT_TRUE(f.find_free_cell(f.width / 2, f.height / 2, &tx, &ty, -1, 10, false));
        ASSERT_GT(f.add_item(item_res.find_info_by_name("DiningTable"), 0, tx, ty, false, true), 0);
    });
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    // The table's 2 x 2 footprint; its top stands 40 units high.
    const D3DVECTOR top = world_point(*floor, float(tx + 1) * 16, float(ty + 1) * 16, 40);
    look_at(top);
    const std::vector<u32> px = picture("restaurant_table_colours");
    const u32 c = pixel_at(px, top);
    EXPECT_GT(red(c), green(c) + 20) << std::hex << c;
    EXPECT_GT(green(c), blue(c) + 20) << std::hex << c;
    EXPECT_LT(blue(c), 200) << "not white: " << std::hex << c;
}

// At night, in a closed restaurant whose lights are down, a ceiling lamp
// lights the floor under it, and the floor far from it stays as dark as it
// was without the lamp.
TEST_F(RestaurantUnitsGlTest, ALampLightsTheFloorAroundItAtNight) {
    Floor* floor = open_floor([&](Floor&) { firm->light_level = firm->light_closed; });
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    i32 lx = 0, ly = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &lx, &ly, -1, 10, false));
    const D3DVECTOR under = world_point(*floor, float(lx + 1) * 16, float(ly + 1) * 16, 0);
    // Far beyond the lamp's reach (a quarter of the tuned 600).
    const float far_x = lx > floor->width / 2 ? 2.0f * 16 : float(floor->width - 2) * 16;
    const D3DVECTOR far = world_point(*floor, far_x, float(ly + 1) * 16, 0);
    look_at(world_point(*floor, float(floor->width) * 8, float(ly + 1) * 16, 0));
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.distance = 700;
    camera.pitch = 1.2f;
    place_city_camera(camera);
    const std::vector<u32> dark = picture("restaurant_night_no_lamp");

    const i32 lamp = floor->add_item(item_res.find_info_by_name("CeilingLamp"), 0, lx, ly, false, true);
    ASSERT_GT(lamp, 0);
    ASSERT_NE(item_array.get(lamp)->as_light(), nullptr);
    const std::vector<u32> lit = picture("restaurant_night_lamp");
    ASSERT_NE(item_array.get(lamp)->as_light()->light, nullptr) << "the lamp's light is in the scene";
    // The lamp's own body glows at its grey level (full intensity: 200).
    Actor* lamp_actor = item_array.get(lamp)->get_actor();
    ASSERT_NE(lamp_actor, nullptr);
    ASSERT_NE(lamp_actor->mesh, nullptr);
    ASSERT_GT(lamp_actor->mesh->material_count, 0);
    for (i32 m = 0; m < lamp_actor->mesh->material_count; ++m) {
        const ColorBGRA& colour = lamp_actor->mesh->materials[m].color;
        EXPECT_EQ(colour.r, 200);
        EXPECT_EQ(colour.g, 200);
        EXPECT_EQ(colour.b, 200);
    }
    EXPECT_GT(lum(pixel_at(lit, under)), lum(pixel_at(dark, under)) + 45)
        << std::hex << pixel_at(dark, under) << " -> " << pixel_at(lit, under);
    EXPECT_NEAR(lum(pixel_at(lit, far)), lum(pixel_at(dark, far)), 12) << "out of the lamp's reach";

    // Gone, the lamp takes its light with it.
    floor->remove_item_by_id(lamp, false, true);
    const std::vector<u32> again = picture("restaurant_night_lamp_gone");
    EXPECT_NEAR(lum(pixel_at(again, under)), lum(pixel_at(dark, under)), 12);
}

// A hired band on a stage: in its show hours its two performers stand on
// their spots on the stage, where their shirts show; after the show they
// are gone.
TEST_F(RestaurantUnitsGlTest, APerformerPlaysOnAStage) {
    sound_up();  // before the game reads its sounds
    i32 sx = 0, sy = 0;
    ItemStage* stage = nullptr;
    Floor* floor = open_floor([&](Floor& f) {
        ASSERT_TRUE(f.find_free_cell(f.width / 2, f.height / 2, &sx, &sy, -1, 10, false));
        Item* item = item_array.get(f.add_item(item_res.find_info_by_name("SmallStage"), 0, sx, sy, false, true));
        ASSERT_NE(item, nullptr);
        stage = item->as_stage();
    });
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    ASSERT_NE(stage, nullptr);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    PerformGroup* band = perform_group_array.get(firm->add_perform_group(perform_group_res.find_group("JAZZTRIO")));
    ASSERT_NE(band, nullptr);
    const float start = firm_constants.earliest_open + 60;
    band->set_schedule(start, start + 120);
    stage->assign_perform_group(band->id);
    ASSERT_EQ(band->stage, stage->id);
    firm->open_state = FIRM_OPEN;
    game_clock.minute = band->show_start;
    firm->process_perform_groups();
    ASSERT_EQ(band->performers.count, 2);
    Unit* first = band->get_performer(1);
    ASSERT_NE(first, nullptr);
    tick(first, 4);
    tick(band->get_performer(2), 4);
    const D3DVECTOR chest = unit_point(*first, kChestHeight);
    look_at(chest);
    const std::vector<u32> show = picture("restaurant_stage_show");
    EXPECT_GT(first->pos_z, 0.0f) << "on the stage, not under it";
    EXPECT_GT(red_around(show, chest), 20) << "a performer's shirt on the stage";

    // The band nearest the listener plays its show sound while the show runs.
    ASSERT_NE(sound3d.listener, nullptr);
    firm->process_perform_groups();
    EXPECT_EQ(i32(firm->playing_group), i32(band->id));
    EXPECT_TRUE(band->is_sound_playing());

    game_clock.minute = band->show_end + 1;
    firm->process_perform_groups();
    EXPECT_EQ(i32(firm->playing_group), 0) << "the show is over, and so is its sound";
    EXPECT_EQ(i32(band->sound_voice), 0);
    EXPECT_EQ(band->performers.count, 0);
    const std::vector<u32> after = picture("restaurant_stage_after");
    EXPECT_EQ(red_around(after, chest), 0) << "the performers have gone";
}

// A party of two at a table for four, eating with their dishes before them:
// where each dish stands, the laid place (the table's brown top and the
// grey plate) turns to the dish's white bowl and pale wafers.
TEST_F(RestaurantUnitsGlTest, ASeatedPartyEatsWithItsDishesOnTheTable) {
    constexpr i32 kTableForFour = 1;  // the SET row "TABLE4"
    constexpr i16 kEatMinutes = 10;
    constexpr float kMinutesPerTick = 0.5f;
    i32 tx = 0, ty = 0, set_id = 0;
    Floor* floor = open_floor([&](Floor& f) {
        ASSERT_TRUE(f.find_free_cell(f.width / 2, f.height / 2, &tx, &ty, -1, 10, false));
        set_id = f.add_item_set(kTableForFour, 0, tx, ty, false, true);
    });
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    const ItemSet* set = item_set_array.get(set_id);
    ASSERT_NE(set, nullptr);
    std::vector<ItemDiningChair*> chairs;
    for (i32 m = 1; m <= set->member_count; ++m)
        if (Item* item = item_array.get(set->get_member(m)); item && item->as_dining_chair())
            chairs.push_back(item->as_dining_chair());
    ASSERT_EQ(chairs.size(), 4u);
    // The two chairs on the table's north and south sides face each other.
    chairs.resize(2);
    // Looked at from nearly straight above: seen at a slant, a guest who
    // sits up to the table hides its own place under its head.
    constexpr float kFromAbove = 1.5f;
    look_at(world_point(*floor, float(tx + 2) * 16, float(ty + 2) * 16, 40));
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.pitch = kFromAbove;
    place_city_camera(camera);

    const i32 dish_info = item_res.get_recipe_item(recipe_res.find_recipe("ONIONSP"), -1);
    ASSERT_GT(dish_info, 0) << "the onion soup has a dish model";
    std::vector<Unit*> party;
    for (ItemDiningChair* chair : chairs) {
        i32 ux = 0, uy = 0;
        ASSERT_TRUE(floor->find_free_cell(chair->x1, chair->y1, &ux, &uy, -1, 10, false));
        Unit* guest = unit_array.get(floor->add_unit(UNIT_CUSTOMER, ux, uy, nullptr, 0, 0, 0));
        ASSERT_NE(guest, nullptr);
        guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        chair->customer = i16(guest->id);
        ItemPlacement seat;
        seat.clear();
        get_item_placement(chair->id, &seat);
        ASSERT_GT(guest->sit_on_seat(seat, 0), 0);
        party.push_back(guest);
    }
    for (i32 i = 0; i < 80 && !(party[0]->is_in_seat_action() && party[1]->is_in_seat_action()); ++i)
        for (Unit* guest : party) tick(guest, 1);
    for (Unit* guest : party) ASSERT_TRUE(guest->is_in_seat_action()) << "action " << guest->action.id;
    const std::vector<u32> waiting = picture("restaurant_party_waiting");

    // The server's table-side call puts each dish at its guest's place;
    // the guests eat.
    std::vector<D3DVECTOR> dish_tops;
    for (size_t k = 0; k < party.size(); ++k) {
        const i32 dish = chairs[k]->add_table_item(dish_info, false, true);
        ASSERT_GT(dish, 0);
        Unit* guest = party[k];
        // It starts eating once it has settled on the seat (a game minute).
        bool taken = false;
        for (i32 i = 0; i < 40 && !taken; ++i) {
            taken = guest->issue_order(UnitOrder::set(ORDER_SIT_EAT_KNIFEFORK, 0, 0, 0, kEatMinutes)) != ORDER_REFUSED;
            game_clock.minute += kMinutesPerTick;
            if (!taken) tick(guest, 1);
        }
        ASSERT_TRUE(taken) << "action " << guest->action.id;
        draw_frames();  // the view makes the dish's actor
        Actor* actor = item_array.get(dish)->get_actor();
        ASSERT_NE(actor, nullptr) << "the view shows the dish";
        D3DMATRIX at;
        actor->get_world_matrix(&at);
        // The bowl's rim is a unit above its base.
        dish_tops.push_back({at._41, at._42, at._43 + 1.0f});
    }
    for (Unit* guest : party) tick(guest, 4);
    for (Unit* guest : party) EXPECT_EQ(+guest->order.id, ORDER_SIT_EAT_KNIFEFORK) << "eating";
    const std::vector<u32> eating = picture("restaurant_party_eating");

    // The dish's white bowl and pale wafers against the table's brown top.
    auto dish_pale = [](u32 c) { return red(c) > 150 && green(c) > 140 && blue(c) > 110 && red(c) - blue(c) < 70; };
    // Before: the table's brown top or the grey plate of the place setting.
    auto bare_place = [](u32 c) {
        const bool brown = red(c) > green(c) + 20 && green(c) > blue(c) + 20;
        const bool grey = std::abs(red(c) - green(c)) < 16 && std::abs(green(c) - blue(c)) < 16 && lum(c) < 540;
        return brown || grey;
    };
    for (size_t k = 0; k < dish_tops.size(); ++k) {
        EXPECT_GT(count_around(eating, dish_tops[k], 2, dish_pale), 12) << "dish " << k << " shows on the table";
        EXPECT_EQ(count_around(waiting, dish_tops[k], 2, dish_pale), 0) << "no dish before it was served";
        EXPECT_GT(count_around(waiting, dish_tops[k], 2, bare_place), 12) << "the laid place there";
    }
    // Each guest on its chair: from above its head hides the middle of its
    // chest, so the shirt is looked for around it, at its shoulders.
    constexpr int kShoulderReach = 12;
    for (size_t k = 0; k < party.size(); ++k) {
        EXPECT_GT(red_around(eating, seat_point(*chairs[k], kSeatedChestHeight), kShoulderReach), 10)
            << "guest " << k << " on its chair at the table";
        EXPECT_EQ(red_around(eating, seat_point(*chairs[k], kSeatedChestHeight, kBehindSeat), 4), 0)
            << "guest " << k << " not behind its chair";
    }
}

// A guest who has paid and stood up: the gold coins rise over its head one
// after another, then the amount it paid shows in its colour on its dark
// shadow, and after seven seconds everything is gone.
TEST_F(RestaurantUnitsGlTest, APayingGuestShowsCoinsAndThenTheAmountOverItsHead) {
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);
    i32 gx = 0, gy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &gx, &gy, -1, 10, false));
    Unit* unit = unit_array.get(floor->add_unit(UNIT_CUSTOMER, gx, gy, nullptr, 0, 0, 0));
    ASSERT_NE(unit, nullptr);
    UnitCustomer* guest = unit->as_customer();
    guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
    look_at(unit_point(*guest, kChestHeight));
    const std::vector<u32> plain = picture("payment_none");

    // Where the labels hang: the head bone, 10 units out along its axes.
    auto head_on_screen = [&](int* x, int* y) {
        Actor* body = BaseView::actors->get(guest->actor_id);
        TransformNode* bone = body ? BaseView::unit_bone(*guest, body, 1) : nullptr;
        if (!bone) return false;
        bone->update_world(1);
        const D3DVECTOR lift{0, 0, 10};
        D3DVECTOR p;
        D3DXVec3TransformCoord(&p, &lift, &bone->world);
        i32 vx = 0, vy = 0;
        return city_view.view->project_point(&p, &vx, &vy, nullptr) && city_view.view->to_target_coords(vx, vy, x, y);
    };
    int hx = 0, hy = 0;
    ASSERT_TRUE(head_on_screen(&hx, &hy));
    // Pixels of a rectangle that pass the colour test.
    auto count_in = [](const std::vector<u32>& px, int x1, int y1, int x2, int y2, auto test) {
        int n = 0;
        for (int y = std::max(y1, 0); y <= std::min(y2, H - 1); ++y)
            for (int x = std::max(x1, 0); x <= std::min(x2, W - 1); ++x) n += test(px[size_t(y) * W + size_t(x)]);
        return n;
    };
    auto gold = [](u32 c) { return red(c) > 200 && green(c) > 150 && green(c) < 235 && blue(c) < 110; };
    const bool green_amount = guest->satisfaction() > 50;
    auto amount_colour = [green_amount](u32 c) {
        return green_amount ? green(c) > 200 && red(c) > 110 && red(c) < 200 && blue(c) < 80
                            : red(c) > 200 && green(c) > 120 && green(c) < 185 && blue(c) < 80;
    };
    auto shadow = [](u32 c) { return lum(c) < 120; };
    // The coins span 40 pixels up and left of the head; the amount starts
    // 15 left and 36 up of it.
    const int coin_x1 = hx - 45, coin_y1 = hy - 45, coin_x2 = hx + 30, coin_y2 = hy + 30;
    const int text_x1 = hx - 17, text_y1 = hy - 38, text_x2 = hx + 60, text_y2 = hy - 10;
    EXPECT_EQ(count_in(plain, coin_x1, coin_y1, coin_x2, coin_y2, gold), 0) << "no coins before paying";
    EXPECT_EQ(count_in(plain, text_x1, text_y1, text_x2, text_y2, amount_colour), 0);

    const float per_ms = customer_tuning().prospeed / 1000.0f;
    ASSERT_GT(per_ms, 0.0f);
    game_clock.minute = 12 * 60;
    guest->stood_up_stamp = game_clock.minute;
    guest->bill_amount = 23.5f;
    const std::vector<u32> first = picture("payment_first_frame");
    ASSERT_TRUE(guest->message_flags & UnitCustomer::MSG_PAYMENT_SHOWN) << "the display has begun";

    game_clock.minute = guest->stood_up_stamp + 600 * per_ms;  // two coins, no amount yet
    const std::vector<u32> coins = picture("payment_coins");
    game_clock.minute = guest->stood_up_stamp + 2000 * per_ms;  // the last coin and the whole amount
    const std::vector<u32> amount = picture("payment_amount");
    game_clock.minute = guest->stood_up_stamp + 7100 * per_ms;
    const std::vector<u32> gone = picture("payment_gone");

    EXPECT_GT(count_in(coins, coin_x1, coin_y1, coin_x2, coin_y2, gold), 20) << "gold coins over the head";
    EXPECT_EQ(count_in(coins, text_x1, text_y1, text_x2, text_y2, amount_colour), 0) << "the amount comes later";
    const int text = count_in(amount, text_x1, text_y1, text_x2, text_y2, amount_colour);
    EXPECT_GT(text, 20) << "the amount in its colour";
    // Readable: the letters stand on their dark shadow, which the plain
    // picture did not have there.
    EXPECT_GT(count_in(amount, text_x1, text_y1, text_x2, text_y2, shadow),
              count_in(plain, text_x1, text_y1, text_x2, text_y2, shadow) + text / 4)
        << "the text's shadow";
    EXPECT_EQ(count_in(gone, coin_x1, coin_y1, coin_x2, coin_y2, gold), 0) << "gone after seven seconds";
    EXPECT_EQ(count_in(gone, text_x1, text_y1, text_x2, text_y2, amount_colour), 0);
}

// Two guests of one table who stand up together: both amounts show whole,
// the second moved up over the first where it would have covered it.
TEST_F(RestaurantUnitsGlTest, TwoGuestsPayingTogetherShowBothAmounts) {
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);
    i32 gx = 0, gy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &gx, &gy, -1, 10, false));
    // On one spot, as the worst case of heads close together.
    UnitCustomer* guests[2] = {};
    for (UnitCustomer*& g : guests) {
        Unit* unit = unit_array.get(floor->add_unit(UNIT_CUSTOMER, gx, gy, nullptr, 0, 0, 0));
        ASSERT_NE(unit, nullptr);
        g = unit->as_customer();
        g->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        // The first frame of a display is behind them.
        g->message_flags |= UnitCustomer::MSG_PAYMENT_SHOWN;
    }
    guests[0]->bill_amount = 23.5f;
    guests[1]->bill_amount = 8.0f;
    look_at(unit_point(*guests[0], kChestHeight));
    const float per_ms = customer_tuning().prospeed / 1000.0f;
    ASSERT_GT(per_ms, 0.0f);
    const float stood_up = 12 * 60;
    game_clock.minute = stood_up + 2000 * per_ms;  // the coins risen and the amounts whole
    // Either amount colour, by how pleased its guest is.
    auto amount_colour = [](u32 c) {
        const bool green_text = green(c) > 200 && red(c) > 110 && red(c) < 200 && blue(c) < 80;
        const bool orange_text = red(c) > 200 && green(c) > 120 && green(c) < 185 && blue(c) < 80;
        return green_text || orange_text;
    };
    const std::vector<u32> plain = picture("payment_two_none");
    // The pixels of the amounts' colours that the picture without payments
    // did not have.
    auto paying = [&](bool first, bool second, const char* name) {
        guests[0]->stood_up_stamp = first ? stood_up : 0;
        guests[1]->stood_up_stamp = second ? stood_up : 0;
        const std::vector<u32> px = picture(name);
        int n = 0;
        for (size_t i = 0; i < px.size(); ++i) n += amount_colour(px[i]) && !amount_colour(plain[i]);
        return n;
    };
    const int first = paying(true, false, "payment_two_first");
    const int second = paying(false, true, "payment_two_second");
    const int both = paying(true, true, "payment_two_together");
    ASSERT_GT(first, 20);
    ASSERT_GT(second, 20);
    EXPECT_GE(both * 10, (first + second) * 9)
        << "neither amount covers the other: " << first << " + " << second << " apart, " << both << " together";
}

// One guest's visit, picture by picture: at the lobby door, seated on its
// chair, ordering, its dish on the table, eating,
// the payment over its head, and leaving the chair empty; and a server
// carrying the dish on its tray. Each picture is checked where the data
// puts things: the shirt at the guest's chest (standing or seated over the
// chair), the dish's pale bowl on the table top, the bowl beside the
// server's chest.
TEST_F(RestaurantUnitsGlTest, OneGuestsVisitFromTheDoorToTheWayOut) {
    constexpr i32 kTableForFour = 1;  // the SET row "TABLE4"
    constexpr i16 kEatMinutes = 10;
    constexpr float kMinutesPerTick = 0.5f;
    // The ordering actions ("OrderFood1" to "OrderFood5"); the sample set
    // has no menu card to hold (item type 92).
    constexpr i32 kOrderingFirst = 209, kOrderingLast = 213;
    // Shirt pixels of a seated guest in view (the table hides some).
    constexpr int kSeatedRed = 5;
    // Pixels around the head within which the coins rise.
    constexpr int kCoinReach = 60;
    constexpr int kBowlReach = 5;
    constexpr float kHalfTurn = 3.14159265f;
    constexpr i32 kStepsIn = 3;
    // Pixels around the seat's middle that the seated body covers (it sits
    // on the seat's edge, half a cell from its middle).
    constexpr int kSeatReach = 12;
    i32 tx = 0, ty = 0, set_id = 0;
    Floor* floor = open_floor([&](Floor& f) {
        ASSERT_TRUE(f.find_free_cell(f.width / 2, f.height / 2, &tx, &ty, -1, 10, false));
        set_id = f.add_item_set(kTableForFour, 0, tx, ty, false, true);
    });
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    const ItemSet* set = item_set_array.get(set_id);
    ASSERT_NE(set, nullptr);
    ItemDiningChair* chair = nullptr;
    for (i32 m = 1; m <= set->member_count && !chair; ++m)
        if (Item* item = item_array.get(set->get_member(m))) chair = item->as_dining_chair();
    ASSERT_NE(chair, nullptr);
    auto dish_pale = [](u32 c) { return red(c) > 150 && green(c) > 140 && blue(c) > 110 && red(c) - blue(c) < 70; };

    // At the door: the guest comes in at the lobby door.
    Item* door = item_array.get(firm->lobby_door_id);
    ASSERT_NE(door, nullptr);
    i32 gx = 0, gy = 0;
    ASSERT_TRUE(floor->find_free_cell(door->x1, door->y1 + kStepsIn, &gx, &gy, -1, 10, false));
    EXPECT_LE(std::abs(gx - door->x1) + std::abs(gy - door->y1), kStepsIn + 2) << "a few steps inside the door";
    // Seen from inside, looking out at the door over the guest's shoulder.
    look_at(world_point(*floor, float(gx + 1) * 16, float(gy + 1) * 16, kChestHeight / 2));
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.heading += kHalfTurn;
    camera.pitch = 1.0f;
    place_city_camera(camera);
    const std::vector<u32> before = picture("visit_0_door_empty");
    Unit* unit = unit_array.get(floor->add_unit(UNIT_CUSTOMER, gx, gy, nullptr, 0, 0, 0));
    ASSERT_NE(unit, nullptr);
    UnitCustomer* guest = unit->as_customer();
    guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
    tick(guest, 2);  // its body takes its standing pose
    const D3DVECTOR door_chest = unit_point(*guest, kChestHeight);
    const std::vector<u32> at_door = picture("visit_1_at_door");
    EXPECT_EQ(red_around(before, door_chest), 0) << "no one at the door before";
    EXPECT_GT(red_around(at_door, door_chest, 8), 20) << "the guest's shirt at the door";

    // Seated: on the chair, its chest over the seat.
    look_at(world_point(*floor, float(tx + 2) * 16, float(ty + 2) * 16, 40));
    city_view.view->get_camera(&camera);
    camera.pitch = 1.0f;
    place_city_camera(camera);
    const D3DVECTOR seat_chest =
        world_point(*floor, float(chair->x1) * 16 + 8, float(chair->y1) * 16 + 8, kSeatedChestHeight);
    const std::vector<u32> empty_chair = picture("visit_2_chair_empty");
    chair->customer = i16(guest->id);
    // It takes the chair from behind, facing the way the chair faces.
    guest->order_facing.set_direction(chair->direction);
    guest->target_items[Unit::kUseItem] = chair->id;
    ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_SIT_BACK, chair->id, chair->x1, chair->y1, 0)), 0);
    for (i32 i = 0; i < 200 && !guest->is_in_seat_action(); ++i) tick(guest, 1);
    ASSERT_TRUE(guest->is_in_seat_action()) << "action " << guest->action.id;
    const std::vector<u32> seated = picture("visit_2_seated");
    EXPECT_EQ(red_around(empty_chair, seat_chest, kSeatReach), 0) << "the chair alone";
    EXPECT_GT(red_around(seated, seat_chest, kSeatReach), kSeatedRed) << "the guest's body on the chair";

    // Ordering: the menu card in the left hand while it orders.
    // It orders once it has settled on the seat (a game minute).
    bool ordering_taken = false;
    for (i32 i = 0; i < 40 && !ordering_taken; ++i) {
        ordering_taken = guest->issue_order(UnitOrder::set(ORDER_PLACE_ORDER, 0, 0, 0, 0)) == ORDER_TAKEN;
        game_clock.minute += kMinutesPerTick;
        if (!ordering_taken) tick(guest, 1);
    }
    ASSERT_TRUE(ordering_taken) << "action " << guest->action.id;
    ASSERT_GE(+guest->action.id, kOrderingFirst);
    ASSERT_LE(+guest->action.id, kOrderingLast);
    const std::vector<u32> ordering = picture("visit_3_ordering");
    EXPECT_GT(red_around(ordering, seat_chest, kSeatReach), kSeatedRed) << "seated while it orders";
    for (i32 i = 0; i < 80 && guest->order.id == ORDER_PLACE_ORDER; ++i) tick(guest, 1);
    EXPECT_NE(+guest->order.id, ORDER_PLACE_ORDER) << "the ordering ends";

    // The dish on the table at the guest's place.
    const i32 dish_info = item_res.get_recipe_item(recipe_res.find_recipe("ONIONSP"), -1);
    ASSERT_GT(dish_info, 0) << "the onion soup has a dish model";
    const i32 dish = chair->add_table_item(dish_info, false, true);
    ASSERT_GT(dish, 0);
    draw_frames();  // the view makes the dish's actor
    Actor* dish_actor = item_array.get(dish)->get_actor();
    ASSERT_NE(dish_actor, nullptr) << "the view shows the dish";
    D3DMATRIX dish_at;
    dish_actor->get_world_matrix(&dish_at);
    const D3DVECTOR dish_top{dish_at._41, dish_at._42, dish_at._43 + 1.0f};
    const std::vector<u32> served = picture("visit_4_dish_on_table");
    EXPECT_GT(count_around(served, dish_top, 2, dish_pale), 12) << "the dish on the table";
    EXPECT_EQ(count_around(seated, dish_top, 2, dish_pale), 0) << "no dish before it was served";
    // The dish stands on the table's top, inside the table's cells.
    const ItemDiningTable* table = chair->get_table();
    ASSERT_NE(table, nullptr);
    D3DVECTOR table_min = world_point(*floor, float(table->x1) * 16, float(table->y1) * 16, 0);
    D3DVECTOR table_max = world_point(*floor, float(table->x2 + 1) * 16, float(table->y2 + 1) * 16, 0);
    EXPECT_GE(dish_top.x, std::min(table_min.x, table_max.x) - 1);
    EXPECT_LE(dish_top.x, std::max(table_min.x, table_max.x) + 1);
    EXPECT_GE(dish_top.y, std::min(table_min.y, table_max.y) - 1);
    EXPECT_LE(dish_top.y, std::max(table_min.y, table_max.y) + 1);

    // Eating.
    bool taken = false;
    for (i32 i = 0; i < 40 && !taken; ++i) {
        taken = guest->issue_order(UnitOrder::set(ORDER_SIT_EAT_KNIFEFORK, 0, 0, 0, kEatMinutes)) != ORDER_REFUSED;
        game_clock.minute += kMinutesPerTick;
        if (!taken) tick(guest, 1);
    }
    ASSERT_TRUE(taken);
    tick(guest, 4);
    EXPECT_EQ(+guest->order.id, ORDER_SIT_EAT_KNIFEFORK) << "eating";
    const std::vector<u32> eating = picture("visit_5_eating");
    EXPECT_GT(red_around(eating, seat_chest, kSeatReach), kSeatedRed) << "the guest at the table";
    EXPECT_GT(count_around(eating, dish_top, 2, dish_pale), 12) << "with the dish before it";

    // The payment over its head once it has paid and stands up.
    for (i32 i = 0; i < 400 && guest->order.id == ORDER_SIT_EAT_KNIFEFORK; ++i) {
        game_clock.minute += kMinutesPerTick;
        tick(guest, 1);
    }
    ASSERT_NE(+guest->order.id, ORDER_SIT_EAT_KNIFEFORK) << "the meal is over";
    bool rising = false;
    for (i32 i = 0; i < 40 && !rising; ++i) {
        rising = guest->stand_up() != ORDER_REFUSED;
        game_clock.minute += kMinutesPerTick;
        if (!rising) tick(guest, 1);
    }
    ASSERT_TRUE(rising) << "action " << guest->action.id;
    for (i32 i = 0; i < 200 && guest->order.id != ORDER_STOP; ++i) tick(guest, 1);
    ASSERT_EQ(+guest->order.id, ORDER_STOP) << "on its feet";
    const float per_ms = customer_tuning().prospeed / 1000.0f;
    ASSERT_GT(per_ms, 0.0f);
    game_clock.minute = 13 * 60;
    look_at(unit_point(*guest, kChestHeight));
    guest->stood_up_stamp = 0;
    guest->bill_amount = 0;
    const std::vector<u32> before_paying = picture("visit_6_before_paying");
    guest->stood_up_stamp = game_clock.minute;
    guest->bill_amount = 23.5f;
    picture("visit_6_payment_first_frame");
    game_clock.minute = guest->stood_up_stamp + 600 * per_ms;
    const D3DVECTOR head = unit_point(*guest, kChestHeight + 40);
    const std::vector<u32> paying = picture("visit_6_payment");
    auto gold = [](u32 c) { return red(c) > 200 && green(c) > 150 && green(c) < 235 && blue(c) < 110; };
    EXPECT_GT(count_around(paying, head, kCoinReach, gold), 10) << "gold coins over the head";
    EXPECT_EQ(count_around(before_paying, head, kCoinReach, gold), 0) << "none before it paid";
    EXPECT_GT(red_around(paying, unit_point(*guest, kChestHeight)), 20) << "the guest standing";

    // Leaving: it walks off toward the door; its chair stands empty.
    game_clock.minute = guest->stood_up_stamp + 7100 * per_ms;
    ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(gx), i16(gy), 0)), 0);
    tick(guest, 6);
    ASSERT_EQ(+guest->action.id, ACTION_WALK) << "on its way out";
    look_at(world_point(*floor, float(tx + 2) * 16, float(ty + 2) * 16, 40));
    city_view.view->get_camera(&camera);
    camera.pitch = 1.0f;
    camera.distance = 400;
    place_city_camera(camera);
    const std::vector<u32> leaving = picture("visit_7_leaving");
    EXPECT_LE(red_around(leaving, seat_chest, kSeatReach), kSeatedRed / 2) << "the chair is empty";
    EXPECT_GT(red_around(leaving, unit_point(*guest, kChestHeight)), 15) << "the guest walking away";

    // A server carrying the dish on its tray: the bowl by its chest, in
    // front of the body, where its hands hold the tray.
    floor->remove_item_by_id(dish, false, true);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(tx - 3, ty, &sx, &sy, -1, 10, false));
    Unit* server_unit = unit_array.get(floor->add_unit(UNIT_SERVER, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(server_unit, nullptr);
    UnitServer* server = server_unit->as_server();
    ASSERT_NE(server, nullptr);
    server->start_task(0, 0);
    look_at(unit_point(*server, kChestHeight));
    const std::vector<u32> empty_handed = picture("visit_8_server_empty_handed");
    FoodOrder order{};
    order.recipe_id = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    server->show_carried_dish(&order);
    for (i32 i = 0; i < 4; ++i) {
        plat::advance_virtual_clock(kTickMs);
        server->fade_props(kTickMs);
    }
    i32 bowl = 0;
    char hand = 0;
    ASSERT_TRUE(server->find_prop(item_res.get_info(dish_info)->type, &bowl, &hand)) << "the dish in hand";
    const std::vector<u32> carrying = picture("visit_8_server_carrying");
    Actor* bowl_actor = item_array.get(bowl) ? item_array.get(bowl)->get_actor() : nullptr;
    ASSERT_NE(bowl_actor, nullptr) << "the view shows the carried dish";
    D3DMATRIX bowl_at;
    bowl_actor->get_world_matrix(&bowl_at);
    const D3DVECTOR bowl_top{bowl_at._41, bowl_at._42, bowl_at._43 + 1.0f};
    const D3DVECTOR chest = unit_point(*server, kChestHeight);
    const float reach = std::hypot(bowl_top.x - chest.x, bowl_top.y - chest.y);
    EXPECT_LT(reach, 40.0f) << "held by the server, not somewhere else";
    EXPECT_GT(bowl_top.z, chest.z - kChestHeight / 2) << "at the hands' height, off the floor";
    // The bowl is small at this distance: a few pale pixels where it is.
    EXPECT_GT(count_around(carrying, bowl_top, kBowlReach, dish_pale), 2) << "the pale bowl in its hands";
    EXPECT_EQ(count_around(empty_handed, bowl_top, kBowlReach, dish_pale), 0) << "nothing there before";
}

// People, furniture and cars share one scale, half a unit a centimetre: a
// person standing beside a dining chair, a dining table, a door and a car,
// all on one row of the floor and seen level from the side. Each one's
// height in the picture is the run of pixels in its column that differ from
// the same view without it.
TEST_F(RestaurantUnitsGlTest, APersonStandsToScaleBesideAChairATableADoorAndACar) {
    Floor* floor = open_floor();
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &sx, &sy, -1, 10, false));
    // The row: a chair, a table (2 x 2), the person (2 x 2), a door and a car.
    const float row_y = float(sy + 1) * 16;
    struct Thing {
        const char* what;
        float x;  // floor x of its centre
    };
    const Thing chair{"chair", float(sx - 7) * 16 + 8}, table{"table", float(sx - 4) * 16},
        person{"person", float(sx + 1) * 16}, door{"door", float(sx + 5) * 16 + 8}, car{"car", float(sx + 12) * 16};
    // Seen from the row's -y side, level, the row's middle in the middle.
    const D3DMATRIX& m = floor->transform;
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.target = world_point(*floor, (chair.x + car.x) / 2, row_y, 50);
    camera.heading = std::atan2(m._22, m._21);
    camera.pitch = 0.05f;
    camera.distance = 520;
    place_city_camera(camera);
    const std::vector<u32> empty = picture("scale_row_empty");

    const auto add = [&](const char* name, i32 x, i32 y) {
        const i16 info = item_res.find_info_by_name(name);
        EXPECT_GT(info, 0) << name;
        const i32 id = info ? floor->add_item(info, 0, x, y, false, true) : 0;
        EXPECT_GT(id, 0) << name;
    };
    add("DiningChair", sx - 7, sy);
    add("DiningTable", sx - 5, sy);
    // A door stands in a wall between rooms; its model alone shows here,
    // its leaf at rest (it is an animated model, posed by its set).
    const i16 door_info = item_res.find_info_by_name("Door");
    ASSERT_GT(door_info, 0);
    Actor* door_actor = city_view.add_actor(item_res.get_info(door_info)->get_model(), OWNER_NONE, nullptr);
    ASSERT_NE(door_actor, nullptr);
    if (AnimDef* leaf = item_anim_def(door_info)) door_actor->play_animation(leaf, "idle", 0, 1, 0, 0.0f);
    door_actor->set_position(world_point(*floor, door.x, row_y, 0));
    D3DMATRIX facing;
    item_direction_matrix(&facing, 0, m);
    door_actor->set_orientation(facing);
    Unit* u = unit_array.get(floor->add_unit(UNIT_SERVER, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(u, nullptr);
    CarModel* model = car_res.get(1);
    ASSERT_NE(model, nullptr);
    Actor* car_actor = city_view.add_actor(model->get_def(), OWNER_NONE, nullptr);
    ASSERT_NE(car_actor, nullptr);
    car_actor->set_position(world_point(*floor, car.x, row_y, 0));
    D3DMATRIX along_x;
    item_direction_matrix(&along_x, 2, m);
    car_actor->set_orientation(along_x);
    put_in_group(car_actor, city_view.room_group(u->room_id));
    put_in_group(door_actor, city_view.room_group(u->room_id));
    const std::vector<u32> row = picture("scale_person_chair_table_door_car");

    // The height in pixels of what stands at floor x: from its foot's pixel
    // up to the topmost pixel of its column that the empty view lacks.
    const auto height = [&](const Thing& t) {
        int fx = 0, fy = 0;
        float depth = 0;
        const D3DVECTOR foot = world_point(*floor, t.x, row_y, 0);
        if (!city_view.view->project_point(&foot, &fx, &fy, &depth) || fx < 0 || fx >= W) return -1;
        for (int y = 0; y < fy && y < H; ++y) {
            const u32 a = row[size_t(y) * W + size_t(fx)] & 0xFFFFFFu,
                      b = empty[size_t(y) * W + size_t(fx)] & 0xFFFFFFu;
            if (std::abs(red(a) - red(b)) + std::abs(green(a) - green(b)) + std::abs(blue(a) - blue(b)) > 30)
                return fy - y;
        }
        return 0;
    };
    const float h_person = float(height(person)), h_door = float(height(door));
    const float h_chair = float(height(chair)), h_table = float(height(table)), h_car = float(height(car));
    ASSERT_GT(h_door, 20) << "the door shows";
    ASSERT_GT(h_chair, 0);
    ASSERT_GT(h_table, 0);
    ASSERT_GT(h_car, 0);
    // A person of 165 cm beside a door of 220: about three quarters of it.
    EXPECT_GT(h_person, 0.65f * h_door) << h_person << " against a door of " << h_door;
    EXPECT_LT(h_person, 0.9f * h_door) << h_person << " against a door of " << h_door;
    // Taller than a small car's roof, yet not towering over it.
    EXPECT_GT(h_person, 1.05f * h_car) << h_person << " against a car of " << h_car;
    EXPECT_LT(h_person, 1.5f * h_car) << h_person << " against a car of " << h_car;
    // A table reaches about the person's hip, a chair's back a little above it.
    EXPECT_GT(h_person, 1.7f * h_table) << h_person << " against a table of " << h_table;
    EXPECT_LT(h_person, 2.5f * h_table) << h_person << " against a table of " << h_table;
    EXPECT_GT(h_person, 1.5f * h_chair) << h_person << " against a chair of " << h_chair;
    city_view.delete_actor(car_actor);
    city_view.delete_actor(door_actor);
}

// The people's steps and a stove at work are heard where they are: each
// shown actor hands its animation frame to the sound manager, and the sample
// sound table's entries meet the sample models' clips. A server walks; a
// chef bakes at a gas stove, whose baking fire is a looping sound, while a
// step plays once. Each case must own a voice in some frame, of its kind.
TEST_F(RestaurantUnitsGlTest, StepsAndAStoveAtWorkAreHeardWhereTheyAre) {
    constexpr i16 kBakeMinutes = 5;
    constexpr u32 kFrameMs = 25;
    constexpr i32 kFramesPerTick = i32(kTickMs / kFrameMs);
    sound_up();  // before the game reads its sounds
    Floor* floor = open_running_floor();
    ASSERT_NE(floor, nullptr);
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 4, floor->height / 2, &sx, &sy, -1, 10, false));
    Item* stove =
        item_array.get(floor->add_item(item_res.find_info_by_name("GasStove"), 0, sx + 3, sy + 3, false, true));
    ASSERT_NE(stove, nullptr);
    Unit* chef = unit_array.get(floor->add_unit(UNIT_CHEF, sx, sy, nullptr, 0, 0, 0));
    ASSERT_NE(chef, nullptr);
    tick(chef, 1);
    ASSERT_GT(chef->issue_order(UnitOrder::set(ORDER_COOK_38, i16(stove->id), stove->x1, stove->y1, kBakeMinutes)), 0);
    const auto uses_stove = [&] {
        for (const UsedItem& u : chef->used_items)
            if (u.item == stove->id) return true;
        return false;
    };
    for (i32 i = 0; i < 200 && !uses_stove(); ++i) tick(chef, 1);
    ASSERT_TRUE(uses_stove()) << "the chef bakes; action " << chef->action.id;
    i32 wx = 0, wy = 0;
    ASSERT_TRUE(floor->find_free_cell(sx, sy + 4, &wx, &wy, -1, 10, false));
    Unit* server = unit_array.get(floor->add_unit(UNIT_SERVER, wx, wy, nullptr, 0, 0, 0));
    ASSERT_NE(server, nullptr);
    ASSERT_GT(server->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(wx + 8), i16(wy), 0)), 0);
    look_at(world_point(*floor, float(sx + 4) * 16, float(sy + 3) * 16, kChestHeight / 2));
    draw_frames();
    ASSERT_NE(sound3d.listener, nullptr);

    struct Case {
        const char* what;
        Actor* (*actor)(Unit* server, Item* stove);
        bool looping;
        bool heard = false;
    };
    Case cases[] = {
        {"a walking server's steps", [](Unit* s, Item*) { return BaseView::actors->get(s->actor_id); }, false},
        {"the stove's fire while a chef bakes", [](Unit*, Item* st) { return st->get_actor(); }, true},
    };
    for (i32 frame = 0; frame < 4 * kFramesPerTick; ++frame) {
        plat::advance_virtual_clock(kFrameMs);
        sys.game_time_ms += kFrameMs;
        if (frame % kFramesPerTick == 0) {
            chef->process();
            server->process();
        }
        // A step is over before a software-drawn frame is: asked as the
        // view brings its actors up to date, before the frame lets it go.
        city_view.update_actors();
        for (Case& c : cases) {
            const i32 n = sound_man.find_effect_voice(c.actor(server, stove));
            if (n > 0 && bool(sound_man.voices[n - 1].source->looping) == c.looping) c.heard = true;
        }
        game_hooks.draw_view(GAME_MODE_CITY);
    }
    ASSERT_EQ(+server->action.id, ACTION_WALK) << "the server walked all along";
    for (const Case& c : cases) EXPECT_TRUE(c.heard) << c.what;
}

// At the lowest shadow setting (no shadow maps) furniture and people stand
// on fake shadows: the floor under a dining table and under a chair is
// darker than when their items name no shadow; the scene's fake-shadow mesh
// holds a quad for each of them (and for what else the floor shows), made
// again each frame without growing or allocating; another setting lays none.
TEST_F(RestaurantUnitsGlTest, TheLowestShadowSettingLaysFakeShadowsUnderFurnitureAndPeople) {
    const i32 saved_setting = game_config.shadow_detail_threshold;
    Floor* floor = open_floor();
    ASSERT_NE(floor, nullptr);
    if (HasFatalFailure()) return;
    game_config.shadow_detail_threshold = 0;
    i32 sx = 0, sy = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2 - 4, floor->height / 2, &sx, &sy, -1, 10, false));
    Item* table = item_array.get(floor->add_item(item_res.find_info_by_name("DiningTable"), 0, sx, sy, false, true));
    Item* chair =
        item_array.get(floor->add_item(item_res.find_info_by_name("DiningChair"), 0, sx + 4, sy, false, true));
    ASSERT_TRUE(table && chair);
    ASSERT_TRUE(table->get_info()->shadow && chair->get_info()->shadow) << "the sample furniture names its shadows";
    Unit* server = unit_array.get(floor->add_unit(UNIT_SERVER, sx + 6, sy, nullptr, 0, 0, 0));
    ASSERT_NE(server, nullptr);
    look_at(world_point(*floor, float(sx + 4) * 16, float(sy + 1) * 16, 0));
    const std::vector<u32> shadowed = picture("restaurant_fake_shadows");
    const Plane* quads = city_view.current_scene()->shadow_mesh;
    ASSERT_NE(quads, nullptr);
    const i32 shown = quads->triangle_count;
    EXPECT_GE(shown, 3 * 2) << "a quad under the table, the chair and the server";
    // The street makes its looks and kept actors ready a step a frame over
    // the city's first frames; a steady frame comes after that.
    for (i32 i = 0; i < 1000 && !city_view.street_prepared(); ++i) city_view.update_actors();
    ASSERT_TRUE(city_view.street_prepared());
    city_view.update_actors();
    const u64 made = mem.blocks_made();
    city_view.update_actors();
    EXPECT_EQ(mem.blocks_made(), made) << "a steady frame's shadows allocate nothing";
    EXPECT_EQ(quads->triangle_count, shown) << "made again, not added to";

    // A still item's quad is laid again by its key: a moved or widened one
    // must lay the quad a fresh build gives (the table read again keeps nothing).
    auto mesh_quads = [&] {
        const u8* v = static_cast<const u8*>(const_cast<Plane*>(quads)->get_vertices(nullptr));
        return std::vector<u8>(v, v + size_t(quads->vertex_count) * kShadowVertexBytes);
    };
    const std::vector<u8> still = mesh_quads();
    struct Change {
        const char* what;
        std::function<void(i32)> apply;  // +1 changes, -1 undoes
    };
    const Change changes[] = {
        {"the chair moved", [&](i32 s) { chair->x1 = i16(chair->x1 + s), chair->x2 = i16(chair->x2 + s); }},
        {"the chair's shadow widened",
         [&](i32 s) { chair->get_info()->shadow_value1 = u8(chair->get_info()->shadow_value1 + s); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(1);
        city_view.update_actors();
        const std::vector<u8> laid = mesh_quads();
        EXPECT_NE(laid, still);
        shadow_res.init();
        city_view.update_actors();
        EXPECT_EQ(laid, mesh_quads()) << "as a fresh build lays it";
        c.apply(-1);
        city_view.update_actors();
        EXPECT_EQ(mesh_quads(), still);
    }

    // The same without the furniture's shadows: only the person's is left.
    const i16 table_shadow = table->get_info()->shadow, chair_shadow = chair->get_info()->shadow;
    table->get_info()->shadow = chair->get_info()->shadow = 0;
    const std::vector<u32> plain = picture("restaurant_no_fake_shadows");
    table->get_info()->shadow = table_shadow;
    chair->get_info()->shadow = chair_shadow;
    EXPECT_EQ(quads->triangle_count, shown - 2 * 2) << "the furniture's two quads are gone";
    // Around where each item stands on the floor, pixels darkened by its shadow.
    struct Case {
        const char* what;
        const Item* item;
    };
    for (const Case& c : {Case{"under the table", table}, Case{"under the chair", chair}}) {
        const float x = float(c.item->x1 + c.item->x2 + 1) * 8, y = float(c.item->y1 + c.item->y2 + 1) * 8;
        const D3DVECTOR under = world_point(*floor, x, y, 2);
        int sx = 0, sy = 0, darker = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&under, &sx, &sy, &depth)) << c.what;
        for (int py = sy - 24; py <= sy + 24; ++py)
            for (int px = sx - 24; px <= sx + 24; ++px)
                if (px >= 0 && px < W && py >= 0 && py < H)
                    darker += lum(shadowed[size_t(py) * W + size_t(px)]) + 30 < lum(plain[size_t(py) * W + size_t(px)]);
        EXPECT_GT(darker, 80) << c.what;
    }

    game_config.shadow_detail_threshold = 10;
    city_view.update_actors();
    EXPECT_EQ(quads->triangle_count, 0) << "shadow maps instead";
    game_config.shadow_detail_threshold = saved_setting;
}

}  // namespace
