#pragma once
// Saved games in a fresh per-user folder of the test's temporary folder, on
// the sample data set's text tables: the ground of the save-list, header
// and damaged-file tests. The world stays as small as each test makes it.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "engine/texts/text_tables.h"
#include "game/flow/game.h"
#include "game/state/messages.h"
#include "game/res/campaign_vars.h"
#include "game/save/game_file.h"
#include "generated/texts/t_error.h"
#include "generated/texts/t_new.h"
#include "platform/files.h"
#include "tests/game/flow/sample_game_fixture.h"
#include "tests/support/temp_dir.h"

class SaveFilesTest : public SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        text_error.load("RESOURCE\\T_ERROR.TXR");
        text_new.load("RESOURCE\\T_NEW.TXR");
        text_basic.load("RESOURCE\\T_BASIC.TXR");
        home = tmp.path() + "/home/";
        plat::create_folder(home.c_str());
        std::snprintf(user_folder_path, sizeof user_folder_path, "%s", home.c_str());
        current_auto_save_name[0] = 0;
        game_file_array.last_error[0] = 0;
        game_file_array.init();
    }

    void TearDown() override {
        game_file_array.clear();
        game_file_array.last_error[0] = 0;
        current_auto_save_name[0] = 0;
        message_array.clear();
        campaign_var_list.clear();
        user_folder_path[0] = 0;
        sys.game_mode = sys.prev_game_mode = GAME_MODE_NONE;
        game.game_type = game.scenario_number = game.retry_count = 0;
        text_error.deinit();
        text_new.deinit();
        text_basic.deinit();
        SampleGameTest::TearDown();
    }

    // A save of the world as it stands under `name` ("SAVE\KQ0000.SAV"):
    // a new entry when the list has none of that name.
    GameFile* save_as(const char* name, const char* description = "") {
        GameFile* entry = game_file_array.find(name);
        if (!entry) {
            const i16 index = game_file_array.add_file(nullptr);
            entry = game_file_array.get(index);
            std::snprintf(entry->name, sizeof entry->name, "%s", name);
        }
        EXPECT_EQ(entry->save_game(description), 1) << game_file_array.last_error;
        return entry;
    }

    std::string path_of(const char* name) const {
        std::string p = home + name;
        for (char& c : p)
            if (c == '\\') c = '/';
        return p;
    }
    std::string bytes_of(const char* name) const { return TempDir::read(path_of(name)); }
    void put_bytes(const char* name, const std::string& bytes) const {
        FILE* f = std::fopen(path_of(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void rescan() { game_file_array.scan(".\\", true); }

    std::string home;
};
