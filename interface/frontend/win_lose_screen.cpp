/*
 * Presents either a scenario's win or loss or a monthly progress panel, with two goal lists, dates
 * and the buttons that lead on from it. init() builds the frames and buttons once, and show() then
 * stores the result and mode and rewinds the lists. While visible, disp() draws in numbered passes
 * and keeps the city paused and deaf to input; detect() routes clicks to the popup, the buttons or
 * the monthly frame. The button handlers lead into next(), restart() or to_main_menu(), and
 * close() undoes what disp() imposed on the city. process() later releases the texture that show()
 * or disp() loaded.
 */
#include "interface/frontend/win_lose_screen.h"

#include <initializer_list>
#include <cstdio>
#include <ctime>

#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/date_info.h"
#include "engine/base/text_format.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/scenario_res.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_winlos.h"
#include "interface/business/end_of_month_report.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/frontend/main_menu.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"

namespace {

// Text takes its colour from the caller: the glyphs' colour is modulated.
constexpr DrawModes kTint = {2, 0, 0};

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kYellow = 0xFFFFFF00u;
constexpr i32 kBoxWidth = 536, kBoxHeight = 296;
// The monthly title's place inside the box: right of its left edge and below its two-pixel top
// edge, with a clear band under that edge so that the letters do not touch it.
constexpr i32 kTitleLeft = 8, kTitleTop = 5;
// The full length of the time gauge in pixels; gauge_width() clamps to it, so a day past the
// deadline cannot draw beyond the background.
constexpr i32 kGaugeWidth = 463, kGaugeHeight = 8;
// The second list lies kListGap below the first. Rows start 56 pixels into the box, so two
// 32-pixel rows end at 120, just above the bonus count at 126; a third would run into it and the
// second heading. Changing the row height means checking these offsets too.
constexpr i32 kRowHeight = 32, kListGap = 104, kMinRows = 4;
constexpr i32 kMonthlyWidth = 576, kMonthlyHeight = 380;
constexpr i32 kSecondsPerMinute = 60, kMinutesPerHour = 60;
// Music cues: the report's end, the win and loss tracks and their fades.
constexpr i32 kReportStopCue = 27, kWinCue = 20, kWinFadeCue = 21, kLoseCue = 22, kLoseFadeCue = 23;

// Narrows the coordinates to the canvas's 16-bit type in one place. The default -1 corner is for
// callers that give no extent; the gauge passes a real right and bottom to draw only part of its
// picture.
void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

// A goal's target or current value as the list shows it.
const char* value_text(u8 kind, float value) {
    switch (kind) {
    case END_COND_AVERAGE_SATISFACTION:
    case END_COND_SEAT_OCCUPANCY:
    case END_COND_PROFIT_MARGIN:
    case END_COND_MARKET_SHARE:
    case END_COND_COURSES_ON_TIME: return format_int_text(i32(value), 3);
    case END_COND_STAR_STATUS:
    case END_COND_AVERAGE_RATING:
    case END_COND_FOOD_RATING:
    case END_COND_SERVICE_RATING:
    case END_COND_ENVIRONMENT_RATING: return format_float_text(double(value), 1);
    case END_COND_MONTHLY_REVENUE:
    case END_COND_MONTHLY_PROFIT:
    case END_COND_SPENDING_PER_CUSTOMER:
    case END_COND_PROFIT_PER_CUSTOMER: return format_int_text(i32(value), 2);
    default: return format_int_text(i32(value), 1);
    }
}

// Used for the target of a cooking competition goal. Levels other than 1 and 2, zero included,
// share the last text.
const char* level_text(i32 level) {
    switch (level) {
    case 1: return t_basic_report_143();
    case 2: return t_basic_report_144();
    default: return t_basic_report_145();
    }
}

// Retry: with easier goals possible the question comes first.
bool play_again(WinLoseScreen& screen) {
    // When the question is put, the screen stays open behind the popup and nothing restarts yet.
    // Both choice buttons are put back to the unpressed state, so a press left from an earlier
    // showing is not carried over.
    if (screen.can_be_easier()) {
        screen.easier_popup.show();
        screen.retry_button.down = screen.easier_button.down = 0;
    } else {
        screen.retry();
        screen.close();
    }
    return true;
}
bool go_next(WinLoseScreen& screen) {
    screen.next();
    return true;
}
bool quit_to_main_menu(WinLoseScreen& screen) {
    screen.to_main_menu();
    return true;
}
// Offsets from the display's bottom right pixel, in the order a click is
// offered to them; Next and the title menu share a place (a won scenario
// enables the one, a lost the other).
const PanelButtonRow<WinLoseScreen> kButtons[] = {
    {&WinLoseScreen::again_button,
     {"again_up", "again_dn", "again_hl", nullptr},
     -201,
     -75,
     "Restart",
     nullptr,
     play_again},
    {&WinLoseScreen::next_button, {"nextU", "nextD", "nextO", nullptr}, -45, -75, nullptr, nullptr, go_next},
    {&WinLoseScreen::main_menu_button,
     {"cont_up", "cont_dn", "cont_hl", nullptr},
     -45,
     -75,
     "QuitMain",
     nullptr,
     quit_to_main_menu},
};

}  // namespace

// The qualified call picks the base class's close(), not the screen's own, which would resume the
// game and send music cues during destruction.
WinLoseScreen::~WinLoseScreen() { Frame2D::close(this); }

// Maps today's place between start and deadline to pixels. From day 100 to day 200, day 150 gives
// 0.5 * 463 = 231.5, cut to 231. A deadline on or before the start returns a full gauge, which
// also avoids dividing by zero; days before the start give 0.
i32 WinLoseScreen::gauge_width(i32 today, i32 start_day, i32 deadline_day) {
    if (deadline_day <= start_day) return kGaugeWidth;
    const float fraction = float(today - start_day) / float(deadline_day - start_day);
    const i32 w = i32(float(kGaugeWidth) * fraction);
    return w < 0 ? 0 : w > kGaugeWidth ? kGaugeWidth : w;
}

bool WinLoseScreen::init() {
    // Marked as already played so that no cue is pending until show() clears the flag.
    music_played = 1;
    pictures = &win_lose_screen_res;
    // Only cleared, not released: the texture is loaded on demand, so deinit() has to come before
    // a second init().
    panel_texture = nullptr;
    hidden_at = 0;
    const PanelOrigin monthly = centred_origin(kMonthlyWidth, kMonthlyHeight);
    monthly_frame.open(i16(monthly.x), i16(monthly.y), kMonthlyWidth, kMonthlyHeight, 0, &font_verdana_12_bold, 1, 0);
    const PanelOrigin easier = centred_origin(kEasierPopupWidth, kEasierPopupHeight);
    easier_popup.open(i16(easier.x), i16(easier.y), kEasierPopupWidth, kEasierPopupHeight, 1, &font_verdana_12_bold, 0,
                      200);
    easier_popup.set_text(t_winlos_winlosin_14());
    // The choice buttons are placed from the popup's own origin, so they move with it if its size
    // changes. Both sets of positions are computed here from the display size and not again when
    // drawing.
    create_panel_buttons(*this, kEasierChoiceButtons<WinLoseScreen>, pictures, easier);
    // The screen's own buttons stand from its bottom right pixel.
    create_panel_buttons(*this, kButtons, pictures, {current_display_mode.width - 1, current_display_mode.height - 1});
    win_rows = lose_rows = kVisibleRows;
    win_first = lose_first = 0;
    win_scroll_max = lose_scroll_max = 1;
    return true;
}

bool WinLoseScreen::deinit() {
    music_played = 1;
    for (Button2D* b : {&retry_button, &easier_button, &main_menu_button, &again_button, &next_button}) b->deinit();
    monthly_frame.close();
    easier_popup.close();
    // The pointer is cleared after the release so that a later deinit() or process() does not
    // release the same texture twice.
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    return true;
}

void WinLoseScreen::show(i16 new_result, i16 new_mode) {
    // A call while the screen is up is ignored, so the result and mode first shown stay until
    // close().
    if (visible) return;
    if (!panel_texture) panel_texture = texture_manager.load("WINLOSIN", kTextureKind, false, false);
    result = new_result;
    mode = new_mode;
    // list_shift moves the goal box up inside the monthly frame. It must be reset to 0 for the
    // result mode, since the value of the previous showing would otherwise remain.
    if (mode == MONTHLY) {
        monthly_frame.show();
        monthly_frame.ok_button.down = 0;
        list_shift = kMonthlyShift;
    } else {
        list_shift = 0;
    }
    win_first = lose_first = 0;
    win_scroll_max = scroll_max(game.win_goal_count, win_rows);
    lose_scroll_max = scroll_max(game.bonus_goal_count, lose_rows);
    // A copy for the heading's digits and the Again rule, taken at opening because next() raises
    // the game's own number.
    scenario = game.scenario_number;
    // Only arms the cue. disp() starts the music at its first draw that no report covers, so a
    // track does not begin underneath the end-of-month report.
    music_played = 0;
    visible = 1;
    drawn = 0;
}

// Restores what disp() switched off: the menu bars, the running clock and the city's input. The
// visible flag has to drop as well, or the next disp() would switch them all off again.
void WinLoseScreen::close() {
    // Starts the delay after which process() releases the texture.
    hidden_at = sys.last_tick_time;
    top_menu_bar.shown = 1;
    bot_menu_bar.shown = 1;
    sys.resume();
    if (game.scenario_number != 0) game_clock.skip_enabled = 1;
    monthly_frame.hide();
    easier_popup.hide();
    city_view.input_enabled = 1;
    visible = 0;
    drawn = 0;
    // Both fades are sent without asking which track was started. Setting music_played also
    // cancels a cue still waiting for its first draw.
    sound_man.play_music_cue(kWinFadeCue);
    sound_man.play_music_cue(kLoseFadeCue);
    music_played = 1;
}

// One suitable win goal is enough; bonus goals are not looked at. The range test relies on the
// order of the goal kinds: a new kind inserted between 1 and END_COND_FULLY_SATISFIED would count
// as one that can be eased, while kind 0 stays out.
bool WinLoseScreen::can_be_easier() const {
    for (i32 i = 0; i < game.win_goal_count; ++i) {
        const u8 kind = end_cond_res.kind_of_row(game.win_goals[i].row);
        if ((kind >= 1 && kind <= END_COND_FULLY_SATISFIED) || kind == END_COND_COOKING_COMPETITION) return true;
    }
    return false;
}

// A later scenario restarts from the autosave its won predecessor left,
// which moves on to the scenario again; a failed load returns to the title
// menu with the reason.
void WinLoseScreen::restart(i32 difficulty) {
    if (game.scenario_number != 1) {
        // Looked up before close(), and checked after it: with no save to load, the player lands
        // in the title menu instead of a half-closed scenario.
        GameFile* entry = restart_save();
        close();
        if (!entry) {
            to_main_menu();
            return;
        }
        SaveLoadOptions options;
        options.with_screen = false;
        // The chosen level travels with the load options, because the count held by the running
        // game belongs to the attempt being abandoned.
        options.retry_count = difficulty;
        load_saved_game(entry, options);
        return;
    }
    // The first scenario has no predecessor's save, so the world is emptied and the campaign
    // started afresh. Leaving the city mode comes first, before the world it shows is cleared.
    sys.set_game_mode(GAME_MODE_NONE, false);
    game.clear_world();
    main_menu.start_campaign(difficulty);
}

// The current autosave name is tried first and the general one is the fallback. Returns null when
// neither exists, which restart() must handle.
GameFile* WinLoseScreen::restart_save() const {
    if (GameFile* entry = game_file_array.find(current_auto_save_name)) return entry;
    return game_file_array.find(SAVE_AUTO_NAME);
}

void WinLoseScreen::retry() { restart(0); }

// Each easier retry goes one step beyond the present count: after two easings the next restart
// passes 3. retry() passes 0 and so drops earlier easings, as next() does for a new scenario.
void WinLoseScreen::easier() { restart(game.retry_count + 1); }

// The screen closes before the world is cleared, and a new game is set up before the city mode and
// camera are restored, so the title menu has a fresh city behind it.
void WinLoseScreen::to_main_menu() {
    close();
    game.clear_world();
    game.new_game();
    sys.set_game_mode(GAME_MODE_CITY, true);
    city_view.reset_camera(true);
    main_menu.load_pictures();
    main_menu.show();
}

// The order matters: the save is written while the scenario number is still the won one, and the
// score is taken from the reputation before the number moves on.
void WinLoseScreen::next() {
    // The autosave is the won scenario's end, from which a lost next one restarts.
    game_file_array.auto_save();
    game.retry_count = 0;
    game.score = game.reputation_value(5, true, 0);
    ++game.scenario_number;
    const ScenaRes* campaign = campaign_res.current_campaign();
    char text[Button2D::kCaptionLength];
    // Scenario numbers count from 1, so the last one is still playable: in a campaign of 10,
    // winning number 9 starts number 10, and winning number 10 gives 11 and counts the campaign as
    // completed. A missing campaign also takes the completed path.
    if (campaign && game.scenario_number <= campaign->scenario_count) {
        std::snprintf(text, sizeof text, "%s %s...", t_winlos_winlosin_1(), format_int_text(game.scenario_number, 1));
        rt_popup_window.set_text(text);
        game.start_campaign();
    } else {
        game.count_completed_campaign();
        rt_popup_window.set_text(t_winlos_winlosin_2());
    }
    close();
}

bool WinLoseScreen::detect(u8) {
    if (!visible) return false;
    // Nothing here while the end-of-month report or the research report is up.
    if (end_of_month_report.visible || recipe_research_report.visible) return false;
    // The popup is modal: whatever is clicked, the call returns true here, so the buttons beneath
    // it cannot react. Its choice buttons are offered the click before the popup itself.
    if (easier_popup.is_shown()) {
        if (!dispatch_panel_click(*this, kEasierChoiceButtons<WinLoseScreen>)) easier_popup.detect();
        return true;
    }
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (monthly_frame.is_shown()) {
        // OK closes the whole screen, not just the frame. Any other click is still claimed while
        // the frame is up.
        if (monthly_frame.detect() == PopUpWin::OK) close();
        return true;
    }
    return false;
}

void WinLoseScreen::disp_easier_popup(i32 pass) {
    const bool open = result == LOST && easier_popup.is_shown();
    // Written on every call, before the early return, so the choice buttons are disabled as soon
    // as the popup goes away.
    retry_button.enabled = easier_button.enabled = u8(open);
    if (!open) return;
    easier_popup.disp(u8(pass));
    retry_button.disp(pass);
    easier_button.disp(pass);
}

// Draws one goal list: pass 1 lays the row backgrounds and any other pass writes the texts. Rows
// start at first and stop after kVisibleRows.
void WinLoseScreen::draw_list(i32 pass, const EndCond* goals, i32 count, i32 first, i32 top, i32 cx) {
    // Short lists are padded to four background rows, so a list with one goal still shows striped
    // empty rows below it.
    const i32 shown_rows = count > kMinRows ? count : kMinRows;
    for (i32 r = first; r < shown_rows && r < first + kVisibleRows; ++r) {
        const i32 y0 = top + kRowHeight * (r - first);
        if (pass == 1) {
            // The stripe follows the goal's index, not its place on screen, so a row keeps its
            // shade when the list scrolls.
            put(cx + 8, y0, r % 2 == 0 ? "goalDa" : "goalLi", pictures);
            continue;
        }
        if (r >= count) continue;
        const EndCond& goal = goals[r];
        const u8 kind = end_cond_res.kind_of_row(goal.row);
        // The value, the description, the verdict and the counts above the lists all ask for
        // END_COND_LAST_MONTH; mixing periods could show a reached count that disagrees with the
        // rows.
        const float current = goal.current_value(END_COND_LAST_MONTH);
        const char* target_text = kind == END_COND_COOKING_COMPETITION ? level_text(i32(goal.target))
                                  : kind == END_COND_CUSTOM            ? t_basic_report_157()
                                                                       : value_text(kind, goal.target);
        // A competition has no running figure, so any nonzero value picks the first text and zero
        // the second. Custom goals show the same text for target and current value.
        const char* current_text = kind == END_COND_COOKING_COMPETITION
                                       ? (current != 0.0f ? t_basic_report_146() : t_basic_report_147())
                                   : kind == END_COND_CUSTOM ? t_basic_report_157()
                                                             : value_text(kind, current);
        font_verdana_10_bold.center_text(cx + 216, y0, cx + 318, y0 + kRowHeight, target_text, kWhite, 0, kTint, {});
        font_verdana_10_bold.center_text(cx + 318, y0, cx + 447, y0 + kRowHeight, current_text, kWhite, 0, kTint, {});
        // These goals have no restaurant line, so their description sits 10 pixels down, near the
        // row's middle, instead of 16 under a label. A custom goal gets the line only when it
        // names a restaurant.
        const bool label_line = kind != END_COND_STAR_CHEF_RANK && kind != END_COND_STAR_CHEF_CELEBRITY &&
                                kind != END_COND_COOKING_COMPETITION &&
                                !(kind == END_COND_CUSTOM && goal.firm_number == 0);
        // A goal about one restaurant is labelled with the restaurant's name.
        if (label_line && goal.firm_number) {
            // The restaurant may no longer be found; the label is then just a colon. The buffer
            // leaves room for the colon and the terminator beyond the name.
            const Firm* firm = find_firm_by_name_number(goal.firm_number);
            char label[FIRM_NAME_LEN + 2];
            std::snprintf(label, sizeof label, "%s:", firm ? firm->get_name() : "");
            font_verdana_10_bold.put_text(cx + 16, y0 + 2, label, kWhite, cx + 208, 0, kTint, {});
        } else if (label_line) {
            font_verdana_10_bold.put_text(cx + 16, y0 + 2, t_basic_report_158(), kWhite, cx + 208, 0, kTint, {});
        }
        if (const char* description = goal.format_value(END_COND_LAST_MONTH))
            font_verdana_10_bold.put_text(cx + 16, y0 + (label_line ? 16 : 10), description, kWhite, cx + 208, 0, kTint,
                                          {});
        const bool reached = goal.is_reached(END_COND_LAST_MONTH);
        font_verdana_10_bold.center_text(cx + 447, y0, cx + 520, y0 + kRowHeight,
                                         reached ? t_basic_report_167() : t_basic_report_168(),
                                         reached ? kYellow : kWhite, 0, kTint, {});
    }
}

bool WinLoseScreen::disp(i32 pass) {
    if (!panel_texture) panel_texture = texture_manager.load("WinLosIn", kTextureKind, false, false);
    if (!visible) return false;
    // Nothing is drawn while the end-of-month report or the research report is up.
    if (end_of_month_report.visible || recipe_research_report.visible) return false;
    // Runs once per showing, although disp() is called for several passes. Any result other than
    // WON takes the loss track.
    if (!music_played) {
        sound_man.play_music_cue(kReportStopCue);
        sound_man.play_music_cue(result == WON ? kWinCue : kLoseCue);
        music_played = 1;
    }
    // The speed test skips the pause when time already stands still, since this line is reached in
    // every pass.
    if (sys.speed != 0 && sys.game_mode == GAME_MODE_CITY) sys.pause();
    if (mode == RESULT) top_menu_bar.shown = bot_menu_bar.shown = 0;
    city_view.close_panels(true, true, false);
    city_view.input_enabled = 0;

    const i32 x1 = left, y1 = top, x2 = right, y2 = bottom;
    // cy0 is the centred top of the box and cy the shifted one used by the lists. They are equal
    // in the result mode; with edges 0 and 1023, cx is (1023 - 536) / 2 = 243.
    const i32 cx = (x1 + x2 - kBoxWidth) / 2, cy0 = (y1 + y2 - kBoxHeight) / 2, cy = cy0 - list_shift;
    const i32 reached_win = [&] {
        i32 n = 0;
        for (i32 i = 0; i < game.win_goal_count; ++i) n += game.win_goals[i].is_reached(END_COND_LAST_MONTH);
        return n;
    }();
    const i32 reached_bonus = [&] {
        i32 n = 0;
        for (i32 i = 0; i < game.bonus_goal_count; ++i) n += game.bonus_goals[i].is_reached(END_COND_LAST_MONTH);
        return n;
    }();
    // Outside the numbered scenarios the game's own first day serves as the start for the gauge,
    // the date and the elapsed time.
    const i32 start_day = game.scenario_number != 0 ? game.scenario_start_day : game_clock.start_day;
    if (pass == 2 && mode == RESULT) {
        canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y1 + 23), nullptr, {.colour = kBlack}, 3);
        canvas.put_texture(i16(x1), i16(y2 - 39), i16(x2), i16(y2), nullptr, {.colour = kBlack}, 3);
    }
    if (pass == 1) {
        if (mode == RESULT) {
            canvas.put_box(i16(x1), i16(y1 + 24), i16(x1 + 296), i16(y1 + 63), "topback", pictures, kWhite, {}, 0.0f);
            canvas.put_box(i16(x2 - 296), i16(y2 - 79), i16(x2), i16(y2 - 40), "botback", pictures, kWhite, {}, 0.0f);
            canvas.put_box(i16(x1 + 40), i16(y2 - 72), i16(x1 + 248), i16(y2 - 48), "scoreTo", pictures, kWhite, {},
                           0.0f);
            put((x1 + x2 - 520) / 2, cy0 + 306, "scoreLst", pictures);
            put(x1 + 3, y1 + 24, "sc", pictures);
            // Two digits are drawn as separate pictures named by the character: scenario 7 gives 0
            // and 7, scenario 12 gives 1 and 2. The buffer is reused, so the tens must be drawn
            // before the units overwrite it.
            char digit[2] = {char('0' + (scenario / 10) % 10), 0};
            put(x1 + 179, y1 + 24, digit, pictures);
            digit[0] = char('0' + scenario % 10);
            put(x1 + 202, y1 + 24, digit, pictures);
        } else {
            monthly_frame.disp(1);
        }
        canvas.put_box(i16(cx), i16(cy), i16(cx + kBoxWidth), i16(cy + kBoxHeight), "midback", pictures, kWhite, {},
                       0.0f);
        put(cx + 8, cy + 40, "goalHead", pictures);
        put(cx + 8, cy + 144, "goalHead", pictures);
        if (mode == MONTHLY) {
            put(cx + 38, cy + 229, "guageBk", pictures);
            const i32 gw = gauge_width(game_clock.day, start_day, game.deadline_day);
            // The corner is inclusive, hence the -1: a width of 231 ends at cx + 269. A zero width
            // is skipped because it would put the right edge left of the start.
            if (gw > 0) put(cx + 39, cy + 231, "guage", pictures, cx + 39 + gw - 1, cy + 231 + kGaugeHeight - 1);
        }
        put(cx + 32, cy + 260, "infoBar", pictures);
        draw_list(1, game.win_goals, game.win_goal_count, win_first, cy + 56, cx);
        draw_list(1, game.bonus_goals, game.bonus_goal_count, lose_first, cy + 160, cx);
        if (result == WON) put((x1 + x2 - 389) / 2, cy0 + 228, "congrats", pictures);
        if (result == LOST) put((x1 + x2 - 353) / 2, cy0 + 228, "failed", pictures);
    }
    if (pass == 4) {
        if (mode == RESULT) {
            font_verdana_12_bold.put_text(cx + 8, cy0 + 22, t_basic_winlosin_1(), kWhite, -1, 0, kTint, {});
            font_verdana12_bold_outline.put_text(x1 + 40, y2 - 88, t_basic_report_91(), kBlack, -1, 0, kTint, {});
            font_verdana_12_bold.put_text_right(
                x1 + 240, y2 - 68, format_int_text(i32(game.reputation_value(5, true, 0)), 1), kBlack, 0, kTint, {});
            const i32 x = (x1 + x2 - 520) / 2;
            if (result == WON) {
                font_verdana_10.center_text(x, cy0 + 306, x + 520, cy0 + 322, t_basic_winlosin_9(), kBlack, 0, kTint,
                                            {});
                font_verdana_10_bold.put_text(x2 - 256, y2 - 68, t_basic_winlosin_8(), kBlack, -1, 0, kTint, {});
                font_verdana_10.put_text_right(x2 - 50, y2 - 68, t_basic_winlosin_7(), kBlack, 0, kTint, {});
            } else {
                font_verdana_10.center_text(x, cy0 + 306, x + 520, cy0 + 322, t_basic_winlosin_2(), kBlack, 0, kTint,
                                            {});
                if (scenario == 1)
                    font_verdana_10.put_text_right(x2 - 206, y2 - 66, t_basic_winlosin_5(), kBlack, 0, kTint, {});
                font_verdana_10.put_text_right(x2 - 50, y2 - 66, t_basic_winlosin_6(), kBlack, 0, kTint, {});
            }
        } else {
            // Counts calendar months and ignores the day. A deadline in March 2003 seen from
            // December 2002 gives 24039 - 24036 = 3. Zero and negative differences fall to the
            // last text along with four and more.
            const i32 months = (date_info.get_date_part(game.deadline_day, 'Y') * 12 +
                                date_info.get_date_part(game.deadline_day, 'M')) -
                               (game_clock.year * 12 + game_clock.month);
            const char* left_text = months == 1   ? t_winlos_winlosin_6()
                                    : months == 2 ? t_winlos_winlosin_7()
                                    : months == 3 ? t_winlos_winlosin_8()
                                                  : t_winlos_winlosin_9(months);
            font_verdana_12_bold.center_text(cx, cy + 245, cx + kBoxWidth, cy + 262, left_text, kWhite, 0, kTint, {});
            // The title sits inside the box's frame, under its top edge and in line with the
            // headings below: our fonts start their capitals at the line's top, with none of the
            // leading a place two pixels above the box allowed for, so there it crossed the edge.
            font_verdana_12_bold.put_text(cx + kTitleLeft, cy + kTitleTop, t_winlos_winlosin_10(), kWhite, -1, 0, kTint,
                                          {});
            font_verdana_12_bold.put_text(cx + 8, cy + 21, t_winlos_winlosin_13(), kWhite, -1, 0, kTint, {});
            font_verdana_12.put_text_right(cx + 500, cy + 312, t_winlos_winlosin_12(), kWhite, 0, kTint, {});
        }
        // Zero and one goal share the first text; the other is for two or more.
        const char* win_count = game.win_goal_count < 2 ? t_basic_report_93(reached_win, game.win_goal_count)
                                                        : t_basic_report_171(reached_win, game.win_goal_count);
        font_verdana_10_bold.put_text(cx + 152, cy + 22, win_count, kWhite, -1, 0, kTint, {});
        const char* bonus_count = game.bonus_goal_count < 2 ? t_basic_report_94(reached_bonus, game.bonus_goal_count)
                                                            : t_basic_report_172(reached_bonus, game.bonus_goal_count);
        font_verdana_10_bold.put_text(cx + 156, cy + 126, bonus_count, kWhite, -1, 0, kTint, {});
        for (i32 off : {0, kListGap}) {
            const i32 y = cy + 40 + off;
            font_verdana_10_bold.put_text(cx + 16, y, t_basic_report_95(), kBlack, -1, 0, kTint, {});
            font_verdana_10_bold.center_text(cx + 216, y, cx + 318, y + 17, t_basic_report_96(), kBlack, 0, kTint, {});
            font_verdana_10_bold.center_text(cx + 318, y, cx + 447, y + 17, t_basic_report_97(), kBlack, 0, kTint, {});
            font_verdana_10_bold.center_text(cx + 447, y, cx + 520, y + 17, t_basic_report_98(), kBlack, 0, kTint, {});
        }
        draw_list(4, game.win_goals, game.win_goal_count, win_first, cy + 56, cx);
        draw_list(4, game.bonus_goals, game.bonus_goal_count, lose_first, cy + 160, cx);
        font_verdana_10.put_text(cx + 40, cy + 275, t_basic_report_141(), kBlack, -1, 0, kTint, {});
        font_verdana_10.put_text_right(cx + 496, cy + 275, t_basic_report_142(), kBlack, 0, kTint, {});
        auto date_of = [](i32 day) {
            return t_basic_date_1(date_info.get_date_part(day, 'D'), date_info.get_date_part(day, 'M'),
                                  date_info.get_date_part(day, 'Y'));
        };
        font_verdana_10.put_text(cx + 40, cy + 264, date_of(start_day), kBlack, -1, 0, kTint, {});
        font_verdana_10.put_text_right(cx + 496, cy + 264, date_of(game.deadline_day), kBlack, 0, kTint, {});
        font_verdana_10.center_text(cx + 32, cy + 263, cx + 504, cy + 275,
                                    t_basic_report_100(t_basic_date_diff(start_day, game_clock.day, 0, 0)), kBlack, 0,
                                    kTint, {});
        // Adds the seconds since play_start to those already counted. A sum of 7500 seconds
        // becomes 125 minutes and is shown as 2 hours and 5 minutes; leftover seconds are dropped.
        const u32 played = u32(std::time(nullptr)) - game_clock.play_start + game_clock.played_seconds;
        const i32 minutes = i32(played / kSecondsPerMinute);
        font_verdana_10.center_text(
            cx + 32, cy + 275, cx + 504, cy + 287,
            t_basic_report_101(t_basic_time_span(minutes / kMinutesPerHour, minutes % kMinutesPerHour, 0, 0, 0, 1)),
            kBlack, 0, kTint, {});
    }
    // The frame itself lies under the screen (pass 1 above); its OK button
    // follows it through the other passes.
    if (mode == MONTHLY && pass != 1) monthly_frame.disp(u8(pass));
    // Won: only Next; lost: Again (stage 1, or with a restart save) and the title menu; progress: the frame's OK.
    next_button.enabled = u8(result == WON);
    // The save is searched for only after a loss beyond the first scenario, as the tests before it
    // stop early. The flag is set before the drawing below, which leaves Again out when it is off.
    again_button.enabled = u8(result == LOST && (scenario == 1 || game_file_array.find(current_auto_save_name)));
    main_menu_button.enabled = u8(result == LOST);
    if (pass == 1) {
        if (mode == RESULT && result == WON) next_button.disp(1);
        if (mode == RESULT && result == LOST) {
            if (again_button.enabled) again_button.disp(1);
            main_menu_button.disp(1);
        }
    }
    return true;
}

void WinLoseScreen::process() {
    // hidden_at doubles as the timer's on switch: 0 means nothing is waiting. The delay lets a
    // screen reopened soon after closing reuse its texture, and clearing the value makes the
    // release happen once per closing.
    if (!visible && hidden_at != 0 && sys.last_tick_time - hidden_at > kReleaseAfterMs) {
        if (panel_texture) texture_manager.release(panel_texture);
        panel_texture = nullptr;
        hidden_at = 0;
    }
}
