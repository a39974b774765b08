// Recipe research on the sample recipe tables, with the grades each test
// fixes: progress per day from the budgets, grades without recipes passed
// over, discoveries carrying their surplus, targets that came by another
// way, finished entries and the day's cost booked by the player's company.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/base/misc.h"
#include "game/business/recipe_research.h"
#include "tests/game/business/restaurant_fixture.h"

class RecipeResearchTest : public RestaurantFixture {
protected:
    // The sample tables without the fixture's restaurant and its dishes,
    // so that every recipe is still to be found.
    void SetUp() override {
        FirmFixture::SetUp();
        misc.set_random_seed(7);
        recipe_research.init();
    }
    void TearDown() override {
        recipe_research.clear();
        RestaurantFixture::TearDown();
    }

    // Only these recipes have a grade from the grade table.
    static void fix_grades(const std::vector<std::pair<const char*, i16>>& grades) {
        for (i32 r = 1; r <= recipe_res.count; ++r) recipe_res.get_recipe(r)->grade_fixed = 0;
        for (const auto& [code, grade] : grades) {
            RecipeInfo* r = recipe_res.get_recipe(recipe_res.find_recipe(code));
            ASSERT_NE(r, nullptr) << code;
            r->grade = grade;
            r->grade_fixed = 1;
        }
    }
    // The entry of a class and type code pair.
    static ResearchEntry& entry(const char* cuisine_class, const char* type) {
        const i16 c = recipe_res.find_cuisine_class(cuisine_class), t = recipe_res.find_cuisine_type(type);
        for (i32 i = 1; i <= recipe_research.entry_count(); ++i) {
            ResearchEntry* e = recipe_research.get_entry(i);
            if (e->cuisine_class == c && e->cuisine_type == t) return *e;
        }
        ADD_FAILURE() << cuisine_class << "/" << type;
        return *recipe_research.get_entry(1);
    }
    static const ResearchTarget* target_of(const ResearchEntry& e) { return recipe_research.get_target(e.target); }
    static bool owned(const char* code) { return recipe_array.find_recipe(recipe_res.find_recipe(code)) != 0; }
};

TEST_F(RecipeResearchTest, EntriesPairClassesAndTypesOfOneCuisineGroup) {
    EXPECT_EQ(recipe_research.entry_count(), 30);
    for (i32 i = 1; i <= recipe_research.entry_count(); ++i) {
        const ResearchEntry* e = recipe_research.get_entry(i);
        EXPECT_EQ(RecipeRes::cuisine_class_group(e->cuisine_class), RecipeRes::cuisine_type_group(e->cuisine_type));
        EXPECT_EQ(e->grade, 1);
    }
}

TEST_F(RecipeResearchTest, MoneyAndProgressConvertByTheActiveEntries) {
    const struct {
        float money;
        i32 active;
        float progress;
    } cases[] = {
        {400, 1, 22}, {0, 1, 20}, {800, 1, 24}, {400, 3, 400.0f / 400 * (4.0f / 6 + 1) + 20.0f / 3}, {400, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(RecipeResearch::progress_from_money(c.money, c.active), c.progress)
            << c.money << "/" << c.active;
        if (c.active && c.money > 0) {
            EXPECT_NEAR(RecipeResearch::money_from_progress(c.progress, c.active), c.money, 1e-3f);
        }
    }
    EXPECT_EQ(RecipeResearch::money_from_progress(10, 1), 0.0f);
}

TEST_F(RecipeResearchTest, ADayOfOneBudgetAdvancesItsTargetAndCostsTheBudget) {
    fix_grades({{"STEAK", 3}});
    ResearchEntry& steak = entry("AM", "MAIN");
    steak.budget = 400;
    recipe_research.daily_step();
    // Grades 1 and 2 offer nothing: the entry researches grade 3 at once.
    EXPECT_EQ(steak.grade, 3);
    ASSERT_NE(target_of(steak), nullptr);
    EXPECT_EQ(target_of(steak)->recipe, recipe_res.find_recipe("STEAK"));
    EXPECT_FLOAT_EQ(target_of(steak)->progress, 22);
    EXPECT_EQ(recipe_research.active_entries, 1);
    EXPECT_FLOAT_EQ(recipe_research.spent, 400);
    EXPECT_FLOAT_EQ(recipe_research.total_budget(), 400);
    // Every other entry has nothing to research and finishes for free.
    EXPECT_EQ(entry("FR", "MAIN").grade, RecipeResearch::kFinished);
}

TEST_F(RecipeResearchTest, WithoutBudgetsADayCostsNothingAndMovesNothing) {
    fix_grades({{"STEAK", 1}});
    recipe_research.daily_step();
    const ResearchEntry& steak = entry("AM", "MAIN");
    ASSERT_NE(target_of(steak), nullptr);
    EXPECT_EQ(target_of(steak)->progress, 0.0f);
    EXPECT_EQ(recipe_research.spent, 0.0f);
    EXPECT_EQ(recipe_research.active_entries, 0);
    EXPECT_FALSE(owned("STEAK"));
}

TEST_F(RecipeResearchTest, ALargeBudgetFindsTwoGradesAndPaysOnlyForWhatItUsed) {
    // Italian main courses: fish of grade 1 (60 points), spaghetti of grade 2
    // (120 points); 210 points in one day leave 30 once both are found.
    fix_grades({{"FISHLEM", 1}, {"SPAGHETT", 2}});
    ResearchEntry& italian = entry("IT", "MAIN");
    italian.budget = (210.0f - 20.0f) * 400.0f / 2.0f;
    recipe_research.daily_step();
    EXPECT_TRUE(owned("FISHLEM"));
    EXPECT_TRUE(owned("SPAGHETT"));
    EXPECT_EQ(italian.grade, RecipeResearch::kFinished);
    EXPECT_EQ(italian.budget, 0.0f);
    EXPECT_FLOAT_EQ(recipe_research.spent, 38000.0f - (30.0f - 20.0f) * 400.0f / 2.0f);
    // A discovered recipe comes with its essential ingredients.
    const Recipe* fish = recipe_array.get(recipe_array.find_recipe(recipe_res.find_recipe("FISHLEM")));
    ASSERT_NE(fish, nullptr);
    EXPECT_GT(fish->ingredient_count(), 0);
    // A finished entry is charged nothing more.
    recipe_research.daily_step();
    EXPECT_EQ(recipe_research.spent, 0.0f);
}

TEST_F(RecipeResearchTest, ATargetFoundAnotherWayPassesItsProgressOn) {
    fix_grades({{"FISHLEM", 2}, {"SPAGHETT", 2}});
    ResearchEntry& italian = entry("IT", "MAIN");
    italian.budget = 400;
    recipe_research.daily_step();
    ASSERT_NE(target_of(italian), nullptr);
    const i16 first = target_of(italian)->recipe;
    recipe_array.add(first, false, 0);
    recipe_research.daily_step();
    ASSERT_NE(target_of(italian), nullptr);
    EXPECT_NE(target_of(italian)->recipe, first);
    EXPECT_FLOAT_EQ(target_of(italian)->progress, 44);
    EXPECT_EQ(italian.grade, 2);
}

TEST_F(RecipeResearchTest, AfterAFindTheEntryMovesToTheNextGrade) {
    // Two grade-1 recipes for French main courses; finding one moves the
    // entry on to grade 2, where nothing is left.
    fix_grades({{"FISHLEM", 1}, {"OMELETTE", 1}});
    recipe_res.get_recipe(recipe_res.find_recipe("OMELETTE"))->types[0] = recipe_res.find_cuisine_type("MAIN");
    ResearchEntry& french = entry("FR", "MAIN");
    french.budget = 20000;  // 120 points a day
    recipe_research.daily_step();
    EXPECT_NE(owned("FISHLEM"), owned("OMELETTE"));
    EXPECT_EQ(french.grade, RecipeResearch::kFinished);
}

TEST_F(RecipeResearchTest, ThePlayersCompanyBooksTheDaysResearch) {
    fix_grades({{"STEAK", 3}});
    entry("AM", "MAIN").budget = 400;
    GroupBase* player = group_array.get(kPlayer);
    GroupBase* rival = group_array.get(kComputer);
    rival->next_day(1);
    EXPECT_EQ(recipe_research.spent, 0.0f);
    player->next_day(1);
    EXPECT_FLOAT_EQ(player->category_history[FINANCE_RESEARCH][FINANCE_CURRENT], 400);
}
