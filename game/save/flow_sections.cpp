// The sections of a saved game that hold the game object and the records of
// the game's rules: the clock, the application's speed and random seeds, the
// economy index, the message tick, the event registry, the 2400-byte game
// record with its goal lists, the messages, the popularity ranking, the
// mystery items and the random customers. Every fixed record is moved
// through its field table (flow_tables.h), so that its writer and its reader
// cannot differ.
// A load checks what later code would trust: counts against the room they
// describe, rows against their tables, ids against their slots.
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/app/sys.h"
#include "engine/base/dyn_array.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/state/economy_index.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/mysterious_item.h"
#include "game/state/opinion_array.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
#include "game/city/visitor.h"
#include "game/save/flow_tables.h"
#include "game/save/save_io.h"
#include "game/save/save_slots.h"
#include "game/save/save_sections.h"
#include "game/tutorial/tips.h"

using save_io::get;
using save_io::get_i16;
using save_io::get_i32;
using save_io::get_u8;
using save_io::put;
using save_io::put_i16;
using save_io::put_i32;
using save_io::put_u8;

using namespace flow_tables;

namespace {

// ---- game clock -------------------------------------------------------------

u32 calendar_seconds() { return u32(std::time(nullptr)); }

// ---- speed state -------------------------------------------------------------------

// Paused, and the four speeds of the control bar.
constexpr i16 kGameSpeeds[] = {0, 1, 2, 4, 12};

bool is_game_speed(i16 speed) {
    for (i16 s : kGameSpeeds)
        if (s == speed) return true;
    return false;
}

// ---- the game record ----------------------------------------------------------

// The two script slots (778-785) are references that only the running
// program reads: they are written 0 by the layout, and a load sets them to
// null whatever the file holds. They carry the visitor step's two times of
// day instead, the last firm-driven run and the last departure pass, which
// no section has room for: without them a loaded game sends its next guests
// and pedestrians at other times than the game that was saved. A value that
// is no time of the day (a file whose slots hold references) is "not run
// yet", as in a new game.
float saved_time_of_day(float t) {
    // A heap reference read as a number is a tiny subnormal one.
    const bool number = std::fpclassify(t) == FP_ZERO || std::fpclassify(t) == FP_NORMAL;
    return number && t >= 0.0f && t < float(GAME_CLOCK_DAY_MINUTES) ? t : -1.0f;
}

bool save_goals(File& file, EndCond* goals, i8 count) {
    if (!goals) return true;
    u8 b[GAME_MAX_GOALS * kGoalBytes] = {};
    const i32 n = count < 0 ? 0 : count;
    for (i32 i = 0; i < n; ++i) to_image(kGoal, &goals[i], b + i * kGoalBytes);
    return put(file, b, n * kGoalBytes);
}

bool load_goals(File& file, EndCond** goals, i8 count) {
    if (count < 0) return false;
    u8 b[GAME_MAX_GOALS * kGoalBytes] = {};
    if (!get(file, b, count * kGoalBytes)) return false;
    *goals = static_cast<EndCond*>(MEM_ALLOC_ZERO(count > 0 ? count * kGoalBytes : 1));
    for (i32 i = 0; i < count; ++i) {
        (*goals)[i].clear();
        from_image(kGoal, b + i * kGoalBytes, &(*goals)[i]);
    }
    return true;
}

// ---- messages -------------------------------------------------------------------

// A message text longer than any the tables make is a damaged file.
constexpr i32 kMaxMessageText = 4096;

// ---- popularity ranking ---------------------------------------------------------

bool save_rank_list(File& file, const i16* list, i16 count) {
    if (!list) return true;
    const i32 n = count < 0 ? 0 : count;
    if (!put_i32(file, n * kRankEntryBytes)) return false;
    u8* b = static_cast<u8*>(MEM_ALLOC_ZERO(n * kRankEntryBytes + 1));
    for (i32 i = 0; i < n; ++i) to_image(kRankEntry, list + i, b + kRankEntryBytes * i);
    const bool ok = put(file, b, n * kRankEntryBytes);
    MEM_DEL(b);
    return ok;
}

// The list's stored length must be its count of 16-bit ids.
bool load_rank_list(File& file, i16** list, i16 count) {
    i32 bytes = 0;
    if (count < 0 || !get_i32(file, &bytes) || bytes != i32(count) * kRankEntryBytes) return false;
    u8* b = static_cast<u8*>(MEM_ALLOC_ZERO(bytes + 1));
    const bool ok = get(file, b, bytes);
    if (ok) {
        *list = static_cast<i16*>(MEM_ALLOC_ZERO(bytes + 2));
        for (i32 i = 0; i < count; ++i) from_image(kRankEntry, b + kRankEntryBytes * i, *list + i);
    }
    MEM_DEL(b);
    return ok;
}

// ---- random customers -----------------------------------------------------------

Encounter* encounter_at(const DynArray& list, i32 n) { return *static_cast<Encounter**>(list.get(n)); }

void free_encounter(Encounter* e) {
    for (i32 i = e->ingredient_lines.count; i >= 1; --i)
        MEM_DEL(*static_cast<EncounterIngredient**>(e->ingredient_lines.get(i)));
    mem_delete(e);
}

}  // namespace

// ---- game clock ---------------------------------------------------------------------

// Each save adds the real time played since the last save (or load) once.
bool save_game_clock(File& file) {
    const u32 now = calendar_seconds();
    game_clock.played_seconds += now - game_clock.play_start;
    game_clock.play_start = now;
    return save_block<kClockBytes>(file, kClock, &game_clock);
}

bool load_game_clock(File& file) {
    if (!load_block<kClockBytes>(file, kClock, &game_clock)) return false;
    game_clock.play_start = calendar_seconds();
    // A minute outside the day (or no number at all) is a damaged file: the
    // clock's users turn it into whole minutes and day indices. The date's
    // parts and the rolling slots are looked up and stepped in their ranges
    // (0 where a clock was never started).
    const GameClockRecord& c = game_clock;
    auto within = [](i32 v, i32 low, i32 high) { return v >= low && v <= high; };
    return game_clock.minute >= 0.0f && game_clock.minute < float(GAME_CLOCK_DAY_MINUTES) && c.day >= 0 &&
           within(c.month, 0, 12) && within(c.month_day, 0, 31) && within(c.weekday, 0, 6) &&
           within(c.day_slot, 0, 29) && within(c.month_slot30, 0, 29) && within(c.year_slot30, 0, 29) &&
           within(c.year_slot, 0, 9) && within(c.month_slot6, 0, 5) && within(c.month_slot, 0, 11);
}

// ---- speed state and random seeds --------------------------------------------------

bool save_sys_state(File& file) {
    const SysState s{sys.speed,
                     sys.paused_speed,
                     sys.remembered_speed,
                     i32(sys.draw_base),
                     i32(sys.paused_draw_base),
                     sys.running,
                     i32(sys.game_time_ms),
                     misc.get_random_seed(),
                     entry_misc.get_random_seed()};
    return save_block<kSysStateBytes>(file, kSysState, &s);
}

// A clock mark counts from the saved game-time counter: a running clock goes
// on from where it stood, a stopped one (mark 0) stays stopped.
bool load_sys_state(File& file) {
    SysState s{};
    if (!load_block<kSysStateBytes>(file, kSysState, &s)) return false;
    // The clock steps by the speed each tick: only the speeds the game offers.
    if (!is_game_speed(s.speed) || !is_game_speed(s.paused_speed) || !is_game_speed(s.remembered_speed) ||
        s.running > 1)
        return false;
    sys.speed = s.speed;
    sys.paused_speed = s.paused_speed;
    sys.remembered_speed = s.remembered_speed;
    sys.running = s.running;
    sys.game_time_ms = u32(s.counter);
    sys.draw_base = s.mark != 0 ? u32(s.counter) : 0;
    sys.paused_draw_base = s.paused_mark != 0 ? u32(s.counter) : 0;
    misc.set_random_seed(s.seed);
    entry_misc.set_random_seed(s.second_seed);
    return true;
}

// ---- economy index, message tick ---------------------------------------------------

bool save_economy_index(File& file) { return save_block<kEconomyBytes>(file, kEconomy, &economy_index); }

bool load_economy_index(File& file) {
    if (!load_block<kEconomyBytes>(file, kEconomy, &economy_index)) return false;
    // A rate that is no number refuses the section; one far outside the
    // band is held at its edge.
    if (!std::isfinite(economy_index.rate)) return false;
    economy_index.keep_in_band();
    return true;
}

bool save_message_tick(File& file) { return save_block<kMessageTickBytes>(file, kMessageTick, &message_tick); }

bool load_message_tick(File& file) { return load_block<kMessageTickBytes>(file, kMessageTick, &message_tick); }

// ---- event registry ------------------------------------------------------------------

// Only the message entries go with the game; a unit's entry is written as a
// presence byte 0 and nothing more.
bool save_event_registry(File& file) {
    const i32 n = event_registry.count();
    if (!put_u8(file, event_registry.active) || !put_i16(file, i16(n))) return false;
    for (i32 i = 1; i <= n; ++i) {
        EventRecord* e = event_registry.get(i);
        const bool kept = e->unit_id == 0;
        if (!put_u8(file, kept ? 1 : 0)) return false;
        if (kept && !save_block<kEventBytes>(file, kEvent, e)) return false;
    }
    return true;
}

bool load_event_registry(File& file) {
    u8 active = 0;
    i16 n = 0;
    if (!get_u8(file, &active)) return false;
    event_registry.active = active;
    for (i32 i = event_registry.records.count; i >= 1; --i)
        MEM_DEL(*static_cast<EventRecord**>(event_registry.records.get(i)));
    event_registry.records.release();
    event_registry.records.init(sizeof(EventRecord*), EventRegistry::kGrowStep, 0);
    if (!get_i16(file, &n) || n < 0) return false;
    for (i32 i = 0; i < n; ++i) {
        u8 present = 0;
        if (!get_u8(file, &present)) return false;
        if (!present) continue;
        EventRecord read{};
        if (!load_block<kEventBytes>(file, kEvent, &read)) return false;
        auto* e = static_cast<EventRecord*>(MEM_ALLOC_ZERO(sizeof(EventRecord)));
        *e = read;
        event_registry.records.append(&e);
    }
    return true;
}

// ---- game record -----------------------------------------------------------------------

bool save_game_record(File& file) {
    u8 b[kGameBytes];
    to_image(kGame, &game, b);
    const VisitorTimes times{visitor_array.last_firm_run, visitor_array.last_departure};
    to_image(kVisitorTimes, &times, b + kScriptSlotsAt);
    return put(file, b, kGameBytes) && save_goals(file, game.win_goals, game.win_goal_count) &&
           save_goals(file, game.bonus_goals, game.bonus_goal_count);
}

// The program flags and busy fields are not taken from the file; the script
// is compiled again from its name when the game runs it.
bool load_game_record(File& file) {
    u8 b[kGameBytes];
    if (!get(file, b, kGameBytes)) return false;
    game.free_end_conds();
    game.release_script();
    const u32 present = from_image(kGame, b, &game);
    const bool has_win = present & kHasWinGoals, has_bonus = present & kHasBonusGoals;
    VisitorTimes times{};
    from_image(kVisitorTimes, b + kScriptSlotsAt, &times);
    visitor_array.last_firm_run = saved_time_of_day(times.firm_run);
    visitor_array.last_departure = saved_time_of_day(times.departure);
    game.win_goals = game.bonus_goals = nullptr;
    const i8 win_count = game.win_goal_count, bonus_count = game.bonus_goal_count;
    if (!has_win) game.win_goal_count = 0;
    if (!has_bonus) game.bonus_goal_count = 0;
    if (has_win && !load_goals(file, &game.win_goals, win_count)) {
        game.win_goal_count = game.bonus_goal_count = 0;
        return false;
    }
    if (has_bonus && !load_goals(file, &game.bonus_goals, bonus_count)) {
        game.bonus_goal_count = 0;
        return false;
    }
    game.compiled_script = nullptr;
    game.script_dialog_texts = nullptr;
    game.script_name[GAME_SCRIPT_NAME_LEN] = 0;
    for (TileGameSlot& s : game.tile_games) s.board_name_end = s.saved_board_name_end = 0;
    return true;
}

// ---- messages ----------------------------------------------------------------------------

bool save_messages(File& file) {
    return save_io::write_slots<MessageRecord>(file, message_array.records, 2, [&](MessageRecord* m) {
        if (!save_block<kMessageBytes>(file, kMessage, m)) return false;
        if (!m->text) return true;
        const i32 n = i32(std::strlen(m->text)) + 1;
        return put_i32(file, n) && put(file, m->text, n);
    });
}

// Each message is posted again, which gives it its slot as id, and then
// takes back the times it was first posted at. A text always ends in a zero,
// whatever the file holds.
bool load_messages(File& file) {
    message_array.clear();
    return save_io::read_slots(file, message_array.records, 2, [&](i32 slot) {
        MessageRecord s{};
        u32 present = 0;
        if (!load_block<kMessageBytes>(file, kMessage, &s, &present)) return false;
        const bool has_text = present & kHasMessageText;
        char* text = nullptr;
        if (has_text) {
            i32 n = 0;
            if (!get_i32(file, &n) || n < 1 || n > kMaxMessageText) return false;
            text = static_cast<char*>(MEM_ALLOC_ZERO(n + 1));
            if (!get(file, text, n)) {
                MEM_DEL(text);
                return false;
            }
        }
        const i32 id = message_array.add(s.kind, text, s.firm);
        if (text) MEM_DEL(text);
        if (id != slot) return false;
        MessageRecord* m = message_array.get(id);
        m->posted_ms = s.posted_ms;
        m->posted_day = s.posted_day;
        m->posted_minute = s.posted_minute;
        return true;
    });
}

// ---- opinions and tips ------------------------------------------------------------------

bool save_opinions(File& file) {
    return save_io::write_slots<Opinion>(file, opinion_array.records, 2, [&](const Opinion* o) {
        if (!save_block<kOpinionBytes>(file, kOpinion, o)) return false;
        if (!o->text) return true;
        const i32 n = i32(std::strlen(o->text));
        return put_i16(file, i16(n)) && put(file, o->text, n);
    });
}

// A record must name a loaded rule and one of its conditions, and land in
// its own slot; its text, of any stored length, always ends in a zero.
bool load_opinions(File& file) {
    opinion_array.deinit();
    return save_io::read_slots(file, opinion_array.records, 2, [&](i32 slot) {
        Opinion read{};
        u32 present = 0;
        if (!load_block<kOpinionBytes>(file, kOpinion, &read, &present)) return false;
        auto* o = static_cast<Opinion*>(MEM_ALLOC_ZERO(sizeof(Opinion)));
        *o = read;
        const OpinionInfo* rule = o->get_rule();
        bool sound = rule && o->condition >= 0 && o->condition <= rule->condition_count && o->index == u16(slot);
        if (sound && (present & kHasOpinionText)) {
            i16 stored = 0;
            sound = get_i16(file, &stored);
            if (sound) {
                const i32 n = u16(stored);
                o->text = static_cast<char*>(MEM_ALLOC_ZERO(n + 1));
                sound = get(file, o->text, n);
            }
        }
        if (!sound || !opinion_array.add_loaded(o, slot)) {
            if (o->text) MEM_DEL(o->text);
            MEM_DEL(o);
            return false;
        }
        return true;
    });
}

// The tips handed out: each slot's empty flag and, when filled, its 9 bytes
// (id, tip, read flag, time), then the free list.
bool save_tips(File& file) {
    return save_io::write_slots<TipRecord>(file, tips_array.list, 2,
                                           [&](const TipRecord* t) { return save_block<kTipBytes>(file, kTip, t); });
}

// A record must land in its own slot.
bool load_tips(File& file) {
    tips_array.clear();
    // The free list is read after the empty slots are given back.
    const bool ok = save_io::read_slot_records(file, tips_array.list, 2, [&](i32 slot) {
        TipRecord read{};
        if (!load_block<kTipBytes>(file, kTip, &read) || read.id != slot) return false;
        auto* t = static_cast<TipRecord*>(MEM_ALLOC(sizeof(TipRecord)));
        *t = read;
        if (tips_array.add_loaded(t, slot)) return true;
        MEM_DEL(t);
        return false;
    });
    if (!ok) return false;
    for (i32 slot = tips_array.list.count; slot >= 1; --slot)
        if (!tips_array.get(slot)) tips_array.list.remove(slot);
    // The time of the last check is not saved: without it a loaded game
    // would hand out a tip at once.
    tips_array.resume_after_load();
    return tips_array.list.read_free_list(file);
}

// ---- popularity ranking ----------------------------------------------------------------

bool save_pop_rank(File& file) {
    return save_block<kPopRankBytes>(file, kPopRank, &pop_rank) &&
           save_rank_list(file, pop_rank.chefs, pop_rank.chef_count) &&
           save_rank_list(file, pop_rank.recipes, pop_rank.recipe_count);
}

bool load_pop_rank(File& file) {
    PopRank read;
    u32 present = 0;
    if (!load_block<kPopRankBytes>(file, kPopRank, &read, &present)) return false;
    pop_rank.free();
    pop_rank.chefs_unsorted = read.chefs_unsorted;
    pop_rank.recipes_unsorted = read.recipes_unsorted;
    if ((present & kHasChefs) && !load_rank_list(file, &pop_rank.chefs, read.chef_count)) return false;
    if (pop_rank.chefs) pop_rank.chef_count = read.chef_count;
    if ((present & kHasRecipes) && !load_rank_list(file, &pop_rank.recipes, read.recipe_count)) return false;
    if (pop_rank.recipes) pop_rank.recipe_count = read.recipe_count;
    return true;
}

// ---- mystery items ------------------------------------------------------------------------

bool save_mysterious_items(File& file) {
    const i32 n = mysterious_item_array.size();
    if (!put_i16(file, i16(n))) return false;
    for (i32 i = 1; i <= n; ++i) {
        if (!save_block<kMysteriousItemBytes>(file, kMysteriousItem, mysterious_item_array.get(i))) return false;
    }
    return true;
}

// A row that the MYSITEM table does not have is a damaged file.
bool load_mysterious_items(File& file) {
    mysterious_item_array.clear();
    i16 n = 0;
    if (!get_i16(file, &n) || n < 0) return false;
    for (i32 i = 0; i < n; ++i) {
        MysteriousItemEntry e{};
        if (!load_block<kMysteriousItemBytes>(file, kMysteriousItem, &e)) return false;
        if (!mysterious_item_res.get_item(e.item)) return false;
        mysterious_item_array.add(e.item, e.count);
    }
    return true;
}

// ---- random customers ------------------------------------------------------------------------

bool save_random_customers(File& file) {
    const RandomCustomerSystem& s = random_customer_system;
    if (!save_block<kScriptTotalsBytes>(file, kScriptTotals, &s) || !s.distribution.write_file(file) ||
        !s.current_list.write_file(file) || !s.earlier_list.write_file(file) || !put_i16(file, i16(s.encounters.count)))
        return false;
    for (i32 n = 1; n <= s.encounters.count; ++n) {
        Encounter* e = encounter_at(s.encounters, n);
        if (!save_block<kEncounterBytes>(file, kEncounter, e) || !e->ingredients.write_file(file) ||
            !put_i16(file, i16(e->ingredient_lines.count)))
            return false;
        // The lines go from the last to the first: a load holds them reversed.
        for (i32 k = e->ingredient_lines.count; k >= 1; --k) {
            const auto* line = *static_cast<EncounterIngredient**>(e->ingredient_lines.get(k));
            if (!save_block<kEncounterLineBytes>(file, kEncounterLine, line)) return false;
        }
    }
    return true;
}

bool load_random_customers(File& file) {
    RandomCustomerSystem& s = random_customer_system;
    s.clear();
    if (!load_block<kScriptTotalsBytes>(file, kScriptTotals, &s)) return false;
    i16 n = 0;
    if (!s.distribution.read_file(file) || !s.current_list.read_file(file) || !s.earlier_list.read_file(file) ||
        !get_i16(file, &n) || n < 0)
        return false;
    for (i32 id = 1; id <= n; ++id) {
        Encounter* e = mem_new<Encounter>();
        if (!load_block<kEncounterBytes>(file, kEncounter, e)) {
            free_encounter(e);
            return false;
        }
        i16 lines = 0;
        bool ok = e->ingredients.read_file(file) && get_i16(file, &lines) && lines >= 0;
        for (i32 k = 0; ok && k < lines; ++k) {
            EncounterIngredient line{};
            ok = load_block<kEncounterLineBytes>(file, kEncounterLine, &line);
            if (!ok) break;
            auto* l = static_cast<EncounterIngredient*>(MEM_ALLOC_ZERO(sizeof(EncounterIngredient)));
            *l = line;
            e->ingredient_lines.append(&l);
        }
        if (!ok || e->id != id) {
            free_encounter(e);
            return false;
        }
        s.encounters.append(&e);
    }
    return true;
}
