// A year of a free game, headless: the sample sandbox in Rome with the
// Italian cuisine, its restaurant furnished from its layout, staffed as the
// test fixture staffs one, its recipes on the menu and open, run at the top
// speed (12) on 33 ms ticks of the virtual clock from a fixed seed for a
// number of game months (12 unless told); then saved, loaded and run for
// one month more. At every month's end it prints one row: the city's
// residents waiting at their emitters, walking and inside firms (and any
// that are none of these), the guests served and the takings of the month,
// the company's cash, the live units, walkers and cars, and, after a bar,
// what differs from run to run: ticks per second, the process's resident
// memory, the tracked heap's blocks and the allocations per tick. Two runs
// with one seed print the same rows left of the bar.
//
//   year_run [months] [seed]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <algorithm>
#include <array>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/mem_walk.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/interior/item.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/roads/car_array.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/aged_world.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr u32 kTickMs = 33;
constexpr i16 kTopSpeed = 12;
constexpr i32 kMonths = 12;
constexpr i32 kSeed = 75;
const char* start_city_name = aged_world::kStartCity;
constexpr const char* kSaveName = "SAVE\\YEAR.SAV";
// A month that runs this many ticks without the calendar turning has hung.
constexpr i64 kMostTicksPerMonth = 400000;

// What the staff and menu panels will do: the fixture's staff hired, the
// company's recipes on the menu at their prices, and the doors opened.
const char* open_for_business(Firm* firm) {
    if (!aged_world::keep_staffed(firm)) return "no room for the staff";
    FoodMenu* menu = firm->get_food_menu();
    if (!menu) return "no menu";
    for (i32 id = 1; id <= recipe_array.size(); ++id)
        if (const Recipe* r = recipe_array.get(id))
            menu->set_dish(i16(id), r->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    if (menu->dish_count() == 0) return "no dish on the menu";
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    return nullptr;
}

struct Residents {
    i32 waiting = 0, walking = 0, inside = 0, nowhere = 0;
    i32 total() const { return waiting + walking + inside + nowhere; }
};

Residents count_residents(const City& city) {
    Residents r;
    for (i32 n = 1; n <= city.list_count(City::VISITORS); ++n) {
        const Visitor* v = visitor_array.get(city.list_id(City::VISITORS, n));
        if (!v || !v->home_emitter_id) continue;
        if (v->unit_id)
            ++r.inside;
        else if (v->walker_id)
            ++r.walking;
        else if (v->emitter_id)
            ++r.waiting;
        else
            ++r.nowhere;
    }
    return r;
}

i32 live(const DynArrayB& a) { return a.count - a.free_count(); }

long resident_kb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void header() {
    std::printf("%5s %6s %7s %7s %6s %6s %6s %8s %11s %6s %5s %7s %4s | %9s %8s %7s %10s\n", "month", "ticks",
                "waiting", "walking", "inside", "lost", "served", "takings", "cash", "hired", "units", "walkers",
                "cars", "ticks/s", "RSS KB", "blocks", "allocs/tick");
}

// With YEAR_RUN_SITES set, the tracked blocks alive at a month's end by the
// place that made them (file and line, with their bytes), on stderr: the
// difference of two months names the list that keeps growing.
void print_sites(i32 label) {
    if (!std::getenv("YEAR_RUN_SITES")) return;
    struct Site {
        u32 file;
        u16 line;
        i64 count, bytes;
    };
    std::vector<Site> sites;
    // A header keeps the low half of its file name's address, whose high
    // half every name of this program shares.
    const uintptr_t high = reinterpret_cast<uintptr_t>(__FILE__) & ~uintptr_t(0xFFFFFFFF);
    for (MemHeader* h = mem.first_block(); h; h = next_mem_block(h)) {
        auto at = std::find_if(sites.begin(), sites.end(),
                               [h](const Site& s) { return s.file == h->file && s.line == h->line; });
        if (at == sites.end()) at = sites.insert(sites.end(), Site{h->file, h->line, 0, 0});
        ++at->count;
        at->bytes += h->size;
    }
    std::vector<std::array<i32, 6>> kinds;  // class, type, floor, carried, set, count
    for (i32 id = 1; id <= item_array.size(); ++id) {
        const Item* it = item_array.get(id);
        if (!it) continue;
        std::array<i32, 6> k{it->item_class, it->type, it->floor, it->carrier_id != 0, it->set_id != 0, 0};
        auto at = std::find_if(kinds.begin(), kinds.end(), [&](const std::array<i32, 6>& e) {
            return e[0] == k[0] && e[1] == k[1] && e[2] == k[2] && e[3] == k[3] && e[4] == k[4];
        });
        if (at == kinds.end()) at = kinds.insert(kinds.end(), k);
        ++(*at)[5];
    }
    for (const auto& k : kinds)
        std::fprintf(stderr, "kind %d c%d t%d f%d carried%d set%d %d\n", label, k[0], k[1], k[2], k[3], k[4], k[5]);
    for (const Site& s : sites)
        std::fprintf(stderr, "site %d %s:%d %lld %lld\n", label, reinterpret_cast<const char*>(high | s.file),
                     int(s.line), (long long)s.count, (long long)s.bytes);
}

// Runs the city until the calendar's month turns; prints the month's row.
bool run_month(i32 label, Firm* firm) {
    const City* city = firm->get_city();
    const i32 month = game_clock.month;
    const i32 served_before = firm->visit_counts.served;
    const float takings_before = firm->visit_counts.takings;
    const i32 hired_before = unit_array.live_count();
    if (!aged_world::keep_staffed(firm)) {
        std::fprintf(stderr, "month %d: no room to hire again\n", label);
        return false;
    }
    const i32 rehired = unit_array.live_count() - hired_before;
    HeapAllocations heap;
    const double start = seconds_now();
    i64 ticks = 0;
    while (game_clock.month == month) {
        staffed_bistro::city_tick(kTickMs, kTopSpeed);
        if (++ticks > kMostTicksPerMonth) {
            std::fprintf(stderr, "month %d did not end within %lld ticks\n", label, (long long)ticks);
            return false;
        }
    }
    const double seconds = seconds_now() - start;
    const Residents r = count_residents(*city);
    const GroupBase* company = group_array.get(1);
    std::printf("%5d %6lld %7d %7d %6d %6d %6d %8.2f %11.2f %6d %5d %7d %4d | %9.0f %8ld %7d %10.3f\n", label,
                (long long)ticks, r.waiting, r.walking, r.inside, r.nowhere, firm->visit_counts.served - served_before,
                double(firm->visit_counts.takings - takings_before), company ? double(company->cash) : 0.0, rehired,
                unit_array.live_count(), live(walker_array.walkers), live(car_array.cars),
                seconds > 0 ? double(ticks) / seconds : 0.0, resident_kb(), mem.block_count(),
                double(heap.made()) / double(ticks));
    std::fflush(stdout);
    print_sites(label);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const i32 months = argc > 1 ? std::atoi(argv[1]) : kMonths;
    const i32 seed = argc > 2 ? std::atoi(argv[2]) : kSeed;
    if (argc > 3) start_city_name = argv[3];
    start_as_program(true);
    BenchData data;
    data.enter();
    Firm* firm = start_sandbox_game("year_run", data, seed, start_city_name);
    if (!firm) return 1;
    if (const char* why = open_for_business(firm)) {
        std::fprintf(stderr, "year_run: %s\n", why);
        return 1;
    }
    const i32 firm_id = firm->id;
    const Residents start = count_residents(*firm->get_city());
    const City* city = firm->get_city();
    i32 emitters = 0, on_pavement = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n, ++emitters)
        if (const WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n));
            e && e->path_node())
            ++on_pavement;
    std::printf("year_run: seed %d, %s, %d residents, %d of %d emitters by a pavement node, %d months at speed %d\n",
                seed, start_city_name, start.total(), on_pavement, emitters, months, kTopSpeed);
    header();
    for (i32 m = 1; m <= months; ++m)
        if (!run_month(m, firm)) return 1;

    GameFile* entry = save_entry_named(kSaveName);
    if (!entry->save_game("Year")) {
        std::fprintf(stderr, "year_run: the save failed: %s\n", game_file_array.last_error);
        return 1;
    }
    SaveLoadOptions options;
    options.with_screen = false;
    if (!load_saved_game(entry, options)) {
        std::fprintf(stderr, "year_run: the load failed: %s\n", game_file_array.last_error);
        return 1;
    }
    firm = occupier_array.get_firm(firm_id);
    if (!firm) {
        std::fprintf(stderr, "year_run: the restaurant did not come back\n");
        return 1;
    }
    std::printf("saved and loaded\n");
    if (!run_month(months + 1, firm)) return 1;
    const Residents end = count_residents(*firm->get_city());
    std::printf("residents at the start %d, at the end %d\n", start.total(), end.total());

    stop_bench_world(true);
    return 0;
}
