/*
 * Works out the numbers the contest's screens draw with and keeps no state of its own between
 * calls. Ranks count the rows that beat a given row, and the timed effects derive from elapsed
 * milliseconds. A row that isn't in the table ranks 0, the same as the leader, so a caller must
 * know that the row exists.
 */
#include "interface/contest/contest_layout.h"

#include <cstdio>

#include "engine/base/misc.h"
#include "game/contest/cook_contest.h"

namespace contest_layout {

namespace {
constexpr float kCookingCap = 0.95f;
constexpr u32 kSlideMs = 1000;
constexpr i32 kBoardHeight = 224;
}  // namespace

float cook_progress(float accumulated, i32 team_count, i32 max_anim, bool judging, bool all_done) {
    // With team_count 2 and max_anim 1000 the full amount is 3000, so 1500 accumulated gives 0.5.
    // A max_anim of 0 gives 0 instead of a division by zero.
    float p = max_anim > 0 ? accumulated / float(team_count + 1) / float(max_anim) : 0.0f;
    if (p > kCookingCap)
        p = kCookingCap;
    else if (judging)
        p = 1.0f;
    return all_done ? 1.0f : p;
}

i32 round_score(const ScoreRow& row, i32 round) {
    return round >= 1 && round <= row.score_count && row.scores ? row.scores[round - 1] : 0;
}

i32 total_rank(const ScoreTable& table, i32 row) {
    const ScoreRow* r = table.get(row);
    if (!r) return 0;
    const i32 total = r->total();
    i32 rank = 0;
    // Totals of 90, 80, 80 and 70 rank 0, 1, 1 and 3.
    for (i32 i = 0; i < table.row_count; ++i) rank += table.rows[i].total() > total;
    return rank;
}

i32 round_rank(const ScoreTable& table, i32 row, i32 round) {
    const ScoreRow* r = table.get(row);
    if (!r) return 0;
    const i32 score = round_score(*r, round);
    i32 rank = 0;
    for (i32 i = 0; i < table.row_count; ++i) rank += round_score(table.rows[i], round) > score;
    return rank;
}

u8 reveal_alpha(u32 elapsed, i32 row) {
    const i32 step = reveal_step(elapsed);
    if (row > step) return 0;
    if (row < step) return 255;
    // At 2250 ms row 0 is opaque, row 1 is halfway at 127 and row 2 is still hidden.
    const float phase = float(elapsed % kRevealRowMs) / float(kRevealRowMs);
    return u8(phase * 255.0f);
}

float board_top(u32 elapsed, i32 screen_h) {
    const i32 rest = (screen_h - kBoardHeight) / 2;
    return elapsed <= kSlideMs ? float(elapsed) / float(kSlideMs) * float(rest) : float(rest);
}

i32 first_row_top(i32 rows, i32 y0) { return rows == 2 ? y0 - 51 : rows == 3 ? y0 - 122 : y0 + 20; }

const char* ordinal_suffix(i32 rank) {
    const i32 teens = rank % 100;
    if (teens >= 11 && teens <= 13) return "th";
    switch (rank % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

const char* money_text(float cash, char* out, i32 size) {
    std::snprintf(out, size_t(size), "%s", misc.format_float(cash, 2));
    return out;
}

i32 character_advance(char c) {
    switch (c) {
    case '$': return 38;
    case ',': return 24;
    case '1': return 25;
    case '2': return 30;
    case '7': return 28;
    default: return c >= '0' && c <= '9' ? 29 : 0;
    }
}

}  // namespace contest_layout
