// The tile game's rules on small hand-drawn boards: swaps and swaps back,
// runs, layers and points, gravity through passages, the quiet passes
// before the win test, tools, the clock, winning and losing, and the
// reshuffle of a board without a move. The play clock is driven by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "game/res/ingred_res.h"
#include "game/tutorial/tile_game.h"

namespace {

// SetUp puts this into ingred_res.count without loading a table. The letters a to g take ids 1 to
// 7, which leaves 8 for the optional item.
constexpr i32 kTypes = 8;
constexpr i32 kItem = 8;  // the optional item's ingredient

// Records what the rules ask of the screen; it resumes the clock at once
// where the panel would halfway through its reshuffle animation.
class RecordingView : public TileGameView {
public:
    void layout_board() override {}
    void play_sound(const char* name) override { sounds.push_back(name); }
    // Keeps the kind and the slot and drops the positions, which no test here looks at.
    void effect(Effect kind, i32, i32, i32 slot, i32) override { effects.push_back({kind, slot}); }
    void show_win(const TileGameResults& r) override {
        // Copied, so the tests can read the results after the call has returned.
        results = r;
        ++wins;
    }
    void show_loss() override { ++losses; }
    void set_idle(u32) override {}
    void raise_reshuffle(bool no_moves) override {
        reshuffles.push_back(no_moves);
        tile_game.resume_timer();
    }
    void show_combo(i32, i32, i32, i32, i32 count) override { combos.push_back(count); }
    // Searches everything played since the list was last cleared. Tests that check a sound in
    // several rounds clear sounds in between, or an earlier round would satisfy the check.
    bool played(const std::string& name) const {
        for (const std::string& s : sounds)
            if (s == name) return true;
        return false;
    }

    std::vector<std::string> sounds;
    std::vector<std::pair<Effect, i32>> effects;
    std::vector<bool> reshuffles;
    std::vector<i32> combos;
    TileGameResults results;
    i32 wins = 0, losses = 0;
};

class TileRulesTest : public testing::Test {
protected:
    void SetUp() override {
        saved_count = ingred_res.count;
        ingred_res.count = kTypes;
        // A fixed seed gives the same new tiles, tool choices and reshuffles in every run.
        misc.set_random_seed(1234);
        // Far enough from zero that a start time nearly a minute back is still positive.
        sys.game_time_ms = 100000;
        sys.elapsed_ms = 33;
        TileGameConstants& c = TileGame::constants;
        // Cleared before the values are set, so anything not named below is zero and not left over
        // from another test.
        c = {};
        // The whole share goes to the first layer count, so a tile entering at the top has one
        // layer.
        c.layer_percent[0] = 100;
        c.swap_speed = 6;
        c.drop_speed = 8;
        c.charge_percent = 10;
        c.clock_bonus_ms = 15000;
        c.min_combo = 3;
        c.match3 = 10;
        c.match4_bonus = 5;
        c.goal_bonus = 7;
        c.optional_points = 50;
        c.full_time_points = 1000;
        tile_game.view = &view;
    }
    void TearDown() override {
        // tile_game outlives the fixture, so its pointer to the view is dropped before the view is
        // destroyed, and reset() then runs without one.
        tile_game.view = nullptr;
        tile_game.reset(false);
        ingred_res.count = saved_count;
        TileGame::constants = {};
    }

    // Top row first. a..g: a tile of type 1..7; A..G the same frozen (two
    // layers); '.' an empty place; '#' an empty passage; 'x' out of play;
    // 'o' an optional item. Tile types 1 to 4; a goal of 100 on type 4.
    void board(std::vector<std::string> map, i32 goal_type = 4, i32 goal = 100) {
        // Clears what the last board left, including collected counts and charges, so tests can
        // call board() once per case. Anything a test sets on tile_game's level has to come after
        // this call.
        tile_game.reset(true);
        tile_game.rows = i32(map.size());
        tile_game.cols = i32(map[0].size());
        for (i32 r = 0; r < tile_game.rows; ++r)
            for (i32 c = 0; c < tile_game.cols; ++c) {
                // The map is drawn top row first while row 0 is the bottom row, so the lines are
                // turned over: on three rows, row 0 reads map[2].
                const char k = map[size_t(tile_game.rows - 1 - r)][size_t(c)];
                TileGameCell& cell = tile_game.cells[r][c];
                if (k >= 'a' && k <= 'g') {
                    // init() sets the cell up from a level character, here one layer, and the type
                    // is put in afterwards so that the drawing decides it.
                    cell.init(r, c, '1');
                    cell.type = k - 'a' + 1;
                } else if (k >= 'A' && k <= 'G') {
                    cell.init(r, c, '2');
                    cell.type = k - 'A' + 1;
                } else if (k == '.') {
                    cell.init(r, c, '0');
                } else if (k == 'o') {
                    cell.init(r, c, 'o');
                    cell.type = kItem;
                } else {
                    // The passage and the place out of play are written here as in a level file,
                    // so the character is passed straight on.
                    cell.init(r, c, k);
                }
            }
        for (i32 id = 1; id <= 4; ++id) tile_game.tile_types.append(&id);
        *static_cast<i32*>(tile_game.goals.get(goal_type)) = goal;
        // Comes after the map, the types and the goal are all in place, because validate() refuses
        // a level that lacks any of them.
        ASSERT_TRUE(tile_game.validate()) << tile_game.invalid_reason;
        // A board starts out waiting for a move with no time used. Tests that want another phase
        // overwrite state afterwards and tick from there.
        tile_game.state = TileGame::IDLE;
        tile_game.started = 1;
        tile_game.start_time = i32(sys.game_time_ms);
    }
    static void tick(i32 n = 1) {
        for (i32 k = 0; k < n; ++k) {
            // The clock moves before the step, so a process() call sees a time 33 ms later than
            // the one the test set up.
            sys.game_time_ms += 33;
            tile_game.process();
        }
    }
    // The states after each tick until `until` (at most `limit` ticks).
    static std::vector<i32> states_until(i32 until, i32 limit = 50) {
        std::vector<i32> seen;
        // The state is tested before each tick: a board already in the wanted state gives an empty
        // list, and the wanted state is otherwise the last entry. The limit ends the loop if that
        // state is never reached.
        for (i32 k = 0; k < limit && tile_game.state != until; ++k) {
            tick();
            seen.push_back(tile_game.state);
        }
        return seen;
    }
    static i32 type_at(i32 r, i32 c) { return tile_game.cell(r, c)->type; }

    RecordingView view;
    i16 saved_count = 0;
};

TEST_F(TileRulesTest, ASwapWithoutARunGoesBackAndTheBoardWaitsAgain) {
    // No run arises from exchanging the first two tiles of the top row, so the swap has to be
    // undone.
    board({"abcd", "cdab", "abcd", "aaba"});
    const u32 started = u32(tile_game.start_time);
    ASSERT_TRUE(tile_game.start_swap(3, 0, 3, 1));
    EXPECT_EQ(tile_game.swap_orientation, 1);
    // The last number, 3, is IDLE, and 14 is FIND_MOVE. An undone swap still goes through the
    // search for a move before the board waits again.
    EXPECT_EQ(states_until(TileGame::IDLE), (std::vector<i32>{4, 12, 14, 3}));
    EXPECT_EQ(type_at(3, 0), 1);
    EXPECT_EQ(type_at(3, 1), 2);
    EXPECT_EQ(tile_game.swap_pair[0], -1);
    EXPECT_FALSE(tile_game.paused) << "the clock keeps running";
    EXPECT_EQ(u32(tile_game.start_time), started);
    // The hint is the first move from the top: (3, 0) down to (2, 0) lines up column 0.
    EXPECT_EQ(tile_game.hint_cell(0).row, 3);
    EXPECT_EQ(tile_game.hint_cell(0).col, 0);
    EXPECT_EQ(tile_game.hint_cell(1).row, 2);
    EXPECT_EQ(tile_game.hint_cell(1).col, 0);
}

TEST_F(TileRulesTest, SwapsAreRefusedForFrozenEmptyPassageAndFarCells) {
    board({"ab#", "cA.", "abc"});
    struct Case {
        i32 r1, c1, r2, c2;
        bool ok;
    };
    // In order: plain neighbours in a row and in a column, a frozen tile, an empty place, a
    // passage, a diagonal, a gap of one cell, and column 3 of a board three wide. The first two
    // are allowed although neither makes a run; that is decided after the swap.
    const Case cases[] = {{0, 0, 0, 1, true},  {0, 0, 1, 0, true},  {1, 1, 0, 1, false}, {1, 2, 0, 2, false},
                          {2, 2, 2, 1, false}, {0, 0, 1, 1, false}, {0, 0, 0, 2, false}, {0, 2, 0, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(tile_game.can_swap(c.r1, c.c1, c.r2, c.c2), c.ok)
            << c.r1 << "," << c.c1 << " " << c.r2 << "," << c.c2;
}

TEST_F(TileRulesTest, AFrozenTileInARunKeepsALayerAndASecondRunClearsIt) {
    // The bottom row is a run of type 1 whose middle tile has two layers; a frozen tile matches by
    // its type like any other.
    board({"bcb", "cbc", "aAa"});
    tile_game.state = TileGame::SCAN;
    tick(2);  // the scan, then the removal
    EXPECT_EQ(tile_game.state, TileGame::GRAVITY);
    EXPECT_TRUE(view.played("TG_FROZEN"));
    EXPECT_EQ(tile_game.cell(0, 1)->layers, 1);
    EXPECT_EQ(type_at(0, 1), 1);
    EXPECT_TRUE(tile_game.cell(0, 0)->is_empty());
    // Three cells at 10 points each; the frozen one scores although it stays.
    EXPECT_EQ(tile_game.score, 30);
    EXPECT_EQ(tile_game.tiles_matched, 3);
    // The frozen tile counts as matched but not as collected, since it has only lost a layer.
    EXPECT_EQ(tile_game.collected_of(1), 2);
    // The two plain ones again: the run now clears the thawed tile.
    tile_game.cells[0][0].init(0, 0, '1');
    tile_game.cells[0][0].type = 1;
    tile_game.cells[0][2].init(0, 2, '1');
    tile_game.cells[0][2].type = 1;
    view.sounds.clear();
    tile_game.state = TileGame::SCAN;
    tick(2);
    EXPECT_FALSE(view.played("TG_FROZEN"));
    EXPECT_TRUE(tile_game.cell(0, 1)->is_empty());
    // The two from the first run and all three of this one.
    EXPECT_EQ(tile_game.collected_of(1), 5);
}

TEST_F(TileRulesTest, RunsScoreByLengthAndGoalAndChargeATool) {
    struct Case {
        i32 length;
        bool goal;
        i32 score;
        i32 charge;
    };
    // MATCH3 10, MATCH4_B 5 beyond three cells, BASIC_B 7 for a goal, SP_PERC 10.
    const Case cases[] = {{3, false, 30, 10}, {4, true, 88, 20}, {5, false, 75, 30}, {5, true, 110, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.goal ? " goal" : ""));
        // One row of eight: the run, then alternating b and c cut to fill the rest, so there is no
        // second run. Length 5 gives aaaaabcb.
        board({std::string(size_t(c.length), 'a') + std::string("bcbcb").substr(0, size_t(8 - c.length))},
              c.goal ? 1 : 4);
        // All the weight on tool 0, so the charge lands there whatever number is drawn.
        tile_game.tool_weight[0] = 1.0f;
        for (i32 t = 1; t < TileGame::kTools; ++t) tile_game.tool_weight[t] = 0.0f;
        tile_game.state = TileGame::SCAN;
        tick(2);
        EXPECT_EQ(tile_game.score, c.score);
        EXPECT_EQ(tile_game.tool_charge[0], c.charge);
        EXPECT_EQ(tile_game.goal_tiles_matched, c.goal ? c.length : 0);
        EXPECT_EQ(tile_game.combo_count, 1);
    }
}

TEST_F(TileRulesTest, AfterTheLastFallFourQuietPassesComeBeforeTheWinTest) {
    // A full board without a run: nothing falls and nothing is removed, so the passes stay quiet.
    board({"abc", "bca", "aab"});
    tile_game.state = TileGame::GRAVITY;
    // Gravity, then scan and an empty removal after each of the first three quiet passes.
    EXPECT_EQ(states_until(TileGame::END_TURN), (std::vector<i32>{7, 5, 6, 7, 5, 6, 7, 5, 6, 8}));
    // The goal of 100 is not met, so the turn goes on to the search for a move instead of a win.
    EXPECT_EQ(states_until(TileGame::IDLE), (std::vector<i32>{14, 3}));
}

TEST_F(TileRulesTest, ContentFallsThroughPassagesAndNewTilesEnterAtTheTop) {
    board({"abc", "#ca", ".ab"});
    tile_game.state = TileGame::GRAVITY;
    tick();
    EXPECT_EQ(tile_game.state, TileGame::FALL);
    EXPECT_TRUE(tile_game.cell(2, 0)->falling) << "into the passage, with room below it";
    // One tick of falling covers one cell, so the tile stops in the passage before it goes on.
    tick();
    EXPECT_EQ(type_at(1, 0), 1) << "resting in the passage";
    EXPECT_EQ(tile_game.state, TileGame::GRAVITY);
    tick(2);
    EXPECT_EQ(type_at(0, 0), 1);
    EXPECT_TRUE(tile_game.cell(1, 0)->is_empty());
    // The new tile's type is drawn at random, so the check is that it is an ingredient and not
    // which one.
    EXPECT_TRUE(tile_game.is_valid_ingredient(type_at(2, 0))) << "a new tile entered the top";
    EXPECT_EQ(tile_game.cell(2, 0)->layers, 1);
}

TEST_F(TileRulesTest, ToolsClearTheirAreaOnceFullyCharged) {
    struct Case {
        i32 tool, row, col, cleared;
    };
    // Five rows of three, a frozen tile at (2, 0) that only thaws.
    const Case cases[] = {{TileGame::ROW_TOOL, 2, 1, 2},
                          {TileGame::COLUMN_TOOL, 0, 1, 5},
                          {TileGame::BLOCK_TOOL, 2, 1, 8},
                          {TileGame::BLOCK_TOOL, 0, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " at " << c.row << "," << c.col);
        board({"bca", "cab", "Abc", "bca", "cab"});
        view.sounds.clear();
        tile_game.tool_charge[c.tool] = 99;
        EXPECT_FALSE(tile_game.use_tool(c.tool, c.row, c.col)) << "not fully charged";
        tile_game.tool_charge[c.tool] = 100;
        ASSERT_TRUE(tile_game.use_tool(c.tool, c.row, c.col));
        // Counted before any tick, as gravity would start to fill the gaps.
        i32 cleared = 0;
        for (i32 r = 0; r < 5; ++r)
            for (i32 k = 0; k < 3; ++k) cleared += tile_game.cell(r, k)->is_empty();
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(tile_game.tool_charge[c.tool], 0);
        EXPECT_EQ(tile_game.state, TileGame::GRAVITY);
        EXPECT_TRUE(view.played("TG_SPEC"));
        EXPECT_EQ(tile_game.score, 0) << "tool clears score nothing";
        EXPECT_EQ(tile_game.tiles_matched, 0);
        EXPECT_EQ(tile_game.tool_charge[c.tool], 0);
    }
    // Only in the idle state.
    tile_game.tool_charge[0] = 100;
    EXPECT_FALSE(tile_game.use_tool(0, 1, 1));
}

TEST_F(TileRulesTest, TheClockToolGivesBackTheTimeUsedASecondATick) {
    struct Case {
        i32 used_ms, bonus_ms;
    };
    // The bonus is the time used, up to clock_bonus_ms: 5000 used gives back all 5000, 40000 gives
    // 15000.
    const Case cases[] = {{5000, 5000}, {40000, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used_ms);
        board({"abc", "bca", "cab"});
        tile_game.timer_on = 1;
        tile_game.time_limit = 60000;
        tile_game.start_time = i32(sys.game_time_ms) - c.used_ms;
        const i32 before = tile_game.start_time;
        tile_game.tool_charge[TileGame::CLOCK_TOOL] = 100;
        // The clock acts on no cell, so a place off the board is accepted.
        ASSERT_TRUE(tile_game.use_tool(TileGame::CLOCK_TOOL, -1, -1));
        EXPECT_TRUE(view.played("TG_CLOCK"));
        EXPECT_EQ(tile_game.state, TileGame::IDLE);
        // A marker: the play step of the idle state sets the count to 0, so a 7 that survives
        // shows that play is being held.
        tile_game.combo_count = 7;
        tick(c.bonus_ms / 1000);
        EXPECT_EQ(tile_game.combo_count, 7) << "no play step while the bonus is paid";
        // The time is given back by moving the start forward, a second each tick, so 5 or 15 ticks
        // pay it in full.
        EXPECT_EQ(tile_game.start_time - before, c.bonus_ms);
        tick();
        EXPECT_EQ(tile_game.combo_count, 0);
    }
}

TEST_F(TileRulesTest, ABoardWithoutAMoveStopsTheClockAndReshufflesUntilOneExists) {
    for (bool with_view : {true, false}) {
        SCOPED_TRACE(with_view ? "with a view" : "unseen");
        tile_game.view = with_view ? &view : nullptr;
        view.reshuffles.clear();
        // The top left tile is frozen to show later that a reshuffle changes types and not layers.
        board({"Abcd", "cdab", "abcd", "cdab"});
        ASSERT_FALSE(tile_game.find_move());
        tile_game.state = TileGame::FIND_MOVE;
        tick();
        EXPECT_EQ(tile_game.state, TileGame::RESHUFFLE);
        if (with_view) {
            EXPECT_EQ(view.reshuffles, std::vector<bool>{true});
        }
        // A new arrangement may again have no move, so the reshuffle can repeat; hence the larger
        // limit.
        states_until(TileGame::IDLE, 200);
        ASSERT_EQ(tile_game.state, TileGame::IDLE);
        EXPECT_TRUE(tile_game.find_move());
        const TileGameCellPos a = tile_game.hint_cell(0), b = tile_game.hint_cell(1);
        EXPECT_EQ(std::abs(a.row - b.row) + std::abs(a.col - b.col), 1) << "the hint is a neighbouring pair";
        EXPECT_EQ(tile_game.cell(3, 0)->layers, 2) << "layers stay";
        EXPECT_FALSE(tile_game.paused);
    }
}

TEST_F(TileRulesTest, AWonLevelAddsTheShareOfTimeLeftAndALostOneEndsOnTime) {
    struct Case {
        bool timer;
        i32 elapsed_ms, bonus, final_score;
    };
    // FULLTIME 1000: a quarter of a minute used leaves three quarters.
    const Case cases[] = {{true, 15000, 750, 950}, {false, 15000, 0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        board({"abc", "bca", "cab"}, 1, 2);
        tile_game.timer_on = c.timer;
        tile_game.time_limit = c.timer ? 60000 : 0;
        tile_game.score = 200;
        tile_game.add_collected(1, 2);
        tile_game.state = TileGame::END_TURN;
        // The extra 33 makes up for the tick below, which moves the clock before the win is worked
        // out, so elapsed_ms comes out exact.
        tile_game.start_time = i32(sys.game_time_ms + 33) - c.elapsed_ms;
        view.wins = 0;
        tick();
        EXPECT_EQ(tile_game.state, TileGame::WON);
        EXPECT_TRUE(tile_game.won);
        ASSERT_EQ(view.wins, 1);
        EXPECT_EQ(view.results.elapsed_ms, c.elapsed_ms);
        EXPECT_EQ(view.results.time_bonus, c.bonus);
        EXPECT_EQ(view.results.final_score, c.final_score);
    }
    // A goal not met plays on.
    board({"abc", "bca", "cab"}, 1, 3);
    tile_game.add_collected(1, 2);
    tile_game.state = TileGame::END_TURN;
    tick();
    EXPECT_EQ(tile_game.state, TileGame::FIND_MOVE);
    // The time runs out: lost, but not while the clock is stopped.
    tile_game.state = TileGame::IDLE;
    tile_game.timer_on = 1;
    tile_game.time_limit = 60000;
    // Ten milliseconds are left, less than one tick, so a single step with the clock running is
    // enough to lose. The ten paused ticks would otherwise use it up many times over.
    tile_game.start_time = i32(sys.game_time_ms) - 59990;
    tile_game.pause_timer();
    tick(10);
    EXPECT_EQ(view.losses, 0);
    tile_game.resume_timer();
    tick();
    EXPECT_EQ(tile_game.state, TileGame::LOST);
    EXPECT_TRUE(tile_game.lost);
    EXPECT_EQ(view.losses, 1);
}

TEST_F(TileRulesTest, TheClockReadsSecondsOrMinutesAndSeconds) {
    board({"abc", "bca", "cab"});
    tile_game.timer_on = 1;
    tile_game.time_limit = 700000;
    struct Case {
        i32 left_ms;
        const char* text;
    };
    // Parts of a second are dropped, seconds get two digits once there are minutes, and a time
    // already over reads 0 rather than a negative number.
    const Case cases[] = {{59999, "59"}, {65000, "1:05"}, {600000, "10:00"}, {0, "0"}, {-5000, "0"}};
    for (const Case& c : cases) {
        // The time used is the limit less the time left. The start may come out negative, which
        // does no harm because the difference to the clock is what counts.
        tile_game.start_time = i32(sys.game_time_ms) - (700000 - c.left_ms);
        char text[32];
        tile_game.format_time_left(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.left_ms;
    }
}

TEST_F(TileRulesTest, OptionalItemsAtTheBottomAreCollectedOnce) {
    board({"abc", "bca", "oab"});
    // Added after board(), whose reset would have removed it.
    tile_game.optional_items.append(&kItem);
    tile_game.state = TileGame::SCAN;
    tick();
    EXPECT_EQ(tile_game.collected_optional_item(1), kItem);
    // Places count from 1, and the second is still empty: the item was recorded once.
    EXPECT_EQ(tile_game.collected_optional_item(2), 0);
    EXPECT_EQ(tile_game.score, 50);
    EXPECT_TRUE(tile_game.cell(0, 0)->is_empty());
    EXPECT_TRUE(view.played("TG_OPT"));
}

}  // namespace
