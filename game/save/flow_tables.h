#pragma once
// The field tables of the game object and the records of the game's rules
// as a saved game keeps them: the 69-byte clock, the 2400-byte game record
// with its 535-byte tile-game slots and 15-byte goals, the message tick, an
// event entry, a message, an opinion, the popularity ranking's head, a held
// mystery item, the random customers' totals, an encounter and one of its
// ingredient lines. Each table is checked at compile time to cover its
// record's saved size exactly; flow_sections.cpp saves and loads through
// them and nothing else.
#include "game/state/economy_index.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/mysterious_item.h"
#include "game/state/opinion_array.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
#include "game/save/save_fields.h"
#include "game/tutorial/tips.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace flow_tables {

constexpr i32 kClockBytes = 69;
inline constexpr SaveField kClock[] = {
    SAVE_PACKED(GameClockRecord, start_day),
    SAVE_PACKED(GameClockRecord, start_year),
    SAVE_PACKED(GameClockRecord, day),
    SAVE_PACKED(GameClockRecord, minute),
    SAVE_PACKED(GameClockRecord, month_day),
    SAVE_PACKED(GameClockRecord, month),
    SAVE_PACKED(GameClockRecord, year),
    SAVE_PACKED(GameClockRecord, day_slot),
    SAVE_PACKED(GameClockRecord, month_slot30),
    SAVE_PACKED(GameClockRecord, year_slot30),
    SAVE_PACKED(GameClockRecord, year_slot),
    SAVE_PACKED(GameClockRecord, month_slot6),
    SAVE_PACKED(GameClockRecord, month_slot),
    SAVE_PACKED(GameClockRecord, play_start),
    SAVE_PACKED(GameClockRecord, played_seconds),
    SAVE_PACKED(GameClockRecord, weekday),
    SAVE_PACKED(GameClockRecord, years_passed),
    SAVE_PACKED(GameClockRecord, skip_enabled),
};
static_assert(fields_fit(kClock, kClockBytes));

constexpr i32 kGoalBytes = 15;
inline constexpr SaveField kGoal[] = {
    SAVE_PACKED(EndCond, row),   SAVE_PACKED(EndCond, target),      SAVE_PACKED(EndCond, parameter),
    SAVE_PACKED(EndCond, bonus), SAVE_PACKED(EndCond, firm_number),
};
static_assert(fields_fit(kGoal, kGoalBytes));

constexpr i32 kTileSlotBytes = 535;
inline constexpr SaveField kTileSlot[] = {
    SAVE_PACKED(TileGameSlot, board_name),       SAVE_PACKED(TileGameSlot, board_name_end),
    SAVE_PACKED(TileGameSlot, defined),          SAVE_PACKED(TileGameSlot, started),
    SAVE_PACKED(TileGameSlot, finished),         SAVE_PACKED(TileGameSlot, result),
    SAVE_PACKED(TileGameSlot, attempts),         SAVE_PACKED(TileGameSlot, option),
    SAVE_PACKED(TileGameSlot, saved_board_name), SAVE_PACKED(TileGameSlot, saved_board_name_end),
    SAVE_PACKED(TileGameSlot, saved_option),
};
static_assert(fields_fit(kTileSlot, kTileSlotBytes));

// The record without its program flags (bytes 0-3) and busy fields
// (791-794), which describe the running program and are neither taken from
// a file nor worth writing. Its two script slots (778-785) are references
// only the running program reads; they carry the visitor step's two times
// of day instead (kVisitorTimes).
constexpr i32 kGameBytes = 2400;
constexpr i32 kScriptSlotsAt = 778, kScriptSlotsBytes = 8;
inline constexpr SaveField kGame[] = {
    SAVE_ZERO(0, 4),
    SAVE_FIELD(4, Game, game_over),
    SAVE_FIELD(5, Game, game_event_id),
    SAVE_POINTER(7, Game, win_goals),
    SAVE_FIELD(11, Game, win_goal_count),
    SAVE_POINTER(12, Game, bonus_goals),
    SAVE_FIELD(16, Game, bonus_goal_count),
    SAVE_FIELD(17, Game, months_allowed),
    SAVE_FIELD(21, Game, deadline_day),
    SAVE_FIELD(25, Game, scenario_start_day),
    SAVE_FIELD(29, Game, retry_count),
    SAVE_FIELD(31, Game, scenario_number),
    SAVE_FIELD(33, Game, tutorial_lesson),
    SAVE_FIELD(35, Game, game_type),
    SAVE_FIELD(37, Game, reputation_history),
    SAVE_FIELD(517, Game, script_name),
    SAVE_ZERO(kScriptSlotsAt, kScriptSlotsBytes),
    SAVE_FIELD(786, Game, script_changed),
    SAVE_FIELD(787, Game, score),
    SAVE_ZERO(791, 4),
    SAVE_RECORDS(795, Game, tile_games, kTileSlot, kTileSlotBytes),
};
static_assert(fields_fit(kGame, kGameBytes));
// The bits of the game table's pointer slots.
constexpr u32 kHasWinGoals = 1u << 0, kHasBonusGoals = 1u << 1;

// What the game record's script slots carry: the visitor step's last
// firm-driven run and last departure pass, as times of day; a file whose
// slots hold references has other bits there, which the load mends.
struct VisitorTimes {
    float firm_run;
    float departure;
};
inline constexpr SaveField kVisitorTimes[] = {
    SAVE_UNCHECKED(0, VisitorTimes, firm_run),
    SAVE_UNCHECKED(4, VisitorTimes, departure),
};
static_assert(fields_fit(kVisitorTimes, kScriptSlotsBytes));

constexpr i32 kEconomyBytes = 4;
inline constexpr SaveField kEconomy[] = {SAVE_FIELD(0, EconomyIndex, rate)};
static_assert(fields_fit(kEconomy, kEconomyBytes));

constexpr i32 kMessageTickBytes = 7;
inline constexpr SaveField kMessageTick[] = {
    SAVE_FIELD(0, MessageTick, active),
    SAVE_FIELD(1, MessageTick, generate_due),
    SAVE_FIELD(4, MessageTick, expire_due),
};
static_assert(fields_fit(kMessageTick, kMessageTickBytes));

constexpr i32 kEventBytes = 4;
inline constexpr SaveField kEvent[] = {
    SAVE_FIELD(0, EventRecord, message_id),
    SAVE_FIELD(2, EventRecord, unit_id),
};
static_assert(fields_fit(kEvent, kEventBytes));

// The mark is written but a load posts the message anew.
constexpr i32 kMessageBytes = 30;
inline constexpr SaveField kMessage[] = {
    SAVE_FIELD(0, MessageRecord, id),
    SAVE_FIELD(2, MessageRecord, state),
    SAVE_FIELD(6, MessageRecord, kind),
    SAVE_FIELD(8, MessageRecord, firm),
    SAVE_FIELD(10, MessageRecord, posted_ms),
    SAVE_FIELD(14, MessageRecord, posted_day),
    SAVE_FIELD(18, MessageRecord, posted_minute),
    SAVE_POINTER(22, MessageRecord, text),
    SAVE_FIELD(26, MessageRecord, mark),
    SAVE_ZERO(28, 2),
};
static_assert(fields_fit(kMessage, kMessageBytes));
constexpr u32 kHasMessageText = 1u << 0;

constexpr i32 kOpinionBytes = 13;
inline constexpr SaveField kOpinion[] = {
    SAVE_FIELD(0, Opinion, opinion_id), SAVE_FIELD(2, Opinion, index),   SAVE_FIELD(4, Opinion, condition),
    SAVE_FIELD(5, Opinion, unit_id),    SAVE_FIELD(7, Opinion, firm_id), SAVE_POINTER(9, Opinion, text),
};
static_assert(fields_fit(kOpinion, kOpinionBytes));
constexpr u32 kHasOpinionText = 1u << 0;

// The application's speeds, clock marks and random seeds, as a load checks
// them before the application takes them.
struct SysState {
    i16 speed, paused_speed, remembered_speed;
    i32 mark, paused_mark;
    u8 running;
    i32 counter, seed, second_seed;
};
constexpr i32 kSysStateBytes = 27;
inline constexpr SaveField kSysState[] = {
    SAVE_FIELD(0, SysState, speed),    SAVE_FIELD(2, SysState, paused_speed), SAVE_FIELD(4, SysState, remembered_speed),
    SAVE_FIELD(6, SysState, mark),     SAVE_FIELD(10, SysState, paused_mark), SAVE_FIELD(14, SysState, running),
    SAVE_FIELD(15, SysState, counter), SAVE_FIELD(19, SysState, seed),        SAVE_FIELD(23, SysState, second_seed),
};
static_assert(fields_fit(kSysState, kSysStateBytes));

// A handed-out tip: its slot, the tip, whether it was read and when it came.
constexpr i32 kTipBytes = 9;
inline constexpr SaveField kTip[] = {
    SAVE_FIELD(0, TipRecord, id),
    SAVE_FIELD(2, TipRecord, tip),
    SAVE_FIELD(4, TipRecord, read),
    SAVE_FIELD(5, TipRecord, time),
};
static_assert(fields_fit(kTip, kTipBytes));

// One id of a rank list; a list is its length in bytes, then its ids.
struct RankEntry {
    i16 id;
};
constexpr i32 kRankEntryBytes = 2;
inline constexpr SaveField kRankEntry[] = {SAVE_FIELD(0, RankEntry, id)};
static_assert(fields_fit(kRankEntry, kRankEntryBytes));

constexpr i32 kPopRankBytes = 15;
inline constexpr SaveField kPopRank[] = {
    SAVE_FIELD(0, PopRank, chef_count),   SAVE_FIELD(2, PopRank, chefs_unsorted),
    SAVE_FIELD(3, PopRank, recipe_count), SAVE_FIELD(5, PopRank, recipes_unsorted),
    SAVE_POINTER(7, PopRank, chefs),      SAVE_POINTER(11, PopRank, recipes),
};
static_assert(fields_fit(kPopRank, kPopRankBytes));
constexpr u32 kHasChefs = 1u << 0, kHasRecipes = 1u << 1;

constexpr i32 kMysteriousItemBytes = 8;
inline constexpr SaveField kMysteriousItem[] = {
    SAVE_FIELD(0, MysteriousItemEntry, item),
    SAVE_FIELD(4, MysteriousItemEntry, count),
};
static_assert(fields_fit(kMysteriousItem, kMysteriousItemBytes));

constexpr i32 kScriptTotalsBytes = 4 * RandomCustomerSystem::kScriptKinds;
inline constexpr SaveField kScriptTotals[] = {SAVE_FIELD(0, RandomCustomerSystem, dialogue_script_totals)};
static_assert(fields_fit(kScriptTotals, kScriptTotalsBytes));

constexpr i32 kEncounterBytes = 37;
inline constexpr SaveField kEncounter[] = {
    SAVE_FIELD(0, Encounter, id),
    SAVE_FIELD(2, Encounter, kind),
    SAVE_FIELD(3, Encounter, script),
    SAVE_FIELD(5, Encounter, significance),
    SAVE_FIELD(6, Encounter, recipe),
    SAVE_FIELD(8, Encounter, recipe_class),
    SAVE_FIELD(10, Encounter, recipe_type),
    SAVE_FIELD(12, Encounter, recipe_grade),
    SAVE_FIELD(14, Encounter, price),
    SAVE_FIELD(18, Encounter, supplier),
    SAVE_FIELD(20, Encounter, chef_first_name),
    SAVE_FIELD(22, Encounter, chef_last_name),
    SAVE_FIELD(24, Encounter, salary),
    SAVE_FIELD(28, Encounter, ingredient_count),
    SAVE_FIELD(30, Encounter, skill),
    SAVE_FIELD(32, Encounter, perform_group),
    SAVE_FIELD(34, Encounter, furni_supplier),
    SAVE_FIELD(36, Encounter, state),
};
static_assert(fields_fit(kEncounter, kEncounterBytes));

constexpr i32 kEncounterLineBytes = 10;
inline constexpr SaveField kEncounterLine[] = {
    SAVE_FIELD(0, EncounterIngredient, ingredient),
    SAVE_FIELD(2, EncounterIngredient, first),
    SAVE_FIELD(4, EncounterIngredient, second),
    SAVE_FIELD(6, EncounterIngredient, third),
};
static_assert(fields_fit(kEncounterLine, kEncounterLineBytes));

}  // namespace flow_tables

#pragma GCC diagnostic pop
