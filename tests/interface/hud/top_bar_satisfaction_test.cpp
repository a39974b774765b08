// The top bar's satisfaction indicator: a restaurant on show whose points
// pay for several levels rises through all of them in one frame with one
// pop-up; the top level and the early campaign stages raise nothing; the
// pop-up takes every press until its OK.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/music.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "game/flow/game.h"
#include "interface/hud/top_menu_bar.h"
#include "platform/dmusic.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// Runs the global top_menu_bar frame by frame over one player firm that city_view has selected.
// Each test gives the firm perfect_visits, calls draw_frame() and reads back its level, leftover
// points and popup_open, because the raise happens while drawing. Prices are summed from
// Firm::level_target_of, so the tests follow the table instead of fixed numbers. The pop-up is
// drawn and given input by separate calls, and the tests draw it before reading where its button
// lies.
class SatisfactionTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        // Loaded before top_menu_bar.init(), since the buttons get their sizes from these
        // pictures.
        ASSERT_TRUE(load_sample_pictures(top_bar_res, "TOPBAR"));
        saved_mode = current_display_mode;
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        top_menu_bar.init();
        firm = add_firm(kPlayer);
        city_view.city_index = city_id;
        city_view.selected_occupier = firm->id;
    }
    void TearDown() override {
        // Runs after every test, including those that never started the music.
        release_music_script();
        music_manager.shutdown();
        top_menu_bar.deinit();
        // Zero for both is the free game, in which the tests that set no campaign expect levels to
        // rise.
        game.game_type = game.scenario_number = 0;
        city_view.city_index = 0;
        current_display_mode = saved_mode;
        top_bar_res.free();
        FirmFixture::TearDown();
    }
    static void draw_frame() {
        for (i32 pass : {1, 2, 4}) top_menu_bar.draw_satisfaction(pass);
    }
    // The perfect visits levels first .. last - 1 need together.
    static i16 points_for(i32 first, i32 last) {
        // Summed as float and cut to a whole number once, at the end. points_for(1, 4) adds the
        // targets of levels 1, 2 and 3, the price of going from 1 to 4.
        float sum = 0;
        for (i32 level = first; level < last; ++level) sum += Firm::level_target_of(level);
        return i16(sum);
    }
    // The times the level-up fanfare was played since the music started.
    static i32 fanfares() {
        i32 n = 0;
        for (i32 i = 0; i < plat::dm::log_count(); ++i) {
            const plat::dm::LogEntry* e = plat::dm::log_entry(i);
            n += std::string(e->what) == "call_routine" && std::string(e->name) == music_cue_routine(kLevelUpCue);
        }
        return n;
    }
    static constexpr i32 kLevelUpCue = 28;
    Firm* firm = nullptr;
    DisplayMode saved_mode{};
};

TEST_F(SatisfactionTest, PointsWorthThreeLevelsRiseThreeTimesWithOnePopUp) {
    ASSERT_GT(Firm::level_target_of(1), 0.0f) << "the sample table gives every level a target";
    // A music script that knows the fanfare, so that its calls are logged.
    dir.write("MUSIC/script1.spt",
              std::string("vantrello music script 1\n") + music_cue_routine(kLevelUpCue) + " = stop\n");
    // Both files are written before start_music(), which has to find them for music_script to be
    // set.
    dir.write("MUSIC/audiopath1.aud", "vantrello audio path 1\nchannels = 2\n");
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    plat::dm::clear_log();
    // Three points over the price, so that a remainder shows each target was subtracted and the
    // points not simply cleared.
    firm->perfect_visits = i16(points_for(1, 4) + 3);
    const float attraction_bonus = val(firm->level_attraction_bonus);
    draw_frame();
    EXPECT_EQ(val(firm->satisfaction_level), 4);
    EXPECT_EQ(val(firm->perfect_visits), 3) << "each rise spends its level's target";
    EXPECT_GT(val(firm->level_attraction_bonus), attraction_bonus);
    EXPECT_TRUE(top_menu_bar.popup_open);
    EXPECT_EQ(top_menu_bar.popup_attraction, i16(i8(firm->get_customer_attraction())));
    // Capacity times the open share of the day: 12 opening hours would halve it. Both expected
    // figures are read after the frame, so the pop-up must hold those of the new level.
    EXPECT_FLOAT_EQ(top_menu_bar.popup_customers,
                    float(firm->get_customer_capacity()) * firm->get_opening_hours() / 24.0f);
    EXPECT_EQ(fanfares(), 1);
    // Later frames find nothing more to raise.
    draw_frame();
    EXPECT_EQ(val(firm->satisfaction_level), 4);
    EXPECT_EQ(fanfares(), 1);
}

TEST_F(SatisfactionTest, NothingRisesAtTheTopOrBeforeTheCampaignStageThatShowsIt) {
    struct Case {
        const char* what;
        i16 game_type, stage, level;
        bool rises;
    };
    const i16 shown_from = i16(firm_optional_keys().perfect_visit_stage);
    // One case uses the stage before this one, which must still be 1 or more.
    ASSERT_GT(shown_from, 1);
    const Case cases[] = {
        {"the top level", 0, 0, 10, false},
        {"campaign 1 before its stage", 1, i16(shown_from - 1), 1, false},
        {"campaign 1 at its stage", 1, shown_from, 1, true},
        {"campaign 2", 2, 1, 1, true},
        {"a free game", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        game.game_type = c.game_type;
        game.scenario_number = c.stage;
        firm->satisfaction_level = c.level;
        // Plenty of points, close to the i16 limit of 32767, so only the level or the campaign
        // stage can hold a rise back.
        firm->perfect_visits = 30000;
        // One firm and one bar serve all cases; a pop-up left open by the case before would pass
        // for a rise.
        top_menu_bar.popup_open = 0;
        draw_frame();
        EXPECT_EQ(val(firm->satisfaction_level) > c.level, c.rises) << c.what;
        EXPECT_EQ(top_menu_bar.popup_open != 0, c.rises) << c.what;
    }
}

TEST_F(SatisfactionTest, ThePopUpTakesEveryPressAndClosesOnlyByOkOrWithoutARestaurant) {
    WidgetInput input;
    firm->perfect_visits = points_for(1, 2);
    draw_frame();
    ASSERT_TRUE(top_menu_bar.popup_open);
    top_menu_bar.draw_satisfaction_popup(1);
    // The 400 by 305 box is centred on the 1024 by 768 display set in SetUp: x0 is 312 and y0 is
    // 231, the half pixel dropped.
    const i32 x0 = (1024 - 400) / 2, y0 = (768 - 305) / 2;
    input.press(0, x0 + 50, y0 + 50);
    EXPECT_TRUE(top_menu_bar.handle_popup_input()) << "a press inside the box is the pop-up's";
    EXPECT_TRUE(top_menu_bar.popup_open);
    input.press(0, 5, 5);
    EXPECT_FALSE(top_menu_bar.handle_popup_input()) << "outside: not used, but nothing else may take it";
    EXPECT_TRUE(top_menu_bar.popup_open);
    const Button2D& ok = top_menu_bar.ok_button;
    EXPECT_EQ(ok.draw_rect[0], x0 + 354);
    EXPECT_EQ(ok.draw_rect[1], y0 + 260);
    input.press(0, ok.draw_rect[0] + 2, ok.draw_rect[1] + 2);
    EXPECT_TRUE(top_menu_bar.handle_popup_input());
    EXPECT_FALSE(top_menu_bar.popup_open);

    // The first rise left the firm at level 2, so the next one costs level 2's target.
    firm->perfect_visits = points_for(2, 3);
    draw_frame();
    ASSERT_TRUE(top_menu_bar.popup_open);
    city_view.selected_occupier = 0;  // the city overview
    // No press is given here: drawing alone closes the pop-up once no restaurant is selected.
    top_menu_bar.draw_satisfaction_popup(1);
    EXPECT_FALSE(top_menu_bar.popup_open);
}

}  // namespace
