// Visitors: the saved record's layout, the draws of willingness, age and
// customer class, groups and their dissolving at the emitters, the class
// names, the pedestrian target and the residents of a new game, and the
// records of visitors who went kept for the next ones.
#include "game/city/visitor.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "game/res/city_res.h"
#include "game/flow/game.h"
#include "game/res/head_body_res.h"
#include "game/state/game_clock.h"
#include "engine/base/mem.h"
#include "tests/game/city/people_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

class VisitorTest : public PeopleFixture {
protected:
    // Runs `draw` on the generator and puts its seed back, so that the
    // code under test meets the same draws.
    template <class F>
    auto peek(F draw) {
        // The forecast holds only if `draw` asks for the same ranges in the same order as the code
        // under test does from this point on. An extra draw put in front of the tested one makes
        // the expectations below wrong.
        const i32 seed = misc.get_random_seed();
        auto value = draw();
        misc.set_random_seed(seed);
        return value;
    }
    // Gives null for the id of a removed visitor. An id can be taken again by a later visitor, so
    // don't hold on to one across removals.
    Visitor* visitor(i32 id) { return visitor_array.get(id); }
};

// The fields lie without padding: walker_id takes four bytes from offset 6. A reference can't be
// bound to such a field, which is why the tests below write i32{v->walker_id} to compare a copy.
// The name has 56 - 23 = 33 bytes and the script file 317 - 56 = 261, each with room for the
// closing zero.
TEST_F(VisitorTest, RecordLayoutIsTheSavedOne) {
    struct Field {
        size_t offset, expected;
    };
    const Field fields[] = {
        {offsetof(VisitorRecord, unit_id), 4},
        {offsetof(VisitorRecord, walker_id), 6},
        {offsetof(VisitorRecord, city_id), 10},
        {offsetof(VisitorRecord, home_emitter_id), 12},
        {offsetof(VisitorRecord, emitter_id), 16},
        {offsetof(VisitorRecord, customer_class), 18},
        {offsetof(VisitorRecord, age), 20},
        {offsetof(VisitorRecord, gender), 22},
        {offsetof(VisitorRecord, name), 23},
        {offsetof(VisitorRecord, script_file), 56},
        {offsetof(VisitorRecord, script_set), 317},
        {offsetof(VisitorRecord, encounter_id), 318},
        {offsetof(VisitorRecord, will_go), 320},
        {offsetof(VisitorRecord, target_firm_id), 321},
        {offsetof(VisitorRecord, group_slot), 324},
        {offsetof(VisitorRecord, is_follower), 328},
        {offsetof(VisitorRecord, food_expectation), 331},
        {offsetof(VisitorRecord, favourite_recipe_id), 334},
        {offsetof(VisitorRecord, appearance), 336},
        {offsetof(VisitorGroup, members[1].visitor_id), 10},
        {offsetof(VisitorGroup, group_kind), 24},
        {offsetof(VisitorGroup, group_flags), 25},
    };
    // A failure prints the two offsets but not the field; the expected number finds it in the
    // table.
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected);
}

TEST_F(VisitorTest, WillGoFollowsTheTunedPercentage) {
    struct Case {
        const char* value;
        i32 willing_of_100;  // -1: as the draws say
    };
    // 99 already means everybody, because the draw runs from 0 to 99 and may equal the percentage.
    // For the same reason 40 accepts 41 of the 100 draws, 0 to 40, and -1 is needed for nobody.
    for (const Case c : {Case{"99", 100}, Case{"150", 100}, Case{"-1", 0}, Case{"40", -1}}) {
        set_key("[will/go]50", std::string("[will/go]") + c.value);
        i32 willing = 0, expected = 0;
        for (i32 i = 0; i < 100; ++i) {
            // Looks ahead before add() makes the visitor: willingness is the first thing drawn for
            // a new one.
            expected += peek([] { return misc.random(100); }) <= std::atoi(c.value) ? 1 : 0;
            willing += visitor(visitor_array.add(city_id))->will_go;
        }
        EXPECT_EQ(willing, c.willing_of_100 < 0 ? expected : c.willing_of_100) << c.value;
        if (c.willing_of_100 < 0) {
            // Without this, a count of 0 on both sides would pass as agreement.
            EXPECT_GT(willing, 0);
        }
        // Empties the array so that each percentage starts without the visitors of the last one.
        visitor_array.deinit();
    }
}

// The first two arguments of draw_age are the shares of children and adults, and seniors get the
// rest: 1 to 33 is a child, 34 to 66 an adult, 67 to 100 a senior. A gender of 0 leaves the gender
// to be drawn.
TEST_F(VisitorTest, AgeClassesSplitTheDrawAt33And66) {
    Visitor* v = visitor(visitor_array.add(city_id));
    bool seen[101] = {};
    for (i32 seed = 1; seed <= 3000; ++seed) {
        misc.set_random_seed(seed);
        // Gender is drawn before age, so the look ahead has to use up that draw first to reach the
        // one that decides the class.
        const i32 e = peek([] {
            misc.random(2);
            return misc.random(100) + 1;
        });
        seen[e] = true;
        v->draw_age(33, 33, 0);
        const i32 expected = e <= 33 ? AGE_CHILD : e <= 66 ? AGE_ADULT : AGE_SENIOR;
        ASSERT_EQ(v->age_class(), expected) << "draw " << e << " age " << v->age;
        ASSERT_TRUE(v->gender == GENDER_MALE || v->gender == GENDER_FEMALE);
    }
    // Proves that the seeds did reach both sides of each border. If the generator changes and one
    // is missed, raise the number of seeds.
    for (const i32 edge : {1, 33, 34, 66, 67, 100}) EXPECT_TRUE(seen[edge]) << edge;
    // Shares of 0 and 100 leave no room for chance, so repeating the call with running draws must
    // give the same class each time. A given gender is kept as it is.
    for (i32 i = 0; i < 50; ++i) {
        v->draw_age(0, 100, GENDER_FEMALE);
        EXPECT_EQ(v->age_class(), AGE_ADULT);
        EXPECT_EQ(v->gender, GENDER_FEMALE);
        v->draw_age(0, 0, 0);
        EXPECT_EQ(v->age_class(), AGE_SENIOR);
        EXPECT_LE(v->age, 99);
    }
}

TEST_F(VisitorTest, CustomerClassWalksTheCitysShares) {
    // The shares are written into the record the city itself uses, so the draw below reads these
    // and not the ones of the test data.
    CityRecord* rec = test_city->record();
    const i8 local[kLocalClassCount] = {10, 10, 20, 20, 20, 10, 10};
    const i8 tourist[kTouristClassCount] = {30, 30, 20, 10};  // 90: draws 90..99 keep the class
    std::copy(local, local + kLocalClassCount, rec->values_b);
    std::copy(tourist, tourist + kTouristClassCount, rec->values_e);
    // The class of a draw, from the cumulative shares.
    const i32 local_top[kLocalClassCount] = {10, 20, 40, 60, 80, 90, 100};
    const i32 tourist_top[kTouristClassCount] = {30, 60, 80, 90};
    Visitor* v = visitor(visitor_array.add(city_id));
    bool seen_local_edges = false, seen_kept = false;
    for (i32 seed = 1; seed <= 1500; ++seed) {
        misc.set_random_seed(seed);
        // Odd seeds test locals and even seeds tourists, so both tables are walked in one loop.
        const bool is_tourist = seed % 2 == 0;
        v->customer_kind = is_tourist ? CUSTOMER_TOURIST : CUSTOMER_LOCAL;
        // A value that no draw can give, so a class left alone can be told from a class drawn as
        // 0.
        v->customer_class = -5;
        const i32 r = peek([] { return misc.random(100); });
        v->draw_customer_class();
        const i32* top = is_tourist ? tourist_top : local_top;
        const i32 n = is_tourist ? kTouristClassCount : kLocalClassCount;
        i32 expected = -5;
        // Running from the last class down leaves the lowest one whose sum lies above the draw.
        for (i32 c = n - 1; c >= 0; --c)
            if (r < top[c]) expected = c;
        ASSERT_EQ(v->customer_class, expected) << (is_tourist ? "tourist " : "local ") << r;
        seen_local_edges = seen_local_edges || (!is_tourist && r == 99);
        seen_kept = seen_kept || expected == -5;
    }
    // The two ends worth proving: a local draw of 99 still finds the last class, and some tourist
    // draw fell into the missing 10.
    EXPECT_TRUE(seen_local_edges);
    EXPECT_TRUE(seen_kept);
}

TEST_F(VisitorTest, ClassAndKindNames) {
    struct Case {
        const char* text;
        i32 class_index, kind;
    };
    // Case is ignored but the whole text must match, so one letter too many gives -1. Class
    // numbers start at 0 within their own kind: 3 is the lowest tourist class but a middle one
    // among the seven local classes. A class name is not a kind name, nor the other way round.
    for (const Case c : {Case{"local_middle", 4, -1}, Case{"LOCAL_PREMIUM", 0, -1}, Case{"Local_Lower", 6, -1},
                         Case{"TOURIST_LOWER", 3, -1}, Case{"TOURIST", -1, 1}, Case{"Tourist", -1, 1},
                         Case{"local", -1, 0}, Case{"", -1, -1}, Case{"LOCAL_MIDDLEX", -1, -1}}) {
        EXPECT_EQ(customer_class_from_name(c.text), c.class_index) << c.text;
        EXPECT_EQ(customer_kind_from_name(c.text), c.kind) << c.text;
    }
    EXPECT_EQ(customer_class_from_name(nullptr), -1);
}

TEST_F(VisitorTest, NamesAndScriptsLongerThanTheirFieldsAreNotStored) {
    Visitor* v = visitor(visitor_array.add(city_id));
    v->set_name("Ann Lee");
    // 33 characters would leave no room for the closing zero. The name is refused whole, not cut,
    // and the earlier one stays; null is ignored in the same way.
    v->set_name(std::string(33, 'x').c_str());
    v->set_name(nullptr);
    EXPECT_STREQ(v->name, "Ann Lee");
    // The longest name that fits: 32 characters and the zero fill the field.
    v->set_name(std::string(32, 'y').c_str());
    EXPECT_EQ(std::string(v->name), std::string(32, 'y'));
    v->set_script_file(std::string(261, 's').c_str());
    EXPECT_FALSE(v->has_script());
    EXPECT_EQ(v->script_set, 0);
    v->set_script_file("");
    EXPECT_EQ(v->script_set, 1) << "the empty name still marks the script as set";
    v->set_script_file("TELL_1.TXT");
    EXPECT_TRUE(v->has_script());
}

TEST_F(VisitorTest, GroupsOfEachKind) {
    // An unknown kind gives 0, which is no visitor's id, and adds nobody, as the count at the end
    // confirms.
    EXPECT_EQ(visitor_array.add_group(city_id, 5, 0), 0);
    EXPECT_EQ(visitor_array.add_group(city_id, -2, 0), 0);
    // Gender, age and expectations are drawn, so one couple could satisfy the checks by luck.
    for (i32 i = 0; i < 20; ++i) {
        Visitor* leader = visitor(visitor_array.add_group(city_id, GROUP_COUPLE, 0));
        ASSERT_NE(leader->group, nullptr);
        // Members hold ids and not pointers, so each one is looked up in the array. The followers
        // start at slot 1.
        Visitor* partner = visitor(leader->group->members[1].visitor_id);
        EXPECT_NE(partner->gender, leader->gender);
        EXPECT_LE(std::abs(partner->age - leader->age), 4);
        EXPECT_EQ(partner->group_leader(), leader);
        EXPECT_EQ(leader->group_leader(), leader);
        // The partner's two expectations cancel out, as 1 and -1 would.
        EXPECT_EQ(partner->food_expectation + partner->price_expectation, 0);
        EXPECT_EQ(leader->group->members[1].role, ROLE_PARTNER);
    }
    Visitor* four = visitor(visitor_array.add_group(city_id, GROUP_FOUR_FRIENDS, 0));
    ASSERT_EQ(four->group_size(), 4);
    EXPECT_EQ(four->group->group_kind, GROUP_FOUR_FRIENDS);
    for (i32 k = 1; k < 4; ++k) {
        Visitor* f = visitor(four->group->members[k].visitor_id);
        EXPECT_EQ(four->group->members[k].role, ROLE_FRIEND);
        EXPECT_EQ(f->customer_class, four->customer_class);
        EXPECT_TRUE(f->is_follower && f->in_group);
    }
    Visitor* single = visitor(visitor_array.add_group(city_id, GROUP_SINGLE, 0));
    // Somebody alone gets no group block, so code that asks for the group or its leader has to
    // expect null.
    EXPECT_EQ(single->group, nullptr);
    EXPECT_EQ(single->group_leader(), nullptr);
    // 40 in couples, 4 friends and 1 alone make 45 on the city's own list.
    EXPECT_EQ(test_city->list_count(City::VISITORS), 20 * 2 + 4 + 1);
}

// The followers come home first here. The group block is shared by all three, so it may be given
// up once only, when the leader arrives, and each member's pointer to it must be cleared at that
// moment.
TEST_F(VisitorTest, ReturningTheLeaderLastDissolvesTheGroupOnce) {
    const i32 home = walker_emitter_array.add(city_id, 0, 0);
    Visitor* leader = visitor(visitor_array.add_group(city_id, GROUP_THREE_FRIENDS, 0));
    Visitor* a = visitor(leader->group->members[1].visitor_id);
    Visitor* b = visitor(leader->group->members[2].visitor_id);
    VisitorGroup* g = leader->group;
    a->return_to_emitter(home);
    EXPECT_EQ(a->group, g) << "a follower keeps its group until its leader comes home";
    EXPECT_EQ(a->emitter_id, home);
    b->return_to_emitter(home);
    leader->return_to_emitter(home);
    for (Visitor* v : {leader, a, b}) {
        EXPECT_EQ(v->group, nullptr);
        EXPECT_EQ(v->in_group, 0);
        EXPECT_EQ(v->is_follower, 0);
        EXPECT_EQ(i32{v->walker_id}, 0);
    }
    // The emitter counts all three as waiting, those who came before the group broke up included.
    EXPECT_EQ(walker_emitter_array.get(home)->waiting.count, 3);
    // Freeing everyone frees nothing twice (the sanitizer watches).
    visitor_array.deinit();
    EXPECT_EQ(visitor_array.count(), 0);
}

// The opposite order to the test above: the leader goes while the followers still point to the
// shared block. They must turn into single visitors, with a size of 1 and no leader.
TEST_F(VisitorTest, ALeaderRemovedBeforeItsFollowersLeavesThemAlone) {
    Visitor* leader = visitor(visitor_array.add_group(city_id, GROUP_THREE_FRIENDS, 0));
    Visitor* a = visitor(leader->group->members[1].visitor_id);
    Visitor* b = visitor(leader->group->members[2].visitor_id);
    visitor_array.remove(i32(leader->id));
    // Without the detach the followers would read the freed block here (the
    // sanitizer watches).
    for (Visitor* v : {a, b}) {
        EXPECT_EQ(v->group, nullptr);
        EXPECT_EQ(v->in_group, 0);
        EXPECT_EQ(v->is_follower, 0);
        EXPECT_EQ(v->group_size(), 1);
        EXPECT_EQ(v->group_leader(), nullptr);
    }
    visitor_array.deinit();
}

// A street's visitors come and go all day: once a group has gone, the next
// group takes its records and group block without allocating, and finds
// them as new ones (nothing of the last visitors left in them).
TEST_F(VisitorTest, TheNextGroupTakesTheRecordsOfTheLastWithoutAllocating) {
    Visitor* first = visitor(visitor_array.add_group(city_id, GROUP_FOUR_FRIENDS, 0));
    ASSERT_EQ(first->group_size(), 4);
    i32 ids[4];
    // The ids are copied out first, because the removals below give up the group block they are
    // read from.
    for (i32 k = 0; k < 4; ++k) ids[k] = first->group->members[k].visitor_id;
    for (i32 k = 0; k < 4; ++k) {
        Visitor* v = visitor(ids[k]);
        // Leaves marks in the old records, so that one taken again without being cleared would
        // show 77 or 9 below.
        v->target_firm_id = 77;
        v->walker_id = 9;
    }
    // Followers go before the leader, whose slot is 0, so the block still has its owner until the
    // last removal.
    for (i32 k = 3; k >= 0; --k) visitor_array.remove(ids[k]);
    ASSERT_EQ(visitor(ids[0]), nullptr);

    // Both counts start after the removals, so only the making of the new group is measured: one
    // watches the game's own blocks, the other the heap.
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    Visitor* next = visitor(visitor_array.add_group(city_id, GROUP_THREE_FRIENDS, 0));
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(mem.blocks_made(), made);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->group_size(), 3);
    EXPECT_EQ(next->group->group_kind, GROUP_THREE_FRIENDS);
    // Three members take three of the four records kept; whichever they get must look new.
    for (i32 k = 0; k < 3; ++k) {
        Visitor* v = visitor(next->group->members[k].visitor_id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(i32(v->target_firm_id), 0);
        EXPECT_EQ(i32{v->walker_id}, 0);
        EXPECT_EQ(v->group, next->group);
    }
    EXPECT_EQ(next->group->members[3].visitor_id, 0) << "the block is cleared of the group of four";
    // Those kept and those in use go with the array (the heap count of the
    // fixture's end).
    visitor_array.deinit();
}

TEST_F(VisitorTest, MonthChangeClearsEveryTarget) {
    // Targets run from 1 to 5, never 0, so a visitor who was missed can be seen.
    for (i32 i = 0; i < 5; ++i) visitor(visitor_array.add(city_id))->target_firm_id = i16(i + 1);
    // Leaves a hole in the middle of the array, which the month change has to step over, as the
    // null check below does.
    visitor_array.remove(3);
    visitor_array.next_month();
    for (i32 id = 1; id <= visitor_array.count(); ++id)
        if (Visitor* v = visitor(id)) {
            EXPECT_EQ(i32{v->target_firm_id}, 0);
        }
}

TEST_F(VisitorTest, StreetTargetAndHours) {
    // 1000 residents x 25 % x 0.2 x GENERATE[11] 30 / 10000.
    test_city->population = 1000;
    // 1000 x 25 x 0.2 x 30 = 150000, and divided by 10000 that is 15.
    EXPECT_EQ(visitor_array.street_target(city_id, 11), 15);
    EXPECT_EQ(visitor_array.street_target(city_id, 0), 0) << "an hour of 0 drains the streets";
    // There is no city 99: an unknown city wants nobody.
    EXPECT_EQ(visitor_array.street_target(99, 11), 0);
    // The product is now about 3e11, too large for 32 bits, so it has to be limited before it is
    // turned into an integer.
    test_city->population = 2000000000;
    EXPECT_EQ(visitor_array.street_target(city_id, 11), VisitorArray::kMaxStreetTarget) << "held, never wrapped";
    struct Hour {
        float minute;
        i32 hour;
    };
    // The hour is the minute divided by 60 and cut down, then held to 0..23 so that it can index
    // the hourly tables: 1439 gives 23, and 2000 would give 33.
    for (const Hour h : {Hour{0, 0}, Hour{59.9f, 0}, Hour{60, 1}, Hour{1439, 23}, Hour{2000, 23}, Hour{-5, 0}})
        EXPECT_EQ(VisitorArray::hour_index(h.minute), h.hour) << h.minute;
    // The sum of the 24 hourly values in the fixture's GENERATE group; changing one there changes
    // this number and the rates tested further down.
    EXPECT_EQ(visitor_array.generate_sum(), 275);
    set_key("{GENECAFE}\n[C0000]1", "{GENECAFE}\n[C0000]0");
    EXPECT_EQ(visitor_array.genecafe_sum(), 0) << "an empty table sums to 0, and sends nobody";
}

TEST_F(VisitorTest, ResidentsTakeTheirEmittersShares) {
    test_city->population = 1000;
    const i32 a = walker_emitter_array.add(city_id, 0, 0);
    const i32 b = walker_emitter_array.add(city_id, 10, 0);
    const i32 tourist = walker_emitter_array.add(city_id, 20, 0);
    // Emitter a keeps its default weight. The shares of 250 and 750 fit a weight of 100 against
    // 300: 1000 x 100 / 400 and 1000 x 300 / 400.
    walker_emitter_array.get(b)->capacity_weight = 300;
    // Residents live at the other emitters. The weight of 0 also keeps this one out of the sum
    // that the shares are divided by.
    walker_emitter_array.get(tourist)->emitter_type = WalkerEmitter::TOURIST;
    walker_emitter_array.get(tourist)->capacity_weight = 0;
    visitor_array.create_residents();
    EXPECT_EQ(walker_emitter_array.get(a)->waiting.count, 250);
    EXPECT_EQ(walker_emitter_array.get(b)->waiting.count, 750);
    EXPECT_EQ(walker_emitter_array.get(tourist)->waiting.count, 0);
    EXPECT_EQ(test_city->list_count(City::VISITORS), 1000);
    // The waiting list counts from 1 and stores visitor ids, so the entry is read as a number and
    // then looked up.
    const Visitor* v = visitor(*static_cast<i32*>(walker_emitter_array.get(b)->waiting.get(1)));
    EXPECT_EQ(v->home_emitter_id, b);
    EXPECT_EQ(v->emitter_id, b);
    EXPECT_EQ(i32{v->walker_id}, 0);
}

// The guests a restaurant is sent are visitors of their own, made as they
// are sent: a new game's first busy hours take kept records, as many as
// are kept, not one from the heap each (the slots' room aside).
TEST_F(VisitorTest, ANewGamesFirstGuestsTakeKeptRecords) {
    test_city->population = 100;
    walker_emitter_array.add(city_id, 0, 0);
    visitor_array.create_residents();
    // Taken after the residents are made, since the guests are counted on top of them.
    const i32 residents = visitor_array.count();
    // Makes room for all the slots before the heap is watched, so that growing the array can't be
    // mistaken for making a record.
    visitor_array.visitors.set_capacity(residents + VisitorArray::kMaxSpares);
    HeapAllocations heap;
    // Asks for exactly as many as can be kept; one more could need the heap.
    for (i32 i = 0; i < VisitorArray::kMaxSpares; ++i) ASSERT_NE(visitor(visitor_array.add(city_id)), nullptr);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(visitor_array.count(), residents + VisitorArray::kMaxSpares);
    visitor_array.deinit();
}

TEST_F(VisitorTest, FirmDrivenRateFollowsTheHourlyTables) {
    // GVISINT 10 and GENERATE[11] 30 give 5 per run; a table summing to 300.
    set_key("[C1100]30\n[C1200]30", "[C1100]30\n[C1200]55");
    ASSERT_EQ(visitor_array.generate_sum(), 300);
    // The 5 per run is 10 x 30 / 60. So 40 x 0.1 x 5 / 300 gives about 0.067 visitors.
    EXPECT_NEAR(visitor_array.firm_visitor_rate(40, VisitorArray::kGenerateGroup, 11), 40 * 0.1f * 5 / 300, 1e-6f);
    EXPECT_FLOAT_EQ(visitor_array.firm_visitor_rate(40, 4, 11), 4.0f) << "other groups take the count alone";
    // GENERATE is 0 at midnight, and the rate with it.
    EXPECT_EQ(visitor_array.firm_visitor_rate(40, VisitorArray::kGenerateGroup, 0), 0.0f);
    // GENECAFE sums to 1 with its only entry at hour 0: 1 x 10 / 60 truncates to 0.
    EXPECT_EQ(visitor_array.firm_visitor_rate(40, 2, 0), 0.0f);
    // With a sum of 0 the division has to be left out altogether; 0 / 0 in floats would give a NaN
    // that spoils whatever it is added to.
    set_key("{GENECAFE}\n[C0000]1", "{GENECAFE}\n[C0000]0");
    for (const i32 group : {2, 3})
        EXPECT_EQ(visitor_array.firm_visitor_rate(1000, group, 0), 0.0f) << "no division by 0";
}

// Below 1 nobody leaves. From 1 to under 2 somebody leaves on a draw of 0 out of four, and always
// as kind 0. From 2 on somebody leaves each time, and a larger accumulator opens higher kinds: up
// to 2 at 2.0, 3 at 3.5 and 4 at 7.
TEST_F(VisitorTest, AccumulatorsBelowTwoLeaveOneRunInFour) {
    struct Case {
        float accumulator;
        i32 lowest_kind, highest_kind;  // -1: none may leave
    };
    for (const Case c : {Case{0.9f, -1, -1}, Case{1.9f, 0, 0}, Case{2.0f, 0, 2}, Case{3.5f, 0, 3}, Case{7, 0, 4}}) {
        i32 left = 0;
        for (i32 seed = 1; seed <= 400; ++seed) {
            misc.set_random_seed(seed);
            // Looked at for each accumulator but used only between 1 and 2, where this is the
            // first draw made.
            const bool draw_zero = peek([] { return misc.random(4); }) == 0;
            const i32 kind = VisitorArray::firm_group_kind(c.accumulator);
            if (c.accumulator < 1 || (c.accumulator < 2 && !draw_zero)) {
                ASSERT_EQ(kind, -1) << c.accumulator;
                // Runs in which nobody may leave skip the kind checks and are not counted.
                continue;
            }
            ASSERT_GE(kind, c.lowest_kind) << c.accumulator;
            ASSERT_LE(kind, c.highest_kind) << c.accumulator;
            ++left;
        }
        if (c.accumulator >= 2) {
            EXPECT_EQ(left, 400) << c.accumulator;
        } else if (c.accumulator >= 1) {
            // A quarter of 400 is 100. The wide margin allows for seeds that don't spread evenly.
            EXPECT_GT(left, 60);
            EXPECT_LT(left, 140);
        }
    }
}

TEST_F(VisitorTest, PlayersOwnPairsDressPassersByOfTheirGender) {
    struct Pair {
        u8 gender, campaign, free_play, kind;
        i16 head, body;
    };
    // Each pair has its own head and body numbers, so the look tells which pair was chosen. The
    // third is for the campaign, worn with game type 2, and the first two for free play, worn with
    // type 0. The fourth carries both marks but is of kind 3, and must not turn up in either.
    const Pair pairs[] = {
        {'M', 0, 1, 1, 11, 21}, {'F', 0, 1, 1, 12, 22}, {'M', 1, 0, 1, 13, 23}, {'M', 1, 1, 3, 14, 24}};
    for (const Pair& p : pairs) {
        model_head_body_res.add("Body", "Head", "Someone", p.kind, p.campaign, p.free_play, p.gender);
        // Entries count from 1, so the one just added is at `count`. Its model numbers are set by
        // hand because add() is given only names and marks.
        model_head_body_res.get(model_head_body_res.count)->head_model = p.head;
        model_head_body_res.get(model_head_body_res.count)->body_model = p.body;
    }
    struct Case {
        u8 gender;
        i16 game_type;
        i16 head, body;  // the only pair on offer
    };
    for (const Case c : {Case{GENDER_MALE, 0, 11, 21}, Case{GENDER_FEMALE, 0, 12, 22}, Case{GENDER_MALE, 2, 13, 23}}) {
        game.game_type = c.game_type;
        i32 dressed = 0;
        for (i32 i = 0; i < 200; ++i) {
            Visitor* v = visitor(visitor_array.add(city_id));
            // Set before the look is chosen, as the choice goes by gender, and add() may have
            // drawn the other one.
            v->gender = c.gender;
            v->choose_appearance(true);
            // A head of 0 means that no pair was put on. Such visitors are passed over, and the
            // share of the others is checked after the loop.
            if (v->appearance.head_model == 0) continue;
            ++dressed;
            ASSERT_EQ(i32{v->appearance.head_model}, c.head);
            ASSERT_EQ(i32{v->appearance.body_model}, c.body);
        }
        // Four pairs and no other models: a pair three times in four.
        EXPECT_GT(dressed, 100) << int(c.gender) << " " << c.game_type;
        // About 150 of 200 are expected. Exactly 200 would mean that the draw no longer leaves
        // anyone without a pair.
        EXPECT_LT(dressed, 200);
    }
    // The game type and the table of pairs are global and not reset by the fixture, so they are
    // put back here for the tests that follow.
    game.game_type = 0;
    model_head_body_res.deinit();
}

TEST_F(VisitorTest, ScriptedVisitorsTakeTheirGivenLooks) {
    struct Case {
        i32 model_class, first, second;
        i16 unique, head, body;  // -1: as drawn
    };
    // What the two numbers mean depends on the model class. For 1 and 6 the first is a unique
    // model and the second is ignored: 5 and 9 give unique 5, with no head or body. For 2 and 10
    // they are head and body: 3 and 8 give exactly those. Class 3 uses neither.
    for (const Case c : {Case{1, 5, 9, 5, 0, 0}, Case{6, 4, 9, 4, 0, 0}, Case{2, 3, 8, 0, 3, 8},
                         Case{10, 2, 6, 0, 2, 6}, Case{3, 5, 9, -1, -1, -1}}) {
        const i32 id = visitor_array.add_scripted(city_id, CUSTOMER_TOURIST, 2, 41, GENDER_FEMALE, "Ann Lee",
                                                  "TELL_2.TXT", 7, c.model_class, c.first, c.second, 12);
        const Visitor* v = visitor(id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->scripted, 1);
        EXPECT_EQ(v->customer_kind, CUSTOMER_TOURIST);
        EXPECT_EQ(v->customer_class, 2);
        EXPECT_EQ(v->age, 41);
        EXPECT_STREQ(v->name, "Ann Lee");
        EXPECT_STREQ(v->script_file, "TELL_2.TXT");
        EXPECT_EQ(i32{v->target_firm_id}, 7);
        // Here the class asked for is not taken over, so the check is only that an ordinary
        // customer look was drawn; the class of either gender will do.
        if (c.unique < 0) {
            const i32 drawn = v->appearance.model_class;
            EXPECT_TRUE(drawn == kMaleCustomerClass || drawn == kFemaleCustomerClass)
                << "any other class keeps the drawn look";
            continue;
        }
        EXPECT_EQ(i32{v->appearance.model_class}, c.model_class);
        EXPECT_EQ(i32{v->appearance.unique_model}, c.unique);
        EXPECT_EQ(i32{v->appearance.head_model}, c.head);
        EXPECT_EQ(i32{v->appearance.body_model}, c.body);
        // The last argument is stored beside the models, whichever of the two ways they were
        // given.
        EXPECT_EQ(i32{v->appearance.extra}, 12);
    }
}

}  // namespace
