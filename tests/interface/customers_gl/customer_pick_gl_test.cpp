// Picking a guest in the 3D view through the input pass a player's click
// takes: a guest seated at a table of a furnished restaurant, double clicked
// where its body shows, opens the customer panel on that guest, the game
// paused or running; the chair under it does not take the click for the
// item panel; a single click there selects the room and opens no panel.
// The picture shows the guest under the press point.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/actor.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "interface/customers/customer_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/city_camera.h"
#include "tests/support/staffed_bistro.h"

namespace {

class CustomerPickGlTest : public FreeGameGlTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
        ASSERT_EQ(staffed_bistro::furnish(firm), nullptr);
        // Open, as its opening hour leaves it: guests come to its floors.
        firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
        firm->open_state = FIRM_OPEN;
        // Every kind of object shown, as the player may have set them.
        std::memcpy(saved_flags, object_display_flags, sizeof saved_flags);
        std::memset(object_display_flags, 1, sizeof object_display_flags);
        input = new WidgetInput();
    }
    void TearDown() override {
        if (!on_gl) return;
        delete input;
        std::memcpy(object_display_flags, saved_flags, sizeof saved_flags);
        if (customer_panel.open) customer_panel.close();
        FreeGameGlTest::TearDown();
    }
    // A guest seated on the chair as a finished sit order leaves one: on the
    // chair's front use position (which puts its body over the seat), facing
    // the table, idle in its seat.
    static Unit* seat_guest(Floor& floor, Item& chair) {
        ItemPlacement seat;
        seat.clear();
        get_item_placement(chair.id, &seat);
        i32 x = 0, y = 0, dir = 0;
        if (!seat.find_use_position(1, &x, &y, &dir, ORDER_SIT_FRONT, 0, 0)) return nullptr;
        Unit* guest = unit_array.get(floor.add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, 0, 0));
        if (!guest) return nullptr;
        chair.as_dining_chair()->customer = i16(guest->id);
        guest->target_items[UnitCustomer::kSeatItem] = chair.id;
        guest->facing.set_direction(dir);
        guest->flags = u8((guest->flags | Unit::FLAG_SEATED) & ~Unit::FLAG_STANDING);
        guest->seat_kind = Unit::SEAT_FRONT;
        guest->order = UnitOrder::set(ORDER_SIT_IDLE, chair.id, chair.x1, chair.y1, 0);
        guest->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return guest->is_in_seat_action() ? guest : nullptr;
    }
    void double_click_at(i32 x, i32 y) {
        input->press(0, x, y, 2);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }

    Firm* firm = nullptr;
    WidgetInput* input = nullptr;
    u8 saved_flags[OBJECT_KIND_COUNT] = {};
};

TEST_F(CustomerPickGlTest, ADoubleClickOnASeatedGuestOpensTheCustomerPanelOnIt) {
    if (!on_gl) GTEST_SKIP();
    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    Item* chair = nullptr;
    for (i32 i = 1; i <= item_array.size() && !chair; ++i)
        if (Item* item = item_array.get(i); item && item->floor == floor->id && item->as_dining_chair()) chair = item;
    ASSERT_NE(chair, nullptr) << "the tables have chairs";
    Unit* guest = seat_guest(*floor, *chair);
    ASSERT_NE(guest, nullptr);

    // The guest's chest, half a body over its seat, at the middle of a steep
    // view over the cut-open floor.
    constexpr float kChest = 40.0f;
    city_view.update_actors();
    draw_frames();
    const Actor* body = BaseView::actors ? BaseView::actors->get(guest->actor_id) : nullptr;
    ASSERT_NE(body, nullptr) << "the view shows the guest";
    D3DVECTOR chest = body->get_position();
    chest.z += kChest;
    aim_city_camera(chest, 600, 1.2f);
    draw_frames();
    read_back_buffer(width, height, "customer_pick_seated_guest");
    i32 x = 0, y = 0;
    float depth = 0;
    D3DVECTOR p = chest;
    ASSERT_TRUE(city_view.view->project_point(&p, &x, &y, &depth));
    Object* under = city_view.pick_owner(x, y);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == guest || under->kind == OWNER_UNIT_HEAD) << "the guest shows there, kind " << under->kind;

    // A single click selects the dining room the guest sits in and opens
    // no panel: a person's panel takes a double click.
    city_view.select_room(0);
    input->press(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->release(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    EXPECT_EQ(customer_panel.open, 0);
    EXPECT_NE(city_view.room_id, 0) << "the dining room";

    for (i16 speed : {i16(0), i16(1)}) {
        sys.speed = speed;
        if (customer_panel.open) customer_panel.close();
        item_detail_panel.visible = 0;
        double_click_at(x, y);
        EXPECT_EQ(customer_panel.open, 1) << "speed " << speed;
        EXPECT_EQ(customer_panel.selected_customer, guest->id) << "speed " << speed;
        EXPECT_EQ(customer_panel.page, CustomerInfoPanel::CUSTOMER_PAGE) << "speed " << speed;
        EXPECT_FALSE(item_detail_panel.visible) << "speed " << speed << ": not the chair's panel";
    }
}

}  // namespace
