/*
 * Runs the in-game menu: seven rows in a campaign, six elsewhere, with a confirmation pop-up
 * before Restart, Skip, Main menu and Quit. `detect` turns a click or a letter into a row through
 * `row_at`, and `run` either acts at once or shows a pop-up, whose answer a later `detect`
 * handles. `show` may pause the game and reveal a hidden cursor; it notes both, and `close` undoes
 * them. In `disp`, pass 1 leaves each row's text colour for pass 4, so it has to run first.
 * `process` releases the texture some time after hiding and keeps Restart's state up to date.
 */
#include "interface/frontend/option_menu.h"

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/save/game_file.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_gameop.h"
#include "generated/texts/t_new.h"
#include "generated/texts/t_new2.h"
#include "generated/texts/t_winlos.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/win_lose_screen.h"
#include "interface/tutorial/tile_game_panel.h"
#include "interface/lesson_window.h"

namespace {

// Text takes its colour from the caller: the glyphs' colour is modulated.
constexpr DrawModes kTint = {2, 0, 0};

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGrey = 0xFF808080u;
constexpr i16 kPopupWidth = 311, kPopupHeight = 150, kPopupText = 200;
constexpr i32 kCorner = 24, kEdge = 16, kRowPitch = 35, kRowHeight = 32, kRowFirst = 16;
constexpr i32 kTextX = 50, kTextY = 7;
constexpr i32 kEscape = 27;
constexpr i32 kStopMusicCue = 1;
constexpr i32 kQuitSteps = 2;

struct RowLook {
    const char* normal;
    const char* over;
    char key;
};
// Indexed by Row, so the entries must stay in the order of that enum. A key of 0 means the row has
// no letter.
constexpr RowLook kRows[OptionMenu::ROW_COUNT] = {
    {"optionU", "optionO", 'O'}, {"saveU", "saveO", 'S'}, {"loadU", "loadO", 'L'}, {"restartU", "restartO", 0},
    {"mainU", "mainO", 0},       {"winU", "winO", 0},     {"contU", "contO", 0},
};

// Skip stands in for Save while the tile game runs and while a campaign's
// lesson runs.
bool lesson_skip_offered() { return tutorial.lesson != 0 && game.scenario_number != 0; }
bool skip_stands_for_save() { return tile_game_panel.visible != 0 || lesson_skip_offered(); }

const char* row_text(OptionMenu::Row row) {
    switch (row) {
    case OptionMenu::OPTIONS: return t_gameop_opmenu_1();
    case OptionMenu::SAVE: return skip_stands_for_save() ? t_new2_opmenu_1() : t_gameop_opmenu_2();
    case OptionMenu::LOAD: return t_gameop_opmenu_3();
    case OptionMenu::RESTART: return t_gameop_opmenu_4();
    case OptionMenu::MAIN_MENU: return t_gameop_opmenu_5();
    case OptionMenu::QUIT: return t_gameop_opmenu_6();
    default: return t_gameop_opmenu_7();
    }
}

// `init` builds the pop-ups once; from then on they are only shown and hidden until `deinit`
// closes them. On a 1024 x 768 screen the top left corner comes to (356, 309).
void open_confirmation(PopUpWin& popup, const char* text) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    popup.open(i16((w - kPopupWidth) / 2), i16((h - kPopupHeight) / 2), kPopupWidth, kPopupHeight, 1,
               &font_verdana_12_bold, 1, kPopupText);
    popup.set_text(text);
    popup.keep_active = 1;
}

// `right` and `bottom` are screen coordinates of the last pixel, not sizes: the top edge ends at x
// + w - 25, just before the corner piece at x + w - 24. A value of -1 gives no far edge.
void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

}  // namespace

// The buttons' pressed state is cleared, so a pop-up answered earlier does not come back with a
// button still down.
void show_popup(PopUpWin& popup) {
    popup.show();
    popup.ok_button.down = 0;
    popup.cancel_button.down = 0;
}

OptionMenu::~OptionMenu() { Frame2D::close(this); }

bool OptionMenu::init() {
    pictures = &option_menu_res;
    panel_texture = nullptr;
    visible = 0;
    save_enabled = 0;
    restart_enabled = 1;
    row_offset = 0;
    open_confirmation(main_menu_popup, t_basic_opmenu_1());
    open_confirmation(quit_popup, t_basic_opmenu_2());
    open_confirmation(restart_popup, t_gameop_opmenu_8());
    open_confirmation(skip_popup, t_new_opmenu_1());
    // One origin places both the pop-up and its choice buttons. The buttons belong to the menu,
    // not to the pop-up, and would drift off it if the two were placed separately.
    const PanelOrigin easier = centred_origin(kEasierPopupWidth, kEasierPopupHeight);
    // Asked for 200 x 100, it takes the pop-up's smallest size.
    easier_popup.open(i16(easier.x), i16(easier.y), kEasierPopupWidth, kEasierPopupHeight, 1, &font_verdana_12_bold, 0,
                      kPopupText);
    easier_popup.set_text(t_winlos_winlosin_14());
    easier_popup.keep_active = 1;
    create_panel_buttons(*this, kEasierChoiceButtons<OptionMenu>, pictures, easier);
    return true;
}

bool OptionMenu::deinit() {
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    retry_button.deinit();
    easier_button.deinit();
    for (PopUpWin* p : {&main_menu_popup, &quit_popup, &restart_popup, &easier_popup, &skip_popup}) p->close();
    return true;
}

// Only loads the texture; `show` makes the menu visible. `process` drops the texture once the menu
// has been hidden long enough, so it may need loading again.
void OptionMenu::open() {
    if (!panel_texture) panel_texture = texture_manager.load("OPMENU", kTextureKind, false, false);
}

void OptionMenu::show() {
    visible = 1;
    drawn = 0;
    // As the player set it: the menu may pause the game, and remembers that
    // it did even when the game was paused already.
    if (sys.pause_in_menu) {
        sys.pause();
        paused_by_menu = 1;
    } else {
        paused_by_menu = 0;
    }
    // Only a cursor that was hidden is noted, so that `close` does not hide one that was already
    // visible before the menu came up.
    if (mouse_cursor.hidden) {
        input_device.show_cursor();
        cursor_shown_by_menu = 1;
    } else {
        cursor_shown_by_menu = 0;
    }
    if (tutorial.lesson != 0) lesson_window.minimise();
}

void OptionMenu::close() {
    for (PopUpWin* p : {&main_menu_popup, &quit_popup, &restart_popup, &easier_popup, &skip_popup}) p->hide();
    hidden_at = sys.last_tick_time;
    visible = 0;
    drawn = 0;
    if (tutorial.lesson != 0 && !game_option_menu.is_shown()) lesson_window.restore();
    if (paused_by_menu) sys.resume();
    // Both flags are cleared once used, so a second `close` neither resumes the game nor hides the
    // cursor again.
    paused_by_menu = 0;
    if (cursor_shown_by_menu) input_device.hide_cursor();
    cursor_shown_by_menu = 0;
}

bool OptionMenu::campaign() const { return game.scenario_number != 0; }

i32 OptionMenu::row_count() const { return campaign() ? ROW_COUNT : ROW_COUNT - 1; }

// Outside a campaign Restart is left out and the rows after it move up: index 2 is still LOAD,
// index 3 becomes MAIN_MENU and index 5 the last row. Drawing and input both go through here,
// which keeps them agreed on what stands where.
OptionMenu::Row OptionMenu::row_at(i32 index) const {
    if (campaign() || index < RESTART) return Row(index);
    return Row(index + 1);
}

i32 OptionMenu::box_top() const { return campaign() ? top + row_offset : top + 32; }

// Outside a campaign the box starts 32 lower, so index 2 stands at top + 32 + 16 + 70 = top + 118.
// In a campaign with row_offset 0 it stands at top + 86.
i32 OptionMenu::row_top(i32 index) const { return box_top() + kRowFirst + kRowPitch * index; }

// The rectangle has to stay the same as the one `detect` tests for clicks, or the row that lights
// up would not be the row that is taken.
bool OptionMenu::mouse_over_row(i32 index) const {
    const i32 y = row_top(index);
    return input_device.is_mouse_in_area(left + 8, y, left + kWidth - 24, y + kRowHeight) != 0;
}

bool OptionMenu::any_popup_open() const {
    for (const PopUpWin* p : {&main_menu_popup, &quit_popup, &restart_popup, &easier_popup, &skip_popup})
        if (p->is_shown()) return true;
    return false;
}

bool OptionMenu::disp(i32 pass) {
    if (!visible) return false;
    width = kWidth;
    height = campaign() ? kCampaignHeight : kHeight;
    const i32 x = left, w = kWidth, h = height, t = box_top();
    if (pass == 1) {
        put(x, t, "ltc", pictures);
        put(x + w - kCorner, t, "rtc", pictures);
        put(x, t + h - kCorner, "lbc", pictures);
        put(x + w - kCorner, t + h - kCorner, "rbc", pictures);
        put(x + kEdge, t, "tc", pictures, x + w - 25);
        put(x + kEdge, t + h - kCorner, "bc", pictures, x + w - 25);
        put(x, t + kEdge, "l", pictures, -1, t + h - 25);
        put(x + w - kCorner, t + kEdge, "r", pictures, -1, t + h - 25);
        put(x + kEdge, t + kEdge, "c", pictures, x + w - 25, t + h - 25);
        for (i32 i = 0; i < row_count(); ++i) {
            const Row row = row_at(i);
            const i32 y = row_top(i);
            // While saving is off, the Save row turns into Skip if a tile game or a campaign's
            // lesson is running, and is greyed otherwise. Restart depends on its own flag alone.
            // Greyed rows are drawn before the mouse is looked at, so they never light up.
            const bool skip = row == SAVE && !save_enabled && skip_stands_for_save();
            const bool usable = (row != SAVE || save_enabled || skip) && (row != RESTART || restart_enabled);
            if (!usable) {
                put(x + kEdge, y, kRows[row].normal, pictures);
                row_colours[row] = kGrey;
            } else if (mouse_over_row(i)) {
                put(x + 8, y, "lo", pictures);
                put(x + kEdge, y, "ro", pictures, x + w - 17, y + 31);
                put(x + kEdge, y, skip ? "skipO" : kRows[row].over, pictures);
                row_colours[row] = kWhite;
            } else {
                put(x + kEdge, y, skip ? "skipU" : kRows[row].normal, pictures);
                row_colours[row] = kBlack;
            }
        }
    } else if (pass == 4) {
        for (i32 i = 0; i < row_count(); ++i) {
            const Row row = row_at(i);
            font_verdana_12_bold.put_text(x + kTextX, row_top(i) + kTextY, row_text(row), row_colours[row], -1, 0,
                                          kTint, {});
        }
    }
    return true;
}

void OptionMenu::disp_popups(i32 pass) {
    for (PopUpWin* p : {&main_menu_popup, &quit_popup, &restart_popup, &easier_popup, &skip_popup})
        if (p->is_shown()) p->disp(u8(pass));
    if (easier_popup.is_shown()) {
        easier_button.disp(pass);
        retry_button.disp(pass);
    }
}

// A shown pop-up takes all input: the call returns true whether or not it was answered, so Escape,
// letters and rows are reached only when none is up.
bool OptionMenu::detect(u8) {
    if (!visible) return false;
    if (easier_popup.is_shown()) {
        if (!dispatch_panel_click(*this, kEasierChoiceButtons<OptionMenu>)) easier_popup.detect();
        return true;
    }
    if (restart_popup.is_shown()) {
        if (restart_popup.detect() == PopUpWin::OK) {
            // When an easier try is possible, one question leads to the next: the restart pop-up
            // is hidden before the easier one shows, so only one is up at a time. Otherwise the
            // retry starts at once.
            if (win_lose_screen.can_be_easier()) {
                restart_popup.hide();
                show_popup(easier_popup);
            } else {
                win_lose_screen.retry();
                close();
            }
        }
        return true;
    }
    if (main_menu_popup.is_shown()) {
        if (main_menu_popup.detect() == PopUpWin::OK) return_to_main_menu(true);
        return true;
    }
    if (quit_popup.is_shown()) {
        if (quit_popup.detect() == PopUpWin::OK) {
            sys.quit = 1;
            mouse_cursor.set_shape(GAME_BUSY_CURSOR);
            sound_man.play_music_cue(kStopMusicCue);
            sound_man.stop_all(false, true);
            load_progress.begin(LOADING_TYPE_QUIT);
            // The first step presents the screen, because `begin` made it count as changed. The
            // second finds the same picture, presents nothing and only advances the count.
            for (i32 i = 0; i < kQuitSteps; ++i) load_progress.step("QuitWin");
        }
        return true;
    }
    if (skip_popup.is_shown()) {
        // OK stops the campaign's running lesson; the tile game's tutorial level
        // gives way to the real level, and a real level ends with its score so far.
        if (skip_popup.detect() == PopUpWin::OK) {
            if (tile_game_panel.tutorial_level())
                tile_game_panel.tutorial_box.skip();
            else if (tile_game_panel.visible)
                tile_game_panel.leave();
            else if (lesson_skip_offered())
                tutorial.quit_lesson();
            close();
        }
        return true;
    }
    if (input_device.event_char == kEscape) {
        close();
        return true;
    }
    // Letters match in either case: 's' is 115, and 115 - 32 = 83 is 'S'. Other characters pass
    // unchanged.
    const i32 typed = input_device.event_char >= 'a' && input_device.event_char <= 'z' ? input_device.event_char - 32
                                                                                       : input_device.event_char;
    for (i32 i = 0; i < row_count(); ++i) {
        const Row row = row_at(i);
        const i32 y = row_top(i);
        const bool clicked = input_device.single_press_in_area(left + 8, y, left + kWidth - 24, y + kRowHeight, 0) != 0;
        // The key is tested for 0 first; otherwise an event_char of 0 would match the rows without
        // a letter.
        if (clicked || (kRows[row].key && typed == kRows[row].key)) {
            run(row);
            return true;
        }
    }
    return false;
}

void OptionMenu::run(Row row) {
    // `detect` returns earlier while a pop-up is up, so this guard matters for other callers: no
    // second question opens over one still waiting for its answer.
    if (any_popup_open()) return;
    sound_man.play_sound_effect(SoundEffect{"I_BUTTON", 0.0f, 0.0f, 0.0f});
    switch (row) {
    case OPTIONS:
        city_view.close_panels(false, false, false);
        game_option_ex.open(GameOptionEX::IN_GAME_MODE);
        break;
    case SAVE:
        if (!save_enabled) {
            if (skip_stands_for_save()) show_popup(skip_popup);
            break;
        }
        city_view.close_panels(false, false, false);
        game_option_menu.select_page(SystemMenuPanel::SAVE_PAGE);
        game_option_menu.show();
        break;
    case LOAD:
        city_view.close_panels(false, false, false);
        game_option_menu.select_page(SystemMenuPanel::LOAD_PAGE);
        game_option_menu.show();
        break;
    case RESTART:
        if (restart_enabled) show_popup(restart_popup);
        break;
    case MAIN_MENU: show_popup(main_menu_popup); break;
    case QUIT: show_popup(quit_popup); break;
    default: close(); break;
    }
}

// Puts the leave-game screen up before the slow work, then closes the menu before the world is
// cleared, since `close` still reads the running lesson and resumes the game. begin_busy and
// end_busy hang on the same condition and must stay paired. Without the screen the same teardown
// runs unannounced.
void OptionMenu::return_to_main_menu(bool with_screen) {
    if (with_screen) {
        game.begin_busy();
        mouse_cursor.set_shape(GAME_BUSY_CURSOR);
        load_progress.begin(LOADING_TYPE_LEAVE_GAME);
        for (i32 i = 0; i < kQuitSteps; ++i) load_progress.step("QuitMain");
    }
    sys.restore_speed(false);
    close();
    sound_man.play_music_cue(kStopMusicCue);
    sound_man.stop_all(false, true);
    game.clear_world();
    game.new_game();
    // Has to come before `show`: the title menu's textures may have been released while it was
    // hidden, and this also restarts the logo's drop.
    main_menu.load_pictures();
    main_menu.show();
    lesson_window.reset();
    sys.set_game_mode(GAME_MODE_CITY, true);
    city_view.reset_camera(true);
    game.game_type = 0;
    game.scenario_number = 0;
    if (with_screen) game.end_busy();
}

// The texture goes once the menu has been hidden for longer than kReleaseAfterMs, and hidden_at
// returns to 0 so that this happens once per hiding. Restart's flag is refreshed only while the
// menu is hidden, so the row does not change here under an open menu.
void OptionMenu::process() {
    if (!visible && hidden_at != 0 && sys.last_tick_time - hidden_at > kReleaseAfterMs) {
        if (panel_texture) texture_manager.release(panel_texture);
        panel_texture = nullptr;
        hidden_at = 0;
    }
    // A later stage restarts from its autosave, so it needs one listed.
    if (!visible && campaign())
        restart_enabled = u8(game.scenario_number == 1 || game_file_array.find(current_auto_save_name) ||
                             game_file_array.find(SAVE_AUTO_NAME));
}

bool OptionMenu::mouse_on_menu() const { return input_device.is_mouse_in_area(left, top, right, bottom) != 0; }

// The pop-ups have rectangles of their own, which `mouse_on_menu` does not cover, so each shown
// one is tested separately.
bool OptionMenu::mouse_on_open_popup() const {
    for (const PopUpWin* p : {&main_menu_popup, &quit_popup, &restart_popup, &easier_popup, &skip_popup})
        if (p->is_shown() && input_device.is_mouse_in_area(p->left, p->top, p->right, p->bottom)) return true;
    return false;
}
