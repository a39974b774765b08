// A saved game comes back exactly: campaign 2 in Munich with a French
// restaurant of the player's built beside the road ring, furnished, staffed
// and open at lunch, run headless from a fixed seed and clock. From one
// loaded start, N + M ticks straight end in the same saved bytes as N
// ticks, a save, a load and M ticks: every walker, visitor, unit, firm
// figure and the random state went through the file and came back as the
// running game held them, with a guest inside at the save and staff
// candidates on the market (a load enters the city view anew but keeps the
// saved candidates); the campaign has no script.
// The same game with the first scenario's script of campaign 1 as the
// game's event script, its talk played through as a player clicks: a load
// compiles the script afresh, so what it already said and gave must not
// come again, and from the load on the recompiled script stands where the
// one never saved stands and makes the same calls at the same ticks.
// Cars drive with a road piece in view, so that unseen cars give up and
// are moved, and the resumed run's tick clock starts elsewhere, as a new
// run's would: the cars' drawing times and the car array's pacing must
// come back relative to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/res/firm_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/roads/road_network.h"
#include "game/res/campaign_vars.h"
#include "game/script/dialog_entry.h"
#include "game/script/dialog_system.h"
#include "game/script/script_statement.h"
#include "game/save/save_flow.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/clock.h"
#include "tests/game/save/title_save_fixture.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr u32 kTickMs = 33;
constexpr size_t kArrayRecordBytes = 32;
constexpr u32 kClockStart = 5000000, kTickStart = 1000, kOtherTickStart = 70000000;
constexpr float kPartyDue = 3.0f;
constexpr i16 kSpeed = 3;
constexpr i32 kSeed = 60;
constexpr i32 kTicksBefore = 560, kTicksAfter = 140;
// The campaign's Paris bistro has no street of walkers at its door: its
// guests are parties made for it, the first of which comes in some 1,000 to
// 2,000 ticks after the start, as the parties' draws fall. The scripted run
// goes on until one is inside, within this many ticks.
constexpr i32 kScriptedTicksLimit = 4000, kScriptedTicksStep = 20;
constexpr float kBistroAt[2] = {4352, 3200};
constexpr float kLunch = 11.5f * 60.0f;
// Header bytes that hold the wall-clock time of the save, and the clock
// record's real seconds played (two 32-bit values), which no run repeats.
constexpr size_t kSaveTimeAt[] = {8, 18};
constexpr size_t kPlayedSecondsAt = 201 + 52;

// A whole array is stored with its 32-byte record (capacity, grow step,
// cursor, count, element size, key offset, key type, a data slot written 0),
// and a load sets the cursor to 1 as the format says: the cursor is where
// the array was last appended or looked at, which the game's state does not
// depend on, so it is cleared in both files before they are compared.
void clear_array_cursors(std::string& bytes) {
    auto at = [&](size_t p) { return i32(get32(reinterpret_cast<const u8*>(bytes.data()) + p)); };
    for (size_t p = 0; p + 2 + kArrayRecordBytes <= bytes.size(); ++p) {
        if (u8(bytes[p]) != kArrayRecordBytes || bytes[p + 1] != 0) continue;
        const i32 capacity = at(p + 2), grow = at(p + 6), cursor = at(p + 10), count = at(p + 14), size = at(p + 18),
                  data = at(p + 30);
        if (grow <= 0 || count < 0 || count > capacity || size <= 0 || data != 0 || cursor < 0 || cursor > capacity)
            continue;
        bytes.replace(p + 10, 4, 4, '\0');
        p += 1 + kArrayRecordBytes;
    }
}

// Every call of the game's script, by tick, on its way to the real
// vocabularies. A recompiled script asks once whether its one-time part was
// done ("has_campaign_variable"); that read changes nothing and is left out.
class CallLog : public ScriptVocabulary {
public:
    static constexpr const char* kGuardRead = "has_campaign_variable";

    explicit CallLog(i32 n) : n(n), real(script_vocabularies[n]) { script_vocabularies[n] = this; }
    ~CallLog() override { script_vocabularies[n] = real; }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    void call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) override {
        if (std::string(code.function_name.c_str()) != kGuardRead)
            (*log).push_back(std::to_string(*tick) + " " + code.function_name.c_str());
        real->call(code, holder_kind, holder);
    }
    bool poll(ScriptStatementFunctionCode& code, void* holder) override { return real->poll(code, holder); }

    std::vector<std::string>* log = nullptr;
    const i32* tick = nullptr;

private:
    i32 n;
    ScriptVocabulary* real;
};

// Where a compiled script stands: each statement's kind and position, each
// one-time block's done flag and each WAIT's started flag, depth first.
void script_place(const ScriptStatement* s, std::string& out) {
    if (!s) return;
    out += "|" + std::to_string(s->kind);
    if (s->kind == SSK_INIT || s->kind == SSK_RESET)
        out += static_cast<const ScriptStatementOnce*>(s)->done ? "d" : "-";
    if (s->kind == SSK_WAIT) out += static_cast<const ScriptStatementWait*>(s)->started ? "w" : "-";
    out += ":" + std::to_string(s->position()) + "(";
    for (i32 i = 1; i <= s->child_count(); ++i) script_place(s->child(i), out);
    out += ")";
}

class SaveDeterminismTest : public TitleSaveTest {
protected:
    // The units time their tasks by the millisecond clock: the virtual one,
    // so that both runs see the same times.
    //
    // The game's millisecond counter and the frame step's tick clock start
    // at 0 as in a new program: the title's and the campaign's start stamp
    // times on them (a lobby door's state time among them, which the start
    // save keeps as its age), so the tests before this one must not have
    // moved them. So do the last tick's lengths, by which the campaign's
    // start already moves its cars before this test ticks: after a test
    // that ticked a city, the start would be another game. All are put
    // back after.
    void SetUp() override {
        saved_game_time = sys.game_time_ms;
        saved_tick_time = sys.last_tick_time;
        saved_elapsed = sys.elapsed_ms;
        saved_tick_game_time = sys.tick_game_time_ms;
        sys.game_time_ms = 0;
        sys.last_tick_time = 0;
        sys.elapsed_ms = 0;
        sys.tick_game_time_ms = 0;
        TitleSaveTest::SetUp();
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        TitleSaveTest::TearDown();
        sys.game_time_ms = saved_game_time;
        sys.last_tick_time = saved_tick_time;
        sys.elapsed_ms = saved_elapsed;
        sys.tick_game_time_ms = saved_tick_game_time;
    }
    u32 saved_game_time = 0, saved_tick_time = 0, saved_elapsed = 0;
    i32 saved_tick_game_time = 0;

    // The millisecond clock and the frame step's tick time are the
    // program's, not the game's: a load leaves them where they stand. The
    // units still time their tasks by the millisecond clock, so each run
    // sets it as it was at its first tick; the tick clock starts where the
    // caller says.
    static void set_clocks(i32 ticks_run, u32 tick_start = kTickStart) {
        plat::set_virtual_time(kClockStart + u32(ticks_run) * kTickMs);
        sys.last_tick_time = tick_start + u32(ticks_run) * kTickMs;
    }

    // What the drawing would mark in a shown city: one road piece in view.
    static void show_a_road() {
        RoadNetwork* net = city_view.current_city()->road_network;
        ASSERT_NE(net, nullptr);
        ASSERT_GT(net->road_count, 0);
        net->get_road(1)->set_drawn(1);
    }

    void run(i32 ticks) {
        for (i32 i = 0; i < ticks; ++i) staffed_bistro::city_tick(kTickMs, kSpeed);
    }

    // Campaign 2 with the bistro open and a party due at lunch, seeded and
    // saved as the start of every run; the bistro's id. `script`, when
    // given, becomes the game's event script, as a scenario's would.
    i32 open_bistro_and_save_start(const char* script = nullptr) {
        // The campaign's start draws random numbers: the seed is set first,
        // not left where the title's start or earlier tests took it.
        misc.set_random_seed(kSeed);
        start_campaign_2();
        if (HasFatalFailure()) return 0;
        if (script) game.set_script_name(script);
        const char* why = nullptr;
        Firm* bistro = staffed_bistro::open(kBistroAt[0], kBistroAt[1], &why);
        EXPECT_NE(bistro, nullptr) << why;
        if (!bistro) return 0;
        // A party is due at the first firm-driven run.
        bistro->visitor_accumulator = kPartyDue;
        game_clock.minute = kLunch;
        staff_res.refresh_candidates(true);
        misc.set_random_seed(kSeed);
        set_clocks(0);
        save("SAVE\\START.SAV");
        return bistro->id;
    }

    // Ticks of a game whose script talks, in the program's order: the
    // dialogue window is drawn (which types its lines out) and, once its
    // line is all there, clicked as a player would (on the first answer of
    // a choice); then the city steps and the script reads the click.
    void run_talking(i32 ticks) {
        for (i32 i = 0; i < ticks; ++i, ++tick) {
            for (i32 pass : {1, 2, 4}) dialog_system.disp(u8(pass));
            canvas.clear_batch();
            if (const DialogEntry* e = dialog_system.entry(dialog_system.count()); e && e->finished) {
                if (const DialogEntry* answer = e->choice(1))
                    input->press(0, dialog_system.x + answer->x + 5, dialog_system.y + answer->y + answer->height / 2);
                else
                    input->press(0, dialog_system.x + 100, dialog_system.y + 60);
                ++clicks;
            }
            dialog_system.detect(0);
            staffed_bistro::city_tick(kTickMs, kSpeed);
            input->idle();
        }
    }
    static std::string game_script_place() {
        std::string place;
        script_place(game.compiled_script, place);
        return place;
    }

    i32 tick = 0, clicks = 0;

    // The saved bytes of the game as it stands, less what no two runs repeat.
    // The ticks run at 3, which the control bar does not offer and a load
    // refuses: the save records speed 1, and each tick sets its own again.
    std::string save(const char* name) {
        const i16 ticking = sys.speed;
        sys.speed = 1;
        EXPECT_EQ(save_entry_named(name)->save_game(""), 1) << game_file_array.last_error;
        sys.speed = ticking;
        std::string bytes = bytes_of(name);
        for (size_t at : kSaveTimeAt) bytes.replace(at, 8, 8, '\0');
        bytes.replace(kPlayedSecondsAt, 8, 8, '\0');
        clear_array_cursors(bytes);
        return bytes;
    }
    void load(const char* name) {
        ASSERT_TRUE(load_saved_game(save_entry_named(name))) << game_file_array.last_error;
        ASSERT_EQ(sys.game_mode, GAME_MODE_CITY);
    }

    static i32 customers_inside(i32 firm_id) {
        const Firm* firm = occupier_array.get_firm(firm_id);
        return firm ? firm->customer_count : 0;
    }

    static std::string first_difference(const std::string& a, const std::string& b) {
        if (a == b) return "none";
        const size_t n = std::min(a.size(), b.size());
        const size_t at = size_t(std::mismatch(a.begin(), a.begin() + long(n), b.begin()).first - a.begin());
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first at byte " +
               std::to_string(at);
    }
};

TEST_F(SaveDeterminismTest, LoadedGameRunsOnAsTheOneNeverSaved) {
    const i32 bistro_id = open_bistro_and_save_start();
    ASSERT_GT(bistro_id, 0);

    set_clocks(0);
    load("SAVE\\START.SAV");
    show_a_road();
    run(kTicksBefore);
    const i32 walkers = city_view.current_city()->list_count(City::WALKERS);
    const i32 cars = city_view.current_city()->list_count(City::CARS);
    const i32 candidates = staff_res.count - staff_res.table_count;
    const i32 customers = customers_inside(bistro_id);
    run(kTicksAfter);
    const std::string straight = save("SAVE\\STRAIGHT.SAV");
    // The game saved midway had people and cars on the streets, guests
    // inside and candidates on the market.
    EXPECT_GT(walkers, 0);
    EXPECT_GT(cars, 0);
    EXPECT_GT(candidates, 0);
    EXPECT_GT(customers, 0);

    set_clocks(0);
    load("SAVE\\START.SAV");
    show_a_road();
    run(kTicksBefore);
    save("SAVE\\MIDDLE.SAV");
    set_clocks(kTicksBefore, kOtherTickStart);
    load("SAVE\\MIDDLE.SAV");
    show_a_road();
    run(kTicksAfter);
    const std::string resumed = save("SAVE\\RESUMED.SAV");
    EXPECT_TRUE(resumed == straight) << first_difference(straight, resumed);
}

TEST_F(SaveDeterminismTest, ScriptedGameRunsOnAsTheOneNeverSaved) {
    const i32 bistro_id = open_bistro_and_save_start("PARIS01.txt");
    ASSERT_GT(bistro_id, 0);
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<CallLog>> logs;
    for (i32 n = 0; n < kScriptVocabularyCount; ++n)
        if (script_vocabularies[n]) {
            logs.push_back(std::make_unique<CallLog>(n));
            logs.back()->log = &calls;
            logs.back()->tick = &tick;
        }

    set_clocks(0);
    load("SAVE\\START.SAV");
    i32 ticks_before = 0;
    while (ticks_before < kScriptedTicksLimit && customers_inside(bistro_id) == 0) {
        run_talking(kScriptedTicksStep);
        ticks_before += kScriptedTicksStep;
    }
    // The talk is over by the save: every line was clicked away, the
    // one-time block is done and the gifts were given.
    EXPECT_GE(clicks, 5);
    EXPECT_EQ(dialog_system.count(), 0);
    ASSERT_NE(game.compiled_script, nullptr);
    const std::string told = game_script_place();
    EXPECT_NE(told.find("|" + std::to_string(SSK_INIT) + "d"), std::string::npos) << told;
    const i32 customers = customers_inside(bistro_id);
    calls.clear();
    clicks = 0;
    run_talking(kTicksAfter);
    const i32 straight_clicks = clicks;
    const std::string straight = save("SAVE\\STRAIGHT.SAV");
    const std::string straight_place = game_script_place();
    const std::vector<std::string> straight_calls = calls;
    EXPECT_GT(customers, 0);

    set_clocks(0);
    tick = 0;
    load("SAVE\\START.SAV");
    run_talking(ticks_before);
    save("SAVE\\MIDDLE.SAV");
    set_clocks(ticks_before);
    load("SAVE\\MIDDLE.SAV");
    // The load dropped the compiled script; the next step compiles it from
    // its saved name.
    EXPECT_EQ(game.compiled_script, nullptr);
    EXPECT_STREQ(game.script_name, "PARIS01.txt");
    calls.clear();
    clicks = 0;
    run_talking(kTicksAfter);
    const std::string resumed = save("SAVE\\RESUMED.SAV");
    EXPECT_EQ(clicks, straight_clicks) << "the loaded game talked again";
    EXPECT_EQ(game_script_place(), straight_place);
    EXPECT_EQ(calls, straight_calls);
    EXPECT_TRUE(resumed == straight) << first_difference(straight, resumed);
}

}  // namespace
