// Random customers: reading RandCust texts (sections, keys, comments, the
// sandbox's rules), which encounters each campaign stage offers and keeps in
// reserve, the sandbox month's draws, and reserving and releasing; then the
// sample texts read through RANDCUST.RES against the sample tables.
#include "game/state/random_customer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "game/flow/game.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/res/script_res.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives RandomCustomerSystem on two levels: the first fixture parses texts built in memory into a
// system of its own, the second loads the sample tables from a temporary directory and uses the
// global random_customer_system. A text becomes encounters numbered from 1, and planning a stage
// or a month then fills the lists with their ids, which ids() copies out for comparison. Encounter
// states outlive a plan, so the tests mark encounters used and plan again to see what is still
// offered.
std::vector<i16> ids(const DynArray& list) {
    std::vector<i16> out;
    // DynArray counts from 1, and the cast fits only lists that store i16 ids directly.
    for (i32 n = 1; n <= list.count; ++n) out.push_back(*static_cast<const i16*>(list.get(n)));
    return out;
}

// `count` TELL_SUPPLIER encounters after a distribution of 50, 30, 20.
std::string encounters_text(int count) {
    // The shares belong to stages 1, 2 and 3 in that order. With 10 encounters they give 5, 3 and
    // 2, so the stages own ids 1 to 5, 6 to 8 and 9 to 10.
    std::string text = "[DISTRIBUTION]\r\n<Scenario>50\r\n<Scenario>30\r\n<Scenario>20\r\n";
    // Each script number equals the id its encounter will get, so a test can check one against the
    // other.
    for (int i = 1; i <= count; ++i) text += "[TELL_SUPPLIER]\r\n<Script>" + std::to_string(i) + "\r\n";
    return text;
}

class RandomCustomerTest : public testing::Test {
protected:
    // Stage 0 stands for the sandbox, which keeps no distribution.
    void parse(const std::string& text, i32 stage) { rc.parse(text.c_str(), i32(text.size()), stage); }
    // Writes the state directly, without a pick. The ids must exist, since the result of get is
    // not checked.
    void mark_used(std::initializer_list<i16> used) {
        for (i16 id : used) rc.get(id)->state = ENCOUNTER_USED;
    }
    RandomCustomerSystem rc;
};

TEST_F(RandomCustomerTest, EachStageOffersItsShareAndKeepsTheUnusedOfEarlierStages) {
    parse(encounters_text(10), 1);
    ASSERT_EQ(rc.encounter_count(), 10);
    EXPECT_EQ(rc.get(10)->id, 10);
    EXPECT_EQ(rc.get(10)->script, 10);
    rc.plan_stage(1);
    EXPECT_EQ(ids(rc.current_list), (std::vector<i16>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ids(rc.earlier_list).empty());

    mark_used({3});
    rc.plan_stage(2);
    // Encounter 3 was used in stage 1, so it is left out of the reserve, while the other four of
    // that stage move there.
    EXPECT_EQ(ids(rc.current_list), (std::vector<i16>{6, 7, 8}));
    EXPECT_EQ(ids(rc.earlier_list), (std::vector<i16>{1, 2, 4, 5}));

    mark_used({7});
    rc.plan_stage(3);
    EXPECT_EQ(ids(rc.current_list), (std::vector<i16>{9, 10}));
    EXPECT_EQ(ids(rc.earlier_list), (std::vector<i16>{1, 2, 4, 5, 6, 8}));

    // A stage the file has no share for offers nothing new.
    rc.plan_stage(4);
    // The share of stage 3 is now in the past, so 9 and 10 join the reserve and only the used 3
    // and 7 are missing.
    EXPECT_TRUE(ids(rc.current_list).empty());
    EXPECT_EQ(ids(rc.earlier_list), (std::vector<i16>{1, 2, 4, 5, 6, 8, 9, 10}));
    rc.plan_stage(40);
    EXPECT_EQ(rc.earlier_list.count, 8);
}

TEST_F(RandomCustomerTest, PickingReservesOnlyFreeEncountersAndReleasingFreesOnlyReservedOnes) {
    parse(encounters_text(10), 1);
    rc.plan_stage(2);  // current 6..8, earlier 1..5
    // One encounter is taken out of each list, which leaves 2 current and 4 earlier ones, exactly
    // the six picks of the loop below.
    mark_used({7, 2});
    misc.set_random_seed(11);
    std::vector<i16> picked;
    for (int i = 0; i < 6; ++i) {
        i16 id = rc.pick_encounter();
        // A miss has to end the test here, because the next line dereferences get(id).
        ASSERT_NE(id, 0) << i;
        EXPECT_EQ(rc.get(id)->state, ENCOUNTER_RESERVED);
        picked.push_back(id);
    }
    // The current list first (6 and 8), then the reserve (1, 3, 4, 5).
    EXPECT_TRUE((picked[0] == 6 && picked[1] == 8) || (picked[0] == 8 && picked[1] == 6));
    // The order within the reserve is random, so only the tail is sorted. The first two picks must
    // stay in place, as they show that the current list goes first.
    std::sort(picked.begin() + 2, picked.end());
    EXPECT_EQ(std::vector<i16>(picked.begin() + 2, picked.end()), (std::vector<i16>{1, 3, 4, 5}));
    EXPECT_EQ(rc.pick_encounter(), 0);

    // The return value is the state found before the release, so the first call reports RESERVED
    // and the second, on the same id, FREE.
    EXPECT_EQ(rc.release_encounter(4), ENCOUNTER_RESERVED);
    EXPECT_EQ(rc.get(4)->state, ENCOUNTER_FREE);
    EXPECT_EQ(rc.release_encounter(4), ENCOUNTER_FREE);
    EXPECT_EQ(rc.release_encounter(7), ENCOUNTER_USED);
    EXPECT_EQ(rc.get(7)->state, ENCOUNTER_USED);
    // Ids run from 1 to 10 here, so 0 and 11 name no encounter and give 0.
    EXPECT_EQ(rc.release_encounter(0), 0);
    EXPECT_EQ(rc.release_encounter(11), 0);
    // Encounter 4 is the only free one again, so this result does not depend on the seed.
    EXPECT_EQ(rc.pick_encounter(), 4);
}

TEST_F(RandomCustomerTest, TheMonthDrawsUnusedEncounters) {
    parse(encounters_text(10), 0);
    EXPECT_EQ(rc.distribution.count, 0);  // a sandbox has no stages
    misc.set_random_seed(5);
    rc.draw_month(7);
    ASSERT_EQ(rc.current_list.count, 7);
    for (i16 id : ids(rc.current_list)) EXPECT_TRUE(id >= 1 && id <= 10);

    // One unused encounter: every draw finds it, until a draw starts on it.
    mark_used({1, 2, 3, 4, 5, 6, 8, 9, 10});
    // How many draws succeed depends on where they start, so twenty seeds are tried and only the
    // bounds are checked. A count above 1 means that the same id is listed more than once.
    for (i32 seed = 1; seed <= 20; ++seed) {
        misc.set_random_seed(seed);
        rc.draw_month(7);
        ASSERT_GE(rc.current_list.count, 1);
        EXPECT_LE(rc.current_list.count, 7);
        for (i16 id : ids(rc.current_list)) EXPECT_EQ(id, 7);
    }
    mark_used({7});
    rc.draw_month(7);
    EXPECT_EQ(rc.current_list.count, 0);

    // A month without encounters draws nothing.
    rc.clear();
    // Passing false plans from the encounters already held, and clear() has just removed those.
    rc.plan_month(false);
    EXPECT_EQ(rc.current_list.count, 0);
}

TEST_F(RandomCustomerTest, TextSectionsKeysAndComments) {
    parse(
        "// header\r\n"
        "[TOTAL_DIALOG_SCRIPT]\r\n<tell_recipe>4\r\n<CHEF_JOIN>2   // two chefs\r\n"
        "<Script>9\r\n"  // before any encounter: ignored
        "[DISTRIBUTION]\r\n<Scenario>70\r\n<Scenario>30\r\n"
        "[CHEF_JOIN]\r\n<Salary>1800\r\n<Skill>55\r\n<Price>12.5   // cheap\r\n<Script 7\r\n"
        "[NOT_A_SECTION]\r\n<SignificanceValue>4\r\n<RecipeGrade>3\r\n"
        "ignored line\r\n"
        "[SELL_MYSTERIOUS_ITEM]\r\n<Script>2\r\n"
        "[TELL_RECIPE]\r\n<Script>3",  // no line break: not taken
        2);
    // Totals are indexed by kind minus one. The key was written in lower case, so key names match
    // without regard to case.
    EXPECT_EQ(rc.dialogue_script_totals[ENCOUNTER_TELL_RECIPE - 1], 4);
    EXPECT_EQ(rc.dialogue_script_totals[ENCOUNTER_CHEF_JOIN - 1], 2);
    ASSERT_EQ(rc.distribution.count, 2);
    // The two sections for totals and distribution make no encounter, while the other four make
    // one each, including the unknown one.
    ASSERT_EQ(rc.encounter_count(), 4);
    const Encounter& chef = *rc.get(1);
    EXPECT_EQ(chef.kind, ENCOUNTER_CHEF_JOIN);
    EXPECT_EQ(chef.salary, 1800);
    EXPECT_EQ(chef.skill, 55);
    EXPECT_FLOAT_EQ(chef.price, 12.5f);
    // The key lacks its closing bracket, so the line is skipped and the script stays 0. The 9
    // given before the first encounter has not reached it either.
    EXPECT_EQ(chef.script, 0);
    // An unknown section makes another encounter of the last kind.
    EXPECT_EQ(rc.get(2)->kind, ENCOUNTER_CHEF_JOIN);
    EXPECT_EQ(rc.get(2)->significance, 4);
    EXPECT_EQ(rc.get(2)->recipe_grade, 3);
    EXPECT_EQ(rc.get(3)->kind, ENCOUNTER_SELL_MYSTERIOUS_ITEM);
    EXPECT_EQ(rc.get(4)->kind, ENCOUNTER_TELL_RECIPE);
    EXPECT_EQ(rc.get(4)->script, 0);

    // A sandbox keeps the larger of two totals.
    parse("<TELL_RECIPE>2\r\n<BUY_RECIPE>3\r\n", 0);
    // Totals survive a second parse: 4 stands against the new 2, while BUY_RECIPE rises from 0 to
    // 3. The keys count here even without a section header.
    EXPECT_EQ(rc.dialogue_script_totals[ENCOUNTER_TELL_RECIPE - 1], 4);
    EXPECT_EQ(rc.dialogue_script_totals[ENCOUNTER_BUY_RECIPE - 1], 3);

    struct KindCase {
        i32 kind;
        const char* name;
    } kinds[] = {{0, "NONE"}, {2, "TELL_INGREDIENT"}, {6, "CHEF_JOIN"}, {10, "SELL_MYSTERIOUS_ITEM"}};
    for (const KindCase& k : kinds) {
        EXPECT_STREQ(encounter_kind_name(k.kind), k.name);
        EXPECT_EQ(encounter_kind_from_name(k.name), k.kind);
    }
    EXPECT_EQ(encounter_kind_from_name("chef_join"), 6);
    // A mere prefix of TELL_INGREDIENT does not match. Unknown names give 255, since 0 is already
    // the kind NONE.
    EXPECT_EQ(encounter_kind_from_name("TELL_INGRED"), 255);
    EXPECT_STREQ(encounter_kind_name(11), "");
}

class SampleEncounterTest : public testing::Test {
protected:
    // The tables are loaded before any encounter text is read, because the texts refer to recipes,
    // ingredients, suppliers and names that are looked up in them.
    void SetUp() override {
        write_sample_set(tmp.path());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        country_res.init();
        ingred_res.load();
        recipe_res.load();
        supplier_res.init();
        unit_name_res.init();
        script_res.open();
    }
    // The system and game are globals, so the encounters, stage and game type are reset here to
    // keep them out of later tests.
    void TearDown() override {
        random_customer_system.clear();
        game.scenario_number = 0;
        game.game_type = 0;
        script_res.close();
        unit_name_res.deinit();
        supplier_res.deinit();
        recipe_res.free();
        ingred_res.free();
        country_res.deinit();
        game.release_game_play_res();
        game_set.deinit();
    }
    TempDir tmp;
    // Initialized from tmp, so it must be declared after it. Members are destroyed in reverse
    // order, which ends cwd before tmp.
    ScopedCwd cwd{tmp.path()};
};

TEST_F(SampleEncounterTest, CampaignStagesReadTheCampaignsFileByItsFullName) {
    game.game_type = 1;
    game.scenario_number = 1;
    RandomCustomerSystem& rc = random_customer_system;
    rc.plan_campaign_stage();
    ASSERT_EQ(rc.encounter_count(), 10);
    EXPECT_EQ(rc.distribution.count, 2);
    EXPECT_EQ(ids(rc.current_list), (std::vector<i16>{1, 2, 3, 4, 5}));

    const Encounter& recipe = *rc.get(1);
    EXPECT_EQ(recipe.kind, ENCOUNTER_TELL_RECIPE);
    EXPECT_EQ(recipe.recipe, recipe_res.find_recipe("STEAK"));
    // A failed lookup gives 0 on both sides and would pass the comparison above, so the id is also
    // checked to be a real one.
    EXPECT_NE(recipe.recipe, 0);
    EXPECT_EQ(recipe.recipe_class, recipe_res.find_cuisine_class("FR"));
    EXPECT_NE(recipe.recipe_class, 0);
    const Encounter& tell = *rc.get(2);
    ASSERT_EQ(tell.ingredients.count, 2);
    EXPECT_EQ(*static_cast<i16*>(tell.ingredients.get(2)), ingred_res.find_ingredient("TOMATO"));
    const Encounter& sell = *rc.get(3);
    ASSERT_EQ(sell.ingredient_lines.count, 1);
    // Unlike ingredients, which stores i16 ids, this list stores pointers, hence the cast to a
    // pointer to a pointer.
    const EncounterIngredient* line = *static_cast<EncounterIngredient**>(sell.ingredient_lines.get(1));
    EXPECT_EQ(line->ingredient, ingred_res.find_ingredient("BEEF"));
    EXPECT_EQ(line->first, 5);
    EXPECT_FLOAT_EQ(line->third, 11.5f);
    EXPECT_EQ(rc.get(4)->supplier, supplier_res.find("FARM"));
    EXPECT_GT(rc.get(4)->supplier, 0);
    EXPECT_EQ(rc.get(6)->chef_first_name, unit_name_res.find_name("CLAIRE"));
    EXPECT_GT(rc.get(6)->chef_last_name, 0);

    // The mark must survive the step to stage 2, where 2 is then missing from the reserve.
    rc.get(2)->state = ENCOUNTER_USED;
    game.scenario_number = 2;
    rc.plan_campaign_stage();
    EXPECT_EQ(rc.encounter_count(), 10);  // not read again after stage 1
    EXPECT_EQ(ids(rc.current_list), (std::vector<i16>{6, 7, 8, 9, 10}));
    EXPECT_EQ(ids(rc.earlier_list), (std::vector<i16>{1, 3, 4, 5}));

    // The sandbox's file, read when a sandbox game starts.
    game.scenario_number = 0;
    misc.set_random_seed(3);
    rc.plan_month(true);
    EXPECT_EQ(rc.encounter_count(), 10);
    // The campaign had left two shares here, so zero shows that reading the sandbox's file does
    // not keep them.
    EXPECT_EQ(rc.distribution.count, 0);
    EXPECT_EQ(rc.current_list.count, 3);
}

}  // namespace
