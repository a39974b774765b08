// The contest's bonus games over the sample contest's hall: their level
// keys, help box and CONFIG.DAT flags, their scoring, and the stage's
// button that starts them. The games run on real milliseconds, here the
// virtual clock, moved by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/name_tables.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "platform/clock.h"
#include "tests/interface/contest/contest_hall_test.h"

namespace {

// Drives the contest's mini-game panels through starts, clicks, hand-moved ticks and closes, and
// checks state, points and play level. SetUp builds the hall through the base fixture, clears the
// help flags and requires the panels to be open; TearDown undoes what a test changed in shared
// globals. The helpers set_key and make_final save the old value before they write, and TearDown
// writes it back. A test sets its keys before start(), then changes panel fields, then calls
// tick(), which runs the panels' step.
class MiniGamesTest : public ContestHallTest {
protected:
    void SetUp() override {
        ContestHallTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so the failure
        // has to be looked for here before the hall is used.
        if (HasFatalFailure()) return;
        saved_flags = game_config.contest_flags;
        saved5 = game_config.contest5_flag;
        // Plays begin without their help unless a test asks for it.
        game_config.contest_flags = 0;
        game_config.contest5_flag = 0;
        for (i32 n = 1; n <= 5; ++n) ASSERT_TRUE(cc_mini_game_panel(n)->opened) << n;
    }
    void TearDown() override {
        // The texts go back into the key records themselves, since game_play_res is shared with
        // the tests that run after this one.
        for (auto& [key, value] : saved_keys) std::strcpy(key->value, value.c_str());
        if (final_record) std::strcpy(final_record->code, final_code.c_str());
        game.game_type = saved_type;
        game_config.contest_flags = saved_flags;
        game_config.contest5_flag = saved5;
        ContestHallTest::TearDown();
    }
    // A game-play value for this test (put back afterwards).
    void set_key(const char* section, const char* name, const char* value) {
        // The ASSERTs here leave only this helper. A caller goes on after a failure unless it
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        GamePlaySection* s = game_play_res.find_section(section);
        ASSERT_NE(s, nullptr) << section;
        GamePlayKey* k = game_play_res.find_key(s, name);
        ASSERT_NE(k, nullptr) << section << " " << name;
        // The pair holds a std::string, so the old text is copied before the next line overwrites
        // the buffer.
        saved_keys.push_back({k, k->value});
        std::snprintf(k->value, sizeof k->value, "%s", value);
    }
    // The contest becomes the campaign's final.
    void make_final() {
        // Two things are set for the final: the game type and the code of the contest's name
        // record. The last assertion confirms that the definition now counts as the final.
        game.game_type = 1;
        final_record = cook_cont_name_res.get(def->contest_id);
        ASSERT_NE(final_record, nullptr);
        // Has to be read before the strcpy below, as TearDown restores the record from this copy.
        final_code = final_record->code;
        std::strcpy(final_record->code, "FINAL");
        ASSERT_TRUE(def->is_campaign_final());
    }
    // One tick of the panels' step after `ms` of real time.
    void tick(u32 ms) {
        // The clock and sys.elapsed_ms are moved by the same amount, so code that reads either one
        // sees the same step length.
        plat::advance_virtual_clock(ms);
        sys.elapsed_ms = ms;
        panels().process();
    }
    static bool config_help_bit(i32 bit) {
        // A fresh GameConfig is loaded instead of reading game_config, so the result shows what
        // has been stored and not just what is in memory.
        GameConfig stored;
        stored.set_defaults();
        EXPECT_TRUE(stored.load());
        return (stored.contest_flags >> bit) & 1;
    }

    std::vector<std::pair<GamePlayKey*, std::string>> saved_keys;
    // Stays null until make_final finds the record; TearDown takes a non-null pointer as the sign
    // that the code must be put back.
    CookContNameRecord* final_record = nullptr;
    std::string final_code;
    // Initialised when the fixture is constructed, before SetUp runs, so it holds the type from
    // before the hall was built.
    i16 saved_type = game.game_type;
    u8 saved_flags = 0, saved5 = 0;
};

// ---- the frame ------------------------------------------------------------------------------------------------

TEST_F(MiniGamesTest, LevelsAboveNineReadTheNinthKeysAndEachCloseRaisesTheLevel) {
    CookContMiniGame1Panel& g = cc_mini_game1_panel;
    // The two timers differ so that timer_ms tells which key was read: level 12 must give 4321
    // from TIMER9, level 3 must give 1234 from TIMER3.
    set_key("CONCENT", "TIMER9", "4321");
    set_key("CONCENT", "TIMER3", "1234");
    g.play_level = 12;
    g.start();
    EXPECT_EQ(g.timer_ms, 4321u);
    g.close();
    EXPECT_EQ(g.play_level, 13);
    g.play_level = 3;
    g.start();
    EXPECT_EQ(g.timer_ms, 1234u);
    // A quit on the first tick adds a level and no points.
    contest->mini_game_points = 4;
    tick(33);
    EXPECT_TRUE(click(g.quit_button));
    EXPECT_FALSE(g.visible);
    EXPECT_EQ(g.play_level, 4);
    EXPECT_EQ(contest->mini_game_points, 4);
}

TEST_F(MiniGamesTest, TheHelpBoxHoldsTheTimerAndItsCheckboxClearsOnlyThatGamesFlagAtOnce) {
    // Sets bits 0 to 3. Game 2 owns bit 1, so bits 0 and 2 serve below as the neighbours that must
    // survive.
    game_config.contest_flags = 0x0F;
    CookContMiniGame2Panel& g = cc_mini_game2_panel;
    g.start();
    ASSERT_EQ(g.state, CookContMiniGamePanel::HELP);
    tick(5000);
    EXPECT_EQ(g.elapsed_ms, 0u) << "the timer stands while the help is up";
    // While the box is up the play button does nothing.
    EXPECT_TRUE(click(g.play_button));
    EXPECT_TRUE(g.awaiting_click);
    EXPECT_TRUE(click(g.help_checkbox));
    EXPECT_TRUE(g.help_checkbox.down);
    EXPECT_TRUE(click(g.ok_button));
    EXPECT_EQ(g.state, CookContMiniGamePanel::PLAYING);
    // The time spent under the help box is booked as paused time, which is what keeps it out of
    // elapsed_ms.
    EXPECT_GE(g.paused_ms, 5000u);
    EXPECT_FALSE(config_help_bit(1)) << "CONFIG.DAT byte 30 loses bit 1 at once";
    EXPECT_TRUE(config_help_bit(0));
    EXPECT_TRUE(config_help_bit(2));
    tick(100);
    // By now 5100 ms have passed since start(). A value below 1000 is possible only if the 5000 ms
    // of help were taken off.
    EXPECT_LT(g.elapsed_ms, 1000u) << "the play has its whole time after the help";
    g.close();
    // The next start of that game plays at once; the others still help.
    g.start();
    EXPECT_EQ(g.state, CookContMiniGamePanel::PLAYING);
    g.close();
    cc_mini_game3_panel.start();
    EXPECT_EQ(cc_mini_game3_panel.state, CookContMiniGamePanel::HELP);
    cc_mini_game3_panel.close();
}

// ---- the scores of the four games -------------------------------------------------------------------------------

struct ScoreCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits only.
    const char* name;
    i32 game;
    // Kept as text because set_key writes it into the key's buffer as it stands.
    const char* consta;
    const char* constb;
    double input;  // distance (games 1, 2) or seconds left (3, 4)
    bool final;
    i16 points;  // added to the contest
    // 1 in the rows that score, -1 in the rows that add nothing.
    i8 state;
};

class MiniGameScores : public MiniGamesTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(MiniGameScores, AddThePointsOrLose) {
    const ScoreCase& c = GetParam();
    // Games 3 and 4 share one section, so CONSTA and CONSTB mean the same for both.
    const char* section = c.game == 1 ? "CONCENT" : c.game == 2 ? "PRECISIO" : "ORGANIZA";
    set_key(section, "CONSTA", c.consta);
    set_key(section, "CONSTB", c.constb);
    if (c.final) {
        // The wrapper ends the test if make_final fails, as an ASSERT inside it would leave only
        // the helper.
        ASSERT_NO_FATAL_FAILURE(make_final());
    }
    contest->mini_game_points = 0;
    CookContMiniGamePanel* g = cc_mini_game_panel(c.game);
    g->start();
    ASSERT_EQ(g->state, CookContMiniGamePanel::PLAYING);
    if (c.game == 1) {
        cc_mini_game1_panel.press_at(c.input);
    } else if (c.game == 2) {
        CookContMiniGame2Panel& g2 = cc_mini_game2_panel;
        // Puts the cursor the wanted distance from the target. With speed 0 and a step to the time
        // of the last step it does not move, so exactly this distance is scored.
        g2.cursor_x = float(g2.target() + c.input);
        g2.cursor_speed = 0;
        g2.step_cursor(g2.last_step_time);
    } else {
        auto& order = static_cast<CookContOrderGamePanel&>(*g);
        g->timer_ms = 20000;
        // Takes the whole order first; the tick that follows finds the play complete and scores
        // it. For 12.5 seconds left it lasts 20000 - 12500 = 7500 ms.
        for (i32 k = 0; k < CookContOrderGamePanel::kButtons; ++k) order.take();
        tick(u32(20000 - c.input * 1000));
    }
    EXPECT_EQ(g->state, c.state);
    EXPECT_EQ(contest->mini_game_points, c.points);
    EXPECT_TRUE(g->ok_button.visible);
    g->close();
}

// The rows for games 1 and 2 fit B * (1 - distance / A), cut to a whole number: 20 * (1 - 15 / 30)
// = 10 and 30 * (1 - 10 / 40) = 22.5, so 22. Games 3 and 4 fit A + B * seconds: 10 + 2 * 12.5 =
// 35. The final halves the points, so 35 gives 17. A result that cuts to 0, such as 0.07 at
// distance 29.9, or a negative one, -40 + 25, loses and adds nothing.
INSTANTIATE_TEST_SUITE_P(Table, MiniGameScores,
                         ::testing::Values(ScoreCase{"PointHalfway", 1, "30", "20", 15.0, false, 10, 1},
                                           ScoreCase{"PointHalfwayInTheFinal", 1, "30", "20", 15.0, true, 5, 1},
                                           ScoreCase{"PointScoringNothing", 1, "30", "20", 29.9, false, 0, -1},
                                           ScoreCase{"PointOutOfReach", 1, "30", "20", 30.0, false, 0, -1},
                                           ScoreCase{"CursorTenOff", 2, "40", "30", 10.0, false, 22, 1},
                                           ScoreCase{"CursorTenOffInTheFinal", 2, "40", "30", 10.0, true, 11, 1},
                                           ScoreCase{"CursorOutOfReach", 2, "40", "30", 40.0, false, 0, -1},
                                           ScoreCase{"SymbolsWithTimeLeft", 3, "10", "2", 12.5, false, 35, 1},
                                           ScoreCase{"IngredientsWithTimeLeftInTheFinal", 4, "10", "2", 12.5, true, 17,
                                                     1},
                                           ScoreCase{"NegativeScoreLoses", 3, "-40", "2", 12.5, false, 0, -1}),
                         [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// ---- the plays --------------------------------------------------------------------------------------------------

TEST_F(MiniGamesTest, TheCursorCrossesTheTrackAndReflectsAtItsEnds) {
    CookContMiniGame2Panel& g = cc_mini_game2_panel;
    // The speed key is picked by play level, so level 0 reads MSPEED0. At 200 pixels a second,
    // 1075 ms carry the cursor 215 pixels, the whole track.
    set_key("PRECISIO", "MSPEED0", "200");
    g.play_level = 0;
    g.start();
    EXPECT_FLOAT_EQ(g.cursor_x, float(g.track_left()));
    tick(1075);
    EXPECT_NEAR(g.cursor_x, float(g.track_right()), 0.01f);
    // A step that would carry it 3 pixels past the end comes back 3.
    g.cursor_x = float(g.track_right() - 3);
    // The tick before ended at the right end, where the direction may already have turned, so it
    // is set again. The 30 ms step is then 6 pixels: 3 to the end and 3 back.
    g.moving_left = false;
    tick(30);
    EXPECT_NEAR(g.cursor_x, float(g.track_right() - 3), 0.01f);
    EXPECT_TRUE(g.moving_left);
    // No press before the time runs out: lost by time-out, the box modal.
    tick(g.timer_ms);
    EXPECT_EQ(g.state, CookContMiniGamePanel::TIMED_OUT);
    EXPECT_TRUE(click(g.ok_button));
    EXPECT_FALSE(g.visible);
    // A speed of 0 rests at once on the track's start, 108 pixels off: lost.
    set_key("PRECISIO", "MSPEED1", "0");
    // Closing the box with OK has raised the level from 0 to 1, which is why this start reads
    // MSPEED1.
    g.start();
    tick(30);
    EXPECT_EQ(g.state, CookContMiniGamePanel::LOST);
    EXPECT_FLOAT_EQ(g.cursor_x, float(g.track_left()));
    g.close();
}

TEST_F(MiniGamesTest, ThePointMovesByTheTicksLengthAndTheCurveTurnsPerTick) {
    CookContMiniGame1Panel& g = cc_mini_game1_panel;
    g.start();
    // With the three speeds equal, the point's distance from the centre does not matter. The 66 ms
    // tick counts as 66 * 0.03 = 1.98 units of movement.
    g.speed_outer = g.speed_middle = g.speed_inner = 0.1;
    const double a = g.point_angle, b = g.turn_angle;
    tick(66);
    EXPECT_NEAR(g.point_angle - a, 0.1 * 1.98, 1e-6);
    EXPECT_NEAR(b - g.turn_angle, 0.015, 1e-12);
    // Far from the centre the outer speed applies.
    g.speed_outer = 1.0;
    g.point_angle = 3.14159265358979 / 2;
    // This tick lets the step settle on the new angle before the measured one. The outer speed
    // then gives 0.99 in 33 ms, where the other two would give 0.099.
    tick(33);
    const double before = g.point_angle;
    tick(33);
    EXPECT_NEAR(g.point_angle - before, 0.99, 1e-5);
    g.close();
}

TEST_F(MiniGamesTest, SymbolsAreClickedInAscendingOrderAndAWrongClickStartsAgain) {
    CookContMiniGame3Panel& g = cc_mini_game3_panel;
    g.start();
    const i32 values[] = {3, 1, 2, 6, 5, 4};
    // Replaces the values dealt by start(), so it must come after it. Buttons 2, 3, 1, 6, 5, 4,
    // counted from 1, now carry 1 to 6 in order.
    for (i32 k = 0; k < 6; ++k) g.button_value[k] = values[k];
    // Four right, then a wrong one: all four are given back.
    for (i32 k : {2, 3, 1, 6}) EXPECT_TRUE(click(g.value_buttons[k - 1])) << k;
    EXPECT_EQ(g.next_value, 5);
    // This button carries 6 while 5 is due, so the count falls back to 1 and the buttons come up
    // again.
    EXPECT_TRUE(click(g.value_buttons[3]));
    EXPECT_EQ(g.next_value, 1);
    for (const Button2D& b : g.value_buttons) EXPECT_FALSE(b.down);
    for (i32 k : {2, 3, 1, 6, 5, 4}) EXPECT_TRUE(click(g.value_buttons[k - 1])) << k;
    EXPECT_EQ(g.next_value, 7);
    // The last click only moves next_value past 6; the win is declared and scored by the following
    // step.
    tick(33);
    EXPECT_EQ(g.state, CookContMiniGamePanel::WON);
    EXPECT_GT(contest->mini_game_points, 0);
    g.close();
}

TEST_F(MiniGamesTest, IngredientsWithTheSameNumberServeEitherEntryOfTheOrder) {
    CookContMiniGame4Panel& g = cc_mini_game4_panel;
    g.start();
    const i32 values[] = {5, 5, 1, 2, 3, 4};
    const i16 order[] = {5, 1, 5, 2, 3, 4};
    for (i32 k = 0; k < 6; ++k) {
        g.button_value[k] = values[k];
        g.order[k] = order[k];
    }
    // The second of the two buttons with a 5 is used for the first entry, which leaves the first
    // button for the third entry.
    EXPECT_TRUE(click(g.value_buttons[1]));
    EXPECT_EQ(g.order_step, 1);
    // A taken button does nothing.
    click(g.value_buttons[1]);
    EXPECT_EQ(g.order_step, 1);
    // Buttons 3, 1, 4, 5, 6 carry 1, 5, 2, 3, 4, the rest of the order after its first 5.
    for (i32 k : {3, 1, 4, 5, 6}) EXPECT_TRUE(click(g.value_buttons[k - 1])) << k;
    EXPECT_EQ(g.order_step, 6);
    tick(33);
    EXPECT_EQ(g.state, CookContMiniGamePanel::WON);
    g.close();
}

TEST_F(MiniGamesTest, AFrameAndATickOfAPlayAllocateNothing) {
    game_config.contest_flags = 0x0F;
    for (i32 n = 1; n <= 4; ++n) {
        CookContMiniGamePanel* g = cc_mini_game_panel(n);
        g->start();
        // Two rounds run before the count is taken, so that blocks made once on first use are not
        // charged to the measured frame.
        for (i32 warm = 0; warm < 2; ++warm) {
            draw();
            tick(33);
        }
        const u64 made = mem.blocks_made();
        draw();
        tick(33);
        EXPECT_EQ(mem.blocks_made(), made) << "game " << n << " with its help box";
        // Forced by hand to skip the OK click. The draw and tick after it warm up the playing
        // state before its own count.
        g->state = CookContMiniGamePanel::PLAYING;
        draw();
        tick(33);
        const u64 playing = mem.blocks_made();
        draw();
        tick(33);
        EXPECT_EQ(mem.blocks_made(), playing) << "game " << n << " playing";
        g->close();
    }
}

// ---- the stage ---------------------------------------------------------------------------------------------------

TEST_F(MiniGamesTest, TheStagesButtonStartsADrawnGameUntilAllAreUsedUp) {
    panels().show_cooking_stage();
    contest->phase = CookContest::PHASE_COOKING;
    game.game_type = 0;
    // The button's visibility is worked out while drawing, so a draw has to come before each check
    // of it in this test.
    draw();
    ASSERT_TRUE(cook_cont_cs_panel.mini_game_button.visible);
    EXPECT_TRUE(cook_cont_cs_panel.mini_game_button.enabled);
    click(cook_cont_cs_panel.mini_game_button);
    const i32 g = cook_cont_cs_panel.last_mini_game;
    ASSERT_GE(g, 1);
    ASSERT_LE(g, 3) << "before the fourth is unlocked only three are drawn";
    EXPECT_TRUE(cc_mini_game_panel(g)->visible);
    EXPECT_TRUE(cook_cont_cs_panel.mini_game_open());
    // The cooking ends under the game: it closes and the stage's notice is up.
    panels().close_mini_games();
    EXPECT_FALSE(cook_cont_cs_panel.mini_game_open());
    EXPECT_EQ(cook_cont_cs_panel.dialog_mode, CookContCSPanel::DIALOG_MINI_GAME);
    // Takes the notice down by hand, so that the button checks below do not run with it open.
    cook_cont_cs_panel.dialog_mode = CookContCSPanel::DIALOG_NONE;
    // Every drawable game played twice hides the button; a new round brings it back.
    for (i32 n = 1; n <= 3; ++n) cc_mini_game_panel(n)->play_level = 2;
    draw();
    EXPECT_FALSE(cook_cont_cs_panel.mini_game_button.visible);
    panels().reset_mini_game_levels(false);
    draw();
    EXPECT_TRUE(cook_cont_cs_panel.mini_game_button.visible);
}

}  // namespace
