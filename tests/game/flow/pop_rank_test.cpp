// The popularity ranking over a fixture of staff records, units and company
// recipes: which chefs are ranked, the order (reputation, then full name
// without regard to case), the lazy sort, rank queries and their misses, and
// removing and freeing entries.
#include "game/state/pop_rank.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/mem.h"

namespace {

struct Staff {
    i32 job;
    bool head_model;
    u8 reputation;
    const char* name;
    i32 unit;  // the unit holding the record, 0 none
};

struct Unit {
    bool chef;
    u8 reputation;
};

constexpr i32 kCaptainJob = 3;

class Fixture final : public PopRankSource {
public:
    std::vector<Staff> staff;
    std::vector<Unit> units;
    std::vector<float> skills;

    i32 staff_count() const override { return i32(staff.size()); }
    i32 staff_job(i32 s) const override { return record(s) ? record(s)->job : 0; }
    bool staff_has_head_model(i32 s) const override { return record(s) && record(s)->head_model; }
    u8 staff_reputation(i32 s) const override { return record(s) ? record(s)->reputation : 0; }
    const char* staff_full_name(i32 s) const override { return record(s) ? record(s)->name : nullptr; }
    i32 unit_of_staff(i32 s) const override { return record(s) ? record(s)->unit : 0; }
    bool unit_is_chef(i32 u) const override { return unit(u) && unit(u)->chef; }
    u8 chef_reputation(i32 u) const override { return unit(u) ? unit(u)->reputation : 0; }
    const char* chef_line(i32 u, i32 i) const override {
        return unit(u) && i == 1 ? "Won the spring contest" : nullptr;
    }
    bool recipe_exists(i32 r) const override { return r >= 1 && r <= i32(skills.size()); }
    float recipe_skill(i32 r) const override { return recipe_exists(r) ? skills[size_t(r - 1)] : 0.0f; }
    const char* recipe_line(i32, i32 i) const override { return i == 1 ? "Light and crisp" : nullptr; }

private:
    const Staff* record(i32 s) const { return s >= 1 && s <= staff_count() ? &staff[size_t(s - 1)] : nullptr; }
    const Unit* unit(i32 u) const { return u >= 1 && u <= i32(units.size()) ? &units[size_t(u - 1)] : nullptr; }
};

class PopRankTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records 1..7; units 1 (chef of record 5, reputation 90), 2 (a
        // captain holding chef record 6), 3 (a chef of the unranked record 3).
        fixture.staff = {
            {PopRank::kChefJob, false, 50, "CARL Weber", 0}, {PopRank::kChefJob, false, 50, "anna Roth", 0},
            {PopRank::kChefJob, true, 99, "Headed Chef", 3},  // a head model: not ranked
            {kCaptainJob, false, 99, "Cora Captain", 0},      // not a chef: not ranked
            {PopRank::kChefJob, false, 10, "Eva Stern", 1},   // ranks by its unit's 90
            {PopRank::kChefJob, false, 50, "Bert Kahn", 2},  {PopRank::kChefJob, false, 70, "Dora Lind", 0},
        };
        fixture.units = {{true, 90}, {false, 0}, {true, 99}};
        fixture.skills = {40.2f, 40.9f, 75.0f, 12.5f};
        rank.set_source(&fixture);
    }

    std::vector<i32> chefs() {
        std::vector<i32> order;
        for (i32 r = 1; r <= rank.chef_count; ++r) order.push_back(rank.chef_entry(r));
        return order;
    }
    std::vector<i32> recipes() {
        std::vector<i32> order;
        for (i32 r = 1; r <= rank.recipe_count; ++r) order.push_back(rank.recipe_entry(r));
        return order;
    }

    Fixture fixture;
    PopRank rank;
};

TEST_F(PopRankTest, ChefsWithTheirOwnModelRankByReputationThenNameWithoutCase) {
    rank.build_chefs();
    // Eva (her unit's 90), Dora 70, then the three of 50 by name: anna, Bert, CARL.
    EXPECT_EQ(chefs(), (std::vector<i32>{5, 7, 2, 6, 1}));
    EXPECT_EQ(rank.chefs_unsorted, 0);
    EXPECT_EQ(rank.chef_value(5), 90);
    EXPECT_EQ(rank.chef_value(7), 70);
    EXPECT_EQ(rank.chef_unit(5), 1);
    EXPECT_EQ(rank.chef_unit(6), 0);  // held by a captain, not a chef
    EXPECT_STREQ(rank.chef_recipe(5, 1), "Won the spring contest");
    EXPECT_EQ(rank.chef_recipe(7, 1), nullptr);  // no unit
}

TEST_F(PopRankTest, ReadsSortOnlyWhenTheListIsMarked) {
    rank.build_chefs();
    fixture.staff[6].reputation = 5;   // Dora falls to last
    EXPECT_EQ(rank.chef_entry(2), 7);  // not marked: the old order stands
    rank.chefs_unsorted = 1;
    EXPECT_EQ(chefs(), (std::vector<i32>{5, 2, 6, 1, 7}));
    EXPECT_EQ(rank.chefs_unsorted, 0);

    rank.add_recipe(1);
    rank.add_recipe(3);
    EXPECT_EQ(rank.recipes_unsorted, 1);
    EXPECT_EQ(rank.recipe_entry(1), 3);
    EXPECT_EQ(rank.recipes_unsorted, 0);
}

TEST_F(PopRankTest, ChefRankAnswersOnlyForRankedChefUnits) {
    rank.build_chefs();
    const struct {
        i32 unit;
        i32 rank;
    } cases[] = {
        {1, 1},   // Eva's unit
        {2, 0},   // a captain holding a ranked record
        {3, 0},   // a chef whose record has a head model
        {0, 0},   // no unit
        {4, 0},   // outside the units
        {-1, 0},  // outside the units
    };
    for (const auto& c : cases) EXPECT_EQ(rank.chef_rank(c.unit), c.rank) << "unit " << c.unit;
}

TEST_F(PopRankTest, RecipesRankByTruncatedSkillAndMayBeListedTwice) {
    for (i32 id : {1, 4, 3, 2, 3}) rank.add_recipe(id);
    ASSERT_EQ(rank.recipe_count, 5);
    const std::vector<i32> order = recipes();
    // 75 twice, then 40.2 and 40.9 (both 40, either order), then 12.5.
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 3);
    EXPECT_TRUE((order[2] == 1 && order[3] == 2) || (order[2] == 2 && order[3] == 1));
    EXPECT_EQ(order[4], 4);
    EXPECT_EQ(rank.recipe_value(2), 40);
    EXPECT_EQ(rank.recipe_rank(3), 1);
    EXPECT_EQ(rank.recipe_rank(4), 5);
    EXPECT_EQ(rank.company_recipe(4), 4);
    EXPECT_EQ(rank.company_recipe(9), 0);
    EXPECT_STREQ(rank.recipe_item(4, 1), "Light and crisp");
    EXPECT_EQ(rank.recipe_item(9, 1), nullptr);
}

TEST_F(PopRankTest, QueriesOutsideTheListsAnswerZero) {
    rank.build_chefs();
    rank.add_recipe(1);
    for (i32 r : {0, -1, 6, 0x7FFF}) EXPECT_EQ(rank.chef_entry(r), 0) << r;
    for (i32 r : {0, 2, -3}) EXPECT_EQ(rank.recipe_entry(r), 0) << r;
    EXPECT_EQ(rank.recipe_rank(2), 0);  // not ranked
    EXPECT_EQ(rank.recipe_rank(0), 0);
    EXPECT_EQ(rank.chef_value(99), 0);
    EXPECT_EQ(rank.recipe_value(99), 0);
    // Ids that a 16-bit entry cannot hold are not listed.
    rank.add_recipe(0);
    rank.add_recipe(0x10000 + 1);
    EXPECT_EQ(rank.recipe_count, 1);
}

TEST_F(PopRankTest, RemovingClosesTheGapAndFreeEmptiesBoth) {
    const i32 blocks = mem.block_count();
    rank.build_chefs();
    for (i32 id : {1, 3, 4}) rank.add_recipe(id);
    rank.remove_chef(2);  // Dora
    EXPECT_EQ(chefs(), (std::vector<i32>{5, 2, 6, 1}));
    rank.remove_chef(5);  // past the end: nothing
    rank.remove_chef(0);
    EXPECT_EQ(rank.chef_count, 4);
    rank.remove_recipe(1);  // 75 ranks first even though it was added second
    EXPECT_EQ(recipes(), (std::vector<i32>{1, 4}));

    rank.free();
    EXPECT_EQ(rank.chef_count, 0);
    EXPECT_EQ(rank.recipe_count, 0);
    EXPECT_EQ(rank.chef_entry(1), 0);
    EXPECT_EQ(rank.chef_rank(1), 0);
    EXPECT_EQ(mem.block_count(), blocks);
    rank.build_chefs();  // a new game ranks again from empty
    EXPECT_EQ(rank.chef_count, 5);
}

TEST(PopRankGameTest, TheGameRanksNothingUntilStaffAndRecipesExist) {
    PopRank rank;
    rank.build_chefs();
    rank.add_recipe(1);
    EXPECT_EQ(rank.chef_count, 0);
    EXPECT_EQ(rank.recipe_value(1), 0);
    EXPECT_EQ(rank.company_recipe(1), 0);
}

}  // namespace
