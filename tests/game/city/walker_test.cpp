// Walkers on a ring of pavement: their speeds and step intervals, waiting
// at a closed crossing, a group walking in formation, the rules of taking
// them off the street and sending their people home, the pedestrian count
// following its target, and two seeded runs ending alike.
#include "game/city/walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/mem.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "tests/game/city/people_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

// Puts walkers on a ring with four corners and checks how they react to time, closed crossings,
// their group and the city's population. A visitor or group is made in visitor_array first,
// walker_array.create_for_visitor then places it on a node, and step_walkers lets walking time
// pass. The tests of a whole city settle residents at emitters instead and repeat city_step, which
// moves people between the waiting lists and the street. The arrays, the city's lists, the clock
// and the ring's links are shared, so the order of calls within a test matters.
class WalkerTest : public PeopleFixture {
protected:
    void TearDown() override {
        // The city on view is global and one test changes it. Without this line the tests run
        // afterwards would start with another city on view.
        city_view.city_index = saved_city_index;
        PeopleFixture::TearDown();
    }
    Walker* single_at(PathNode* node) {
        // The visitor has to exist before the walker, which is created from the visitor's id.
        const i32 v = visitor_array.add_group(city_id, GROUP_SINGLE, 0);
        return walker_array.get(walker_array.create_for_visitor(node, v));
    }
    static float distance(const Walker* a, const Walker* b) {
        return std::hypot(a->position.x - b->position.x, a->position.y - b->position.y);
    }
    // Residents at an emitter on each ring corner, made as a new game does.
    void settle_residents(i32 population) {
        // Population and emitters are both in place before create_residents runs, so the residents
        // have emitters to wait at.
        test_city->population = population;
        for (i32 i = 0; i < 4; ++i) walker_emitter_array.add(city_id, corner(i)->position.x, corner(i)->position.y);
        visitor_array.create_residents();
    }
    // One city step of the people at the game clock's minute, then the
    // clock a game minute on and 700 ms of walking.
    void city_step() {
        // People are sent out before the walking, so those who set out now already take part in
        // these 700 ms. The clock moves last, so the first step of a test works with exactly the
        // minute the test has set.
        visitor_array.process_visitors_random_generate_walker();
        step_walkers(700);
        // Forty steps from minute 660 end at 700, still in hour 11, so a test's loop stays within
        // one hour's target.
        game_clock.minute += 1;
    }
    i32 street_count() const { return test_city->list_count(City::WALKERS); }
    i32 waiting_count() const {
        i32 n = 0;
        for (i32 e = 1; e <= walker_emitter_array.count(); ++e)
            if (WalkerEmitter* em = walker_emitter_array.get(e)) n += em->waiting.count;
        return n;
    }

    // Set when the fixture is constructed, before a test body can change the view, so it holds the
    // value to restore.
    i16 saved_city_index = city_view.city_index;
};

TEST_F(WalkerTest, StartsAtItsNodeWithASpeedInTheTunedRange) {
    // Forty walkers, ten at each corner, are checked because speed and link shift may differ from
    // one walker to the next.
    for (i32 i = 0; i < 40; ++i) {
        Walker* w = single_at(corner(i % 4));
        ASSERT_NE(w, nullptr);
        EXPECT_GE(w->speed, 40.f);
        EXPECT_LE(w->speed, 60.f);
        EXPECT_EQ(w->walker_role, WALKER_SINGLE);
        EXPECT_FLOAT_EQ(w->position.x, corner(i % 4)->position.x);
        EXPECT_GE(w->link_shift, -50);
        EXPECT_LE(w->link_shift, 50);
    }
    EXPECT_EQ(street_count(), 40);
    EXPECT_EQ(test_city->get_road(1)->walkers.count, 40) << "each walker stands on the node's road piece";
    // A visitor already on the street, or one without a node, gets no second walker.
    const i32 v = visitor_array.add_group(city_id, GROUP_SINGLE, 0);
    // The first call gives the visitor its walker. The second has the same arguments and returns
    // 0, the id that stands for no walker.
    EXPECT_NE(walker_array.create_for_visitor(corner(0), v), 0);
    EXPECT_EQ(walker_array.create_for_visitor(corner(0), v), 0);
    const i32 lost = visitor_array.add_group(city_id, GROUP_SINGLE, 0);
    EXPECT_EQ(walker_array.create_for_visitor(nullptr, lost), 0);
    EXPECT_EQ(i32{visitor_array.get(lost)->walker_id}, 0);
    // The 40 from the loop and the one made for v; the two refused calls added nothing to the
    // city's list.
    EXPECT_EQ(street_count(), 41);
}

// A walker's interval grows with its updates up to a limit. Without a target firm that limit is
// 650 ms in the city on view and 1250 ms in another one; with a target firm it is 100 ms in both.
TEST_F(WalkerTest, StepIntervalsSlowDownToTheirCitysLimit) {
    struct Case {
        bool shown;
        i16 target_firm;
        u32 last_interval;
    };
    for (const Case c : {Case{true, 0, 650}, Case{false, 0, 1250}, Case{true, 3, 100}, Case{false, 3, 100}}) {
        // Any index other than city_id would do here: it only has to make the walker's city one
        // that is not on view.
        city_view.city_index = c.shown ? i16(city_id) : i16(city_id + 1);
        Walker* w = single_at(corner(0));
        w->visitor()->target_firm_id = c.target_firm;
        std::vector<u32> seen;
        for (i32 i = 0; i < 30; ++i) {
            // Passing the walker's current interval lets just enough time go by for its next
            // update, so seen records the intervals one after another.
            step_walkers(w->update_interval);
            seen.push_back(w->update_interval);
        }
        EXPECT_EQ(seen.back(), c.last_interval) << c.shown << " " << c.target_firm;
        if (c.target_firm == 0) {
            EXPECT_EQ(seen[0], 50u);
            EXPECT_EQ(seen[1], 100u);
        }
        // Each case needs a new walker that starts at the short interval again. The pointer w must
        // not be used after this.
        walker_array.deinit();
    }
}

TEST_F(WalkerTest, GameSpeedZeroMovesNobody) {
    Walker* w = single_at(corner(0));
    // The walker has to be seen moving first, otherwise standing still at speed 0 would prove
    // nothing.
    step_walkers(1000);
    const ObjectPoint moved = w->position;
    EXPECT_GT(std::hypot(moved.x - corner(0)->position.x, moved.y - corner(0)->position.y), 1.f);
    // Time is still passed in, 5000 ms of it, but at speed 0 the position must stay exactly the
    // same.
    sys.speed = 0;
    step_walkers(5000);
    EXPECT_EQ(w->position.x, moved.x);
    EXPECT_EQ(w->position.y, moved.y);
}

TEST_F(WalkerTest, CornersSharperThanFiveDegreesAreCut) {
    struct Case {
        float degrees;
        bool cut;
    };
    // The limit itself is not cut: 5 degrees passes and 5.1 does not. A full reversal must count
    // as well, although its sine is about 0, just as for no turn at all.
    for (const Case c : {Case{0, false}, Case{5, false}, Case{5.1f, true}, Case{90, true}, Case{180, true}}) {
        const float r = c.degrees * float(M_PI) / 180;
        // Both vectors are 100 long, the first along x and the second turned by the case's angle,
        // so only the direction differs.
        EXPECT_EQ(Walker::turn_exceeds({100, 0, 0}, {100 * std::cos(r), 100 * std::sin(r), 0}, Walker::kCornerDegrees),
                  c.cut)
            << c.degrees;
    }
}

TEST_F(WalkerTest, WaitsAtAClosedCrossingUntilItOpens) {
    // Corner 0 is linked to corners 1 and 3. Both links are closed in both directions, so the
    // walker finds no open way whichever it picks.
    for (i32 to : {1, 3}) {
        ring_link(0, to)->pass_state = kPassClosed;
        ring_link(to, 0)->pass_state = kPassClosed;
    }
    Walker* w = single_at(corner(0));
    // Seven seconds in all, far more than the two steps that are enough for it to leave once the
    // links open.
    for (i32 i = 0; i < 10; ++i) step_walkers(700);
    EXPECT_FLOAT_EQ(w->position.x, corner(0)->position.x);
    EXPECT_FLOAT_EQ(w->position.y, corner(0)->position.y);
    EXPECT_EQ(w->moving, 0) << "it stands while it waits";
    // Nonzero marks a wait in progress; the field is 0 again once the walker has moved on.
    EXPECT_NE(w->crossing_wait_start, 0u);
    // Opening the links that lead out of corner 0 is enough. Those leading back to it stay closed.
    for (i32 to : {1, 3}) ring_link(0, to)->pass_state = kPassOpen;
    step_walkers(700);
    step_walkers(700);
    EXPECT_GT(std::hypot(w->position.x - corner(0)->position.x, w->position.y - corner(0)->position.y), 1.f);
    EXPECT_EQ(w->moving, 1);
    EXPECT_EQ(w->crossing_wait_start, 0u);
}

TEST_F(WalkerTest, AGroupOfFourWalksInFormation) {
    const i32 leader_id = visitor_array.add_group(city_id, GROUP_FOUR_FRIENDS, 0);
    // One call with the leader's visitor id puts the whole group on the street: the leader and
    // three followers, 4 walkers in the city's list.
    Walker* leader = walker_array.get(walker_array.create_for_visitor(corner(0), leader_id));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->walker_role, WALKER_LEADER);
    ASSERT_EQ(leader->followers.count, 3);
    EXPECT_EQ(street_count(), 4);
    std::vector<float> gaps;
    // Followers are numbered from 1, while gaps starts at index 0, so follower n has its gap at n
    // - 1.
    for (i32 n = 1; n <= 3; ++n) {
        Walker* f = leader->follower(n);
        EXPECT_EQ(f->walker_role, WALKER_FOLLOWER);
        EXPECT_EQ(f->visitor()->group_leader(), leader->visitor());
        gaps.push_back(distance(leader, f));
        EXPECT_GT(gaps.back(), 1.f) << "nobody stands on another";
        EXPECT_LT(gaps.back(), 2 * Walker::kFormationStep);
    }
    for (i32 a = 1; a <= 3; ++a)
        for (i32 b = a + 1; b <= 3; ++b) EXPECT_GT(distance(leader->follower(a), leader->follower(b)), 1.f);
    for (i32 i = 0; i < 20; ++i) step_walkers(400);
    EXPECT_GT(std::hypot(leader->position.x - corner(0)->position.x, leader->position.y - corner(0)->position.y), 10.f);
    for (i32 n = 1; n <= 3; ++n) {
        // Distances are compared, not offsets, so the check does not depend on which way the group
        // faces. The tolerance of 0.01 leaves room for float rounding.
        EXPECT_NEAR(distance(leader, leader->follower(n)), gaps[size_t(n - 1)], 0.01f) << "the formation holds";
        EXPECT_EQ(leader->follower(n)->angle_x, leader->angle_x);
    }
}

TEST_F(WalkerTest, OnlySlowLeadersOffScreenMayLeave) {
    const i32 leader_id = visitor_array.add_group(city_id, GROUP_COUPLE, 0);
    const i32 id = walker_array.create_for_visitor(corner(0), leader_id);
    Walker* leader = walker_array.get(id);
    EXPECT_FALSE(walker_array.can_remove(id)) << "a new walker steps fast";
    // Each pass grants the leader its current interval, so twelve updates follow one another and
    // lengthen it beyond kRemovableInterval.
    for (i32 i = 0; i < 12; ++i) step_walkers(leader->update_interval);
    EXPECT_GT(leader->update_interval, WalkerArray::kRemovableInterval);
    EXPECT_TRUE(walker_array.can_remove(id));
    EXPECT_FALSE(walker_array.can_remove(leader->follower(1)->walker_id)) << "followers go with their leader";
    // The interval is still long enough here, so it is the restaurant alone that now keeps the
    // leader on the street.
    leader->restaurant_firm_id = 1;
    EXPECT_FALSE(walker_array.can_remove(id));
    EXPECT_FALSE(walker_array.can_remove(0));
}

TEST_F(WalkerTest, RemovalSendsResidentsHomeAndDropsTheHomeless) {
    const i32 home = walker_emitter_array.add(city_id, corner(0)->position.x, corner(0)->position.y);
    const i32 resident = visitor_array.add_group(city_id, GROUP_COUPLE, 0);
    // Both members get the home emitter, the leader and the one at members[1], because each of
    // them is sent home by its own home_emitter_id.
    for (Visitor* v :
         {visitor_array.get(resident), visitor_array.get(visitor_array.get(resident)->group->members[1].visitor_id)})
        v->home_emitter_id = i16(home);
    const i32 homeless = visitor_array.add_group(city_id, GROUP_TWO_FRIENDS, 0);
    // Read now, because the visitors and their group can no longer be asked after the removal.
    const i32 follower_of_homeless = visitor_array.get(homeless)->group->members[1].visitor_id;
    const i32 a = walker_array.create_for_visitor(corner(0), resident);
    const i32 b = walker_array.create_for_visitor(corner(2), homeless);
    ASSERT_EQ(street_count(), 4);
    walker_array.remove_walker(a);
    walker_array.remove_walker(b);
    EXPECT_EQ(street_count(), 0);
    EXPECT_EQ(test_city->get_road(1)->walkers.count, 0);
    // remove_walker was given the leader only, yet both of the couple are waiting at home.
    EXPECT_EQ(walker_emitter_array.get(home)->waiting.count, 2);
    Visitor* back = visitor_array.get(resident);
    ASSERT_NE(back, nullptr);
    // Those back home are single visitors again: the group is dissolved and emitter_id names the
    // emitter where they wait.
    EXPECT_EQ(back->group, nullptr);
    EXPECT_EQ(back->emitter_id, home);
    EXPECT_EQ(visitor_array.get(homeless), nullptr);
    EXPECT_EQ(visitor_array.get(follower_of_homeless), nullptr);
    // Of the four visitors made, the two residents stay in the city's list and the two without a
    // home are gone.
    EXPECT_EQ(test_city->list_count(City::VISITORS), 2);
}

// A walker who left keeps its block for the next one, which starts clean.
TEST_F(WalkerTest, AWalkerWhoLeftLeavesItsBlockToTheNextOne) {
    const i32 first = walker_array.add(city_id);
    Walker* gone = walker_array.get(first);
    ASSERT_NE(gone, nullptr);
    // These values mark the old walker, so anything carried over into the next one would show
    // below.
    gone->position.x = 123;
    gone->visitor_id = 7;
    walker_array.remove(first);
    // Read after the removal, so the comparison covers the second add alone.
    const u64 blocks = mem.blocks_made();
    const i32 next = walker_array.add(city_id);
    EXPECT_EQ(mem.blocks_made(), blocks);
    Walker* fresh = walker_array.get(next);
    // Only the address in gone still matters: the block it points to now belongs to the new
    // walker.
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(gone));
    EXPECT_EQ(fresh->walker_id, next);
    EXPECT_EQ(fresh->position.x, 0.0f);
    EXPECT_EQ(fresh->visitor_id, 0);
    walker_array.remove(next);
}

// A group that left hands its follower list and its route on: the next
// group's leader lists exactly its own followers, and no block is taken.
TEST_F(WalkerTest, TheNextGroupTakesTheListsOfOneThatLeft) {
    const i32 first =
        walker_array.create_for_visitor(corner(0), visitor_array.add_group(city_id, GROUP_FOUR_FRIENDS, 0));
    Walker* gone = walker_array.get(first);
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(gone->followers.count, 3);
    // The route is set by hand so that the leader has one to hand back when it is removed.
    gone->route = walker_array.take_route();
    gone->route->set(corner(0), corner(1));
    PathRoute* route = gone->route;
    std::vector<i32> ids = {first};
    for (i32 n = 1; n <= 3; ++n) ids.push_back(gone->follower(n)->walker_id);
    // The ids were gathered while the followers could still be asked for. Going backwards removes
    // the three followers before their leader.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) walker_array.remove(*it);

    // The new visitors are made before the count is read, so blocks taken for them do not show up
    // in a check meant for the walkers.
    const i32 next_group = visitor_array.add_group(city_id, GROUP_FOUR_FRIENDS, 0);
    const u64 blocks = mem.blocks_made();
    Walker* leader = walker_array.get(walker_array.create_for_visitor(corner(2), next_group));
    EXPECT_EQ(mem.blocks_made(), blocks);
    ASSERT_NE(leader, nullptr);
    // The new leader starts without a route, since the old one went back to walker_array and not
    // along with the walker's block.
    EXPECT_EQ(leader->route, nullptr);
    ASSERT_EQ(leader->followers.count, 3);
    for (i32 n = 1; n <= 3; ++n) {
        Walker* f = leader->follower(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->walker_role, WALKER_FOLLOWER);
        EXPECT_EQ(f->visitor()->group_leader(), leader->visitor()) << "a follower of this group, not the last";
        EXPECT_EQ(f->followers.count, 0);
    }
    // The very route handed back comes out again, emptied of its nodes and its start, so a new
    // user finds nothing of the old walk.
    PathRoute* kept = walker_array.take_route();
    EXPECT_EQ(kept, route);
    EXPECT_EQ(kept->size(), 0);
    EXPECT_EQ(kept->start, nullptr);
    walker_array.give_route(kept);
}

// The street's reserve makes each leader's route ready for a search's
// longest, a kept route without that room too: walks to a firm set out
// after it fill them without allocating.
TEST_F(WalkerTest, TheReserveMakesRoutesReadyForASearchsLongest) {
    walker_array.give_route(walker_array.take_route());  // a kept route without room
    const i32 nodes = 40;
    // Called after the route without room was given back, so that one has to be made ready too.
    walker_array.reserve(8, nodes);
    std::vector<PathRoute*> routes;
    // The vector takes its memory before the counting starts; otherwise push_back would be counted
    // as an allocation by the routes.
    routes.reserve(4);
    HeapAllocations heap;
    for (i32 i = 0; i < 4; ++i) {
        PathRoute* r = walker_array.take_route();
        r->set(corner(0), corner(1));
        // Appends kRouteSteps + 1 nodes. They repeat around the ring, because only their number
        // matters for the room needed.
        for (i32 k = 0; k <= WalkerArray::kRouteSteps; ++k) r->append(corner(k % 4));
        routes.push_back(r);
    }
    EXPECT_EQ(heap.made(), 0u);
    for (PathRoute* r : routes) walker_array.give_route(r);
}

TEST_F(WalkerTest, StreetCountFollowsTheTargetAndDrains) {
    settle_residents(2000);
    game_clock.minute = 11 * 60;  // GENERATE[11] 30: 2000 x 25 % x 0.2 x 30 / 10000 = 30
    const i32 target = visitor_array.street_target(city_id, 11);
    ASSERT_EQ(target, 30);
    for (i32 i = 0; i < 40; ++i) city_step();
    EXPECT_GE(street_count(), target);
    EXPECT_LT(street_count(), target + VisitorGroup::kMaxMembers) << "within one group of the target";
    // Nobody is lost or doubled on the way: each of the 2000 residents is either on the street or
    // in an emitter's waiting list.
    EXPECT_EQ(street_count() + waiting_count(), 2000);
    for (i32 k = 1; k <= test_city->list_count(City::WALKERS); ++k) {
        const Visitor* v = walker_array.get(test_city->list_id(City::WALKERS, k))->visitor();
        EXPECT_EQ(v->customer_kind, CUSTOMER_LOCAL);
        // Leaders are grown-ups; the friends they take along may be children.
        if (!v->is_follower) {
            EXPECT_NE(v->age_class(), AGE_CHILD);
        }
        // While on the street a visitor belongs to no emitter's waiting list, which emitter_id
        // shows as 0.
        EXPECT_EQ(i32{v->emitter_id}, 0);
    }
    // Hour 23 has no entry: the streets empty and everybody is home again.
    game_clock.minute = 23 * 60;
    // At most 40 steps from minute 1380 reach 1420, short of midnight at 1440, so the clock stays
    // in hour 23 while the streets drain.
    for (i32 i = 0; i < 40 && street_count() > 0; ++i) city_step();
    EXPECT_EQ(street_count(), 0);
    EXPECT_EQ(waiting_count(), 2000);
}

TEST_F(WalkerTest, NoEmitterReadyNoPedestrians) {
    settle_residents(2000);
    // Every node off the road network: nobody can set out.
    for (PathNode* n : ring) n->road_ids[0] = 0;
    game_clock.minute = 11 * 60;
    for (i32 i = 0; i < 10; ++i) city_step();
    EXPECT_EQ(street_count(), 0);
    EXPECT_EQ(waiting_count(), 2000);
    for (i32 e = 1; e <= 4; ++e) {
        for (i32 k = 1; k <= walker_emitter_array.get(e)->waiting.count; ++k) {
            // The waiting list holds visitor ids, so the entry is read as an i32 and then looked
            // up.
            const Visitor* v = visitor_array.get(*static_cast<i32*>(walker_emitter_array.get(e)->waiting.get(k)));
            EXPECT_EQ(v->group, nullptr) << "a failed departure is undone";
            // The visitor's own emitter_id must agree with the list it stands in.
            EXPECT_EQ(i32{v->emitter_id}, e);
        }
    }
}

TEST_F(WalkerTest, TwoSeededRunsEndAlike) {
    auto run = [&]() {
        // Seeding comes before the residents are made, so random draws made while settling them
        // repeat as well.
        misc.set_random_seed(4242);
        settle_residents(2000);
        game_clock.minute = 11 * 60;
        for (i32 i = 0; i < 30; ++i) city_step();
        std::vector<float> state;
        // Collected in order of id, so both runs put the same walker at the same place in the
        // vector.
        for (i32 id = 1; id <= walker_array.count(); ++id)
            if (const Walker* w = walker_array.get(id))
                state.insert(state.end(), {w->position.x, w->position.y, w->speed});
        walker_array.deinit();
        visitor_array.deinit();
        walker_emitter_array.deinit();
        // The world's clearing empties the cities' lists with the cities.
        test_city->lists[City::WALKERS].clear(false);
        test_city->lists[City::VISITORS].clear(false);
        test_city->lists[City::WALKER_EMITTERS].clear(false);
        // Set back by hand, so the second run does not carry on from the first one's last
        // departure.
        visitor_array.last_departure = -1;
        return state;
    };
    const u32 start = sys.game_time_ms;
    const std::vector<float> first = run();
    // Game time has moved on during the first run and is part of the starting state, so it is
    // wound back before the second.
    sys.game_time_ms = start;
    const std::vector<float> second = run();
    // Two empty vectors would be equal too, so there must be walkers left at the end of the run.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(WalkerTest, NodesWithinReachAlongTheLinks) {
    // From the link 0 -> 1 on: 1 -> 2 (200 units) reaches node 2 with 50
    // left, so 2 -> 3 reaches node 3; nothing goes back along a link.
    DynArray nodes;
    nodes.init(i32(sizeof(PathNode*)), 8, 0);
    walker_array.collect_nodes(nodes, 250, ring_link(0, 1), false, nullptr);
    ASSERT_EQ(nodes.count, 2);
    EXPECT_EQ(*static_cast<PathNode**>(nodes.get(1)), corner(2));
    // The nodes come in the order they are reached along the ring: corner 2 first, then corner 3.
    EXPECT_EQ(*static_cast<PathNode**>(nodes.get(2)), corner(3));
    // The one road piece is not on screen: hidden pieces count, shown ones not.
    nodes.clear(false);
    walker_array.collect_nodes(nodes, 250, ring_link(0, 1), true, test_city->road_network);
    EXPECT_EQ(nodes.count, 2);
    // With the piece marked as drawn it counts as on screen, and the same search now leaves out
    // both nodes.
    test_city->get_road(1)->drawn = 1;
    nodes.clear(false);
    walker_array.collect_nodes(nodes, 250, ring_link(0, 1), true, test_city->road_network);
    EXPECT_EQ(nodes.count, 0);
    nodes.clear(false);
    // The link 1 -> 2 is 200 units long, yet 150 still collects node 2: a link is taken while some
    // reach is left. After it nothing is left, so 2 -> 3 is not followed.
    walker_array.collect_nodes(nodes, 150, ring_link(0, 1), false, nullptr);
    EXPECT_EQ(nodes.count, 1) << "only the next link is within 150";
}

}  // namespace
