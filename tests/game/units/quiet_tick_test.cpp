// A restaurant that runs allocates nothing on the ticks between an arrival
// and a departure: the whole staff serves a party from the door to the bill
// as the firm's tick drives them, and on every tick that neither adds nor
// takes out a unit the process's allocation count stays where it was. What
// a visit needs is made when the guest or the member of staff comes in (a
// route's room, the tray, the messages and opinions the visit may leave),
// or kept from the visits before (props, dishes on the table, orders); a
// chef's room for the recipes it may learn while cooking is made at its
// hiring. A guest after the first is made in what the one before left (its
// block, its route's rooms, its opinion list, the tree of its script), so
// that even its coming and going allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/res/script_res.h"
#include "game/res/staff_res.h"
#include "game/res/unit_res.h"
#include "game/res/staff_tuning.h"
#include "game/script/script_statement.h"
#include "game/state/event_registry.h"
#include "tests/game/units/customer_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/staffed_bistro.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

constexpr i32 kQuietVisitTicks = 6000;
constexpr i32 kQuietVisitSeed = 1;

class QuietTickTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        load_staff_tuning();
    }

    static std::vector<const FoodOrder*> orders() {
        std::vector<const FoodOrder*> out;
        for (i32 id = 1; id <= food_order_array.size(); ++id)
            if (const FoodOrder* o = food_order_array.get(id)) out.push_back(o);
        return out;
    }
};

TEST_F(QuietTickTest, AServedVisitAllocatesOnlyWhenSomeoneComesOrGoes) {
    constexpr i32 kFewestQuietTicks = 100;
    misc.set_random_seed(kQuietVisitSeed);
    keep_game_pace();
    ASSERT_NE(add_reception(), nullptr);
    ASSERT_TRUE(staff_the_restaurant());
    hire<UnitRecept>(UNIT_RECEPT, kDesk[0] - 1, kDesk[1] + 1);
    hire<UnitPorter>(UNIT_PORTER, 8, 19);
    firm->set_interior_shown(true);
    // The first party finds a restaurant that has never served: its first
    // dish, prop and order make what later visits take up again.
    add_party(2);
    for (i32 t = 0; t < kQuietVisitTicks && customers_inside(); ++t) firm_tick();
    ASSERT_EQ(customers_inside(), 0) << "the first party left";

    float earlier = 0;
    for (const FoodOrder* o : orders()) earlier = std::max(earlier, o->stamp);
    add_party(2);
    i32 quiet = 0, ticks = 0, first = -1;
    unsigned long quiet_allocations = 0;
    bool served = false;
    HeapAllocations heap;
    for (; ticks < kQuietVisitTicks && customers_inside(); ++ticks) {
        const i32 live = unit_array.live_count();
        const unsigned long before = heap.made();
        firm_tick();
        const unsigned long made = heap.made() - before;
        if (unit_array.live_count() == live) {
            ++quiet;
            quiet_allocations += made;
            if (made && first < 0) first = ticks;
        }
        for (const FoodOrder* o : orders()) served |= o->stamp > earlier && o->state >= ORDER_SERVED;
    }
    ASSERT_EQ(customers_inside(), 0) << "the second party left within " << ticks << " ticks";
    EXPECT_TRUE(served) << "the second party was served";
    EXPECT_GE(quiet, kFewestQuietTicks);
    EXPECT_EQ(quiet_allocations, 0u) << "the first on tick " << first;
}

// A guest that goes leaves its block, its route's rooms and its list of
// opinions for the next one:
// after the first guest, a guest comes onto the floor and goes again
// without a new block of the process.
TEST_F(QuietTickTest, AGuestAfterAnotherIsMadeInWhatTheOneBeforeLeft) {
    const i32 visitor = visitor_array.add(city_id);
    // The keep is the process's: tests before this one may have left rooms
    // in it, so the second guest's route is told by the keep lending it.
    const auto come_and_go = [&](const Unit** made_in, i32* kept_while_inside) {
        UnitCustomer* c = add_customer(visitor);
        ASSERT_NE(c, nullptr);
        *made_in = c;
        ASSERT_NE(c->path, nullptr);
        *kept_while_inside = Unit::kept_route_rooms();
        ASSERT_EQ(floor()->get_unit(floor()->units.count), c);
        floor()->remove_unit(floor()->units.count);
        EXPECT_EQ(customers_inside(), 0);
    };
    const Unit* first = nullptr;
    i32 kept_while_first = 0;
    come_and_go(&first, &kept_while_first);
    const i32 kept_rooms = Unit::kept_route_rooms();
    EXPECT_GT(kept_rooms, kept_while_first) << "the route's rooms were kept";

    const Unit* second = nullptr;
    i32 kept_while_second = 0;
    HeapAllocations heap;
    come_and_go(&second, &kept_while_second);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(second, first) << "made in the first guest's block";
    EXPECT_LT(kept_while_second, kept_rooms) << "walking in a kept route buffer";
    EXPECT_EQ(Unit::kept_route_rooms(), kept_rooms) << "its rooms came back to the keep";
}

// A guest whose visitor has a script is compiled into the tree a guest of
// the same script left, with the compile's tokenizer kept too: after the
// first, such a guest comes, runs its script and goes without a new block of
// the process.
TEST_F(QuietTickTest, AScriptedGuestAfterAnotherRunsInTheTreeTheOneBeforeLeft) {
    constexpr i32 kRuns = 4;
    constexpr const char* kScript =
        "\"visit\" { INT said\n STRING name\n INIT { name = ( name + \"guest\" ) }\n"
        " ID 1 { said = ( said + 1 ) IF ( said < 3 ) { GOTO : 1 } }\n CHOICE { \"Yes\", \"No\" } WAIT { } }";
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    dir.write("RESOURCE/SSCRIPT.RES", datagen::script_archive_image({{"VISIT.TXT", kScript}}));
    script_res.open();
    event_registry.init();
    const i32 visitor = visitor_array.add(city_id);
    visitor_array.get(visitor)->set_script_file("VISIT.TXT");
    const auto come_and_go = [&](const ScriptStatementCompile** tree) {
        UnitCustomer* c = add_customer(visitor);
        ASSERT_NE(c, nullptr);
        for (i32 n = 0; n < kRuns; ++n) c->run_script();
        ASSERT_NE(c->script, nullptr);
        *tree = c->script;
        i32 said = 0;
        ASSERT_TRUE(c->script->find_variable("said")->value_bits(&said));
        EXPECT_EQ(said, 2 + kRuns) << "the script ran";
        EXPECT_STREQ(c->script->find_variable("name")->value_text(), "guest");
        floor()->remove_unit(floor()->units.count);
        EXPECT_EQ(customers_inside(), 0);
    };
    const ScriptStatementCompile* first = nullptr;
    come_and_go(&first);
    const ScriptStatementCompile* second = nullptr;
    HeapAllocations heap;
    come_and_go(&second);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(second, first) << "compiled into the tree the first guest left";
    event_registry.deinit();
    script_res.close();
}

// A chef learns each dish of the company it cooks without knowing it, in
// the tick that finishes the dish: what it may learn is made at its hiring.
TEST_F(QuietTickTest, AHiredChefLearnsTheDishesItCooksWithoutAllocating) {
    // The staff market's records, for this test only; the units go first.
    struct StaffMarket {
        StaffMarket() {
            unit_res.load();
            staff_res.load();
        }
        ~StaffMarket() {
            unit_array.clear();
            staff_res.free();
            unit_res.deinit();
        }
    } market;
    const i32 record = staffed_bistro::staff_record(UNIT_CHEF);
    ASSERT_NE(record, 0);
    const i16 id = floor()->add_unit(UNIT_CHEF, 3, 19, nullptr, record, 0, 0);
    UnitChef* chef = unit_array.get(id) ? unit_array.get(id)->as_chef() : nullptr;
    ASSERT_NE(chef, nullptr);
    std::vector<i32> unknown;
    for (i32 r = 1; r <= recipe_array.size(); ++r)
        if (const Recipe* recipe = recipe_array.get(r); recipe && !chef->find_recipe(recipe->definition))
            unknown.push_back(r);
    ASSERT_FALSE(unknown.empty()) << "the chef has dishes to learn";
    staff_tuning.read_learn_keys();
    HeapAllocations heap;
    for (i32 r : unknown) chef->gain_skill_from_dish(r, false);
    EXPECT_EQ(heap.made(), 0u);
    for (i32 r : unknown) EXPECT_NE(chef->find_recipe(recipe_array.get(r)->definition), 0) << "recipe " << r;
}

}  // namespace
