// The options dialog on the whole sample data set, driven from the title as
// a player drives it: where each mode puts it and what it pauses, which tab
// OK applies, how stored volumes and scroll speeds come back, the video
// tab's cascade of presets and its resolution list, and a new resolution
// that rebuilds every panel for the new screen.
#include <vector>

#include "engine/app/config.h"
#include "engine/app/mouse_cursor.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/panel_set.h"
#include "platform/d3d9_headless.h"
#include "tests/game/save/title_save_fixture.h"

namespace {

using VideoTab = GameOptionEX::VideoTab;

class OptionPanelTest : public TitleSaveTest {
protected:
    void SetUp() override {
        TitleSaveTest::SetUp();
        if (HasFatalFailure()) return;
        saved_config = game_config;
        saved_video = video_config;
        resets = 0;
        option_display_reset = [] { ++resets; };
        finish_logo();
    }
    void TearDown() override {
        option_display_reset = saved_reset;
        if (game_option_ex.visible) game_option_ex.close();
        game_option_ex.mode = GameOptionEX::NO_MODE;
        game_config = saved_config;
        video_config = saved_video;
        plat::d3d_reset_hooks();
        TitleSaveTest::TearDown();
    }
    void draw_panels(i32 pass) override {
        TitleSaveTest::draw_panels(pass);
        game_option_menu.disp(pass);
        Frame2D::disp(&game_option_ex, pass);
    }
    void click_action(GameOptionEX::Action a) { click(game_option_ex.action_buttons[a]); }
    void click_tab(GameOptionEX::TabIndex t) { click(game_option_ex.tab_buttons[t]); }
    // A press on a box's head, then on row `row` of its dropped list.
    void choose(PopBox& box, i32 row) {
        click(box.x1 + 20, box.y1 + 5);
        ASSERT_EQ(box.dropped, 1);
        click(box.x1 + 20, box.list_top() + row * box.row_height + 3);
    }
    static VideoTab& video() { return *game_option_ex.video(); }
    // The video tab built again for the adapter caps a test sets.
    static void rebuild_video_tab() {
        video().release();
        video().build();
        video().layout();
        video().load();
    }
    static i32 texture_references() {
        i32 sum = 0;
        for (i32 i = 0; i < texture_manager.named.count; ++i) sum += texture_manager.named.items[i]->ref_count;
        return sum;
    }
    static std::vector<i16> resolution_values() {
        std::vector<i16> values;
        const PopBox& box = video().boxes[VideoTab::RESOLUTION];
        for (i32 i = 0; i < box.item_count; ++i) values.push_back(box.items[i].value);
        return values;
    }

    // The device resets applying asks for: the headless device has no
    // window for the application's own reset.
    static inline i32 resets = 0;
    void (*saved_reset)() = option_display_reset;
    GameConfig saved_config{};
    VideoConfig saved_video{};
};

TEST_F(OptionPanelTest, TitleModeCentresWithoutPausingAndPlayModeSitsInTheCornerPausedAndLocked) {
    sys.pause_in_menu = 1;
    mouse_cursor.hidden = 1;
    click_title(MainMenu::OPTIONS);
    ASSERT_TRUE(game_option_ex.visible);
    EXPECT_TRUE(main_menu.visible);  // the menu stays under it
    EXPECT_EQ(game_option_ex.mode, GameOptionEX::TITLE_MODE);
    EXPECT_EQ(game_option_ex.left, (1024 - 500) / 2);
    EXPECT_EQ(game_option_ex.top, (768 - 700) / 2);
    EXPECT_EQ(game_option_ex.right - game_option_ex.left + 1, 500);
    EXPECT_EQ(sys.speed, 1);  // never paused from the title
    EXPECT_EQ(mouse_cursor.hidden, 0);
    EXPECT_EQ(game_option_ex.current_index(), GameOptionEX::VIDEO_TAB);
    EXPECT_EQ(game_option_ex.tab_buttons[GameOptionEX::VIDEO_TAB].down, 1);
    EXPECT_EQ(video().boxes[VideoTab::RESOLUTION].enabled, 1);
    // The title's commands wait while the dialog is up.
    click_title(MainMenu::NEW_GAME);
    EXPECT_FALSE(select_campaign_panel.visible);
    click_action(GameOptionEX::CANCEL);
    EXPECT_FALSE(game_option_ex.visible);
    EXPECT_EQ(mouse_cursor.hidden, 1);  // hidden again as it was

    mouse_cursor.hidden = 0;
    game_option_ex.open(GameOptionEX::IN_GAME_MODE);
    EXPECT_EQ(game_option_ex.left, GameOptionEX::kCornerX);
    EXPECT_EQ(game_option_ex.top, GameOptionEX::kCornerY);
    EXPECT_EQ(sys.speed, 0);
    EXPECT_EQ(video().boxes[VideoTab::RESOLUTION].enabled, 0);
    game_option_ex.close();
    EXPECT_EQ(sys.speed, 1);
    EXPECT_EQ(mouse_cursor.hidden, 0);  // a shown cursor stays shown
    // Without the pause-in-menu switch play goes on under it.
    sys.pause_in_menu = 0;
    game_option_ex.open(GameOptionEX::IN_GAME_MODE);
    EXPECT_EQ(sys.speed, 1);
    game_option_ex.close();
    sys.pause_in_menu = 1;
}

TEST_F(OptionPanelTest, OkAppliesOnlyTheCurrentTabAndStoredValuesComeBackAsSteps) {
    game_config.sound_volume = 70;
    game_config.music_volume = 40;  // between 35 (step 2) and 47 (step 3)
    game_config.mouse_speed = 4;
    click_title(MainMenu::OPTIONS);
    click_tab(GameOptionEX::AUDIO_TAB);
    ASSERT_EQ(game_option_ex.current_index(), GameOptionEX::AUDIO_TAB);
    GameOptionEX::AudioTab& audio = *game_option_ex.audio();
    EXPECT_EQ(audio.sliders[GameOptionEX::AudioTab::SOUND_SLIDER].value, 7);
    EXPECT_EQ(audio.sliders[GameOptionEX::AudioTab::MUSIC_SLIDER].value, 2);  // the lower step
    audio.sliders[GameOptionEX::AudioTab::SOUND_SLIDER].set_value(2);

    click_tab(GameOptionEX::GAMEPLAY_TAB);
    GameOptionEX::GameplayTab& play = *game_option_ex.gameplay();
    EXPECT_EQ(play.sliders[0].value, 6);  // the stored speed + 2
    play.sliders[0].set_value(5);
    choose(play.boxes[0], 1);
    EXPECT_EQ(play.boxes[0].selected, 1);
    click_action(GameOptionEX::OK);
    EXPECT_FALSE(game_option_ex.visible);
    EXPECT_EQ(game_config.mouse_speed, 3);
    EXPECT_EQ(game_config.context_help, 1);
    EXPECT_EQ(game_config.sound_volume, 70);                                  // the audio tab was not current
    EXPECT_EQ(audio.sliders[GameOptionEX::AudioTab::SOUND_SLIDER].value, 2);  // kept, unapplied
    GameConfig written;
    written.set_defaults();
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.mouse_speed, 3);

    struct Step {
        i32 volume, step;
    };
    for (const Step& s : {Step{0, 0}, Step{19, 0}, Step{20, 10}, Step{46, 20}, Step{47, 30}, Step{100, 100}})
        EXPECT_EQ(audio.music_step_for(s.volume), s.step) << s.volume;
    struct Speed {
        i32 slider, stored;
    };
    for (const Speed& s : {Speed{0, 1}, Speed{1, 1}, Speed{2, 1}, Speed{3, 1}, Speed{4, 2}, Speed{9, 7}}) {
        play.sliders[0].set_value(s.slider);
        play.apply(true);
        EXPECT_EQ(game_config.mouse_speed, s.stored) << s.slider;
    }
}

TEST_F(OptionPanelTest, DetailLevelsCascadeAndALowerBoxTurnsTheLevelsAboveItToCustom) {
    game_config.device_max_anisotropy = 16;
    game_config.multisample_levels = 4;
    click_title(MainMenu::OPTIONS);
    rebuild_video_tab();
    VideoTab& v = video();
    choose(v.boxes[VideoTab::DETAIL], 2);
    EXPECT_EQ(v.boxes[VideoTab::DETAIL].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::GROUP1].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::GROUP2].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::FILTER].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::ANTIALIAS].selected, 1);
    EXPECT_TRUE(v.switch_on(VideoTab::VIDEO_SWITCH));
    EXPECT_EQ(v.sliders[VideoTab::DRAW_DISTANCE].value, 60);
    EXPECT_EQ(v.boxes[VideoTab::INTERIOR_OPTION].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::INTERIOR_QUALITY].selected, 2);
    EXPECT_EQ(v.boxes[VideoTab::CITY_SWITCH].selected, 1);
    EXPECT_EQ(v.boxes[VideoTab::CITY_QUALITY].selected, 2);

    choose(v.boxes[VideoTab::CITY_OPTION_A], 0);
    EXPECT_EQ(v.boxes[VideoTab::CITY_OPTION_A].selected, 0);
    EXPECT_EQ(v.boxes[VideoTab::GROUP2].selected, VideoTab::kCustom);
    EXPECT_EQ(v.boxes[VideoTab::DETAIL].selected, VideoTab::kCustom);
    EXPECT_EQ(v.boxes[VideoTab::GROUP1].selected, 2);  // kept

    // OK writes the fields the boxes stand for.
    click_action(GameOptionEX::OK);
    EXPECT_EQ(game_config.hardware_class, VideoTab::kCustom);
    EXPECT_EQ(game_config.video_option_c1, 2);
    EXPECT_EQ(game_config.water_option, 0);
    EXPECT_EQ(game_config.object_glow, 2);
    EXPECT_EQ(game_config.draw_distance, 60 * 13000 / 99 + 7000);
    EXPECT_EQ(video_config.multisample_type, 1);

    // Stored values outside the controls' ranges load kept inside them.
    game_config.gamma_adjustment = 5.0f;
    game_config.draw_distance = 40000;
    v.load();
    EXPECT_EQ(v.sliders[VideoTab::BRIGHTNESS].value, 99);
    EXPECT_EQ(v.sliders[VideoTab::DRAW_DISTANCE].value, 99);
    game_config.draw_distance = 100;
    v.load();
    EXPECT_EQ(v.sliders[VideoTab::DRAW_DISTANCE].value, 0);
    // A preset level's own distance wins over the stored one.
    game_config.hardware_class = 3;
    v.load();
    EXPECT_EQ(v.sliders[VideoTab::DRAW_DISTANCE].value, 99);
}

TEST_F(OptionPanelTest, TheResolutionBoxOffersWhatTheAdapterHasWindowedOrNot) {
    const D3DDISPLAYMODE modes[] = {{800, 600, 60, D3DFMT_X8R8G8B8},
                                    {1024, 768, 60, D3DFMT_X8R8G8B8},
                                    {1280, 960, 60, D3DFMT_X8R8G8B8},
                                    {1366, 768, 60, D3DFMT_X8R8G8B8},
                                    {1600, 900, 60, D3DFMT_R5G6B5}};
    plat::d3d_set_adapter_modes(modes, 5);
    click_title(MainMenu::OPTIONS);
    VideoTab& v = video();
    click(v.radio_buttons[2 * VideoTab::WINDOWED]);
    EXPECT_TRUE(v.switch_on(VideoTab::WINDOWED));
    EXPECT_EQ(resolution_values(), (std::vector<i16>{2, 3}));  // 1024 x 768 and 1280 x 960; no 1200 x 900
    click(v.radio_buttons[2 * VideoTab::WINDOWED + 1]);
    // 1600 x 900 is there only in a 16-bit format.
    EXPECT_EQ(resolution_values(), (std::vector<i16>{2, 5}));
    EXPECT_EQ(v.boxes[VideoTab::RESOLUTION].selected, 0);  // the 1024 x 768 in use

    // An adapter with none of them leaves the box empty; applying keeps the
    // screen as it is.
    click_action(GameOptionEX::APPLY);  // what the tab shows is now the configuration
    resets = 0;
    plat::d3d_set_adapter_modes(modes, 1);
    v.fill_resolution_box();
    EXPECT_EQ(v.boxes[VideoTab::RESOLUTION].item_count, 0);
    click_action(GameOptionEX::APPLY);
    EXPECT_TRUE(game_option_ex.visible);  // Apply keeps it open
    EXPECT_EQ(current_display_mode.mode, 2);
    EXPECT_EQ(video_config.width, saved_video.width);
    EXPECT_EQ(resets, 0);
}

TEST_F(OptionPanelTest, ANewResolutionRebuildsEveryPanelForTheNewScreen) {
    click_title(MainMenu::OPTIONS);
    VideoTab& v = video();
    // The same resolution neither resets nor rebuilds anything.
    const u8 drop_before = u8(main_menu.logo_phase);
    click_action(GameOptionEX::APPLY);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(main_menu.logo_phase, drop_before);  // a rebuilt title drops its logo again

    // The title at 800 x 600 first, then 1024 x 768 chosen in the box.
    select_display_mode(1);
    recreate_all_panels();
    ASSERT_EQ(current_display_mode.width, 800);
    EXPECT_EQ(game_option_ex.left, (800 - 500) / 2);  // placed anew, still shown
    ASSERT_TRUE(game_option_ex.visible);
    v.fill_resolution_box();
    const i32 references = texture_references();
    const i32 entry = v.boxes[VideoTab::RESOLUTION].find_value(2);
    ASSERT_GE(entry, 0);
    choose(v.boxes[VideoTab::RESOLUTION], entry);
    click_action(GameOptionEX::APPLY);
    EXPECT_EQ(current_display_mode.width, 1024);
    EXPECT_EQ(video_config.width, 1024);
    EXPECT_EQ(video_config.height, 768);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(texture_references(), references);
    // Every panel at the new size: the dialog centred again, the title's
    // commands and the control bar on the new width.
    EXPECT_TRUE(game_option_ex.visible);
    EXPECT_EQ(game_option_ex.left, (1024 - 500) / 2);
    EXPECT_TRUE(main_menu.visible);
    i32 x, y;
    MainMenu::button_position(MainMenu::OPTIONS, 1024, 768, &x, &y);
    EXPECT_EQ(main_menu.buttons[MainMenu::OPTIONS].draw_rect[0], x);
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::OPTIONS].created, 1);
    EXPECT_GT(bot_menu_bar.buttons[ControlBar::OPTIONS].draw_rect[2], 800);
    click_action(GameOptionEX::OK);

    // The system menu from the title, rebuilt and centred on 1024 x 768; its
    // Close puts back what changed while it was open.
    const i32 distance = game_config.draw_distance;
    click_title(MainMenu::LOAD);
    ASSERT_TRUE(game_option_menu.open);
    EXPECT_EQ(game_option_menu.x1, 252);
    EXPECT_EQ(game_option_menu.y1, 180);
    game_config.draw_distance = distance + 1000;
    click(game_option_menu.close_button);
    EXPECT_FALSE(game_option_menu.open);
    EXPECT_EQ(game_config.draw_distance, distance);
}

}  // namespace
