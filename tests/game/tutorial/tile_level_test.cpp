// The tile game's levels over the sample ingredient table: the level text
// as the datagen writer makes it (CR LF or LF alone), the map's rows and
// cells, the checks that refuse a level (a message, then the default level
// in its place), level files only inside the game's folder, and the
// sample archive's own levels.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/error.h"
#include "platform/msgbox.h"
#include "engine/base/game_set.h"
#include "game/flow/game.h"
#include "game/res/ingred_res.h"
#include "game/res/script_res.h"
#include "game/tutorial/tile_game.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/tile_level_writer.h"

namespace {

// Every test gets its own sample set in a temporary folder that is also the working directory, so
// relative level names resolve there. The resources and tile_game are globals shared by all tests,
// so what SetUp opens TearDown has to close, or the next test starts from leftovers.
class TileLevelTest : public testing::Test {
protected:
    void SetUp() override {
        // The set has to be on disk before game_set looks for it, and open before the resources
        // load from it. Codes such as BEEF in the level text are looked up in the loaded
        // ingredient table.
        write_sample_set(tmp.path());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        ingred_res.load();
        script_res.open();
    }
    void TearDown() override {
        // The teardown runs in the reverse order of SetUp, with the level dropped first while the
        // ingredient and script resources are still loaded.
        tile_game.reset(false);
        script_res.close();
        ingred_res.free();
        game.release_game_play_res();
        game_set.deinit();
    }
    // A level of three tile types with a goal on the first, over the map.
    static datagen::TileLevelContent level(std::vector<std::string> map) {
        datagen::TileLevelContent s;
        s.map = std::move(map);
        s.tile_types = {"BEEF", "ONION", "TOMATO"};
        s.goals = {{"BEEF", 12}};
        // Differs from the default level's minute, as three types differ from its five, so a level
        // read from the file cannot pass for the default one.
        s.time_limit_ms = 90000;
        return s;
    }
    void open_text(const std::string& text) {
        tmp.write("LEVEL.TXT", text);
        tile_game.open_level_file("LEVEL.TXT");
    }
    // The board is the default level: ten by ten, five types, a minute.
    static bool is_default() {
        // valid has to hold too: after a refusal the board is a playable level, not the remains of
        // the refused one.
        return tile_game.valid && tile_game.rows == 10 && tile_game.cols == 10 && tile_game.tile_type_count() == 5 &&
               tile_game.time_limit == TileGame::kDefaultLimit;
    }

    // The message boxes from here on: how many, and what they said.
    void watch() {
        // The box count is a running total, so its start is kept here and said() subtracts it.
        // Each watch() needs one said() after it, because gtest allows a single stderr capture at
        // a time.
        boxes = plat::message_box_count();
        testing::internal::CaptureStderr();
    }
    // Ends the capture and sets shown, so it must be called before shown is checked, even where
    // the text itself is not wanted.
    std::string said() {
        shown = plat::message_box_count() - boxes;
        return testing::internal::GetCapturedStderr();
    }

    TempDir tmp;
    // Declared after tmp because it is built from tmp's path; members are destroyed in reverse
    // order, so it also goes before the folder does.
    ScopedCwd cwd{tmp.path()};
    int boxes = 0, shown = 0;
};

TEST_F(TileLevelTest, CrLfAndLfAloneReadTheSameLevel) {
    for (bool lf : {false, true}) {
        SCOPED_TRACE(lf ? "LF" : "CR LF");
        // Top line first: row 2 is out of play, row 1 has a two-layer tile in its middle, and row
        // 0 starts with a passage.
        datagen::TileLevelContent s = level({"xxx", "121", "#11"});
        s.level = 4;
        s.optional_items = {"EGG"};
        s.tools = {0.5f, 0.1f};
        s.tutorial = 1;
        s.lf_only = lf;
        open_text(datagen::tile_level_text(s));
        ASSERT_TRUE(tile_game.valid) << tile_game.invalid_reason;
        EXPECT_EQ(tile_game.level_number, 4);
        EXPECT_EQ(tile_game.rows, 3);
        EXPECT_EQ(tile_game.cols, 3);
        EXPECT_EQ(tile_game.tile_type_count(), 3);
        EXPECT_EQ(tile_game.optional_count(), 1);
        EXPECT_EQ(tile_game.goal_of(ingred_res.find_ingredient("BEEF")), 12);
        EXPECT_EQ(tile_game.goal_type_count, 1);
        EXPECT_TRUE(tile_game.timer_on);
        EXPECT_EQ(tile_game.time_limit, 90000);
        EXPECT_TRUE(tile_game.tutorial);
        // Two tool entries: tools 2 to 4 keep 0.2.
        EXPECT_FLOAT_EQ(tile_game.tool_weight[0], 0.5f);
        EXPECT_FLOAT_EQ(tile_game.tool_weight[1], 0.1f);
        for (i32 t = 2; t < TileGame::kTools; ++t) EXPECT_FLOAT_EQ(tile_game.tool_weight[t], 0.2f);
        // The last map line is row 0: a passage at (0, 0); the top row holds nothing in play.
        ASSERT_NE(tile_game.cell(0, 0), nullptr);
        EXPECT_TRUE(tile_game.cell(0, 0)->passage);
        EXPECT_TRUE(tile_game.cell(0, 0)->active);
        for (i32 c = 0; c < 3; ++c) EXPECT_FALSE(tile_game.cell(2, c)->active) << c;
        EXPECT_EQ(tile_game.cell(1, 1)->layers, 2);
        EXPECT_TRUE(tile_game.cell(1, 1)->is_frozen());
        EXPECT_TRUE(tile_game.cell(1, 1)->top) << "the highest cell in play of its column";
        EXPECT_TRUE(tile_game.cell(0, 1)->bottom);
        // Rows 0 and 1 give three cells each; the passage counts as in play and the three x places
        // do not.
        EXPECT_EQ(tile_game.active_cell_count, 6);
        // One row above the board and one column left of it: cell() answers null outside the
        // level's own size.
        EXPECT_EQ(tile_game.cell(3, 0), nullptr);
        EXPECT_EQ(tile_game.cell(0, -1), nullptr);
    }
    // An entry on a last line without its line end is read too.
    open_text(datagen::tile_level_text(level({"111", "111"})) + "[TUTORIAL]\r\n1");
    EXPECT_TRUE(tile_game.valid);
    EXPECT_TRUE(tile_game.tutorial);
}

// One level with a single defect; the name goes into the trace, so a failing case can be told from
// the others.
struct RefusedCase {
    const char* name;
    datagen::TileLevelContent content;
};

TEST_F(TileLevelTest, AnUnplayableLevelIsSaidAndTheDefaultLevelTakesItsPlace) {
    datagen::TileLevelContent two_types = level({"111", "111"});
    two_types.tile_types = {"BEEF", "ONION"};
    datagen::TileLevelContent goal_off_board = level({"111", "111"});
    goal_off_board.goals = {{"BASIL", 5}};
    datagen::TileLevelContent unknown = level({"111", "111"});
    // Added to three good types, so the unknown code is the reason for the refusal and not a
    // shortage of types.
    unknown.tile_types.push_back("NOSUCH");
    datagen::TileLevelContent no_cells = level({"xxx", "---"});
    datagen::TileLevelContent no_goal = level({"111"});
    no_goal.goals.clear();
    const RefusedCase cases[] = {{"two tile types", two_types},
                                 {"a goal on an ingredient that is not a tile", goal_off_board},
                                 {"an unknown code", unknown},
                                 {"no cell in play", no_cells},
                                 {"no goal", no_goal}};
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        watch();
        open_text(datagen::tile_level_text(c.content));
        const std::string text = said();
        // Exactly one message for each refused level: putting the default level in its place must
        // not raise a second one.
        EXPECT_EQ(shown, 1);
        EXPECT_NE(text.find("LEVEL.TXT"), std::string::npos) << text;
        EXPECT_TRUE(is_default()) << "the default level in its place";
        EXPECT_EQ(tile_game.state, 1);
    }
}

TEST_F(TileLevelTest, LevelFilesAreReadOnlyFromInsideTheGamesFolder) {
    struct Path {
        const char* path;
        bool safe;
    };
    // Both kinds of slash count as separators. LEVELS/../../X starts inside the folder but its two
    // steps up lead out of it, so checking the start of the path alone would not do.
    const Path paths[] = {{"LEVEL.TXT", true},      {"LEVELS/ONE.TXT", true}, {"LEVELS\\ONE.TXT", true},
                          {"/etc/passwd", false},   {"../LEVEL.TXT", false},  {"LEVELS/../../X", false},
                          {"C:\\LEVEL.TXT", false}, {"..\\LEVEL.TXT", false}, {"", false}};
    for (const Path& p : paths) EXPECT_EQ(TileGame::is_safe_level_path(p.path), p.safe) << p.path;
    watch();
    tile_game.open_level_file("../outside.txt");
    EXPECT_NE(said().find("outside"), std::string::npos);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(is_default());
    // A file far larger than any level is not read.
    watch();
    // One byte over kFileMax, the smallest size that must be refused.
    open_text(std::string(TileGame::kFileMax + 1, '1'));
    said();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(is_default());
}

TEST_F(TileLevelTest, MalformedTextStaysInsideTheBoard) {
    // Twelve rows of twelve, rows shorter than the first, goals without a
    // colon or with a long code, seven tools and an unclosed section.
    std::string text = "[MAP]\r\n";
    for (i32 r = 0; r < 12; ++r) text += (r == 3 ? std::string("11") : std::string(12, '1')) + "\r\n";
    text +=
        "[MAP]\r\n[TILETYPE]\r\nBEEF\r\nONION\r\nTOMATO\r\n[TILETYPE]\r\n[GOAL]\r\nBEEF:3\r\nBEEF\r\n"
        "VERYLONGCODE:4\r\n[GOAL]\r\n[TOOL]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n[TOOL]\r\n[LEVEL]\r\n9";
    // load_level is called directly, without the check and the fallback of open_level_file, so the
    // malformed level stays in tile_game to be looked at.
    tile_game.reset(true);
    tile_game.load_level(text.data(), i32(text.size()));
    EXPECT_EQ(tile_game.rows, TileGame::kMaxSize);
    EXPECT_EQ(tile_game.cols, TileGame::kMaxSize);
    EXPECT_FALSE(tile_game.cell(6, 5)->active) << "the short row's missing places are out of play";
    // The fifth line fills the last tool; the sixth and seventh have no slot and must not be
    // written past the array.
    EXPECT_FLOAT_EQ(tile_game.tool_weight[4], 5.0f);
    EXPECT_FALSE(tile_game.validate()) << "the bad goals refuse the level";
}

TEST_F(TileLevelTest, OpeningByNameReadsTheRulesValuesAndAFileKeepsThem) {
    // Cleared first, so the values checked below must have been read by open_level.
    TileGame::constants = {};
    tile_game.open_level("default");
    EXPECT_EQ(TileGame::constants.match3, 10);
    EXPECT_EQ(TileGame::constants.match4_bonus, 5);
    EXPECT_EQ(TileGame::constants.charge_percent, 10);
    EXPECT_EQ(TileGame::constants.layer_percent[0] + TileGame::constants.layer_percent[1] +
                  TileGame::constants.layer_percent[2],
              100);
    EXPECT_EQ(TileGame::constants.full_time_points, 1000);
    // A marker unlike the 10 just read: had open_level_file read the values again, it would be
    // overwritten.
    TileGame::constants.match3 = 77;
    open_text(datagen::tile_level_text(level({"111", "111"})));
    EXPECT_EQ(TileGame::constants.match3, 77) << "a level file keeps the values read last";
}

TEST_F(TileLevelTest, DefaultAndTheSampleArchivesLevelsOpen) {
    watch();
    tile_game.open_level("default");
    said();
    EXPECT_EQ(shown, 0) << "no message for the default level";
    EXPECT_TRUE(is_default());
    watch();
    // The capital letter makes it a name to look up rather than the built-in level, so the message
    // comes first and the default level after it.
    tile_game.open_level("Default");
    EXPECT_NE(said().find("does not exist"), std::string::npos) << "names are exact";
    EXPECT_TRUE(is_default());
    for (const char* name : {"tutorial.txt", "market.txt", "harvest.txt"}) {
        SCOPED_TRACE(name);
        watch();
        tile_game.open_level(name);
        const std::string text = said();
        EXPECT_EQ(shown, 0) << text;
        EXPECT_TRUE(tile_game.valid);
        // valid alone proves little, as the default level is valid too; this check shows that the
        // named level itself was opened.
        EXPECT_FALSE(is_default());
    }
    // Relies on harvest.txt being the last name in the loop above, since its level is still the
    // open one.
    EXPECT_TRUE(tile_game.first_frozen_found) << "the harvest level has a frozen tile";
    tile_game.open_level("tutorial.txt");
    EXPECT_TRUE(tile_game.tutorial);
    EXPECT_EQ(tile_game.optional_count(), 1);
}

TEST_F(TileLevelTest, TheTimeLimitGrowsByHalfForEachEasierStep) {
    tile_game.open_level("default");
    tile_game.extend_time_limit(1);
    EXPECT_EQ(tile_game.time_limit, 90000);
    // Opened again to bring the limit back to 60000; otherwise the next step would build on the
    // 90000 just reached.
    tile_game.open_level("default");
    tile_game.extend_time_limit(3);
    // Each step adds half of the original minute: 60000 + 3 * 30000 = 150000. Growing by half of
    // the current limit each time would give 202500.
    EXPECT_EQ(tile_game.time_limit, 150000);
    tile_game.extend_time_limit(0);
    EXPECT_EQ(tile_game.time_limit, 150000);
}

}  // namespace
