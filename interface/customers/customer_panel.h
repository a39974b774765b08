#pragma once
// The customer information panel: the customers inside the restaurant the
// city view shows, as a scrolling list with four small gauges each, and a
// page for one customer with a live 3D figure, stepping to the previous or
// next customer, and three sub-pages (profile, order, complaints).
//
// Laid out in screen pixels at the top left, never scaled: only its height
// follows the display. An older kind of panel without virtual operations:
// the control bar, the city view's pick and the closers call it by name.
// The list keeps unit ids only and is rebuilt every drawn frame; it holds
// at most kMaxEntries customers, and those beyond are left out.
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/slider.h"

class Actor;
struct DishEntry;
class ActorList;
class BmpRes;
class Firm;
class TextureBase;
class UnitCustomer;
class View;

class CustomerInfoPanel {
public:
    enum Page : i16 { LIST_PAGE = 1, CUSTOMER_PAGE = 2 };
    enum SubPage : i16 { PROFILE = 1, ORDER = 2, COMPLAINTS = 3 };
    static constexpr i32 kMaxEntries = 499;
    static constexpr i32 kMaxListRows = 38;
    static constexpr i32 kRowHeight = 16, kListTop = 72, kRowX = 16;
    static constexpr i32 kOrderRowHeight = 47, kComplaintRowHeight = 68;
    static constexpr u32 kReleaseDelayMs = 10000;
    // Minutes after which a waiting order's bar turns to the late picture.
    static constexpr i32 kLateMinutes = 120;

    CustomerInfoPanel() = default;
    ~CustomerInfoPanel() { deinit(); }
    CustomerInfoPanel(const CustomerInfoPanel&) = delete;
    CustomerInfoPanel& operator=(const CustomerInfoPanel&) = delete;

    void init();
    void deinit();
    void load_pictures();
    // Openers: the list page (the control bar's button), or one customer
    // (the city view's pick).
    void open_list();
    void open_on_customer(i16 unit_id);
    // The top bar switched restaurants: back to the list page, no figure.
    void show_list_page();
    // What every closer does: hides the panel, stops following, empties the
    // figure and starts the clock that releases the pictures.
    void close();
    void disp(i32 pass);
    bool detect();
    void process();
    void render_preview();

    // ---- the list ---------------------------------------------------------------------------------------
    void build_list();
    i16 entry_id(i32 i) const { return i >= 1 && i <= list_count ? entries[i - 1] : 0; }
    // The selected customer when it still exists and is a customer.
    UnitCustomer* selected() const;
    // What a double click on a dish box does: the city view's panels close and the recipe panel shows the recipe.
    void show_recipe(i16 company_recipe);
    // Selects list entry i (1-based) and builds its figure.
    void select_entry(i32 i);
    // Previous (-1) or next (+1), wrapping around.
    void step_customer(i32 direction);
    // The customer page's profile, order or complaints, its tab down.
    void select_tab(i16 sub);
    void update_complaint_range();
    void update_order_range();
    i32 first_row() const { return list_slider.value; }

    // Whether the selected customer can be offered its favourite dish:
    // OFFER_OK, or why not.
    enum OfferState : i32 {
        OFFER_NO_CHEF = -3,
        OFFER_NO_RECIPE = -2,
        OFFER_ALREADY = -1,
        OFFER_NONE = 0,
        OFFER_OK = 1
    };
    i32 offer_state() const;

    // ---- the figure -------------------------------------------------------------------------------------
    void reset_preview_scene();
    void build_preview();
    void remove_preview_actors();
    // A customer's figure in a panel's scene: its whole-body model, or its
    // body with the head a little behind the head bone (a head made for the
    // person a whole unit out). Shared by the conversation and the offer.
    static void build_figure(Scene& scene, ActorList& list, UnitCustomer* c, Actor*& body, Actor*& head);

    // ---- gauges and icons (pure) --------------------------------------------------------------------------
    // The rows a bar of fill 0..1 leaves out at its top (10 empty, 0 full).
    static i32 bar_cut(float fill);
    // The waiting bar's fill of an order `minutes` old; past the late
    // minutes it is empty and `late` is set.
    static float wait_fill(i32 minutes, bool* late);
    // The waiting icons of an order `minutes` old (1..5).
    static i32 wait_icons(i32 minutes);
    // The budget icons of a budget level: one for each of 1, 21, 41, 61, 81 reached.
    static i32 budget_icons(i32 level);
    // The complaint icons of a seriousness: one for every two points, a last odd point counting as two.
    static i32 complaint_icons(i32 seriousness);
    // The last value of a scroll bar over `count` rows with `shown` of them visible.
    static i32 last_scroll_value(i32 count, i32 shown);
    // The satisfaction, waiting, price and complaint fills of a list row.
    struct Gauges {
        float satisfaction = 0, waiting = 0, price = 0, complaints = 0;
        bool late = false;
    };
    static Gauges gauges_of(UnitCustomer& c);
    // The bill: the set meal's price, else the sum of the items' prices.
    static float bill_amount(const UnitCustomer& c);
    // Whether the customer took one of the menu's set meals.
    static bool took_set_meal(const UnitCustomer& c);
    // The meal period text of an arrival at `minute` of the day; null before breakfast begins.
    static const char* meal_period_text(float minute);
    // The food expectation the profile shows: the customer's own, or for a
    // guest an event script brought without one, its story character's.
    static i32 shown_expectation(UnitCustomer& c);
    // A dish offered to the customer and not yet ordered, on the current restaurant's menu.
    static bool offer_pending(const UnitCustomer& c);
    // An ordered dish's stars: its rating, or its recipe's own stars while it has none.
    static float dish_stars(const DishEntry& d);

    // ---- the record ---------------------------------------------------------------------------------------
    u32 hide_time = 0;
    i16 selected_customer = 0;
    i16 list_position = 0;
    i16 list_count = 0;
    i16 entries[kMaxEntries] = {};       // unit ids, [0..list_count)
    Button2D row_buttons[kMaxListRows];  // the shown rows, top to bottom
    Button2D prev_button, next_button, profile_tab, order_tab, complaints_tab, close_button, list_button, offer_button;
    VSlider2D list_slider, order_slider, complaint_slider;
    // The textures of the panel's three sets: its own, the dishes' and the drinks' pictures.
    TextureBase* pic_custom = nullptr;
    TextureBase* pic_recipes = nullptr;
    TextureBase* pic_beverages = nullptr;
    u8 open = 0;
    i16 page = LIST_PAGE;
    i16 sub_page = PROFILE;
    u8 following = 0;
    i32 screen_left = 0, screen_right = 639, screen_top = 0, screen_bottom = 479;
    i16 bottom_piece_top = 400;
    i16 scroll_bottom = 399;
    i16 list_rows = 21;
    i16 complaint_rows = 3;
    i16 order_rows = 5;
    Scene preview_scene{};
    View* preview_view = nullptr;
    ActorList* preview_actors = nullptr;
    Actor* body_actor = nullptr;
    Actor* head_actor = nullptr;

    // Plays the panel's sounds; tests put a recorder here.
    static void (*play_effect)(const char* name);

private:
    bool blocked() const;
    void set_layout();
    // The first entry from `from` on (wrapping to 1) whose customer still qualifies; 0 none.
    i32 find_replacement(i32 from) const;
    void disp_frame();
    void disp_list(i32 pass);
    void disp_header(i32 pass);
    void disp_profile(i32 pass);
    void disp_order(i32 pass);
    void disp_complaints(i32 pass);
    void draw_gauges(UnitCustomer& c, i32 y);
    void draw_stars(i32 x, i32 y, i32 step, float stars, bool kind_satisfaction);
    void draw_wait(i32 x, i32 y, float time_ordered);
    // A dish's (company recipe) or a drink's picture fitted into (x1, y1)-(x2, y2).
    void put_item_picture(bool beverage, i16 item, i32 x1, i32 y1, i32 x2, i32 y2);
    void disp_offered_dish(UnitCustomer& c, i32 pass);
    bool detect_list();
    bool detect_customer_page();
    static bool draw_slider(Slider2D* slider, i32 pass);
};

extern CustomerInfoPanel customer_panel;
extern BmpRes customer_panel_res;
extern BmpRes recipe_preview_res;
extern BmpRes beverage_preview_res;
