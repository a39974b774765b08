// Pedestrians of the title city on the GL backend: residents out on the
// pavements at noon, a group of four in its formation and a group standing
// at a closed crossing. Each picture is drawn twice, with and without the
// walkers shown: where a walker's chest projects, the person changes the
// picture, and under its feet the empty picture shows the pavement's grey.
// Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/res/model_res.h"
#include "game/state/game_clock.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::channel;

// The sample person's chest stands this high over its feet (120 cm at half
// a unit a centimetre).
constexpr float kChestHeight = 60.0f;
// A person changes a pixel by more than this in some channel.
constexpr int kChanged = 40;
// The pavement is grey: its channels lie this close together.
constexpr int kGreySpread = 40;
constexpr u32 kStepMs = 100;

int difference(u32 a, u32 b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
    return most;
}
bool grey(u32 c) {
    const int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
    return std::max({r, g, b}) - std::min({r, g, b}) <= kGreySpread;
}

class CityWalkersGlTest : public CityGlTest {
protected:
    void SetUp() override {
        CityGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        std::memset(object_display_flags, 1, sizeof object_display_flags);
        enter_title_city();
        city = city_view.current_city();
        ASSERT_NE(city, nullptr);
        game_clock.minute = 12 * 60;
        saved_speed = sys.speed;
        sys.speed = 1;
    }
    void TearDown() override {
        if (on_gl) std::memset(object_display_flags, 1, sizeof object_display_flags);
        sys.speed = saved_speed;
        CityGlTest::TearDown();
    }
    void run_steps(i32 n) {
        for (i32 i = 0; i < n; ++i) {
            sys.game_time_ms += kStepMs;
            game_clock.minute += 0.25f;
            city_view.step();
        }
    }
    void look_at(const ObjectPoint& p, float distance) {
        CameraParams camera;
        city_view.view->get_camera(&camera);
        camera.target = {p.x, p.y, p.z + kChestHeight / 2};
        camera.distance = distance;
        camera.pitch = 0.5f;
        city_view.apply_camera(&camera, true);
    }
    // The picture with the walkers and without them.
    void draw_both(const char* with, const char* without) {
        shown = draw(with);
        object_display_flags[OWNER_WALKER] = object_display_flags[OWNER_WALKER_HEAD] = 0;
        empty = draw(without);
        object_display_flags[OWNER_WALKER] = object_display_flags[OWNER_WALKER_HEAD] = 1;
    }
    // Whether the walker shows at its chest; `on_grey` tells whether the
    // empty picture is grey (pavement or street) under its feet.
    bool stands_out(const Walker& w, bool* on_grey = nullptr) {
        int cx = 0, cy = 0, fx = 0, fy = 0;
        if (!on_screen({w.position.x, w.position.y, w.position.z + kChestHeight}, &cx, &cy) ||
            !on_screen({w.position.x, w.position.y, w.position.z + 1}, &fx, &fy))
            return false;
        const size_t chest = size_t(cy) * W + size_t(cx);
        if (on_grey) *on_grey = grey(empty[size_t(fy) * W + size_t(fx)]);
        return difference(shown[chest], empty[chest]) > kChanged;
    }
    // The frames a city's street takes to make ready what it needs; fails
    // when it is never ready.
    void prepare_street() {
        constexpr i32 kMostFrames = 1000;
        for (i32 i = 0; i < kMostFrames && !city_view.street_prepared(); ++i) city_view.update_actors();
        ASSERT_TRUE(city_view.street_prepared());
    }
    // A pavement node of the title city with links, and a group of `kind`
    // on it.
    Walker* group_at(PathNode* node, i32 kind) {
        const i32 leader = visitor_array.add_group(city->id, kind, 0);
        return walker_array.get(walker_array.create_for_visitor(node, leader));
    }
    // A node with links of the pavement; with `crossing`, the kerb of a
    // signalled crossing: a node next to pavement whose way on is a link a
    // junction's lights switch.
    PathNode* pavement_node(bool crossing) {
        for (i32 s = 1; s <= city->city_map->sector_count; ++s) {
            PathNodes* g = city->city_map->sector(s)->path_graph;
            for (i32 n = 1; g && n <= g->node_count(); ++n) {
                PathNode* node = g->get_node(n);
                if (node->link_count == 0) continue;
                if (!crossing) {
                    if (node->spawn() == kSpawnWalker) return node;
                    continue;
                }
                bool signalled = false, beside_pavement = false;
                for (i32 l = 0; l < node->link_count; ++l) {
                    const PathLink* link = node->links[l];
                    signalled = signalled || (link->node_a == node && link->junction_key != 0);
                    beside_pavement = beside_pavement || link->other_end(node)->spawn() == kSpawnWalker;
                }
                if (signalled && beside_pavement) return node;
            }
        }
        return nullptr;
    }

    City* city = nullptr;
    std::vector<u32> shown, empty;
    i16 saved_speed = 0;
};

TEST_F(CityWalkersGlTest, ResidentsWalkThePavementsAtNoon) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    run_steps(300);
    ASSERT_GE(city->list_count(City::WALKERS), 20);
    const Walker* w = walker_array.get(city->list_id(City::WALKERS, 1));
    look_at(w->position, 700);
    draw("city_walkers_noon_warmup");  // the walkers get their actors
    draw_both("city_walkers_noon", "city_walkers_noon_empty");
    // Singles and leaders walk the links; followers keep their places in the
    // formation beside them, which may lie past a narrow pavement's kerb.
    i32 seen = 0, on_grey = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKERS); ++n) {
        const Walker& w = *walker_array.get(city->list_id(City::WALKERS, n));
        bool grey_under = false;
        if (w.walker_role == WALKER_FOLLOWER || !stands_out(w, &grey_under)) continue;
        ++seen;
        on_grey += grey_under ? 1 : 0;
    }
    EXPECT_GE(seen, 1);
    EXPECT_GT(on_grey * 2, seen) << "most walk on pavement or street, not on the grass";
}

TEST_F(CityWalkersGlTest, AGroupOfFourKeepsItsFormation) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    PathNode* node = pavement_node(false);
    ASSERT_NE(node, nullptr);
    Walker* leader = group_at(node, GROUP_FOUR_FRIENDS);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(leader->followers.count, 3);
    for (i32 i = 0; i < 10; ++i) {
        sys.game_time_ms += kStepMs;
        walker_array.process();
    }
    EXPECT_GT(std::hypot(leader->position.x - node->position.x, leader->position.y - node->position.y), 1.0f)
        << "the group has set out";
    look_at(leader->position, 400);
    draw("city_walkers_four_warmup");
    draw_both("city_walkers_four", "city_walkers_four_empty");
    EXPECT_TRUE(stands_out(*leader));
    for (i32 n = 1; n <= 3; ++n) EXPECT_TRUE(stands_out(*leader->follower(n))) << "follower " << n;
    // However slowly it steps, a group in sight is never taken off the street.
    leader->update_interval = 1000;
    EXPECT_FALSE(walker_array.can_remove(leader->walker_id));
    ObjectPoint away = leader->position;
    away.x += 20000;
    look_at(away, 400);
    EXPECT_TRUE(walker_array.can_remove(leader->walker_id));
    // Emptying the walkers with the world takes their actors along.
    std::vector<i32> actors = {leader->body_actor_id, leader->head_actor_id};
    for (i32 n = 1; n <= 3; ++n) actors.push_back(leader->follower(n)->body_actor_id);
    walker_array.deinit();
    for (const i32 id : actors) EXPECT_EQ(CityView::world_actor(id), nullptr) << id;
}

TEST_F(CityWalkersGlTest, AGroupWaitsAtARedCrossing) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    PathNode* node = pavement_node(true);
    ASSERT_NE(node, nullptr) << "the junction has pedestrian crossings";
    for (i32 l = 0; l < node->link_count; ++l) node->links[l]->pass_state = kPassClosed;
    Walker* leader = group_at(node, GROUP_COUPLE);
    ASSERT_NE(leader, nullptr);
    const ObjectPoint start = leader->position;
    for (i32 i = 0; i < 20; ++i) {
        sys.game_time_ms += kStepMs;
        walker_array.process();
        // The junction's phases would open the crossing again.
        for (i32 l = 0; l < node->link_count; ++l) node->links[l]->pass_state = kPassClosed;
    }
    EXPECT_EQ(leader->moving, 0) << "the group stands at the kerb";
    EXPECT_FLOAT_EQ(leader->position.x, start.x);
    EXPECT_FLOAT_EQ(leader->position.y, start.y);
    look_at(leader->position, 400);
    draw("city_walkers_crossing_warmup");
    draw_both("city_walkers_crossing", "city_walkers_crossing_empty");
    EXPECT_TRUE(stands_out(*leader));
    EXPECT_TRUE(stands_out(*leader->follower(1)));
    // A view that deletes every actor may take a body before its head, which
    // hangs on the body's bones.
    Actor* head = CityView::world_actor(leader->head_actor_id);
    ASSERT_NE(head, nullptr);
    BaseView::delete_actor(CityView::world_actor(leader->body_actor_id));
    EXPECT_EQ(leader->body_actor_id, 0);
    BaseView::delete_actor(head);
    EXPECT_EQ(leader->head_actor_id, 0);
}

}  // namespace

// A city's first frame loads only the looks of the people it shows; the
// rest of the street (every look, the kept actors) is made ready a step a
// frame after it.
TEST_F(CityWalkersGlTest, TheFirstFrameLeavesTheStreetsLooksToTheFramesAfterIt) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    auto looks_loaded = [] {
        i32 loaded = 0;
        for (i32 n = 1; n <= model_res.body_count; ++n)
            if (const ModelBody* b = model_res.body(n); b && b->use.definition) ++loaded;
        return loaded;
    };
    const i32 shown_before = looks_loaded();
    const u64 spares_before = u64(BaseView::actors->spare_count());
    const u64 first_frame_start = mem.blocks_made();
    game_hooks.draw_view(GAME_MODE_CITY);
    const u64 first_frame = mem.blocks_made() - first_frame_start;
    EXPECT_FALSE(city_view.street_prepared());
    EXPECT_EQ(u64(BaseView::actors->spare_count()), spares_before) << "no kept actor made yet";
    const u64 after_start = mem.blocks_made();
    i32 steps = 0;
    for (; !city_view.street_prepared() && steps < 1000; ++steps) city_view.update_actors();
    const u64 after = mem.blocks_made() - after_start;
    ASSERT_TRUE(city_view.street_prepared());
    EXPECT_GT(steps, 2);
    EXPECT_GT(looks_loaded(), shown_before);
    i32 people = 0, cars = 0;
    city_view.street_peak(city, &people, &cars);
    EXPECT_GE(BaseView::actors->spare_count(), std::min(2 * people + cars, ActorList::kMaxSpares / 2));
    // A body for each person, a head for each and a car's body for each car,
    // each kept in storage of its own model kind.
    EXPECT_GE(BaseView::actors->spares_of_kind(Actor::KIND_SKINNED), people);
    EXPECT_GE(BaseView::actors->spares_of_kind(Actor::KIND_STATIC), people + cars);
    // The bulk of it is no longer the first frame's.
    EXPECT_GT(after, first_frame);
}

// Once the street is made ready, its busiest hour comes without a block
// made: as many people stepping out afterwards, in groups on one piece of
// pavement, take their walkers, follower lists and groups and their bodies'
// and heads' actors from what was kept: the city's own list steps its room
// up as before (it is saved with the game) into a block made ready.
TEST_F(CityWalkersGlTest, TheBusiestHoursPeopleStepOutIntoWhatTheFirstFramesMadeReady) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    game_hooks.draw_view(GAME_MODE_CITY);
    prepare_street();
    i32 people = 0, cars = 0;
    city_view.street_peak(city, &people, &cars);
    ASSERT_GE(people, 8);
    PathNode* node = pavement_node(false);
    ASSERT_NE(node, nullptr);
    // The visitors are the city's residents, there before the street fills.
    std::vector<i32> leaders;
    for (i32 n = city->list_count(City::WALKERS); n + 4 <= people; n += 4)
        leaders.push_back(visitor_array.add_group(city->id, GROUP_FOUR_FRIENDS, 0));
    const DynArray& city_list = city->lists[City::WALKERS];
    const i32 room_before = city_list.capacity;
    const u64 before = mem.blocks_made();
    for (const i32 leader : leaders) ASSERT_NE(walker_array.create_for_visitor(node, leader), 0);
    // The frame's pass that gives walkers their actors (a look's blend
    // tables, made when it is first drawn, are not the street's).
    city_view.update_actors();
    EXPECT_EQ(mem.blocks_made() - before, 0u);
    // The city's list steps its room up as one without the ready block
    // would (its room is saved with the game).
    EXPECT_GT(city_list.capacity, room_before);
    EXPECT_EQ((city_list.capacity - room_before) % city_list.grow_step, 0);
    i32 dressed = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKERS); ++n) {
        const Walker* w = walker_array.get(city->list_id(City::WALKERS, n));
        dressed += w && CityView::world_actor(w->body_actor_id) && CityView::world_actor(w->head_actor_id) ? 1 : 0;
    }
    EXPECT_EQ(dressed, i32(leaders.size()) * 4);
}

// People out when a city is first shown get their actors in that frame,
// before the street's reserve (made over the frames after it) stocks its
// kept actors, and people who step
// out when no kept actor is spare get new ones; both are made ready all the
// same (with the reserve, with their build), so that when they leave and
// others of their looks step out (hours later in a game), their kept actors
// are taken back without a block made.
TEST_F(CityWalkersGlTest, PeopleOutAtTheFirstFrameOrBuiltLaterComeBackIntoWhatWasMadeReady) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    PathNode* node = pavement_node(false);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(group_at(node, GROUP_FOUR_FRIENDS), nullptr);
    game_hooks.draw_view(GAME_MODE_CITY);
    prepare_street();
    std::vector<Walker*> out;
    for (i32 n = 1; n <= city->list_count(City::WALKERS); ++n)
        if (Walker* w = walker_array.get(city->list_id(City::WALKERS, n)); w && CityView::world_actor(w->body_actor_id))
            out.push_back(w);
    ASSERT_GE(out.size(), 4u);
    std::vector<Actor*> held;
    auto leave = [&] {
        held.clear();
        for (Walker* w : out) {
            if (Actor* head = CityView::world_actor(w->head_actor_id)) {
                held.push_back(head);
                BaseView::delete_actor(head);
            }
            held.push_back(CityView::world_actor(w->body_actor_id));
            BaseView::delete_actor(held.back());
        }
    };
    auto come_back = [&] {
        const u64 before = mem.blocks_made();
        city_view.update_actors();
        return mem.blocks_made() - before;
    };
    leave();
    EXPECT_EQ(come_back(), 0u) << "held at the reserve";
    // Each took back the kept actor of its own look, not a reserve's.
    i32 own = 0;
    for (const Walker* w : out)
        for (const i32 id : {w->body_actor_id, w->head_actor_id})
            own += std::find(held.begin(), held.end(), CityView::world_actor(id)) != held.end() ? 1 : 0;
    EXPECT_EQ(own, i32(held.size()));

    leave();
    BaseView::actors->drop_spares();
    come_back();
    leave();
    EXPECT_EQ(come_back(), 0u) << "built after the reserve";
}
