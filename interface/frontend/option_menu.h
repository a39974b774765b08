#pragma once
// The in-game menu: a framed column of commands in the lower right corner
// that Escape or the control bar's Options button opens during play:
// Options, Save (or Skip), Load, Restart (campaign games), Main menu, Quit and
// Continue. The commands that end the game ask first in centred pop-ups.
// Showing it may pause the game and show the cursor; closing undoes exactly
// what showing did.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
class TextureBase;

class OptionMenu : public Frame2D {
public:
    enum Row : i32 { OPTIONS = 0, SAVE, LOAD, RESTART, MAIN_MENU, QUIT, CONTINUE, ROW_COUNT };
    static constexpr i16 kWidth = 226;
    static constexpr i16 kHeight = 244, kCampaignHeight = 276;
    static constexpr i16 kOpenWidth = 216, kOpenHeight = 256;
    static constexpr i16 kRightMargin = 224, kBottomMargin = 312;
    static constexpr i16 kPlaceViewOffset = 40;
    static constexpr u32 kReleaseAfterMs = 10000;

    OptionMenu() = default;
    ~OptionMenu() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void disable_save() { save_enabled = 0; }
    void enable_save() { save_enabled = 1; }
    void move_down() { row_offset = kPlaceViewOffset; }
    void move_up() { row_offset = 0; }
    void disp_popups(i32 pass);
    void process();
    // Back to the title menu over a new title world.
    void return_to_main_menu(bool with_screen);

    // The command shown on screen row `index` in this game, and that row's
    // top edge and hit area.
    Row row_at(i32 index) const;
    i32 row_count() const;
    i32 row_top(i32 index) const;
    bool mouse_over_row(i32 index) const;
    // Whether the mouse lies on the menu, or on one of its pop-ups that is open.
    bool mouse_on_menu() const;
    bool mouse_on_open_popup() const;

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    u32 row_colours[ROW_COUNT] = {};
    PopUpWin main_menu_popup;
    PopUpWin quit_popup;
    PopUpWin restart_popup;
    PopUpWin easier_popup;
    PopUpWin skip_popup;
    Button2D retry_button;
    Button2D easier_button;
    u8 paused_by_menu = 0;
    u8 cursor_shown_by_menu = 0;
    u8 save_enabled = 0;
    u8 restart_enabled = 1;
    i16 row_offset = 0;
    u32 hidden_at = 0;

private:
    bool campaign() const;
    bool any_popup_open() const;
    void run(Row row);
    i32 box_top() const;
};

extern OptionMenu option_menu;
extern BmpRes option_menu_res;

// Opens a pop-up with its two buttons' pressed states reset.
void show_popup(PopUpWin& popup);
