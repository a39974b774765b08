#pragma once
// The system menu: the window in which the player loads, saves and deletes
// saved games. It has a load page (opened by the title menu's Load game, the
// in-game menu's Load and the city view's L key) and a save page (the
// in-game menu's Save and the S key); the caller picks the page, the menu
// offers no switch of its own. The left half shows the chosen save (its
// description, thumbnail, company, campaign, game date and the day it was
// saved), the right half the list of saves, newest first.
//
// The saves themselves (files, headers, thumbnails, the list) belong to
// game/save; the menu lists them, chooses one and calls those operations.
// Laid out in real screen pixels, never scaled: centred while the title
// menu shows, otherwise in the top-left corner.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/input_box.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class GameFile;
class TextureBase;

// One row of the save list.
struct SaveListRow {
    enum Kind : u8 { SAVED_GAME = 0, NEW_SAVE = 3 };
    Button2D* button;
    i16 save_index;  // 1-based in game_file_array
    u8 kind;
};

class SystemMenuPanel {
public:
    enum Page : i32 { LOAD_PAGE = 0, SAVE_PAGE = 1 };
    // What the confirmation or the description box completes.
    enum Pending : u8 { PENDING_DELETE = 0, PENDING_OVERWRITE = 1, PENDING_NEW_SAVE = 2, PENDING_LOAD = 3 };
    static constexpr i16 kWidth = 519, kHeight = 407;
    static constexpr i16 kCornerX = 8, kCornerY = 32;
    static constexpr i32 kVisibleRows = 13;
    static constexpr i32 kRowPitch = 24;
    static constexpr i32 kRowGrowStep = 30;
    static constexpr u32 kReleaseAfterMs = 10000;

    SystemMenuPanel() = default;
    ~SystemMenuPanel();
    SystemMenuPanel(const SystemMenuPanel&) = delete;
    SystemMenuPanel& operator=(const SystemMenuPanel&) = delete;

    bool init();
    void deinit();
    void select_page(i32 n);
    void show();
    void close();
    void disp(i32 pass);
    bool detect();
    void process();
    // Rebuilds the rows; the entry of `select_index` (1-based, 0 none) is
    // chosen when listed.
    void refresh_file_list(i32 select_index);
    void clear_selection();
    void restore_options();
    // Delete: asks to confirm the deletion of the chosen save, if any.
    void ask_delete();

    SaveListRow* row(i32 n) const { return static_cast<SaveListRow*>(rows.get(n)); }
    i32 row_count() const { return rows.count; }
    // The chosen row's save, when it is a listed save still in the list.
    GameFile* selected_save() const;
    bool is_shown() const { return open != 0; }
    // Whether the mouse lies on the menu, its pop-up or its text box.
    bool mouse_on_menu() const;

    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i16 width = kWidth, height = kHeight;
    BmpRes* bitmap_set = nullptr;
    TextureBase* menu_texture = nullptr;
    TextureBase* thumbnail_texture = nullptr;
    Button2D ok_button, close_button;
    DynArray rows;  // SaveListRow
    i32 selected_row = -1;
    Button2D delete_button;
    VSlider2D scroll_bar;
    PopUpWin confirm_popup;
    u8 pending = PENDING_DELETE;
    InputBox name_box;
    i32 page = LOAD_PAGE;
    u32 close_time = 0;
    u8 open = 0;
    u8 paused_game = 0, showed_cursor = 0;

    // The settings the menu puts back when it is left with Close.
    struct Snapshot {
        i16 draw_distance = 0;
        u8 brightness_step = 0;
        u8 texture_filter = 0;
        u8 quality_level = 0;
        u8 fly_camera = 0;
        u8 food_menu_option = 0;
        u8 sound_volume = 0;
        u8 music_volume = 0;
        u8 config_byte_94 = 0;
        u8 scroll_speed = 0;
        u8 context_help = 0;
        u8 config_byte_18 = 0;
        u8 min_ext_switch = 0;
    } snapshot;

private:
    void prepare();
    void place_rectangle();
    void snapshot_options();
    void add_row(u8 kind, i16 save_index);
    void free_rows();
    void select_row(i32 n);
    void load_thumbnail(const GameFile* entry);
    void release_thumbnail();
    bool load_page_detect();
    bool save_page_detect();
    // The rows' clicks; the row clicked (0 none) and whether twice.
    i32 detect_rows(bool* twice);
    bool delete_confirmed();
    void ask(u8 what, const char* text);
    void ask_description(u8 what, const char* text);
    void load_selected(bool confirmed);
    void write_save(u8 what, const char* description);
    bool swallow_clicks() const;
    void disp_page(i32 pass);
    void disp_details(i32 pass, const GameFile& entry);
    void disp_rows(i32 pass);
    void register_help();
};

extern SystemMenuPanel game_option_menu;
extern BmpRes game_option_res;
