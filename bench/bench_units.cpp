// 200 units on a furnished 64 x 64 floor, stepped as the firm's full mode
// steps them: each walks to a random free cell, pauses there for a second
// or two and then sits a game minute (the seated wait) before it sets out
// again. One iteration is one tick of all 200 at 33 ms of game time. Goal
// (Release): a tick of all 200 in under 0.4 ms, a fifth of the 2 ms tick of
// a frame regulator at rate 500, so 2,500 ticks a second or more;
// `path_searches_per_tick` is how many grid searches the walks asked for;
// `heap_blocks_per_tick` (the tracked heap) and `allocs_per_tick` (the
// whole process) 0 after the warm-up. `BM_CustomersTick` is 200 customers
// in parties of four on their meal visit at the tables of a French
// restaurant of the sample set, seated at the start, beside harness staff
// who take their orders and serve their dishes now and then but never their
// bills: they sit waiting, eating and chatting (talk, toasts, pastimes,
// complaints). Same goal. `BM_ContestHallTick` is a contest hall with
// three teams of two contestants on the move while the contest's
// presentation runs: 0 heap blocks and allocations a tick.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/path_finder.h"
#include "game/interior/place.h"
#include "game/contest/cook_contest.h"
#include "game/res/unit_constants.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/clock.h"
#include "bench/bench_support.h"
#include "engine/base/game_set.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/flow/game.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/units/customer_tasks.h"
#include "game/units/unit_classes.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i32 kSide = 64;
constexpr i32 kUnits = 200;
constexpr u32 kTickMs = 33;
constexpr float kWalkSpeed = 64;
constexpr i32 kWarmUpTicks = 10000;
// A pause of 30 to 60 ticks, then a seated minute.
constexpr i32 kPauseMin = 30, kPauseMax = 60;
constexpr i16 kSitMinutes = 1;
constexpr float kMinutesPerTick = 0.05f;

// Walls around rooms of tables: 2 x 2 blocks in rows with aisles.
void furnish(Floor& floor) {
    floor.init_plain(kSide, kSide, nullptr, 0, Floor::LAYOUT_FRAME, nullptr);
    floor.set_cells(20, 1, 20, 40, Floor::WALL_CAN_SHARE);
    floor.set_cells(20, 18, 20, 21, Floor::DOOR_FRAME);
    floor.set_cells(1, 40, 40, 40, Floor::WALL_CAN_SHARE);
    floor.set_cells(8, 40, 11, 40, Floor::DOOR_FRAME);
    for (i32 y = 4; y + 2 < kSide - 1; y += 6)
        for (i32 x = 24; x + 3 < kSide - 1; x += 7) floor.set_cells(x, y, x + 1, y + 1, Floor::BLOCKED_ITEM);
    for (i32 y = 4; y < 36; y += 8) floor.set_cells(2, y, 14, y, Floor::BLOCKED_ITEM);
}

struct Walker {
    Unit* unit;
    i32 pause;  // ticks left before the next order, -1 walking or sitting
    bool sat;
};

void next_order(Floor& floor, Walker& w) {
    if (!w.sat) {
        w.sat = true;
        w.unit->issue_order(UnitOrder::set(ORDER_SIT_WAIT, 0, 0, 0, kSitMinutes));
        return;
    }
    w.sat = false;
    // Up from the seated wait (no chair: it stands where it sat), then off.
    w.unit->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
    i32 x, y;
    if (floor.find_random_free_cell(&x, &y, -1)) w.unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
}

void tick_all(Floor& floor, std::vector<Walker>& walkers) {
    plat::advance_virtual_clock(kTickMs);
    game_clock.minute += kMinutesPerTick;
    if (game_clock.minute >= GAME_CLOCK_DAY_MINUTES) game_clock.minute -= GAME_CLOCK_DAY_MINUTES;
    for (i32 i = i32(walkers.size()) - 1; i >= 0; --i) {
        Walker& w = walkers[size_t(i)];
        w.unit->process();
        const bool idle = w.unit->order.id == ORDER_STOP || w.unit->order.id == ORDER_SIT_IDLE;
        if (!idle) continue;
        if (w.pause < 0) w.pause = kPauseMin + misc.random(kPauseMax - kPauseMin);
        if (w.pause-- == 0) {
            w.pause = -1;
            next_order(floor, w);
        }
    }
}

void BM_UnitsTick(benchmark::State& state) {
    plat::use_virtual_clock(true);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    sys.game_mode = 3;
    unit_constants.walk_mult_city = kWalkSpeed;
    unit_constants.walk_mult_other = kWalkSpeed;
    misc.set_random_seed(21);
    path_finder.init();
    Floor* floor = mem_new<Floor>();
    furnish(*floor);
    floor->kind = Floor::KIND_FLOOR;
    floor_array.add(floor);
    std::vector<Walker> walkers;
    for (i32 i = 0; i < kUnits; ++i) {
        i32 x, y;
        if (!floor->find_random_free_cell(&x, &y, -1)) break;
        const i16 id = floor->add_unit(i % 2 ? UNIT_CUSTOMER : UNIT_SERVER, x, y, nullptr, 0, 0, 0);
        Unit* unit = unit_array.get(id);
        // The idle visit: the customer follows the bench's orders only.
        if (unit->as_customer()) unit->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        walkers.push_back({unit, misc.random(kPauseMax), true});
    }
    for (i32 i = 0; i < kWarmUpTicks; ++i) tick_all(*floor, walkers);
    u64 blocks = 0;
    unsigned long allocs = 0;
    unit_array.path_searches = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        tick_all(*floor, walkers);
        allocs += heap.made();
        blocks += mem.blocks_made() - before;
    }
    const double ticks = double(state.iterations());
    state.SetItemsProcessed(i64(ticks));
    state.counters["units"] = double(walkers.size());
    i32 walking = 0, seated = 0;
    for (const Walker& w : walkers) {
        walking += w.unit->order.id == ORDER_MOVE;
        seated += w.unit->order.id == ORDER_SIT_WAIT || w.unit->order.id == ORDER_SIT_IDLE;
    }
    state.counters["walking_at_end"] = walking;
    state.counters["seated_at_end"] = seated;
    state.counters["path_searches_per_tick"] = double(unit_array.path_searches) / ticks;
    state.counters["heap_blocks_per_tick"] = double(blocks) / ticks;
    state.counters["allocs_per_tick"] = double(allocs) / ticks;
    unit_array.clear();
    floor_array.deinit();
    path_finder.deinit();
    plat::use_virtual_clock(false);
}
BENCHMARK(BM_UnitsTick)->Unit(benchmark::kMicrosecond);

// ---- customers on their visit ----------------------------------------------------------------

constexpr i32 kCustomers = 200, kParty = 4;
constexpr i32 kTableStep = 6;
constexpr i32 kCustomerWarmUp = 3000;
constexpr float kLunchTime = 12 * 60;
// The harness staff take an order with this chance a tick (in 1/1000) and
// serve a dish with this one; the bill is never taken, so the party stays.
constexpr i32 kTakeOrder = 10, kServe = 4, kPerMille = 1000;
constexpr float kLongBudget = 1000;
// Guests who can pay for anything and take any dish: nobody leaves for want
// of something to order.
constexpr i16 kSpending = 1000;

bool game_started = false;

bool start_game() {
    if (game_started) return true;
    if (!start_bench_world("bench_units", false, kLunchTime)) return false;
    game_started = true;
    return true;
}

// An open French restaurant with 50 tables for four and every French
// recipe on its menu.
Firm* build_restaurant() {
    const i16 city = i16(city_array.add_city(64, 64, 1, nullptr));
    const i16 record = i16(building_res.find_by_name("FRENCH34"));
    FirmSettings s;
    s.group_id = 1;
    s.firm_type = u8(building_res.get(record)->firm_type);
    s.cuisine_class = u8(recipe_res.find_cuisine_class("FR"));
    s.name = "Bench";
    const i32 id = occupier_array.add_firm(city, 1024, 1024, 0, 0, record, s);
    Firm* firm = occupier_array.get_occupier(id)->as_firm();
    Floor* floor = firm->get_floor(firm->get_main_floor_index());
    const i32 set = item_set_res.find_set("TABLE4");
    i32 chairs = 0;
    for (i32 y = 3; y + 5 < floor->height && chairs < kCustomers; y += kTableStep)
        for (i32 x = 3; x + 5 < floor->width && chairs < kCustomers; x += kTableStep)
            if (floor->add_item_set(set, 0, x, y, false, true)) chairs += kParty;
    for (i32 r = 1; r <= recipe_res.count; ++r) {
        const RecipeInfo* info = recipe_res.get_recipe(r);
        if (!info || !info->find_cuisine_class(s.cuisine_class)) continue;
        const i16 company = i16(recipe_array.add(r, true, 0));
        firm->get_food_menu()->set_dish(company, recipe_array.get(company)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    firm->open_state = FIRM_OPEN;
    return firm;
}

// A party of four at each table, seated and waiting to order.
void seat_parties(Firm& firm, std::vector<UnitCustomer*>& customers) {
    Floor* floor = firm.get_floor(firm.get_main_floor_index());
    for (i32 i = 1; i <= floor->all_items.count && i32(customers.size()) < kCustomers; ++i) {
        Item* item = floor->get_item(i);
        ItemDiningTable* table = item ? item->as_dining_table() : nullptr;
        if (!table || table->count_chairs() != kParty) continue;
        auto* group = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
        for (i32 c = 1; c <= kParty; ++c) {
            ItemDiningChair* chair = table->get_chair(c);
            Visitor* v = visitor_array.get(visitor_array.add(firm.city));
            v->customer_kind = CUSTOMER_LOCAL;
            v->customer_class = 4;
            v->price_expectation = kSpending;
            v->group = group;
            v->in_group = 1;
            v->is_follower = c > 1;
            group->members[group->member_count++] = {u8(c > 1 ? ROLE_FRIEND : ROLE_LEADER), i32(v->id)};
            i32 x = chair->x1, y = chair->y1;
            floor->find_free_cell(x, y, &x, &y, -1, 10, true);
            const i16 id = floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
            UnitCustomer* customer = unit_array.get(id)->as_customer();
            v->unit_id = id;
            customer->target_items[UnitCustomer::kSeatItem] = chair->id;
            chair->customer = id;
            customer_item_use(*customer, chair->id, true, -1);
            for (float& b : customer->budgets) b = kLongBudget;
            // Seated already, waiting for the captain: the walk to the
            // chairs is the other benchmark's.
            customer->flags = u8((customer->flags | Unit::FLAG_SEATED) & ~Unit::FLAG_STANDING);
            customer->seat_kind = Unit::SEAT_FRONT;
            customer->order = UnitOrder::set(ORDER_SIT_IDLE, 0, 0, 0, 0);
            customer->set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
            customer->start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
            customer->task.state = MEAL_WAIT_ORDER;
            customer->seated_stamp = game_clock.minute;
            customers.push_back(customer);
        }
    }
}

void tick_customers(std::vector<UnitCustomer*>& customers) {
    plat::advance_virtual_clock(kTickMs);
    game_clock.minute += kMinutesPerTick;
    if (game_clock.minute >= GAME_CLOCK_DAY_MINUTES) game_clock.minute -= GAME_CLOCK_DAY_MINUTES;
    for (UnitCustomer* c : customers) {
        if (c->is_removed()) continue;
        c->process();
        if (c->task.id != UNIT_CUSTOMER_TASK_HAVE_MEAL || !c->is_free_for_task()) continue;
        if (c->task.state == MEAL_WAIT_ORDER && misc.random(kPerMille) < kTakeOrder) {
            c->task.param = MEAL_PARAM_STAFF_DONE;
            c->task_advance(1);
        } else if (c->task.state == MEAL_WAIT_FOOD && misc.random(kPerMille) < kServe) {
            if (FoodOrder* o = c->get_current_food_order()) o->state = ORDER_SERVED;
        }
    }
}

void BM_CustomersTick(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    plat::use_virtual_clock(true);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    sys.game_mode = 3;
    unit_constants.min_quality_per_price = 0;
    unit_constants.min_quality_per_price_b = 0;
    Firm* firm = build_restaurant();
    std::vector<UnitCustomer*> customers;
    seat_parties(*firm, customers);
    if (i32(customers.size()) != kCustomers) {
        state.SkipWithError("the restaurant has no chair for every customer");
        return;
    }
    for (i32 i = 0; i < kCustomerWarmUp; ++i) tick_customers(customers);
    u64 blocks = 0;
    unsigned long allocs = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        tick_customers(customers);
        allocs += heap.made();
        blocks += mem.blocks_made() - before;
    }
    const double ticks = double(state.iterations());
    state.SetItemsProcessed(i64(ticks));
    i32 seated = 0, waiting = 0, eating = 0, chatting = 0, left = 0;
    for (const UnitCustomer* c : customers) {
        left += c->is_removed();
        seated += c->is_seated() && !c->is_removed();
        waiting +=
            c->task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL &&
            (c->task.state == MEAL_WAIT_ORDER || c->task.state == MEAL_WAIT_FOOD || c->task.state == MEAL_WAIT_BILL);
        eating += c->task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL && c->task.state == MEAL_EAT;
        chatting += c->task.id == UNIT_CUSTOMER_TASK_SIT_TALK;
    }
    state.counters["customers"] = double(customers.size());
    state.counters["seated_at_end"] = seated;
    state.counters["waiting_at_end"] = waiting;
    state.counters["eating_at_end"] = eating;
    state.counters["chatting_at_end"] = chatting;
    state.counters["left_at_end"] = left;
    state.counters["heap_blocks_per_tick"] = double(blocks) / ticks;
    state.counters["allocs_per_tick"] = double(allocs) / ticks;
    plat::use_virtual_clock(false);
}
BENCHMARK(BM_CustomersTick)->Unit(benchmark::kMicrosecond);

void finish() {
    if (!game_started) return;
    unit_array.clear();
    stop_bench_world(false);
}

}  // namespace

int main(int argc, char** argv) { return run_business_benchmarks(argc, argv, &finish); }

// ---- the contest hall ---------------------------------------------------------------------------

namespace {

// Three teams of two on a 60 x 60 hall: the player's two walk between their
// cooking and finishing places, the two computer teams' four between their
// start and cooking places (commanded anew each time they wait), while the
// presentation runs its slow orbit each tick. Same goal: 0 heap blocks and
// allocations a tick after the warm-up.
constexpr i32 kHallSide = 60, kHallWarmUp = 2000;
const char kHall[] =
    "[Team]\r\n<comp_active_area>30,5,45,15\r\n"
    "<competitor>a,X,50,60\r\n<comp_pos>50,8,w,34,10,s\r\n<competitor>b,X,50,60\r\n<comp_pos>50,10,w,38,10,s\r\n"
    "[Team]\r\n<comp_active_area>30,45,45,55\r\n"
    "<competitor>c,X,50,60\r\n<comp_pos>50,48,w,34,50,n\r\n<competitor>d,X,50,60\r\n<comp_pos>50,50,w,38,50,n\r\n"
    "<active_area>30,25,45,35\r\n<max_team_size>2\r\n"
    "<player_pos>5,28,e,34,30,e\r\n<finish_pos>20,20,s,20,40,n\r\n"
    "<player_pos>5,32,e,38,30,e\r\n<finish_pos>24,20,s,24,40,n\r\n";

void command_hall(Place& place, CookContest& contest, std::vector<UnitPlayer*>& cooks, std::vector<i32>& leg) {
    for (size_t i = 0; i < cooks.size(); ++i) {
        UnitPlayer* p = cooks[i];
        if (p->task.state != UnitPlayer::CONT_WAIT || p->next_state) continue;
        const bool own = p->team == UnitPlayer::kNoTeam;
        leg[i] = (leg[i] + 1) % 2;
        if (own) {
            p->next_state = leg[i] ? UnitPlayer::CONT_WIN : UnitPlayer::CONT_STAND;
        } else if (leg[i]) {
            p->next_state = UnitPlayer::CONT_STAND;
        } else {
            // Back to the start: a plain walk, then the contest's command again.
            const ContestCompetitor& c = contest.definition->teams[p->team].competitors[p->slot];
            p->issue_order(UnitOrder::set(ORDER_MOVE, 0, c.start_pos.x, c.start_pos.y, 0));
        }
    }
    (void)place;
}

void BM_ContestHallTick(benchmark::State& state) {
    plat::use_virtual_clock(true);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    sys.game_mode = 4;
    unit_constants.walk_mult_city = kWalkSpeed;
    unit_constants.walk_mult_other = kWalkSpeed;
    misc.set_random_seed(23);
    path_finder.init();
    const i8 saved_areas = Place::max_area;
    Place::max_area = 0;
    Place* place = mem_new<Place>();
    floor_array.add(place);
    place->init(1, kHallSide, kHallSide);
    CookContest& contest = *place->contest;
    contest.set_definition("HALL.TXT");
    contest.definition = mem_new<ContestDef>();
    const char* failure = nullptr;
    if (!contest.definition->parse(kHall, i32(sizeof kHall - 1), &failure)) {
        state.SkipWithError(failure);
        return;
    }
    std::vector<UnitPlayer*> cooks;
    const auto add = [&](i16 team, i16 slot, const ContestPos& at) {
        const i16 id = place->add_unit(UNIT_PLAYER, at.x, at.y, nullptr, 0, 0, 0);
        UnitPlayer* p = unit_array.get(id) ? unit_array.get(id)->as_player() : nullptr;
        if (!p) return;
        p->team = team;
        p->slot = slot;
        if (team == UnitPlayer::kNoTeam) p->represented_unit = id;
        p->start_task(UnitPlayer::TASK_COOK_CONT, 0);
        cooks.push_back(p);
    };
    for (i16 m = 1; m <= 2; ++m) add(UnitPlayer::kNoTeam, m, contest.definition->get_slot(m)->start_pos);
    for (i16 t = 0; t < 2; ++t)
        for (i16 c = 0; c < 2; ++c) add(t, c, contest.definition->teams[t].competitors[c].start_pos);
    std::vector<i32> leg(cooks.size(), 0);
    contest.run_step = 4;
    const auto tick = [&] {
        plat::advance_virtual_clock(kTickMs);
        command_hall(*place, contest, cooks, leg);
        contest.process();
        for (UnitPlayer* p : cooks) p->process();
    };
    for (i32 i = 0; i < kHallWarmUp; ++i) tick();
    u64 blocks = 0;
    unsigned long allocs = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        tick();
        allocs += heap.made();
        blocks += mem.blocks_made() - before;
    }
    const double ticks = double(state.iterations());
    state.SetItemsProcessed(i64(ticks));
    state.counters["contestants"] = double(cooks.size());
    i32 walking = 0;
    for (const UnitPlayer* p : cooks) walking += p->order.id == ORDER_MOVE;
    state.counters["walking_at_end"] = walking;
    state.counters["heap_blocks_per_tick"] = double(blocks) / ticks;
    state.counters["allocs_per_tick"] = double(allocs) / ticks;
    unit_array.clear();
    floor_array.deinit();
    Place::max_area = saved_areas;
    path_finder.deinit();
    plat::use_virtual_clock(false);
}
BENCHMARK(BM_ContestHallTick)->Unit(benchmark::kMicrosecond);

}  // namespace
