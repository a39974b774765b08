/*
 * Has the contest award its prizes and leads the player through the result, one screen at a time.
 * show() compares the chefs' ranks before and after the award and chooses the first screen;
 * next_screen(), called by a click or by the introduction's timeout, finds the next one worth
 * showing and finishes the contest at SCREEN_END. disp() chooses between winning and failing by
 * the same player_won() test, and screen_start is the clock of the current screen. Textures are
 * loaded while drawing and released by process() a while after hide().
 */
#include "interface/contest/cook_cont_win_lose_panel.h"

#include <algorithm>

#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/contest/cook_contest.h"
#include "game/state/pop_rank.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/units/unit_chef.h"
#include "interface/menus/recipe_menu.h"

namespace {

constexpr i32 kTextureKind = 1;
// The result screens' pictures, the prize recipe's and ingredients'
// previews and the chefs' pictures.
constexpr const char* kTextureNames[CookContWinLosePanel::kTextures] = {"CCWINLOS", "RECIPREV", "INGRPREV", "CCWLCHEF"};
constexpr u32 kFailureFadeMs = 2000;
// The failure screen's pictures keep their colours and fade in by alpha.
constexpr ImageOptions kFading = {.modes = {0, 2, 0}};
constexpr i32 kLeft = 0;

}  // namespace

CookContWinLosePanel::~CookContWinLosePanel() { Frame2D::close(this); }

CookContest* CookContWinLosePanel::contest() {
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

ContestDef* CookContWinLosePanel::definition() {
    CookContest* c = contest();
    return c ? c->get_definition() : nullptr;
}

bool CookContWinLosePanel::init() {
    screens_set = &cook_cont_winlose_res;
    recipe_set = &recipe_preview_res;
    ingredient_set = &ingredient_preview_res;
    chef_set = &cook_cont_winlose_chef_res;
    for (TextureBase*& t : screen_textures) t = nullptr;
    hide_time = screen_start = 0;
    return true;
}

bool CookContWinLosePanel::deinit() {
    screens_set = nullptr;
    chef_set = nullptr;
    recipe_set = ingredient_set = nullptr;
    for (TextureBase*& t : screen_textures) {
        if (t) texture_manager.release(t);
        t = nullptr;
    }
    return true;
}

// The table's first row is the winner's, and team -1 is the player. Without a contest or a first
// row the player counts as not having won.
bool CookContWinLosePanel::player_won() const {
    CookContest* c = contest();
    const ScoreRow* first = c ? c->score_table.get(0) : nullptr;
    return first && first->team == -1;
}

const ContestPrize* CookContWinLosePanel::player_prize() const {
    CookContest* c = contest();
    const ContestDef* def = definition();
    if (!c || !def) return nullptr;
    // Stands if the player has no row, and then asks for the place after the last one. Prizes
    // count places from 1, so a player in row 2 gets get_prize(3).
    i32 place = c->score_table.row_count;
    for (i32 i = 0; i < c->score_table.row_count; ++i)
        if (c->score_table.rows[i].team == -1) {
            place = i;
            break;
        }
    return def->get_prize(place + 1);
}

void CookContWinLosePanel::show() {
    CookContest* c = contest();
    visible = 1;
    drawn = 0;
    i32 before[kMaxMembers] = {};
    for (u8& f : rank_improved) f = 0;
    const i32 members = c ? std::min<i32>(c->team_list.count, kMaxMembers) : 0;
    // Members count from 1 and the arrays from 0. The ranks have to be read before award_prizes(),
    // or there would be no old value to compare with.
    for (i32 n = members; n >= 1; --n) {
        UnitChef* chef = c->team_member(n);
        before[n - 1] = chef ? pop_rank.chef_rank(chef->id) : 0;
    }
    if (c) c->award_prizes();
    for (i32 n = members; n >= 1; --n) {
        UnitChef* chef = c->team_member(n);
        // A smaller number is a better rank: going from 5 to 3 sets the flag, staying at 5 does
        // not.
        rank_improved[n - 1] = chef && before[n - 1] > pop_rank.chef_rank(chef->id);
    }
    screen_start = misc.get_time_ms();
    screen = previous_screen = player_won() ? SCREEN_INTRO : SCREEN_FAILURE;
}

void CookContWinLosePanel::hide() {
    visible = 0;
    drawn = 0;
    hide_time = misc.get_time_ms();
}

void CookContWinLosePanel::next_screen() {
    const ContestPrize* prize = player_prize();
    previous_screen = screen;
    if (player_won()) {
        const bool ranked = rank_improved[0] || rank_improved[1] || rank_improved[2];
        for (;;) {
            ++screen;
            // Must precede the tests below, which dereference the prize. A winner without a prize
            // thus goes from the award straight to the end, even if a chef's rank improved.
            if (!prize && screen >= SCREEN_SKILL) {
                screen = SCREEN_END;
                break;
            }
            if (screen <= SCREEN_AWARD || screen >= SCREEN_END) break;
            if (screen == SCREEN_SKILL && prize->skill.level != 0) break;
            if (screen == SCREEN_RECIPE && prize->recipe_count != 0) break;
            if (screen == SCREEN_INGREDIENTS && prize->ingredient_count != 0) break;
            // Screens with nothing to show are passed over. If the prize is only cash, the loop
            // leaves SCREEN_AWARD (3), skips 4 to 6 and stops at 7; the next call goes to 8 if a
            // rank improved, otherwise to 9.
            if (screen == SCREEN_MONEY && prize->cash != 0.0f) break;
            if (screen == SCREEN_CHEF_RANK && ranked) break;
        }
    } else {
        screen = SCREEN_END;
    }
    screen_start = misc.get_time_ms();
    if (screen >= SCREEN_PLACE && screen <= SCREEN_CHEF_RANK) sound_man.play_music_cue(kReceivingMoneyCue);
    if (screen >= SCREEN_END)
        if (CookContest* c = contest()) c->finish(true);
}

bool CookContWinLosePanel::detect(u8 skip) {
    if (!visible || skip) return false;
    if (!input_device.click(kLeft)) return false;
    next_screen();
    return true;
}

void CookContWinLosePanel::process() {
    if (visible) {
        // The introduction moves on by itself after two seconds. next_screen() changes the screen,
        // so this happens once per showing.
        if (screen == SCREEN_INTRO && misc.get_time_ms() - screen_start >= kIntroMs) next_screen();
        return;
    }
    // Zero means nothing is waiting for release; the textures otherwise outlive hide() by ten
    // seconds, ready for a quick return.
    if (hide_time && misc.get_time_ms() - hide_time > kReleaseMs) {
        for (TextureBase*& t : screen_textures) {
            if (t) texture_manager.release(t);
            t = nullptr;
        }
        hide_time = 0;
    }
}

bool CookContWinLosePanel::disp(i32 pass) {
    if (!visible) return true;
    for (i32 i = 0; i < kTextures; ++i)
        if (kTextureNames[i] && !screen_textures[i])
            screen_textures[i] = texture_manager.load(kTextureNames[i], kTextureKind, false, false);
    if (player_won())
        draw_screen(pass);
    else
        draw_failure(pass);
    return true;
}

void CookContWinLosePanel::draw_failure(i32 pass) {
    if (pass != 1) return;
    const i32 W = current_display_mode.width, H = current_display_mode.height;
    // Both pictures share screen_start and so fade in together. At a height of 768 the first
    // stands at y = 300 and the second 218 lower, at 518.
    canvas.put_box_fade_in(screen_start, kFailureFadeMs, i16((W - 208) / 2), i16((H - 168) / 2), "T-FAILED",
                           screens_set, kFading, 0);
    canvas.put_box_fade_in(screen_start, kFailureFadeMs, i16((W - 336) / 2), i16((H - 168) / 2 + 218), "T-GIVEUP",
                           screens_set, kFading, 0);
}
