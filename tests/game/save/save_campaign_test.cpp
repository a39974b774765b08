// Saved games of a campaign in play, driven through the game's own keys and
// screens: campaign 2 after two days comes back whole and with its date, the
// quick keys write and read "SAVE\QUICKSAV.SAV" with its picture, and a won
// scenario's autosave is what a lost next scenario restarts from.
#include "engine/scene/view.h"
#include "game/state/game_clock.h"
#include "game/placeview/place_view.h"
#include "platform/dinput.h"
#include "tests/game/save/title_save_fixture.h"

namespace {

using SaveCampaignTest = TitleSaveTest;

TEST_F(SaveCampaignTest, QuickKeysSaveAndLoadTheCampaignWhole) {
    // The title's game may not be saved; the campaign started from it may.
    EXPECT_EQ(option_menu.save_enabled, 0);
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    EXPECT_EQ(option_menu.save_enabled, 1);
    game_clock.next_day();
    game_clock.next_day();
    game_clock.minute = 725.0f;
    const i32 day = game_clock.day;

    ctrl_key(DIK_S);
    const std::string first = bytes_of("SAVE\\QUICKSAV.SAV");
    ASSERT_FALSE(first.empty()) << game_file_array.last_error;
    const std::string picture = bytes_of("SAVE\\QUICKSAV.BMP");
    ASSERT_GE(picture.size(), 26u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    EXPECT_EQ(u8(picture[18]) | u8(picture[19]) << 8, SAVE_THUMBNAIL_SIZE);
    EXPECT_EQ(u8(picture[22]) | u8(picture[23]) << 8, SAVE_THUMBNAIL_SIZE);

    game_clock.next_day();
    game_clock.minute = 100.0f;
    ctrl_key(DIK_L);
    EXPECT_EQ(game_clock.day, day);
    EXPECT_FLOAT_EQ(game_clock.minute, 725.0f);
    EXPECT_EQ(game.game_type, 2);
    EXPECT_EQ(game.scenario_number, 1);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    // The program's own flags are the running program's, not the file's.
    EXPECT_EQ(game.initialised, 1);
    EXPECT_EQ(game.resources_loaded, 1);
    EXPECT_EQ(game.world_ready, 1);
    EXPECT_EQ(game.busy, 0);

    // Saved again and loaded again, the game gives the same file: the
    // steady form after the first load.
    ctrl_key(DIK_S);
    const std::string second = bytes_of("SAVE\\QUICKSAV.SAV");
    ctrl_key(DIK_L);
    ctrl_key(DIK_S);
    std::string third = bytes_of("SAVE\\QUICKSAV.SAV");
    ASSERT_EQ(third.size(), second.size());
    for (size_t at : {size_t(8), size_t(18), size_t(201 + 52)}) third.replace(at, 8, second.substr(at, 8));
    EXPECT_TRUE(third == second) << "the saves differ first at byte "
                                 << std::mismatch(second.begin(), second.end(), third.begin()).first - second.begin();
}

TEST_F(SaveCampaignTest, LostScenarioRestartsFromTheWonScenariosAutosave) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    win_lose_screen.next();
    ASSERT_FALSE(bytes_of(SAVE_AUTO_NAME).empty()) << game_file_array.last_error;
    EXPECT_STREQ(current_auto_save_name, SAVE_AUTO_NAME);
    EXPECT_EQ(game.scenario_number, 2);

    // Lost: the easier retry loads the autosave, which moves on to scenario 2.
    game_file_array.scan(".\\", true);
    game.retry_count = 0;
    win_lose_screen.easier();
    EXPECT_EQ(game.scenario_number, 2);
    EXPECT_EQ(game.retry_count, 1);
    EXPECT_EQ(game.world_ready, 1);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
}

// While campaign 1's opening scene plays, the quick keys neither load the
// quick save over it nor write one.
TEST_F(SaveCampaignTest, TheOpeningSceneRefusesTheQuickKeys) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    ctrl_key(DIK_S);
    const std::string saved = bytes_of("SAVE\\QUICKSAV.SAV");
    ASSERT_FALSE(saved.empty()) << game_file_array.last_error;
    option_menu.return_to_main_menu(false);
    finish_logo();
    main_menu.hide();
    select_campaign_panel.open();
    select_campaign_panel.choose(1);
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    ASSERT_TRUE(place_view.is_intro());
    ctrl_key(DIK_L);
    EXPECT_EQ(sys.game_mode, GAME_MODE_PLACE) << "the quick save was loaded over the opening scene";
    EXPECT_TRUE(place_view.is_intro());
    game_clock.minute = 100.0f;
    ctrl_key(DIK_S);
    EXPECT_TRUE(bytes_of("SAVE\\QUICKSAV.SAV") == saved) << "a quick save was written during the opening scene";
}

}  // namespace
