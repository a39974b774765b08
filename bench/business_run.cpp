// Whether a restaurant run as a player would run it makes money: the free
// game in Rome with the Italian cuisine, played headless by a scripted
// player through the game's own operations. The player hires a crew for the
// restaurant the game shows first as the staff panel hires (a free
// candidate of the market, on the spot the restaurant finds for the job),
// keeps it staffed every morning, puts the company's recipes and the
// beverages on the menu at their standard prices, sees that the dining room
// has tables and chairs, and opens the doors at the restaurant's own hours.
// The city runs at the game's normal speed (1) on 33 ms ticks of the
// virtual clock from the seed given, for the months given: the speed a
// player watches service at; `--speed N` (1, 2, 4 or 12) runs it faster,
// where the staff's and guests' actions still last their clips' game
// milliseconds and only the tick's coarser grain costs service time. After
// every month it prints one line: the guests who walked in, those seated,
// those who paid, those who went without paying by why (before the food came, before a table,
// before the order or the bill, nothing on the menu), the share of the
// seats taken at lunch and at dinner (the game's meal hours, sampled every
// tick while the doors are open), the restaurant's overall rating, and its
// books for the month: takings, wages and net result. Last it says from
// which month on every month made money. Two runs with one seed print the
// same lines; the ticks per second go to the error stream.
//
//   business_run <months> <seed> [--badly] [--prices5x] [--speed N]
//
// --badly runs it without a receptionist and a captain; --prices5x asks five
// times the standard prices. Run under callgrind with
// --collect-atstart=no, it collects the first lunch hour of the second
// month alone.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/flow/game.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/res/beverage_res.h"
#include "game/res/item_set_res.h"
#include "game/res/staff_res.h"
#include "game/state/game_clock.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/aged_world.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr u32 kTickMs = 33;
constexpr i16 kNormalSpeed = 1;
// The control bar's speed levels.
constexpr i16 kSpeeds[] = {1, 2, 4, 12};
constexpr i32 kUsageExit = 2;
// The restaurant's books: wages are booked under category 3.
constexpr i32 kWagesCategory = 3;
// A month that runs this many ticks without the calendar turning has hung.
constexpr i64 kMostTicksPerMonth = 400000;
// The month whose first lunch hour a callgrind run collects.
constexpr i32 kCollectedMonth = 2;

// The crew beside the player's own master chef: a receptionist at the
// desk, a captain to seat the guests, two servers (one alone keeps the
// sixteen seats waiting for their food), a second cook and a kitchen
// porter. Run badly, the receptionist and the captain are missing.
constexpr i16 kCrew[] = {UNIT_RECEPT, UNIT_CAPTAIN, UNIT_SERVER, UNIT_SERVER, UNIT_CHEF, UNIT_PORTER};
constexpr i16 kBadCrew[] = {UNIT_SERVER, UNIT_SERVER, UNIT_CHEF, UNIT_PORTER};

// A dining room without chairs gets tables for four along its top.
constexpr const char* kTableSet = "TABLE4";
constexpr i32 kTablesWhenBare = 4, kTableStep = 6;

struct Options {
    i32 months = 0;
    i32 seed = 0;
    bool badly = false;
    float price_factor = 1;
    i16 speed = kNormalSpeed;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "business_run: %s\n"
                 "usage: business_run <months> <seed> [--badly] [--prices5x] [--speed N]\n"
                 "  months    game months to play, 1 or more\n"
                 "  seed      the random seed\n"
                 "  --badly   no receptionist and no captain\n"
                 "  --prices5x  five times the standard prices\n"
                 "  --speed N   game speed 1 (normal, the default), 2, 4 or 12\n",
                 why);
    return kUsageExit;
}

// A whole decimal number, or false.
bool whole_number(const char* text, i32* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -2147483647L || v > 2147483647L) return false;
    *out = i32(v);
    return true;
}

// Null when the command line is good, else why not.
const char* read_options(int argc, char** argv, Options* o) {
    i32 numbers = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--badly") == 0) {
            o->badly = true;
        } else if (std::strcmp(a, "--prices5x") == 0) {
            o->price_factor = 5;
        } else if (std::strcmp(a, "--speed") == 0) {
            i32 speed = 0;
            if (i + 1 >= argc || !whole_number(argv[++i], &speed)) return "--speed wants a number";
            bool known = false;
            for (i16 level : kSpeeds) known |= level == speed;
            if (!known) return "the speed is 1, 2, 4 or 12";
            o->speed = i16(speed);
        } else if (a[0] == '-' && (a[1] < '0' || a[1] > '9')) {
            return "unknown option";
        } else if (numbers < 2 && whole_number(a, numbers == 0 ? &o->months : &o->seed)) {
            ++numbers;
        } else {
            return numbers < 2 ? "the months and the seed are whole numbers" : "too many arguments";
        }
    }
    if (numbers < 1) return "the number of months is missing";
    if (numbers < 2) return "the seed is missing";
    if (o->months <= 0) return "the number of months must be 1 or more";
    return nullptr;
}

// ---- the player's operations -------------------------------------------------------------------

i32 dining_chairs(const Firm& firm) {
    i32 chairs = 0;
    for (i32 s = 1; s <= firm.floor_count(); ++s)
        if (const Floor* floor = firm.get_floor(s)) {
            const DynArray& seats = floor->seat_items();
            for (i32 i = 1; i <= seats.count; ++i)
                if (const Item* item = item_array.get(*static_cast<const i32*>(seats.get(i))))
                    chairs += is_dining_chair(*item);
        }
    return chairs;
}

// The player's look at the dining room: with no dining chair, tables for
// four go in along the ground floor's top. Why not, or null.
const char* furnish(Firm* firm) {
    if (dining_chairs(*firm) > 0) return nullptr;
    Floor* floor = firm->get_floor(firm->get_main_floor_index());
    const i32 table = item_set_res.find_set(kTableSet);
    if (!floor || table <= 0) return "no dining chair and no table to put in";
    for (i32 t = 0; t < kTablesWhenBare; ++t) floor->add_item_set(table, 0, 2 + t * kTableStep, 2, false, true);
    return dining_chairs(*firm) > 0 ? nullptr : "no room for a table";
}

// One of the job hired as the staff panel hires: a free candidate of the
// market, within the restaurant's limit for the job, in the candidate's
// looks, on the spot the restaurant finds for the job. False when none.
bool hire(Firm* firm, i16 job) {
    const i32 record = staffed_bistro::staff_record(job);
    const StaffInfo* r = staff_res.get(record);
    if (!r || !r->is_available() || !firm->may_hire_staff_kind(job)) return false;
    i32 x = 0, y = 0;
    i16 floor_id = 0;
    float height = 0;
    if (!firm->find_spot_for_unit_kind(job, &x, &y, &floor_id, &height)) return false;
    Floor* floor = floor_array.get(floor_id);
    if (!floor) return false;
    UnitAppearance look{};
    look.clear();
    look.model_class = i16(staff_model_class(*r));
    look.head_model = r->head_model;
    look.body_model = r->body_model;
    return floor->add_unit(job, x, y, &look, record, 0, 0) > 0;
}

// Whoever of the crew is missing (at the start, or since resigning at a
// day's close) is hired again; the number that could not be hired.
i32 keep_staffed(Firm* firm, std::span<const i16> crew) {
    i32 missing[kLastUnitType + 1] = {};
    for (i16 job : crew) ++missing[job];
    // The player's own master chef is the first cook and no hire.
    for (i32 i = 1; i <= firm->unit_count(); ++i)
        if (Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->as_staff() && !u->is_removed())
            if (missing[u->unit_type] > 0 && !(u->as_chef() && u->as_chef()->is_special())) --missing[u->unit_type];
    i32 not_hired = 0;
    for (i16 job = 0; job <= kLastUnitType; ++job)
        for (; missing[job] > 0; --missing[job]) not_hired += !hire(firm, job);
    return not_hired;
}

// The company's recipes and the beverages on the menu at their standard
// prices times the factor. Why not, or null.
const char* write_menu(Firm* firm, float factor) {
    FoodMenu* menu = firm->get_food_menu();
    if (!menu) return "no menu";
    for (i32 id = 1; id <= recipe_array.size(); ++id)
        if (const Recipe* r = recipe_array.get(id))
            menu->set_dish(i16(id), r->price * factor, FoodMenuDish::ORIGIN_PANEL, "", 0);
    for (i32 id = 1; id <= beverage_res.count; ++id)
        menu->set_beverage(i16(id), beverage_res.get(id)->standard_price * factor);
    return menu->dish_count() > 0 ? nullptr : "no dish on the menu";
}

// ---- the month's line ---------------------------------------------------------------------------

struct MealSeats {
    double taken = 0;
    i64 samples = 0;
    void sample(float share) {
        taken += share;
        ++samples;
    }
    i32 percent() const { return samples ? i32(taken * 100.0 / double(samples) + 0.5) : 0; }
};

struct Month {
    Firm::VisitEnds ends_before;
    i32 seated_before = 0;
    MealSeats lunch, dinner;
};

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Run {
    Options options;
    Firm* firm = nullptr;
    i64 ticks = 0;
    double seconds = 0;
    bool collecting = false, collected = false;
    i64 collected_ticks = 0;
    std::span<const i16> crew() const { return options.badly ? std::span<const i16>(kBadCrew) : kCrew; }
};

// Every morning (a day may close the month too): the crew made whole; a
// member who cannot be hired is told on the error stream.
void staff_the_morning(Run& run, i32 label) {
    if (const i32 short_of = keep_staffed(run.firm, run.crew()))
        std::fprintf(stderr, "business_run: month %d: %d of the crew could not be hired\n", label, short_of);
}

// Callgrind collects the first lunch hour of the collected month.
void toggle_collection(Run& run, i32 label) {
    const CustomerTuning& t = customer_tuning();
    const float minute = game_clock.minute;
    const bool in_hour = label == kCollectedMonth && t.in_lunch(minute) && minute < t.lu_begin + 60;
    if (in_hour && !run.collecting && !run.collected) {
        CALLGRIND_TOGGLE_COLLECT;
        run.collecting = true;
    } else if (!in_hour && run.collecting) {
        CALLGRIND_TOGGLE_COLLECT;
        run.collecting = false;
        run.collected = true;
    }
}

// Runs the city until the calendar's month turns; prints the month's line
// and answers its net result through `net`.
bool run_month(Run& run, i32 label, float* net) {
    Firm* firm = run.firm;
    Month m;
    m.ends_before = firm->visit_ends;
    m.seated_before = firm->visit_counts.customers;
    const i32 month = game_clock.month;
    i32 day = game_clock.day;
    staff_the_morning(run, label);
    const CustomerTuning& tuning = customer_tuning();
    const double start = seconds_now();
    i64 ticks = 0;
    while (game_clock.month == month) {
        if (game_clock.day != day) {
            day = game_clock.day;
            staff_the_morning(run, label);
        }
        staffed_bistro::city_tick(kTickMs, run.options.speed);
        toggle_collection(run, label);
        run.collected_ticks += run.collecting;
        if (firm->open_state == FIRM_OPEN) {
            if (tuning.in_lunch(game_clock.minute)) m.lunch.sample(firm->get_seat_occupancy());
            if (tuning.in_dinner(game_clock.minute)) m.dinner.sample(firm->get_seat_occupancy());
        }
        if (++ticks > kMostTicksPerMonth) {
            std::fprintf(stderr, "business_run: month %d did not end within %lld ticks\n", label, (long long)ticks);
            return false;
        }
    }
    run.seconds += seconds_now() - start;
    run.ticks += ticks;
    const Firm::VisitEnds& e = firm->visit_ends;
    auto ended = [&](Firm::VisitEnd k) { return e.ended[k] - m.ends_before.ended[k]; };
    *net = firm->get_last_month_profit();
    std::printf(
        "month=%d arrived=%d seated=%d paid=%d left_food=%d left_table=%d left_order=%d left_menu=%d "
        "lunch_seats=%d%% dinner_seats=%d%% rating=%d takings=%.2f wages=%.2f net=%.2f\n",
        label, e.arrived - m.ends_before.arrived, firm->visit_counts.customers - m.seated_before,
        ended(Firm::VISIT_PAID), ended(Firm::VISIT_LEFT_FOOD), ended(Firm::VISIT_LEFT_TABLE),
        ended(Firm::VISIT_LEFT_ORDER), ended(Firm::VISIT_LEFT_MENU), m.lunch.percent(), m.dinner.percent(),
        i32(firm->overall_rating), double(firm->get_last_month_figure(FINANCE_SALES)),
        double(firm->get_last_month_figure(kWagesCategory)), double(*net));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    if (const char* why = read_options(argc, argv, &run.options)) return usage(why);
    start_as_program(true);
    BenchData data;
    data.enter();
    run.firm = start_sandbox_game("business_run", data, run.options.seed, aged_world::kStartCity);
    if (!run.firm) return 1;
    const char* why = furnish(run.firm);
    if (!why) why = write_menu(run.firm, run.options.price_factor);
    if (why) {
        std::fprintf(stderr, "business_run: %s\n", why);
        return 1;
    }
    staff_the_morning(run, 0);
    run.firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    std::fprintf(
        stderr,
        "business_run: seed %d, speed %d, %s, \"%s\", %d dining chairs (%d seats in its statistics), %d staff, %d "
        "months%s%s\n",
        run.options.seed, run.options.speed, aged_world::kStartCity, run.firm->name, dining_chairs(*run.firm),
        run.firm->history.dining_seats[FINANCE_CURRENT], run.firm->history.staff_count[FINANCE_CURRENT],
        run.options.months, run.options.badly ? ", badly" : "",
        run.options.price_factor != 1 ? ", five times the prices" : "");
    i32 profitable_from = 0;
    for (i32 m = 1; m <= run.options.months; ++m) {
        float net = 0;
        if (!run_month(run, m, &net)) return 1;
        if (net <= 0)
            profitable_from = 0;
        else if (!profitable_from)
            profitable_from = m;
    }
    if (profitable_from)
        std::printf("profitable_from_month=%d\n", profitable_from);
    else
        std::printf("profitable_from_month=none\n");
    std::fprintf(stderr, "business_run: %lld ticks in %.1f s, %.0f ticks per second\n", (long long)run.ticks,
                 run.seconds, run.seconds > 0 ? double(run.ticks) / run.seconds : 0.0);
    if (run.collected_ticks)
        std::fprintf(stderr, "business_run: the first lunch hour of month %d ran %lld ticks\n", kCollectedMonth,
                     (long long)run.collected_ticks);
    stop_bench_world(true);
    return 0;
}
