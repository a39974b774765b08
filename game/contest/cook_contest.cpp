// The contest state of a place: naming and reading its definition, its
// life from init to reset, and the score table. Its saved form is in
// game/save/contest_save.cpp.
#include "game/contest/cook_contest.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/place.h"
#include "game/state/contest_stock.h"

const char* CookContest::load_failure = nullptr;

// ---- the score table ------------------------------------------------------------------

i32 ScoreRow::total() const {
    i32 sum = 0;
    for (i32 i = 0; i < score_count; ++i) sum += scores[i];
    return sum;
}

// Frees an earlier table first, so it can be called again. Three teams give four rows, numbered -1
// to 2. With no rounds the scores stay null and every total is 0.
void ScoreTable::create(i32 teams, i32 rounds) {
    release();
    row_count = u8(teams + 1);
    rows = static_cast<ScoreRow*>(MEM_ALLOC_ZERO(i32(sizeof(ScoreRow)) * row_count));
    for (i32 i = 0; i < row_count; ++i) {
        rows[i].team = i8(i - 1);
        rows[i].score_count = u8(rounds);
        rows[i].scores = rounds ? static_cast<i32*>(MEM_ALLOC_ZERO(i32(sizeof(i32)) * rounds)) : nullptr;
    }
}

void ScoreTable::release() {
    for (i32 i = 0; rows && i < row_count; ++i)
        if (rows[i].scores) MEM_DEL(rows[i].scores);
    if (rows) MEM_DEL(rows);
    // Clearing the pointer and the count makes a second release harmless.
    rows = nullptr;
    row_count = 0;
}

// A negative result puts a first. With equal totals, teams -1 and 2 rank in that order, or 2
// before -1 with player_last, which also reverses the order among the competitors.
i32 ScoreTable::compare(const ScoreRow& a, const ScoreRow& b, bool player_last) {
    const i32 ta = a.total(), tb = b.total();
    if (ta != tb) return ta > tb ? -1 : 1;
    if (a.team == b.team) return 0;
    const bool a_first = player_last ? a.team > b.team : a.team < b.team;
    return a_first ? -1 : 1;
}

// An insertion sort: the table holds at most five rows.
void ScoreTable::sort(bool player_last) {
    for (i32 i = 1; i < row_count; ++i) {
        // The copy shares its scores pointer with the row it came from. The shifting only moves
        // pointers, and each ends in exactly one row, so nothing is allocated or freed.
        const ScoreRow row = rows[i];
        i32 j = i;
        for (; j > 0 && compare(row, rows[j - 1], player_last) < 0; --j) rows[j] = rows[j - 1];
        rows[j] = row;
    }
}

i32 ScoreTable::player_place() const {
    for (i32 i = 0; i < row_count; ++i)
        if (rows[i].team == -1) return i;
    return 0;
}

// ---- life ---------------------------------------------------------------------------

CookContest::CookContest() {
    team_list.init(i32(sizeof(i16)), kListGrow, 0);
    chosen_ingredients.init(i32(sizeof(i16)), kListGrow, 0);
}

CookContest::~CookContest() { destroy(); }

// Sets only the progress fields. The name, the definition, the score table and the lists are left
// alone, which is why set_definition calls reset() first.
void CookContest::init(i16 floor) {
    floor_id = floor;
    round = 1;
    chosen_recipe = 0;
    chosen_chef = 0;
    last_unit = 0;
    run_step = 0;
    event_time = 0;
    orbit_start_yaw = 0;
    orbit_half = 0;
    phase = PHASE_NONE;
}

// Keeps definition_name, so the next get_definition() reads the same contest again.
void CookContest::reset() {
    score_table.release();
    release_definition();
    team_list.clear(true);
    chosen_ingredients.clear(true);
}

void CookContest::destroy() {
    reset();
    team_list.release();
    chosen_ingredients.release();
}

bool CookContest::set_definition(const char* name) {
    // The limit leaves room for the terminator in the buffer of kNameMax + 1. The test precedes
    // every change, so a refused name leaves the state whole.
    if (!name || std::strlen(name) > size_t(kNameMax)) return false;
    const i16 floor = floor_id;
    // Drops the old definition; otherwise get_definition() would go on returning it under the new
    // name.
    reset();
    std::strcpy(definition_name, name);
    init(floor);
    return true;
}

ContestDef* CookContest::get_definition() {
    if (!definition) {
        if (!definition_name[0]) return nullptr;
        // Created before the read, because read_definition() loads into the existing object and
        // must not be called without one.
        definition = mem_new<ContestDef>();
        read_definition();
    }
    return definition;
}

void CookContest::read_definition() { definition->load_named(definition_name); }

void CookContest::release_definition() {
    mem_delete(definition);
    definition = nullptr;
}

Place* CookContest::get_floor() const { return place_of(floor_id); }

i32 CookContest::reserved_slot_count() {
    const ContestDef* def = get_definition();
    i32 n = 0;
    // Slots count from 1, and each with a staff id other than 0 adds one.
    for (i32 m = 1; def && m <= def->player_slot_count; ++m) n += def->get_slot(m)->staff != 0;
    return n;
}

const DynArray* CookContest::current_stock() {
    const Place* place = game_views.shown_place();
    return place && place->has_contest() ? &place->contest->chosen_ingredients : nullptr;
}

const DynArray* contest_stock_on_show() { return CookContest::current_stock(); }

bool CookContest::is_contest_recipe(i32 recipe) {
    const ContestDef* def = get_definition();
    // Recipe 0 never matches, even if a round's own recipe is 0.
    for (i32 r = 1; def && recipe && r <= def->round_count; ++r)
        if (def->get_round(r)->recipe == recipe) return true;
    return false;
}
