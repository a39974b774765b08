// How a place's contest state is saved with the game: its 310-byte block,
// the score table's head, its rows and their scores, then the team list and
// the chosen ingredients, each fixed block through its field table. A saved
// state is checked against what it may hold (a name with its end, at most
// five rounds, rows and scores as many as the definition gives) before the
// place takes it.
#include <cstring>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/save/save_fields.h"
#include "game/save/save_io.h"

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

// The score table's head: whether rows follow, and how many.
constexpr i32 kTableHeadBytes = 5;
inline constexpr SaveField kScoreTableHead[] = {
    SAVE_POINTER(0, ScoreTable, rows),
    SAVE_FIELD(4, ScoreTable, row_count),
};
static_assert(fields_fit(kScoreTableHead, kTableHeadBytes));

// A row of the score table: its team, whether its scores follow, and how
// many; the scores come after all the rows, each its own 32-bit block.
constexpr i32 kRowBytes = 6, kScoreBytes = 4;
inline constexpr SaveField kScoreRow[] = {
    SAVE_FIELD(0, ScoreRow, team),
    SAVE_POINTER(1, ScoreRow, scores),
    SAVE_FIELD(5, ScoreRow, score_count),
};
static_assert(fields_fit(kScoreRow, kRowBytes));

}  // namespace

#pragma GCC diagnostic pop

// ---- saved form -----------------------------------------------------------------------

bool CookContest::save(File& file) const {
    if (!save_block<kSavedBlockBytes>(file, kContestBlock, this) ||
        !save_block<kTableHeadBytes>(file, kScoreTableHead, &score_table))
        return false;
    for (i32 i = 0; score_table.rows && i < score_table.row_count; ++i)
        if (!save_block<kRowBytes>(file, kScoreRow, &score_table.rows[i])) return false;
    for (i32 i = 0; score_table.rows && i < score_table.row_count; ++i) {
        const ScoreRow& row = score_table.rows[i];
        for (i32 s = 0; row.scores && s < row.score_count; ++s)
            if (!save_io::put_i32(file, row.scores[s])) return false;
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
    ScoreTable head;
    u32 has_rows = 0;
    if (!load_block<kSavedBlockBytes>(file, kContestBlock, &in, nullptr, block) ||
        !load_block<kTableHeadBytes>(file, kScoreTableHead, &head, &has_rows)) {
        load_failure = "contest record cut short";
        return false;
    }
    if (!std::memchr(block, 0, kNameMax + 1)) {
        load_failure = "contest name without its end";
        return false;
    }
    if (in.round > kRoundRecipes) {
        load_failure = "contest round above five";
        return false;
    }
    if (has_rows) {
        const i32 n = head.row_count;
        in.score_table.rows = static_cast<ScoreRow*>(MEM_ALLOC_ZERO(i32(sizeof(ScoreRow)) * (n ? n : 1)));
        in.score_table.row_count = u8(n);
        bool has_scores[256] = {};
        for (i32 i = 0; i < n; ++i) {
            ScoreRow& row = in.score_table.rows[i];
            u32 scores_follow = 0;
            if (!load_block<kRowBytes>(file, kScoreRow, &row, &scores_follow)) {
                load_failure = "contest score table cut short";
                return false;
            }
            has_scores[i] = scores_follow != 0;
            if (!has_scores[i]) row.score_count = 0;
        }
        for (i32 i = 0; i < n; ++i) {
            ScoreRow& row = in.score_table.rows[i];
            if (!has_scores[i] || !row.score_count) continue;
            row.scores = static_cast<i32*>(MEM_ALLOC_ZERO(kScoreBytes * row.score_count));
            for (i32 s = 0; s < row.score_count; ++s)
                if (!save_io::get_i32(file, &row.scores[s])) {
                    load_failure = "contest scores cut short";
                    return false;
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
