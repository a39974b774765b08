/*
 * Draws the current place's contest as a table and times how it appears. show() stamps show_time,
 * which drives the slide of board, title and button; once that slide is over, process() sets
 * reveal_on and stamps reveal_start, which drives the fade of the newest round's scores and the
 * totals. disp() sorts its work by pass: pictures in pass 1, texts in pass 4. It looks the contest
 * up afresh through the place and draws nothing when there is none. The texture is loaded by
 * disp() and given back by process() some time after hide(), so process() has to keep running
 * while the board is hidden.
 */
#include "interface/contest/cook_cont_score_broad.h"

#include <algorithm>

#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/group.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/name_tables.h"
#include "game/units/unit_chef.h"
#include "interface/contest/contest_layout.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr const char* kTexture = "CCSCORE";
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr DrawModes kTint = {2, 0, 0};
// The reveal's texts take the rank colour, and its alpha times the glyphs'
// as theirs, so that they fade in.
constexpr DrawModes kFade = {2, 2, 0};
constexpr i32 kFinaleStep = 22;
constexpr i32 kRowHeight = 36, kColumn = 68, kRankColours = 5;

i32 W() { return current_display_mode.width; }
i32 H() { return current_display_mode.height; }
i32 x0() { return (W() - CookContScoreBroad::kWidth) / 2; }
// Here k counts rounds from 0, while the contest's round counts from 1. The third round's boxes
// start at x0() + 192 + 2 * 68 = x0() + 328.
i32 column(i32 k) { return x0() + 192 + kColumn * k; }

// Yellow for rank 1 down to red-orange for rank 5, with the given alpha.
u32 rank_colour(i32 rank, u8 alpha = 255) {
    // Ranks count from 0 and are clamped to 0..4, so a sixth team shares the fifth's colour. Only
    // green varies: rank 0 gives 255, rank 4 gives 255 - 204 = 51.
    const i32 i = rank < 0 ? 0 : rank >= kRankColours ? kRankColours - 1 : rank;
    return (u32(alpha) << 24) | 0x00FF0000u | (u32(255 - 51 * i) << 8);
}

void put(i32 x, i32 y, const char* name, const ImageOptions& o = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &cook_cont_score_res, o);
}

// Next: the next round, or the finale after the last; the board closes.
bool next_round(CookContScoreBroad& board) {
    CookContest* c = CookContScoreBroad::contest();
    const ContestDef* def = CookContScoreBroad::definition();
    // With three rounds, rounds 1 and 2 lead to next_round() and round 3 sets the finale step. The
    // board is hidden below in either case, even without a contest.
    if (c && def && c->round < def->round_count)
        c->next_round();
    else if (c)
        c->run_step = kFinaleStep;
    board.hide();
    return true;
}

// Next, 225 pixels below the board's top; its x follows the board sliding in.
const PanelButtonRow<CookContScoreBroad> kButtons[] = {
    {&CookContScoreBroad::next_button, {"nexrdU", "nexrdD", "nexrdH", nullptr}, 0, 225, nullptr, nullptr, next_round},
};

}  // namespace

// Starts as no row's index, so that the sound of row 0 does not count as already played.
i16 CookContScoreBroad::last_reveal_step = -1;

CookContScoreBroad::~CookContScoreBroad() { Frame2D::close(this); }

CookContest* CookContScoreBroad::contest() {
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

ContestDef* CookContScoreBroad::definition() {
    CookContest* c = contest();
    return c ? c->get_definition() : nullptr;
}

bool CookContScoreBroad::init() {
    board_set = &cook_cont_score_res;
    board_texture = nullptr;
    // Only the y given here lasts: disp() sets the left and right edges each time and passes the
    // top and bottom back unchanged.
    create_panel_buttons(*this, kButtons, board_set, {0, centred_origin(kWidth, kHeight).y});
    hide_time = show_time = reveal_start = 0;
    reveal_on = 0;
    return true;
}

bool CookContScoreBroad::deinit() {
    board_set = nullptr;
    if (board_texture) texture_manager.release(board_texture);
    board_texture = nullptr;
    next_button.deinit();
    return true;
}

void CookContScoreBroad::show() {
    visible = 1;
    drawn = 0;
    // A release still pending from an earlier hide() needs no cancelling: process() does not look
    // at hide_time while the board is visible, and the next hide() stamps it anew.
    show_time = misc.get_time_ms();
    reveal_on = 0;
}

void CookContScoreBroad::hide() {
    visible = 0;
    drawn = 0;
    show_time = reveal_start = 0;
    reveal_on = 0;
    hide_time = misc.get_time_ms();
}

bool CookContScoreBroad::slide_done() const { return misc.get_time_ms() - show_time >= kSlideMs; }

void CookContScoreBroad::process() {
    if (visible) {
        // reveal_on acts as a latch. Without it reveal_start would be stamped again on each call
        // and the fade would never get past its beginning.
        if (slide_done() && !reveal_on) {
            reveal_on = 1;
            reveal_start = misc.get_time_ms();
        }
        return;
    }
    // A hide_time of 0 means that no release is pending. The ten seconds let a board that is soon
    // shown again find its texture still loaded.
    if (hide_time && misc.get_time_ms() - hide_time > kReleaseMs) {
        if (board_texture) texture_manager.release(board_texture);
        board_texture = nullptr;
        hide_time = 0;
    }
}

bool CookContScoreBroad::detect(u8 skip) {
    if (!visible || skip) return false;
    // The click goes on to the panels below.
    dispatch_panel_click(*this, kButtons);
    return false;
}

bool CookContScoreBroad::disp(i32 pass) {
    if (!visible) return true;
    CookContest* c = contest();
    const ContestDef* def = definition();
    if (!c || !def) return true;
    if (!board_texture) board_texture = texture_manager.load(kTexture, kTextureKind, false, false);
    const u32 t = misc.get_time_ms() - show_time;
    const i32 X = x0(), rest = (H() - kHeight) / 2;
    const float top = contest_layout::board_top(t, H());
    const bool final = def->is_campaign_final();
    if (pass == 1) {
        // The title slides in from the screen's left edge. On a display 1024 wide X is 192, so
        // after 500 ms the title stands at 96.
        put(t <= kSlideMs ? i32(float(t) / float(kSlideMs) * float(X)) : X, rest - 32, "title");
        put(X, i32(top), "boardLt");
        put(X + 8, i32(top), "board1p", {.right = i16(X + 631)});
        put(X + 632, i32(top), "boardR");
        for (i32 k = 0; k < def->round_count; ++k) {
            char name[8] = "Round?";
            // Overwrites the question mark, so k = 0 gives "Round1"; one character is enough for
            // up to nine rounds.
            name[5] = char('1' + k);
            put(column(k) + 20, i32(top) + 12, name);
            put(column(k), i32(top) + 5, "round");
        }
        put(X + 545, i32(top) + 10, "total");
        put(X + 600, i32(top) + 10, "rank");
    }
    const ScoreTable& table = c->score_table;
    for (i32 r = 0; r < table.row_count; ++r) {
        const ScoreRow& row = table.rows[r];
        const i32 y = i32(top + 40.0f) + kRowHeight * r;
        // Team -1 marks the player's row; it has no entry among the definition's teams, so its
        // name is found differently below.
        const bool player = row.team == -1;
        if (pass == 1) {
            put(X + 8, y, player ? "longboxD" : "longboxL");
            for (i32 k = 0; k < def->round_count; ++k) put(column(k), y, player ? "boxDrk" : "boxLigt");
            put(X + 532, y, player ? "boxDrk" : "boxLigt");
            put(X + 600, y, player ? "shboxD" : "shboxL");
        }
        if (pass != 4) continue;
        const char* name = nullptr;
        if (player) {
            // Where teams have a single member the player goes by the chosen chef's name.
            // Otherwise, or if that chef is not found, the company's name is used.
            UnitChef* cook = def->max_team_size == 1 ? c->team_member(c->chosen_chef) : nullptr;
            Group* company = CookContest::player_company();
            name = cook ? cook->get_name() : company ? company->name : nullptr;
        } else if (const ContestTeam* team = def->get_team(row.team)) {
            // Name ids count from 1. The check comes first because the entry is dereferenced at
            // once; an id out of range leaves only the name blank.
            if (team->name_id >= 1 && team->name_id <= cook_cont_comp_name_res.count)
                name = cook_cont_comp_name_res.get(team->name_id)->name;
        }
        Font2D& name_font = player ? font_verdana12_bold_outline : font_verdana_12_bold;
        if (name)
            name_font.center_paragraph(X + 13, y + 3, X + 178, y + 27, name, kWhite, {.modes = kTint, .alignment = 2});
        Font2D& big = font_futura_xblk_20_bold_shadow_crop;
        // Stops short of the round just played, whose column belongs to draw_round_reveal(). In
        // round 3 this fills columns 0 and 1; in round 1 it draws nothing.
        for (i32 k = 0; k <= c->round - 2; ++k)
            big.center_text(column(k), y, column(k) + 62, y + 30,
                            misc.format_number(contest_layout::round_score(row, k + 1), 1), kWhite, 0, kTint, {});
        const i32 shown = contest_layout::shown_rank(table, r, final);
        big.center_text(X + 600, y, X + 632, y + 32, misc.format_number(shown + 1, 1), rank_colour(shown), 0, kTint,
                        {});
    }
    if (pass == 4 && reveal_on) draw_round_reveal(pass);
    // The button's picture comes in from the right edge. With W = 1024 it travels from 1024 to 704
    // and is at 864 halfway through.
    const float xs = t <= kSlideMs ? float(W()) - float(t) / float(kSlideMs) * float(W() - (X + 512)) : float(X + 512);
    // The same comparison as in next_round(), so that the picture agrees with what the button will
    // do.
    if (pass == 1) put(i32(xs), rest + kHeight, c->round < def->round_count ? "nextrd" : "ok");
    next_button.move(i16(i32(xs + 97.0f)), next_button.draw_rect[1], i16(i32(xs + 97.0f + 30.0f)),
                     next_button.draw_rect[3], 0);
    next_button.disp(pass);
    return true;
}

// Each call draws all rows, with an alpha worked out per row from the time since reveal_start;
// only the sound depends on a change of step.
void CookContScoreBroad::draw_round_reveal(i32 pass) {
    if (pass != 4) return;
    CookContest* c = contest();
    const ContestDef* def = definition();
    if (!c || !def) return;
    const i32 round = c->round, X = x0(), xc = column(round - 1);
    const u32 e = misc.get_time_ms() - reveal_start;
    const i32 step = contest_layout::reveal_step(e);
    const ScoreTable& table = c->score_table;
    const float top = contest_layout::board_top(misc.get_time_ms() - show_time, H());
    i32 best = 0;
    for (i32 j = 0; j < table.row_count; ++j) best = std::max(best, contest_layout::round_score(table.rows[j], round));
    const bool final = def->is_campaign_final();
    Font2D& big = font_futura_xblk_20_bold_shadow_crop;
    for (i32 j = 0; j < table.row_count; ++j) {
        const i32 y = i32(top + 40.0f) + kRowHeight * j;
        const u8 alpha = contest_layout::reveal_alpha(e, j);
        // In a campaign final the row's position in the table sets the colour, in place of a rank
        // worked out from this round's score.
        const i32 round_rank = final ? j : contest_layout::round_rank(table, j, round);
        const i32 total_rank = contest_layout::shown_rank(table, j, final);
        big.center_text(xc, y, xc + 62, y + 30,
                        misc.format_number(contest_layout::round_score(table.rows[j], round), 1),
                        rank_colour(round_rank, alpha), 0, kFade, {});
        big.center_text(X + 532, y, X + 594, y + 30, misc.format_number(table.rows[j].total(), 1),
                        rank_colour(total_rank, alpha), 0, kFade, {});
    }
    // Drawing repeats many times within one step, so a sound is due only when the step differs
    // from the one recorded last.
    if (step == last_reveal_step) return;
    if (step >= 0 && step < table.row_count) {
        // Compares scores, not positions, so each of several teams tied for the round's best gets
        // the top sound. The others get one of two at random.
        const bool top_score = contest_layout::round_score(table.rows[step], round) == best;
        const char* sound = top_score ? "SWS09" : misc.random_range(0, 1) == 1 ? "SWS02" : "SWS10";
        sound_man.play_sound_effect(SoundEffect{sound, 0.0f, 0.0f, 0.0f});
    }
    // Steps that belong to no row are recorded too, without a sound; after one of them, step 0 of
    // a later reveal counts as a change again.
    last_reveal_step = i16(step);
}
