// Saving and loading a running game: campaign 2 on the sample data set after
// two game days, saved as "SAVE\KQ0000.SAV" and loaded back into a cleared
// world, as the quick keys do without their loading screen. The load reads
// the file once and takes each city's road network from that copy.
// `bytes` is the save's size. Goal (Release): a save and a load in under
// 50 ms together. The second figure is the same game with a staffed
// restaurant of the player's at lunch, a party of guests inside and the
// streets' visitors, walkers and cars: the units, staff records, visitors,
// walkers and cars sections at work; it prints what it saved.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/roads/car_array.h"
#include "game/save/game_file.h"
#include "game/save/save_sections.h"
#include "game/save/save_flow.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr i32 kCampaign = 2;
constexpr i32 kDaysPlayed = 2;
constexpr const char* kSaveName = "SAVE\\KQ0000.SAV";

bool started = false;
// The per-user folder of the run, beside the data set.
std::string bench_home;

bool start_game(const std::string& home) {
    if (started) return true;
    if (!start_headless_device("bench_save")) return false;
    if (!canvas.recreate()) return false;
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    misc.set_random_seed(1);
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s/", home.c_str());
    plat::create_folder(home.c_str());
    game.init();
    game.load_resources();
    load_progress.end();
    game.new_game();
    sys.set_game_mode(GAME_MODE_CITY, true);
    // The title menu goes away as a campaign is picked from it; while it is
    // up the streets get no visitors.
    main_menu.hide();
    if (!main_menu.begin_campaign(kCampaign)) return false;
    sys.set_game_mode(GAME_MODE_CITY, true);
    for (i32 day = 0; day < kDaysPlayed; ++day) game_clock.next_day();
    started = true;
    return true;
}

void BM_SaveAndLoad(benchmark::State& state) {
    if (!start_game(bench_home)) {
        state.SkipWithError("the game could not start");
        return;
    }
    SaveLoadOptions options;
    options.with_screen = false;
    i64 bytes = 0;
    for (auto _ : state) {
        GameFile* entry = save_entry_named(kSaveName);
        if (!entry->save_game("Bench")) {
            state.SkipWithError(game_file_array.last_error);
            return;
        }
        if (!load_saved_game(entry, options)) {
            state.SkipWithError(game_file_array.last_error);
            return;
        }
    }
    char path[261];
    user_file_path(path, kSaveName);
    File saved;
    if (saved.open(path, false, false)) bytes = saved.size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

// The restaurant beside the road ring; a party is due at its first
// firm-driven run. The units time their tasks by the millisecond clock, so
// the run takes the virtual one, moved on a tick at a time as in a headless
// game: on the real clock a bench's ticks pass in a blink and the party
// never sits down. The city runs until guests are inside (at most
// kMostGuestTicks frame steps).
constexpr float kBistroAt[2] = {4352, 3200};
constexpr float kPartyDue = 3.0f;
constexpr float kLunch = 11.5f * 60.0f;
constexpr u32 kTickMs = 33;
constexpr u32 kClockStart = 5000000;
constexpr i16 kSpeed = 3;
constexpr u32 kSeed = 60;
constexpr i32 kMostGuestTicks = 3000;

// What the saved game with guests holds.
struct WorldCounts {
    i32 staff = 0, guests = 0, visitors = 0, walkers = 0, cars = 0, ticks = 0;
};
bool with_guests = false;
WorldCounts saved_world;

WorldCounts count_world(const Firm& firm) {
    WorldCounts c;
    for (i32 i = 1; i <= unit_array.size(); ++i)
        if (Unit* u = unit_array.get(i); u && u->as_staff()) ++c.staff;
    c.guests = firm.customer_count;
    for (i32 i = 1; i <= visitor_array.count(); ++i)
        if (visitor_array.get(i)) ++c.visitors;
    c.walkers = walker_array.walkers.count - walker_array.walkers.free_count();
    for (i32 i = 1; i <= car_array.count(); ++i)
        if (car_array.get(i)) ++c.cars;
    return c;
}

bool open_restaurant() {
    if (with_guests) return true;
    const char* why = nullptr;
    Firm* firm = staffed_bistro::open(kBistroAt[0], kBistroAt[1], &why);
    if (!firm) {
        std::fprintf(stderr, "bench_save: %s\n", why);
        return false;
    }
    firm->visitor_accumulator = kPartyDue;
    game_clock.minute = kLunch;
    misc.set_random_seed(kSeed);
    plat::use_virtual_clock(true);
    plat::set_virtual_time(kClockStart);
    i32 ticks = 0;
    while (firm->customer_count == 0 && ticks < kMostGuestTicks) {
        staffed_bistro::city_tick(kTickMs, kSpeed);
        ++ticks;
    }
    // The run went faster than any speed the control bar offers, and a load
    // refuses such a speed: the save records the plain one.
    sys.speed = 1;
    saved_world = count_world(*firm);
    saved_world.ticks = ticks;
    if (saved_world.guests == 0) {
        std::fprintf(stderr, "bench_save: no guests inside after %d ticks\n", ticks);
        return false;
    }
    std::fprintf(
        stderr, "bench_save: after %d ticks the save holds %d staff, %d guests, %d visitors, %d walkers, %d cars\n",
        ticks, saved_world.staff, saved_world.guests, saved_world.visitors, saved_world.walkers, saved_world.cars);
    with_guests = true;
    return true;
}

void BM_SaveAndLoadWithGuests(benchmark::State& state) {
    if (!start_game(bench_home) || !open_restaurant()) {
        state.SkipWithError("the restaurant could not open");
        return;
    }
    SaveLoadOptions options;
    options.with_screen = false;
    for (auto _ : state) {
        GameFile* entry = save_entry_named(kSaveName);
        if (!entry->save_game("Bench") || !load_saved_game(entry, options)) {
            state.SkipWithError(game_file_array.last_error);
            return;
        }
    }
    state.counters["staff"] = double(saved_world.staff);
    state.counters["guests"] = double(saved_world.guests);
    state.counters["visitors"] = double(saved_world.visitors);
    state.counters["walkers"] = double(saved_world.walkers);
    state.counters["cars"] = double(saved_world.cars);
}
BENCHMARK(BM_SaveAndLoadWithGuests)->Unit(benchmark::kMillisecond);

// The visitors' section alone, as a load reads it after clearing the world:
// `visitors:` records (one in eight of their slots freed again, as visitors
// leave the streets) saved once, then per iteration the array cleared and
// the section read back. The game reads a save from its bytes in memory
// (`GameFile::prepare_load` opens them as an image), so the section is read
// from such an image too: read from the file on disk, every field would be a
// system call and a seek, and the figure the kernel's. `per_visitor` should
// stay flat from the smaller count to the larger.
void BM_VisitorsSectionLoad(benchmark::State& state) {
    if (!start_game(bench_home)) {
        state.SkipWithError("the game could not start");
        return;
    }
    const i32 count = i32(state.range(0));
    constexpr i32 kCity = 1, kFreedEvery = 8;
    visitor_array.deinit();
    for (i32 i = 0; i < count; ++i) visitor_array.add(kCity);
    for (i32 id = kFreedEvery; id <= count; id += kFreedEvery) visitor_array.remove(id);
    const std::string path = bench_home + "/visitors.section";
    std::vector<u8> section;
    {
        File file;
        bool saved = file.create(path.c_str(), false, false);
        if (saved) file.buffer_writes();
        saved = saved && save_visitors(file) && file.flush_writes();
        file.close();
        saved = saved && file.open(path.c_str(), false, false);
        if (saved) section.resize(file.size());
        if (!saved || section.empty() || !file.read_whole(section.data(), i32(section.size()))) {
            state.SkipWithError("the visitors' section could not be written and read back");
            return;
        }
    }
    for (auto _ : state) {
        File file;
        file.open_image(path.c_str(), section.data(), u32(section.size()), false);
        if (!load_visitors(file)) {
            state.SkipWithError("the visitors' section did not load");
            return;
        }
    }
    state.counters["visitors"] = double(visitor_array.count());
    state.counters["section_bytes"] = double(section.size());
    state.counters["per_visitor"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    visitor_array.deinit();
}
BENCHMARK(BM_VisitorsSectionLoad)->ArgName("visitors")->Arg(7010)->Arg(56080)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    take_bench_flags(&argc, argv);
    start_as_program(true);
    BenchData data;
    data.enter();
    bench_home = data.home();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (started) stop_bench_world(true);
    return 0;
}
