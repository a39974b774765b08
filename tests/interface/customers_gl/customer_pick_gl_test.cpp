// Picking in the 3D view of a furnished restaurant through the input pass a
// player's click takes, the game paused or running: a double click on a
// person opens the person's panel (a guest seated at a table or walking on
// the floor the customer panel on that guest, not the chair under it; a
// server the staff panel's staff page, a chef its chef page); a double
// click on the bare floor opens nothing; a single click anywhere only
// selects the room under it. Each picture shows the view at the press point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "interface/customers/customer_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/staff/staff_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/city_camera.h"
#include "tests/support/staffed_bistro.h"

namespace {

// What lies under the press point, and so which panel a double click opens.
enum class Target { SEATED_GUEST, WALKING_GUEST, SERVER, CHEF, BARE_FLOOR };
enum class Opens { CUSTOMER_PAGE, STAFF_PAGE, CHEF_PAGE, NOTHING };

class CustomerPickGlTest : public FreeGameGlTest {
protected:
    // The chest of a seated person over its seat, of a standing one over
    // its feet.
    static constexpr float kSeatedChest = 40.0f, kStandingChest = 55.0f;
    // Looking nearly straight down, no wall stands between the view and a
    // person beside it.
    static constexpr float kPitch = 1.45f;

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
        floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
    }
    void TearDown() override {
        if (!on_gl) return;
        delete input;
        std::memcpy(object_display_flags, saved_flags, sizeof saved_flags);
        close_panels();
        FreeGameGlTest::TearDown();
    }
    static void close_panels() {
        if (customer_panel.open) customer_panel.close();
        if (chef_panel.shown) chef_panel.close();
        item_detail_panel.visible = 0;
    }
    // A guest seated on a free dining chair as a finished sit order leaves one:
    // on the chair's front use position (which puts its body over the seat),
    // facing the table, idle in its seat.
    Unit* seat_guest() {
        Item* chair = nullptr;
        for (i32 i = 1; i <= item_array.size() && !chair; ++i)
            if (Item* item = item_array.get(i);
                item && item->floor == floor->id && item->as_dining_chair() && !item->as_dining_chair()->customer)
                chair = item;
        if (!chair) return nullptr;
        ItemPlacement seat;
        seat.clear();
        get_item_placement(chair->id, &seat);
        i32 x = 0, y = 0, dir = 0;
        if (!seat.find_use_position(1, &x, &y, &dir, ORDER_SIT_FRONT, 0, 0)) return nullptr;
        Unit* guest = unit_array.get(floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, 0, 0));
        if (!guest) return nullptr;
        chair->as_dining_chair()->customer = i16(guest->id);
        guest->target_items[UnitCustomer::kSeatItem] = chair->id;
        guest->facing.set_direction(dir);
        guest->flags = u8((guest->flags | Unit::FLAG_SEATED) & ~Unit::FLAG_STANDING);
        guest->seat_kind = Unit::SEAT_FRONT;
        guest->order = UnitOrder::set(ORDER_SIT_IDLE, chair->id, chair->x1, chair->y1, 0);
        guest->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return guest->is_in_seat_action() ? guest : nullptr;
    }
    // A free cell in the middle of the dining room, away from its tables.
    bool free_dining_cell(i32* x, i32* y) const {
        return floor->find_free_cell(floor->width / 2, floor->height / 4, x, y, -1, 10, false) != 0;
    }
    // A guest walking over the dining room's floor.
    Unit* walking_guest() {
        i32 x = 0, y = 0;
        if (!free_dining_cell(&x, &y)) return nullptr;
        Unit* guest = unit_array.get(floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, 0, 0));
        if (guest) guest->set_action(UnitAction::set(ACTION_WALK, 0, 0, 0), 0);
        return guest;
    }
    Unit* staff_of(i16 job) const {
        for (i32 n = 1; n <= firm->unit_count(); ++n)
            if (Unit* u = unit_array.get(firm->get_unit_id(n)); u && u->unit_type == job && u->get_floor() == floor)
                return u;
        return nullptr;
    }
    // The target's unit (null for the bare floor) and the world point that
    // the press goes to.
    Unit* place(Target t, D3DVECTOR* point) {
        Unit* unit = nullptr;
        switch (t) {
        case Target::SEATED_GUEST: unit = seat_guest(); break;
        case Target::WALKING_GUEST: unit = walking_guest(); break;
        case Target::SERVER: unit = staff_of(UNIT_SERVER); break;
        case Target::CHEF: unit = staff_of(UNIT_CHEF); break;
        case Target::BARE_FLOOR: {
            i32 x = 0, y = 0;
            if (!free_dining_cell(&x, &y)) return nullptr;
            const D3DVECTOR local{float(x) * 16 + 8, float(y) * 16 + 8, 0};
            D3DXVec3TransformCoord(point, &local, &floor->transform);
            return nullptr;
        }
        }
        if (!unit) return nullptr;
        city_view.update_actors();
        draw_frames();
        if (t == Target::SEATED_GUEST) {
            const Actor* body = BaseView::actors ? BaseView::actors->get(unit->actor_id) : nullptr;
            if (!body) return nullptr;
            *point = body->get_position();
            point->z += kSeatedChest;
            return unit;
        }
        // A standing person's feet are at the middle of its cell.
        const D3DVECTOR chest{float(unit->pos_x + 16), float(unit->pos_y + 16), float(unit->pos_z) + kStandingChest};
        D3DXVec3TransformCoord(point, &chest, &floor->transform);
        return unit;
    }
    void click_at(i32 x, i32 y, i32 clicks) {
        input->press(0, x, y, clicks);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }

    Firm* firm = nullptr;
    Floor* floor = nullptr;
    WidgetInput* input = nullptr;
    u8 saved_flags[OBJECT_KIND_COUNT] = {};
};

TEST_F(CustomerPickGlTest, ADoubleClickOnAPersonOpensItsPanelAndASingleClickSelectsTheRoom) {
    if (!on_gl) GTEST_SKIP();
    const struct {
        Target target;
        const char* name;
        Opens opens;
    } kCases[] = {
        // The bare floor first: the walking guest comes to stand there.
        {Target::BARE_FLOOR, "bare_floor", Opens::NOTHING},
        {Target::SEATED_GUEST, "seated_guest", Opens::CUSTOMER_PAGE},
        {Target::WALKING_GUEST, "walking_guest", Opens::CUSTOMER_PAGE},
        {Target::SERVER, "server", Opens::STAFF_PAGE},
        {Target::CHEF, "chef", Opens::CHEF_PAGE},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        D3DVECTOR point{};
        Unit* unit = place(c.target, &point);
        if (c.target != Target::BARE_FLOOR) {
            ASSERT_NE(unit, nullptr);
        }
        // A view down onto the floor with the point in its middle.
        aim_city_camera(point, 600, kPitch);
        draw_frames();
        read_back_buffer(width, height, std::string("customer_pick_") + c.name);
        i32 x = 0, y = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&point, &x, &y, &depth));
        Object* under = city_view.pick_owner(x, y);
        if (unit) {
            ASSERT_NE(under, nullptr);
            EXPECT_TRUE(under == unit || under->kind == OWNER_UNIT_HEAD)
                << "the person shows there, kind " << under->kind;
        }
        // A single click opens no panel and selects the room under it.
        close_panels();
        city_view.select_room(0);
        click_at(x, y, 1);
        EXPECT_EQ(customer_panel.open, 0);
        EXPECT_EQ(chef_panel.shown, 0);
        EXPECT_NE(city_view.room_id, 0) << "the room the point lies in";

        for (i16 speed : {i16(0), i16(1)}) {
            SCOPED_TRACE(speed ? "running" : "paused");
            sys.speed = speed;
            close_panels();
            click_at(x, y, 2);
            EXPECT_FALSE(item_detail_panel.visible) << "no item's panel";
            EXPECT_EQ(customer_panel.open, c.opens == Opens::CUSTOMER_PAGE ? 1 : 0);
            EXPECT_EQ(chef_panel.shown != 0, c.opens == Opens::STAFF_PAGE || c.opens == Opens::CHEF_PAGE);
            switch (c.opens) {
            case Opens::CUSTOMER_PAGE:
                EXPECT_EQ(customer_panel.selected_customer, unit->id);
                EXPECT_EQ(customer_panel.page, CustomerInfoPanel::CUSTOMER_PAGE);
                break;
            case Opens::STAFF_PAGE:
                EXPECT_EQ(chef_panel.page, ChefInfoPanel::STAFF_PAGE);
                EXPECT_EQ(chef_panel.staff_unit_id, unit->id);
                break;
            case Opens::CHEF_PAGE:
                EXPECT_EQ(chef_panel.page, ChefInfoPanel::CHEF_PAGE);
                EXPECT_EQ(chef_panel.chef_unit_id, unit->id);
                break;
            case Opens::NOTHING: break;
            }
        }
        close_panels();
    }
}

// The pick takes the nearest thing on the ray, a wall or its top against a
// person: a guest standing two cells before the wall between the dining
// room and the kitchen, seen with the wall right behind its head, is picked
// at every point of its head; a guest two cells behind that wall, which the
// wall and its top hide from the view, gives way to the wall, which lies
// nearer on the ray.
TEST_F(CustomerPickGlTest, APersonsHeadBeforeAWallIsPickedAndAWallBeforeAPersonWins) {
    if (!on_gl) GTEST_SKIP();
    const i32 wall_y = floor->height / 2;  // the kitchen's top wall
    struct Case {
        const char* name;
        i32 row;  // the guest's first row of its two
        float pitch;
        bool picked;
    };
    const Case cases[] = {
        {"before_the_wall_low", wall_y - 2, 0.9f, true},
        {"before_the_wall", wall_y - 2, 1.2f, true},
        {"behind_the_wall", wall_y + 1, 1.2f, false},
    };
    i32 column = floor->width / 4 + 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        column += 3;  // each guest on cells of its own
        Unit* guest = unit_array.get(floor->add_unit(UNIT_CUSTOMER, column, c.row, nullptr, 0, 0, 0));
        ASSERT_NE(guest, nullptr);
        city_view.update_actors();
        draw_frames();
        const Actor* head = BaseView::actors->get(guest->head.actor);
        ASSERT_NE(head, nullptr);
        float sphere[4];
        head->get_world_point(sphere, true);
        aim_city_camera({sphere[0], sphere[1], sphere[2]}, 600, c.pitch);
        draw_frames();
        read_back_buffer(width, height, std::string("customer_pick_head_") + c.name);
        head->get_world_point(sphere, true);
        const D3DVECTOR centre{sphere[0], sphere[1], sphere[2]};
        i32 x = 0, y = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&centre, &x, &y, &depth));
        CameraParams camera;
        city_view.view->get_camera(&camera);
        CameraEyeTarget seen;
        seen.from_params(camera);
        const D3DVECTOR eye = seen.eye;
        const auto distance = [&eye](const D3DVECTOR& p) {
            return std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) +
                             (p.z - eye.z) * (p.z - eye.z));
        };
        // The head's middle and the rows above it, up its face to its top.
        for (const i32 up : {0, 3, 6}) {
            Object* under = city_view.pick_owner(x, y - up);
            const bool person = under && (under == guest || under == &guest->head);
            EXPECT_EQ(person, c.picked) << up << " rows above the head's middle";
            if (person) continue;
            D3DVECTOR hit{};
            ASSERT_NE(city_view.pick_model(x, y - up, &hit, ~0u, ~0u), nullptr);
            EXPECT_LT(distance(hit), distance(centre) - sphere[3]) << "what was picked lies before the head";
        }
    }
}

}  // namespace
