// The configuration defaults read the music volume from the game-play table
// through the engine's game-play hook.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "tests/support/temp_dir.h"

namespace {

// A table that answers only while loaded, and records the calls.
class TableHook : public GamePlayHook {
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> calls;
    bool is_loaded = false;

    // Tells the caller whether the table was already there, which decides whether it has to load
    // and later release it.
    bool loaded() override { return is_loaded; }
    void load() override {
        calls.push_back("load");
        is_loaded = true;
    }
    void release() override {
        calls.push_back("release");
        is_loaded = false;
    }
    // The request is noted before the loaded check, so a read from an unloaded table would show in
    // calls. The returned pointer belongs to the map entry and holds while values is unchanged.
    const char* text(const char* section, const char* key) override {
        calls.push_back(std::string("text ") + section + "/" + key);
        if (!is_loaded) return nullptr;
        auto it = values.find(std::string(section) + "/" + key);
        return it == values.end() ? nullptr : it->second.c_str();
    }
};

class DefaultsWithTable : public ::testing::Test {
protected:
    // Two neighbouring keys with different values show which one is read: 85 must come out, not
    // 70.
    void SetUp() override {
        std::strcpy(user_folder_path, (dir.path() + "/").c_str());
        hook.values["SOUND/musVol10"] = "85";
        hook.values["SOUND/musVol09"] = "70";
        game_play_hook = &hook;
    }
    void TearDown() override {
        // The hook is a member of the fixture, so the global pointer must not outlive it.
        game_play_hook = nullptr;
        user_folder_path[0] = 0;
    }

    TempDir dir;
    TableHook hook;
    GameConfig config{};
};

TEST_F(DefaultsWithTable, LoadsTheTableForTheValueAndReleasesItAgain) {
    config.set_defaults();
    EXPECT_EQ(config.music_volume, 85);
    // The order matters: a read before the load would get null. The table is released after the
    // read because nobody had loaded it before.
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"load", "text SOUND/musVol10", "release"}));
    EXPECT_FALSE(hook.is_loaded);
}

TEST_F(DefaultsWithTable, ATableTheGameHoldsStaysLoaded) {
    hook.is_loaded = true;
    // A volume of 0 is a real answer and must not be mistaken for a missing one, which gives 100.
    hook.values["SOUND/musVol10"] = "0";
    config.set_defaults();
    EXPECT_EQ(config.music_volume, 0);
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"text SOUND/musVol10"}));
    EXPECT_TRUE(hook.is_loaded);
}

TEST_F(DefaultsWithTable, FullVolumeWithoutAnswer) {
    // The table loads but has no entry, so the lookup returns null.
    hook.values.clear();
    config.set_defaults();
    EXPECT_EQ(config.music_volume, 100);
    EXPECT_FALSE(hook.is_loaded);

    game_play_hook = nullptr;
    // Starting from 7 shows that set_defaults writes the 100 itself when there is no hook.
    config.music_volume = 7;
    config.set_defaults();
    EXPECT_EQ(config.music_volume, 100);
}

}  // namespace
