#pragma once
// The arithmetic the contest's cooking stage, score board and result screens
// draw by: bar lengths, the cooking progress, ranks shared on equal totals,
// the score board's slide and reveal, and the result screens' rows, ordinals
// and money amount. Kept apart from the panels so that each rule is one
// function the panels and their tests share.
#include "engine/base/types.h"

struct ScoreRow;
struct ScoreTable;

namespace contest_layout {

// A bar `per_hundred` pixels long at value 100 (the player's skill bar 53,
// a competitor's 54).
inline i32 bar_length(float value, i32 per_hundred) { return i32(value / 100.0f * float(per_hundred)); }

// The cooking progress 0..1: the contestants' accumulated milliseconds over
// every team's share of the animation budget, held at 95 % while cooking;
// full when judging began before it got there, and whenever every
// contestant waits or walks back.
float cook_progress(float accumulated, i32 team_count, i32 max_anim, bool judging, bool all_done);

// How many rows have a strictly greater total (equal totals share a rank).
i32 total_rank(const ScoreTable& table, i32 row);
// How many rows have a strictly greater score in round `round` (1-based).
i32 round_rank(const ScoreTable& table, i32 row, i32 round);
// The rank a row shows (0-based): by its total, or in a campaign final its
// place in the table, whose order already settled the ties.
inline i32 shown_rank(const ScoreTable& table, i32 row, bool campaign_final) {
    return campaign_final ? row : total_rank(table, row);
}
// A row's score of round `round` (1-based); 0 outside its scores.
i32 round_score(const ScoreRow& row, i32 round);

// The score board's reveal: one row every 1500 ms, fading in over that time.
constexpr u32 kRevealRowMs = 1500;
inline i32 reveal_step(u32 elapsed) { return i32(elapsed / kRevealRowMs); }
// The alpha of row `row` `elapsed` ms after the reveal began.
u8 reveal_alpha(u32 elapsed, i32 row);
// The board's top `elapsed` ms after it was shown: sliding down for a second.
float board_top(u32 elapsed, i32 screen_h);

// The result screens: the first skill or chef-rank row's top for a team of
// `rows` rows (y0 − 51 for two, y0 − 122 for three, else y0 + 20); each
// further row lies 142 lower.
i32 first_row_top(i32 rows, i32 y0);
constexpr i32 kRowStep = 142;
// The ordinal suffix picture of a rank: "th" for 11..13 (of each hundred),
// else by the last digit.
const char* ordinal_suffix(i32 rank);
// The prize's skill bar end, right of the bar's start, for skill s plus the
// prize's level: 200 pixels at skill 100.
inline i32 skill_bar_end(i32 skill, i32 level) { return i32(200.0f * float(skill + level) / 100.0f); }
// The money amount as the screen draws it: "$", the whole part with
// thousands separators and, under 1000, the cents (as the text the
// character pictures are taken from). Answers `out`.
const char* money_text(float cash, char* out, i32 size);
// The advance of a character picture of an amount or rank; 0 for a
// character that has no picture (it is neither drawn nor advances).
i32 character_advance(char c);

}  // namespace contest_layout
