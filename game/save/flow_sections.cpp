// The sections of a saved game that hold the game object and the records of
// the game's rules: the clock, the application's speed and random seeds, the
// economy index, the message tick, the event registry, the 2400-byte game
// record with its goal lists, the messages, the popularity ranking, the
// mystery items and the random customers. Every record is moved through one
// field list (RecordImage), so that its writer and its reader cannot differ.
// A load checks what later code would trust: counts against the room they
// describe, rows against their tables, ids against their slots.
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/app/sys.h"
#include "engine/base/dyn_array.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/flow/economy_index.h"
#include "game/flow/event_registry.h"
#include "game/flow/game.h"
#include "game/flow/game_clock.h"
#include "game/flow/messages.h"
#include "game/flow/mysterious_item.h"
#include "game/flow/opinion_array.h"
#include "game/flow/pop_rank.h"
#include "game/flow/random_customer.h"
#include "game/city/visitor.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"

using save_io::get;
using save_io::get_i16;
using save_io::get_i32;
using save_io::get_u8;
using save_io::put;
using save_io::put_i16;
using save_io::put_i32;
using save_io::put_u8;

namespace {

// ---- game clock -------------------------------------------------------------

constexpr i32 kClockBytes = 69;

void clock_fields(RecordImage& r, GameClockRecord& c) {
    c.start_day = r.value(0, c.start_day);
    c.start_year = r.value(4, c.start_year);
    c.day = r.value(8, c.day);
    c.minute = r.value(12, c.minute);
    c.month_day = r.value(16, c.month_day);
    c.month = r.value(20, c.month);
    c.year = r.value(24, c.year);
    c.day_slot = r.value(28, c.day_slot);
    c.month_slot30 = r.value(32, c.month_slot30);
    c.year_slot30 = r.value(36, c.year_slot30);
    c.year_slot = r.value(40, c.year_slot);
    c.month_slot6 = r.value(44, c.month_slot6);
    c.month_slot = r.value(48, c.month_slot);
    c.play_start = r.value(52, c.play_start);
    c.played_seconds = r.value(56, c.played_seconds);
    c.weekday = r.value(60, c.weekday);
    c.years_passed = r.value(64, c.years_passed);
    r.u8_(68, c.skip_enabled);
}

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

constexpr i32 kGameBytes = 2400;
constexpr i32 kGoalBytes = 15;
constexpr i32 kTileSlotBytes = 535;
constexpr i32 kTileSlotsAt = 795;
constexpr i32 kWinGoalsAt = 7, kBonusGoalsAt = 12;

void tile_slot_fields(RecordImage& r, i32 at, TileGameSlot& s) {
    r.bytes(at + 0, s.board_name, 260);
    r.u8_(at + 260, s.board_name_end);
    r.u8_(at + 261, s.defined);
    r.u8_(at + 262, s.started);
    r.u8_(at + 263, s.finished);
    s.result = r.value(at + 264, s.result);
    s.attempts = r.value(at + 268, s.attempts);
    r.u8_(at + 272, s.option);
    r.bytes(at + 273, s.saved_board_name, 260);
    r.u8_(at + 533, s.saved_board_name_end);
    r.u8_(at + 534, s.saved_option);
}

// The record without its program flags (bytes 0-3), its busy fields (791-794)
// and its run-time references (778-785), which describe the running program
// and are neither taken from a file nor worth writing.
void game_fields(RecordImage& r, Game& g, bool* has_win, bool* has_bonus) {
    r.i8_(4, g.game_over);
    r.i16_(5, g.game_event_id);
    r.presence(kWinGoalsAt, g.win_goals != nullptr, has_win);
    r.i8_(11, g.win_goal_count);
    r.presence(kBonusGoalsAt, g.bonus_goals != nullptr, has_bonus);
    r.i8_(16, g.bonus_goal_count);
    r.i32_(17, g.months_allowed);
    r.i32_(21, g.deadline_day);
    r.i32_(25, g.scenario_start_day);
    r.i16_(29, g.retry_count);
    r.i16_(31, g.scenario_number);
    r.i16_(33, g.tutorial_lesson);
    r.i16_(35, g.game_type);
    for (i32 i = 0; i < GAME_REPUTATION_MONTHS; ++i) r.f32_(37 + 4 * i, g.reputation_history[i]);
    r.bytes(517, g.script_name, GAME_SCRIPT_NAME_LEN + 1);
    r.u8_(786, g.script_changed);
    r.f32_(787, g.score);
    for (i32 i = 0; i < GAME_TILE_SLOTS; ++i) tile_slot_fields(r, kTileSlotsAt + kTileSlotBytes * i, g.tile_games[i]);
}

// The two script slots (778-785) are references that only the running
// program reads: they are written 0 by the layout, and a load sets them to
// null whatever the file holds. They carry the visitor step's two times of
// day instead, the last firm-driven run and the last departure pass, which
// no section has room for: without them a loaded game sends its next guests
// and pedestrians at other times than the game that was saved. A value that
// is no time of the day (a file whose slots hold references) is "not run
// yet", as in a new game.
constexpr i32 kFirmRunAt = 778, kDepartureAt = 782;

float saved_time_of_day(const u8* at) {
    // A heap reference read as a number is a tiny subnormal one.
    const float t = get_f32(at);
    const bool number = std::fpclassify(t) == FP_ZERO || std::fpclassify(t) == FP_NORMAL;
    return number && t >= 0.0f && t < float(GAME_CLOCK_DAY_MINUTES) ? t : -1.0f;
}

void goal_fields(RecordImage& r, i32 at, EndCond& e) {
    r.u8_(at + 0, e.row);
    e.target = r.value(at + 1, e.target);
    e.parameter = r.value(at + 5, e.parameter);
    e.bonus = r.value(at + 9, e.bonus);
    e.firm_number = r.value(at + 11, e.firm_number);
}

bool save_goals(File& file, EndCond* goals, i8 count) {
    if (!goals) return true;
    u8 b[GAME_MAX_GOALS * kGoalBytes] = {};
    const i32 n = count < 0 ? 0 : count;
    RecordImage r(b, sizeof b, false);
    for (i32 i = 0; i < n; ++i) goal_fields(r, i * kGoalBytes, goals[i]);
    return put(file, b, n * kGoalBytes);
}

bool load_goals(File& file, EndCond** goals, i8 count) {
    if (count < 0) return false;
    u8 b[GAME_MAX_GOALS * kGoalBytes] = {};
    if (!get(file, b, count * kGoalBytes)) return false;
    *goals = static_cast<EndCond*>(MEM_ALLOC_ZERO(count > 0 ? count * kGoalBytes : 1));
    RecordImage r(b, sizeof b, true);
    for (i32 i = 0; i < count; ++i) {
        (*goals)[i].clear();
        goal_fields(r, i * kGoalBytes, (*goals)[i]);
    }
    return true;
}

// ---- messages -------------------------------------------------------------------

constexpr i32 kMessageBytes = 30;

struct SavedMessage {
    u16 id;
    i32 state;
    u16 kind;
    u16 firm;
    i32 posted_ms, posted_day, posted_minute;
    i16 mark;
};

void message_fields(RecordImage& r, SavedMessage& m, bool has_text, bool* stored_text) {
    r.u16_(0, m.id);
    r.i32_(2, m.state);
    r.u16_(6, m.kind);
    r.u16_(8, m.firm);
    r.i32_(10, m.posted_ms);
    r.i32_(14, m.posted_day);
    r.i32_(18, m.posted_minute);
    r.presence(22, has_text, stored_text);
    r.i16_(26, m.mark);
}

MessageRecord* message_at(const MessageArray& a, i32 slot) {
    return *static_cast<MessageRecord**>(a.records.get(slot));
}

// A message text longer than any the tables make is a damaged file.
constexpr i32 kMaxMessageText = 4096;

// ---- popularity ranking ---------------------------------------------------------

constexpr i32 kPopRankBytes = 15;

bool save_rank_list(File& file, const i16* list, i16 count) {
    if (!list) return true;
    const i32 n = count < 0 ? 0 : count;
    if (!put_i32(file, n * 2)) return false;
    u8* b = static_cast<u8*>(MEM_ALLOC_ZERO(n * 2 + 1));
    for (i32 i = 0; i < n; ++i) put16(b + 2 * i, u16(list[i]));
    const bool ok = put(file, b, n * 2);
    MEM_DEL(b);
    return ok;
}

// The list's stored length must be its count of 16-bit ids.
bool load_rank_list(File& file, i16** list, i16 count) {
    i32 bytes = 0;
    if (count < 0 || !get_i32(file, &bytes) || bytes != i32(count) * 2) return false;
    u8* b = static_cast<u8*>(MEM_ALLOC_ZERO(bytes + 1));
    const bool ok = get(file, b, bytes);
    if (ok) {
        *list = static_cast<i16*>(MEM_ALLOC_ZERO(bytes + 2));
        for (i32 i = 0; i < count; ++i) (*list)[i] = i16(get16(b + 2 * i));
    }
    MEM_DEL(b);
    return ok;
}

// ---- random customers -----------------------------------------------------------

constexpr i32 kEncounterBytes = 37;
constexpr i32 kEncounterLineBytes = 10;

void encounter_fields(RecordImage& r, Encounter& e) {
    r.i16_(0, e.id);
    r.i8_(2, e.kind);
    r.i16_(3, e.script);
    r.u8_(5, e.significance);
    r.i16_(6, e.recipe);
    r.i16_(8, e.recipe_class);
    r.i16_(10, e.recipe_type);
    r.i16_(12, e.recipe_grade);
    r.f32_(14, e.price);
    r.i16_(18, e.supplier);
    r.i16_(20, e.chef_first_name);
    r.i16_(22, e.chef_last_name);
    r.i32_(24, e.salary);
    r.i16_(28, e.ingredient_count);
    r.i16_(30, e.skill);
    r.i16_(32, e.perform_group);
    r.i16_(34, e.furni_supplier);
    r.i8_(36, e.state);
}

void line_fields(RecordImage& r, EncounterIngredient& l) {
    r.i16_(0, l.ingredient);
    r.i16_(2, l.first);
    r.i16_(4, l.second);
    r.f32_(6, l.third);
}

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
    u8 b[kClockBytes] = {};
    RecordImage r(b, kClockBytes, false);
    clock_fields(r, game_clock);
    return put(file, b, kClockBytes);
}

bool load_game_clock(File& file) {
    u8 b[kClockBytes];
    if (!get(file, b, kClockBytes)) return false;
    RecordImage r(b, kClockBytes, true);
    clock_fields(r, game_clock);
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
    return put_i16(file, sys.speed) && put_i16(file, sys.paused_speed) && put_i16(file, sys.remembered_speed) &&
           put_i32(file, i32(sys.draw_base)) && put_i32(file, i32(sys.paused_draw_base)) && put_u8(file, sys.running) &&
           put_i32(file, i32(sys.game_time_ms)) && put_i32(file, misc.get_random_seed()) &&
           put_i32(file, entry_misc.get_random_seed());
}

// A clock mark counts from the saved game-time counter: a running clock goes
// on from where it stood, a stopped one (mark 0) stays stopped.
bool load_sys_state(File& file) {
    i16 speed = 0, paused = 0, remembered = 0;
    i32 mark = 0, paused_mark = 0, counter = 0, seed = 0, second_seed = 0;
    u8 running = 0;
    if (!get_i16(file, &speed) || !get_i16(file, &paused) || !get_i16(file, &remembered) || !get_i32(file, &mark) ||
        !get_i32(file, &paused_mark) || !get_u8(file, &running) || !get_i32(file, &counter) || !get_i32(file, &seed) ||
        !get_i32(file, &second_seed))
        return false;
    // The clock steps by the speed each tick: only the speeds the game offers.
    if (!is_game_speed(speed) || !is_game_speed(paused) || !is_game_speed(remembered) || running > 1) return false;
    sys.speed = speed;
    sys.paused_speed = paused;
    sys.remembered_speed = remembered;
    sys.running = running;
    sys.game_time_ms = u32(counter);
    sys.draw_base = mark != 0 ? u32(counter) : 0;
    sys.paused_draw_base = paused_mark != 0 ? u32(counter) : 0;
    misc.set_random_seed(seed);
    entry_misc.set_random_seed(second_seed);
    return true;
}

// ---- economy index, message tick ---------------------------------------------------

bool save_economy_index(File& file) {
    u8 b[4];
    put_f32(b, economy_index.rate);
    return put(file, b, 4);
}

bool load_economy_index(File& file) {
    u8 b[4];
    if (!get(file, b, 4)) return false;
    economy_index.rate = get_f32(b);
    return true;
}

bool save_message_tick(File& file) {
    u8 b[7] = {message_tick.active};
    std::memcpy(b + 1, message_tick.generate_due, 3);
    std::memcpy(b + 4, message_tick.expire_due, 3);
    return put(file, b, 7);
}

bool load_message_tick(File& file) {
    u8 b[7];
    if (!get(file, b, 7)) return false;
    message_tick.active = b[0];
    std::memcpy(message_tick.generate_due, b + 1, 3);
    std::memcpy(message_tick.expire_due, b + 4, 3);
    return true;
}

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
        if (!kept) continue;
        u8 b[4];
        put16(b, u16(e->message_id));
        put16(b + 2, u16(e->unit_id));
        if (!put(file, b, 4)) return false;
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
        u8 b[4];
        if (!get(file, b, 4)) return false;
        auto* e = static_cast<EventRecord*>(MEM_ALLOC_ZERO(sizeof(EventRecord)));
        e->message_id = i16(get16(b));
        e->unit_id = i16(get16(b + 2));
        event_registry.records.append(&e);
    }
    return true;
}

// ---- game record -----------------------------------------------------------------------

bool save_game_record(File& file) {
    u8 b[kGameBytes] = {};
    RecordImage r(b, kGameBytes, false);
    game_fields(r, game, nullptr, nullptr);
    put_f32(b + kFirmRunAt, visitor_array.last_firm_run);
    put_f32(b + kDepartureAt, visitor_array.last_departure);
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
    bool has_win = false, has_bonus = false;
    RecordImage r(b, kGameBytes, true);
    game_fields(r, game, &has_win, &has_bonus);
    visitor_array.last_firm_run = saved_time_of_day(b + kFirmRunAt);
    visitor_array.last_departure = saved_time_of_day(b + kDepartureAt);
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
    const DynArrayB& slots = message_array.records;
    if (!put_i16(file, i16(slots.count))) return false;
    for (i32 slot = 1; slot <= slots.count; ++slot) {
        MessageRecord* m = message_at(message_array, slot);
        if (!put_u8(file, m ? SAVE_SLOT_USED : SAVE_SLOT_EMPTY)) return false;
        if (!m) continue;
        SavedMessage s{m->id, m->state, m->kind, m->firm, m->posted_ms, m->posted_day, m->posted_minute, m->mark};
        u8 b[kMessageBytes] = {};
        RecordImage r(b, kMessageBytes, false);
        message_fields(r, s, m->text != nullptr, nullptr);
        if (!put(file, b, kMessageBytes)) return false;
        if (!m->text) continue;
        const i32 n = i32(std::strlen(m->text)) + 1;
        if (!put_i32(file, n) || !put(file, m->text, n)) return false;
    }
    return slots.write_free_list(file);
}

// Each message is posted again, which gives it its slot as id, and then
// takes back the times it was first posted at. A text always ends in a zero,
// whatever the file holds.
bool load_messages(File& file) {
    message_array.clear();
    i16 count = 0;
    if (!get_i16(file, &count) || count < 0) return false;
    for (i32 slot = 1; slot <= count; ++slot) {
        u8 flag = 0;
        if (!get_u8(file, &flag)) return false;
        if (flag == SAVE_SLOT_EMPTY) {
            message_array.records.append_zeroed(1);
            continue;
        }
        u8 b[kMessageBytes];
        if (!get(file, b, kMessageBytes)) return false;
        SavedMessage s{};
        bool has_text = false;
        RecordImage r(b, kMessageBytes, true);
        message_fields(r, s, false, &has_text);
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
    }
    for (i32 slot = message_array.records.count; slot >= 1; --slot)
        if (!message_at(message_array, slot)) message_array.records.remove(slot);
    return message_array.records.read_free_list(file);
}

// ---- opinions and tips ------------------------------------------------------------------

constexpr i32 kOpinionBytes = 13;

bool save_opinions(File& file) {
    const DynArrayB& slots = opinion_array.records;
    if (!put_i16(file, i16(slots.count))) return false;
    for (i32 slot = 1; slot <= slots.count; ++slot) {
        const Opinion* o = opinion_array.get(slot);
        if (!put_u8(file, o ? SAVE_SLOT_USED : SAVE_SLOT_EMPTY)) return false;
        if (!o) continue;
        u8 b[kOpinionBytes] = {};
        put16(b, u16(o->opinion_id));
        put16(b + 2, o->index);
        b[4] = u8(o->condition);
        put16(b + 5, u16(o->unit_id));
        put16(b + 7, u16(o->firm_id));
        put32(b + 9, o->text ? 1 : 0);
        if (!put(file, b, kOpinionBytes)) return false;
        if (!o->text) continue;
        const i32 n = i32(std::strlen(o->text));
        if (!put_i16(file, i16(n)) || !put(file, o->text, n)) return false;
    }
    return slots.write_free_list(file);
}

// A record must name a loaded rule and one of its conditions, and land in
// its own slot; its text, of any stored length, always ends in a zero.
bool load_opinions(File& file) {
    opinion_array.deinit();
    i16 count = 0;
    if (!get_i16(file, &count) || count < 0) return false;
    for (i32 slot = 1; slot <= count; ++slot) {
        u8 flag = 0;
        if (!get_u8(file, &flag)) return false;
        if (flag == SAVE_SLOT_EMPTY) {
            opinion_array.records.append_zeroed(1);
            continue;
        }
        u8 b[kOpinionBytes];
        if (!get(file, b, kOpinionBytes)) return false;
        auto* o = static_cast<Opinion*>(MEM_ALLOC_ZERO(sizeof(Opinion)));
        o->opinion_id = i16(get16(b));
        o->index = get16(b + 2);
        o->condition = i8(b[4]);
        o->unit_id = i16(get16(b + 5));
        o->firm_id = i16(get16(b + 7));
        const OpinionInfo* rule = o->get_rule();
        bool sound = rule && o->condition >= 0 && o->condition <= rule->condition_count && o->index == u16(slot);
        if (sound && get32(b + 9)) {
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
    }
    for (i32 slot = opinion_array.records.count; slot >= 1; --slot)
        if (!opinion_array.get(slot)) opinion_array.records.remove(slot);
    return opinion_array.records.read_free_list(file);
}

// The tips' states are written here once the tutorial's tips exist; until then the array is empty.
bool save_tips(File& file) { return save_io::put_empty_slots(file, 2); }

bool load_tips(File& file) { return save_io::get_empty_slots(file, 2); }

// ---- popularity ranking ----------------------------------------------------------------

bool save_pop_rank(File& file) {
    u8 b[kPopRankBytes] = {};
    put16(b, u16(pop_rank.chef_count));
    b[2] = pop_rank.chefs_unsorted;
    put16(b + 3, u16(pop_rank.recipe_count));
    put16(b + 5, u16(pop_rank.recipes_unsorted));
    put32(b + 7, pop_rank.chefs ? 1 : 0);
    put32(b + 11, pop_rank.recipes ? 1 : 0);
    return put(file, b, kPopRankBytes) && save_rank_list(file, pop_rank.chefs, pop_rank.chef_count) &&
           save_rank_list(file, pop_rank.recipes, pop_rank.recipe_count);
}

bool load_pop_rank(File& file) {
    u8 b[kPopRankBytes];
    if (!get(file, b, kPopRankBytes)) return false;
    pop_rank.free();
    const i16 chefs = i16(get16(b)), recipes = i16(get16(b + 3));
    pop_rank.chefs_unsorted = b[2];
    pop_rank.recipes_unsorted = i16(get16(b + 5));
    if (get32(b + 7) && !load_rank_list(file, &pop_rank.chefs, chefs)) return false;
    if (pop_rank.chefs) pop_rank.chef_count = chefs;
    if (get32(b + 11) && !load_rank_list(file, &pop_rank.recipes, recipes)) return false;
    if (pop_rank.recipes) pop_rank.recipe_count = recipes;
    return true;
}

// ---- mystery items ------------------------------------------------------------------------

bool save_mysterious_items(File& file) {
    const i32 n = mysterious_item_array.size();
    if (!put_i16(file, i16(n))) return false;
    for (i32 i = 1; i <= n; ++i) {
        const MysteriousItemEntry* e = mysterious_item_array.get(i);
        u8 b[8];
        put32(b, u32(e->item));
        put32(b + 4, u32(e->count));
        if (!put(file, b, 8)) return false;
    }
    return true;
}

// A row that the MYSITEM table does not have is a damaged file.
bool load_mysterious_items(File& file) {
    mysterious_item_array.clear();
    i16 n = 0;
    if (!get_i16(file, &n) || n < 0) return false;
    for (i32 i = 0; i < n; ++i) {
        u8 b[8];
        if (!get(file, b, 8)) return false;
        const i32 item = i32(get32(b));
        if (!mysterious_item_res.get_item(item)) return false;
        mysterious_item_array.add(item, i32(get32(b + 4)));
    }
    return true;
}

// ---- random customers ------------------------------------------------------------------------

bool save_random_customers(File& file) {
    const RandomCustomerSystem& s = random_customer_system;
    u8 totals[4 * RandomCustomerSystem::kScriptKinds];
    for (i32 i = 0; i < RandomCustomerSystem::kScriptKinds; ++i)
        put32(totals + 4 * i, u32(s.dialogue_script_totals[i]));
    if (!put(file, totals, sizeof totals) || !s.distribution.write_file(file) || !s.current_list.write_file(file) ||
        !s.earlier_list.write_file(file) || !put_i16(file, i16(s.encounters.count)))
        return false;
    for (i32 n = 1; n <= s.encounters.count; ++n) {
        Encounter* e = encounter_at(s.encounters, n);
        u8 b[kEncounterBytes] = {};
        RecordImage r(b, kEncounterBytes, false);
        encounter_fields(r, *e);
        if (!put(file, b, kEncounterBytes) || !e->ingredients.write_file(file) ||
            !put_i16(file, i16(e->ingredient_lines.count)))
            return false;
        // The lines go from the last to the first: a load holds them reversed.
        for (i32 k = e->ingredient_lines.count; k >= 1; --k) {
            u8 line[kEncounterLineBytes] = {};
            RecordImage lr(line, kEncounterLineBytes, false);
            line_fields(lr, **static_cast<EncounterIngredient**>(e->ingredient_lines.get(k)));
            if (!put(file, line, kEncounterLineBytes)) return false;
        }
    }
    return true;
}

bool load_random_customers(File& file) {
    RandomCustomerSystem& s = random_customer_system;
    s.clear();
    u8 totals[4 * RandomCustomerSystem::kScriptKinds];
    if (!get(file, totals, sizeof totals)) return false;
    for (i32 i = 0; i < RandomCustomerSystem::kScriptKinds; ++i)
        s.dialogue_script_totals[i] = i32(get32(totals + 4 * i));
    i16 n = 0;
    if (!s.distribution.read_file(file) || !s.current_list.read_file(file) || !s.earlier_list.read_file(file) ||
        !get_i16(file, &n) || n < 0)
        return false;
    for (i32 id = 1; id <= n; ++id) {
        u8 b[kEncounterBytes];
        if (!get(file, b, kEncounterBytes)) return false;
        Encounter* e = mem_new<Encounter>();
        RecordImage r(b, kEncounterBytes, true);
        encounter_fields(r, *e);
        i16 lines = 0;
        bool ok = e->ingredients.read_file(file) && get_i16(file, &lines) && lines >= 0;
        for (i32 k = 0; ok && k < lines; ++k) {
            u8 line[kEncounterLineBytes];
            ok = get(file, line, kEncounterLineBytes);
            if (!ok) break;
            auto* l = static_cast<EncounterIngredient*>(MEM_ALLOC_ZERO(sizeof(EncounterIngredient)));
            RecordImage lr(line, kEncounterLineBytes, true);
            line_fields(lr, *l);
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
