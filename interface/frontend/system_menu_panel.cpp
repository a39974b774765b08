/*
 * Lets the player load, save, overwrite and delete saved games from one menu with two pages. show
 * pauses the game if needed and calls prepare, which places the menu and rebuilds the list; detect
 * then sends input to the handler of the current page. Questions are not answered on the spot: the
 * asking method stores the action in pending and a later detect reads the answer. Each row holds
 * an index into game_file_array, so a scan of that array has to be followed by refresh_file_list.
 * After close, process lets go of the textures once some time has passed.
 */
#include "interface/frontend/system_menu_panel.h"

#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/date_text.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_gameop.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"
#include "platform/process.h"

SystemMenuPanel::~SystemMenuPanel() { deinit(); }

namespace {

// A running lesson shows the in-game menu: this menu neither draws nor takes input.
bool lesson_under_option_menu() { return tutorial.lesson != 0 && option_menu.visible; }

// Text takes its colour from the caller: the glyphs' colour is modulated.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kSolidBlend = 3;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

constexpr i16 kPopupWidth = 311, kPopupHeight = 150, kPopupText = 200;
// The longest description in characters; save_page_detect's buffer adds one for the closing zero.
constexpr i16 kDescriptionLength = 100;
constexpr i32 kBusyCursor = 8, kNormalCursor = 1;

// Where things stand in the menu, from its top-left corner.
constexpr i32 kCloseX = 488, kOkX = 214, kOkY = 365, kDeleteX = 287, kDeleteY = 362;
constexpr i32 kBarX1 = 497, kBarY1 = 39, kBarX2 = 507, kBarY2 = 353;
constexpr i32 kRowX1 = 200, kRowX2 = 487, kRowY = 40, kRowHeight = 23, kRowTextInset = 30;
constexpr i32 kDividerX = 191, kDividerY1 = 24, kDividerY2 = 352;
// The first two are offsets from the menu's corner, the last two the lower right corner of the
// part taken from the picture itself.
constexpr i32 kThumbX = 30, kThumbY = 100, kThumbRight = 127, kThumbBottom = 95;
constexpr i32 kDetailLeft = 16, kDetailRight = 188, kDetailText = 36, kLineHeight = 16;
constexpr i32 kCampaignY = 246, kGameDateY = 270, kFileY = 294, kSavedY = 318;
constexpr i32 kGameTimeGap = 10;

constexpr const char* kTextureName = "GameOpti";
constexpr i32 kTextureKind = TextureManager::LOAD_IMAGE;

// Indexes count from 1. Anything outside the array gives null, including the 0 that the new-save
// row carries.
GameFile* entry_at(i32 index) {
    return index >= 1 && index <= game_file_array.count() ? game_file_array.get(index) : nullptr;
}

// True while the menu stands over the title instead of a running game. Placement, pausing and
// whether a load is confirmed all depend on it.
bool title_menu_shown() { return main_menu.opened && main_menu.visible; }

void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

void fill(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
    canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y2), nullptr, {.colour = colour}, kSolidBlend);
}

// The saved company colour (red in the low byte) as an opaque screen colour.
u32 swatch_colour(i32 company_colour) {
    // Red and blue change places and green stays: 0x00332211 becomes 0xFF112233.
    const u32 c = u32(company_colour);
    return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

// "hh:mm" on the 12-hour clock and its AM or PM: hours 0 to 11 in the
// morning, 12 at noon, 13 to 23 as 1 to 11, and the 24 of a day's last
// minute as 0 PM.
void game_time_text(char* buffer, size_t size, float minute) {
    // Minute 785 is 13:05 and gives 01:05 with the PM text; minute 30 gives 00:30 with the AM
    // text.
    const i32 m = i32(minute);
    i32 hour = m / 60;
    const bool pm = hour >= 12;
    if (hour > 12) hour -= 12;
    // 24 has just become 12, the same as noon, so the hour is taken again from the minutes to tell
    // them apart.
    if (hour == 12 && m / 60 == 24) hour = 0;
    std::snprintf(buffer, size, "%02d:%02d %s", hour, m % 60, pm ? t_basic_ampm_2() : t_basic_ampm_1());
}

// The list's scroll bar: the track in three pieces, the thumb in three
// pieces of its state's look. A thumb too short for its middle piece shows
// its two ends around its middle, never closer than 9 pixels to the track's.
bool draw_file_scroll_bar(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = &game_option_res;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set, x2);
    put(x1, y1 + 5, "vback_ct", set, x2, y2 - 5);
    put(x1, y2 - 4, "vback_bt", set, x2);
    // Dragging wins over pointing, so the thumb keeps its pressed look when the mouse leaves the
    // track. Pointing anywhere on the track lights the thumb, not only on the thumb itself.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char top[16], middle[16], bottom[16];
    std::snprintf(top, sizeof top, "vb_tp_%s", state);
    std::snprintf(middle, sizeof middle, "vb_ct_%s", state);
    std::snprintf(bottom, sizeof bottom, "vb_bt_%s", state);
    i32 start = s->thumb_start(), end = s->thumb_end();
    constexpr i32 kShortThumb = 17, kMiddleStart = 9, kBottomOffset = 7;
    // A thumb from 100 to 140 gets its top at 100, its middle from 109 to 133 and its bottom at
    // 133.
    if (end - start > kShortThumb) {
        put(x1 - 1, start, top, set);
        put(x1 - 1, start + kMiddleStart, middle, set, -1, end - kBottomOffset);
        put(x1 - 1, end - kBottomOffset, bottom, set);
    } else {
        i32 centre = (start + end) / 2;
        if (centre < y1 + kMiddleStart) centre = y1 + kMiddleStart;
        if (centre > y2 - kMiddleStart) centre = y2 - kMiddleStart;
        put(x1 - 1, centre - kMiddleStart, top, set);
        put(x1 - 1, centre - 1, bottom, set);
    }
    return true;
}

// Closing by this button puts back the options as they were when the menu was prepared. OK on an
// empty choice and a finished save call close directly and leave the options as they are.
bool leave_menu(SystemMenuPanel& menu) {
    menu.restore_options();
    menu.close();
    return true;
}

// Claims the click even when no saved game is chosen and no question appears.
bool ask_delete(SystemMenuPanel& menu) {
    menu.ask_delete();
    return true;
}

// The menu's buttons, from its top left corner; each acts on release. OK's
// meaning depends on the page, which reads it itself.
enum MenuButton : u8 { OK_BUTTON, CLOSE_BUTTON, DELETE_BUTTON };
// The rows must stay in the order of MenuButton, because click_row is given those values to pick a
// row.
const PanelButtonRow<SystemMenuPanel> kButtons[] = {
    {&SystemMenuPanel::ok_button,
     {"okU", "okD", "okH", nullptr},
     kOkX,
     kOkY,
     nullptr,
     nullptr,
     nullptr,
     {.release_mode = 1}},
    {&SystemMenuPanel::close_button,
     {"closeUP", "closeDN", "closeHL", nullptr},
     kCloseX,
     0,
     "CloseInt",
     nullptr,
     leave_menu,
     {.release_mode = 1}},
    {&SystemMenuPanel::delete_button,
     {"deleteUP", "deleteDN", "deleteHL", nullptr},
     kDeleteX,
     kDeleteY,
     nullptr,
     nullptr,
     ask_delete,
     {.release_mode = 1, .visible = 0}},
};

}  // namespace

// ---- Creation

void SystemMenuPanel::place_rectangle() {
    // The menu is centred over the title and stands at a fixed corner in a game. The place can
    // therefore differ between two openings, and prepare works it out again each time.
    if (title_menu_shown()) {
        const PanelOrigin o = centred_origin(kWidth, kHeight);
        x1 = i16(o.x);
        y1 = i16(o.y);
    } else {
        x1 = kCornerX;
        y1 = kCornerY;
    }
    width = kWidth;
    height = kHeight;
    // The right and lower edges are the last pixels inside the menu, hence the - 1.
    x2 = i16(x1 + kWidth - 1);
    y2 = i16(y1 + kHeight - 1);
}

bool SystemMenuPanel::init() {
    bitmap_set = &game_option_res;
    place_rectangle();
    menu_texture = thumbnail_texture = nullptr;
    const i16 x = x1, y = y1;
    create_panel_buttons(*this, kButtons, bitmap_set, {x, y});
    rows.init(sizeof(SaveListRow), kRowGrowStep, 0);
    selected_row = -1;
    scroll_bar.create(i16(x + kBarX1), i16(y + kBarY1), i16(x + kBarX2), i16(y + kBarY2), kVisibleRows,
                      draw_file_scroll_bar, 0, 1, 1);
    scroll_bar.set_range(1, kVisibleRows, 1);
    scroll_bar.page_offset = 1;
    scroll_bar.set_drag_area(x1, y1, x2, y2);
    const PanelOrigin popup = centred_origin(kPopupWidth, kPopupHeight);
    const i16 px = i16(popup.x), py = i16(popup.y);
    confirm_popup.open(px, py, kPopupWidth, kPopupHeight, 1, &font_verdana_12_bold, 1, kPopupText);
    name_box.open(px, py, kPopupWidth, kPopupHeight, kDescriptionLength, &font_verdana_12_bold, 1);
    open = 0;
    // Comes last because it fills the list, which needs the bitmap set, the row array and the
    // scroll bar made above.
    select_page(LOAD_PAGE);
    return true;
}

void SystemMenuPanel::deinit() {
    release_thumbnail();
    if (menu_texture) texture_manager.release(menu_texture);
    menu_texture = nullptr;
    // The rows own their buttons, so these are deleted before the array that holds the pointers is
    // released.
    free_rows();
    rows.release();
    ok_button.deinit();
    close_button.deinit();
    delete_button.deinit();
    scroll_bar.deinit();
    confirm_popup.close();
    name_box.close();
    open = 0;
    // refresh_file_list takes a null set as the sign that the menu is not made, and does nothing.
    bitmap_set = nullptr;
}

void SystemMenuPanel::free_rows() {
    for (i32 i = rows.count; i >= 1; --i) mem_delete(row(i)->button);
    rows.clear(false);
    // Row numbers mean nothing once the list is empty, so the choice goes with them.
    selected_row = -1;
}

// Every button is created at the place of the first row; disp_rows moves the visible ones to their
// own places each time it draws. free_rows deletes the button.
void SystemMenuPanel::add_row(u8 kind, i16 save_index) {
    SaveListRow r{mem_new<Button2D>(), save_index, kind};
    r.button->create(i16(x1 + kRowX1), i16(y1 + kRowY), bitmap_set, "fileOUT", "fileDOWN", "fileOVER", nullptr, {});
    rows.append(&r);
}

// ---- Pages and the list

void SystemMenuPanel::select_page(i32 n) {
    page = n;
    clear_selection();
    refresh_file_list(0);
}

// The row's button keeps its pressed look here. That does no harm, since the list is rebuilt with
// new buttons afterwards, at the latest when the menu is next prepared.
void SystemMenuPanel::clear_selection() {
    selected_row = -1;
    delete_button.visible = 0;
}

// Rebuilds the rows for the current page. select_index is a position in game_file_array, not a row
// number, and 0 chooses nothing.
void SystemMenuPanel::refresh_file_list(i32 select_index) {
    if (!bitmap_set) return;  // not made yet
    free_rows();
    if (page == SAVE_PAGE) add_row(SaveListRow::NEW_SAVE, 0);
    for (i32 i = 1; i <= game_file_array.count(); ++i) {
        const GameFile* entry = game_file_array.get(i);
        // Skipped entries make row numbers and file indexes differ. With three files of which the
        // second is not listed, the third becomes row 2 on the load page, and row 3 on the save
        // page, where the new-save row comes first.
        if (!entry || !is_listed_save(entry->name)) continue;
        add_row(SaveListRow::SAVED_GAME, i16(i));
        if (i == select_index) {
            selected_row = rows.count;
            row(selected_row)->button->down = 1;
        }
    }
    scroll_bar.set_range(1, rows.count, 1);
    // Scrolls the chosen row to the top of the list, or as far as the bar goes when the row is
    // near the end.
    if (select_index && selected_row > 0)
        scroll_bar.set_value(selected_row < scroll_bar.last_value() ? selected_row : scroll_bar.last_value());
    if (selected_row > 0) {
        delete_button.visible = row(selected_row)->kind == SaveListRow::SAVED_GAME;
        load_thumbnail(entry_at(row(selected_row)->save_index));
    }
}

// Gives null when no row is chosen, when the new-save row is chosen, and when the index lies
// outside the array. Callers rely on this test before they touch an entry.
GameFile* SystemMenuPanel::selected_save() const {
    const SaveListRow* r = selected_row > 0 ? row(selected_row) : nullptr;
    return r && r->kind == SaveListRow::SAVED_GAME ? entry_at(r->save_index) : nullptr;
}

void SystemMenuPanel::select_row(i32 n) {
    // The old row is raised before the new one is pressed, so choosing the same row again leaves
    // it pressed. n must be an existing row, as it is not checked.
    if (SaveListRow* previous = selected_row > 0 ? row(selected_row) : nullptr) previous->button->down = 0;
    SaveListRow* r = row(n);
    r->button->down = 1;
    selected_row = n;
    if (r->kind == SaveListRow::SAVED_GAME) {
        delete_button.visible = 1;
        delete_button.drawn = 0;
        load_thumbnail(entry_at(r->save_index));
    } else {
        delete_button.visible = 0;
    }
}

void SystemMenuPanel::release_thumbnail() {
    if (!thumbnail_texture) return;
    // Given back for good, not kept in the cache: the next save may write a
    // new picture under the same name.
    const i32 caching = texture_manager.caching;
    texture_manager.caching = 0;
    texture_manager.release(thumbnail_texture);
    texture_manager.caching = caching;
    thumbnail_texture = nullptr;
}

// Replaces the picture shown for the chosen save. A null entry leaves the present picture in
// place.
void SystemMenuPanel::load_thumbnail(const GameFile* entry) {
    if (!entry) return;
    char path[261];
    entry->thumbnail_name(path);
    // The picture is found by its bare name among the textures.
    const char* base = std::strrchr(path, '\\');
    // The folder and the ending are cut off: "a\b.c" is looked up as "b".
    base = base ? base + 1 : path;
    char name[261];
    std::snprintf(name, sizeof name, "%s", base);
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    // The old picture has to go before the load overwrites the only pointer to it.
    release_thumbnail();
    thumbnail_texture = texture_manager.load(name, kTextureKind, false, true);
}

// ---- Showing and closing

void SystemMenuPanel::show() {
    // Only a running game is paused here, and only what was paused here
    // resumes on closing: a game the player had stopped stays stopped.
    if (sys.pause_in_menu && !title_menu_shown() && sys.running) {
        sys.pause();
        paused_game = 1;
    } else {
        paused_game = 0;
    }
    // Like the pause, the cursor is only hidden again on closing if it was shown here.
    if (mouse_cursor.hidden) {
        input_device.show_cursor();
        showed_cursor = 1;
    } else {
        showed_cursor = 0;
    }
    open = 1;
    prepare();
    if (tutorial.lesson != 0) lesson_window.minimise();
}

// Brings a menu made earlier up to date for this opening: its texture may have been released by
// process, its place may have changed and files may have come or gone.
void SystemMenuPanel::prepare() {
    if (!menu_texture) menu_texture = texture_manager.load(kTextureName, kTextureKind, false, false);
    place_rectangle();
    refresh_file_list(0);
    // Taken at every opening, so that the close button returns to the options of this opening.
    snapshot_options();
    const i16 x = x1, y = y1;
    // The buttons follow the rectangle worked out above; the rows need no move here because
    // disp_rows places them.
    for (const PanelButtonRow<SystemMenuPanel>& r : kButtons)
        (this->*r.button).move(i16(x + r.x), i16(y + r.y), -1, -1, 0);
    scroll_bar.move(i16(x + kBarX1), i16(y + kBarY1), -1, -1);
    scroll_bar.set_drag_area(x1, y1, x2, y2);
}

void SystemMenuPanel::close() {
    confirm_popup.hide();
    name_box.hide();
    open = 0;
    clear_selection();
    // Starts the waiting time after which process releases the textures.
    close_time = sys.last_tick_time;
    if (paused_game) sys.resume();
    if (showed_cursor) input_device.hide_cursor();
    // Both marks are cleared so that a second close neither resumes the game nor hides the cursor
    // again.
    paused_game = showed_cursor = 0;
    // The lesson window that show made small comes back, unless the in-game menu is still on the
    // screen.
    if (tutorial.lesson != 0 && !option_menu.visible) lesson_window.restore();
}

void SystemMenuPanel::process() {
    // A menu opened again within the waiting time finds its texture still loaded. A close_time of
    // 0 means that it has not been closed yet.
    if (open || close_time == 0 || sys.last_tick_time - close_time < kReleaseAfterMs) return;
    if (menu_texture) texture_manager.release(menu_texture);
    menu_texture = nullptr;
    release_thumbnail();
}

// Must cover the same options as restore_options: one added to only one of the two would be lost
// or would be set from a stale value.
void SystemMenuPanel::snapshot_options() {
    const GameConfig& c = game_config;
    snapshot.draw_distance = i16(c.draw_distance);
    snapshot.brightness_step = c.place_brightness;
    snapshot.texture_filter = c.texture_filter_mode;
    snapshot.quality_level = u8(c.quality_level);
    snapshot.fly_camera = c.camera_animation;
    snapshot.food_menu_option = c.menu_animation;
    snapshot.sound_volume = u8(c.sound_volume);
    snapshot.music_volume = u8(c.music_volume);
    snapshot.config_byte_94 = c.system_option_5e;
    snapshot.scroll_speed = u8(c.mouse_speed);
    snapshot.context_help = c.context_help;
    snapshot.config_byte_18 = c.system_option_12;
    // The city view keeps no exterior-detail switch, so the snapshot has none to keep.
}

void SystemMenuPanel::restore_options() {
    GameConfig& c = game_config;
    c.draw_distance = snapshot.draw_distance;
    c.place_brightness = snapshot.brightness_step;
    c.texture_filter_mode = snapshot.texture_filter;
    // The quality level here and the mouse speed below go through their setters, while the other
    // options are written straight to the configuration.
    c.set_quality_level(snapshot.quality_level);
    c.camera_animation = snapshot.fly_camera;
    c.menu_animation = snapshot.food_menu_option;
    c.sound_volume = snapshot.sound_volume;
    c.music_volume = snapshot.music_volume;
    c.system_option_5e = snapshot.config_byte_94;
    c.set_mouse_speed(snapshot.scroll_speed);
    c.context_help = snapshot.context_help;
    c.system_option_12 = snapshot.config_byte_18;
}

// ---- Input

bool SystemMenuPanel::detect() {
    if (!open) return false;
    // Under the in-game menu of a running lesson the menu takes nothing.
    if (lesson_under_option_menu()) return false;
    // The close button is tested only while no box is up, so the menu cannot be closed from under
    // a question.
    if (!confirm_popup.is_shown() && !name_box.is_shown() && click_row(*this, kButtons, CLOSE_BUTTON)) return true;
    return page == LOAD_PAGE ? load_page_detect() : save_page_detect();
}

// Returns the number of the clicked row, or 0. Only the rows in view are tested, from the scroll
// bar's value on, since disp_rows does not move the buttons of the others. twice is written only
// when a row was hit.
i32 SystemMenuPanel::detect_rows(bool* twice) {
    const i32 first = scroll_bar.value;
    for (i32 n = first; n <= rows.count && n < first + kVisibleRows; ++n) {
        Button2D* b = row(n)->button;
        if (!panel_clicked(*b, {.keep_down = 1})) continue;
        *twice = input_device.double_press_in_area(b->draw_rect[0], b->draw_rect[1], b->draw_rect[2], b->draw_rect[3],
                                                   0) != 0;
        return n;
    }
    return 0;
}

// Returns at once; pending tells the page's handler what an OK in a later call stands for.
void SystemMenuPanel::ask(u8 what, const char* text) {
    pending = what;
    confirm_popup.set_text(text);
    show_popup(confirm_popup);
}

void SystemMenuPanel::ask_delete() {
    if (selected_save()) ask(PENDING_DELETE, t_gameop_gmoptiin_31());
}

void SystemMenuPanel::ask_description(u8 what, const char* text) {
    pending = what;
    name_box.set_prompt(t_gameop_gmoptiin_30());
    name_box.field.clear();
    if (text) {
        name_box.set_field_text(text);
        // The caret and the anchor both go to the end, so typing continues after the old
        // description.
        name_box.field.caret = name_box.field.anchor = u16(name_box.field.length());
    }
    name_box.show();
}

// Returns true only if a deletion was asked for and a save is still chosen. The load page uses
// false to go on and look for a pending load.
bool SystemMenuPanel::delete_confirmed() {
    if (pending != PENDING_DELETE) return false;
    GameFile* entry = selected_save();
    if (!entry) return false;
    entry->delete_save();
    // The scan can shift the indexes held by the rows, so the choice is dropped and the list
    // rebuilt right after it.
    game_file_array.scan(".\\", true);
    clear_selection();
    refresh_file_list(0);
    return true;
}

// Claims presses and releases inside the menu that no control took, so that they do not reach what
// lies beneath.
bool SystemMenuPanel::swallow_clicks() const {
    return input_device.press_count_in_area(x1, y1, x2, y2, 0) != 0 ||
           input_device.release_in_area(x1, y1, x2, y2, 0) != 0;
}

void SystemMenuPanel::load_selected(bool confirmed) {
    GameFile* entry = selected_save();
    if (!entry) return;
    // The confirmation's own two steps count on the loading screen; a load
    // straight from the title shows its screen without them.
    load_saved_game(entry, {.with_screen = true, .retry_count = 0, .loading_steps = confirmed});
}

bool SystemMenuPanel::load_page_detect() {
    if (confirm_popup.is_shown()) {
        // The popup serves two questions on this page. Deleting is tried first, and the load
        // follows only if pending names it, so an OK to a deletion whose save is no longer chosen
        // loads nothing.
        if (confirm_popup.detect() == PopUpWin::OK && !delete_confirmed() && pending == PENDING_LOAD)
            load_selected(true);
        return true;
    }
    bool twice = false;
    if (const i32 n = detect_rows(&twice)) {
        select_row(n);
        // A double click acts like OK. Over the title it loads straight away; in a game it asks
        // first.
        if (twice && selected_save()) {
            if (title_menu_shown())
                load_selected(false);
            else
                ask(PENDING_LOAD, t_gameop_gmoptiin_33());
        }
        return true;
    }
    if (panel_clicked(ok_button)) {
        // OK without a chosen row simply closes the menu.
        if (selected_row < 1)
            close();
        else if (selected_save())
            title_menu_shown() ? load_selected(false) : ask(PENDING_LOAD, t_gameop_gmoptiin_33());
        return true;
    }
    if (click_row(*this, kButtons, DELETE_BUTTON)) return true;
    if (scroll_bar.detect()) return true;
    return swallow_clicks();
}

bool SystemMenuPanel::save_page_detect() {
    if (confirm_popup.is_shown()) {
        // Deleting is the only question this page puts through the popup; descriptions go through
        // the name box.
        if (confirm_popup.detect() == PopUpWin::OK) delete_confirmed();
        return true;
    }
    if (name_box.is_shown()) {
        if (name_box.detect() == InputBox::ACCEPTED) {
            char description[kDescriptionLength + 1];
            // A field without text gives an empty description, and a longer text is cut to 100
            // characters.
            std::snprintf(description, sizeof description, "%s", name_box.field.text ? name_box.field.text : "");
            // Overwriting needs the save to be still chosen, because write_save uses selected_save
            // without testing it.
            if (pending == PENDING_NEW_SAVE || (pending == PENDING_OVERWRITE && selected_save()))
                write_save(pending, description);
        }
        return true;
    }
    bool twice = false;
    const i32 n = detect_rows(&twice);
    if (n) select_row(n);
    // OK is not tested in a call that already handled a row.
    const bool ok = !n && panel_clicked(ok_button);
    // OK with no row chosen takes the new-save row, which leads the list: a
    // player pressing OK on the save page means to save.
    if (ok && selected_row < 1) select_row(1);
    // A row is chosen by now in both cases: a double click has just selected one, and OK falls
    // back on row 1, which this page always has.
    if (twice || ok) {
        if (row(selected_row)->kind == SaveListRow::NEW_SAVE)
            ask_description(PENDING_NEW_SAVE, nullptr);
        else if (const GameFile* entry = selected_save())
            ask_description(PENDING_OVERWRITE, entry->description);
        return true;
    }
    // A single click only chooses the row.
    if (n) return true;
    if (click_row(*this, kButtons, DELETE_BUTTON)) return true;
    if (scroll_bar.detect()) return true;
    return swallow_clicks();
}

// Writes the game as a new save or over the chosen one, rebuilds the list and closes the menu. For
// anything but a new save, a saved game has to be chosen.
void SystemMenuPanel::write_save(u8 what, const char* description) {
    mouse_cursor.set_shape(kBusyCursor);
    char name[261];
    GameFile* entry;
    if (what == PENDING_NEW_SAVE) {
        // The buffer goes in holding the prefix and comes back as the name of the new save.
        std::snprintf(name, sizeof name, "%s", SAVE_PREFIX);
        game_file_array.next_free_name(name);
        entry = save_entry_named(name);
    } else {
        entry = selected_save();
        std::snprintf(name, sizeof name, "%s", entry->name);
    }
    save_game_to(entry, description, city_view.view);
    game_file_array.scan(".\\", true);
    clear_selection();
    // The name was copied before the scan, so the save can be found again under whatever index it
    // has now. If it is not found, 0 leaves the list without a choice.
    const GameFile* written = game_file_array.find(name);
    refresh_file_list(written ? written->index : 0);
    mouse_cursor.set_shape(kNormalCursor);
    close();
}

// ---- Drawing

void SystemMenuPanel::register_help() {
    // The blank area for the whole menu is registered first and the special ones after it.
    // disp_page relies on the same order when it covers them all again under a box.
    help_system.set_custom_help(x1, y1, x2, y2, nullptr, nullptr);
    // The areas below belong to the details, which are drawn only for a chosen saved game.
    if (!selected_save()) return;
    const i32 x = x1, y = y1;
    help_system.set_help(x + 18, y + 215, x + kDetailRight, y + 266, "CompCol");
    help_system.set_help(x + kDetailLeft, y + kCampaignY, x + kDetailRight, y + kCampaignY + kLineHeight, "CampChap");
    help_system.set_help(x + kDetailLeft, y + kGameDateY, x + kDetailRight, y + kGameDateY + kLineHeight, "GameDate");
    help_system.set_help(x + kDetailLeft, y + kSavedY, x + kDetailRight, y + kSavedY + kLineHeight, "SaveDate");
    help_system.set_help(x + kDetailLeft, y + kFileY, x + kDetailRight, y + kFileY + kLineHeight, "GAMEFNAM");
}

void SystemMenuPanel::disp(i32 pass) {
    // Without its texture the menu draws nothing, even when it is open.
    if (!open || !menu_texture) return;
    // Hidden while a running lesson shows the in-game menu.
    if (lesson_under_option_menu()) return;
    if (pass == 1) {
        register_help();
        canvas.put_box(x1, y1, i16(x1 + kWidth), i16(y1 + kHeight), "MainPan", bitmap_set, kWhite, {}, 0.0f);
    }
    ok_button.disp(pass);
    close_button.disp(pass);
    disp_page(pass);
}

void SystemMenuPanel::disp_page(i32 pass) {
    const i32 x = x1, y = y1;
    if (pass == 1) put(x + kDividerX, y + kDividerY1, "BluLineV", bitmap_set, -1, y + kDividerY2);
    if (pass == 4)
        font_verdana10_bold_outline.center_text(x + 15, y + 5, x + 145, y + 18,
                                                page == LOAD_PAGE ? t_gameop_gmoptiin_43() : t_gameop_gmoptiin_42(),
                                                kWhite, 0, kTint, {});
    if (const GameFile* entry = selected_save()) disp_details(pass, *entry);
    disp_rows(pass);
    scroll_bar.disp(pass);
    delete_button.disp(pass);
    if (pass == 4) {
        // The menu takes no input while a box stands over it, so its own
        // buttons and rows show no help either: their help box would lie
        // over the box the player has to answer.
        if (confirm_popup.is_shown() || (page == SAVE_PAGE && name_box.is_shown()))
            help_system.set_custom_help(x1, y1, x2, y2, nullptr, nullptr);
        // The boxes run through all their passes inside the menu's last one. Drawn pass by pass
        // with the menu, they would have its text written over them.
        for (u8 p : {1, 2, 4}) {
            if (confirm_popup.is_shown()) confirm_popup.disp(p);
            if (page == SAVE_PAGE && name_box.is_shown()) name_box.disp(p);
        }
    }
}

// Pass 1 draws the thumbnail and the small pictures, pass 2 the colour swatch and the frame, pass
// 4 the texts.
void SystemMenuPanel::disp_details(i32 pass, const GameFile& entry) {
    const i32 x = x1, y = y1;
    if (pass == 2) {
        fill(x + 18, y + 215, x + 28, y + 225, swatch_colour(entry.company_colour));
        canvas.draw_frame(i16(x + 23), i16(y + 93), i16(x + 164), i16(y + 202), 7, nullptr, {.colour = kWhite});
    } else if (pass == 1) {
        // A save whose picture could not be loaded still shows its other details.
        if (thumbnail_texture)
            canvas.put_texture_image(i16(x + kThumbX), i16(y + kThumbY), thumbnail_texture,
                                     {.src_x1 = 0, .src_y1 = 0, .src_x2 = kThumbRight, .src_y2 = kThumbBottom});
        put(x + kDetailLeft, y + kCampaignY, "CAMPAIGN", bitmap_set);
        put(x + kDetailLeft, y + kGameDateY, "GAMETIME", bitmap_set);
        put(x + kDetailLeft, y + kFileY, "SAVEDATE", bitmap_set);
        put(x + kDetailLeft, y + kSavedY, "SAVEDATE", bitmap_set);
    } else if (pass == 4) {
        font_verdana_12_bold.put_paragraph(x + kDetailLeft, y + 40, x + 184, y + 88, entry.description, kBlack,
                                           {.modes = kTint, .alignment = 1});
        Font2D& font = font_verdana_10;
        font.put_paragraph(x + kDetailText, y + 214, x + kDetailRight, y + 266, entry.company_name, kBlack,
                           {.modes = kTint, .alignment = 1});
        // Room for the save's date and a time text of its full size.
        char text[kTimeTextSize + 32];
        if (entry.campaign != 0)
            std::snprintf(text, sizeof text, "%s", t_gameop_gmoptiin_40(entry.campaign, entry.scenario));
        else
            std::snprintf(text, sizeof text, "%s", t_gameop_gmoptiin_41());
        const i32 right = x + kDetailRight;
        font.put_text_vcenter(x + kDetailText, y + kCampaignY, y + kCampaignY + kLineHeight, text, kBlack, right, 0,
                              kTint, {});
        // The value returned for the date is where the time starts, 11 pixels further on, so the
        // time follows dates of any width.
        const i32 after = font.put_text_vcenter(x + kDetailText, y + kGameDateY, y + kGameDateY + kLineHeight,
                                                date_text(entry.day, 1, 0), kBlack, right, 0, kTint, {});
        game_time_text(text, sizeof text, entry.minute);
        font.put_text_vcenter(after + 1 + kGameTimeGap, y + kGameDateY, y + kGameDateY + kLineHeight, text, kBlack,
                              right, 0, kTint, {});
        // Only the part after the last backslash is shown, or the whole name if it has none.
        const char* file = std::strrchr(entry.name, '\\');
        font.put_text_vcenter(x + kDetailText, y + kFileY, y + kFileY + kLineHeight, file ? file + 1 : entry.name,
                              kBlack, right, 0, kTint, {});
        const u64 saved = plat::filetime_value(entry.local_save_time);
        SYSTEMTIME clock{};
        // This call makes no time zone change, so the hour appears as stored. If it fails, the
        // zeroed clock gives minute 0; 14:30 gives minute 870.
        FileTimeToSystemTime(&entry.local_save_time, &clock);
        char time[kTimeTextSize];
        time_text(time, float(clock.wHour * 60 + clock.wMinute), false, true);
        std::snprintf(text, sizeof text, "%s  %s", date_text(date_info.julian_from_file_time(saved), 1, 0), time);
        font.put_text_vcenter(x + kDetailText, y + kSavedY, y + kSavedY + kLineHeight, text, kBlack, right, 0, kTint,
                              {});
    }
}

void SystemMenuPanel::disp_rows(i32 pass) {
    const i32 x = x1, y = y1;
    const i32 first = scroll_bar.value;
    // With nothing to load the list says so in its first row's place, rather than standing empty; there is
    // no row's face under it, so it is written dark on the menu's parchment.
    if (pass == 4 && page == LOAD_PAGE && rows.count == 0)
        font_verdana_12.put_text_vcenter(x + kRowX1 + kRowTextInset, y + kRowY, y + kRowY + kRowHeight,
                                         t_gameop_gmoptiin_39(), kBlack, x + kRowX2, 0, kTint, {});
    for (i32 n = first; n <= rows.count && n < first + kVisibleRows; ++n) {
        SaveListRow* r = row(n);
        Button2D* b = r->button;
        // Counted from the first row in view: with the bar at 3, row 5 stands two pitches below
        // the top.
        const i32 top = y + kRowY + kRowPitch * (n - first);
        // The move also sets where detect_rows will look for clicks, so both loops must cover the
        // same rows.
        b->move(i16(x + kRowX1), i16(top), i16(x + kRowX2), i16(top + kRowHeight), 0);
        b->set_help_bitmap(page == LOAD_PAGE ? "LoadFile" : r->kind == SaveListRow::NEW_SAVE ? "SaveNew" : "SaveFile");
        b->disp(pass);
        if (pass != 4) continue;
        const GameFile* entry = r->kind == SaveListRow::SAVED_GAME ? entry_at(r->save_index) : nullptr;
        // A row whose file is no longer in the array gets an empty label.
        const char* label = r->kind == SaveListRow::NEW_SAVE ? t_gameop_gmoptiin_32() : entry ? entry->description : "";
        font_verdana_12.put_text_vcenter(b->draw_rect[0] + kRowTextInset, b->draw_rect[1], b->draw_rect[3], label,
                                         n == selected_row ? kBlack : kWhite, b->draw_rect[2], 0, kTint, {});
    }
}

bool SystemMenuPanel::mouse_on_menu() const {
    if (input_device.is_mouse_in_area(x1, y1, x2, y2)) return true;
    // The boxes are centred on the screen while the menu may stand in its corner, so they can
    // reach beyond its rectangle and are tested on their own.
    if (confirm_popup.is_shown() &&
        input_device.is_mouse_in_area(confirm_popup.left, confirm_popup.top, confirm_popup.right, confirm_popup.bottom))
        return true;
    return name_box.is_shown() &&
           input_device.is_mouse_in_area(name_box.left, name_box.top, name_box.right, name_box.bottom) != 0;
}
