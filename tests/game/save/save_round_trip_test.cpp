// A whole game saved, loaded into a cleared world and saved again gives the
// same file, apart from the header's times and the clock's account of real
// playing time: every section reads back what it wrote.
#include "engine/base/config_file.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/city.h"
#include "game/roads/road_intersect.h"
#include "game/roads/road_network.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "generated/texts/t_error.h"
#include "game/city/decor.h"
#include "platform/files.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SaveRoundTripTest : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        home = tmp.path() + "/home/";
        plat::create_folder(home.c_str());
        std::snprintf(user_folder_path, sizeof user_folder_path, "%s", home.c_str());
        current_auto_save_name[0] = 0;
        game_file_array.init();
    }

    void TearDown() override {
        game_file_array.clear();
        game_file_array.last_error[0] = 0;
        user_folder_path[0] = 0;
        TitleGameTest::TearDown();
    }

    std::string save(const char* name) {
        const i16 index = game_file_array.add_file(nullptr);
        GameFile* entry = game_file_array.get(index);
        std::snprintf(entry->name, sizeof entry->name, "%s", name);
        EXPECT_EQ(entry->save_game("Round trip"), 1) << game_file_array.last_error;
        std::string path = home + name;
        for (char& c : path)
            if (c == '\\') c = '/';
        return TempDir::read(path);
    }

    std::string home;
};

// A save made right after a load has the loaded save's bytes: arrays'
// cursors come back where they stood (the title game's recipes and walker
// emitters have theirs elsewhere than the first element), and a decor
// found without lit parts stays so.
TEST_F(SaveRoundTripTest, TitleGameSavesLoadsAndSavesTheSame) {
    const i32 cities = city_array.count(), occupiers = occupier_array.count();
    ASSERT_GT(cities, 0);
    bool unlit = false;
    for (i32 id = 1; id <= decor_array.size() && !unlit; ++id)
        if (Decor* d = decor_array.get(id); d && !d->light_schedule) d->light_count = Decor::kNoLitParts, unlit = true;
    ASSERT_TRUE(unlit);
    std::string saves[3];
    for (i32 round = 0; round < 3; ++round) {
        char name[32];
        std::snprintf(name, sizeof name, "SAVE\\KQ%04d.SAV", round);
        saves[round] = save(name);
        if (round == 2) break;
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        GameFile entry{};
        std::strcpy(entry.name, name);
        ASSERT_EQ(entry.load_game(0), 1) << game_file_array.last_error;
        game.world_ready = 1;
        EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
        EXPECT_EQ(city_array.count(), cities);
        EXPECT_EQ(occupier_array.count(), occupiers);
    }
    const std::string& first = saves[0];
    for (i32 round = 1; round < 3; ++round) {
        std::string& again = saves[round];
        ASSERT_EQ(again.size(), first.size());
        // The header's two save times and the clock's play_start and played_seconds.
        for (size_t at : {size_t(8), size_t(18), size_t(201 + 52)}) again.replace(at, 8, first.substr(at, 8));
        EXPECT_TRUE(again == first) << "save " << round << " differs first at byte "
                                    << std::mismatch(first.begin(), first.end(), again.begin()).first - first.begin();
    }
}

// Damage that only the sections can see fails after the world was cleared:
// the load reports text 9 and, with no game the player could save to put
// back, the title menu takes over, with a world. A marker out of place is
// seen before the world goes: the game stays.
TEST_F(SaveRoundTripTest, DamageInTheWorldGoesBackToTheTitle) {
    ASSERT_GT(decor_array.size(), 0);
    const std::string good = save("SAVE\\KQ0000.SAV");
    std::vector<size_t> markers;
    const std::string marker("\x04\x00\xEE\xEB\xAC\x2F", 6);
    for (size_t p = good.find(marker); p != std::string::npos; p = good.find(marker, p + 1)) markers.push_back(p);
    ASSERT_EQ(markers.size(), 44u);
    std::vector<std::string> damages;
    // The first city's id is not its slot.
    std::string city = good;
    city[markers[13] + 6 + 4 + 3 + 2] = 5;
    damages.push_back(city);
    // The first decor's type is found in no folder.
    std::string decor = good;
    const size_t name = markers[26] + 6 + 6 + 3 + 34 + 55 + 263 + 2;
    decor.replace(name, 8, "NOWHERE_", 8);
    damages.push_back(decor);
    // A junction state of the first city with junctions names a junction
    // slot past its list: the states stand in the save as the list writes
    // them (live count, then id, phase, start and the state's block, from
    // the last).
    std::string junction = good;
    for (i32 n = 1; n <= city_array.count() && junction == good; ++n) {
        City* c = city_array.get_city(i16(n));
        if (!c || !c->road_network) continue;
        const RoadIntersectList list(c->junctions);
        std::string states(4, '\0');
        i32 live = 0;
        auto put32 = [&states](u32 v) {
            for (int k = 0; k < 4; ++k) states.push_back(char(v >> (8 * k) & 0xFF));
        };
        for (i32 index = list.count(); index >= 1; --index)
            if (const RoadIntersect* j = list.get(index)) {
                ++live;
                put32(u32(j->id));
                put32(u32(j->phase));
                put32(u32(j->phase_start));
                states.append("\x01\x00", 2);  // the state byte is a block of its own
                states.push_back(char(j->phase_state));
            }
        if (live == 0) continue;
        for (int k = 0; k < 4; ++k) states[size_t(k)] = char(u32(live) >> (8 * k) & 0xFF);
        const size_t at = good.find(states);
        ASSERT_NE(at, std::string::npos) << "the junction states of city " << n;
        const i32 outside = list.count() + 1;
        for (int k = 0; k < 4; ++k) junction[at + 4 + size_t(k)] = char(u32(outside) >> (8 * k) & 0xFF);
    }
    ASSERT_NE(junction, good) << "the sample world has a city with junctions";
    damages.push_back(junction);
    // A marker inside the body does not match.
    std::string marker_flip = good;
    marker_flip[markers[30] + 5] ^= 0x40;
    const size_t framing = damages.size();
    damages.push_back(marker_flip);

    for (size_t i = 0; i < damages.size(); ++i) {
        FILE* f = std::fopen((home + "SAVE/KQ0001.SAV").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(damages[i].data(), 1, damages[i].size(), f);
        std::fclose(f);
        GameFile entry{};
        std::strcpy(entry.name, "SAVE\\KQ0001.SAV");
        SaveLoadOptions options;
        options.with_screen = false;
        // The title world left in view is no game the player could save.
        option_menu.disable_save();
        EXPECT_FALSE(load_saved_game(&entry, options)) << "damage " << i;
        EXPECT_EQ(std::string(game_file_array.last_error).rfind(t_error_id_9(), 0), 0u) << "damage " << i;
        EXPECT_EQ(game.world_ready, 1) << "damage " << i;
        EXPECT_EQ(main_menu.visible, i != framing) << "damage " << i;
        EXPECT_GT(city_array.count(), 0) << "damage " << i;
        main_menu.hide();
    }
}

}  // namespace
