// What seated guests do with their table place in the furnished restaurant:
// an eater lifts the cutlery it holds off the place and lays it again when
// the meal loop is over; a talker turns to a partner at a corner of the
// table; a server's clearing ends at once without a chair to clear. The
// handlers are driven action by action, as the order engine calls them when
// an action completes.
#include <gtest/gtest.h>

#include <vector>

#include "game/interior/item.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_order.h"
#include "game/units/unit_server.h"
#include "tests/game/units/customer_fixture.h"

namespace {

constexpr i16 kFork = SEAT_TYPE_FORK, kKnife = SEAT_TYPE_KNIFE, kSpoon = 136;

class TableMannersTest : public CustomerFixture {
protected:
    // A guest seated on chair c of the first table, its place laid.
    UnitCustomer* seat(i32 c) {
        UnitCustomer* guest = add_party(1)[0];
        ItemDiningChair* ch = chair(0, c);
        guest->flags = u8(guest->flags | Unit::FLAG_SEATED);
        guest->target_items[Unit::kUseItem] = ch->id;
        ch->customer = i16(guest->id);
        ch->reset_table(true);
        return guest;
    }
    static bool on_place(const ItemDiningChair* ch, i16 type) { return ch->get_table_item(type) != nullptr; }
};

// Each manner lifts what it eats with while it eats and lays it again when
// its loop is over; what the setting does not lay stays off the place.
TEST_F(TableMannersTest, AnEaterLiftsItsCutleryWhileItEatsAndLaysItAgainAfter) {
    const struct {
        i32 order;
        i32 lift_action;  // the first action, on whose end the cutlery is taken
        i32 lay_action;   // the action on whose end it goes back
        std::vector<i16> lifted;
        std::vector<i16> kept;
    } cases[] = {
        {ORDER_SIT_EAT_KNIFEFORK, 72, 73, {kKnife, kFork}, {}},
        {ORDER_SIT_EAT_FORK, 72, 78, {kFork}, {kKnife}},
        {ORDER_SIT_EAT_SOUP, 72, 83, {}, {kKnife, kFork}},  // a French setting lays no spoon
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        UnitCustomer* guest = seat(0);
        ItemDiningChair* ch = chair(0, 0);
        for (i16 type : c.lifted) ASSERT_TRUE(on_place(ch, type)) << type << " laid before the meal";
        guest->order = UnitOrder::set(c.order, 0, 0, 0, 5);
        guest->set_action(UnitAction::set(c.lift_action, 0, 0, 0), 0);
        const auto process = [&] {
            if (c.order == ORDER_SIT_EAT_KNIFEFORK) return guest->order_sit_eat_knifefork_process();
            if (c.order == ORDER_SIT_EAT_FORK) return guest->order_sit_eat_fork_process();
            return guest->order_sit_eat_soup_process();
        };
        process();
        for (i16 type : c.lifted) EXPECT_FALSE(on_place(ch, type)) << type << " held, not on the table";
        for (i16 type : c.kept) EXPECT_TRUE(on_place(ch, type)) << type << " not used: stays";
        EXPECT_FALSE(on_place(ch, kSpoon));
        guest->set_action(UnitAction::set(c.lay_action, 0, 0, 0), 0);
        process();
        for (i16 type : c.lifted) EXPECT_TRUE(on_place(ch, type)) << type << " laid again";
        EXPECT_FALSE(on_place(ch, kSpoon)) << "nothing the setting lacks is laid";
        ch->customer = 0;
        unit_array.clear();
    }
}

// Talkers across the table play the plain talk; one whose partner sits at a
// corner turns to it with the corner's side animations.
TEST_F(TableMannersTest, ATalkerTurnsToAPartnerAtACorner) {
    UnitCustomer* talker = seat(0);
    const ItemDiningChair* own = chair(0, 0);
    std::vector<UnitCustomer*> others;
    for (i32 c = 1; c < kChairsPerTable; ++c) others.push_back(seat(c));
    i32 checked = 0;
    for (UnitCustomer* partner : others) {
        const ItemDiningChair* theirs = partner->seat_chair();
        ASSERT_NE(theirs, nullptr);
        const i32 offset = own->is_opposite(*theirs) ? 0 : own->is_corner_next(*theirs) ? 6 : 12;
        for (i32 order : {ORDER_SIT_TALK1, ORDER_SIT_TALK2}) {
            talker->partner = i16(partner->id);
            talker->order = UnitOrder::set(order, 0, 0, 0, 2);
            ItemPlacement placement{};
            talker->order_sit_talk_start(placement);
            EXPECT_EQ(talker->action.id, (order == ORDER_SIT_TALK1 ? 95 : 98) + offset) << partner->id;
        }
        checked |= 1 << (offset / 6);
    }
    EXPECT_EQ(checked, 7) << "the table has a chair across and one at each corner";
    // No partner: face to face.
    talker->partner = 0;
    talker->order = UnitOrder::set(ORDER_SIT_TALK2, 0, 0, 0, 2);
    ItemPlacement placement{};
    talker->order_sit_talk_start(placement);
    EXPECT_EQ(talker->action.id, 98);
}

// A server's clearing actions end at once when there is no chair to clear:
// none, another kind of item, or one being taken away; at a chair, and for
// anyone but a server, they last their clip.
TEST_F(TableMannersTest, AServersClearingEndsAtOnceWithoutAChairToClear) {
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 9, 11);
    UnitCaptain* captain = hire<UnitCaptain>(UNIT_CAPTAIN, 10, 11);
    ItemDiningChair* ch = chair(0, 2);
    const struct {
        Unit* unit;
        i32 work_item;
        bool removing;
        i32 done;
    } cases[] = {
        {server, 0, false, 1},      {server, table(0)->id, false, 1}, {server, ch->id, true, 1},
        {server, ch->id, false, 0}, {captain, 0, false, 0},           {captain, ch->id, true, 0},
    };
    for (const auto& c : cases) {
        for (i32 action : {184, 185}) {
            SCOPED_TRACE(testing::Message()
                         << c.unit->unit_type << " " << c.work_item << " " << c.removing << " " << action);
            ch->flags = u8(c.removing ? ch->flags | Item::FLAG_REMOVING : ch->flags & ~Item::FLAG_REMOVING);
            c.unit->target_items[Unit::kWorkItem] = c.work_item;
            c.unit->set_action(UnitAction::set(action, 0, 0, 0), 0);
            EXPECT_EQ(c.unit->step_action(), c.done);
        }
    }
    ch->flags = u8(ch->flags & ~Item::FLAG_REMOVING);
}

}  // namespace
