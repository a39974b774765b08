// The contest presentation on a shown place: which entrance camera each
// team comes in under, and where the show goes once a team has arrived.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/scene/view.h"
#include "game/cityview/cam_man.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "tests/game/units/unit_fixture.h"

namespace {

// Drives CookContest::process one step at a time: each test writes the run_step it wants to start
// from, calls process and reads back the next step, the camera or both. The fixture shows one 30
// by 30 place in the global place_view and gives its contest an empty definition, which define
// fills from text. last_unit holds the id of a unit from contestant and so tells the contest which
// team came in last, without the earlier steps being played. TearDown puts back the globals that
// SetUp changed, since they outlive each test.
class ContestRunTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        saved_max_area = Place::max_area;
        Place::max_area = 0;
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);
        BaseView::create_actor_list();
        place_view.init();
        place = mem_new<Place>();
        floor_array.add(place);
        ASSERT_TRUE(place->init(1, 30, 30));
        place_view.enter_floor(i16(place->id));
        contest = place->contest;
        ASSERT_TRUE(contest->set_definition("HALL.TXT"));
        contest->definition = mem_new<ContestDef>();
    }
    void TearDown() override {
        unit_array.clear();
        place_view.current_place = 0;
        place_view.deinit();
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        Place::max_area = saved_max_area;
        UnitTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so after a text that
    // doesn't parse the test is marked as failed but still runs on.
    void define(const std::string& text) {
        const char* failure = nullptr;
        ASSERT_TRUE(contest->definition->parse(text.c_str(), i32(text.size()), &failure)) << failure;
    }
    // A contestant of the team, waiting at its place.
    UnitPlayer* contestant(i16 team) {
        UnitPlayer* p = place_as<UnitPlayer>(place, 5, 5);
        p->team = team;
        p->task.id = UnitPlayer::TASK_COOK_CONT;
        p->task.state = UnitPlayer::CONT_WAIT;
        return p;
    }
    CameraParams camera() const {
        CameraParams c{};
        place_view.view->get_camera(&c);
        return c;
    }

    Place* place = nullptr;
    CookContest* contest = nullptr;
    DisplayMode saved_display{};
    i8 saved_max_area = 0;
};

TEST_F(ContestRunTest, TeamsEnterUnderTheirEntranceCamerasInTurn) {
    // Four computer teams are one more than the entrances A, B and C. After team 2 comes team 3,
    // which wraps round to A, so the last case expects 1566.39 again.
    define("[Team]\r\n[Team]\r\n[Team]\r\n[Team]\r\n");
    ASSERT_NE(place_view.view, nullptr);
    // The camera target x of each entrance: the player's, then A, B, C, A.
    const struct {
        i16 last_team;  // the team that came in last; 99 none yet
        float target_x;
    } cases[] = {{99, 2429.26f}, {-1, 1566.39f}, {0, 1544.29f}, {1, 1994.51f}, {2, 1566.39f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last_team);
        contest->last_unit = c.last_team == 99 ? 0 : i16(contestant(c.last_team)->id);
        contest->run_step = 7;
        contest->process();
        EXPECT_EQ(contest->run_step, 8);
        EXPECT_NEAR(camera().target.x, c.target_x, 0.01f);
    }
}

TEST_F(ContestRunTest, AfterTheLastEntranceTheContestBegins) {
    const struct {
        const char* what;
        std::string definition;
        i16 team;
        // Step 7 brings in another team and 13 goes on to the contest. With two computer teams, 0
        // and 1, only team 1 is followed by 13.
        i32 next;
    } cases[] = {
        {"the player's team without computer teams", "", -1, 13},
        {"the player's team before the computer teams", "[Team]\r\n[Team]\r\n", -1, 7},
        {"a computer team before the last", "[Team]\r\n[Team]\r\n", 0, 7},
        {"the last computer team", "[Team]\r\n[Team]\r\n", 1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        contest->definition->clear();
        define(c.definition);
        contest->last_unit = i16(contestant(c.team)->id);
        contest->run_step = 12;
        // The two seconds count from here. The first process sees no time gone and must stay at
        // 12; the virtual clock then jumps the 2000 ms without a real wait.
        contest->event_time = misc.get_time_ms();
        contest->process();
        EXPECT_EQ(contest->run_step, 12) << "the team is shown for two seconds";
        plat::advance_virtual_clock(2000);
        contest->process();
        EXPECT_EQ(contest->run_step, c.next);
        // The place keeps its own list of units beside unit_array, so both are emptied before the
        // next case adds its contestant.
        unit_array.clear();
        place->units.clear(true);
    }
}

TEST_F(ContestRunTest, TheOpeningOrbitEndsAfterOneTurn) {
    contest->run_step = 5;
    contest->process();
    EXPECT_EQ(contest->run_step, 6);
    // The move to the orbit's start is over.
    place_view.cam_man->progress = 1.0f;
    CameraParams start = camera();
    start.heading = contest->orbit_start_yaw;
    place_view.view->set_camera(&start);
    i32 frames = 0;
    // The bound turns an orbit that never ends into a failed check instead of a test that hangs.
    while (contest->run_step == 6 && frames < 1000) {
        contest->process();
        ++frames;
    }
    EXPECT_EQ(contest->run_step, 7);
    EXPECT_EQ(contest->orbit_half, 1);
    // 250 ms a frame at a turn of 2 pi in 2000 pi ms: about 50 frames.
    EXPECT_NEAR(frames, 51, 2);
}

}  // namespace
