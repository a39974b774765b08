#pragma once
// The top bar: the strip across the top of the city view during play. It
// shows the player's cash, last month's profit (red, in parentheses, when it
// is a loss), the restaurant on show and the current city, and moves between
// restaurants and cities: arrows step through them and a click on a name
// opens a drop-down list. It is laid out in display pixels: five pieces
// whose four gaps share what the display is wider (or narrower) than the
// 973 pixels the pieces take.
//
// An older kind of panel without virtual operations: the city view calls
// draw, draw_lists and handle_input directly.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/kept_lines.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class Firm;
class TextureBase;

// A row of the restaurant drop-down: the player's restaurant at `position`
// of city `city`'s firm list.
struct RestaurantEntry {
    Button2D button;
    i16 city;
    i16 position;
};

class TopMenuBar {
public:
    static constexpr i32 kPieces = 5;
    static constexpr i32 kNaturalWidth = 973;
    static constexpr i32 kHeight = 24;
    static constexpr i32 kRowHeight = 20;
    // Where the restaurant's name is centred, from the fourth piece's left.
    static constexpr i32 kNameFrom = 65, kNameTo = 286;

    TopMenuBar() = default;
    ~TopMenuBar() { deinit(); }
    TopMenuBar(const TopMenuBar&) = delete;
    TopMenuBar& operator=(const TopMenuBar&) = delete;

    void init();
    void deinit();
    // Pass 1 pictures, 4 texts; nothing while not shown.
    void draw(i32 pass);
    void draw_lists(i32 pass);
    // Closes the pop-up and both drop-down lists, as the city view does
    // when it closes its panels.
    void close_popups();
    // Whether the mouse lies on the open restaurant drop-down list.
    bool mouse_on_restaurant_list() const;
    // Where the revenue and the profit figures start, and the restaurant
    // arrows and the Leave button.
    i32 revenue_x() const;
    i32 profit_x() const;
    const Button2D& previous_restaurant_button() const { return back_rest_button; }
    const Button2D& next_restaurant_button() const { return next_rest_button; }
    const Button2D& leave_control() const { return leave_button; }
    // Leave: the restaurant on show is left for the street it stands in,
    // the camera on it; the city view's panels close but the restaurant list.
    static void leave_restaurant();
    // True when the bar used the tick's input.
    bool handle_input();
    // The satisfaction level of the restaurant on show under the bar's right
    // end (where a restaurant with enough points rises), its level-up
    // pop-up, and the pop-up's input: while open it takes every press.
    void draw_satisfaction(i32 pass);
    void draw_satisfaction_popup(i32 pass);
    bool handle_popup_input();

    bool previous_restaurant();
    bool next_restaurant();
    // Space's word on where it went (top_bar_notice.cpp): the restaurant on
    // show, named as the bar names it, in a box under the bar's name for a
    // moment; drawn over the panels with the drop-down lists.
    static constexpr u32 kNoticeMs = 2500;
    void announce_restaurant();
    void draw_notice(i32 pass);
    // The text of the notice on show now; null when none is.
    const char* notice_text() const;
    i16 notice_firm = 0;
    u32 notice_since_ms = 0;
    bool can_switch_restaurant() const;
    // The city the arrows step to from `from` among `count` cities; `from`
    // when none exists.
    static i32 previous_city(i32 from, i32 count);
    static i32 next_city(i32 from, i32 count);

    // The pieces' left edges and the gap after each for a display `width`
    // wide; the gap is negative on a display narrower than the pieces.
    static float layout(i32 width, i16 segment_x_out[kPieces]);
    // Last month's result of the player's company: sales less costs plus
    // other income; 0 without a company.
    static float last_month_profit();
    // The player's cash as the bar writes it ("1,234,567", a debt in
    // parentheses); "0" without a company.
    static const char* cash_text();

    i16 bar_x1 = 0, bar_x2 = 0, bar_y1 = 0, bar_y2 = 0;
    Button2D last_city_button;
    Button2D next_city_button;
    Button2D back_rest_button;
    Button2D next_rest_button;
    Button2D leave_button;
    Button2D map_button;
    Button2D ok_button;
    // The restaurant drop-down's scroll bar: its value is the first row shown.
    VSlider2D list_slider;
    static bool draw_slider(Slider2D* slider, i32 pass);
    Button2D* city_buttons = nullptr;
    RestaurantEntry* restaurant_entries = nullptr;
    TextureBase* topbar_texture = nullptr;
    BmpRes* pictures = nullptr;
    i16 visible_rows = 7;
    i16 segment_x[kPieces] = {};
    float stretch = 0.0f;
    i16 city_button_count = 0;
    i16 current_city = 1;
    i16 restaurant_entry_count = 0;
    i16 current_position = 0;
    u8 city_list_open = 0;
    u8 city_list_built = 0;
    u8 restaurant_list_open = 0;
    u8 restaurant_list_built = 0;
    u8 shown = 0;
    u8 popup_open = 0;
    i16 popup_attraction = 0;
    float popup_customers = 0.0f;

    // The whole stars a restaurant shows (the tuning table's fixed count when
    // it sets one), `half` set when its rating earns half a star more.
    static float shown_stars(const Firm& firm, u8* half);

private:
    void refresh_lists();
    void free_city_buttons();
    void free_restaurant_entries();
    void rebuild_restaurant_entries();
    // The cuisine picture and the stars of a restaurant at row y.
    void draw_restaurant_marks(const Firm& firm, i32 y);
    void draw_stars(const Firm& firm, i32 x, i32 y);
    // Steps through the player's restaurants (city, position) backward or
    // forward and shows the one found.
    bool step_restaurant(bool forward);
    void show_restaurant(Firm* firm);
    void draw_bar();
    void draw_bar_pieces();
    // The bar's pieces stand still: put again while the layout and the
    // pictures stay.
    struct BarKey {
        PictureSource source;
        i16 segment_x[kPieces];
        float stretch;
    };
    KeptStretch<BarKey> kept_bar;
    // Pass 1's buttons, drawn as one kept stretch.
    ButtonRow button_row;
    // Pass 4's restaurant and city names and the satisfaction line, put
    // again while they read the same.
    KeptLines name_lines;
    void draw_list_frame(i32 x, i32 y, i32 width, i32 rows);
    void go_to_city(i32 city);
    void close_lists();
};

extern TopMenuBar top_menu_bar;
extern BmpRes top_bar_res;
