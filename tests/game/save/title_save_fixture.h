/*
 * Points the per-user path at a new home folder under the temp directory, then gives derived tests
 * helpers to start campaign 2, send a Ctrl key and read files back from that folder. The base
 * fixture is set up first, and a fatal failure there skips the folder steps. The campaign setting,
 * save array, user path and retry count are globals that outlive a test, so teardown resets them.
 */
#pragma once
// The title game of the whole sample data set with a fresh per-user folder
// for its saves: the ground of the tests that save and load a running game
// through the game's own keys, menus and screens.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/app/input_device.h"
#include "engine/base/config_file.h"
#include "game/save/game_file.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/win_lose_screen.h"
#include "platform/files.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/temp_dir.h"

class TitleSaveTest : public TitleGameTest {
protected:
    void SetUp() override {
        saved_first_campaign = game_config.first_campaign;
        // Set before the base SetUp so that it already runs with this value; the old one returns
        // only after the base TearDown.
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

    // Hands the key straight to game_keys after a frame; the release and idle that follow keep it
    // from staying down for later steps.
    void ctrl_key(i32 key) {
        frame();
        input->key(key, InputDevice::LEFT_CTRL);
        input_device.event_type = InputDevice::KEY_DOWN;
        game_hooks.game_keys(sys.game_mode);
        input->key_up();
        input->idle();
    }

    // Backslashes become slashes, so SAVE\A.SAV gives home plus SAVE/A.SAV; home already ends in a
    // slash.
    std::string path_of(const char* name) const {
        std::string path = home + name;
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    std::string bytes_of(const char* name) const { return TempDir::read(path_of(name)); }

    std::string home;
    u8 saved_first_campaign = 0;
};
