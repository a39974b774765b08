// The service orders played from their start handlers, each completed
// action in turn: washing up, the order and the bill at the chair, the
// greeting and the food lift; then the storey task with its stairs.
#include <gtest/gtest.h>

#include <vector>

#include "game/business/firm.h"
#include "game/interior/item_doors.h"
#include "tests/game/units/unit_fixture.h"

namespace {

constexpr i16 kKitchenClass = 3;
// This one item is the target of every order in these tests, including the chair and food lift
// orders.
constexpr i16 kOrderSinkType = 21;

// Keeps one unit and one sink for a whole test, so orders played in turn share the unit's action,
// props and used items. Tests that count props or used items clear them first.
class ServiceOrderTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        floor = plain_floor(16, 16);
        // Types 137 and 138 are the plate and the sponge that the washing test looks for in the
        // unit's hands.
        for (i16 type : {137, 138, 92, 95, 100, 113, 81}) define({kKitchenClass, type, 'G', ITEM_FLAG_HOLDABLE});
        sink = floor->add_item(define({kKitchenClass, kOrderSinkType}), 0, 8, 8, false, true);
        ASSERT_NE(sink, 0);
        unit = place(UNIT_PLAYER, floor, 8, 6);
    }
    // The actions made current from the start handler to the end; `result`
    // is the last process result.
    std::vector<i32> play(i32 order, i16 param) {
        unit->order = UnitOrder::set(order, sink, 8, 8, param);
        unit->target_items[Unit::kWorkItem] = sink;
        // The facing wanted (64) differs from the current one (0), so orders that turn to their
        // target open with action 20. Both are reset on each call because the previous order may
        // have left the unit turned.
        unit->order_facing.set(64);
        unit->facing.set(0);
        ItemPlacement placement{};
        unit->call_order_start(order, placement);
        std::vector<i32> seen{unit->action.id};
        // The cap makes an order that never finishes fail its test instead of hanging it. The
        // longest list expected here needs 15 process calls.
        for (i32 i = 0; i < 60; ++i) {
            result = unit->call_order_process(order);
            // The id is read after the process call, so the last entry is the action the order
            // leaves behind, 0 or 32 in the cases below.
            seen.push_back(unit->action.id);
            if (result == 1) break;
        }
        return seen;
    }
    i32 shown_props() const {
        i32 n = 0;
        // A prop that has an item but no positive fade is not counted as shown.
        for (const auto& list : unit->props)
            for (const UnitProp& p : list) n += p.item != 0 && p.fade > 0;
        return n;
    }
    Floor* floor = nullptr;
    Unit* unit = nullptr;
    i32 sink = 0;
    i32 result = 0;
};

TEST_F(ServiceOrderTest, EachOrderPlaysItsActionsToTheEnd) {
    using A = std::vector<i32>;
    struct Case {
        i32 order;
        i16 param;
        A actions;
    };
    const A wash = {201, 202, 203, 204};
    A three_dishes = {20, 200};
    // With the opening pair and the closing pair this gives 2 + 3 * 4 + 2 = 16 entries: the four
    // washing actions repeat per dish, while 200 and 205 play once.
    for (i32 i = 0; i < 3; ++i) three_dishes.insert(three_dishes.end(), wash.begin(), wash.end());
    three_dishes.insert(three_dishes.end(), {205, 0});
    const Case cases[] = {
        {48, 3, three_dishes},
        {48, 1, {20, 200, 201, 202, 203, 204, 205, 0}},
        {48, 0, {20, 200, 201, 202, 203, 204, 205, 0}},  // the cycle plays once
        {49, 1, {20, 206, 207, 208, 0}},
        {49, 2, {20, 206, 207, 208, 20, 206, 207, 208, 0}},  // the dishwasher turns again before the second
        {51, 0, {209, 210, 211, 212, 213, 32}},
        {52, 0, {20, 219, 220, 221, 222, 0}},
        {53, 0, {216, 217, 218, 32}},
        {54, 0, {20, 223, 0}},
        {55, 0, {20, 224, 0}},
        {56, 0, {20, 225, 226, 227, 0}},
        {57, 0, {20, 228, 229, 230, 0}},
    };
    for (const Case& c : cases) {
        unit->release_all_props(-10, true);
        EXPECT_EQ(play(c.order, c.param), c.actions) << c.order << " with " << c.param;
        // Tells an order that ended by itself from one that stopped at the cap in play.
        EXPECT_EQ(result, 1) << c.order;
        EXPECT_EQ(shown_props(), 0) << c.order << " leaves the hands empty";
    }
    // Taking the order plays one of two variants, four times in five the second.
    i32 second = 0;
    for (i32 i = 0; i < 50; ++i) {
        unit->order = UnitOrder::set(50, sink, 8, 8, 64);
        ItemPlacement placement{};
        // Started once here so that the turn's parameter can be read before any process call
        // replaces the action; play then starts the order afresh.
        unit->call_order_start(50, placement);
        EXPECT_EQ(i32(unit->action.param), 64) << "the take order turns to the facing given as its parameter";
        const A seen = play(50, 64);
        // Must stop the test on failure, since seen[1] is read below.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen.front(), 20);
        EXPECT_EQ(seen.back(), 0);
        second += seen[1] == 215;
        EXPECT_TRUE(seen[1] == 214 || seen[1] == 215);
    }
    // Four in five of 50 runs is 40 on average. The bounds accept 31 to 49, so at least one run
    // must play the first variant, 214.
    EXPECT_GT(second, 30);
    EXPECT_LT(second, 50);
}

TEST_F(ServiceOrderTest, AnActionTheOrderDoesNotKnowEndsIt) {
    for (i32 order = 48; order <= 57; ++order) {
        unit->order = UnitOrder::set(order, sink, 8, 8, 2);
        // Set directly, without the start handler, so the process call meets an action outside the
        // order's own sequence. The parameter 2 leaves repeats to play in orders 48 and 49, yet
        // they must end at once.
        unit->set_action(UnitAction::set(ACTION_SIT_WAIT, 0, 0, 0), 0);
        EXPECT_EQ(unit->call_order_process(order), 1) << order;
    }
}

TEST_F(ServiceOrderTest, WashingShowsTheSpongeAndThePlateAndTheDishwasherRuns) {
    unit->order = UnitOrder::set(48, sink, 8, 8, 1);
    ItemPlacement placement{};
    unit->call_order_start(48, placement);
    // The first process call moves from 20 to 200 and the second from 200 to 201, so the next call
    // is the one that completes 201.
    for (i32 action : {20, 200}) {
        ASSERT_EQ(unit->action.id, action);
        unit->call_order_process(48);
    }
    unit->call_order_process(48);  // 201: the sponge in the left hand
    i32 item = 0;
    char hand = 0;
    EXPECT_TRUE(unit->find_prop(138, &item, &hand));
    EXPECT_EQ(hand, 'l');
    // The sponge's type comes second, so a match must not depend on the first entry alone.
    const i32 sponge_or_other[] = {999, 138}, plate[] = {137};
    EXPECT_TRUE(unit->holds_prop_of_types(sponge_or_other, 2));
    EXPECT_FALSE(unit->holds_prop_of_types(plate, 1));
    unit->call_order_process(48);  // 202: the plate in the right hand, the sponge gone
    EXPECT_FALSE(unit->find_prop(138, &item, &hand));
    EXPECT_TRUE(unit->find_prop(137, &item, &hand));
    EXPECT_TRUE(unit->holds_prop_of_types(plate, 1));
    EXPECT_FALSE(unit->holds_prop_of_types(sponge_or_other, 2));

    unit->target_items[Unit::kWorkItem] = sink;
    unit->order = UnitOrder::set(49, sink, 8, 8, 1);
    unit->call_order_start(49, placement);
    unit->call_order_process(49);
    ASSERT_EQ(unit->count_used_items(), 1);
    // Used items are numbered from 1.
    EXPECT_EQ(unit->get_used_item(1)->animation, 26);
}

TEST_F(ServiceOrderTest, TheLiftPlaysItsOwnAnimationOnTheGroundStorey) {
    for (i16 level : {1, 2}) {
        floor->level = level;
        for (i32 order : {56, 57}) {
            // Without this, the item used by the previous order could be counted in the check for
            // exactly one.
            unit->clear_used_items();
            unit->order = UnitOrder::set(order, sink, 8, 8, 0);
            ItemPlacement placement{};
            unit->call_order_start(order, placement);
            unit->call_order_process(order);
            ASSERT_EQ(unit->count_used_items(), 1);
            // On level 1 order 56 expects 13 and order 57 expects 14; on level 2 they expect 15
            // and 16.
            const i16 expected = order == 56 ? (level == 1 ? 13 : 15) : (level == 1 ? 14 : 16);
            EXPECT_EQ(unit->get_used_item(1)->animation, expected) << order << " on level " << level;
        }
    }
}

}  // namespace
