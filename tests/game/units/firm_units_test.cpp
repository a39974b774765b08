// The people inside a firm as the firm's tick drives them: every unit a
// tick while the interior is shown, a share of all live units otherwise,
// departed units taken out; and what opening and closing do with them: the
// staff wait on the layout floor while the firm is closed and go to their
// posts when it opens, the guests leave at the close; and the firm's ratings
// read from its staff.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/business/firm_array.h"
#include "game/business/firm_constants.h"
#include "game/interior/room.h"
#include "game/res/id_list.h"
#include "game/res/staff_res.h"
#include "game/units/unit_server.h"
#include "tests/game/units/customer_fixture.h"

namespace {

class FirmUnitsTest : public CustomerFixture {
protected:
    // A member of staff of the type standing at the cell, hired by the firm.
    Unit* hire(i16 type, i16 x, i16 y) {
        Unit* unit = unit_array.get(floor()->add_unit(type, x, y, nullptr, 0, 0, 0));
        if (unit) unit->update_room();
        return unit;
    }
    // Units in the array that are no one's: they only count as live.
    static void crowd(i32 n) {
        for (i32 i = 0; i < n; ++i) unit_array.add_unit(UNIT_PLAYER);
    }
    static bool stepped(const Unit* unit) { return unit->task.id != 0; }
    Room* room(i16 id) const { return room_array.get(id); }
};

TEST_F(FirmUnitsTest, TheTickStepsEveryUnitWhileShownAndAShareOfAllLiveUnitsOtherwise) {
    Unit* chefs[3];
    for (i32 i = 0; i < 3; ++i) chefs[i] = hire(UNIT_CHEF, i16(4 + 3 * i), 16);
    for (Unit* c : chefs) ASSERT_NE(c, nullptr);

    // Quota processing: 3 of 1000 live units earn a share of 0.15 units a
    // tick, so one unit a tick, from a cursor that goes round.
    crowd(1000 - unit_array.live_count());
    firm->process_mode = FIRM_PROCESS_QUOTA;
    firm->unit_cursor = 1;
    for (i32 tick = 1; tick <= 3; ++tick) {
        firm->process(false);
        i32 n = 0;
        for (Unit* c : chefs) n += stepped(c);
        EXPECT_EQ(n, tick) << "one more unit each tick";
        EXPECT_EQ(i32(firm->unit_quota), 1);
    }

    // Shown: all of them every tick.
    for (Unit* c : chefs) c->task.clear();
    firm->set_interior_shown(true);
    firm->process(false);
    for (Unit* c : chefs) EXPECT_TRUE(stepped(c));

    // A closed firm steps no one.
    for (Unit* c : chefs) c->task.clear();
    firm->open_state = FIRM_CLOSED;
    firm->process_units();
    for (Unit* c : chefs) EXPECT_FALSE(stepped(c));
}

// A server who only walks where it is sent.
class SentServer : public UnitServer {
public:
    void start_default_task() override {}
};

TEST_F(FirmUnitsTest, AboveSpeedOneAWalkerCatchesUpTheWholeTicksMovement) {
    firm->set_interior_shown(true);
    // A strip of open floor 12 cells long to walk along.
    i32 sx = -1, sy = -1;
    for (i32 y = 1; sy < 0 && y + 1 < floor()->height; ++y)
        for (i32 x = 1; sy < 0 && x + 11 < floor()->width; ++x)
            if (floor()->is_area_open(x, y, x + 11, y + 1, false)) sx = x, sy = y;
    ASSERT_GE(sy, 0) << "room to walk";
    // The movement of one 250 ms tick at 64 units a second, times the speed:
    // at speed 1 one step of at most 15; at speed 4 all 64, in slices of 15.
    // A server of the highest skill walks at 128 units a second, and keeps
    // that pace in the slices: 64 at speed 2, in steps of at most 15.
    const i32 skilled = staff_res.append();
    staff_res.get(skilled)->skill = 100;
    struct Case {
        i16 speed;
        i16 type;
        float moved;
        u8 under_way;
    } cases[] = {
        {1, UNIT_PLAYER, 15.0f, 0}, {4, UNIT_PLAYER, 64.0f, 1}, {1, UNIT_SERVER, 15.0f, 0}, {2, UNIT_SERVER, 64.0f, 1}};
    for (const Case& c : cases) {
        sys.speed = c.speed;
        Unit* walker = nullptr;
        if (c.type == UNIT_SERVER) {
            SentServer* server = mem_new<SentServer>();
            walker = server;
            walker->id = u16(unit_array.units.add(&walker));
            walker->unit_type = UNIT_SERVER;
            floor()->attach_unit(i16(walker->id), true);
            walker->init(UNIT_SERVER, i16(floor()->id), i16(sx), i16(sy), UnitAppearance{}, 0, 0, 0);
            server->staff_id = i16(skilled);
            walker->update_room();
        } else {
            walker = hire(c.type, i16(sx), i16(sy));
        }
        ASSERT_NE(walker, nullptr);
        ASSERT_EQ(walker->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(sx + 10), i16(sy), 0)), ORDER_TAKEN);
        // Measured over the tick after the one it set off in.
        const float standing = walker->pos_x;
        for (i32 tick = 0; tick < 3 && walker->pos_x == standing; ++tick) firm->process_units();
        const float start = walker->pos_x;
        firm->process_units();
        EXPECT_FLOAT_EQ(walker->pos_x - start, c.moved) << "speed " << c.speed << ", type " << c.type;
        EXPECT_EQ(walker->extra_step, c.under_way) << "speed " << c.speed << ", type " << c.type;
        // The slice that arrives asks for no more.
        for (i32 tick = 0; tick < 20 && walker->order.id == ORDER_MOVE; ++tick) firm->process_units();
        EXPECT_EQ(walker->pos_x, float(sx + 10) * 16) << "speed " << c.speed << ", type " << c.type;
        EXPECT_EQ(walker->extra_step, 0) << "speed " << c.speed << ", type " << c.type;
        for (i32 i = floor()->units.count; i >= 1; --i)
            if (floor()->get_unit(i) == walker) floor()->remove_unit(i);
    }
    staff_res.free();
    sys.speed = 1;
}

TEST_F(FirmUnitsTest, AUnitThatWentIsTakenOutOfItsFloorAndFirm) {
    const std::vector<UnitCustomer*> party = add_party(2);
    const i16 gone = i16(party[0]->id), stays = i16(party[1]->id);
    const i32 before = firm->unit_count();
    party[0]->flags |= Unit::FLAG_REMOVED;
    firm->process_mode = FIRM_PROCESS_ALL;
    firm->process_units();
    EXPECT_EQ(unit_array.get(gone), nullptr);
    EXPECT_NE(unit_array.get(stays), nullptr);
    EXPECT_EQ(firm->unit_count(), before - 1);
    EXPECT_EQ(i32(firm->customer_count), 1);
    EXPECT_EQ(firm_array.catch_up.count, 0) << "the catch-up list is emptied after each firm";
}

TEST_F(FirmUnitsTest, StaffWaitOnTheLayoutFloorWhileClosedAndGoToTheirPostsAtOpening) {
    Floor* layout = firm->get_layout_floor();
    ASSERT_NE(layout, nullptr);
    // A chef that wandered into the dining room, and a guest at lunch.
    Unit* chef = hire(UNIT_CHEF, 8, 8);
    ASSERT_NE(chef, nullptr);
    ASSERT_EQ(chef->room_id, dining_id);
    UnitCustomer* guest = add_customer(0);
    ASSERT_NE(guest, nullptr);
    EXPECT_FALSE(floor()->can_remove_room(room(dining_id))) << "people stand in it";

    firm->close();
    EXPECT_EQ(i32(firm->open_state), FIRM_CLOSED);
    EXPECT_TRUE(guest->is_removed()) << "the guest leaves";
    EXPECT_EQ(chef->floor_id, layout->id) << "the staff wait on the layout floor";
    EXPECT_EQ(firm->unit_count(), 2) << "and still belong to the firm";
    firm->process_units();
    EXPECT_EQ(firm->unit_count(), 1) << "the departed guest is taken out even while closed";
    EXPECT_EQ(i32(firm->customer_count), 0);
    EXPECT_TRUE(floor()->can_remove_room(room(dining_id))) << "no one stands in it now";

    // Whoever is hired while the firm is closed joins the others there.
    Unit* receptionist = hire(UNIT_RECEPT, 10, 6);
    ASSERT_NE(receptionist, nullptr);
    EXPECT_EQ(receptionist->floor_id, layout->id);

    firm->open();
    EXPECT_EQ(chef->floor_id, floor()->id);
    EXPECT_EQ(floor()->get_room_at(chef->cell_x(), chef->cell_y()), kitchen_id) << "the chef goes to the kitchen";
    EXPECT_EQ(receptionist->floor_id, floor()->id);
    EXPECT_EQ(messages(14), 0) << "a receptionist is on the staff";
    firm->close();
    layout->remove_unit(id_list_find(layout->units, i16(receptionist->id)));
    firm->open();
    EXPECT_EQ(messages(14), 1) << "no receptionist";
}

TEST_F(FirmUnitsTest, TheServiceRatingAndChefReputationReadTheStaffSkillsAndReputations) {
    const FirmRatingConstants saved = firm_constants;
    firm_constants.server_weight = 2;
    firm_constants.captain_weight = 1;
    firm_constants.receptionist_weight = 1;
    firm_constants.chef_second = 0.5f;
    firm_constants.chef_third = 0.25f;
    firm_constants.chef_divisor = 2.0f;
    struct Hire {
        i16 type;
        float skill;
        u8 reputation;
    } hires[] = {
        {UNIT_SERVER, 80, 100},  // the servers' skills average 60; a server's reputation is no chef's
        {UNIT_SERVER, 40, 0},   {UNIT_CAPTAIN, 40, 0},
        {UNIT_RECEPT, 60, 0},   {UNIT_CHEF, 100, 90},  // a chef's skill is no service
        {UNIT_CHEF, 10, 30},
    };
    i16 x = 4;
    for (const Hire& h : hires) {
        Unit* unit = hire(h.type, x, 16);
        UnitStaff* staff = unit ? unit->as_staff() : nullptr;
        ASSERT_NE(staff, nullptr) << "type " << h.type;
        staff->skill = h.skill;
        staff->reputation = h.reputation;
        x = i16(x + 3);
    }
    // Weights 2, 1 and 1 of 4: 60 x 0.5 + 40 x 0.25 + 60 x 0.25.
    firm->update_staff_rating();
    EXPECT_FLOAT_EQ(firm->service_rating, 55.0f);
    // The two best chefs' reputations, the second at half: (90 + 15) / 2.
    firm->calc_chef_reputation();
    EXPECT_FLOAT_EQ(firm->chef_reputation_target, 52.5f);
    firm_constants = saved;
}

// The ratings walk the firm's kept staff list, not every unit: it must give
// the staff the walk over every unit would, in its order, after every way a
// unit joins or leaves the firm.
TEST_F(FirmUnitsTest, TheStaffListGivesTheUnitListsStaffInItsOrderThroughEveryChange) {
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(staff_by_list(*firm), staff_by_scan(*firm));
    };
    Unit* chef = hire(UNIT_CHEF, 4, 16);
    const std::vector<UnitCustomer*> party = add_party(3);
    Unit* server = hire(UNIT_SERVER, 7, 16);
    Unit* captain = hire(UNIT_CAPTAIN, 10, 16);
    add_party(2);
    Unit* receptionist = hire(UNIT_RECEPT, 13, 16);
    ASSERT_TRUE(chef && server && captain && receptionist && party.size() == 3);
    ASSERT_EQ(firm->unit_count(), 9);
    EXPECT_EQ(staff_by_list(*firm), (std::vector<i32>{receptionist->id, captain->id, server->id, chef->id}));

    // An id listed before a staff member came to it is listed twice once it
    // is hired; and the list built before that must learn of it.
    const i16 next = i16(unit_array.size() + 1);
    firm->add_unit_id(next, true);
    Unit* porter = hire(UNIT_PORTER, 4, 18);
    ASSERT_NE(porter, nullptr);
    ASSERT_EQ(porter->id, u16(next));
    check("an id listed before its unit came");
    const std::vector<i32> twice = staff_by_list(*firm);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), i32(next)), 2);
    firm->remove_unit_id(next, true);
    check("one of the two entries taken off");

    auto leave = [&](const Unit* unit) { floor()->remove_unit(id_list_find(floor()->units, i16(unit->id))); };
    leave(party[1]);
    check("a guest in the middle left");
    leave(server);
    check("a staff member in the middle left");
    leave(receptionist);
    check("the last staff member left");
    EXPECT_EQ(staff_by_list(*firm), (std::vector<i32>{porter->id, captain->id, chef->id}));

    // Some callers name a guest staff, or a staff member a guest: the unit
    // decides.
    firm->add_unit_id(i16(party[0]->id), true);
    Unit* cook = unit_array.get(unit_array.add_unit(UNIT_CHEF));
    ASSERT_NE(cook, nullptr);
    firm->add_unit_id(i16(cook->id), false);
    check("listed under the other kind");
    firm->remove_unit_id(i16(party[0]->id), true);
    firm->remove_unit_id(i16(cook->id), false);
    check("and taken off again");

    firm->reseat_units();
    check("the list set in type order");

    // A move to another storey lists the unit again at the end; a move to
    // another firm takes it off this one's list and onto the other's.
    Floor* layout = firm->get_layout_floor();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(chef->move_to_floor(i16(layout->id), -1, -1));
    check("the chef went to the layout floor");
    EXPECT_EQ(staff_by_list(*firm).front(), i32(chef->id));
    FirmSettings settings;
    settings.storeys = settings.storeys_above = 1;
    settings.group_id = kPlayer;
    settings.name = "Next Door";
    Occupier* next_door =
        occupier_array.get_occupier(occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, settings));
    Firm* other = next_door ? next_door->as_firm() : nullptr;
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->get_floor(1), nullptr);
    ASSERT_TRUE(captain->move_to_floor(i16(other->get_floor_id(1)), -1, -1));
    check("the captain went to another firm");
    EXPECT_EQ(staff_by_list(*other), staff_by_scan(*other));
    EXPECT_EQ(staff_by_list(*other), std::vector<i32>{i32(captain->id)});
    const std::vector<i32> left = staff_by_list(*firm);
    EXPECT_EQ(std::count(left.begin(), left.end(), i32(captain->id)), 0);

    // A staff member gone from the array without leaving the list is passed
    // over by both.
    unit_array.del_unit(i16(porter->id));
    check("a listed staff member's unit is gone");
}

}  // namespace
