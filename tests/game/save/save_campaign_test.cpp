// Saved games of a campaign in play, driven through the game's own keys and
// screens: campaign 2 after two days comes back whole and with its date, the
// quick keys write and read "SAVE\QUICKSAV.SAV" with its picture, and a won
// scenario's autosave is what a lost next scenario restarts from.
#include "engine/app/input_device.h"
#include "engine/base/config_file.h"
#include "engine/scene/view.h"
#include "game/flow/game_clock.h"
#include "game/save/game_file.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/win_lose_screen.h"
#include "platform/dinput.h"
#include "platform/files.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SaveCampaignTest : public TitleGameTest {
protected:
    void SetUp() override {
        saved_first_campaign = game_config.first_campaign;
        game_config.first_campaign = 1;
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        home = tmp.path() + "/home/";
        plat::create_folder(home.c_str());
        std::snprintf(user_folder_path, sizeof user_folder_path, "%s", home.c_str());
        current_auto_save_name[0] = 0;
        game_file_array.init();
    }

    void TearDown() override {
        win_lose_screen.close();
        option_menu.disable_save();
        game_file_array.clear();
        game_file_array.last_error[0] = 0;
        current_auto_save_name[0] = 0;
        user_folder_path[0] = 0;
        game.retry_count = 0;
        TitleGameTest::TearDown();
        game_config.first_campaign = saved_first_campaign;
    }

    void start_campaign_2() {
        click_title(MainMenu::NEW_GAME);
        ASSERT_TRUE(select_campaign_panel.visible);
        click(select_campaign_panel.campaign2_button);
        if (select_campaign_panel.confirm_popup.is_shown()) click(select_campaign_panel.confirm_popup.ok_button);
        ASSERT_EQ(game.game_type, 2);
    }

    void ctrl_key(i32 key) {
        frame();
        input->key(key, InputDevice::LEFT_CTRL);
        input_device.event_type = InputDevice::KEY_DOWN;
        game_hooks.game_keys(sys.game_mode);
        input->key_up();
        input->idle();
    }

    std::string bytes_of(const char* name) const {
        std::string path = home + name;
        for (char& c : path)
            if (c == '\\') c = '/';
        return TempDir::read(path);
    }

    std::string home;
    u8 saved_first_campaign = 0;
};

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

}  // namespace
