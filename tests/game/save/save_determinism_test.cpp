// A saved game comes back exactly: campaign 2 in Munich with a French
// restaurant of the player's built beside the road ring, furnished, staffed
// and open at lunch, run headless from a fixed seed and clock. From one
// loaded start, N + M ticks straight end in the same saved bytes as N
// ticks, a save, a load and M ticks: every walker, visitor, unit, firm
// figure and the random state went through the file and came back as the
// running game held them, with a guest inside at the save and staff
// candidates on the market (a load enters the city view anew but keeps the
// saved candidates); the campaign has no script.
// Cars drive with a road piece in view, so that unseen cars give up and
// are moved, and the resumed run's tick clock starts elsewhere, as a new
// run's would: the cars' drawing times and the car array's pacing must
// come back relative to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/misc.h"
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
#include "game/flow/game_clock.h"
#include "game/interior/floor.h"
#include "game/res/firm_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/roads/road_network.h"
#include "game/save/save_flow.h"
#include "game/units/staff_res.h"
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
constexpr i32 kTicksBefore = 540, kTicksAfter = 160;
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

class SaveDeterminismTest : public TitleSaveTest {
protected:
    // The units time their tasks by the millisecond clock: the virtual one,
    // so that both runs see the same times.
    void SetUp() override {
        TitleSaveTest::SetUp();
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        TitleSaveTest::TearDown();
    }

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

    // The saved bytes of the game as it stands, less what no two runs repeat.
    std::string save(const char* name) {
        EXPECT_EQ(save_entry_named(name)->save_game(""), 1) << game_file_array.last_error;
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
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    const char* why = nullptr;
    Firm* bistro = staffed_bistro::open(kBistroAt[0], kBistroAt[1], &why);
    ASSERT_NE(bistro, nullptr) << why;
    const i32 bistro_id = bistro->id;
    // A party is due at the first firm-driven run.
    bistro->visitor_accumulator = kPartyDue;
    game_clock.minute = kLunch;
    staff_res.refresh_candidates(true);
    misc.set_random_seed(60);
    set_clocks(0);
    save("SAVE\\START.SAV");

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

}  // namespace
