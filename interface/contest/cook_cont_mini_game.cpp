/*
 * Runs the common part of a timed bonus play: start() resets the state, calls the game's setup()
 * and starts the clock, process() advances the play on each call, and disp() and disp_box() draw
 * the panel and the box over it. The state field steers all of it: while PLAYING, clicks go to the
 * game's own detect_play(), and in the other states only to the box. A play ends through
 * hand_back() or lose(), whose box is closed by OK, or directly through quit; both ways lead to
 * close(). init() must come before start(), because it sets the bitmaps and creates the buttons.
 */
#include "interface/contest/cook_cont_mini_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/contest/contest_def.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/scenario_res.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr DrawModes kTint = {2, 0, 0};

i32 W() { return current_display_mode.width; }
i32 H() { return current_display_mode.height; }

// An unknown section gives null just like an unknown key, so callers need only one check.
GamePlayKey* find_key(const char* section, const char* key) {
    GamePlaySection* s = game_play_res.find_section(section);
    return s ? game_play_res.find_key(s, key) : nullptr;
}

// A missing key reads as an empty value, which converts to 0.
const char* key_value(const char* section, const char* key) {
    const GamePlayKey* k = find_key(section, key);
    return k ? k->value : "";
}

// Help and quit stand in the panel's button row, from its left edge; OK
// shows in the help and result boxes, which place it.
enum MiniGameButton : u8 { HELP_BUTTON, QUIT_BUTTON, OK_BUTTON };
// The entries must stay in the order of MiniGameButton, whose values are passed as row numbers
// when the buttons are created and tested. The OK entry starts hidden at 0, 0 because disp_box()
// positions it.
const PanelButtonRow<CookContMiniGamePanel> kButtons[] = {
    {&CookContMiniGamePanel::help_button,
     {"help_Up", "help_Dn", "help_Hl", "help_Ds"},
     15,
     0,
     "MGHELP",
     nullptr,
     CookContMiniGamePanel::open_help},
    {&CookContMiniGamePanel::quit_button,
     {"exit_Up", "exit_Dn", "exit_Hl", "exit_Ds"},
     238,
     0,
     "MGQUIT",
     nullptr,
     CookContMiniGamePanel::quit_game},
    {&CookContMiniGamePanel::ok_button,
     {"OKU", "okD", "OKH", nullptr},
     0,
     0,
     nullptr,
     nullptr,
     CookContMiniGamePanel::close_box,
     {.visible = 0}},
};

}  // namespace

// The call must be qualified: this class has its own close() without arguments, which hides the
// base class's name.
CookContMiniGamePanel::~CookContMiniGamePanel() { Frame2D::close(this); }

// Computed afresh on each call from the current display width: at 1024 pixels the panel starts at
// (1024 - 288) / 2 = 368.
i32 CookContMiniGamePanel::x0() const { return (W() - kWidth) / 2; }
i32 CookContMiniGamePanel::y0() const { return (H() - layout.height) / 2; }

// Null when there is no current place, and a place may have no contest, so callers check the
// result.
CookContest* CookContMiniGamePanel::current_contest() {
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

ContestDef* CookContMiniGamePanel::contest_definition() {
    CookContest* c = current_contest();
    return c ? c->get_definition() : nullptr;
}

void CookContMiniGamePanel::play_sound(const char* name) {
    sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f});
}

float CookContMiniGamePanel::campaign_factor() {
    const ScenaRes* campaign = campaign_res.current_campaign();
    const i32 c = campaign ? campaign->scenario_count : 0;
    // A campaign without scenarios (or none at all) leaves the speeds as the level gives them.
    if (c <= 0) return 1.0f;
    // With 10 scenarios, scenario number 3 gives (3 + 10) / 10 = 1.3. The cast comes before the
    // division, which would otherwise drop the fraction.
    return float(game.scenario_number + c) / float(c);
}

i32 CookContMiniGamePanel::level_int(const char* key) const {
    char name[GAME_PLAY_NAME_LEN + 8];
    // Levels above 9 keep using the last key: at play_level 12 "TIMER" still reads TIMER9. A key
    // that is not there yields 0.
    std::snprintf(name, sizeof name, "%s%d", key, play_level < kMaxLevel ? i32(play_level) : kMaxLevel);
    return std::atoi(key_value(layout.section, name));
}

float CookContMiniGamePanel::level_real(const char* key) const {
    char name[GAME_PLAY_NAME_LEN + 8];
    // The same suffix rule as level_int(), but the value keeps its fraction.
    std::snprintf(name, sizeof name, "%s%d", key, play_level < kMaxLevel ? i32(play_level) : kMaxLevel);
    return std::strtof(key_value(layout.section, name), nullptr);
}

i32 CookContMiniGamePanel::section_int(const char* section, const char* key) {
    return std::atoi(key_value(section, key));
}

bool CookContMiniGamePanel::help_wanted() const {
    if (layout.number == 5) return game_config.contest5_flag != 0;
    // Games 1 to 4 share one field, a bit each: game 3 tests bit 2, mask 4. Game 5 has a field of
    // its own.
    return (game_config.contest_flags >> (layout.number - 1)) & 1;
}

void CookContMiniGamePanel::set_help_wanted(bool on) {
    if (layout.number == 5) {
        game_config.contest5_flag = on ? 1 : 0;
    } else {
        const u8 bit = u8(1u << (layout.number - 1));
        // Only this game's bit changes; the flags of the other games must survive.
        game_config.contest_flags = u8(on ? game_config.contest_flags | bit : game_config.contest_flags & ~bit);
    }
    // The configuration is written at once, on each call, not when the panel closes.
    game_config.save();
}

// ---- slots ------------------------------------------------------------------------------------------------------

bool CookContMiniGamePanel::init() {
    bitmaps = layout.set;
    texture_ref = nullptr;
    hide_time = 0;
    // The level restarts only here. start() leaves it alone, so it keeps rising from play to play
    // until the next init().
    play_level = 0;
    state = PLAYING;
    const i32 X = x0(), Y = y0();
    for (MiniGameButton row : {HELP_BUTTON, QUIT_BUTTON})
        create_row_button(*this, kButtons, row, bitmaps, {X, Y + layout.buttons_y});
    // OK and the checkbox get a placeholder position; disp_box() moves them before it draws them.
    create_row_button(*this, kButtons, OK_BUTTON, bitmaps, {0, 0});
    help_checkbox.create_custom(0, 0, 16, 16, draw_checkbox, {.visible = 0});
    help_checkbox.set = bitmaps;
    // Must follow the assignment of bitmaps, which create_play_button() hands on to the button.
    create_play_buttons();
    return true;
}

bool CookContMiniGamePanel::deinit() {
    bitmaps = nullptr;
    if (texture_ref) texture_manager.release(texture_ref);
    // Cleared so that neither process() nor a second deinit() releases the same reference again,
    // and the next draw loads it anew.
    texture_ref = nullptr;
    help_button.deinit();
    quit_button.deinit();
    ok_button.deinit();
    help_checkbox.deinit();
    deinit_play_buttons();
    return true;
}

void CookContMiniGamePanel::show_button(Button2D& b) const {
    b.visible = 1;
    b.drawn = 0;
}

void CookContMiniGamePanel::hide_button(Button2D& b) {
    b.visible = 0;
    b.drawn = 0;
}

// The hit area spans 35 pixels from the given corner, while the picture is drawn 14 pixels further
// up and left, so it reaches beyond the area that takes clicks.
void CookContMiniGamePanel::create_play_button(Button2D& b, i32 left, i32 top) {
    b.create_custom(i16(left), i16(top), i16(left + 35), i16(top + 35),
                    [](Button2D* button, i32 pass) {
                        if (pass != 1) return false;
                        const i16 x = i16(button->draw_rect[0] - 14), y = i16(button->draw_rect[1] - 14);
                        // The resting face is part of the panel's background.
                        if (button->down)
                            canvas.put_bitmap(x, y, "ButtonDn", button->set, {});
                        else if (button->enabled && button->visible &&
                                 input_device.is_mouse_in_area(button->draw_rect[0], button->draw_rect[1],
                                                               button->draw_rect[2], button->draw_rect[3]))
                            canvas.put_bitmap(x, y, "ButtonHL", button->set, {});
                        return true;
                    },
                    {});
    // The draw function captures nothing and takes its bitmaps from the button, so the set has to
    // be stored there.
    b.set = bitmaps;
    b.set_click_sound("SWS11");
}

// ---- a play -----------------------------------------------------------------------------------------------------

void CookContMiniGamePanel::start() {
    visible = 1;
    drawn = 0;
    state = PLAYING;
    score = 0;
    hide_button(ok_button);
    hide_button(help_checkbox);
    // Runs before the clock is read, so the time the game needs to set itself up does not count as
    // playing time.
    setup();
    paused_ms = elapsed_ms = 0;
    if (layout.number != 2) bar_width = kBarWidth;
    const u32 now = misc.get_time_ms();
    if (help_wanted()) {
        state = HELP;
        show_button(ok_button);
        show_button(help_checkbox);
        // Unticked, since the help opens by itself only while the player still wants it.
        help_checkbox.down = 0;
        // The help starts at the same moment as the play, so closing it makes paused_ms cover the
        // whole reading time and the play begins at 0 ms.
        help_start = now;
    }
    start_time = now;
}

void CookContMiniGamePanel::close() {
    visible = 0;
    drawn = 0;
    // Counts for every closed play, whether won, lost or quit, so the next one reads the following
    // level's keys.
    ++play_level;
    // Starts the countdown after which process() releases the texture.
    hide_time = misc.get_time_ms();
    // A running lesson learns that the game is done, and its window comes back.
    if (tutorial.lesson != 0) {
        lesson_window.note_minigame_done();
        lesson_window.restore();
    }
}

u32 CookContMiniGamePanel::play_elapsed() const {
    if (state == HELP) return elapsed_ms;
    // Started at 1000 with 3000 ms of help, a play has lasted 9000 - 1000 - 3000 = 5000 ms at time
    // 9000. The unsigned subtraction also holds when the millisecond counter wraps round.
    return misc.get_time_ms() - start_time - paused_ms;
}

bool CookContMiniGamePanel::timed_out() const { return state == PLAYING && play_elapsed() > timer_ms; }

// Leaves the score as it is and gives the contest nothing.
void CookContMiniGamePanel::lose(MiniGameState lost) {
    state = lost;
    play_sound("SWS20");
    show_button(ok_button);
}

// The game must have set score before this call, and must call it once per play, because the
// points are added to those already in the contest.
void CookContMiniGamePanel::hand_back() {
    if (score <= 0) {
        score = 0;
        state = LOST;
        play_sound("SWS20");
    } else {
        const ContestDef* def = contest_definition();
        // Whole-number division: 7 points become 3. The halved value is what the contest receives
        // and what the result box shows.
        if (def && def->is_campaign_final()) score = i16(score / 2);
        if (CookContest* c = current_contest()) c->mini_game_points = i16(c->mini_game_points + score);
        state = WON;
        // The ordering games play their fanfare before the score is known.
        if (layout.number != 3 && layout.number != 4) play_sound("SWS27");
    }
    show_button(ok_button);
}

void CookContMiniGamePanel::process() {
    if (!visible) {
        // The texture outlives the panel by ten seconds, so a play started soon afterwards need
        // not load it again. A hide_time of 0 means no release is pending.
        if (hide_time && misc.get_time_ms() - hide_time > kReleaseMs) {
            if (texture_ref) texture_manager.release(texture_ref);
            texture_ref = nullptr;
            hide_time = 0;
        }
        return;
    }
    // A game without a result stops here, so its clock snapshot is not updated and its timer
    // cannot end the play.
    if (!has_result()) return;
    // Taken before the game's step: if that step ends the play, the bar stays at this value under
    // the result box.
    if (state == PLAYING) elapsed_ms = play_elapsed();
    // Also called while a box is up, so a game's process_play() has to check the state itself, as
    // timed_out() does.
    process_play();
}

// ---- input ------------------------------------------------------------------------------------------------------

bool CookContMiniGamePanel::close_box(CookContMiniGamePanel& game) {
    if (game.state == HELP) {
        // The tick means "don't show again", hence the inversion.
        game.set_help_wanted(!game.help_checkbox.down);
        hide_button(game.ok_button);
        hide_button(game.help_checkbox);
        // Read after the configuration is saved, so the time spent saving counts as pause too.
        const u32 now = misc.get_time_ms();
        game.paused_ms += now - game.help_start;
        // Called while the state is still HELP, so play_elapsed() gives the frozen time inside the
        // hook, although paused_ms is already up to date.
        game.help_closed();
        game.state = PLAYING;
    } else {
        hide_button(game.ok_button);
        // Back to PLAYING before closing, so disp_box() has nothing left to draw.
        game.state = PLAYING;
        game.close();
    }
    return true;
}

bool CookContMiniGamePanel::detect_box() {
    // The box takes every click; the tick box only toggles.
    if (!click_row(*this, kButtons, OK_BUTTON)) panel_clicked(help_checkbox);
    return true;
}

bool CookContMiniGamePanel::detect(u8 key) {
    if (key) return false;
    if (!visible) return false;
    // While a box is up it takes the clicks, so the play, help and quit buttons behind it do not
    // react.
    if (state != PLAYING) return detect_box();
    return detect_play();
}

// The help and quit buttons, which every game tests in its own order.
bool CookContMiniGamePanel::open_help(CookContMiniGamePanel& game) {
    game.help_button.down = 0;
    game.state = HELP;
    game.show_button(game.ok_button);
    game.show_button(game.help_checkbox);
    // Shows the stored setting, because help opened by hand may already be switched off for the
    // start of a play.
    game.help_checkbox.down = !game.help_wanted();
    game.help_start = misc.get_time_ms();
    // Worked out directly because the state is already HELP, in which play_elapsed() would just
    // return the old elapsed_ms.
    game.elapsed_ms = game.help_start - game.start_time - game.paused_ms;
    return true;
}

bool CookContMiniGamePanel::quit_game(CookContMiniGamePanel& game) {
    game.quit_button.down = 0;
    // Quitting skips hand_back(), so no points reach the contest and no result box appears.
    game.close();
    return true;
}

bool CookContMiniGamePanel::detect_help_or_quit() {
    return click_row(*this, kButtons, HELP_BUTTON) || click_row(*this, kButtons, QUIT_BUTTON);
}

// ---- drawing ----------------------------------------------------------------------------------------------------

void CookContMiniGamePanel::put(i32 x, i32 y, const char* name) const {
    canvas.put_bitmap(i16(x), i16(y), name, bitmaps, {});
}

void CookContMiniGamePanel::disp_background(i32 pass) {
    if (pass != 1) return;
    const i32 X = x0(), Y = y0(), bottom = Y + layout.height - 1;
    put(X, Y, "BackTop");
    // Fills the gap between the fixed top and bottom pieces. With a height of 400 it runs from row
    // 312 to row 371, and the bottom piece starts at row 372.
    canvas.put_bitmap(i16(X), i16(Y + 312), "Back1px", bitmaps, {.colour = 0xFFFFFFFFu, .bottom = i16(bottom - 28)});
    put(X, bottom - 27, "BackBot");
}

void CookContMiniGamePanel::disp_timer(i32 pass) {
    if (pass != 1) return;
    const i32 X = x0(), yb = y0() + layout.timer_y;
    // Outside PLAYING the snapshot is used, so the bar stands still behind a box.
    const u32 e = state == PLAYING ? play_elapsed() : elapsed_ms;
    // The check avoids a division by zero; without a time limit the bar counts as run out.
    const float f = timer_ms ? 1.0f - float(e) / float(timer_ms) : 0.0f;
    // With half the time left this is 173 * 0.5 = 86.5, cut to 86.
    bar_width = i16(173.0f * f);
    const bool clamps = layout.number == 2;
    bool clamped = false;
    if (clamps && bar_width < 1) {
        bar_width = 0;
        clamped = true;
    }
    put(X + 53, yb, "BarLeft");
    canvas.put_bitmap(i16(X + 55), i16(yb), "BarMid", bitmaps, {.right = i16(X + 53 + bar_width)});
    put(X + 51 + bar_width, yb, "BarRig");
    put(X + 44 + bar_width, yb - 7, "BarRigL");
    // The numeral shows started seconds: with 4200 ms left s is 4 and "Num5" is drawn. Past the
    // limit s is -1, which gives "Num0". The comparison must come first, as the unsigned
    // difference would wrap.
    i32 s = e > timer_ms ? -1 : i32((timer_ms - e) / 1000);
    if (clamps && state == TIMED_OUT) s = -1;
    char name[16];
    std::snprintf(name, sizeof name, "Num%d", s + 1);
    // Each numeral starts opaque and fades over a second of playing time: 500 ms into it alpha is
    // 127. A bar held at width 0 keeps its numeral opaque.
    const u8 alpha = clamped ? 255 : u8(255.0f * (1.0f - float(e % 1000) / 1000.0f));
    canvas.put_bitmap(i16(X + 123), i16(yb - 15), name, bitmaps,
                      {.colour = (u32(alpha) << 24) | 0x00FFFFFFu, .modes = {0, 2, 0}});
}

bool CookContMiniGamePanel::disp(i32 pass) {
    if (!visible) return true;
    // Loaded on the first draw, and again after process() has released it.
    if (!texture_ref) texture_ref = texture_manager.load(layout.texture, kTextureKind, false, false);
    disp_background(pass);
    // The game draws over the background but before the help and quit buttons.
    disp_play(pass);
    // Keeps the help button looking pressed for as long as its box is open.
    help_button.down = state == HELP;
    help_button.disp(pass);
    quit_button.disp(pass);
    return true;
}

const char* CookContMiniGamePanel::win_text(const char*, i32) const { return ""; }
const char* CookContMiniGamePanel::lose_text() const { return ""; }

bool CookContMiniGamePanel::draw_checkbox(Button2D* b, i32 pass) {
    const i16 x = b->draw_rect[0], y = b->draw_rect[1];
    if (pass == 1) {
        canvas.put_bitmap(x, y, "checkbox", b->set, {});
        if (b->down) canvas.put_bitmap(i16(x - 1), i16(y - 1), "check", b->set, {});
    }
    return true;
}

// Pictures are drawn in pass 1 and text in pass 4. disp() does not call this, so the box needs its
// own call from outside.
void CookContMiniGamePanel::disp_box(i32 pass) {
    if (!visible || state == PLAYING) return;
    if (!texture_ref) texture_ref = texture_manager.load(layout.texture, kTextureKind, false, false);
    const i32 hb = state == HELP ? layout.help_height : layout.result_height;
    const i32 x1 = (W() - kBoxWidth) / 2, x2 = x1 + kBoxWidth, y1 = (H() - hb) / 2, y2 = y1 + hb;
    // A time-out looks like any other loss; only the state value differs.
    const bool won = state == WON, lost = state == LOST || state == TIMED_OUT;
    if (pass == 1) {
        canvas.put_box(i16(x1), i16(y1), i16(x2), i16(y2 - 50), "top", bitmaps, kWhite, {}, 0.0f);
        // The lowest 50 rows are built from six pieces: corners of fixed size at the left and
        // right, with the pieces between them stretched to the width of the box.
        canvas.put_bitmap(i16(x1), i16(y2 - 49), "panel_10", bitmaps, {.bottom = i16(y2 - 24)});
        canvas.put_bitmap(i16(x1 + 16), i16(y2 - 49), "panel_11", bitmaps,
                          {.right = i16(x2 - 24), .bottom = i16(y2 - 24)});
        canvas.put_bitmap(i16(x2 - 23), i16(y2 - 49), "panel_12", bitmaps, {.bottom = i16(y2 - 24)});
        put(x1, y2 - 24, "panel_13");
        canvas.put_bitmap(i16(x1 + 16), i16(y2 - 24), "panel_14", bitmaps, {.right = i16(x2 - 24)});
        put(x2 - 23, y2 - 24, "panel_15");
        if (won || lost) {
            canvas.put_box(i16(x1 + 15), i16(y1 + 25), i16(x1 + 135), i16(y1 + 145), "bg", bitmaps, kWhite, {}, 0.0f);
            if (won)
                put(x1 + 30, y1 + 35, "IC_Win");
            else
                put(x1 + 25, y1 + 35, "IC_Lose");
        }
    }
    if (pass == 4) {
        if (won) {
            font_verdana_12_bold.center_paragraph(x1 + 140, y1 + 25, x1 + 280, y1 + 50, t_ckcont_minigame_4(), kBlack,
                                                  {.modes = kTint});
            const CookContest* c = current_contest();
            // The cast is needed because team_member() is not callable on a const contest. Without
            // a contest or a chef the text gets an empty name.
            const UnitChef* chef = c ? const_cast<CookContest*>(c)->team_member(c->chosen_chef) : nullptr;
            font_verdana_12.center_paragraph(x1 + 140, y1 + 51, x1 + 280, y2 - 55,
                                             win_text(chef ? chef->get_name() : "", score), kBlack, {.modes = kTint});
        } else if (lost) {
            font_verdana_12_bold.center_paragraph(x1 + 140, y1 + 25, x1 + 280, y2 - 55, lose_text(), kBlack,
                                                  {.modes = kTint});
        } else {
            // Only HELP is left here, as PLAYING returned at the top.
            char text[kHelpTextMax];
            help_text(text, sizeof text);
            font_verdana_12.put_paragraph(x1 + 15, y1 + 25, x1 + 280, y2 - 55, text, kBlack, {.modes = kTint});
        }
    }
    // Repeated on each draw because the box's height depends on the state; the buttons' hit areas
    // follow the box.
    ok_button.move(i16(x2 - 45), i16(y2 - 45), -1, -1, 0);
    // Despite its name this is the checkbox's height, bottom minus top. Reusing it keeps the
    // height at 16 through repeated moves.
    const i32 box_w = help_checkbox.draw_rect[3] - help_checkbox.draw_rect[1];
    // The area stretches almost to the OK button, so a click on the caption toggles the tick as
    // well.
    help_checkbox.move(i16(x1 + 15), i16(y2 - 35), i16(x2 - 50), i16(y2 - 35 + box_w), 0);
    ok_button.disp(pass);
    if (help_checkbox.visible) {
        help_checkbox.disp(pass);
        if (pass == 4) {
            const i32 top = ok_button.draw_rect[1], bottom = ok_button.draw_rect[3];
            font_verdana_10.center_paragraph(help_checkbox.draw_rect[0] + 10, top, help_checkbox.draw_rect[2], bottom,
                                             t_ckcont_minigame_30(), kWhite, {.modes = kTint, .alignment = 1});
        }
    }
}

// The panels are global objects, so the caller must not delete the result, and has to check for
// null when the number may be out of range.
CookContMiniGamePanel* cc_mini_game_panel(i32 number) {
    switch (number) {
    case 1: return &cc_mini_game1_panel;
    case 2: return &cc_mini_game2_panel;
    case 3: return &cc_mini_game3_panel;
    case 4: return &cc_mini_game4_panel;
    case 5: return &cc_mini_game5_panel;
    default: return nullptr;
    }
}
