// The contest state of a place: naming and reading its definition, its
// life from init to reset, the score table, and its saved form. A saved
// state is checked against what it may hold (a name with its end, at most
// five rounds, rows and scores as many as the definition gives) before the
// place takes it.
#include "game/contest/cook_contest.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/save/save_fields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// The saved block: the definition's slot and the two texture slots are
// written 0; the presentation's event time travels as its age.
inline constexpr SaveField kContestBlock[] = {
    SAVE_FIELD(0, CookContest, definition_name),
    SAVE_SLOT(261),
    SAVE_FIELD(265, CookContest, floor_id),
    SAVE_FIELD(267, CookContest, round),
    SAVE_FIELD(268, CookContest, chosen_recipe),
    SAVE_FIELD(270, CookContest, chosen_chef),
    SAVE_FIELD(272, CookContest, last_unit),
    SAVE_FIELD(274, CookContest, run_step),
    SAVE_FIELD(276, CookContest, round_recipes),
    SAVE_FIELD(286, CookContest, rating_bonus),
    SAVE_FIELD(288, CookContest, dish_ready),
    SAVE_CLOCK(289, CookContest, event_time),
    SAVE_FIELD(293, CookContest, orbit_start_yaw),
    SAVE_FIELD(297, CookContest, orbit_half),
    SAVE_FIELD(298, CookContest, phase),
    SAVE_SLOT(302),
    SAVE_SLOT(306),
};
static_assert(fields_fit(kContestBlock, CookContest::kSavedBlockBytes));

constexpr i32 kTableHeadBytes = 5, kRowBytes = 6, kScoreBytes = 4;

}  // namespace

#pragma GCC diagnostic pop

const char* CookContest::load_failure = nullptr;

// ---- the score table ------------------------------------------------------------------

i32 ScoreRow::total() const {
    i32 sum = 0;
    for (i32 i = 0; i < score_count; ++i) sum += scores[i];
    return sum;
}

void ScoreTable::create(i32 teams, i32 rounds) {
    release();
    row_count = u8(teams + 1);
    rows = static_cast<ScoreRow*>(MEM_ALLOC_ZERO(i32(sizeof(ScoreRow)) * row_count));
    for (i32 i = 0; i < row_count; ++i) {
        rows[i].team = i8(i - 1);
        rows[i].score_count = u8(rounds);
        rows[i].scores = rounds ? static_cast<i32*>(MEM_ALLOC_ZERO(kScoreBytes * rounds)) : nullptr;
    }
}

void ScoreTable::release() {
    for (i32 i = 0; rows && i < row_count; ++i)
        if (rows[i].scores) MEM_DEL(rows[i].scores);
    if (rows) MEM_DEL(rows);
    rows = nullptr;
    row_count = 0;
}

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
    if (!name || std::strlen(name) > size_t(kNameMax)) return false;
    const i16 floor = floor_id;
    reset();
    std::strcpy(definition_name, name);
    init(floor);
    return true;
}

ContestDef* CookContest::get_definition() {
    if (!definition) {
        if (!definition_name[0]) return nullptr;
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
    for (i32 m = 1; def && m <= def->player_slot_count; ++m) n += def->get_slot(m)->staff != 0;
    return n;
}

const DynArray* CookContest::current_stock() {
    const Place* place = place_view.get_current_place();
    return place && place->has_contest() ? &place->contest->chosen_ingredients : nullptr;
}

bool CookContest::is_contest_recipe(i32 recipe) {
    const ContestDef* def = get_definition();
    for (i32 r = 1; def && recipe && r <= def->round_count; ++r)
        if (def->get_round(r)->recipe == recipe) return true;
    return false;
}

// ---- saved form -----------------------------------------------------------------------

bool CookContest::save(File& file) const {
    u8 block[kSavedBlockBytes];
    to_image(kContestBlock, this, block);
    u8 head[kTableHeadBytes] = {};
    put32(head, score_table.rows ? 1 : 0);
    head[4] = score_table.row_count;
    if (!file.write(block, kSavedBlockBytes) || !file.write(head, kTableHeadBytes)) return false;
    for (i32 i = 0; score_table.rows && i < score_table.row_count; ++i) {
        const ScoreRow& row = score_table.rows[i];
        u8 b[kRowBytes];
        b[0] = u8(row.team);
        put32(b + 1, row.scores ? 1 : 0);
        b[5] = row.score_count;
        if (!file.write(b, kRowBytes)) return false;
    }
    for (i32 i = 0; score_table.rows && i < score_table.row_count; ++i) {
        const ScoreRow& row = score_table.rows[i];
        for (i32 s = 0; row.scores && s < row.score_count; ++s) {
            u8 b[kScoreBytes];
            put32(b, u32(row.scores[s]));
            if (!file.write(b, kScoreBytes)) return false;
        }
    }
    return team_list.write_file(file) && chosen_ingredients.write_file(file);
}

// The state is read into a scratch record first and taken over whole once
// every part has been read and checked; a refused state leaves this one as
// it was.
bool CookContest::load(File& file) {
    load_failure = nullptr;
    CookContest in;
    u8 block[kSavedBlockBytes];
    u8 head[kTableHeadBytes];
    if (!file.read_whole(block, kSavedBlockBytes) || !file.read_whole(head, kTableHeadBytes)) {
        load_failure = "contest record cut short";
        return false;
    }
    if (!std::memchr(block, 0, kNameMax + 1)) {
        load_failure = "contest name without its end";
        return false;
    }
    from_image(kContestBlock, block, &in);
    if (in.round > kRoundRecipes) {
        load_failure = "contest round above five";
        return false;
    }
    if (get32(head) != 0) {
        const i32 n = head[4];
        in.score_table.rows = static_cast<ScoreRow*>(MEM_ALLOC_ZERO(i32(sizeof(ScoreRow)) * (n ? n : 1)));
        in.score_table.row_count = u8(n);
        bool has_scores[256] = {};
        for (i32 i = 0; i < n; ++i) {
            u8 b[kRowBytes];
            if (!file.read_whole(b, kRowBytes)) {
                load_failure = "contest score table cut short";
                return false;
            }
            in.score_table.rows[i].team = i8(b[0]);
            has_scores[i] = get32(b + 1) != 0;
            in.score_table.rows[i].score_count = has_scores[i] ? b[5] : 0;
        }
        for (i32 i = 0; i < n; ++i) {
            ScoreRow& row = in.score_table.rows[i];
            if (!has_scores[i] || !row.score_count) continue;
            row.scores = static_cast<i32*>(MEM_ALLOC_ZERO(kScoreBytes * row.score_count));
            for (i32 s = 0; s < row.score_count; ++s) {
                u8 b[kScoreBytes];
                if (!file.read_whole(b, kScoreBytes)) {
                    load_failure = "contest scores cut short";
                    return false;
                }
                row.scores[s] = i32(get32(b));
            }
        }
    }
    if (!in.team_list.read_file(file) || !in.chosen_ingredients.read_file(file) || in.team_list.elem_size != 2 ||
        in.chosen_ingredients.elem_size != 2) {
        load_failure = "contest lists damaged";
        return false;
    }
    if (in.score_table.rows) {
        const ContestDef* def = in.get_definition();
        bool fits = def && in.score_table.row_count == def->team_count + 1;
        for (i32 i = 0; fits && i < in.score_table.row_count; ++i) {
            const ScoreRow& row = in.score_table.rows[i];
            fits = row.score_count == def->round_count && row.team >= -1 && row.team < def->team_count;
        }
        if (!fits) {
            load_failure = "contest scores differ from the contest definition";
            return false;
        }
    }
    // Take over the checked state; the scratch record frees what this one held.
    reset();
    std::memcpy(definition_name, in.definition_name, sizeof definition_name);
    floor_id = in.floor_id;
    round = in.round;
    chosen_recipe = in.chosen_recipe;
    chosen_chef = in.chosen_chef;
    last_unit = in.last_unit;
    run_step = in.run_step;
    std::memcpy(round_recipes, in.round_recipes, sizeof round_recipes);
    rating_bonus = in.rating_bonus;
    dish_ready = in.dish_ready;
    event_time = in.event_time;
    orbit_start_yaw = in.orbit_start_yaw;
    orbit_half = in.orbit_half;
    phase = in.phase;
    std::swap(score_table, in.score_table);
    std::swap(definition, in.definition);
    auto swap_list = [](DynArray& a, DynArray& b) {
        std::swap(a.capacity, b.capacity);
        std::swap(a.grow_step, b.grow_step);
        std::swap(a.current, b.current);
        std::swap(a.count, b.count);
        std::swap(a.elem_size, b.elem_size);
        std::swap(a.body, b.body);
    };
    swap_list(team_list, in.team_list);
    swap_list(chosen_ingredients, in.chosen_ingredients);
    return true;
}
