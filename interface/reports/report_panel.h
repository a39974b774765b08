#pragma once
// The report hub: the 631 x 407 frame over the city view that holds the four
// report pages (management, lists, reports, goals), their section buttons,
// and the selection every page reports on: the whole company, one franchise
// or one restaurant of the player's company. That selection is stepped with
// back and next or chosen in the drop-down restaurant list (an all
// restaurants row, a collapsible franchise group, one collapsible group per
// city of the player's restaurants). The hub also draws the pages' line
// graphs.
//
// Laid out in display pixels, centred on the display; every position is
// taken again from the display mode where it is used. The drop-down list is
// drawn by the city view after all panels, so that it covers the pages.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/panel_layout.h"

class BmpRes;
class Firm;
class Franchise;
class Group;
class TextureBase;

// One row of the list that chooses something: a franchise (its franchise
// array index) or a restaurant (its 1-based index in the company's list).
struct ReportListRow {
    Button2D button;
    i16 index = 0;
};

// A city's group in the list: its header buttons and its restaurant rows.
struct ReportCityGroup {
    Button2D expand_button;
    Button2D collapse_button;
    ReportListRow* rows = nullptr;
    i16 row_count = 0;
    u8 expanded = 0;
    i16 header_row = 0;
};

class ReportPanel final : public CentredPanel<631, 407> {
public:
    static constexpr i32 kRowHeight = 16, kVisibleRows = 18;
    enum Section : i16 { MANAGEMENT = 0, LISTS = 1, REPORTS = 2, GOALS = 3 };
    enum Scope : i16 { COMPANY = 0, FRANCHISE = 1, RESTAURANT = 2 };
    enum ButtonId : i32 { ALL_ROW, CLOSE, BACK, NEXT, MANAGE, LIST, REPORT, GOAL, BUTTON_COUNT };

    // The origin: centred on the current display mode.
    static i32 origin_x() { return origin().x; }
    static i32 origin_y() { return origin().y; }

    ReportPanel() = default;
    ~ReportPanel() override { deinit(); }
    ReportPanel(const ReportPanel&) = delete;
    ReportPanel& operator=(const ReportPanel&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void open_section();
    // What a section button does: that section's page, the list closed.
    void choose_section(i16 new_section);
    void close();
    // What a row of the list does: the scope chosen, the list closed.
    void choose(i16 new_scope);
    void process();
    void set_all_entry(u8 flag);
    void next_scope();
    void prev_scope();
    // What back and next do: up to three steps in search of a valid scope.
    void step_scope(bool forward);
    bool scope_valid() const;
    void update_page_buttons();
    // Whether the restaurant box and the scope controls work: in the
    // management section only on its policy and uniforms tabs.
    bool scope_controls_shown() const;
    // Whether the mouse lies on the management or the lists section button.
    bool mouse_on_management_or_list_button() const;
    i16 shown_section() const { return section; }
    const Button2D& control(ButtonId id) const { return buttons[id]; }
    // Whether the shown hub lies over the screen point.
    bool covers(i32 x, i32 y) const;
    // The button that opens a page (MANAGE, LIST, REPORT, GOAL).
    const Button2D& page_button(ButtonId id) const { return buttons[id]; }

    // The list.
    void draw_list(i32 pass);
    void build_franchise_rows();
    void build_city_rows();
    void expand_franchises(bool expanded);
    void expand_city(i32 city, bool expanded);
    // Header rows and the row count from the groups' expanded flags.
    void layout_rows();
    void rebuild_lists();

    // A polyline of values[first..last] scaled into the rectangle, top at
    // y1 and bottom at y2; the result is the y of the value 0.
    i32 draw_line_graph(i32 x1, i32 y1, i32 x2, i32 y2, const i32* values, i32 first, i32 last, i32 top, i32 bottom,
                        u32 colour);
    // Where the graph puts value v of index i (clamped when it marks zero).
    static void line_graph_point(i32 x1, i32 y1, i32 x2, i32 y2, i32 first, i32 last, i32 top, i32 bottom, i32 i, i32 v,
                                 i32* x, i32* y);

    // The scope's chosen restaurant and franchise; null when none.
    Firm* chosen_firm() const;
    Franchise* chosen_franchise() const;
    i32 company_firm_count() const;
    // The player's franchises: existing entries owned by company 1.
    static i32 player_franchise_count();
    // The scroll bars' draw routine of the report pages' picture set.
    static bool draw_scroll_bar(Slider2D* slider, i32 pass, BmpRes* set);

    Button2D buttons[BUTTON_COUNT];
    ReportCityGroup* city_groups = nullptr;  // [0] unused: cities count from 1
    i16 city_group_count = 0;
    Button2D franchise_expand;
    Button2D franchise_collapse;
    ReportListRow* franchise_rows = nullptr;
    i16 franchise_row_count = 0;
    u8 franchise_expanded = 0;
    i16 franchise_header_row = 0;
    i16 section = MANAGEMENT;
    i16 scope = COMPANY;
    u8 all_entry = 1;
    i16 firm_index = 1;
    i16 city_index = 0;
    i16 franchise_index = 0;
    u8 list_open = 0;
    u8 city_rows_built = 0;
    u8 franchise_rows_built = 0;
    Group* company = nullptr;
    VSlider2D scroll_bar;
    i16 row_count = 1;
    i16 visible_rows = kVisibleRows;

private:
    void free_rows();
    void set_scroll_range();
    void clear_pressed_rows();
    void place_row(Button2D& b, i32 row, i32 pass);
    void draw_gauges(const Firm& firm, i32 top);
    bool detect_franchise_rows();
    bool detect_city_rows();
    void show_page(i16 page);
};

// How the control bar, the city view's keys and the lists open the hub on
// the section set beforehand: opened, then the section's page shown.
void open_report_hub();
// The reports section on a restaurant: the top bar's profit figure (with
// `set_scope`: that restaurant when it is the company's, else the whole
// company) and the restaurant list's report button (the restaurant's place
// only; the hub takes the restaurant on show as its scope).
void open_report_page(const Firm* firm, bool set_scope);

extern ReportPanel report_panel;
extern BmpRes report_panel_res;
