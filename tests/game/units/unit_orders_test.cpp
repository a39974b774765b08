// The order engine (acceptance, pending orders, the seated stand-up, the
// action rules) and the order families: eating, ORDER_TEMP, the story
// talks, stairs, held props and clips.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "game/interior/item_doors.h"
#include "game/res/anim_sequence.h"
#include "tests/game/units/unit_fixture.h"

namespace {

using Actions = std::vector<i32>;

// A class the item factory makes plain items of.
constexpr i16 kPlainClass = 2;

// Gives the tests a customer at cell (4, 4) of an open 16 by 16 floor. Many of them write the
// order and action fields directly to start from an exact state, and then go through issue_order
// or a tick for the step under test.
class UnitOrderTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        floor = plain_floor(16, 16);
        unit = place(UNIT_CUSTOMER, floor, 4, 4);
    }
    // The unit sits idle on a seat of the kind, as a finished sit order leaves it.
    void seat(u8 kind) {
        // The seated and standing flags change together, and the seat kind is set with them,
        // because standing up is chosen by that kind. No chair item is involved: the order's item
        // is 0, so a test that needs a real chair has to supply it.
        unit->flags = u8((unit->flags | Unit::FLAG_SEATED) & ~Unit::FLAG_STANDING);
        unit->seat_kind = kind;
        unit->order = UnitOrder::set(ORDER_SIT_IDLE, 0, 0, 0, 0);
        unit->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
    }
    Floor* floor = nullptr;
    Unit* unit = nullptr;
};

TEST_F(UnitOrderTest, AnOrderWhileEatingWaitsForTheEndOfTheMeal) {
    for (i32 eating : {75, 76, 77}) {
        seat(Unit::SEAT_FRONT);
        // The last value is the order's param, here ten minutes of eating. Cutting it to 0 is how
        // a waiting order shortens the meal without breaking off the animation.
        unit->order = UnitOrder::set(ORDER_SIT_EAT_FORK, 0, 0, 0, 10);
        unit->set_action(UnitAction::set(eating, 0, 0, 0), 0);
        const UnitOrder talk = UnitOrder::set(ORDER_SIT_TALK1, 0, 0, 0, 3);
        EXPECT_EQ(unit->issue_order(talk), ORDER_PENDING) << eating;
        // The unary plus gives the check a promoted copy of the field, so it compares and prints
        // as a plain number.
        EXPECT_EQ(+unit->order.param, 0) << "the meal's timed action ends at its next check";
        EXPECT_EQ(+unit->action.id, 78) << "the closing animation of the fork sequence";
        EXPECT_EQ(+unit->pending_order.id, ORDER_SIT_TALK1);
    }
    // Once the unit idles in its seat, the pre-step gives the order again.
    unit->order = UnitOrder::set(ORDER_SIT_IDLE, 0, 0, 0, 0);
    // The closing animation is skipped by writing the seated idle state by hand. One tick is then
    // enough for the pre-step to hand over the pending order, which also empties the pending slot.
    unit->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
    tick(unit);
    EXPECT_EQ(+unit->order.id, ORDER_SIT_TALK1);
    EXPECT_EQ(+unit->action.id, 95);
    EXPECT_FALSE(unit->has_pending_order());
}

TEST_F(UnitOrderTest, ASeatedUnitStandsUpByItsSeatKindForAStandingOrder) {
    seat(Unit::SEAT_BACK);
    // A move cannot run from a seat, so it is stored as pending and the stand-up begins in its
    // place. The seat kind is cleared at once, before the animation has played, while the sitting
    // order stays current.
    EXPECT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 9, 9, 0)), ORDER_PENDING);
    EXPECT_EQ(+unit->action.id, ACTION_FREE_CELL) << "the back seat's stand-up starts at once";
    EXPECT_EQ(unit->seat_kind, Unit::SEAT_NONE);
    EXPECT_FALSE(unit->is_seated());
    EXPECT_EQ(+unit->order.id, ORDER_SIT_IDLE) << "the stand-up runs under the current order";
    EXPECT_EQ(+unit->pending_order.id, ORDER_MOVE);

    seat(Unit::SEAT_FRONT);
    EXPECT_EQ(unit->issue_order(UnitOrder::set(ORDER_SIT_EAT_SOUP, 0, 0, 0, 5)), ORDER_TAKEN)
        << "a seated order is taken without standing up";
    EXPECT_EQ(+unit->action.id, 72);
    EXPECT_EQ(+unit->order.param, 5);
}

// Placed on a seat from behind, the unit's body (the middle of its two-cell
// footprint, where the view draws it) sits on the seat's cell, whichever
// way the seat faces, not a cell beside it.
TEST_F(UnitOrderTest, ABackSeatPutsTheBodyOnTheSeatsCell) {
    constexpr i16 kChairType = 9;
    constexpr i16 kSeatX = 8, kSeatY = 8;
    const i16 info = define({ITEM_CLASS_CHAIR, kChairType, 'G', ITEM_FLAG_USABLE});
    for (u8 dir : {0, 2, 4, 6}) {
        const i32 chair = floor->add_item(info, dir, kSeatX, kSeatY, false, true);
        ASSERT_NE(chair, 0) << i32(dir);
        // Order and action are set directly and the order's process is called once, which leaves
        // out the walk to the chair and tests just the placing of the unit.
        unit->order = UnitOrder::set(ORDER_SIT_BACK, chair, kSeatX, kSeatY, 0);
        unit->set_action(UnitAction::set(27, 0, 0, 0), 0);
        unit->call_order_process(ORDER_SIT_BACK);
        // The position is the corner of a footprint two cells wide, so adding one cell gives its
        // middle. With cells of 16, the seat's cell runs from 128 to 144 on both axes, and the
        // bounds accept its edges.
        const float mx = unit->pos_x + Unit::kCell, my = unit->pos_y + Unit::kCell;
        EXPECT_GE(mx, kSeatX * Unit::kCell) << "facing " << i32(dir);
        EXPECT_LE(mx, (kSeatX + 1) * Unit::kCell) << "facing " << i32(dir);
        EXPECT_GE(my, kSeatY * Unit::kCell) << "facing " << i32(dir);
        EXPECT_LE(my, (kSeatY + 1) * Unit::kCell) << "facing " << i32(dir);
        // The next facing uses the same cell, so the chair is removed before another is added
        // there.
        floor->remove_item_by_id(chair, false, true);
    }
}

// From the front the unit sits down where it stands: its front use position
// is its seat (the chair's data puts that place over the seat), so neither
// sitting down nor standing up moves its body or its footprint.
TEST_F(UnitOrderTest, AFrontSeatKeepsTheUnitAtItsUsePosition) {
    constexpr i16 kChairType = 9;
    constexpr i16 kSeatX = 8, kSeatY = 8;
    constexpr u8 kMiddle = 255;
    const i16 info = define({ITEM_CLASS_CHAIR, kChairType, 'G', ITEM_FLAG_USABLE});
    ItemInfo* def = item_res.get_info(info);
    // Changes the chair type's shared data, not one chair: a single use side, with the middle as
    // its x position. This has to happen before the order is issued, because the unit walks to the
    // place these values give.
    def->use_x[0] = kMiddle;
    def->use_side_count = 1;
    const i32 chair = floor->add_item(info, 0, kSeatX, kSeatY, false, true);
    ASSERT_NE(chair, 0);
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_SIT_FRONT, chair, kSeatX, kSeatY, 0)), ORDER_TAKEN);
    // The run gives up after 80 ticks, so the check that follows tells arrival from running out of
    // time.
    run(unit, 80, [&] { return unit->action.id == 22; });
    ASSERT_EQ(+unit->action.id, 22) << "the front sit clip";
    // The use position's block covers the seat's cell and the cell beside it.
    constexpr i32 kSitX = (kSeatX - 1) * 16, kSitY = kSeatY * 16;
    const float sit_x = kSitX, sit_y = kSitY;
    EXPECT_EQ(unit->footprint_x, kSitX);
    EXPECT_EQ(unit->footprint_y, kSitY);
    EXPECT_EQ(floor->cell(kSeatX, kSeatY)->type, Floor::BLOCKED_UNIT) << "the seat's cell is held";
    run(unit, 80, [&] { return unit->action.id == ACTION_SIT_WAIT || unit->action.id == ACTION_SIT_IDLE; });
    ASSERT_EQ(unit->seat_kind, Unit::SEAT_FRONT);
    EXPECT_TRUE(unit->flags & Unit::FLAG_SEATED);
    EXPECT_EQ(unit->pos_x, sit_x);
    EXPECT_EQ(unit->pos_y, sit_y);
    EXPECT_EQ(unit->footprint_x, kSitX) << "the footprint stays held while seated";

    unit->order = UnitOrder::set(ORDER_SIT_IDLE, chair, kSeatX, kSeatY, 0);
    unit->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
    // The seated idle state is written by hand, so the chair has to be named both in the order and
    // as the use item before the unit is told to stand up.
    unit->target_items[Unit::kUseItem] = chair;
    ASSERT_EQ(unit->stand_up(), ORDER_TAKEN);
    EXPECT_EQ(+unit->action.id, 33) << "the front stand-up clip";
    run(unit, 40, [&] { return unit->order.id != ORDER_STAND_UP_FRONT; });
    EXPECT_TRUE(unit->flags & Unit::FLAG_STANDING);
    EXPECT_EQ(unit->seat_kind, Unit::SEAT_NONE);
    // Exact equality is meant here: getting up must not shift the unit by even part of a cell.
    EXPECT_EQ(unit->pos_x, sit_x);
    EXPECT_EQ(unit->pos_y, sit_y);
}

TEST_F(UnitOrderTest, OrderIdsOutsideTheTableAreRefusedFromEveryAction) {
    // The starting actions include 75, an eating action. Under an eating order a known id would be
    // held as pending there, so a bad id has to be turned away before that rule applies.
    for (i32 a : {0, 11, 32, 75, 130, 502, 506}) {
        unit->set_action(UnitAction::set(a, 0, 0, 0), 0);
        for (i32 bad : {-1, 124, 147, 1000}) {
            EXPECT_EQ(unit->accept_order(bad, true), ORDER_REFUSED) << a << " " << bad;
            EXPECT_EQ(unit->issue_order(UnitOrder::set(bad, 0, 0, 0, 0)), ORDER_REFUSED) << a << " " << bad;
        }
        // Both calls leave the action as it was set, so a caller may try an order without first
        // checking its id.
        EXPECT_EQ(+unit->action.id, a) << "a refused order leaves the action";
    }
}

TEST_F(UnitOrderTest, ARefusedOrderDropsThePendingOne) {
    unit->order = UnitOrder::set(ORDER_SIT_EAT_FORK, 0, 0, 0, 10);
    unit->set_action(UnitAction::set(76, 0, 0, 0), 0);
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 8, 8, 0)), ORDER_PENDING);
    // The unit still holds the pending move to (8, 8) at this point. The refusal of the second
    // move clears it, so after a refusal a caller cannot count on the earlier order still being
    // carried out.
    unit->set_action(UnitAction::set(83, 0, 0, 0), 0);  // refuses every order
    EXPECT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 9, 9, 0)), ORDER_REFUSED);
    EXPECT_FALSE(unit->has_pending_order());
}

TEST_F(UnitOrderTest, OrderTempEndsIdleAndTakesOrdersAgain) {
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_TEMP, 0, 0, 0, 0)), ORDER_TAKEN);
    const Actions seen = run(unit, 40, [&] { return unit->order.id == ORDER_STOP; });
    // The list holds the actions in the order they appeared, and the closing 0 is the idle action
    // that comes with ORDER_STOP.
    EXPECT_EQ(seen, (Actions{506, 507, 508, 0}));
    EXPECT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 4, 4, 0)), ORDER_TAKEN);
}

class UnitMealTest : public UnitOrderTest {
protected:
    // The meal task's dish state, in which the eating loop lasts the order's minutes.
    Actions eat(i16 param, float* minutes) {
        seat(Unit::SEAT_FRONT);
        unit->task.state = Unit::kMealDishState;
        const float start = game_clock.minute;
        EXPECT_EQ(unit->issue_order(UnitOrder::set(ORDER_SIT_EAT_KNIFEFORK, 0, 0, 0, param)), ORDER_TAKEN);
        Actions seen{unit->action.id};
        for (i32 i = 0; i < 400 && unit->order.id != ORDER_SIT_IDLE; ++i) {
            // The clock is moved by hand before each tick because the eating loop is measured in
            // game minutes. The limit of 400 passes, 100 minutes at this rate, ends the loop if
            // the meal does not.
            game_clock.minute += 0.25f;
            tick(unit);
            if (unit->action.id != seen.back()) seen.push_back(unit->action.id);
        }
        *minutes = game_clock.minute - start;
        return seen;
    }
};

TEST_F(UnitMealTest, EatingByVariant) {
    float minutes = 0;
    // The low digits of the param are the minutes and the top hex digit picks the variant: 0x2005
    // is five minutes of variant 2, which closes with 356 in place of 74.
    EXPECT_EQ(eat(0x2005, &minutes), (Actions{72, 73, 356, 32}));
    EXPECT_GT(minutes, 5.0f) << "the loop lasts the order's five minutes";
    // The allowance of up to three minutes is for the animations before and after the loop, which
    // also take time on the clock.
    EXPECT_LT(minutes, 8.0f);
    EXPECT_EQ(eat(0x3005, &minutes), (Actions{72, 357, 358, 359, 74, 32}));
    EXPECT_EQ(eat(0x0002, &minutes), (Actions{72, 73, 74, 32}));
}

// For a meal of 20 minutes the limits lie at 9 minutes (45 percent) and 19 minutes (95 percent). A
// time exactly on a limit still belongs to the lower stage.
TEST(UnitMealStages, StagesFollowTheShareOfTheMealEaten) {
    EXPECT_EQ(Unit::meal_stage(9.0f, 20), 1);
    EXPECT_EQ(Unit::meal_stage(9.01f, 20), 2);
    EXPECT_EQ(Unit::meal_stage(19.0f, 20), 2);
    EXPECT_EQ(Unit::meal_stage(19.01f, 20), 3);
}

TEST_F(UnitOrderTest, StandTalkByVariantAndStoryCharacter) {
    struct Case {
        i16 param;
        i16 character;
        Actions actions;
    };
    // The pairs show when the character matters: variant -4 plays 258 for character 2 but the
    // usual 242 to 244 for character 3. Variant -1 with character 0 plays nothing and goes
    // straight to idle.
    const Case cases[] = {
        {-4, 2, {258, 0}},          {-4, 3, {242, 243, 244, 0}},
        {-5, 2, {259, 0}},          {1, 0, {242, 243, 244, 0}},
        {2, 7, {245, 246, 247, 0}}, {3, 0, {248, 0}},
        {-2, 13, {313, 0}},         {-1, 0, {0}},
    };
    for (const Case& c : cases) {
        unit->story_character = c.character;
        // Returns the unit to a plain idle state, so that a case does not depend on how the one
        // before it ended.
        unit->order = UnitOrder::set(ORDER_STOP, 0, 0, 0, 0);
        unit->set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_STAND_TALK, 0, 0, 0, c.param)), ORDER_TAKEN);
        const Actions seen = run(unit, 40, [&] { return unit->order.id == ORDER_STOP; });
        EXPECT_EQ(seen, c.actions) << "variant " << c.param << " character " << c.character;
    }
}

TEST_F(UnitOrderTest, StoryOrdersLeaveTheirLastAnimationPlaying) {
    ASSERT_EQ(unit->issue_order(UnitOrder::set(63, 0, 0, 0, 0)), ORDER_TAKEN);
    // The order ends while its animation stays. The further 20 ticks below show that the idle unit
    // does not replace it by itself.
    run(unit, 40, [&] { return unit->order.id == ORDER_STOP; });
    EXPECT_EQ(+unit->action.id, 336);
    for (i32 i = 0; i < 20; ++i) tick(unit);
    EXPECT_EQ(+unit->action.id, 336) << "336 completes only under ORDER_MOVE";
}

TEST_F(UnitOrderTest, ItemFindersSkipItemsInUseAndDrawAmongTheRest) {
    // The last number is the count of user places, so a single assign_user is enough to put an
    // item in use.
    const i16 lamp = define({kPlainClass, 80, 'G', 0, 1, 1, 0, 1});
    const i16 vase = define({kPlainClass, 81, 'G', 0, 1, 1, 0, 1});
    const i32 a = floor->add_item(lamp, 0, 1, 1, false, true), b = floor->add_item(lamp, 0, 5, 1, false, true);
    const i32 c = floor->add_item(lamp, 0, 9, 1, false, true), v = floor->add_item(vase, 0, 12, 12, false, true);
    ASSERT_TRUE(a && b && c && v);
    ItemPlacement at;
    EXPECT_EQ(unit->find_floor_item(0, 0, floor->id, at, false), 0) << "class and type both 0 find nothing";
    // A class of 0 matches on the type alone, and the search runs from the newest item back to the
    // oldest, so c comes before b and a.
    EXPECT_EQ(unit->find_floor_item(0, 80, floor->id, at, false), c) << "the last placed first";
    EXPECT_EQ(+at.x1, 9);
    EXPECT_EQ(unit->find_floor_item(kPlainClass, 81, floor->id, at, false), v);
    item_array.get(c)->assign_user(99, -1);
    EXPECT_EQ(unit->find_floor_item(0, 80, floor->id, at, false), b) << "an item in use is passed over";
    std::set<i32> drawn;
    // Two lamps are still free. Forty draws make it very unlikely that a fair choice misses one of
    // them, and the exact set also shows that the lamp in use was not drawn.
    for (i32 i = 0; i < 40; ++i) drawn.insert(unit->find_floor_item(kPlainClass, 80, floor->id, at, true));
    EXPECT_EQ(drawn, (std::set<i32>{a, b}));
    EXPECT_EQ(unit->find_floor_item(0, 80, floor->id + 5, at, false), 0) << "no such floor";
    EXPECT_EQ(unit->find_room_item(0, 80, 77, at, false), 0) << "no such room";
    EXPECT_EQ(unit->find_firm_item(0, 80, at, false), 0) << "a floor of no firm";
}

TEST_F(UnitOrderTest, AStairTurnedHalfWayMirrorsItsWaypoints) {
    const i16 info = define({ITEM_CLASS_STAIR, 70, 'G', 0, 8, 10});
    Item stair;
    stair.setup(info, 0, 20, 30);
    // The stair is not put on a floor, so its far corner is filled in by hand. Corners are
    // inclusive: 8 cells from 20 end at 27, and 10 cells from 30 end at 39.
    stair.x2 = stair.x1 + 7, stair.y2 = stair.y1 + 9;
    for (i32 table = 0; table < 3; ++table)
        for (i32 i = 0; i < 6; ++i) {
            float straight[3], turned[3];
            u8 d0, d4;
            stair.direction = 0;
            stair_waypoint(stair, table, i, straight, &d0);
            stair.direction = 4;
            stair_waypoint(stair, table, i, turned, &d4);
            // The centre is the mean of the near edge and the edge past the far cell, times 16:
            // (20 + 28) / 2 * 16 = 384 and (30 + 40) / 2 * 16 = 560. A half turn takes x to 2 *
            // 384 - x, keeps the height and adds 4 to the direction.
            const float cx = (20 + 28) * 8.0f, cy = (30 + 40) * 8.0f;
            EXPECT_FLOAT_EQ(turned[0], 2 * cx - straight[0]) << table << " " << i;
            EXPECT_FLOAT_EQ(turned[1], 2 * cy - straight[1]) << table << " " << i;
            EXPECT_FLOAT_EQ(turned[2], straight[2]);
            EXPECT_EQ(d4, (d0 + 4) % 8);
        }
    float first[3];
    u8 dir;
    stair.direction = 0;
    stair_waypoint(stair, 0, 0, first, &dir);
    EXPECT_FLOAT_EQ(first[0], 20 * 16 + 80.0f);
    // The first waypoint lies at y = 472, half a cell before the stair's edge at 480, so the climb
    // begins outside the stair's own cells.
    EXPECT_FLOAT_EQ(first[1], 30 * 16 - 8.0f);
}

TEST_F(UnitOrderTest, AFifthPropIsRefusedAndLeavesNoItem) {
    const i16 cup = define({kPlainClass, 78, 'G', ITEM_FLAG_HOLDABLE});
    const i16 plain = define({kPlainClass, 79, 'G', 0});
    // The second argument picks the hand: 1 here and 3 below both count against the left list, and
    // 0 goes to the right.
    for (i32 i = 0; i < 4; ++i) EXPECT_NE(unit->attach_prop_info(cup, 1, 10, nullptr, false, nullptr), 0);
    // Taken before the refused attach, so that an item created for it and then left behind would
    // show up as a higher count.
    const i32 items = item_array.size();
    EXPECT_EQ(unit->attach_prop_info(cup, 3, 10, nullptr, false, nullptr), 0);
    EXPECT_EQ(item_array.size(), items);
    EXPECT_EQ(unit->count_left_props(), 4);
    EXPECT_NE(unit->attach_prop_info(cup, 0, 10, nullptr, false, nullptr), 0) << "the right list has its own four";
    EXPECT_EQ(unit->attach_prop_info(plain, 0, 10, nullptr, false, nullptr), 0) << "a type that cannot be held";
    EXPECT_EQ(unit->attach_prop_info(0, 0, 10, nullptr, false, nullptr), 0);

    i32 item = 0;
    char hand = 0;
    ASSERT_TRUE(unit->find_prop(78, &item, &hand));
    EXPECT_EQ(hand, 'l');
    unit->props[0][0].keep = 1;  // the left list comes first
    // A fade of 10 removes the props at once, so the counts can be read straight away: three of
    // the four left props and the right one go, and the kept one stays.
    unit->release_all_props(10, false);
    EXPECT_EQ(unit->count_left_props(), 1) << "a kept prop stays unless the release is forced";
    EXPECT_EQ(unit->count_right_props(), 0);
    unit->release_all_props(10, true);
    EXPECT_EQ(unit->count_left_props(), 0);
}

TEST_F(UnitOrderTest, PropsFadeInAndOut) {
    const i16 cup = define({kPlainClass, 78, 'G', ITEM_FLAG_HOLDABLE});
    const i32 item = unit->attach_prop_info(cup, 0, 3, nullptr, false, nullptr);
    EXPECT_EQ(item_array.get(item)->alpha, 0) << "a fade below 10 starts transparent";
    for (i32 i = 0; i < 20; ++i) unit->fade_props(kTickMs);
    EXPECT_EQ(item_array.get(item)->alpha, Item::kAlphaShown);
    EXPECT_EQ(unit->props[1][0].fade, 0);
    // The marker drops to 0 once nothing is fading. Attaching and releasing have to raise it
    // again, or the second cup would stay transparent and the released one would not be removed.
    EXPECT_EQ(unit->props_may_fade, 0) << "with nothing fading the step skips the props";
    // A prop taken or let go after that fades all the same.
    const i32 second = unit->attach_prop_info(cup, 0, 3, nullptr, false, nullptr);
    for (i32 i = 0; i < 20; ++i) unit->fade_props(kTickMs);
    EXPECT_EQ(item_array.get(second)->alpha, Item::kAlphaShown);
    // With a fade of 4 the item is just marked as being removed, and its id stays good until
    // fade_props finishes. After that the lookup gives null, so an id kept across steps has to be
    // looked up again.
    unit->release_prop_item(item, 0, 4, false);
    ASSERT_NE(item_array.get(item), nullptr) << "a fade-out leaves the item to fade";
    EXPECT_TRUE(item_array.get(item)->flags & Item::FLAG_REMOVING);
    for (i32 i = 0; i < 20; ++i) unit->fade_props(kTickMs);
    EXPECT_EQ(item_array.get(item), nullptr);
    EXPECT_EQ(unit->count_right_props(), 1);
}

TEST(UnitClipChoice, GotoWeightsOneAndThree) {
    for (i32 r = 0; r < 4; ++r) {
        // The sum of the weights, 1 + 3, carries over from the first call to the second. Of the
        // four possible draws, r = 3 takes the first target and 0, 1 and 2 pass on to the second,
        // so one of the two is taken for each draw.
        i32 left = 4;
        const bool first = goto_step(left, 1, r);
        EXPECT_EQ(first, r == 3) << r;
        if (!first) {
            EXPECT_TRUE(goto_step(left, 3, r)) << r;
        }
    }
}

class UnitClipTest : public UnitOrderTest {
protected:
    void TearDown() override {
        // The parsed clips live in a global table, so they are dropped here before the base
        // fixture is taken down.
        cust_anim_res.deinit();
        UnitOrderTest::TearDown();
    }
    void parse(const std::string& script) {
        FileTxt text;
        text.open_mem(script.data(), i32(script.size()));
        cust_anim_res.parse(text, "TEST");
        text.close();
    }
};

TEST_F(UnitClipTest, AClipPlaysItsAnimationsRepeatsAndStops) {
    parse(
        "Group Wave {\r\n"
        "  Label again\r\n"
        "  Sequence { Wave1 Wave2 }\r\n"
        "  Goto 1 { again 1 }\r\n"
        "  Stop { idle }\r\n"
        "}\r\n");
    unit->play_clip(cust_anim_res.find("Wave"));
    ASSERT_EQ(+unit->order.id, ORDER_CUSTOM);
    std::vector<std::string> poses;
    for (i32 i = 0; i < 200 && unit->action.id != ACTION_CLIP_STOP; ++i) {
        // A pose is noted when its name changes and again when its animation has played out, so
        // one animation can be noted twice. The repeats are folded together below before
        // comparing.
        if (unit->action.id == ACTION_CLIP &&
            (poses.empty() || poses.back() != unit->get_clip_pose_name() || unit->animation_done()))
            poses.push_back(unit->get_clip_pose_name());
        tick(unit);
    }
    EXPECT_EQ(+unit->action.id, ACTION_CLIP_STOP);
    EXPECT_STREQ(unit->get_clip_pose_name(), "idle");
    EXPECT_EQ(+unit->order.id, ORDER_STOP) << "a Stop element ends the order";
    EXPECT_EQ(unit->clip_counters, nullptr);
    // The Goto block repeats the sequence once: four animations in all.
    std::vector<std::string> distinct;
    for (const std::string& p : poses)
        if (distinct.empty() || distinct.back() != p) distinct.push_back(p);
    EXPECT_EQ(distinct, (std::vector<std::string>{"Wave1", "Wave2", "Wave1", "Wave2"}));
}

TEST_F(UnitClipTest, ARepeatedBlockPlaysItsElementsAsOftenAsItsCount) {
    // Sequence A, a Goto back to it with the count, then B and the stop
    // pose: the block before the Goto plays count + 1 times (for ever at -1,
    // cut off here after a few rounds).
    const struct {
        const char* count;
        std::vector<std::string> played;
    } cases[] = {
        {"0", {"A1", "A2", "B"}},
        {"1", {"A1", "A2", "A1", "A2", "B"}},
        {"2", {"A1", "A2", "A1", "A2", "A1", "A2", "B"}},
        {"-1", {"A1", "A2", "A1", "A2", "A1", "A2", "A1", "A2"}},
    };
    for (const auto& c : cases) {
        // Each pass defines a group called Rep, so the last one is cleared first and the name can
        // only lead to the current script.
        cust_anim_res.deinit();
        parse(std::string("Group Rep {\r\n  Label top\r\n  Sequence { A1 A2 }\r\n  Goto ") + c.count +
              " { top 1 }\r\n  Sequence { B }\r\n  Stop { rest }\r\n}\r\n");
        unit->play_clip(cust_anim_res.find("Rep"));
        ASSERT_NE(unit->find_clip_counter(unit->get_clip_counter(1)->block), nullptr) << c.count;
        EXPECT_EQ(unit->get_clip_counter(2), nullptr) << "one counter for the one Goto block";
        std::vector<std::string> played;
        // Each played animation is stepped past as if it had played through.
        while (unit->action.id == ACTION_CLIP && played.size() < c.played.size()) {
            played.push_back(unit->get_clip_pose_name());
            unit->clip_step(false);
            unit->clip_check();
        }
        EXPECT_EQ(played, c.played) << c.count;
        if (c.count[0] != '-') {
            EXPECT_EQ(+unit->action.id, ACTION_CLIP_STOP) << c.count;
            EXPECT_STREQ(unit->get_clip_pose_name(), "rest") << c.count;
            EXPECT_EQ(unit->clip_counters, nullptr) << c.count;
        }
    }
}

TEST_F(UnitClipTest, ALoopWithoutAnimationsStopsAfterAHundredPasses) {
    parse(
        "Group Spin {\r\n"
        "  Label top\r\n"
        "  Goto -1 { top 1 }\r\n"
        "}\r\n");
    // play_clip itself follows the Goto elements until it finds an animation, so with none to find
    // the pass limit is what lets this call return.
    unit->play_clip(cust_anim_res.find("Spin"));
    EXPECT_NE(+unit->action.id, ACTION_CLIP) << "the clip waits where the pass limit left it";
    unit->play_clip(0);
    tick(unit);
    EXPECT_EQ(+unit->order.id, ORDER_STOP) << "a clip of no sequence ends at once";
    EXPECT_EQ(+unit->action.id, ACTION_IDLE);
}

}  // namespace
