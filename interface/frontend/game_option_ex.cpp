/*
 * Runs the options dialog: it builds the tabs, places everything relative to the panel's corner,
 * passes input and drawing to the current tab, and moves values between controls and
 * configuration. init() must come first, because it creates the tabs and ends with the move_to()
 * that lays them out; open() then picks the place for the mode and loads the current tab. From
 * there detect() and disp() serve the buttons first and the current tab after them. Only the
 * current tab's apply() runs on OK or Apply, followed by save_option_files(). The tabs hold no
 * pointer to their owner and find the corner through the global game_option_ex.
 */
#include "interface/frontend/game_option_ex.h"

#include <cstdio>
#include <cstdlib>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/res/game_play.h"
#include "interface/frontend/option_texts.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/interior/performance_panels.h"
#include "interface/panel_layout.h"

namespace {

// Text in the colour given (the fonts' glyphs are tinted, not replaced).
constexpr DrawModes kTint = {2, 0, 0};

constexpr i32 kTextureKind = 1;
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kWhite = 0xFFFFFFFFu;

// Declared ahead because the button tables below take their addresses; the bodies come near the
// end, in the same unnamed namespace.
bool confirm(GameOptionEX& p);
bool cancel(GameOptionEX& p);
bool apply(GameOptionEX& p);
bool restore_defaults(GameOptionEX& p);
// One instance for each tab, since a button's action receives the panel but no index.
template <i32 kTab>
bool show_tab(GameOptionEX& p) {
    p.select_tab(kTab);
    return true;
}

// The buttons, each at its offset from the panel's corner, in Action and
// Tab order; the help codes are those a player (and a test) finds them by.
// OK and Cancel wear the system menu's faces; the tabs stay down once chosen.
constexpr PanelButtonRow<GameOptionEX> kActionRows[GameOptionEX::kActionCount] = {
    {nullptr, {"okU", "okD", "okH", nullptr}, 276, 657, "OpOK", nullptr, confirm, {.release_mode = 1}},
    {nullptr, {"cancelU", "cancelD", "cancelH", nullptr}, 311, 657, "OpCancel", nullptr, cancel, {.release_mode = 1}},
    {nullptr, {"app_b_D", "app_b_O", "app_b_N", "app_b_D"}, 202, 657, "OpApply", nullptr, apply, {.release_mode = 1}},
    {nullptr,
     {"de_b_D", "de_b_O", "de_b_N", "de_b_D"},
     166,
     657,
     "OpDeflt",
     nullptr,
     restore_defaults,
     {.release_mode = 1}},
};
// The order must follow TabIndex: select_tab(n) presses tab_buttons[n], and row n must therefore
// carry show_tab<n>.
constexpr PanelButtonRow<GameOptionEX> kTabRows[GameOptionEX::kTabCount] = {
    {nullptr, {"vs_b_D", "vs_b_O", "vs_b_N", "vs_b_D"}, 166, 18, "OpVideo", nullptr, show_tab<0>},
    {nullptr, {"ms_b_D", "ms_b_O", "ms_b_N", "ms_b_D"}, 232, 18, "OpAudio", nullptr, show_tab<1>},
    {nullptr, {"is_b_D", "is_b_O", "is_b_N", "is_b_D"}, 298, 18, "OpGame", nullptr, show_tab<2>},
};
constexpr ClickRead kTabClick = {.keep_down = 1};

// Clears the caller's pointer as well, so a second release does nothing and hold_texture() can
// load again.
void release_texture(TextureBase*& texture) {
    if (texture) texture_manager.release(texture);
    texture = nullptr;
}

// Loads only while the pointer is null, which lets disp() call this on each draw without taking a
// second hold. A load that gave null is tried again at the next draw.
void hold_texture(TextureBase*& texture, const char* name) {
    if (!texture) texture = texture_manager.load(name, kTextureKind, false, false);
}

i32 panel_x() { return game_option_ex.left; }
i32 panel_y() { return game_option_ex.top; }

}  // namespace

const char* option_text(i32 n) { return text_gameop.get_text("GMOPTIIN", n); }

// Qualified because this class's own close(), which takes no argument, hides the base one.
GameOptionEX::~GameOptionEX() { Frame2D::close(this); }

// ---- the tab base ----------------------------------------------------------------------------------------------

void GameOptionEX::Tab::create(i32 radios, i32 box_n, i32 slider_n) {
    // A second create() before release() is ignored, even when it asks for other counts.
    if (created) return;
    if (radios > 0) {
        radio_buttons = mem_new_array<Button2D>(radios);
        radio_count = radios;
    }
    if (box_n > 0) {
        boxes = mem_new_array<PopBox>(box_n);
        box_count = box_n;
    }
    if (slider_n > 0) {
        sliders = mem_new_array<HSlider2D>(slider_n);
        slider_count = slider_n;
    }
    created = 1;
}

// Runs from deinit() and again from the destructor, where `created` makes the second call return
// at once. The counts are zeroed last because both the clean-up loops and mem_delete_array need
// them.
void GameOptionEX::Tab::release() {
    if (!created) return;
    for (i32 i = 0; i < radio_count; ++i) radio_buttons[i].deinit();
    for (i32 i = 0; i < box_count; ++i) boxes[i].free_items();
    for (i32 i = 0; i < slider_count; ++i) sliders[i].deinit();
    if (radio_buttons) mem_delete_array(radio_buttons, radio_count);
    if (boxes) mem_delete_array(boxes, box_count);
    if (sliders) mem_delete_array(sliders, slider_count);
    radio_buttons = nullptr;
    boxes = nullptr;
    sliders = nullptr;
    radio_count = box_count = slider_count = 0;
    created = 0;
}

// `loaded` keeps a tab from being read again when the player switches away and back, so edits not
// yet applied survive the switch.
void GameOptionEX::Tab::on_show() {
    if (loaded) return;
    load();
    loaded = 1;
}

void GameOptionEX::Tab::close_boxes(const PopBox* keep) {
    for (i32 i = 0; i < box_count; ++i)
        if (&boxes[i] != keep) boxes[i].dropped = 0;
}

// Draws in pass 1 and returns false for the others. A drag is tested before hovering, so the thumb
// keeps its pressed face even when the mouse leaves the track in mid-drag.
bool draw_option_slider(Slider2D* slider, i32 pass) {
    if (pass != 1) return false;
    const i16 x1 = slider->track[0], y1 = slider->track[1], x2 = slider->track[2];
    canvas.put_bitmap(i16(x1 - 5), y1, "slidebar", &game_option_ex_res, {.right = i16(x2 - 5)});
    const bool over = input_device.is_mouse_in_area(x1, y1, x2, slider->track[3]) != 0;
    const char* thumb = slider->dragging ? "sliderpD" : over ? "sliderpH" : "sliderpU";
    canvas.put_bitmap(i16(slider->thumb_start() + 6), i16(y1 - 4), thumb, &game_option_res, {});
    return true;
}

namespace {

// A value slider of the tabs: 150 x 20 with a 40-pixel thumb.
void create_option_slider(HSlider2D& slider, i32 max, i32 value) {
    // Made at the origin; the owning tab's layout() moves it to its real place.
    slider.create_custom(0, 0, 150, 20, 40, draw_option_slider, 0, 1, 1);
    slider.set_range(0, max, value);
}

// The lines and texts every tab draws: the divider, the title's underline
// and its title, and its row labels.
void draw_divider(i32 bottom) {
    const i32 x = panel_x(), y = panel_y();
    // `bottom` arrives as an offset from the panel's top and becomes a screen row here, whereas
    // draw_heading_line() expects a screen row already.
    bottom += y;
    canvas.put_texture(i16(x + 249), i16(y + 81), i16(x + 251), i16(bottom), nullptr, {.colour = 0xFF996769u}, 3);
    canvas.put_texture(i16(x + 251), i16(y + 82), i16(x + 252), i16(bottom - 1), nullptr, {.colour = 0xFFE0B4B4u}, 3);
}
void draw_heading_line(i32 line_y) {
    const i32 x = panel_x();
    // The black line goes first, a pixel right and below, so that the white one lies over it.
    canvas.put_texture(i16(x + 34), i16(line_y + 1), i16(x + 221), i16(line_y + 2), nullptr, {.colour = kBlack}, 3);
    canvas.put_texture(i16(x + 33), i16(line_y), i16(x + 220), i16(line_y + 1), nullptr, {.colour = kWhite}, 3);
}

}  // namespace

// A section's heading, pressed into the panel: on its light parchment a white
// face over a dark shadow read as a smear, so the face is dark and the
// white lies a pixel below and right of it.
void draw_option_heading(i32 text, i32 heading_y) {
    const i32 x = panel_x();
    // The white copy has to be drawn before the dark one, or it would cover the face.
    font_verdana_10_bold.put_text(x + 50, heading_y + 1, option_text(text), kWhite, -1, 0, kTint, {});
    font_verdana_10_bold.put_text(x + 49, heading_y, option_text(text), kBlack, -1, 0, kTint, {});
}

// Takes the control's own top and bottom, so a label follows its control wherever layout() puts
// it.
void draw_option_label(i32 text, i32 control_top, i32 control_bottom) {
    font_verdana_10_bold.put_text_vcenter(panel_x() + 34, control_top, control_bottom, option_text(text), kBlack, -1, 0,
                                          kTint, {});
}

// The two measures differ: divider_bottom is relative to the panel, while heading_lines holds
// screen rows with panel_y() already added.
void draw_option_lines(i32 divider_bottom, const i32* heading_lines, i32 count) {
    draw_divider(divider_bottom);
    for (i32 i = 0; i < count; ++i) draw_heading_line(heading_lines[i]);
}

// ---- the audio tab --------------------------------------------------------------------------------------------

void GameOptionEX::AudioTab::build() {
    create(0, 0, 2);
    // The range 0 to 10 gives eleven positions, one for each of the kSteps entries of the music
    // table.
    for (i32 i = 0; i < slider_count; ++i) create_option_slider(sliders[i], 10, 0);
}

// Indexes the sliders unchecked, so build() must have run before; init() keeps that order.
void GameOptionEX::AudioTab::layout() {
    const i32 x = panel_x(), y = panel_y();
    sliders[SOUND_SLIDER].move(i16(x + 310), i16(y + 108), -1, -1);
    sliders[MUSIC_SLIDER].move(i16(x + 310), i16(y + 141), -1, -1);
}

void GameOptionEX::AudioTab::disp(i32 pass) {
    const i32 y = panel_y();
    if (pass == 1) {
        const i32 line = y + 95;
        draw_option_lines(667, &line, 1);
    }
    if (pass == 4) {
        draw_option_heading(14, y + 82);
        // Text 15 belongs to the sound slider and 16 to the music slider, so the texts must stay
        // in slider order.
        for (i32 i = 0; i < slider_count; ++i) draw_option_label(15 + i, sliders[i].track[1], sliders[i].track[3]);
    }
    for (i32 i = 0; i < slider_count; ++i) sliders[i].disp(pass);
}

// Stops at the first slider that takes the input, but returns 0 either way, so the panel's
// detect() does not report slider use on this tab.
i32 GameOptionEX::AudioTab::detect(i32) {
    for (i32 i = slider_count - 1; i >= 0; --i)
        if (sliders[i].detect()) break;
    return 0;
}

// Reads the table once, on first need. Keys run from musVol10 down to musVol00; if the section or
// a key is missing, step 7, for example, becomes 70.
void GameOptionEX::AudioTab::read_music_table() {
    if (music_table_loaded) return;
    GamePlaySection* section = game_play_res.find_section("SOUND");
    for (i32 n = kSteps - 1; n >= 0; --n) {
        char key[16];
        std::snprintf(key, sizeof key, "musVol%02d", n);
        GamePlayKey* k = section ? game_play_res.find_key(section, key) : nullptr;
        // A missing step keeps the straight line from silence to full.
        music_table[n] = k ? std::atoi(k->value) : n * 10;
    }
    music_table_loaded = 1;
}

// Clamps the step to the table: 70 reads entry 7, 250 would read entry 10, and a negative value
// reads entry 0.
i32 GameOptionEX::AudioTab::music_volume_for(i32 v) {
    read_music_table();
    const i32 step = v / 10;
    return music_table[step < 0 ? 0 : step >= kSteps ? kSteps - 1 : step];
}

// The inverse of music_volume_for(), searched from the top. With the straight-line table a stored
// 75 gives 70. If two steps share a volume the higher one wins, and a volume below every entry
// gives 0.
i32 GameOptionEX::AudioTab::music_step_for(i32 volume) {
    read_music_table();
    for (i32 n = kSteps - 1; n >= 0; --n)
        if (music_table[n] <= volume) return n * 10;
    return 0;
}

// Sound is stored in a straight line, slider 7 as 70, while music goes through the table.
void GameOptionEX::AudioTab::apply(bool) {
    game_config.sound_volume = i16(sliders[SOUND_SLIDER].value * 10);
    game_config.music_volume = i16(music_volume_for(sliders[MUSIC_SLIDER].value * 10));
    game_config.save();
}

// The division drops the remainder: a stored sound volume of 75 shows as 7, and applying the tab
// then stores 70.
void GameOptionEX::AudioTab::load() {
    // Straight into the values: loading is no change the player made.
    sliders[SOUND_SLIDER].set_value(game_config.sound_volume / 10);
    sliders[MUSIC_SLIDER].set_value(music_step_for(game_config.music_volume) / 10);
}

// ---- the game-play tab ----------------------------------------------------------------------------------------

void GameOptionEX::GameplayTab::build() {
    create(0, 1, 1);
    PopBox& help = boxes[0];
    help.create_items(3);
    // Item i shows text 23 + i, and the item's index is itself the context_help value that apply()
    // stores.
    for (i32 i = 0; i < 3; ++i) help.set_item_text(i, option_text(23 + i));
    help.list_width = 126;
    help.row_height = 14;
    create_option_slider(sliders[0], 9, 0);
}

void GameOptionEX::GameplayTab::layout() {
    const i32 x = panel_x(), y = panel_y();
    boxes[0].set_rect(i16(x + 310), i16(y + 141), i16(x + 459), i16(y + 160));
    sliders[0].move(i16(x + 310), i16(y + 108), -1, -1);
}

void GameOptionEX::GameplayTab::disp(i32 pass) {
    const i32 y = panel_y();
    if (pass == 1) {
        const i32 line = y + 95;
        draw_option_lines(667, &line, 1);
    }
    sliders[0].disp(pass);
    if (pass == 4) {
        draw_option_heading(20, y + 82);
        draw_option_label(21, sliders[0].track[1], sliders[0].track[3]);
        draw_option_label(22, boxes[0].y1, boxes[0].y2);
        // Head then list, so that the dropped list lies over the rest of the tab.
        boxes[0].disp(PopBox::DRAW_HEAD | PopBox::TEXTS | PopBox::PICTURES);
        boxes[0].disp(PopBox::DRAW_LIST | PopBox::TEXTS | PopBox::PICTURES);
    }
}

i32 GameOptionEX::GameplayTab::detect(i32 key) {
    // Needed for the call but not read here; apply() takes the choice from the box's `selected`.
    i32 chosen;
    // The list is asked before the head, and the slider only when neither took the input, so one
    // click cannot change both controls.
    if (boxes[0].detect(key, &chosen, PopBox::LIST) || boxes[0].detect(key, &chosen, PopBox::HEAD)) {
        close_boxes(&boxes[0]);
        return 1;
    }
    sliders[0].detect();
    return 0;
}

void GameOptionEX::GameplayTab::apply(bool) {
    // The slider runs two ahead of the speed: 9 gives 7 and 5 gives 3, while 0 to 3 all give the
    // minimum of 1. load() adds the 2 back.
    const i32 speed = sliders[0].value - 2;
    game_config.set_mouse_speed(speed < 1 ? 1 : speed);
    // A negative selection means no entry is chosen, and the stored setting is then kept.
    if (boxes[0].selected >= 0) game_config.context_help = u8(boxes[0].selected);
    game_config.apply();
    game_config.save();
}

void GameOptionEX::GameplayTab::load() {
    sliders[0].set_value(game_config.mouse_speed + 2);
    // Values above 2 are shown as the last of the three entries, so the selection stays inside the
    // box.
    boxes[0].select(game_config.context_help > 2 ? 2 : game_config.context_help);
}

// ---- the panel ------------------------------------------------------------------------------------------------

bool GameOptionEX::init() {
    // Matches neither real mode, so the first open() sees a change and places the panel.
    mode = NO_MODE;
    left = kCornerX;
    top = kCornerY;
    width = kWidth;
    height = kHeight;
    right = i16(left + width - 1);
    bottom = i16(top + height - 1);
    frame_set = &performance_panel_res;
    button_set = &game_option_ex_res;
    ok_set = &game_option_res;
    // Made at their offsets; move_to places them at the panel's corner.
    for (i32 i = 0; i < kActionCount; ++i)
        create_button_from_row(action_buttons[i], kActionRows[i], i <= CANCEL ? ok_set : button_set, {0, 0});
    for (i32 i = 0; i < kTabCount; ++i) create_button_from_row(tab_buttons[i], kTabRows[i], button_set, {0, 0});
    // Kept under their own types because build() is not part of Tab and cannot be called through
    // the tabs array.
    VideoTab* video_tab = mem_new<VideoTab>();
    AudioTab* audio_tab = mem_new<AudioTab>();
    GameplayTab* gameplay_tab = mem_new<GameplayTab>();
    tabs[VIDEO_TAB] = video_tab;
    tabs[AUDIO_TAB] = audio_tab;
    tabs[GAMEPLAY_TAB] = gameplay_tab;
    video_tab->build();
    audio_tab->build();
    gameplay_tab->build();
    current_tab = nullptr;
    // Must follow the building of buttons and tabs, since it moves the former and calls layout()
    // on the latter; it also needs width and height set.
    move_to(left, top);
    return true;
}

bool GameOptionEX::deinit() {
    frame_set = button_set = ok_set = nullptr;
    release_texture(frame_texture);
    release_texture(button_texture);
    release_texture(ok_texture);
    for (Button2D& b : tab_buttons) b.deinit();
    for (Tab*& tab : tabs) {
        if (tab) {
            tab->release();
            mem_delete(tab);
        }
        tab = nullptr;
    }
    // It pointed at one of the tabs just deleted, and open() and disp() test it for null.
    current_tab = nullptr;
    for (Button2D& b : action_buttons) b.deinit();
    return true;
}

void GameOptionEX::open(i32 new_mode) {
    visible = 1;
    drawn = 0;
    // Reopening in the same mode leaves the panel where it is and the resolution box as it was.
    if (new_mode != mode) {
        mode = u8(new_mode);
        VideoTab* video_tab = video();
        PopBox* resolution = video_tab ? &video_tab->boxes[VideoTab::RESOLUTION] : nullptr;
        if (mode == TITLE_MODE) {
            move_to((current_display_mode.width - kWidth) / 2, (current_display_mode.height - kHeight) / 2);
            if (resolution) resolution->enabled = 1;
        } else if (mode == IN_GAME_MODE) {
            move_to(kCornerX, kCornerY);
            if (resolution) {
                resolution->enabled = 0;
                // A list left open from the title menu would otherwise stay dropped on a box that
                // is now locked.
                resolution->dropped = 0;
            }
        }
    }
    // paused_game records that the pause was made here, so close() does not resume a game this
    // dialog never paused. showed_cursor does the same for the cursor below.
    if (mode == IN_GAME_MODE && sys.pause_in_menu) {
        sys.pause();
        paused_game = 1;
    } else {
        paused_game = 0;
    }
    if (mouse_cursor.hidden) {
        input_device.show_cursor();
        showed_cursor = 1;
    } else {
        showed_cursor = 0;
    }
    if (current_tab) {
        // Clearing the flag makes Tab::on_show() read the configuration again, which drops edits
        // left on this tab by an earlier Cancel.
        current_tab->loaded = 0;
        current_tab->on_show();
    } else {
        select_tab(VIDEO_TAB);
    }
}

// Writes no settings, which is why Cancel needs nothing more than this. Both flags are cleared
// after use, so closing twice does not resume or hide the cursor twice.
void GameOptionEX::close() {
    visible = 0;
    drawn = 0;
    if (paused_game) sys.resume();
    paused_game = 0;
    if (showed_cursor) input_device.hide_cursor();
    showed_cursor = 0;
}

// Returns -1 when no tab is current. The null test on the slot matters: without it an empty slot
// would equal a null current_tab.
i32 GameOptionEX::current_index() const {
    for (i32 i = 0; i < kTabCount; ++i)
        if (tabs[i] && tabs[i] == current_tab) return i;
    return -1;
}

// An index out of range or an empty slot leaves the current tab alone. The loop sets `down` on
// every tab button, which releases the old one and also presses the right one when open() selects
// a tab without a click.
void GameOptionEX::select_tab(i32 n) {
    if (n < 0 || n >= kTabCount || !tabs[n]) return;
    if (current_tab) current_tab->on_hide();
    current_tab = tabs[n];
    current_tab->on_show();
    for (i32 i = 0; i < kTabCount; ++i) tab_buttons[i].down = u8(i == n);
}

// In title mode on a 1024 x 768 screen the corner is (262, 34), so right is 761 and bottom 733,
// both inclusive, and the OK button lands at (538, 691).
void GameOptionEX::move_to(i32 x, i32 y) {
    left = i16(x);
    top = i16(y);
    right = i16(x + width - 1);
    bottom = i16(y + height - 1);
    for (i32 i = 0; i < kActionCount; ++i)
        action_buttons[i].move(i16(x + kActionRows[i].x), i16(y + kActionRows[i].y), -1, -1, 0);
    for (i32 i = 0; i < kTabCount; ++i) tab_buttons[i].move(i16(x + kTabRows[i].x), i16(y + kTabRows[i].y), -1, -1, 0);
    // left and top must be set by now, because layout() reads them back through panel_x() and
    // panel_y().
    for (Tab* tab : tabs)
        if (tab) tab->layout();
}

void save_option_files() {
    game_config.save();
    video_config.write("VCONFIG.DAT");
}

namespace {

// The order matters: the tab writes its controls into the configuration, then the files are saved,
// then the panel closes. Edits waiting on the other tabs are not applied.
bool confirm(GameOptionEX& p) {
    if (p.current_tab) p.current_tab->apply(true);
    save_option_files();
    p.close();
    return true;
}

bool cancel(GameOptionEX& p) {
    p.close();
    return true;
}

// Like confirm(), but the panel stays open and nothing is saved when no tab is current.
bool apply(GameOptionEX& p) {
    if (p.current_tab) {
        p.current_tab->apply(true);
        save_option_files();
    }
    return true;
}

bool restore_defaults(GameOptionEX& p) {
    if (p.current_tab) {
        game_config.detect_detail_level();
        // Called directly, since Tab::on_show() would return early while `loaded` is set. The
        // controls change now; this handler leaves applying and saving to OK or Apply.
        p.current_tab->load();
    }
    return true;
}

}  // namespace

// The first button that acts ends the search, so a click on a button never reaches the tab's
// controls as well.
bool GameOptionEX::detect(u8) {
    for (i32 i = 0; i < kTabCount; ++i)
        if (panel_clicked(tab_buttons[i], kTabClick) && kTabRows[i].act(*this)) return true;
    for (i32 i = 0; i < kActionCount; ++i)
        if (panel_clicked(action_buttons[i]) && kActionRows[i].act(*this)) return true;
    return current_tab ? current_tab->detect(0) != 0 : false;
}

void GameOptionEX::draw_frame() {
    const i16 x1 = left, y1 = top, x2 = right, y2 = bottom;
    BmpRes* set = frame_set;
    // Both corners are inclusive, so each neighbour starts one pixel after the last. With a title
    // 60 wide, the top row's pieces cover 0-22, 23-82, 83-110, 111-476 and 477-499 from the left
    // edge.
    const auto piece = [&](i32 x, i32 y, const char* name, i32 to_x, i32 to_y) {
        canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(to_x), .bottom = i16(to_y)});
    };
    const char* title = option_text(44);
    const i32 w = font_verdana10_bold_outline.text_width(title, -1, 0, 0, 1.0f);
    piece(x1, y1, "i_ub_l", x1 + 22, y1 + 21);
    piece(x1 + 23, y1, "i_ub_m", x1 + 22 + w, y1 + 21);
    piece(x1 + w + 23, y1, "i_ub_end", x1 + w + 50, y1 + 21);
    piece(x1 + w + 51, y1, "i_ub_m2", x2 - 23, y1 + 21);
    piece(x2 - 22, y1, "i_ub_r", x2, y1 + 21);
    piece(x1, y1 + 22, "i_lb_m", x1 + 22, y2 - 21);
    piece(x1 + 23, y1 + 22, "i_m_m", x2 - 23, y2 - 21);
    piece(x2 - 22, y1 + 22, "i_rb_m", x2, y2 - 21);
    piece(x1, y2 - 20, "i_lb_b", x1 + 22, y2);
    piece(x1 + 23, y2 - 20, "i_m_b", x2 - 23, y2);
    piece(x2 - 22, y2 - 20, "i_rb_b", x2, y2);
    canvas.put_texture(i16(x1 + 33), i16(y1 + 65), i16(x2 - 39), i16(y1 + 67), nullptr, {.colour = 0xFF996769u}, 3);
    canvas.put_texture(i16(x1 + 34), i16(y1 + 67), i16(x2 - 40), i16(y1 + 68), nullptr, {.colour = 0xFFE0B4B4u}, 3);
}

bool GameOptionEX::disp(i32 pass) {
    // The sets' textures are held from the first draw until deinit(), rather than loaded and
    // released on each frame.
    hold_texture(frame_texture, "PERFIN");
    hold_texture(button_texture, "GAMEOPEX");
    hold_texture(ok_texture, "GameOpti");
    if (pass == 1) draw_frame();
    if (pass == 4) {
        const char* title = option_text(44);
        // Measured with the same text and font as in draw_frame(), so the title is centred exactly
        // over the piece stretched for it.
        const i32 w = font_verdana10_bold_outline.text_width(title, -1, 0, 0, 1.0f);
        font_verdana10_bold_outline.center_text(left + 23, top + 3, left + 22 + w, top + 10, title, kWhite, 0, kTint,
                                                {});
    }
    for (Button2D& b : tab_buttons) b.disp(pass);
    for (Button2D& b : action_buttons) b.disp(pass);
    // Drawn after the buttons, so within a pass the tab's dropped lists lie over them.
    if (current_tab) current_tab->disp(pass);
    return true;
}
