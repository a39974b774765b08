// The box that ends a tile-game level, centred in the display's pixels: a
// win lists its results counting up and offers next (the level ends and
// its score goes to the game's slot); a loss offers retry and retry easier.
#include <cstdio>
#include <iterator>

#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "generated/texts/t_tgame.h"
#include "interface/panel_layout.h"
#include "interface/tutorial/tile_game_panel.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr const char* kTexture = "TILEGAME";
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kLightBlue = 0xFF00C0FFu;
constexpr DrawModes kTint = {2, 0, 0};

// A loss offers retry and retry easier, a win next; each closes the box.
template <bool kEasier>
bool retry_level(TileGameWinLosePanel& box) {
    // Hiding comes first, so hide_time is stamped and the box takes no more clicks before the
    // level restarts.
    box.hide();
    tile_game_panel.restart(kEasier);
    return true;
}
bool leave_level(TileGameWinLosePanel& box) {
    box.hide();
    tile_game_panel.leave();
    return true;
}

// The buttons, from the box's top left corner; the box moves them when it
// shows. A disabled button shows its pressed face.
const PanelButtonRow<TileGameWinLosePanel> kButtons[] = {
    {&TileGameWinLosePanel::retry_button,
     {"retryU", "retryD", "retryO", "retryD"},
     30,
     98,
     nullptr,
     nullptr,
     retry_level<false>},
    {&TileGameWinLosePanel::easier_button,
     {"easierU", "easierD", "easierO", "easierD"},
     30,
     138,
     nullptr,
     nullptr,
     retry_level<true>},
    {&TileGameWinLosePanel::next_button, {"nextU", "nextD", "nextO", "nextD"}, 30, 265, nullptr, nullptr, leave_level},
};
// The result whose box shows each row's button.
constexpr i32 kResultOfRow[] = {TileGameWinLosePanel::LOSS, TileGameWinLosePanel::LOSS, TileGameWinLosePanel::WIN};
// The two tables are matched by index. The assertion catches a missing entry but not a wrong
// order, so a new button needs its result at the same position.
static_assert(std::size(kResultOfRow) == std::size(kButtons), "a result for every button");

// White text with a one-pixel black outline, cut at `limit`.
void outlined(i32 x, i32 y, const char* text, i32 limit) {
    // Eight black copies, one for each neighbouring pixel, go down first; the white text must come
    // last to stay on top of them.
    for (i32 dx = -1; dx <= 1; ++dx)
        for (i32 dy = -1; dy <= 1; ++dy)
            if (dx || dy) font_verdana_12_bold.put_text(x + dx, y + dy, text, kBlack, limit, 0, kTint, {});
    font_verdana_12_bold.put_text(x, y, text, kWhite, limit, 0, kTint, {});
}

// One counter's step towards its result: a 200th of it a tick, or 1.
void count_up(i32& shown, i32 result, bool by_share) {
    // A zero or negative result is displayed as 0 and never counted.
    if (result <= 0) {
        shown = 0;
        return;
    }
    // A result of 1000 gives steps of 5 up to 995, then steps of 1 for the last 5, so the counter
    // lands exactly on it after 204 ticks. Below 200 the division gives 0 and the counter moves by
    // 1.
    const i32 step = by_share ? result / TileGameWinLosePanel::kCountSteps : 0;
    const i32 left = result - shown;
    if (left <= 0) return;
    shown += step == 0 || left <= step ? 1 : step;
}

}  // namespace

TileGameWinLosePanel::~TileGameWinLosePanel() { Frame2D::close(this); }

// The buttons are created at 0, 0 because layout() places them each time the box shows. The
// texture is left to disp(), which loads it when first needed.
bool TileGameWinLosePanel::init() {
    pictures = &tile_game_res;
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    results = shown = TileGameResults{};
    results_set = 0;
    kind = NONE;
    visible = 0;
    return true;
}

// The texture goes back to the manager, while pictures is just cleared: it points at
// tile_game_res, which the other tile-game panels share.
bool TileGameWinLosePanel::deinit() {
    for (const PanelButtonRow<TileGameWinLosePanel>& row : kButtons) (this->*row.button).deinit();
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    pictures = nullptr;
    return true;
}

// Must come before show(WIN), which refuses to open without results. Clearing shown restarts the
// counting from zero, and choosing the headline here keeps it the same from frame to frame.
void TileGameWinLosePanel::set_results(const TileGameResults& r) {
    shown = TileGameResults{};
    results = r;
    headline = misc.random(2) + 1;
    results_set = 1;
}

// The height depends on the result, so the box is centred anew before the buttons take their
// places from left and top. Buttons of the other result move too; detect() and disp() pass over
// them.
void TileGameWinLosePanel::layout(i32 k) {
    const i32 h = k == WIN ? kWinHeight : kLossHeight;
    centre_on_display(*this, kWidth, h);
    for (const PanelButtonRow<TileGameWinLosePanel>& row : kButtons)
        (this->*row.button).move(i16(left + row.x), i16(top + row.y), -1, -1, 0);
}

// A refused call returns false and leaves the box as it was.
bool TileGameWinLosePanel::show(i32 k) {
    if ((k != WIN && k != LOSS) || (k == WIN && !results_set)) return false;
    kind = k;
    layout(k);
    visible = 1;
    drawn = 0;
    return true;
}

void TileGameWinLosePanel::hide() {
    // Stamped only on the change from visible to hidden, so hiding again does not put off the
    // texture's release.
    if (visible) hide_time = misc.get_time_ms();
    visible = 0;
    drawn = 0;
}

void TileGameWinLosePanel::process() {
    // A box hidden at 50000 ms gives up its texture once the clock passes 60000. Showing it again
    // before then keeps the texture, and a hide_time of 0 means no release is pending.
    if (!visible && hide_time && misc.get_time_ms() - hide_time > TileGamePanel::kReleaseMs) {
        if (texture) texture_manager.release(texture);
        texture = nullptr;
        hide_time = 0;
    }
    if (!visible || kind != WIN) return;
    count_up(shown.tiles_matched, results.tiles_matched, true);
    count_up(shown.goal_tiles_matched, results.goal_tiles_matched, true);
    count_up(shown.final_score, results.final_score, true);
    // Optional items and the time bonus rise by 1 a tick whatever their size, so a bonus of 300
    // takes 300 ticks.
    count_up(shown.optional_items, results.optional_items, false);
    count_up(shown.time_bonus, results.time_bonus, false);
}

bool TileGameWinLosePanel::detect(u8 skip) {
    if (!visible || skip) return false;
    // Stops at the first button used, because its action has already hidden the box and changed
    // the level.
    for (size_t i = 0; i < std::size(kButtons); ++i)
        if (kResultOfRow[i] == kind && click_row(*this, kButtons, i)) return true;
    return false;
}

bool TileGameWinLosePanel::disp(i32 pass) {
    if (!visible) return true;
    // Loads again after process() has released the texture, so a box shown much later still has
    // it.
    if (!texture) texture = texture_manager.load(kTexture, kTextureKind, false, false);
    const i32 x1 = left, y1 = top, x2 = left + kWidth;
    if (pass == 1) {
        const i32 h = kind == WIN ? kWinHeight : kLossHeight;
        // The top piece is 35 pixels high and the bottom one 21; the middle stretches between
        // them, from 35 to 310 in a win's 331 and from 35 to 183 in a loss's 204.
        canvas.put_bitmap(i16(x1), i16(y1), "win_top", pictures, {.right = i16(x2), .bottom = i16(y1 + 35)});
        canvas.put_bitmap(i16(x1), i16(y1 + 35), "win_mid", pictures, {.right = i16(x2), .bottom = i16(y1 + h - 21)});
        canvas.put_bitmap(i16(x1), i16(y1 + h - 21), "win_bot", pictures, {.right = i16(x2), .bottom = i16(y1 + h)});
        for (size_t i = 0; i < std::size(kButtons); ++i)
            if (kResultOfRow[i] == kind) (this->*kButtons[i].button).disp(1);
        return true;
    }
    if (pass != 4) return true;
    const char* title = kind == WIN ? t_tgame_winlose_16() : t_tgame_winlose_17();
    // The two bits of d choose the four diagonal offsets: 0 is left and up, 1 right and up, 2 left
    // and down, 3 right and down.
    for (i32 d = 0; d < 4; ++d)
        font_verdana_12_bold.center_text(x1 + (d & 1 ? 1 : -1), y1 - 5 + (d & 2 ? 1 : -1), x2 + (d & 1 ? 1 : -1),
                                         y1 + 30 + (d & 2 ? 1 : -1), title, kBlack, 0, kTint, {});
    font_verdana_12_bold.center_text(x1, y1 - 5, x2, y1 + 30, title, kLightBlue, 0, kTint, {});
    // 351 is the width of 381 less the same 30-pixel margin that the text has on its left.
    const i32 limit = x1 + 351, tx = x1 + 30;
    if (kind == LOSS) {
        outlined(tx, y1 + 50, t_tgame_winlose_13(), limit);
        outlined(x1 + 68, y1 + 106, t_tgame_winlose_14(), limit);
        outlined(x1 + 68, y1 + 146, t_tgame_winlose_15(), limit);
        return true;
    }
    outlined(tx, y1 + 50, t_tgame_winlose(headline), limit);
    outlined(tx, y1 + 82, t_tgame_winlose_4(shown.tiles_matched), limit);
    outlined(tx, y1 + 104, t_tgame_winlose_5(shown.goal_tiles_matched), limit);
    outlined(tx, y1 + 126, t_tgame_winlose_6(shown.optional_items), limit);
    // Read from results, as the time is not counted up: 125000 ms gives 2 minutes and 5 seconds.
    // Seconds below 10 use a text of their own.
    const i32 minutes = results.elapsed_ms / 60000, seconds = results.elapsed_ms % 60000 / 1000;
    outlined(tx, y1 + 158, seconds < 10 ? t_tgame_winlose_8(minutes, seconds) : t_tgame_winlose_7(minutes, seconds),
             limit);
    outlined(tx, y1 + 180, t_tgame_winlose_9(shown.time_bonus), limit);
    outlined(tx, y1 + 202, t_tgame_winlose_10(shown.final_score), limit);
    // The gain is mentioned only when there is one; otherwise the line gives just the value.
    outlined(tx, y1 + 234,
             results.chef_gain > 0 ? t_tgame_winlose_11(results.chef_gain, results.chef_value)
                                   : t_tgame_winlose_18(results.chef_value),
             limit);
    outlined(x1 + 68, y1 + 273, t_tgame_winlose_12(), limit);
    return true;
}
