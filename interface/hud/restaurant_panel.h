#pragma once
// The restaurant list: a tall panel at the left edge of the city view that
// lists the player's restaurants city by city (or, by its filter toggles,
// the rivals' or every restaurant), each row with a revenue bar,
// a profit bar and its cuisine picture, and that shows one restaurant in
// detail (address, place in the company, type, floors, size, stars,
// attraction, satisfaction, capacity, occupancy and a graph of its monthly
// profit and revenue). Choosing a row moves the city view to the
// restaurant; a double click opens its detail view.
//
// Rows are 16 pixels from y 80: a city's header row, then, while the city is
// expanded, one row per restaurant of the player there. The panel is not
// scaled; it picks one of three layouts by the display's height.
//
// An older kind of panel without virtual operations: its openers and the
// city view call open, show, hide, draw, detect and process by name.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class City;
class Firm;
class GroupBase;
class TextureBase;

// One city's rows: its header buttons and one row button per firm position.
struct RestaurantCityGroup {
    Button2D expand_button;
    Button2D collapse_button;
    Button2D* row_buttons = nullptr;
    u8 expanded = 0;
    i16 first_row = 0;
    i16 row_count = 0;
};

class RestaurantPanel {
public:
    enum ViewMode : i16 { LIST_VIEW = 0, DETAIL_VIEW = 1 };
    // Whose restaurants the list shows.
    enum ListFilter : i16 { MY_RESTAURANTS = 0, RIVAL_RESTAURANTS = 1, ALL_RESTAURANTS = 2 };
    static constexpr i32 kRowHeight = 16, kListTop = 80;
    // A row's name from x kNameX, cut to end at kNameCut.
    static constexpr i32 kNameX = 54, kNameCut = 144;
    static constexpr u32 kCloseDelayMs = 10000;
    // The revenue that fills a row's bar, and the profit that fills its own.
    static constexpr float kFullRevenue = 60000.0f, kFullProfit = 30000.0f;
    static constexpr i32 kBarHeight = 10;

    RestaurantPanel() = default;
    ~RestaurantPanel() { deinit(); }
    RestaurantPanel(const RestaurantPanel&) = delete;
    RestaurantPanel& operator=(const RestaurantPanel&) = delete;

    void init();
    void deinit();
    // What the control bar's button and F5 do: the list from the city
    // overview, the detail view of the restaurant on show.
    void open_from_view();
    // What the control bar's button does: the list view (mode 0), or the
    // detail view (mode 1) of the restaurant at `row` of city `city`.
    void open_on(i32 mode, i32 city, i32 row);
    void open();
    void show();
    void hide();
    // The second close step of the closers; nothing to undo.
    void reset() {}
    // No row stays selected (pressed).
    void clear_selection();
    void draw(i32 pass);
    bool detect();
    void process();

    void build_lists();
    void layout_rows();
    void expand(i32 city);
    void collapse(i32 city);
    // The restaurant shown in the detail view; a position beyond its city's
    // firms is taken as the first.
    Firm* shown_restaurant();
    // Whether the list's filter shows `firm`; the restaurants it shows in city k.
    bool lists(const Firm* firm) const;
    i32 listed_count(i32 city) const;
    // The list shows the restaurants of `filter`: its toggle alone is down,
    // and the rows are laid out again.
    void set_filter(ListFilter filter);
    // A row's figures: revenue, profit, and the bars' heights in pixels
    // (the profit's negative for a loss).
    static float row_revenue(const Firm& firm);
    static float row_profit(const Firm& firm);
    static i32 revenue_bar(float revenue);
    static i32 profit_bar(float profit);
    // The first month the graph draws, of the 120 it holds (119 is the running one).
    static i32 graph_start(i32 month, i32 year, i32 start_month, i32 start_year);
    i32 scroll_max() const;
    // The restaurant the top bar shows becomes the panel's.
    void take_top_bar_position();
    // Whether the mouse lies on the scroll bar's drag area while it is enabled.
    bool mouse_on_scroll_bar() const;

    i16 firm_index = 1;
    i16 city_index = 1;
    i16 view_mode = LIST_VIEW;
    Button2D switch_button;
    // The list view's filters (the player's, the rivals' and all
    // restaurants): one down at a time, the player's at first.
    Button2D my_filter_button, rival_filter_button, all_filter_button;
    Button2D close_button;
    Button2D back_button;
    Button2D next_button;
    Button2D profit_button;
    Button2D revenue_button;
    Button2D report_button;
    VSlider2D scroll_bar;
    i16 list_bottom = 0;
    i16 total_rows = 0;
    i16 visible_rows = 0;
    u8 visible = 0;
    u8 lists_built = 0;
    i16 list_filter = MY_RESTAURANTS;
    GroupBase* company = nullptr;
    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    u32 hide_time = 0;
    i32 screen_rect[4] = {};
    i16 bottom_y = 0;
    RestaurantCityGroup* city_groups = nullptr;  // [0] unused: cities count from 1
    i16 city_group_count = 0;

private:
    void free_groups();
    void set_scroll_range();
    void draw_background();
    void draw_list(i32 pass);
    void draw_detail(i32 pass);
    void draw_stars(const Firm& firm);
    void draw_graph(const Firm& firm);
    void draw_bars(const Firm& firm, i32 y);
    bool detect_list();
    bool detect_detail();
    void go_to_restaurant(bool show_floor);
    void follow_city_view();
    static bool draw_scroll_bar(Slider2D* slider, i32 pass);
};

extern RestaurantPanel restaurant_panel;
extern BmpRes restaurant_panel_res;
