#pragma once
// The lists page, section 1 of the report hub: one of six lists chosen by a
// row of tabs. The company's restaurants as a table of chosen columns,
// sorted by any column and filtered by city; the ingredients the suppliers
// sell with price and quality; the star chefs with their achievements; the
// most popular dishes with what customers say; the performer groups and the
// furniture suppliers with, in a strip below, what they bring or sell.
//
// Laid out in display pixels from the hub's origin and taken again from the
// display mode where used. The city list and the column chooser are drawn
// by the city view after all panels (`disp_overlays`), so that they cover
// the page. Row records and row buttons live on the tracked heap and are
// freed on every rebuild and in `deinit`.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/panel_layout.h"

class BmpRes;
class Firm;
class Group;
class TextureBase;

// One of the player's restaurants in the table: its place in its city's firm
// list and the city.
struct RestaurantRow {
    i16 firm_index = 0;  // 1-based in the city's firm list
    i16 city_id = 0;     // 1-based in the city array
    u8 flag = 1;
};

// One entry of the city filter's drop-down list.
struct CityChoice {
    Button2D button;
    i16 city_id = 0;  // 0: all cities
    i16 row = -1;     // 0-based; -1 when not shown
    u8 shown = 0;
};

// A selectable row: its button and the record it stands for.
struct ListRow {
    Button2D button;
    i16 id = 0;
};

class ReportList final : public Frame2D {
public:
    enum List : i16 {
        RESTAURANTS = 0,
        SUPPLIERS = 1,
        STAR_CHEFS = 2,
        POPULAR_FOOD = 3,
        PERFORMERS = 4,
        FURNITURE_SUPPLIERS = 5,
        LIST_COUNT = 6
    };
    enum Texture : i32 { TEX_REPOLIST, TEX_CFACE, TEX_RECIPREV, TEX_PERFIN, TEXTURE_COUNT };
    // Column kinds of the restaurant table; 0 is the name, always shown.
    enum Column : i16 {
        COL_NAME = 0,
        COL_COMPANY,
        COL_CITY,
        COL_OVERALL,
        COL_FOOD,
        COL_ENVIRONMENT,
        COL_SERVICE,
        COL_PRICE,
        COL_COMPLAINTS,
        COL_TYPE,
        COL_FLOORS,
        COL_SEATS,
        COL_SATISFACTION,
        COL_ATTRACTION,
        COL_STAFF,
        COL_FOUNDED,
        COL_INCOME,
        COL_PROFIT,
        COL_CUSTOMERS,
        COL_DISHES,
        COL_BEVERAGES,
        COL_OCCUPANCY,
        COL_PER_SEAT,
        COL_MEALS,
        COL_MARGIN,
        COL_AVERAGE_BILL,
        COL_GROSS_PER_HOUR,
        COLUMN_KINDS = 27
    };
    enum TitleForm : i16 { TOOL_TIP_FORM = 1, HEADING_FORM = 2 };
    enum Icon : i32 { STAR_ICONS, DOLLAR_ICONS, COMPLAINT_ICONS };
    enum CityArrow : i32 { CITY_BACK, CITY_NEXT };
    enum StripArrow : i32 { STRIP_LEFT, STRIP_RIGHT };

    static constexpr u32 kReleaseDelayMs = 10000;
    static constexpr i32 kRestaurantRowsShown = 13;
    static constexpr i32 kSupplierRowsShown = 15;
    static constexpr i32 kStripRowsShown = 8;
    static constexpr i32 kStripEntriesShown = 6;
    static constexpr i32 kMostStarChefs = 30;
    static constexpr i32 kMostPopularFood = 10;
    static constexpr i32 kChooserSlots = 27;
    static constexpr i32 kChooserHeadingSlot = 16;
    static constexpr i32 kRecipeNameShown = 50;
    // The catalogue kind of the performers' stage furniture.
    static constexpr i32 kPerformerKind = 13;
    static constexpr i16 kPlayerCompany = 1;

    ReportList() = default;
    ~ReportList() override { deinit(); }
    ReportList(const ReportList&) = delete;
    ReportList& operator=(const ReportList&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void process();
    void disp_overlays(i32 pass);
    // A tab's click: its list built, then made current.
    void select_list(i16 list);
    bool tab_offered(i16 list) const;
    // The list shown now and the tab that shows a list.
    i16 list_shown() const { return current_list; }
    const Button2D& tab_button(List list) const { return tabs[list]; }
    // The rows of the performer-group or furniture-supplier list shown now,
    // 1-based, each with its record; none for the other lists.
    i32 entry_row_count() const;
    const ListRow* entry_row(i32 n) const;
    // The current list's build step.
    void build_current();

    // Restaurant list.
    void build_restaurant_list();
    void refresh_restaurant_rows(bool forced);
    bool row_shown(i32 v) const;
    i32 shown_row_count() const;
    Firm* row_firm(const RestaurantRow& row) const;
    void update_shown_columns();
    static const char* column_title(i32 kind, i16 form);
    // The column kind slot j (1..3) shows; 0 when empty.
    i16 slot_kind(i32 j) const;
    void sort_rows(i16 column);
    // True when a sorts before b under the sort column and order.
    bool row_before(const RestaurantRow& a, const RestaurantRow& b) const;
    void draw_icon_run(i32 x, i32 y, float count, u8 half, i32 icon);

    // Filters and column chooser.
    void build_city_list();
    i32 find_choice(i32 kind) const;
    void choose_city_position(i32 position);
    void step_city(bool forward);
    void open_column_chooser();
    void close_column_chooser();
    void toggle_column(i32 kind);

    // Supplier list.
    i32 count_supplier_entries() const;
    void count_supplier_rows();

    // Star chefs and popular food.
    void build_star_chef_list();
    void build_popular_food_list();

    // Performer groups and furniture suppliers.
    void build_performer_list();
    void build_furniture_supplier_list();
    void fill_performer_strip(i16 group);
    void select_furniture_supplier(i16 supplier);
    i32 strip_entry_count(i16 list) const;
    void strip_step(i16 list, bool forward);

    // The horizontal scroll bar's face; 1 when it drew.
    static i32 draw_horizontal_scroll_bar(Slider2D* slider, i32 pass);

    i16 current_list = RESTAURANTS;
    Group* company = nullptr;
    u32 hide_time = 0;
    TextureBase* textures[TEXTURE_COUNT] = {};
    BmpRes* pictures = nullptr;

    Button2D tabs[LIST_COUNT];

    // Restaurant list.
    RestaurantRow* restaurant_rows = nullptr;
    i16 restaurant_row_count = 0;
    i16 city_filter = 0;
    i16 company_filter = kPlayerCompany;
    i16 shown_columns[COLUMN_KINDS] = {};
    i16 shown_column_count = 0;
    i16 sort_column = COL_NAME;
    u8 sort_order = 1;
    u8 city_list_open = 0;
    u8 company_list_open = 0;
    u8 column_chooser_open = 0;
    Button2D sort_buttons[4];
    Button2D chooser_switch;
    Button2D chooser_close;
    Button2D city_arrows[2];
    Button2D column_boxes[COLUMN_KINDS];  // [0] unused
    VSlider2D restaurant_scroll;
    HSlider2D column_scroll;
    VSlider2D chooser_scroll;
    CityChoice* city_choices = nullptr;
    i16 city_choice_count = 0;
    // The company filter stays on the player's company, so its selector (a
    // choice list with back and next buttons) is left out: it would have no
    // entries and be neither drawn nor consulted. Only its list's opening and
    // closing by a press reach the player, and those are kept.

    // Supplier list.
    i16 supplier_row_total = 0;
    u8 supplier_rows_counted = 0;
    VSlider2D supplier_scroll;

    // Star chefs and popular food.
    ListRow* star_chef_rows = nullptr;
    i16 star_chef_row_count = 0;
    ListRow* popular_food_rows = nullptr;
    i16 popular_food_row_count = 0;
    i16 selected_star_chef = 0;
    i16 selected_popular_food = 0;
    VSlider2D left_scroll;
    VSlider2D right_scroll;

    // Performer groups and furniture suppliers.
    ListRow* performer_rows = nullptr;
    i16 performer_row_count = 0;
    ListRow* furniture_supplier_rows = nullptr;
    i16 furniture_supplier_row_count = 0;
    i16* performer_strip = nullptr;  // catalogue entries of the performers' kind
    i16 performer_strip_count = 0;
    i16 strip_group = 0;
    i16 strip_supplier = 0;
    i16 performer_strip_first = 0;
    i16 supplier_strip_first = 0;
    VSlider2D performer_scroll;
    VSlider2D furniture_supplier_scroll;
    Button2D strip_arrows[2];

private:
    void create_widgets();
    void free_rows();
    void free_city_choices();
    static void free_list_rows(ListRow*& rows, i16& count);
    // `count` rows at the place of `stripes`, the first, third... in the
    // first stripe's faces and the others in the second's; the list lays
    // them out as it scrolls.
    ListRow* make_rows(i16 count, const PanelButtonRow<ReportList> (&stripes)[2]);
    bool detect_choice_lists();
    void place_tabs(i32 pass);

    bool detect_restaurant_list();
    bool detect_column_chooser();
    bool detect_city_list();
    void draw_restaurant_rows();
    void draw_restaurant_text();
    void draw_restaurant_cell(const Firm* firm, const RestaurantRow& row, i32 kind, i32 x, i32 y);
    void draw_column_chooser();
    void draw_column_chooser_text();
    void draw_city_buttons();
    void draw_city_texts();

    bool detect_supplier_list();
    void draw_supplier_rows();
    void draw_supplier_text();

    bool detect_ranked_list(ListRow* rows, i16 count, i16* selected, i32 band_top, i32 band_bottom);
    void draw_star_chef_rows();
    void draw_star_chef_text();
    void draw_popular_food_rows();
    void draw_popular_food_text();

    bool detect_strip_list(i16 list);
    void draw_strip_rows(i16 list);
    void draw_strip_text(i16 list);
};

extern ReportList report_list_panel;
extern BmpRes report_list_res;
extern BmpRes chef_face_res;
extern BmpRes recipe_preview_res;
