// The game without panels: with no panel hooks installed the title game
// loads, builds its city and runs its ticks, input and frames, and no panel
// is opened, drawn or asked.
#include <gtest/gtest.h>

#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

class NoPanelsTest : public TitleGameTest {
protected:
    void SetUp() override {
        saved_panels = panel_hooks;
        panel_hooks = nullptr;
        TitleGameTest::SetUp();
    }
    void TearDown() override {
        TitleGameTest::TearDown();
        panel_hooks = saved_panels;
    }
    PanelHooks* saved_panels = nullptr;
};

TEST_F(NoPanelsTest, TheTitleGameRunsWithNoPanelOpened) {
    ASSERT_NE(city_view.current_city(), nullptr);
    EXPECT_FALSE(main_menu.opened) << "the loading opened no panel";
    EXPECT_FALSE(bot_menu_bar.buttons[ControlBar::OPTIONS].created);
    EXPECT_FALSE(panels().title_shown());
    const float start = game_clock.minute;
    for (i32 tick = 0; tick < 30; ++tick) {
        sys.last_tick_time += 33;
        sys.game_time_ms += 33;
        sys.tick_game_time_ms = 33;
        game_hooks.clock_step();
        game_hooks.script_and_view_step(GAME_MODE_CITY);
        game_hooks.panels_and_tickers(GAME_MODE_CITY);
        input->press(0, 500, 740);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
        game_hooks.draw_view(GAME_MODE_CITY);
    }
    EXPECT_NE(game_clock.minute, start) << "the game's time went on";
    EXPECT_FALSE(main_menu.opened);
    EXPECT_EQ(bot_menu_bar.shown, 0);
}

}  // namespace
