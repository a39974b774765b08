/*
 * Checks how campaign scenarios are read: the sample-data writer composes scenario text,
 * ScenarioInfo parses it, and the tests compare the resulting fields. The fixture first loads
 * small RESTNAME and CITY tables, because parsing turns restaurant and city names into record
 * numbers. Another test packs the same text into campaign files and picks the current scenario
 * through the global game state. The last test needs no tables and exercises the campaign variable
 * list by itself.
 */
#include "game/res/scenario_res.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/res/city_res.h"
#include "game/flow/game.h"
#include "game/res/campaign_vars.h"
#include "game/res/name_tables.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/scenario_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Shared input for the parsing and campaign tests. Its stray spaces are deliberate:
// ParsesEveryPart expects them trimmed from the title and script name and collapsed inside the
// description.
datagen::ScenarioText full_scenario() {
    datagen::ScenarioText s;
    s.title = "  A Table in Paris  ";
    s.year = 2026;
    s.month = 4;
    s.day = 12;
    s.hour = 9;
    s.minute = 30;
    s.months = 18;
    s.script = " PARIS01.SCR ";
    s.visitors = 35;
    s.description = {"Open   your first", "bistro  by the river."};
    // The section index follows the order of the parsed lists: 0 cities, 1 places, 2 restaurants,
    // 3 recipes, 4 first view. Each pair is a key and its value; the empty values test which lists
    // keep one.
    s.sections[0] = {{"Paris", "PARIS.CTY"}, {"Nowhere", ""}};
    s.sections[1] = {{"Market", "MARKET.SCR,STALL.SCR"}, {"Park", ""}};
    s.sections[2] = {{"Le Petit Four", "BISTRO.FRM"}};
    s.sections[3] = {{"Onion Soup", "Onion,2,Butter,1"}};
    s.sections[4] = {{"City", "PARIS.CTY"}, {"Restaurant", "Le Petit Four"}};
    s.win = {"Money=5000,0,,0", "Rating + 10, 2, Le Petit Four, 1.5"};
    s.lose = {};
    return s;
}

class ScenarioTest : public SetFixture {
protected:
    void SetUp() override {
        // Rows have 69 columns, all empty but the name in column 0. London goes first so that
        // Paris is record 2, which a lookup that merely returned the first record would miss.
        datagen::DbfRow london(69, ""), paris(69, "");
        london[0] = "London";
        paris[0] = "Paris";
        open_set({{"RESTNAME", datagen::kRestNameColumns, {{"Le Petit Four", ""}}},
                  {"CITY", datagen::kCityColumns, {london, paris}}});
        restaurant_name_res.init();
        city_res.init();
    }
    void TearDown() override {
        // Runs after every test of the fixture, so campaign_res is released here even where it was
        // never loaded or the test has already released it.
        campaign_res.deinit();
        restaurant_name_res.deinit();
        city_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(ScenarioTest, ParsesEveryPart) {
    const std::string text = datagen::scenario_text(full_scenario());
    ScenarioInfo s;
    s.parse(text.data(), i32(text.size()));
    EXPECT_STREQ(s.title, "A Table in Paris");
    EXPECT_EQ(s.year, 2026);
    EXPECT_EQ(s.minute, 30);
    EXPECT_EQ(s.months_allowed, 18);
    EXPECT_STREQ(s.event_script, "PARIS01.SCR");
    EXPECT_EQ(s.visitor_chance, 35);
    EXPECT_STREQ(s.description, "Open your first\nbistro by the river.\n");
    const ScenarioList& cities = s.lists[ScenarioInfo::CITIES];
    ASSERT_EQ(cities.count, 2);
    EXPECT_STREQ(cities.get(1)->value, "PARIS.CTY");
    EXPECT_STREQ(cities.get(2)->value, "");  // cities keep an empty value
    EXPECT_EQ(cities.get(1)->number, 2);     // the CITY record of Paris
    EXPECT_EQ(cities.get(2)->number, 0);
    const ScenarioList& places = s.lists[ScenarioInfo::PLACES];
    EXPECT_STREQ(places.get(1)->value, "MARKET.SCR,STALL.SCR");
    EXPECT_EQ(places.get(2)->value, nullptr);  // the others store none
    EXPECT_STREQ(s.lists[ScenarioInfo::RECIPES].get(1)->key, "Onion Soup");
    EXPECT_STREQ(s.lists[ScenarioInfo::FIRST_VIEW].get(2)->key, "Restaurant");
    ASSERT_EQ(s.win.count, 2);
    // "Rating + 10, 2, Le Petit Four, 1.5" splits into operator 1 for the plus, target 10, second
    // number 2, restaurant record 1 and factor 1.5.
    EXPECT_EQ(s.win.get(2)->op, 1);
    EXPECT_FLOAT_EQ(s.win.get(2)->target, 10);
    EXPECT_EQ(s.win.get(2)->restaurant, 1);
    EXPECT_FLOAT_EQ(s.win.get(2)->factor, 1.5f);
    EXPECT_EQ(s.lose.count, 0);  // an empty section
}

TEST_F(ScenarioTest, ConditionLines) {
    struct Case {
        const char* line;
        const char* kind;
        int op;
        float target, second, factor;
    };
    // The operator gives op 0 for =, 1 for + and -1 for -. Without one, as in "Bankrupt, 7, , 2",
    // the kind ends at the first comma, the target stays 0, and 7 and 2 still land in second and
    // factor. Fields missing at the end read as 0.
    const Case cases[] = {
        {"X=5000,0,,0", "X", 0, 5000, 0, 0},
        {"X+5000,0,,0", "X", 1, 5000, 0, 0},
        {"X-5000,0,,0", "X", -1, 5000, 0, 0},
        {"X=-5000, 3", "X=", -1, 5000, 3, 0},  // the minus is the operator
        {"Bankrupt, 7, , 2", "Bankrupt", 0, 0, 7, 2},
        {"Award + 1", "Award", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ScenarioCondition out;
        ScenarioInfo::parse_condition(c.line, out);
        EXPECT_STREQ(out.kind_name, c.kind) << c.line;
        EXPECT_EQ(out.op, c.op) << c.line;
        EXPECT_FLOAT_EQ(out.target, c.target) << c.line;
        EXPECT_FLOAT_EQ(out.second, c.second) << c.line;
        EXPECT_FLOAT_EQ(out.factor, c.factor) << c.line;
        // The third field, the restaurant name, is blank or absent in every case, so no record is
        // matched.
        EXPECT_EQ(out.restaurant, 0) << c.line;
    }
}

TEST_F(ScenarioTest, LinesWithoutCarriageReturnsAndOverlongLines) {
    // Unix line ends keep their last character; a 1500-character title line is cut.
    std::string text = "Title: " + std::string(1500, 'T') + "\nStart: -1\nMonths: 6\nScript\nVisitors\n\n\n";
    text += "One line\n<END>\n";
    // Seven more empty sections: the five lists, then the win and lose conditions. Their end mark
    // is in lower case, unlike the description's, and must close a section just the same.
    for (int i = 0; i < 7; ++i) text += "\n\n<end>\n";
    ScenarioInfo s;
    s.parse(text.data(), i32(text.size()));
    EXPECT_EQ(std::string(s.title), std::string(64, 'T'));
    EXPECT_EQ(s.year, -1);
    EXPECT_EQ(s.months_allowed, 6);
    EXPECT_STREQ(s.event_script, "");
    EXPECT_EQ(s.visitor_chance, 0);
    EXPECT_STREQ(s.description, "One line\n");
    for (const ScenarioList& list : s.lists) EXPECT_EQ(list.count, 0);

    ScenarioCondition out;
    ScenarioInfo::parse_condition((std::string(1200, ' ') + "X=7").c_str(), out);  // cut before the operator
    EXPECT_STREQ(out.kind_name, "");
}

TEST_F(ScenarioTest, CampaignsLoadBothFiles) {
    dir.write("RESOURCE/CAMPAIGN1.RES", datagen::campaign_image({datagen::scenario_text(full_scenario())}));
    datagen::ScenarioText second = full_scenario();
    // Both scenarios of the second file share this title, so it shows which campaign was picked;
    // the number field checks the position within it.
    second.title = "Second";
    dir.write("RESOURCE/CAMPAIGN2.RES",
              datagen::campaign_image({datagen::scenario_text(second), datagen::scenario_text(second)}));
    campaign_res.init();
    ASSERT_EQ(campaign_res.count, 2);
    EXPECT_EQ(campaign_res.get(1)->scenario_count, 1);
    EXPECT_EQ(campaign_res.get(2)->scenario_count, 2);
    EXPECT_EQ(campaign_res.get(2)->get(2)->number, 2);
    // game_type selects the campaign and scenario_number the scenario in it, both counted from 1.
    // Campaign 2 holds two, so number 3 yields null.
    game.game_type = 2;
    game.scenario_number = 2;
    EXPECT_STREQ(campaign_res.current_scenario()->title, "Second");
    game.scenario_number = 3;
    EXPECT_EQ(campaign_res.current_scenario(), nullptr);
    // The game object is global, so the selection is reset to keep it from reaching later tests.
    game.game_type = game.scenario_number = 0;
    EXPECT_EQ(datagen::scenario_record_name(1234567), "SCENARIO1,234,567");

    campaign_res.deinit();
    std::filesystem::remove(dir.file("RESOURCE/CAMPAIGN1.RES"));
    // The failing init ends the process, so it runs in a child process and campaign_res stays
    // released in this one. The unescaped dot in the pattern matches either kind of path
    // separator.
    EXPECT_EXIT(campaign_res.init(), testing::ExitedWithCode(254), "Error opening file RESOURCE.CAMPAIGN1\\.RES");
}

// Names match regardless of case. set adds a further entry even for a known name, while set_value
// overwrites the newest one, so slot 1 keeps "5" as slot 2 goes from "7" to "9".
TEST(CampaignVars, NewestOfANameWins) {
    CampaignVarList vars;
    EXPECT_EQ(vars.get_value("score", CAMPAIGN_VAR_INT), nullptr);
    vars.set("Score", CAMPAIGN_VAR_INT, "5");
    vars.set("SCORE", CAMPAIGN_VAR_INT, "7");
    EXPECT_STREQ(vars.get_value("score", CAMPAIGN_VAR_INT), "7");
    vars.set_value("score", CAMPAIGN_VAR_TEXT, "9");
    EXPECT_STREQ(vars.get_value("Score", 0), "9");
    EXPECT_EQ(vars.get(2)->type, CAMPAIGN_VAR_INT);  // the type stays
    EXPECT_STREQ(vars.get(1)->value, "5");

    vars.remove_by_name("missing");
    EXPECT_EQ(vars.slot_count(), 2);
    // Only the newest entry goes, which uncovers the older "5" in slot 1.
    vars.remove_by_name("score");
    EXPECT_STREQ(vars.get_value("score", 0), "5");
    EXPECT_EQ(vars.add("a_name_longer_than_fifteen"), 2);  // the freed slot
    // Names are cut to 15 characters.
    EXPECT_STREQ(vars.get(2)->name, "a_name_longer_t");
    vars.clear();
    EXPECT_EQ(vars.slot_count(), 0);
    EXPECT_EQ(vars.find("score"), 0);
}

}  // namespace
