/*
 * Checks how small lookup tables refer to each other by code and how their cells turn into record
 * fields. The fixture writes one model file and a set of tables, then loads the global readers,
 * those that are referred to before those that refer to them. The tests then look records up by
 * 1-based number, where 0 stands for "not found". Because the readers are globals, teardown
 * empties them before the set itself goes away.
 */
#include "game/res/name_tables.h"

#include <gtest/gtest.h>

#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

class NameTablesTest : public SetFixture {
protected:
    void SetUp() override {
        dir.write("MODEL/INTERIOR/UNIT/Rival.AM1", "m");
        // Some rows are deliberately unresolvable: country "XX", unit "NOBODY" and model "Ghost"
        // have no target, so each must end as 0 instead of stopping the load.
        open_set(
            {{"ANIMATE", datagen::kAnimateColumns, {}},
             {"M_CLASS", datagen::kModelClassColumns, {}},
             {"M_TEX", datagen::kModelTexColumns, {}},
             {"M_UNIQ", datagen::kModelUniqueColumns, {{"", "", "Rival", "", "", "", "", "", ""}}},
             {"M_BODY", datagen::kModelBodyColumns, {}},
             {"M_HEAD", datagen::kModelHeadColumns, {}},
             {"COUNTRY", datagen::kCountryColumns, {{"FR", "France"}, {"IT", "Italy"}}},
             {"NAME",
              datagen::kUnitNameColumns,
              {{"CLAIRE", "Claire", "Y", "fr", "F", "S", ""},
               {"MORETTI", "Moretti", "N", "IT", "", "s", "R"},
               {"LUCA", "Luca", "y", "XX", "M", "S", "y"}}},
             {"RESTNAME", datagen::kRestNameColumns, {{"Le Petit Four", "A small bakery"}, {"Caf\xC3\xA9 Nord", ""}}},
             {"CCCOMNAM",
              datagen::kCompetitorColumns,
              {{"RIVAL", "The Rival", "rival"}, {"NOBODY", "Nobody", "Ghost"}}},
             {"CCNAME",
              datagen::kContestColumns,
              {{"SPRING", "Spring Cup", "", "m"}, {"GRAND", "Grand Prize", "", "T"}, {"ODD", "Odd", "", "X"}}},
             {"ADVTUNIT",
              datagen::kAdventUnitColumns,
              {{"MARKET.SCR", "STALL.SCR", "CLAIRE", "MORETTI"}, {"PARK.SCR", "", "NOBODY", "LUCA"}}},
             {"SDATE", datagen::kSpecialDateColumns, {{"New Year", "", "1", "1", ""}}}});
        animation_res.init();
        model_res.init();
        // The unary plus turns each captureless lambda into a plain function pointer, giving the
        // list one element type. Countries come before unit names, and unit names before the
        // adventure units that cite them.
        for (auto init : {+[] { country_res.init(); }, +[] { s_date_res.init(); }, +[] { restaurant_name_res.init(); },
                          +[] { unit_name_res.init(); }, +[] { advent_unit_res.init(); },
                          +[] { cook_cont_name_res.init(); }, +[] { cook_cont_comp_name_res.init(); }})
            init();
    }
    void TearDown() override {
        // The list type is spelled out because pointers to different reader classes have no common
        // type to deduce; the base class supplies deinit.
        for (TableReader* t :
             std::initializer_list<TableReader*>{&country_res, &s_date_res, &restaurant_name_res, &unit_name_res,
                                                 &advent_unit_res, &cook_cont_name_res, &cook_cont_comp_name_res})
            t->deinit();
        model_res.deinit();
        animation_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(NameTablesTest, CodesResolveAcrossTables) {
    EXPECT_EQ(country_res.find("fr"), 1);  // ignoring case
    EXPECT_EQ(country_res.find("DE"), 0);

    const UnitNameRecord* claire = unit_name_res.get(1);
    EXPECT_EQ(claire->country, 1);  // "fr" finds "FR"
    // The flag keeps the cell's own letter, so "Y" and "y" stay distinct below, while "N" becomes
    // 0.
    EXPECT_EQ(claire->given_name, 'Y');
    EXPECT_EQ(claire->sex, 2);
    EXPECT_EQ(claire->kind, 'S');
    EXPECT_EQ(claire->reserved, 0);
    const UnitNameRecord* moretti = unit_name_res.get(2);
    EXPECT_EQ(moretti->given_name, 0);  // a family name
    EXPECT_EQ(moretti->reserved, 1);    // "R"
    EXPECT_EQ(moretti->sex, 0);
    const UnitNameRecord* luca = unit_name_res.get(3);
    EXPECT_EQ(luca->given_name, 'y');
    EXPECT_EQ(luca->country, 0);
    EXPECT_EQ(luca->reserved, 1);
    EXPECT_EQ(unit_name_res.find_name("LUCA"), 3);
    // Unlike country codes, unit codes count case.
    EXPECT_EQ(unit_name_res.find_name("luca"), 0);

    EXPECT_EQ(advent_unit_res.get(1)->given_name, 1);
    EXPECT_EQ(advent_unit_res.get(1)->family_name, 2);
    EXPECT_EQ(advent_unit_res.get(2)->given_name, 0);  // no NAME record
    // Both script names form the key, and an empty second name matches a row whose second cell is
    // empty.
    EXPECT_EQ(advent_unit_res.find("PARK.SCR", ""), 2);
    EXPECT_EQ(advent_unit_res.find("MARKET.SCR", "stall.scr"), 0);

    // "rival" reaches the model listed as "Rival", so this reference ignores case.
    EXPECT_EQ(cook_cont_comp_name_res.get(1)->model, 1);
    EXPECT_EQ(cook_cont_comp_name_res.get(2)->model, 0);
    EXPECT_EQ(cook_cont_comp_name_res.find("NOBODY"), 2);
}

TEST_F(NameTablesTest, NamesKindsAndDates) {
    EXPECT_EQ(restaurant_name_res.find("Le Petit Four"), 1);
    EXPECT_EQ(restaurant_name_res.find("le petit four"), 0);
    // The two UTF-8 bytes C3 A9 of the row arrive as the single byte E9.
    EXPECT_STREQ(restaurant_name_res.get(2)->name, "Caf\xE9 Nord");
    EXPECT_STREQ(restaurant_name_res.get(1)->second, "A small bakery");

    // The kind letter is read ignoring case, and a letter without a kind of its own, such as "X",
    // falls to the last one.
    EXPECT_EQ(cook_cont_name_res.get(1)->kind, COOK_CONT_M);
    EXPECT_EQ(cook_cont_name_res.get(2)->kind, COOK_CONT_T);
    EXPECT_EQ(cook_cont_name_res.get(3)->kind, COOK_CONT_OTHER);
    EXPECT_EQ(cook_cont_name_res.find_by_name("Grand Prize"), 2);
    EXPECT_EQ(cook_cont_name_res.find("GRAND"), 2);

    ASSERT_EQ(s_date_res.count, 1);
    const SDateRecord* new_year = s_date_res.get(1);
    EXPECT_EQ(new_year->year, 0);
    EXPECT_EQ(new_year->month, 1);
    EXPECT_EQ(new_year->number, 1);
    s_date_res.init();  // loads once
    EXPECT_EQ(s_date_res.count, 1);
}

}  // namespace
