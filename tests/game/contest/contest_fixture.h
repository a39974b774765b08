/*
 * Builds a small working contest from files up to a live place, so that tests can drive its
 * contest without a real game. SetUp writes the script archives and the game set to a temporary
 * folder, opens them, fills the name and award tables, and then creates company and place. The
 * definition is loaded last, because it is looked up in the archives and its names in those
 * tables. TearDown takes the global arrays and tables down again, users before the data they refer
 * to.
 */
#pragma once
// A contest place on the sample tuning table: the script archives hold
// the definition "SPRING.TXT" (two rounds, two computer teams of two, four
// prizes, two player slots), the game set's contest and award tables name
// it, the player's company exists, and the place's contest names it.
#include <string>

#include "engine/base/mem.h"
#include "game/business/group.h"
#include "game/contest/cook_contest.h"
#include "engine/base/game_set.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/res/award_res.h"
#include "game/res/name_tables.h"
#include "game/res/script_res.h"
#include "game/units/unit_array.h"
#include "tests/game/flow/flow_fixture.h"
#include "tools/datagen/script_archive_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace contest_fixture {

// Numbers the tests rely on: the fee is 1000, and the score ranges of the two teams do not
// overlap. In the first team competitor a is admitted to round 2 and b to round 1, while the
// second team has no admissions. The lose line starts with a comma, so it names a script but no
// next contest.
inline const char kSpring[] =
    "{GENERAL}\r\n"
    "<contest_name>SPRING\r\n"
    "<award_name>SPRING\r\n"
    "<contest_grade>Local\r\n"
    "{REQUIREMENTS}\r\n"
    "<max_team_size>2\r\n"
    "<reg_fee>1000\r\n"
    "[Round1]\r\n"
    "[Round2]\r\n"
    "{PRIZES}\r\n"
    "[Place1]\r\n<cash>5000\r\n<reputation>5\r\n<morale>10\r\n"
    "[Place2]\r\n<cash>2000\r\n"
    "[Place3]\r\n<cash>1000\r\n"
    "[Place4]\r\n<cash>100\r\n"
    "{COMPETITORS}\r\n"
    "[Team]\r\n<comp_active_area>20,2,27,8\r\n"
    "<competitor>a,X,60,70,5\r\n<comp_pos>20,2,s,22,4,s\r\n<round_admit>2,NONE\r\n"
    "<competitor>b,X,50,55\r\n<comp_pos>21,2,s,23,4,s\r\n<round_admit>1,NONE\r\n"
    "[Team]\r\n<comp_active_area>2,20,8,27\r\n"
    "<competitor>c,X,40,45\r\n<comp_pos>2,20,e,4,22,e\r\n"
    "<competitor>d,X,30,35\r\n<comp_pos>3,20,e,5,22,e\r\n"
    "{PLAYER}\r\n"
    "<active_area>2,2,8,8\r\n"
    "<player_pos>2,2,n,4,4,n\r\n<finish_pos>10,10,n,12,12,s\r\n"
    "<player_pos>3,2,n,5,4,n\r\n<finish_pos>11,10,n,13,12,s\r\n"
    "{NEXTCONTEST}\r\n"
    "<win>SUMMER.TXT,won.txt\r\n"
    "<lose>,lost.txt\r\n";

inline constexpr u8 kColour[4] = {200, 40, 40, 255};

class ContestPlaceTest : public SampleTuningTest {
protected:
    // The base class comes first, as it provides the tuning data and the temporary folder used
    // here.
    void SetUp() override {
        SampleTuningTest::SetUp();
        // Gives each archive name an empty file. CCSCRIPT.RES is then written with the one script,
        // before open reads the archives.
        for (const char* archive : ScriptRes::kFileNames)
            tmp.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
        tmp.write("RESOURCE/CCSCRIPT.RES", datagen::script_archive_image({{"SPRING.TXT", kSpring}}));
        script_res.open();
        std::vector<datagen::SetTable> set = {
            {"CCNAME",
             datagen::parse_dbf_columns(datagen::kContestColumns),
             {{"SPRING", "Spring Cup", "", "m"}, {"FINAL", "Grand Final", "", "T"}}},
            {"AWARD",
             datagen::parse_dbf_columns(datagen::kAwardColumns),
             {{"SPRING1", "Spring Cup, first"},
              {"SPRING2", "Spring Cup, second"},
              {"SPRING3", "Spring Cup, third"},
              {"Italian National Cooking Contest 11", "Italian national champion"},
              {"French National Cooking Contest 11", "French national champion"},
              {"American National Cooking Contest 11", "American national champion"}}},
        };
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game", set);
        // The set list is built anew after STD.SET has been written, so that find_set can see the
        // new file.
        game_set.deinit();
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        cook_cont_name_res.init();
        award_res.init();
        company = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "Player", "P", kColour));
        // A static of Place outlives the test, so its value is kept for TearDown.
        saved_max_area = Place::max_area;
        Place::max_area = 0;
        // The place goes into the floor array before init, and from then on the array is
        // responsible for it. The fixture does not free it.
        place = mem_new<Place>();
        floor_array.add(place);
        ASSERT_TRUE(place->init(1, 30, 30));
        contest = place->contest;
        ASSERT_TRUE(contest->set_definition("SPRING.TXT"));
    }
    // Units and places go first, while the tables and archives they may refer to are still open.
    // The base class comes last.
    void TearDown() override {
        unit_array.clear();
        floor_array.deinit();
        Place::max_area = saved_max_area;
        award_array.clear();
        group_array.clear();
        award_res.deinit();
        cook_cont_name_res.deinit();
        game_set.deinit();
        script_res.close();
        SampleTuningTest::TearDown();
    }

    GroupBase* company = nullptr;
    Place* place = nullptr;
    // Borrowed from the place, and not to be used after the floor array is cleared.
    CookContest* contest = nullptr;
    i8 saved_max_area = 0;
};

}  // namespace contest_fixture
