// The place's own contest answering its contestants: the stations of a
// team are the items of the type that lie wholly inside its area, and the
// contestants cook and finish where the definition puts them.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "tests/game/units/unit_fixture.h"

namespace {

constexpr i16 kHallItemClass = 2;  // plain items
constexpr i16 kHallBoardType = 50;

// Sets up one place whose contest holds a definition parsed from text: one team with its own area
// and positions, and a separate set for the player. Both tests query the contest by unit id and
// compare the answers with the numbers in that text.
class ContestStationTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // A static of Place, so the change would outlast this test; TearDown puts the old value
        // back.
        saved_max_area = Place::max_area;
        Place::max_area = 0;
        place = mem_new<Place>();
        floor_array.add(place);
        ASSERT_TRUE(place->init(1, 40, 40));
        contest = place->contest;
        ASSERT_TRUE(contest->set_definition("HALL.TXT"));
        // Must follow set_definition: the fresh definition takes the pointer's place, so the
        // answers come from the text below.
        contest->definition = mem_new<ContestDef>();
        const std::string text =
            "[Team]\r\n<comp_active_area>20,20,24,24\r\n<competitor>a,X,1,2\r\n<comp_pos>30,30,n,21,22,se\r\n"
            "<active_area>2,2,6,6\r\n<player_pos>1,1,n,3,4,w\r\n<finish_pos>8,8,s,9,9,e\r\n";
        const char* failure = nullptr;
        ASSERT_TRUE(contest->definition->parse(text.c_str(), i32(text.size()), &failure)) << failure;
        // Two cells by two, so a board at 23,23 covers 23 to 24 and just fits an area ending at
        // 24.
        board = define({kHallItemClass, kHallBoardType, 'G', 0, 2, 2, 0, 1});
    }
    void TearDown() override {
        Place::max_area = saved_max_area;
        UnitTest::TearDown();
    }
    // Everyone stands at 10,10, outside both areas, so the station found depends on team and not
    // on where the unit stands. kNoTeam selects the player's entries.
    UnitPlayer* contestant(i16 team, i16 slot) {
        UnitPlayer* p = place_as<UnitPlayer>(place, 10, 10);
        p->team = team;
        p->slot = slot;
        return p;
    }

    Place* place = nullptr;
    CookContest* contest = nullptr;
    i16 board = 0;
    i8 saved_max_area = 0;
};

TEST_F(ContestStationTest, AStationMustLieWhollyInsideTheTeamsArea) {
    const UnitPlayer* rival = contestant(0, 0);
    const UnitPlayer* own = contestant(UnitPlayer::kNoTeam, 1);
    const i32 sticking_out = place->add_item(board, 0, 24, 24, false, true);
    ASSERT_GT(sticking_out, 0);
    EXPECT_EQ(contest->find_station(rival->id, kHallBoardType), 0) << "one cell outside the area";
    // The first board stays on the floor, so the search has to pass over it to answer this one.
    const i32 inside = place->add_item(board, 0, 23, 23, false, true);
    ASSERT_GT(inside, 0);
    EXPECT_EQ(contest->find_station(rival->id, kHallBoardType), inside);
    EXPECT_EQ(contest->find_station(own->id, kHallBoardType), 0) << "the player's area is another";
    const i32 own_board = place->add_item(board, 0, 3, 3, false, true);
    EXPECT_EQ(contest->find_station(own->id, kHallBoardType), own_board);
}

TEST_F(ContestStationTest, ContestantsCookAndFinishWhereTheDefinitionSays) {
    const UnitPlayer* rival = contestant(0, 0);
    const UnitPlayer* own = contestant(UnitPlayer::kNoTeam, 1);
    i32 x = 0, y = 0, dir = 0;
    ASSERT_TRUE(contest->cook_position(rival->id, &x, &y, &dir));
    // The second triple of comp_pos, 21,22,se, is the cooking place. Directions count eighths of a
    // turn clockwise from north: se is 3, e is 2, w is 6.
    EXPECT_EQ(x, 21);
    EXPECT_EQ(y, 22);
    EXPECT_EQ(dir, 3);
    ASSERT_TRUE(contest->cook_position(own->id, &x, &y, &dir));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(dir, 6);
    ASSERT_TRUE(contest->finish_position2(own->id, &x, &y, &dir));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(dir, 2);
    // The text defines a single team, index 0, so index 3 has no position to give.
    const UnitPlayer* stray = contestant(3, 0);
    EXPECT_FALSE(contest->cook_position(stray->id, &x, &y, &dir)) << "no such team";
}

}  // namespace
