// Furnishing a restaurant from the city view with scripted mouse input: a
// view looking straight down on the firm's upper storey turns cells into
// screen points, the mouse event of each frame is written into the input
// device, and the mode handler runs as the frame runs it. The item tables
// are built in memory with a one-triangle model for every item; the player's
// company pays. Also the developer keys and the beverage items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/business/group_base.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/state/panel_hooks.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/interior/item_set.h"
#include "game/interior/item_stage.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/win_lose_screen.h"
#include "platform/d3dx9math.h"
#include "platform/dinput.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/support/inter_texts.h"
#include "tests/support/quiet_panels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/top_down_view.h"

namespace {

constexpr i32 kScreenW = 640, kScreenH = 480;
constexpr float kCash = 100000.0f;

class FurnishTest : public FirmFixture {
protected:
    static constexpr i32 kTypes = 150;
    static constexpr i16 kTableType = 100, kVaseType = 101, kPlainType = 102;
    static constexpr i16 kTableTop = 40;

    void SetUp() override {
        FirmFixture::SetUp();
        load_inter_texts(texts);
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        for (i32 i = 0; i < kTypes; ++i) {
            item_res.types[i].index = i16(i + 1);
            for (i16& room : item_res.types[i].rooms) room = ITEM_ROOM_ANY;
        }
        item_array.init();
        BaseView::create_actor_list();
        model = new ActorDef;
        model->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {0, 0, 0, 10};
        model->attach_model(mesh, sphere);
        table = define(ITEM_CLASS_TABLE, kTableType, 'G', 2, 2,
                       ITEM_FLAG_SURFACE | ITEM_FLAG_PLACEABLE | ITEM_FLAG_SETS_CELLS, 200.0f);
        item_res.get_info(table)->top_height = kTableTop;
        vase = define(40, kVaseType, 'O', 1, 1, ITEM_FLAG_PLACEABLE, 40.0f);
        plant = define(41, kPlainType, 'G', 1, 1, ITEM_FLAG_PLACEABLE, 90.0f);

        saved_mode = current_display_mode;
        current_display_mode.width = kScreenW;
        current_display_mode.height = kScreenH;
        city_view.city_index = city_id;
        firm = restaurant();
        group_array.get(kPlayer)->add_cash(kCash - group_array.get(kPlayer)->get_cash());
        city_view.show_firm_floor(firm->id, 2);
        floor = firm->get_floor(2);
        // Straight down on the middle of the storey.
        set_up_top_down_view(&view, kScreenW, kScreenH);
        const D3DVECTOR middle = world(float(kGridW) * 8.0f, float(kGridH) * 8.0f);
        CameraParams camera = view.camera;
        camera.target = middle;
        camera.distance = 600.0f;
        view.set_camera(&camera);
        city_view.view = &view;
        city_view.place_error_recording = 0;
        city_view.wall_display = CityView::kDefaultWallDisplay;
        input_device.event_is_mouse = 1;
    }
    void TearDown() override {
        city_view.set_mode(CITY_MODE_INSPECT);
        city_view.set_mode(CITY_MODE_SELECT);
        city_view.view = nullptr;
        city_view.refresh_city(CityView::kRefreshAll);
        city_view.floor_id = 0;
        city_view.room_id = 0;
        city_view.city_index = 0;
        city_view.clear_place_error();
        input_device.event_type = 0;
        input_device.event_is_mouse = 0;
        input_device.left_held = input_device.right_held = 0;
        input_device.left_button = InputButton{};
        current_display_mode = saved_mode;
        occupier_array.deinit();
        floor_array.deinit();
        room_array.deinit();
        item_array.clear();
        BaseView::destroy_actor_list();
        for (i32 i = 1; i <= item_res.info_count; ++i) item_res.get_info(i)->model = nullptr;
        item_res.deinit();
        model->destroy();
        delete model;
        if (square) {
            square->destroy();
            delete square;
        }
        view.free();
        unload_inter_texts();
        FirmFixture::TearDown();
    }

    i16 define(i16 item_class, i16 type, char placement, i16 width, i16 depth, u8 flags, float price) {
        ItemType& t = item_res.types[type - 1];
        t.item_class = item_class;
        t.placement = u8(placement);
        t.flags = flags;
        const i16 info = item_res.add_info(item_class, type, "FIXED", width, depth, nullptr);
        ItemInfo* def = item_res.get_info(info);
        def->layout_tried = 1;
        def->model = model;
        def->price = price;
        def->height_range_known = 1;
        def->lowest = 0;
        def->highest = 10;
        return info;
    }
    Firm* restaurant() {
        write_flr("", {marked_storey(1, true), marked_storey(1, false)});
        return add_firm(kPlayer, 2, 2, 1024, 1024);
    }
    D3DVECTOR world(float x, float y) const {
        const D3DVECTOR local{x, y, 0};
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &local, &firm->get_floor(2)->transform);
        return out;
    }
    // The screen point over the middle of a cell of the shown storey.
    void cell_point(i32 cx, i32 cy, i32* sx, i32* sy) {
        D3DVECTOR p = world(16.0f * float(cx) + 8.0f, 16.0f * float(cy) + 8.0f);
        float depth = 0;
        ASSERT_TRUE(view.project_point(&p, sx, sy, &depth));
    }
    void mouse_over(i32 cx, i32 cy) {
        cell_point(cx, cy, &input_device.x, &input_device.y);
        input_device.event_is_mouse = 1;
    }
    // A frame without a button event; the buttons as they are.
    void idle_frame() {
        input_device.event_type = -1;
        city_view.dispatch_mode();
    }
    // A quick click of the left button over the cell, released this frame.
    void click(i32 cx, i32 cy, i32 count = 1) {
        mouse_over(cx, cy);
        const u32 now = misc.get_time_ms();
        input_device.left_held = 0;
        input_device.left_button =
            InputButton{input_device.x, input_device.y, input_device.x, input_device.y, count, now - 50, now};
        input_device.event_type = InputDevice::LEFT_RELEASE;
        city_view.dispatch_mode();
        input_device.event_type = -1;
    }
    // A press of the left button over the cell (the event of this frame).
    void press(i32 cx, i32 cy, i32 count = 1) {
        mouse_over(cx, cy);
        input_device.left_held = 1;
        input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, count, misc.get_time_ms(), 0};
        input_device.event_type = InputDevice::LEFT_PRESS;
        city_view.dispatch_mode();
        input_device.event_type = -1;
    }
    // The left button held since `ms` ago over the press cell, the mouse
    // now over another.
    void drag(i32 from_x, i32 from_y, i32 to_x, i32 to_y, u32 ms) {
        i32 px = 0, py = 0;
        cell_point(from_x, from_y, &px, &py);
        input_device.left_held = 1;
        input_device.left_button = InputButton{px, py, 0, 0, 1, misc.get_time_ms() - ms, 0};
        mouse_over(to_x, to_y);
        idle_frame();
    }
    void release(i32 cx, i32 cy) {
        mouse_over(cx, cy);
        input_device.left_held = 0;
        input_device.left_button.release_x = input_device.x;
        input_device.left_button.release_y = input_device.y;
        input_device.left_button.release_time = misc.get_time_ms();
        input_device.event_type = InputDevice::LEFT_RELEASE;
        city_view.dispatch_mode();
        input_device.event_type = -1;
    }
    Item* item_at(i32 x, i32 y, i16 info) const {
        for (i32 i = 1; i <= floor->all_items.count; ++i)
            if (Item* item = floor->get_item(i); item && item->info == info && item->x1 == x && item->y1 == y)
                return item;
        return nullptr;
    }
    // The item drawn in the last frame with a model a pick can hit: an
    // upward square a cell wide.
    Item* shown(Item* item) {
        if (!item) return nullptr;
        if (!square) {
            square = new ActorDef;
            square->reset();
            Plane* mesh = mem_new<Plane>(1, 0);
            mesh->init(1, 0);
            mesh->alloc(4, 2, 1, 1);
            struct Vertex {
                float x, y, z, nx, ny, nz;
                u32 colour;
                float u, v;
            };
            auto* v = static_cast<Vertex*>(mesh->get_vertices(nullptr));
            const float corners[4][2] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
            for (i32 i = 0; i < 4; ++i) v[i] = Vertex{corners[i][0], corners[i][1], 5, 0, 0, 1, 0, 0, 0};
            mesh->set_triangle(0, 0, 0, 1, 2);
            mesh->set_triangle(1, 0, 0, 2, 3);
            const float sphere[4] = {0, 0, 0, 12};
            square->attach_model(mesh, sphere);
        }
        item->get_info()->model = square;
        city_view.build_floor_groups();
        city_view.update_item_actor(item);
        if (Actor* actor = item->get_actor()) actor->drawn = 1;
        return item;
    }
    GroupBase* company() const { return group_array.get(kPlayer); }
    float company_assets() const { return company()->balance[BALANCE_FIXED_ASSETS]; }
    float firm_assets() const { return val(firm->balance[BALANCE_FIXED_ASSETS]); }

    TempDir texts;
    ActorDef* model = nullptr;
    ActorDef* square = nullptr;
    View view;
    DisplayMode saved_mode{};
    Firm* firm = nullptr;
    Floor* floor = nullptr;
    i16 table = 0, vase = 0, plant = 0;
};

TEST_F(FurnishTest, TheDragRuleTurnsItemsAndSetsTheOtherWayRound) {
    struct Case {
        i32 dx, dy, item, set;
    };
    // Diagonals (s or t zero) keep the direction given, here 6.
    const Case cases[] = {{3, 0, 2, 6}, {0, 3, 4, 0},  {-3, 0, 6, 2}, {0, -3, 0, 4},
                          {2, 2, 6, 6}, {2, -2, 6, 6}, {0, 0, 6, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(CityView::drag_direction(c.dx, c.dy, 6, false), c.item) << c.dx << "," << c.dy;
        EXPECT_EQ(CityView::drag_direction(c.dx, c.dy, 6, true), c.set) << c.dx << "," << c.dy;
    }
}

TEST_F(FurnishTest, AQuickClickPlacesTheTableAndMovesItsPriceIntoTheFurniture) {
    city_view.held_item = table;
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    ASSERT_NE(city_view.preview_actor, nullptr) << "entering the mode makes the preview";
    mouse_over(4, 5);
    idle_frame();
    EXPECT_EQ(city_view.place_x, 4);
    EXPECT_EQ(city_view.place_y, 5);
    EXPECT_EQ(item_at(4, 5, table), nullptr) << "hovering places nothing";
    click(4, 5);
    Item* placed = item_at(4, 5, table);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->direction, 0);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - 200.0f);
    EXPECT_FLOAT_EQ(company_assets(), 200.0f);
    EXPECT_FLOAT_EQ(firm_assets(), 200.0f);
    // The cells are taken now: the same spot is refused, red, with the
    // check's text for the status line, and a click there places nothing.
    const i32 items = floor->all_items.count;
    click(4, 5);
    EXPECT_EQ(floor->all_items.count, items);
    EXPECT_NE(std::string(city_view.place_error_text.c_str()), "");
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - 200.0f);
    // A right click ends the mode and the preview goes.
    mouse_over(4, 5);
    input_device.right_button = InputButton{
        input_device.x, input_device.y, input_device.x, input_device.y, 1, misc.get_time_ms() - 50, misc.get_time_ms()};
    input_device.event_type = InputDevice::RIGHT_RELEASE;
    city_view.dispatch_mode();
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
    EXPECT_EQ(city_view.preview_actor, nullptr);
}

TEST_F(FurnishTest, OnlyAPressHeldOver200MsTurnsAndTheHeldPreviewStaysPut) {
    city_view.held_item = table;
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    mouse_over(4, 5);
    idle_frame();
    // A short press is not long enough.
    drag(4, 5, 8, 5, 150);
    EXPECT_EQ(city_view.place_direction, 0);
    EXPECT_EQ(city_view.place_x, 4) << "the footprint does not follow a held button";
    drag(4, 5, 8, 5, 300);
    EXPECT_EQ(city_view.place_direction, 2);
    drag(4, 5, 4, 9, 300);
    EXPECT_EQ(city_view.place_direction, 4);
    EXPECT_EQ(city_view.place_x, 4);
    // Releasing after the long press places nothing.
    release(4, 9);
    EXPECT_EQ(floor->all_items.count, 0);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
}

TEST_F(FurnishTest, AVaseNeedsASurfaceAndStandsOnTheTableAtItsHeight) {
    const i32 under = floor->add_item(table, 0, 4, 5, false, true);
    ASSERT_NE(under, 0);
    city_view.held_item = vase;
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    mouse_over(7, 11);
    idle_frame();
    EXPECT_EQ(std::string(city_view.place_error_text.c_str()), inter_text("ITEM", 25)) << "over nothing";
    click(7, 11);
    EXPECT_EQ(item_at(7, 11, vase), nullptr);
    city_view.clear_place_error();
    mouse_over(5, 6);
    idle_frame();
    EXPECT_NE(std::string(city_view.place_error_text.c_str()), inter_text("ITEM", 25));
    const D3DVECTOR at = city_view.preview_actor->get_position();
    EXPECT_NEAR(at.z, floor->transform._43 + float(kTableTop), 0.01f);
}

TEST_F(FurnishTest, MovingTheTableCarriesTheVaseTurnedWithItAndCostsNothing) {
    Item* t = item_array.get(floor->add_item(table, 0, 3, 4, false, true));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(floor->add_item(vase, 0, 4, 4, false, true), 0);
    city_view.set_mode(CITY_MODE_MOVE_ITEM);
    ASSERT_TRUE(city_view.pick_up(t));
    EXPECT_EQ(city_view.holding_item, 1);
    EXPECT_EQ(city_view.dependant_count, 1);
    EXPECT_EQ(floor->all_items.count, 0) << "both are lifted off the floor";
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash + 240.0f) << "refunded while carried, nothing written off";
    // Turned a quarter and put down at (3, 8): the vase keeps its place on
    // the table, turned with it.
    city_view.place_direction = 2;
    click(3, 8);
    EXPECT_EQ(city_view.holding_item, 0);
    Item* moved = item_at(3, 8, table);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->direction, 2);
    Item* on = item_at(4, 9, vase);
    ASSERT_NE(on, nullptr) << "the vase at (x + W - w - oy, y + ox)";
    EXPECT_EQ(on->direction, 2);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
    EXPECT_FLOAT_EQ(val(firm->month_totals[FINANCE_WRITE_OFFS]), 0.0f);

    // Leaving the mode while carrying pays for what is carried as if sold.
    ASSERT_TRUE(city_view.pick_up(moved));
    city_view.set_mode(CITY_MODE_INSPECT);
    EXPECT_EQ(city_view.holding_item, 0);
    EXPECT_EQ(city_view.preview_actor, nullptr);
    EXPECT_FLOAT_EQ(val(firm->month_totals[FINANCE_WRITE_OFFS]), 240.0f * firm_constants.write_off);
    EXPECT_FLOAT_EQ(firm_constants.write_off, firm_constants.write_off_copy) << "the factor is back in force";
}

TEST_F(FurnishTest, ARightClickPutsTheCarriedTableBackWithItsVase) {
    Item* t = item_array.get(floor->add_item(table, 2, 3, 4, false, true));
    ASSERT_NE(floor->add_item(vase, 0, 4, 5, false, true), 0);
    city_view.set_mode(CITY_MODE_MOVE_ITEM);
    ASSERT_TRUE(city_view.pick_up(t));
    mouse_over(7, 11);
    input_device.right_button = InputButton{
        input_device.x, input_device.y, input_device.x, input_device.y, 1, misc.get_time_ms() - 50, misc.get_time_ms()};
    input_device.event_type = InputDevice::RIGHT_RELEASE;
    city_view.dispatch_mode();
    EXPECT_EQ(city_view.holding_item, 0);
    ASSERT_NE(item_at(3, 4, table), nullptr);
    EXPECT_EQ(item_at(3, 4, table)->direction, 2);
    EXPECT_NE(item_at(4, 5, vase), nullptr);
    EXPECT_EQ(city_view.mode, CITY_MODE_MOVE_ITEM) << "the right click only put it back";
}

TEST_F(FurnishTest, APickUpWithMoreStandingOnItThanTheViewCanHoldIsRefused) {
    Item* t = item_array.get(floor->add_item(table, 0, 3, 4, false, true));
    for (i32 k = 0; k <= CityView::kMaxDependants; ++k) floor->add_item(vase, 0, 3 + k % 2, 4 + k % 2, false, true);
    const i32 items = floor->all_items.count;
    city_view.set_mode(CITY_MODE_MOVE_ITEM);
    city_view.place_error_recording = 1;
    EXPECT_FALSE(city_view.pick_up(t));
    city_view.place_error_recording = 0;
    EXPECT_EQ(std::string(city_view.place_error_text.c_str()), inter_text("ITEM", 22));
    EXPECT_EQ(city_view.holding_item, 0);
    EXPECT_EQ(city_view.dependant_count, 0);
    EXPECT_EQ(floor->all_items.count, items) << "nothing left the floor";
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
}

TEST_F(FurnishTest, SellingGivesThePriceBackLessTheWriteOff) {
    Item* p = item_array.get(floor->add_item(plant, 0, 5, 5, true, true));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - 90.0f);
    city_view.set_mode(CITY_MODE_DELETE_ITEM);
    ASSERT_TRUE(city_view.can_sell(p));
    city_view.sell(p);
    const float lost = 90.0f * firm_constants.write_off;
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - lost);
    EXPECT_FLOAT_EQ(company_assets(), 0.0f);
    EXPECT_FLOAT_EQ(val(firm->month_totals[FINANCE_WRITE_OFFS]), lost);
}

// A table with a plant beside it, bought as one set in a room: paid for as
// bought out of rooms, and sold whole when one of its items is sold.
TEST_F(FurnishTest, ASetBoughtInARoomIsPaidForAndSellingOneItemSellsTheSet) {
    SetInfo* def = static_cast<SetInfo*>(MEM_ALLOC_ZERO(i32(sizeof(SetInfo))));
    def->number = 1;
    def->width = 3;
    def->depth = 2;
    def->item_count = 2;
    def->items[0] = SetItem{table, "FIXED", 0, 0, 0, 0};
    def->items[1] = SetItem{plant, "FIXED", 2, 0, 0, 0};
    item_set_res.sets = def;
    item_set_res.set_count = 1;
    ASSERT_NE(floor->add_room(2, 1, 1, 10, 10), 0);
    const i32 set_id = floor->add_item_set(1, 0, 3, 4, true, true);
    const ItemSet* set = item_set_array.get(set_id);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->member_count, 2);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - 290.0f);
    EXPECT_FLOAT_EQ(company_assets(), 290.0f);
    const i32 members[2] = {set->get_member(1), set->get_member(2)};
    city_view.set_mode(CITY_MODE_DELETE_ITEM);
    ASSERT_TRUE(city_view.can_sell(item_array.get(members[1])));
    city_view.sell(item_array.get(members[1]));
    // Both go (or fade out to go); both are paid back at once.
    for (const i32 id : members) {
        const Item* member = item_array.get(id);
        EXPECT_TRUE(!member || member->is_removing()) << id;
    }
    EXPECT_EQ(item_set_array.get(set_id), nullptr);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash - 290.0f * firm_constants.write_off);
    item_set_res.sets = nullptr;
    item_set_res.set_count = 0;
    MEM_DEL(def);
}

TEST_F(FurnishTest, ADraggedRoomIsClampedToTheUsableCellsAndTheSameInEveryDirection) {
    city_view.new_room_type = 2;
    city_view.set_mode(CITY_MODE_ADD_ROOM);
    struct Corner {
        i32 x, y;
    };
    // From outside the storey's cells (clamped to its lowest corner) to
    // (9, 9), and back, along either diagonal.
    const Corner ends[][2] = {{{-3, -2}, {9, 9}}, {{9, 9}, {-3, -2}}, {{-3, 9}, {9, -5}}, {{9, -5}, {-3, 9}}};
    for (const auto& e : ends) {
        const i32 rooms = floor->rooms.count;
        press(e[0].x, e[0].y);
        drag(e[0].x, e[0].y, e[1].x, e[1].y, 50);
        const i32 x1 = std::min(city_view.new_room_x1, city_view.new_room_x2);
        const i32 y1 = std::min(city_view.new_room_y1, city_view.new_room_y2);
        const i32 x2 = std::max(city_view.new_room_x1, city_view.new_room_x2);
        const i32 y2 = std::max(city_view.new_room_y1, city_view.new_room_y2);
        EXPECT_EQ(x1, floor->bound_x1);
        EXPECT_EQ(y1, floor->bound_y1);
        EXPECT_EQ(x2, 9);
        EXPECT_EQ(y2, 9);
        const bool valid = city_view.new_room_valid != 0;
        release(e[1].x, e[1].y);
        EXPECT_EQ(city_view.dragging, 0);
        EXPECT_EQ(floor->rooms.count, rooms + (valid ? 1 : 0)) << "built only when the check agreed";
        while (floor->rooms.count > 0) floor->remove_room(1);
    }
}

// Panels whose one button covers the screen 4 pixels round (x, y).
struct ButtonPanels : QuietPanels {
    i32 x = 0, y = 0;
    bool covers_scene(i32 px, i32 py) override { return std::abs(px - x) <= 4 && std::abs(py - y) <= 4; }
};

// A right click ends the room tools, but not one that a panel took or that
// lies on a panel: the handlers run under a panel that used the click (so
// that a drag may pass over the bars), and a right click on a panel's
// button is no word to the scene.
TEST_F(FurnishTest, ARightClickOnAPanelLeavesTheRoomToolsOn) {
    // A panel's button over cell (2, 5).
    ButtonPanels button_panels;
    cell_point(2, 5, &button_panels.x, &button_panels.y);
    PanelHooks* const saved_hooks = panel_hooks;
    panel_hooks = &button_panels;
    struct Case {
        const char* what;
        u8 panel_took;
        i32 cx, cy;  // the clicked cell
        bool ends;
    };
    const Case cases[] = {{"a panel took it", 1, kGridW - 3, 5, false},
                          {"on a panel", 0, 2, 5, false},
                          {"in the scene", 0, kGridW - 3, 5, true}};
    for (const i8 tool : {CITY_MODE_ADD_ROOM, CITY_MODE_ADJUST_ROOM})
        for (const Case& c : cases) {
            city_view.set_mode(tool);
            mouse_over(c.cx, c.cy);
            const u32 now = misc.get_time_ms();
            input_device.right_button =
                InputButton{input_device.x, input_device.y, input_device.x, input_device.y, 1, now - 50, now};
            input_device.event_type = InputDevice::RIGHT_RELEASE;
            city_view.panel_took_input = c.panel_took;
            city_view.dispatch_mode();
            city_view.panel_took_input = 0;
            input_device.event_type = -1;
            EXPECT_EQ(city_view.mode, c.ends ? i8(CITY_MODE_INSPECT) : tool) << "mode " << int(tool) << ", " << c.what;
        }
    panel_hooks = saved_hooks;
}

// A left press on a panel's button is the panel's: the room drawing tool,
// whose handler runs under a panel that took the click, starts no room from
// it, not even when the button is then held and dragged into the scene; the
// adjusting tool grabs no corner with it.
TEST_F(FurnishTest, ALeftPressOnAPanelStartsNoRoomDrag) {
    // A panel's button over cell (2, 5).
    ButtonPanels button_panels;
    cell_point(2, 5, &button_panels.x, &button_panels.y);
    PanelHooks* const saved_hooks = panel_hooks;
    panel_hooks = &button_panels;
    city_view.new_room_type = 2;
    struct Case {
        const char* what;
        u8 panel_took;
        i32 cx, cy;  // the pressed cell
        bool drags;
    };
    const Case cases[] = {{"a panel took it", 1, 2, 2, false},
                          {"on a panel", 0, 2, 5, false},
                          {"in the scene", 0, 2, 2, true},
                          {"a panel took it after a room was drawn", 1, 2, 2, false}};
    u32 pressed_at = misc.get_time_ms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        city_view.set_mode(CITY_MODE_ADD_ROOM);
        // Each case its own press.
        pressed_at += 100;
        mouse_over(c.cx, c.cy);
        input_device.left_held = 1;
        input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, pressed_at, 0};
        input_device.event_type = InputDevice::LEFT_PRESS;
        city_view.panel_took_input = c.panel_took;
        city_view.dispatch_mode();
        city_view.panel_took_input = 0;
        input_device.event_type = -1;
        EXPECT_EQ(city_view.dragging, c.drags ? 1 : 0) << "on the press";
        // Held on into the scene.
        mouse_over(9, 9);
        idle_frame();
        EXPECT_EQ(city_view.dragging, c.drags ? 1 : 0) << "held into the scene";
        if (c.drags) {
            EXPECT_EQ(city_view.new_room_x1, 2);
            EXPECT_EQ(city_view.new_room_y1, 2);
            EXPECT_EQ(city_view.new_room_x2, 9);
            EXPECT_EQ(city_view.new_room_y2, 9);
        }
        release(9, 9);
        EXPECT_EQ(city_view.dragging, 0);
    }
    // The adjusting tool grabs no corner of the chosen room with it either.
    const i16 id = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(id, 0);
    city_view.set_mode(CITY_MODE_ADJUST_ROOM);
    click(5, 5);
    ASSERT_EQ(city_view.room_id, id);
    for (const u8 panel_took : {1, 0}) {
        SCOPED_TRACE(panel_took ? "a panel took the press on the corner" : "the corner pressed in the scene");
        city_view.panel_took_input = panel_took;
        press(9, 9);
        city_view.panel_took_input = 0;
        drag(9, 9, 10, 10, 300);
        EXPECT_EQ(city_view.room_edit_resizes, panel_took ? 0 : 1);
        EXPECT_EQ(city_view.edit_x2, panel_took ? 9 : 10);
        city_view.room_edit_resizes = 0;
        city_view.edit_x1 = city_view.edit_y1 = 2;
        city_view.edit_x2 = city_view.edit_y2 = 9;
        input_device.left_held = 0;
    }
    city_view.set_mode(CITY_MODE_INSPECT);
    panel_hooks = saved_hooks;
}

TEST_F(FurnishTest, ARoomIsFoundByItsWallAndAClickOnAWallSelectsIt) {
    const i16 id = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(id, 0);
    // Inspection: a single press on the wall selects the room, outside
    // every room clears the selection.
    city_view.set_mode(CITY_MODE_INSPECT);
    press(2, 5);
    EXPECT_EQ(city_view.room_id, id);
    press(5, 12);
    EXPECT_EQ(city_view.room_id, 0);
    // Removal: a double click on the wall removes it.
    city_view.set_mode(CITY_MODE_DELETE_ROOM);
    press(9, 4, 2);
    EXPECT_EQ(room_array.get(id), nullptr);
    EXPECT_EQ(floor->rooms.count, 0);
}

TEST_F(FurnishTest, ADraggedCornerStopsAtTheOppositeOne) {
    const i16 id = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(id, 0);
    city_view.set_mode(CITY_MODE_ADJUST_ROOM);
    click(5, 5);
    ASSERT_EQ(city_view.room_id, id);
    EXPECT_EQ(city_view.room_edit_active, 1);
    EXPECT_EQ(city_view.wall_display, 0) << "the walls go down while a room is edited";
    // The (x1, y1) corner dragged past the opposite corner stops there.
    press(2, 2);
    drag(2, 2, 12, 13, 300);
    EXPECT_EQ(city_view.room_edit_resizes, 1);
    EXPECT_EQ(city_view.edit_x1, 9);
    EXPECT_EQ(city_view.edit_y1, 9);
    EXPECT_EQ(city_view.edit_x2, 9);
    EXPECT_EQ(city_view.edit_y2, 9);
    // Released there, the check refuses a room of no size: the room stays.
    release(12, 13);
    const Room* room = room_array.get(id);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->x1, 2);
    EXPECT_EQ(room->x2, 9);
    EXPECT_EQ(city_view.edit_x1, 2) << "the edit rectangle is the room's again";
    city_view.set_mode(CITY_MODE_INSPECT);
    EXPECT_EQ(city_view.wall_display, CityView::kDefaultWallDisplay) << "leaving restores the walls";
}

// Someone standing in a room keeps it where it is: the second click that
// would lift it finds it cannot be lifted, and later clicks move nothing.
TEST_F(FurnishTest, ARoomSomeoneStandsInIsNotLifted) {
    const i16 id = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(id, 0);
    city_view.set_mode(CITY_MODE_ADJUST_ROOM);
    click(5, 5);
    ASSERT_EQ(city_view.room_id, id);
    const u8 was = floor->cell_type(5, 5);
    floor->block_area(5, 5, 6, 6);  // a person's footprint
    click(5, 5);
    idle_frame();
    EXPECT_EQ(city_view.move_state, 255) << "it cannot be lifted";
    mouse_over(12, 12);
    idle_frame();
    click(12, 12);
    const Room* room = room_array.get(id);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->x1, 2);
    EXPECT_EQ(room->y1, 2);
    EXPECT_EQ(room->x2, 9);

    // With the room empty again, the same two clicks lift it.
    floor->set_cells(5, 5, 6, 6, was);
    city_view.set_mode(CITY_MODE_INSPECT);
    city_view.set_mode(CITY_MODE_ADJUST_ROOM);
    click(5, 5);
    click(5, 5);
    idle_frame();
    EXPECT_EQ(city_view.move_state, 1) << "lifted";
}

// A stage carried to another spot takes its performance group with it.
TEST_F(FurnishTest, AMovedStageGetsItsGroupBack) {
    constexpr i16 kStageType = 103;
    const i16 stage_info =
        define(ITEM_CLASS_STAGE, kStageType, 'G', 3, 2, ITEM_FLAG_PLACEABLE | ITEM_FLAG_SETS_CELLS, 500.0f);
    PerfGroup* row = static_cast<PerfGroup*>(MEM_ALLOC_ZERO(i32(sizeof(PerfGroup))));
    row->index = 1;
    row->stage_type = kStageType;
    perform_group_res.groups = row;
    perform_group_res.group_count = 1;
    Item* placed = item_array.get(floor->add_item(stage_info, 0, 3, 4, false, true));
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->as_stage(), nullptr);
    const i16 band = firm->add_perform_group(1);
    ASSERT_NE(band, 0);
    placed->as_stage()->assign_perform_group(band);
    ASSERT_EQ(placed->as_stage()->group, band);

    city_view.set_mode(CITY_MODE_MOVE_ITEM);
    ASSERT_TRUE(city_view.pick_up(placed));
    mouse_over(3, 6);
    idle_frame();
    click(3, 6);
    Item* moved = item_at(3, 6, stage_info);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved->as_stage(), nullptr);
    EXPECT_EQ(moved->as_stage()->group, band);
    EXPECT_EQ(perform_group_array.get(band)->stage, moved->id);

    firm->remove_perform_group(1);
    perform_group_res.groups = nullptr;
    perform_group_res.group_count = 0;
    MEM_DEL(row);
}

// The developer keys: F11 flips the developer switch (not with Shift), and
// Shift+Alt+C gives the player's company cash and Shift+Alt+W draws the next
// game serial, but not during an input hold, nor with Ctrl held too.
TEST_F(FurnishTest, TheDeveloperKeysAndTheInputHold) {
    auto key = [](i32 scan, u16 modifiers) {
        input_device.event_type = InputDevice::KEY_DOWN;
        input_device.event_is_mouse = 0;
        input_device.event_key = scan;
        input_device.event_char = 0;
        input_device.event_modifiers = modifiers;
    };
    const u8 was = sys.developer_mode;
    key(DIK_F11, InputDevice::LEFT_SHIFT);
    game_hooks.game_keys(GAME_MODE_CITY);
    EXPECT_EQ(sys.developer_mode, was);
    key(DIK_F11, 0);
    game_hooks.game_keys(GAME_MODE_CITY);
    EXPECT_NE(sys.developer_mode, was);
    game_hooks.game_keys(GAME_MODE_CITY);
    EXPECT_EQ(sys.developer_mode, was);

    sys.input_hold = 2;
    key(DIK_C, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT);
    EXPECT_EQ(city_view.process_shortcuts(), 0);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
    sys.input_hold = 0;
    key(DIK_C, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT | InputDevice::LEFT_CTRL);
    city_view.process_shortcuts();
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
    key(DIK_C, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT);
    city_view.process_shortcuts();
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash + 100000.0f);
    // Shift+Alt+W draws the next game serial; with Ctrl too it does nothing.
    const i16 serial = game_config.game_serial;
    key(DIK_W, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT | InputDevice::LEFT_CTRL);
    city_view.process_shortcuts();
    EXPECT_EQ(game_config.game_serial, serial);
    key(DIK_W, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT);
    city_view.process_shortcuts();
    EXPECT_EQ(game_config.game_serial, serial + 1);
    game_config.game_serial = serial;
    input_device.event_type = 0;
    input_device.event_modifiers = 0;
}

// Page Up and Page Down step the shown storey as the control bar's floor
// buttons do: nothing above the top storey or below the street one.
TEST_F(FurnishTest, PageKeysStopAtTheTopAndTheStreetStorey) {
    auto page = [](i32 scan) {
        input_device.event_type = InputDevice::KEY_DOWN;
        input_device.event_is_mouse = 0;
        input_device.event_key = scan;
        input_device.event_char = 0;
        input_device.event_modifiers = 0;
        city_view.process_shortcuts();
    };
    bot_menu_bar.buttons[ControlBar::FLOOR_UP].enabled = 1;
    bot_menu_bar.buttons[ControlBar::FLOOR_DOWN].enabled = 1;
    const i16 top = firm->get_floor(2)->id, street = firm->get_floor(1)->id;
    ASSERT_EQ(city_view.floor_id, top);
    struct Step {
        i32 scan;
        i16 shown;
    };
    for (const Step s : {Step{DIK_PRIOR, top}, Step{DIK_NEXT, street}, Step{DIK_NEXT, street}, Step{DIK_PRIOR, top}}) {
        page(s.scan);
        EXPECT_EQ(city_view.floor_id, s.shown) << (s.scan == DIK_PRIOR ? "Page Up" : "Page Down");
    }
    input_device.event_type = 0;
}

// Selling a door asks its room: a door its room refuses (its type not the
// player's to move) stays, one it allows goes from the room's list and is
// paid back less the write-off.
TEST_F(FurnishTest, ADoubleClickSellsADoorOnlyWhenItsRoomAllows) {
    constexpr i16 kDoorType = 104, kFixedDoorType = 105;
    const i16 room = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(room, 0);
    const i16 door = define(ITEM_CLASS_DOOR, kDoorType, 'G', 1, 1, ITEM_FLAG_PLACEABLE | ITEM_FLAG_SETS_CELLS, 60.0f);
    const i16 fixed = define(ITEM_CLASS_DOOR, kFixedDoorType, 'G', 1, 1, ITEM_FLAG_SETS_CELLS, 60.0f);
    Item* kept = shown(item_array.get(floor->add_room_item(room, fixed, 0, 2, 5)));
    Item* sold = shown(item_array.get(floor->add_room_item(room, door, 0, 5, 2)));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(sold, nullptr);
    const i32 kept_id = kept->id, sold_id = sold->id;
    city_view.set_mode(CITY_MODE_DELETE_ITEM);
    press(2, 5, 2);
    EXPECT_NE(id_list_find(room_array.get(room)->items, kept_id), 0) << "its room keeps it";
    EXPECT_EQ(city_view.room_id, room) << "the click still selects the room";
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
    press(5, 2, 2);
    const Item* gone = item_array.get(sold_id);
    EXPECT_TRUE(!gone || gone->is_removing()) << "it goes (or fades out to go)";
    EXPECT_FALSE(item_array.get(kept_id)->is_removing());
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash + 60.0f * (1.0f - firm_constants.write_off));
}

// Shift+Alt+V forces a won scenario only while the developer switch is on;
// Shift+F10 is no key of the view (F10 acts with Shift up only): it changes
// nothing the player sees.
TEST_F(FurnishTest, TheForcedWinNeedsTheDeveloperSwitchAndShiftF10DoesNothing) {
    auto key = [](i32 scan, u16 modifiers) {
        input_device.event_type = InputDevice::KEY_DOWN;
        input_device.event_is_mouse = 0;
        input_device.event_key = scan;
        input_device.event_char = 0;
        input_device.event_modifiers = modifiers;
        city_view.process_shortcuts();
    };
    const i16 scenario = game.scenario_number;
    const u8 developer = sys.developer_mode;
    game.scenario_number = 1;
    for (const u8 on : {u8(0), u8(1)}) {
        sys.developer_mode = on;
        key(DIK_V, InputDevice::LEFT_SHIFT | InputDevice::LEFT_ALT);
        EXPECT_EQ(win_lose_screen.visible, on) << "developer switch " << i32(on);
    }
    EXPECT_EQ(win_lose_screen.result, WinLoseScreen::WON);
    win_lose_screen.visible = 0;
    win_lose_screen.drawn = 0;

    const i16 shown = city_view.floor_id;
    const u8 walls = city_view.wall_display;
    const i32 mode = city_view.mode;
    key(DIK_F10, InputDevice::LEFT_SHIFT);
    EXPECT_EQ(win_lose_screen.visible, 0);
    EXPECT_EQ(option_menu.visible, 0);
    EXPECT_EQ(city_view.floor_id, shown);
    EXPECT_EQ(city_view.wall_display, walls);
    EXPECT_EQ(city_view.mode, mode);
    EXPECT_FLOAT_EQ(company()->get_cash(), kCash);
    game.scenario_number = scenario;
    sys.developer_mode = developer;
    input_device.event_type = 0;
    input_device.event_modifiers = 0;
}

// W lowers the shown storey's walls and a second W puts them back.
TEST_F(FurnishTest, WTwiceRestoresTheWalls) {
    ASSERT_NE(city_view.current_firm(), nullptr);
    const u8 walls = city_view.wall_display;
    input_device.event_type = InputDevice::KEY_DOWN;
    input_device.event_is_mouse = 0;
    input_device.event_modifiers = 0;
    input_device.event_char = 'w';
    city_view.process_shortcuts();
    EXPECT_NE(city_view.wall_display, walls);
    input_device.event_char = 'W';
    city_view.process_shortcuts();
    EXPECT_EQ(city_view.wall_display, walls);
    input_device.event_type = 0;
    input_device.event_char = 0;
}

// A served dish on the near half of the shown storey (whose group's box
// once missed it, so that no pick ever found it): a double click opens its
// recipe when the restaurant's menu has the dish, closing every panel, and
// does nothing when it has not.
TEST_F(FurnishTest, ADoubleClickOnAServedDishActsOnlyWhenTheMenuHasIt) {
    RecipeInfo soup{};
    soup.id = 1;
    std::snprintf(soup.code, sizeof soup.code, "SOUP");
    recipe_res.recipes = &soup;
    recipe_res.count = 1;
    const i16 dish_info = define(ITEM_FOOD_CLASS, ITEM_FOOD_TYPE, 'G', 1, 1, 0, 0.0f);
    std::snprintf(item_res.get_info(dish_info)->name, sizeof ItemInfo::name, "SOUP");
    Item* dish = shown(item_array.get(floor->add_item(dish_info, 0, 2, 3, false, true)));
    ASSERT_NE(dish, nullptr);
    i32 sx = 0, sy = 0;
    cell_point(2, 3, &sx, &sy);
    EXPECT_EQ(city_view.pick_owner(sx, sy), dish);

    city_view.set_mode(CITY_MODE_INSPECT);
    FoodMenu* menu = firm->get_food_menu();
    ASSERT_NE(menu, nullptr);
    const i16 recipe = i16(recipe_array.add(1, true, 0));
    for (const bool on_menu : {false, true}) {
        if (on_menu) menu->set_dish(recipe, 5.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
        option_menu.visible = 1;
        press(2, 3, 2);
        EXPECT_EQ(option_menu.visible, on_menu ? 0 : 1) << (on_menu ? "on the menu" : "not on the menu");
    }
    option_menu.close();
    menu->remove_dish(menu->find_dish(recipe), true);
    recipe_array.del(recipe);
    recipe_res.recipes = nullptr;
    recipe_res.count = 0;
    floor->remove_item_by_id(dish->id, false, true);
}

TEST(BeverageItems, TheServingFormNamesTheItemWhateverItsCase) {
    const i16 plain = item_res.add_info(ITEM_CLASS_BEVERAGE, 5, "REDWINE", 1, 1, nullptr);
    const i16 glass = item_res.add_info(ITEM_CLASS_BEVERAGE, 5, "RedWine_gl", 1, 1, nullptr);
    BeverageInfo wine{};
    std::snprintf(wine.code, sizeof wine.code, "REDWINE");
    EXPECT_EQ(find_item_type_variant(wine, BEVERAGE_FORM_GLASS), glass);
    EXPECT_EQ(find_item_type_variant(wine, BEVERAGE_FORM_PLAIN), plain);
    EXPECT_EQ(find_item_type_variant(wine, BEVERAGE_FORM_HA), 0) << "no such item";
    EXPECT_EQ(find_item_type_variant(wine, 7), 0) << "no such form";
    item_res.deinit();
}

}  // namespace

namespace {

// A picture hangs on whichever wall of a walled room the player points at,
// seen from inside the room as the camera looks over the opposite wall: the
// click goes through the same handler a real frame runs, and the picture
// lands in the wall cells facing the room.
TEST_F(FurnishTest, APictureHangsOnEachWallOfARoom) {
    constexpr i16 kPictureClass = 42, kPictureType = 103;
    const i16 room = floor->add_room(2, 2, 2, 9, 9);
    ASSERT_NE(room, 0);
    city_view.place_error_recording = 1;
    const i16 picture = define(kPictureClass, kPictureType, 'W', 2, 1, ITEM_FLAG_PLACEABLE, 150.0f);
    item_res.get_info(picture)->mount_height = 60;
    struct Case {
        const char* wall;
        float x, y;    // a point just inside the wall's face, in the floor's frame
        float nx, ny;  // the way into the room
        i32 x1, y1, direction;
    };
    const Case cases[] = {
        {"front (y = 2)", 88, 47, 0, 1, 5, 2, 4},
        {"back (y = 9)", 88, 145, 0, -1, 5, 9, 0},
        {"left (x = 2)", 47, 88, 1, 0, 2, 5, 2},
        {"right (x = 9)", 145, 88, -1, 0, 9, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        CameraEyeTarget eye{};
        const D3DVECTOR at{c.x, c.y, 80};
        const D3DVECTOR from{c.x + 200 * c.nx, c.y + 200 * c.ny, 300};
        D3DXVec3TransformCoord(&eye.target, &at, &floor->transform);
        D3DXVec3TransformCoord(&eye.eye, &from, &floor->transform);
        eye.zoom = view.camera.zoom;
        CameraParams camera = view.camera;
        eye.to_params(&camera);
        view.set_camera(&camera);
        float depth = 0;
        D3DVECTOR target = eye.target;
        ASSERT_TRUE(view.project_point(&target, &input_device.x, &input_device.y, &depth));
        city_view.held_item = picture;
        city_view.set_mode(CITY_MODE_ADD_ITEM);
        const u32 now = misc.get_time_ms();
        input_device.left_held = 0;
        input_device.left_button =
            InputButton{input_device.x, input_device.y, input_device.x, input_device.y, 1, now - 50, now};
        input_device.event_type = InputDevice::LEFT_RELEASE;
        city_view.dispatch_mode();
        input_device.event_type = -1;
        const Item* hung = item_at(c.x1, c.y1, picture);
        ASSERT_NE(hung, nullptr) << city_view.place_error_text.c_str();
        EXPECT_EQ(hung->direction, c.direction);
        EXPECT_EQ(hung->room, room);
        city_view.set_mode(CITY_MODE_INSPECT);
    }
}

}  // namespace
