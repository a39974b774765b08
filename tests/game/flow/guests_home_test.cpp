// Guests going home on the whole sample data set: campaign 2 in Munich with
// the staffed bistro by the road ring. A party of three residents seated
// inside leaves the building one by one; each gets a walker at the door that
// stands in front of it, the leader waits until everyone has stood there a
// while, leads the party to the firm's pavement node and walks on, and when
// the street lets it go every member waits at its home emitter again, once.
// Leaving ends safely for a visitor, firm or leader that is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/state/random_customer.h"
#include "game/interior/floor.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "tests/game/save/title_save_fixture.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr i32 kSeed = 75;
constexpr float kBistroAt[2] = {4352, 3200};
constexpr u32 kStepMs = 100;
// Far enough for the party to gather, walk to the node and on.
constexpr i32 kMaxSteps = 600;
// The waiting area lies a few cells out from the door.
constexpr float kWaitingReach = 160;

class GuestsHomeTest : public TitleSaveTest {
protected:
    void SetUp() override {
        TitleSaveTest::SetUp();
        if (HasFatalFailure()) return;
        saved_speed = sys.speed;
        misc.set_random_seed(kSeed);
        start_campaign_2();
        if (HasFatalFailure()) return;
        const char* why = nullptr;
        firm = staffed_bistro::open(kBistroAt[0], kBistroAt[1], &why);
        ASSERT_NE(firm, nullptr) << why;
        door_node = WalkerArray::firm_door_node(*firm, &sector);
        ASSERT_NE(door_node, nullptr) << "the bistro finds its pavement node";
        City* city = firm->get_city();
        for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS) && !home; ++n) {
            WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n));
            if (e && e->waiting.count >= 4) home = e;
        }
        ASSERT_NE(home, nullptr) << "an emitter with residents";
        sys.speed = 1;
    }
    void TearDown() override {
        sys.speed = saved_speed;
        TitleSaveTest::TearDown();
    }

    // `n` residents of the home emitter taken off it and seated inside as
    // one party (leader first), as the door makes them.
    std::vector<Visitor*> seat_party(i32 n) {
        std::vector<Visitor*> party;
        VisitorGroup* group = n > 1 ? static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup)))) : nullptr;
        Floor* floor = firm->get_floor(1);
        for (i32 k = 0; k < n; ++k) {
            Visitor* v = visitor_array.get(*static_cast<const i32*>(home->waiting.get(home->waiting.count)));
            v->leave_walker_emitter(false);
            if (group) {
                v->group = group;
                v->in_group = 1;
                v->is_follower = k > 0;
                group->members[group->member_count++] = {u8(k ? ROLE_FRIEND : ROLE_LEADER), i32(v->id)};
                group->group_kind = u8(n);
            }
            i32 x = 0, y = 0;
            EXPECT_TRUE(floor->find_free_cell(floor->width / 2, 2, &x, &y, 0, 10, true));
            v->unit_id = floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
            EXPECT_NE(i32{v->unit_id}, 0);
            party.push_back(v);
        }
        return party;
    }

    void leave(Visitor* v) { firm->release_leaving_unit(*unit_array.get(v->unit_id)); }

    void step() {
        sys.game_time_ms += kStepMs;
        walker_array.process();
    }

    i32 times_waiting_at_home(const Visitor* v) const {
        i32 n = 0;
        for (i32 i = 1; i <= home->waiting.count; ++i)
            n += *static_cast<const i32*>(home->waiting.get(i)) == i32(v->id);
        return n;
    }

    Firm* firm = nullptr;
    PathNode* door_node = nullptr;
    CityMapSector* sector = nullptr;
    WalkerEmitter* home = nullptr;
    i16 saved_speed = 0;
};

// Takes a guest's unit off its floor, as a firm that is pulled down does.
void drop_unit(i16 unit) {
    Floor* floor = unit_array.get(unit)->get_floor();
    for (i32 i = floor->units.count; i >= 1; --i)
        if (*static_cast<const i16*>(floor->units.get(i)) == unit) floor->remove_unit(i);
}

i32 live_walkers() {
    i32 n = 0;
    for (i32 id = 1; id <= walker_array.count(); ++id) n += walker_array.get(id) != nullptr;
    return n;
}

float planar_distance(const D3DVECTOR& a, const Object& o) {
    return std::hypot(a.x - o.position.x, a.y - o.position.y);
}

TEST_F(GuestsHomeTest, APartyThatAteGathersWalksToTheRoadAndGoesHome) {
    std::vector<Visitor*> party = seat_party(3);
    // An encounter of a kind that leaving gives back (a chef who wants to
    // join keeps his).
    i16 encounter = random_customer_system.pick_encounter();
    while (encounter && random_customer_system.get(encounter)->kind == ENCOUNTER_CHEF_JOIN)
        encounter = random_customer_system.pick_encounter();
    ASSERT_NE(i32{encounter}, 0);
    party[1]->encounter_id = encounter;
    party[0]->target_firm_id = i16(firm->id);
    const i32 walkers_before = live_walkers();
    const D3DVECTOR node_at = [&] {
        D3DVECTOR p = door_node->position;
        p.x += float(sector->origin_x);
        p.y += float(sector->origin_y);
        return p;
    }();

    // The two friends come out first; the leader is still eating.
    leave(party[2]);
    leave(party[1]);
    Walker* second = walker_array.get(party[1]->walker_id);
    Walker* third = walker_array.get(party[2]->walker_id);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(i32{party[1]->unit_id}, 0);
    EXPECT_EQ(i32{second->walker_role}, WALKER_FOLLOWER);
    EXPECT_EQ(i32{second->origin_firm_id}, firm->id);
    EXPECT_TRUE(second->walker_flags & WALKER_FROM_RESTAURANT);
    D3DVECTOR door;
    ASSERT_TRUE(firm->door_centre(&door));
    EXPECT_LT(planar_distance(door, *second), kWaitingReach) << "it stands by the door";
    EXPECT_LT(second->position.y, firm->matrix._42) << "out in front of the building";
    EXPECT_EQ(i32{party[1]->encounter_id}, 0) << "its encounter was given back";
    EXPECT_EQ(random_customer_system.release_encounter(encounter), 0) << "free again";
    // The second stands beside the third, by their places in the formation.
    EXPECT_GT(std::hypot(second->destination.x - third->destination.x, second->destination.y - third->destination.y),
              1.0f);

    for (i32 i = 0; i < 50; ++i) step();
    EXPECT_FALSE(second->moving);
    EXPECT_TRUE(second->walker_flags & WALKER_FROM_RESTAURANT) << "a follower waits for its leader";

    leave(party[0]);
    Walker* leader = walker_array.get(party[0]->walker_id);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(i32{leader->walker_role}, WALKER_LEADER);
    EXPECT_EQ(i32{party[0]->target_firm_id}, 0) << "the visit is over";
    EXPECT_EQ(live_walkers(), walkers_before + 3);

    // The friends have stood long enough: the leader goes once it stood.
    step();
    step();
    EXPECT_TRUE(leader->walker_flags & WALKER_TO_ROAD);
    EXPECT_EQ(leader->followers.count, 2);
    EXPECT_EQ(i32{leader->origin_firm_id}, 0);
    EXPECT_FALSE(second->walker_flags & (WALKER_FROM_RESTAURANT | WALKER_TO_ROAD));

    i32 steps = 0;
    while (steps < kMaxSteps && (leader->walker_flags & WALKER_TO_ROAD)) {
        step();
        ++steps;
    }
    ASSERT_FALSE(leader->walker_flags & WALKER_TO_ROAD) << "reached the pavement";
    EXPECT_LT(planar_distance(node_at, *leader), Walker::kFormationStep) << "at the firm's node";
    for (i32 i = 0; i < 100; ++i) step();
    EXPECT_GT(planar_distance(node_at, *leader), Walker::kFormationStep) << "and walked on";
    EXPECT_LT(planar_distance({leader->position.x, leader->position.y, 0}, *second), 2 * Walker::kFormationStep)
        << "with its friends beside it";
    EXPECT_GT(leader->update_interval, WalkerArray::kRemovableInterval) << "no longer heading for a firm";

    // The street lets the party go: each member waits at home once again.
    walker_array.remove_walker(party[0]->walker_id);
    for (Visitor* v : party) {
        EXPECT_EQ(i32{v->walker_id}, 0);
        EXPECT_EQ(i32{v->emitter_id}, home->emitter_id);
        EXPECT_EQ(times_waiting_at_home(v), 1);
        EXPECT_EQ(v->group, nullptr);
    }
    EXPECT_EQ(live_walkers(), walkers_before);
}

TEST_F(GuestsHomeTest, LeavingEndsSafelyForWhatIsGone) {
    // A visitor that is gone makes nothing.
    const i32 walkers_before = live_walkers();
    EXPECT_EQ(walker_array.add_group_from_firm(visitor_array.count() + 5, firm->id, 0, 0, 0, 0, 0, false), 0);
    EXPECT_EQ(live_walkers(), walkers_before);

    // A firm that is gone sends a resident straight home and frees a
    // visitor without one.
    std::vector<Visitor*> alone = seat_party(1);
    drop_unit(alone[0]->unit_id);
    ASSERT_EQ(i32{alone[0]->unit_id}, 0);
    EXPECT_EQ(walker_array.add_group_from_firm(i32(alone[0]->id), firm->id + 100, 0, 0, 0, 0, 0, false), 0);
    EXPECT_EQ(times_waiting_at_home(alone[0]), 1);
    const i32 stranger = visitor_array.add(firm->get_city()->id);
    firm->get_city()->append_list_id(City::VISITORS, stranger);
    EXPECT_EQ(walker_array.add_group_from_firm(stranger, firm->id + 100, 0, 0, 0, 0, 0, false), 0);
    EXPECT_EQ(visitor_array.get(stranger), nullptr);

    // A follower whose leader went while it waited goes on alone.
    std::vector<Visitor*> pair = seat_party(2);
    leave(pair[1]);
    Walker* follower = walker_array.get(pair[1]->walker_id);
    ASSERT_NE(follower, nullptr);
    drop_unit(pair[0]->unit_id);
    walker_array.send_home(*pair[0]);
    for (i32 i = 0; i < 60 && !(follower->walker_flags & WALKER_TO_ROAD); ++i) step();
    EXPECT_EQ(i32{follower->walker_role}, WALKER_SINGLE);
    EXPECT_TRUE(follower->walker_flags & WALKER_TO_ROAD);
    walker_array.remove_walker(pair[1]->walker_id);
    EXPECT_EQ(times_waiting_at_home(pair[1]), 1);
    EXPECT_EQ(times_waiting_at_home(pair[0]), 1);
}

}  // namespace
