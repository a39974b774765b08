#pragma once
// The control bar: the strip of buttons along the bottom of the city view.
// It opens the management panels, pauses the game and picks one of four
// speeds, steps through the floors of the restaurant on show, and shows the
// game's date and time of day. It is laid out in real screen pixels from the
// display's width, so its spacing grows with wider screens.
//
// An older kind of panel: plain init / deinit / disp / detect / process,
// drawn and asked for input by the city view in game mode 3 only.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
class Firm;
struct EventRecord;
class TextureBase;

// What the restaurant list is opened on from the control bar: in the street
// its plain list (view mode 0); inside a restaurant its city view (mode 1)
// on the current city, with the row of the restaurant shown (its 1-based
// place among the city's restaurants).
struct RestaurantListOpening {
    i8 view_mode = 0;
    u8 city_flag = 0;
    i16 city = 0;
    i32 row = 0;
};

// What the campaign locks read: the campaign stage, the game type, the
// feature level the event scripts unlock, the tutorial lesson running (0
// none) and its step, street or interior viewing, and the selected
// restaurant's open switch (none: no restaurant selected).
struct BarLockState {
    i32 stage = 0;
    i32 game_type = 0;
    i32 feature_level = 0;
    i32 lesson = 0;
    i32 lesson_step = 0;
    bool inside = false;
    bool has_firm = false;
    i8 open_switch = 0;
};

class ControlBar {
public:
    enum ButtonId : i32 {
        ADVENTURE,
        REPORTS,
        RECIPES,
        FOOD_MENU,
        RESTAURANT_LIST,
        STAFF,
        CUSTOMERS,
        TIPS,
        PLAY,
        STOP,
        SPEED_1,
        SPEED_2,
        SPEED_3,
        SPEED_4,
        FLOOR_UP,
        FLOOR_DOWN,
        WALLS,
        WALLS_TOGGLE,
        BUILD,
        INTERIOR,
        OPEN,
        CLOSE,
        REOPEN,
        UPGRADE,
        NEW_EVENT,
        MESSAGES,
        OPTIONS,
        BUTTON_COUNT
    };
    static constexpr i32 kHeight = 39;
    static constexpr i32 kSpeedLevels = 4;
    static constexpr i32 kFixedWidth = 692;
    static constexpr i32 kGaps = 26;

    ControlBar() = default;
    ~ControlBar() { deinit(); }
    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    void init();
    void deinit();
    void disp(i32 pass);
    // True when the bar used the tick's input.
    bool detect();
    void process();

    // Level 0 pauses (with pause_only) or toggles the pause; levels 1 to 4
    // run the game at their multiplier. Ignored while a menu is shown.
    void set_speed(i32 level, bool pause_only);
    static bool speed_of_level(i32 level, i16* multiplier, bool* remember);
    static i32 level_of_speed(i32 multiplier);
    // The locks of the game in progress, and of a given state.
    void apply_campaign_locks();
    void apply_campaign_locks(const BarLockState& state);
    static BarLockState lock_state();
    // Of Open, Close and Reopen, only the one the open switch offers is
    // enabled (1 Close, -1 Open, 0 Reopen); the one to draw, or -1.
    i32 enable_open_button(i8 open_switch);
    // The restaurant list's opening as the bar asks for it now.
    static RestaurantListOpening restaurant_list_opening();
    // Whether the button takes input now: Play while running, Stop while
    // paused, Build in the street, Messages inside, and the restaurant's own
    // buttons with one selected.
    static bool offered(ButtonId id);
    // The selected restaurant as the bar's actions see it: switched to its
    // city, the camera on it and no longer following.
    static void aim_at(Firm* firm);
    // Build pressed down: the plot step for a new restaurant.
    void open_build_wizard();

    // The three live buttons, drawn from disp in pass 1.
    void disp_message_button(i32 pass);
    void disp_event_button(i32 pass);
    void disp_tips_button(i32 pass);
    // The record the New event button acts on; null with an empty registry.
    const EventRecord* pick_event() const;
    // The New event button's jump: the record's restaurant, then the
    // storey its customer stands on; the camera follows in process.
    void jump_to_event(const EventRecord* event);
    // Whether a tip that has come up waits unread.
    bool has_unread_tips() const;
    // A button by its id, and the bar's top edge on the screen.
    const Button2D& control(ButtonId id) const { return buttons[id]; }
    i32 top_edge() const;

    // The texts of the clock: "Jan 5, `02" and "12:30 PM".
    static void date_text(char* out, size_t size, i32 month, i32 day, i32 year);
    static void time_text(char* out, size_t size, float minute);

    Button2D buttons[BUTTON_COUNT];
    Button2D menu_buttons[4];
    PopUpWin close_menu;
    PopUpWin sale_popup;
    BmpRes* pictures = nullptr;
    TextureBase* texture = nullptr;
    float spacing = 0.0f;
    i32 saved_speed_level = 1;
    u8 shown = 0;
    u8 event_jump_pending = 0;
    u8 event_watch_pending = 0;
    u8 event_arrived = 0;
    // The restaurant list's last opening from the bar.
    RestaurantListOpening list_opening;

    // Shows the selected restaurant's next floor up (1) or down (-1) and
    // moves the camera to it; nothing past its top or bottom floor.
    void step_floor(i32 step);

private:
    void draw_background(i32 w, i32 h);
    void draw_background_pictures(i32 w, i32 h);
    // The background stands still: put again while the screen, the spacing
    // and the pictures stay.
    struct BackgroundKey {
        PictureSource source;
        float spacing;
    };
    KeptStretch<BackgroundKey> kept_background;
    // Pass 1's buttons, drawn as one kept stretch (the event button's
    // back picture among them on the smallest screen).
    ButtonRow button_row;
    // Pass 1 through the row, the others as the button draws them.
    void show_button(Button2D& b, i32 pass);
    void light_speeds();
    void light_floor_buttons();
    void pick_button(ButtonId id);
};

extern ControlBar bot_menu_bar;
extern BmpRes bottom_bar_res;
