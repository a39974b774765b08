// The cooking orders' chains of actions, played at a stove by a unit that
// is no chef: every completed action leads to the chain's next one, props
// come and go with it, and the item plays its animations.
#include <gtest/gtest.h>

#include <vector>

#include "game/res/staff_tuning.h"
#include "game/units/unit_chef.h"
#include "tests/game/units/unit_fixture.h"

namespace {

constexpr i16 kCookKitchenClass = 3;
constexpr i16 kCookStoveType = 20;

class CookingChainTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        floor = plain_floor(16, 16);
        for (i16 type : {80, 75, 96, 85, 86, 108, 109}) define({kCookKitchenClass, type, 'G', ITEM_FLAG_HOLDABLE});
        stove = floor->add_item(define({kCookKitchenClass, kCookStoveType}), 0, 8, 8, false, true);
        ASSERT_NE(stove, 0);
        unit = place(UNIT_PLAYER, floor, 8, 6);
    }
    // Plays the order from its start handler, completing each action in
    // turn: the actions in the order they were made current.
    std::vector<i32> play(i32 order, i16 duration, bool facing_item) {
        unit->order = UnitOrder::set(order, stove, 8, 8, duration);
        unit->order_facing.set(64);
        unit->facing.set(facing_item ? 64 : 0);
        ItemPlacement placement{};
        unit->order_cook_start(placement);
        std::vector<i32> seen{unit->action.id};
        for (i32 i = 0; i < 40; ++i) {
            result = unit->order_cook_process();
            seen.push_back(unit->action.id);
            if (result == 1) break;
        }
        return seen;
    }
    i32 shown_props(i32 list) const {
        i32 n = 0;
        for (const UnitProp& p : unit->props[list == 0 ? 1 : 0]) n += p.item != 0 && p.fade > 0;
        return n;
    }
    bool item_animates(i16 animation) const {
        for (const UsedItem& u : unit->used_items)
            if (u.item == stove && u.animation == animation) return true;
        return false;
    }
    Floor* floor = nullptr;
    Unit* unit = nullptr;
    i32 stove = 0;
    i32 result = 0;
};

TEST_F(CookingChainTest, EachOrderPlaysItsChainToTheEnd) {
    struct Case {
        i32 order;
        bool facing_item;
        std::vector<i32> actions;
    };
    const Case cases[] = {
        {25, true, {20, 127, 128, 129, 0}},  // a turn-first order turns even when it faces the item
        {26, true, {130, 131, 132, 133, 0}},
        {26, false, {20, 130, 131, 132, 133, 0}},
        {27, true, {134, 135, 136, 137, 0}},
        {36, true, {20, 162, 163, 0}},
        {37, true, {20, 164, 165, 0}},
        {38, true, {166, 167, 168, 169, 170, 171, 0}},
        {39, true, {172, 173, 174, 175, 176, 0}},
        {101, true, {424, 425, 426, 427, 428, 0}},
        {103, true, {434, 435, 436, 429, 430, 431, 432, 433, 0}},
        {110, true, {463, 464, 465, 463, 464, 0}},  // two passes of the pudding
        {113, true, {166, 167, 168, 169, 170, 171, 0}},
    };
    for (const Case& c : cases) {
        unit->release_all_props(-10, true);
        unit->clear_used_items();
        EXPECT_EQ(play(c.order, 0, c.facing_item), c.actions) << c.order;
        EXPECT_EQ(result, 1) << c.order;
        EXPECT_EQ(unit->cook_pass, 0) << c.order;
    }
}

TEST_F(CookingChainTest, PropsAndItemAnimationsFollowTheChain) {
    // Chopping: the knife is in the right hand from the turn until the
    // timed phase ends.
    unit->order = UnitOrder::set(25, stove, 8, 8, 0);
    unit->order_facing.set(64);
    unit->facing.set(64);
    ItemPlacement placement{};
    unit->order_cook_start(placement);
    EXPECT_EQ(shown_props(0), 0);
    unit->order_cook_process();  // the turn completes
    EXPECT_EQ(+unit->action.id, 127);
    EXPECT_EQ(shown_props(0), 1);
    unit->order_cook_process();  // 127: the wait stamp for the timed phase
    game_clock.minute = 700;
    unit->order_cook_process();
    EXPECT_FLOAT_EQ(unit->wait_stamp, 600);
    EXPECT_EQ(+unit->action.id, 129);
    EXPECT_EQ(shown_props(0), 0) << "fading out";

    // Frying: a pan on the right and a lid on the left, both gone after the
    // timed phase.
    unit->order = UnitOrder::set(26, stove, 8, 8, 0);
    unit->order_cook_start(placement);
    unit->order_cook_process();
    EXPECT_EQ(shown_props(0), 1);
    EXPECT_EQ(shown_props(1), 1);

    // The mixer vibrates from its start to the mixer's stop, across the wait
    // between the two orders.
    unit->release_all_props(-10, true);
    EXPECT_EQ(play(36, 0, true).back(), 0);
    EXPECT_TRUE(item_animates(19)) << "the entry stays when order 36 ends";
    unit->order = UnitOrder::set(37, stove, 8, 8, 0);
    unit->order_cook_start(placement);
    unit->order_cook_process();
    EXPECT_TRUE(item_animates(19));
    unit->order_cook_process();
    EXPECT_FALSE(item_animates(19)) << "order 37 clears it";

    // Baking: the tray goes into the oven with "StoveBakeIn" and out with
    // "StoveBakeOut"; the used-item list is empty when each part ends.
    play(38, 0, true);
    EXPECT_EQ(unit->count_used_items(), 0);
    EXPECT_EQ(shown_props(0) + shown_props(1), 0);
}

TEST_F(CookingChainTest, AnActionOutsideTheChainEndsOnlyTheClosedOrders) {
    for (i32 order : {25, 99, 110}) {
        unit->order = UnitOrder::set(order, stove, 8, 8, 0);
        unit->set_action(UnitAction::set(300, 0, 0, 0), 0);
        EXPECT_EQ(unit->order_cook_process(), 0) << order;
    }
    for (i32 order : {29, 38, 114}) {
        unit->order = UnitOrder::set(order, stove, 8, 8, 0);
        unit->set_action(UnitAction::set(300, 0, 0, 0), 0);
        EXPECT_EQ(unit->order_cook_process(), 1) << order;
    }
}

TEST_F(CookingChainTest, ATimedPhaseLastsItsDurationOrOnePassAtZero) {
    // The chopping's timed phase repeats until more minutes than the order's
    // duration have passed since its stamp and a pass has played.
    for (i16 duration : {0, 5}) {
        unit->order = UnitOrder::set(25, stove, 8, 8, duration);
        unit->wait_stamp = game_clock.minute;
        unit->set_action(UnitAction::set(128, 0, 0, 0), 0);
        EXPECT_EQ(unit->step_action(), 0) << duration;
        advance_tick_clocks(Unit::kDefaultClipMs);
        EXPECT_EQ(unit->step_action(), duration == 0 ? 1 : 0) << "one pass is enough at 0; " << duration;
        game_clock.minute += 6;
        EXPECT_EQ(unit->step_action(), 1) << duration;
    }
}

TEST_F(CookingChainTest, CookingTimesByMethod) {
    StaffTuning saved = staff_tuning;
    staff_tuning.cook_loaded = 1;
    staff_tuning.chop = 2, staff_tuning.fry = 3, staff_tuning.boil = 4, staff_tuning.bake = 5;
    staff_tuning.grill = staff_tuning.micro = staff_tuning.mix = 1;
    struct Case {
        i32 order;
        float minutes;
    };
    const Case cases[] = {{25, 20}, {26, 30}, {27, 40}, {38, 50}, {111, 50}, {113, 50},
                          {101, 0}, {102, 0}, {103, 0}, {105, 0}, {104, 10}, {28, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(cook_method_time(c.order, 10), c.minutes) << c.order;
    staff_tuning = saved;
}

}  // namespace
