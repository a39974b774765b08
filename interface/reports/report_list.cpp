// The lists page's frame (tabs, open, show, close, the tick, input order and
// drawing passes), the restaurant table with its city filter and column
// chooser, and the page's horizontal scroll-bar face. The other five lists
// are in report_list_rows.cpp.
#include "interface/reports/report_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/firm_constants.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/flow/game.h"
#include "game/res/firm_res.h"
#include "generated/texts/t_basic.h"
#include "game/state/panel_hooks.h"
#include "interface/panel_scroll_bar.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"

namespace {

// Runs a tabbed page of six lists and holds the restaurant table. init makes the widgets, open
// loads textures and builds the current list, show settles which tabs are offered, and process
// keeps rows and tabs in step. detect tries the drop-down lists, then the tabs, then the list
// handlers; disp draws pictures in pass 1 and text in pass 4, with disp_overlays for what lies on
// top. Restaurant rows are places in the cities' firm lists, not pointers: sorting and drawing
// look firms up through row_firm, while drawing and the scroll range share row_shown.
constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Text drawn in its colour rather than the glyphs' own white.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kRow = 16;
constexpr const char* kTextureNames[ReportList::TEXTURE_COUNT] = {"REPOLIST", "CFACE", "RECIPREV", "PERFIN"};

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// While this holds, detect, disp and disp_overlays all return at once, so the page neither draws
// nor takes clicks under the menu of a tutorial lesson.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

void put(i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &report_list_res, options);
}

// The tabs, in list order, side by side (a tab the game does not offer is
// hidden and the others close up as they are drawn).
constexpr PanelButtonRow<ReportList> kTabs[ReportList::LIST_COUNT] = {
    {nullptr, {"listU", "listD", "listO"}, 184, 24, "ReReLst", nullptr, nullptr},
    {nullptr, {"suppU", "suppD", "suppO"}, 224, 24, "ReSupLst", nullptr, nullptr},
    {nullptr, {"starU", "starD", "starO", "starDi"}, 264, 24, "ReStar", nullptr, nullptr},
    {nullptr, {"popFdU", "popFdD", "popFdO", "popFdDi"}, 304, 24, "RePpFd", nullptr, nullptr},
    {nullptr, {"perfU", "perfD", "perfO"}, 344, 24, "RePfGLst", nullptr, nullptr},
    {nullptr, {"fSuppU", "fSuppD", "fSuppO"}, 384, 24, "ReFSpLst", nullptr, nullptr},
};

// The restaurant list's column heads that sort it, one per slot; the name
// slot's help is its column's title, set when made.
constexpr i32 kSlotWidth = 128;
constexpr PanelButtonRow<ReportList> kSortButtons[4] = {
    {nullptr, {"sort1U", "sort1D", "sort1U"}, 80, 128, nullptr, nullptr, nullptr},
    {nullptr, {"sort2U", "sort2D", "sort2U"}, 80 + kSlotWidth, 128, nullptr, nullptr, nullptr},
    {nullptr, {"sort2U", "sort2D", "sort2U"}, 80 + 2 * kSlotWidth, 128, nullptr, nullptr, nullptr},
    {nullptr, {"sort3U", "sort3D", "sort3U"}, 80 + 3 * kSlotWidth, 128, nullptr, nullptr, nullptr},
};

// The column chooser's switch and close; the page reads them itself.
constexpr PanelButtonRow<ReportList> kButtons[] = {
    {&ReportList::chooser_switch, {"switchU", "switchD", "switchO"}, 568, 88, "ReCusLst", nullptr, nullptr},
    {&ReportList::chooser_close, {"closeU", "closeD", "closeO"}, 517, 75, nullptr, nullptr, nullptr},
};

// The city filter's arrows (on release, repeating while held) and the
// strips' arrows, in CityArrow and StripArrow order.
constexpr PanelButtonRow<ReportList> kCityArrows[2] = {
    {nullptr, {"back_u", "back_d", "back_o"}, 380, 104, "LCity", nullptr, nullptr, {.release_mode = 1}},
    {nullptr, {"next_u", "next_d", "next_o"}, 548, 104, "NCity", nullptr, nullptr, {.release_mode = 1}},
};
constexpr PanelButtonRow<ReportList> kStripArrows[2] = {
    {nullptr, {"l_arrU", "l_arrD", "l_arrO"}, 78, 311, nullptr, nullptr, nullptr},
    {nullptr, {"r_arrU", "r_arrD", "r_arrO"}, 576, 311, nullptr, nullptr, nullptr},
};

// A column chooser's tick box (ticked; the chooser lays the boxes out as it
// scrolls) and a row of the city filter's list.
constexpr PanelButtonRow<ReportList> kColumnBox = {nullptr, {nullptr, "check"}, 495, 96, nullptr, nullptr,
                                                   nullptr, {.down = 1}};
// The y of 120 is the place of row 0. build_city_list shifts the origin by 16 pixels a row, so row
// 3 lies at 168.
constexpr PanelButtonRow<ReportList> kCityChoice = {
    nullptr, {"periodU", "periodD", "periodO"}, 394, 120, nullptr, nullptr, nullptr};

// One row per scroll bar the page creates: its rectangle and wheel area
// relative to the origin; a wheel area of zeros means none.
struct ScrollRow {
    // Points at a member of the page, so one loop in create_widgets can create and set up the
    // whole set of bars.
    Slider2D* bar;
    i32 x1, y1, x2, y2;
    i32 wx1, wy1, wx2, wy2;
};

using TitleFn = const char* (*)(i16);
// Indexed by column kind, so the order must follow the COL_ values. The entries are functions
// because the same title is asked for in different forms, as a heading or as a tool tip.
constexpr TitleFn kColumnTitles[ReportList::COLUMN_KINDS] = {
    t_basic_report_114, t_basic_report_115, t_basic_report_117, t_basic_report_118, t_basic_report_161,
    t_basic_report_162, t_basic_report_163, t_basic_report_164, t_basic_report_165, t_basic_report_119,
    t_basic_report_120, t_basic_report_121, t_basic_report_122, t_basic_report_123, t_basic_report_132,
    t_basic_report_136, t_basic_report_124, t_basic_report_125, t_basic_report_126, t_basic_report_127,
    t_basic_report_128, t_basic_report_129, t_basic_report_130, t_basic_report_131, t_basic_report_133,
    t_basic_report_134, t_basic_report_135,
};

// Seats and staff are read at this month; income, customers, dishes and the other monthly results
// are read one entry earlier, at last month. Cells and sort keys must use the same month, or the
// order would not match the figures shown.
constexpr i32 kThisMonth = FINANCE_CURRENT, kLastMonth = FINANCE_CURRENT - 1;

// A missing city or record gives an empty string and not null, because row_before passes the
// result to strcmp.
const char* city_title(i32 city_id) {
    const City* c = city_array.get_city(city_id);
    const CityRecord* r = c ? c->record() : nullptr;
    return r ? r->title : "";
}

const char* company_name(const Firm& f) {
    const GroupBase* g = group_array.get(f.group_id);
    return g ? g->name : "";
}

const char* type_name(const Firm& f) {
    const FirmInfo* info = firm_res.get_info(f.firm_type);
    return info ? info->name : "";
}

// The text of a text column.
const char* text_key(const Firm& f, const RestaurantRow& row, i32 kind) {
    // The default is the type column, so this may be called only with kinds that is_text_column
    // accepts.
    switch (kind) {
    case ReportList::COL_NAME: return f.get_name();
    case ReportList::COL_COMPANY: return company_name(f);
    case ReportList::COL_CITY: return city_title(row.city_id);
    default: return type_name(f);
    }
}

// Decides whether row_before compares strings or numbers. A text kind left out here would fall to
// sort_key's default of 0.0, and its rows would all compare equal.
bool is_text_column(i32 kind) {
    return kind == ReportList::COL_NAME || kind == ReportList::COL_COMPANY || kind == ReportList::COL_CITY ||
           kind == ReportList::COL_TYPE;
}

// The sort key of a figure column; integer-part keys are cut to 16 bits.
double sort_key(const Firm& f, i32 kind) {
    const MonthlyHistory& h = f.history;
    switch (kind) {
    case ReportList::COL_OVERALL: return f.overall_rating;
    // Food, service and complaints are compared without their fraction: ratings of 72.9 and 72.1
    // both give 72 and count as equal.
    case ReportList::COL_FOOD: return i16(f.food_rating);
    case ReportList::COL_ENVIRONMENT: return f.environment_rating;
    case ReportList::COL_SERVICE: return i16(f.service_rating);
    case ReportList::COL_PRICE: return f.price_rating;
    case ReportList::COL_COMPLAINTS: return i16(f.complaint_level);
    case ReportList::COL_FLOORS: return f.floor_count();
    case ReportList::COL_SEATS: return h.dining_seats[kThisMonth];
    case ReportList::COL_SATISFACTION: return f.satisfaction;
    case ReportList::COL_ATTRACTION: return f.get_customer_attraction();
    case ReportList::COL_STAFF: return h.staff_count[kThisMonth];
    case ReportList::COL_FOUNDED: return f.founding_day;
    case ReportList::COL_INCOME: return f.income_history[kLastMonth];
    case ReportList::COL_PROFIT: return f.get_last_month_profit();
    case ReportList::COL_CUSTOMERS: return h.customers_served[kLastMonth];
    case ReportList::COL_DISHES: return h.dishes_ordered[kLastMonth];
    case ReportList::COL_BEVERAGES: return h.beverages_ordered[kLastMonth];
    case ReportList::COL_OCCUPANCY: return h.seat_occupancy[kLastMonth];
    case ReportList::COL_PER_SEAT: return h.customers_per_seat[kLastMonth];
    case ReportList::COL_MEALS: return h.fulfilment[kLastMonth];
    case ReportList::COL_MARGIN: return h.margin[kLastMonth];
    case ReportList::COL_AVERAGE_BILL: return h.average_bill[kLastMonth];
    case ReportList::COL_GROSS_PER_HOUR: return h.hourly_profit[kLastMonth];
    // Equal keys for an unknown kind, so neither of two rows comes before the other.
    default: return 0.0;
    }
}

// The row's player restaurants, city by city; calls `each(city, index)`.
template <class Each>
void for_player_restaurants(Each each) {
    // Cities and their firms are both numbered from 1. Empty city places and AI-owned firms are
    // passed over, so the indices handed on can have gaps.
    for (i32 c = 1; c <= city_array.count(); ++c) {
        const City* city = city_array.get_city(c);
        if (!city) continue;
        for (i32 k = 1; k <= city->list_count(City::FIRMS); ++k) {
            const Firm* f = city->get_firm(k);
            if (f && !f->is_ai_owned()) each(c, k);
        }
    }
}

}  // namespace

// ---- the frame --------------------------------------------------------------------------------------------

bool ReportList::init() {
    // Frees what an earlier init left behind, so the page can be set up again without leaking rows
    // or textures.
    deinit();
    // Has to come before create_widgets, which takes its picture set from here.
    pictures = &report_list_res;
    const i32 ox = X(), oy = Y();
    left = i16(ox);
    top = i16(oy);
    right = i16(ox + ReportPanel::kWidth - 1);
    bottom = i16(oy + ReportPanel::kHeight - 1);
    current_list = RESTAURANTS;
    visible = drawn = 0;
    supplier_rows_counted = 0;
    supplier_row_total = 0;
    company_filter = kPlayerCompany;
    city_filter = 0;
    sort_column = COL_NAME;
    sort_order = 1;
    city_list_open = company_list_open = column_chooser_open = 0;
    selected_star_chef = selected_popular_food = 0;
    strip_group = strip_supplier = 0;
    performer_strip_first = supplier_strip_first = 0;
    create_widgets();
    // Reads the column boxes, so it must follow create_widgets. The boxes are made ticked, so the
    // table starts with every optional column available.
    update_shown_columns();
    return true;
}

void ReportList::create_widgets() {
    const i32 ox = X(), oy = Y();
    BmpRes* set = pictures;
    const PanelOrigin o = {ox, oy};
    for (i32 k = 0; k < LIST_COUNT; ++k) create_button_from_row(tabs[k], kTabs[k], set, o);
    for (i32 j = 0; j < 4; ++j) create_button_from_row(sort_buttons[j], kSortButtons[j], set, o);
    sort_buttons[0].set_help_text(column_title(COL_NAME, TOOL_TIP_FORM), "");
    create_panel_buttons(*this, kButtons, set, o);
    for (i32 a : {CITY_BACK, CITY_NEXT}) create_button_from_row(city_arrows[a], kCityArrows[a], set, o);
    // Starts at 1 because kind 0, the name, has its own fixed slot and cannot be switched off. The
    // boxes share one position here; draw_column_chooser moves those in view to their rows.
    for (i32 k = 1; k < COLUMN_KINDS; ++k) create_button_from_row(column_boxes[k], kColumnBox, set, o);
    for (i32 a : {STRIP_LEFT, STRIP_RIGHT}) create_button_from_row(strip_arrows[a], kStripArrows[a], set, o);

    const ScrollRow bars[] = {
        {&restaurant_scroll, 595, 128, 604, 360, 80, 128, 592, 360},
        {&column_scroll, 80, 363, 592, 372, 0, 0, 0, 0},
        {&chooser_scroll, 515, 112, 524, 384, 192, 96, 512, 368},
        {&performer_scroll, 595, 128, 604, 256, 80, 112, 592, 256},
        {&supplier_scroll, 595, 128, 604, 368, 80, 112, 592, 368},
        {&left_scroll, 315, 104, 324, 368, 80, 104, 310, 368},
        {&right_scroll, 595, 104, 604, 368, 336, 104, 592, 368},
        {&furniture_supplier_scroll, 595, 128, 604, 256, 80, 112, 592, 256},
    };
    for (const ScrollRow& b : bars) {
        Slider2D& s = *b.bar;
        // The plus sign turns each lambda into a plain function pointer. Two lambdas have
        // different types, so the conditional needs this to find a common one.
        const SliderDrawFn face =
            &s == &column_scroll ? +[](Slider2D* bar, i32 pass) { return draw_horizontal_scroll_bar(bar, pass) != 0; }
                                 : +[](Slider2D* bar, i32) {
                                       draw_panel_scroll_bar(*bar, &report_list_res);
                                       return true;
                                   };
        s.create(i16(ox + b.x1), i16(oy + b.y1), i16(ox + b.x2), i16(oy + b.y2), 2, face, 0, 1, 1);
        // The column bar has zeros for its wheel area, so it fails this test and gets neither
        // wheel nor drag area.
        if (b.wx2 > b.wx1) {
            s.wheel = 1;
            s.set_drag_area(i16(ox + b.wx1), i16(oy + b.wy1), i16(ox + b.wx2), i16(oy + b.wy2));
        }
        // One position, so there is nothing to scroll until the rows or columns have been counted.
        s.set_range(0, 1, 0);
    }
    // The 26 optional columns and one heading fill 27 slots, of which 17 are in view: 27 - 17 + 1
    // = 11 positions, 0 to 10.
    chooser_scroll.set_range(0, 11, 0);
}

bool ReportList::deinit() {
    // The pointers are cleared after release so that open loads the textures again and a second
    // deinit does not release them twice.
    for (TextureBase*& t : textures) {
        if (t) texture_manager.release(t);
        t = nullptr;
    }
    for (Button2D& b : tabs) b.deinit();
    for (Button2D& b : sort_buttons) b.deinit();
    chooser_switch.deinit();
    chooser_close.deinit();
    for (Button2D& b : city_arrows) b.deinit();
    for (Button2D& b : column_boxes) b.deinit();
    for (Button2D& b : strip_arrows) b.deinit();
    for (Slider2D* s :
         std::initializer_list<Slider2D*>{&restaurant_scroll, &column_scroll, &chooser_scroll, &performer_scroll,
                                          &supplier_scroll, &left_scroll, &right_scroll, &furniture_supplier_scroll})
        s->deinit();
    free_rows();
    // Cancels a delayed release that close may have started; the textures are already gone.
    hide_time = 0;
    visible = 0;
    return true;
}

// The buttons are shut down before their array goes. The count is set to 0 last, because both the
// loop and mem_delete_array need the old value. Pointer and count come by reference so that the
// page's own fields change.
void ReportList::free_list_rows(ListRow*& rows, i16& count) {
    if (rows)
        for (i32 i = 0; i < count; ++i) rows[i].button.deinit();
    mem_delete_array(rows, count);
    count = 0;
}

void ReportList::free_city_choices() {
    if (city_choices)
        for (i32 i = 0; i < city_choice_count; ++i) city_choices[i].button.deinit();
    mem_delete_array(city_choices, city_choice_count);
    city_choice_count = 0;
}

// Restaurant rows hold just indices and go straight to mem_delete_array; lists whose rows carry a
// button go through the helpers that deinit it first.
void ReportList::free_rows() {
    mem_delete_array(restaurant_rows, restaurant_row_count);
    restaurant_row_count = 0;
    free_city_choices();
    free_list_rows(star_chef_rows, star_chef_row_count);
    free_list_rows(popular_food_rows, popular_food_row_count);
    free_list_rows(performer_rows, performer_row_count);
    free_list_rows(furniture_supplier_rows, furniture_supplier_row_count);
    mem_delete_array(performer_strip, performer_strip_count);
    performer_strip_count = 0;
}

// Rows take the two stripe looks in turn, the first row stripes[0]. A count of zero or less gives
// null and allocates nothing. The buttons made here are undone by free_list_rows.
ListRow* ReportList::make_rows(i16 count, const PanelButtonRow<ReportList> (&stripes)[2]) {
    if (count <= 0) return nullptr;
    ListRow* rows = mem_new_array<ListRow>(count);
    for (i32 i = 0; i < count; ++i) create_button_from_row(rows[i].button, stripes[i % 2], pictures, {X(), Y()});
    return rows;
}

// Tells whether the running game has this list. show uses it both to hide tabs and to move off a
// list that is not offered; the restaurant and supplier lists fall to the default and are always
// there.
bool ReportList::tab_offered(i16 list) const {
    switch (list) {
    case STAR_CHEFS:
    case POPULAR_FOOD: return game.scenario_number != 0;
    case PERFORMERS: return game.performances_available();
    case FURNITURE_SUPPLIERS: return game.full_report_list();
    default: return true;
    }
}

// Just the performers and the furniture suppliers have entry rows. The 0 for other lists makes
// entry_row return null for any number.
i32 ReportList::entry_row_count() const {
    if (current_list == PERFORMERS) return performer_row_count;
    if (current_list == FURNITURE_SUPPLIERS) return furniture_supplier_row_count;
    return 0;
}

// Numbers count from 1. The range check also rules out the other lists, so the choice below is
// between these two alone.
const ListRow* ReportList::entry_row(i32 n) const {
    if (n < 1 || n > entry_row_count()) return nullptr;
    return current_list == PERFORMERS ? &performer_rows[n - 1] : &furniture_supplier_rows[n - 1];
}

void ReportList::build_current() {
    switch (current_list) {
    case RESTAURANTS: build_restaurant_list(); break;
    // Suppliers are only counted here; process compares that total with a fresh count later.
    case SUPPLIERS: count_supplier_rows(); break;
    case STAR_CHEFS: build_star_chef_list(); break;
    case POPULAR_FOOD: build_popular_food_list(); break;
    case PERFORMERS: build_performer_list(); break;
    default: build_furniture_supplier_list(); break;
    }
}

// An out-of-range number leaves the current list as it is. Whether the list is offered is not
// tested here; detect passes on visible tabs only.
void ReportList::select_list(i16 list) {
    if (list < RESTAURANTS || list >= LIST_COUNT) return;
    current_list = list;
    build_current();
}

void ReportList::open() {
    company = group_array.player();
    // Textures still held because the release delay has not run out are kept and not loaded a
    // second time.
    for (i32 t = 0; t < TEXTURE_COUNT; ++t)
        if (!textures[t]) textures[t] = texture_manager.load(kTextureNames[t], kTextureKind, false, false);
    build_current();
}

void ReportList::show() {
    // The checks form a chain and their order matters, since a list that gives way may hand over
    // to one that is not offered either. With none of the optional lists available, STAR_CHEFS
    // becomes PERFORMERS, then FURNITURE_SUPPLIERS, then RESTAURANTS, which is always offered.
    const bool chefs = tab_offered(STAR_CHEFS);
    tabs[STAR_CHEFS].visible = tabs[POPULAR_FOOD].visible = u8(chefs);
    if (!chefs && (current_list == STAR_CHEFS || current_list == POPULAR_FOOD)) current_list = PERFORMERS;
    const bool performers = tab_offered(PERFORMERS);
    tabs[PERFORMERS].visible = u8(performers);
    if (!performers && current_list == PERFORMERS) current_list = FURNITURE_SUPPLIERS;
    const bool furniture = tab_offered(FURNITURE_SUPPLIERS);
    tabs[FURNITURE_SUPPLIERS].visible = u8(furniture);
    if (!furniture && current_list == FURNITURE_SUPPLIERS) current_list = RESTAURANTS;
    for (Button2D& t : tabs) t.drawn = 0;
    refresh_restaurant_rows(true);
    visible = 1;
    drawn = 0;
}

void ReportList::close() {
    // The clock starts only when the page was visible, so closing it twice does not put off the
    // release of the textures.
    if (visible) hide_time = misc.get_time_ms();
    close_column_chooser();
    visible = 0;
    drawn = 0;
}

void ReportList::process() {
    company = group_array.player();
    // Textures are freed some time after closing, not at once, so reopening soon finds them
    // loaded. Showing the page again sets visible, which stops the release, and the next close
    // writes a new hide_time.
    if (!visible && hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseDelayMs) {
        for (TextureBase*& t : textures) {
            if (t) texture_manager.release(t);
            t = nullptr;
        }
        hide_time = 0;
    }
    // A changed number of supplier entries makes the earlier count out of date, so the flag is
    // dropped.
    if (supplier_rows_counted && count_supplier_entries() != supplier_row_total) supplier_rows_counted = 0;
    refresh_restaurant_rows(false);
    // The pressed tab is set from current_list on every tick, which also covers changes made
    // without a click, such as the ones in show.
    for (i32 k = 0; k < LIST_COUNT; ++k) tabs[k].down = u8(k == current_list);
    // The chooser belongs to the restaurant table and must not stay open over another list.
    if (current_list != RESTAURANTS) close_column_chooser();
}

// Opens and closes the two drop-down lists on a mouse press. A press that opens or closes one
// returns true and does nothing else. A press inside the open city list returns false, so that
// detect_city_list can pick the entry.
bool ReportList::detect_choice_lists() {
    if (current_list != RESTAURANTS || !input_device.press_count(0)) return false;
    const i32 ox = X(), oy = Y();
    const i32 px = input_device.left_button.press_x, py = input_device.left_button.press_y;
    // The first test leaves out the edges and the second includes them. The company list's band,
    // with equal top and bottom, could not be hit at all without the inclusive form.
    auto inside = [&](i32 x1, i32 y1, i32 x2, i32 y2) { return px > x1 && px < x2 && py > y1 && py < y2; };
    auto within = [&](i32 x1, i32 y1, i32 x2, i32 y2) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; };
    // Neither field opens while the column chooser or the hub's own list is open.
    const bool closed = !column_chooser_open && !report_panel.list_open;
    if (closed && !company_list_open && inside(ox + 209, oy + 104, ox + 355, oy + 120)) {
        company_list_open = 1;
        report_panel.list_open = 0;
        return true;
    }
    // The company list has no entries: its band is the single line at its top.
    if (company_list_open && !within(ox + 190, oy + 120, ox + 374, oy + 120)) {
        company_list_open = 0;
        return true;
    }
    if (closed && !city_list_open && inside(ox + 399, oy + 104, ox + 545, oy + 120)) {
        city_list_open = 1;
        report_panel.list_open = 0;
        return true;
    }
    // The band allows 16 pixels for each choice below oy + 120, so four choices reach down to oy +
    // 184.
    if (city_list_open && !within(ox + 380, oy + 120, ox + 564, oy + 120 + kRow * city_choice_count)) {
        city_list_open = 0;
        return true;
    }
    return false;
}

// The drop-down lists come first because they lie over the table. After that the first handler to
// use the click ends the chain.
bool ReportList::detect(u8) {
    if (!visible || lesson_menu_blocks()) return false;
    if (detect_choice_lists()) return true;
    for (i16 k = 0; k < LIST_COUNT; ++k) {
        // Hidden tabs are passed over: place_tabs does not move them, so their rectangles may lie
        // under a tab that is shown.
        if (!tabs[k].visible || !panel_clicked(tabs[k], {.keep_down = 1})) continue;
        select_list(k);
        return true;
    }
    return detect_restaurant_list() || detect_supplier_list() ||
           detect_ranked_list(star_chef_rows, star_chef_row_count, &selected_star_chef, 104, 367) ||
           detect_ranked_list(popular_food_rows, popular_food_row_count, &selected_popular_food, 120, 359) ||
           detect_strip_list(PERFORMERS) || detect_strip_list(FURNITURE_SUPPLIERS);
}

void ReportList::place_tabs(i32 pass) {
    const i32 ox = X(), oy = Y();
    i32 k = 0;
    for (Button2D& t : tabs) {
        if (!t.visible) continue;
        // The position counts visible tabs only. With star chefs and popular food hidden, the
        // performers tab is third, k = 2, and moves from 344 to 184 + 80 = 264.
        t.move(i16(ox + 184 + 40 * k), i16(oy + 24), -1, -1, 0);
        t.disp(pass);
        ++k;
    }
}

// The tabs are placed and drawn in whatever pass comes in, while list pictures belong to pass 1
// and list texts to pass 4. Returns false when nothing was drawn.
bool ReportList::disp(i32 pass) {
    if (!visible || lesson_menu_blocks()) return false;
    if (pass == 1) {
        switch (current_list) {
        case RESTAURANTS: draw_restaurant_rows(); break;
        case SUPPLIERS: draw_supplier_rows(); break;
        case STAR_CHEFS: draw_star_chef_rows(); break;
        case POPULAR_FOOD: draw_popular_food_rows(); break;
        default: draw_strip_rows(current_list); break;
        }
    } else if (pass == 4) {
        switch (current_list) {
        case RESTAURANTS: draw_restaurant_text(); break;
        case SUPPLIERS: draw_supplier_text(); break;
        case STAR_CHEFS: draw_star_chef_text(); break;
        case POPULAR_FOOD: draw_popular_food_text(); break;
        default: draw_strip_text(current_list); break;
        }
    }
    place_tabs(pass);
    drawn = 1;
    return true;
}

// Kept apart from disp so that the chooser and the open city list can be drawn over the table and
// its text.
void ReportList::disp_overlays(i32 pass) {
    if (!visible || lesson_menu_blocks()) return;
    if (pass == 1) {
        draw_column_chooser();
        draw_city_buttons();
    } else if (pass == 4) {
        draw_column_chooser_text();
        draw_city_texts();
    }
}

// ---- the restaurant table ---------------------------------------------------------------------------------

void ReportList::build_restaurant_list() { build_city_list(); }

// Without force the rows are rebuilt only when the number of player restaurants differs from the
// row count. A rebuild puts the rows back in city order, so an earlier sort is lost. Forced calls
// also serve to work out the scroll range after a filter change.
void ReportList::refresh_restaurant_rows(bool forced) {
    i32 n = 0;
    for_player_restaurants([&](i32, i32) { ++n; });
    if (!forced && n == restaurant_row_count) return;
    mem_delete_array(restaurant_rows, restaurant_row_count);
    restaurant_row_count = 0;
    if (n > 0) {
        // The array is sized by the first walk and filled by a second one. Both must visit the
        // same firms, which is why they share for_player_restaurants.
        restaurant_rows = mem_new_array<RestaurantRow>(n);
        for_player_restaurants([&](i32 c, i32 k) { restaurant_rows[restaurant_row_count++] = {i16(k), i16(c), 1}; });
    }
    const i32 shown = shown_row_count();
    // The range is the number of window positions: one row more than fits gives 2, the top and one
    // step down. It counts the rows that pass the filters, not the whole array.
    if (shown > kRestaurantRowsShown)
        restaurant_scroll.set_range(0, shown - (kRestaurantRowsShown - 1), 0);
    else
        restaurant_scroll.set_range(0, 1, 0);
}

// Looks the firm up afresh on each call, so no pointer to a closed restaurant is kept. If the
// city's list has become shorter than the stored place, entry 1 is used. The result can be null
// and callers must check it.
Firm* ReportList::row_firm(const RestaurantRow& row) const {
    const City* c = city_array.get_city(row.city_id);
    if (!c) return nullptr;
    const i32 index = row.firm_index > c->list_count(City::FIRMS) ? 1 : row.firm_index;
    return c->get_firm(index);
}

// Row numbers count from 1, and a filter of 0 lets everything through. The company test comes last
// because it needs the firm; under a company filter a row without a firm is hidden.
bool ReportList::row_shown(i32 v) const {
    if (v < 1 || v > restaurant_row_count) return false;
    const RestaurantRow& row = restaurant_rows[v - 1];
    if (city_filter != 0 && city_filter != row.city_id) return false;
    if (company_filter == 0) return true;
    const Firm* f = row_firm(row);
    return f && f->group_id == company_filter;
}

// Uses the same test as the drawing code, so that the scroll range fits the rows drawn.
i32 ReportList::shown_row_count() const {
    i32 n = 0;
    for (i32 v = 1; v <= restaurant_row_count; ++v) n += row_shown(v);
    return n;
}

// Packs the ticked kinds into shown_columns from entry 1 on. Boxes 2, 5 and 9 give entries 1 to 3
// and zeros after them; the zeros tell slot_kind's callers that a slot is empty.
void ReportList::update_shown_columns() {
    std::fill(std::begin(shown_columns), std::end(shown_columns), i16(0));
    i16 m = 0;
    for (i32 k = 1; k < COLUMN_KINDS; ++k)
        if (column_boxes[k].down) shown_columns[++m] = i16(k);
    shown_column_count = m;
    // Three slots show optional columns, so five ticked columns give 5 - 2 = 3 positions. With
    // three or fewer there is just one.
    column_scroll.set_range(0, m > 3 ? m - 2 : 1, 0);
}

const char* ReportList::column_title(i32 kind, i16 form) {
    return kind >= 0 && kind < COLUMN_KINDS ? kColumnTitles[kind](form) : "";
}

// Gives the column kind in slot 1, 2 or 3 after scrolling. At scroll value 2, slot 1 shows entry
// 3. A result of 0 means an empty slot, as kind 0 is never in the list.
i16 ReportList::slot_kind(i32 j) const {
    const i32 at = column_scroll.value + j;
    return at >= 1 && at < COLUMN_KINDS ? shown_columns[at] : i16(0);
}

bool ReportList::row_before(const RestaurantRow& a, const RestaurantRow& b) const {
    const Firm* fa = row_firm(a);
    const Firm* fb = row_firm(b);
    if (!fa || !fb) return false;
    // With sort_order at 1, text runs from A to Z but figures run from high to low, so the best
    // values come first. At 0 both turn round.
    if (is_text_column(sort_column)) {
        const i32 c = std::strcmp(text_key(*fa, a, sort_column), text_key(*fb, b, sort_column));
        return sort_order ? c < 0 : c > 0;
    }
    const double ka = sort_key(*fa, sort_column), kb = sort_key(*fb, sort_column);
    return sort_order ? ka > kb : ka < kb;
}

void ReportList::sort_rows(i16 column) {
    sort_column = column;
    if (restaurant_rows)
        std::sort(restaurant_rows, restaurant_rows + restaurant_row_count,
                  [this](const RestaurantRow& a, const RestaurantRow& b) { return row_before(a, b); });
    // Turned after the sort, so the next click sorts the other way. The flag is shared by the
    // columns: after a first click on the name, a click on seats uses 0 and starts with the
    // fewest.
    sort_order = sort_order ? 0 : 1;
}

// Icons stand 15 pixels apart and the count is cut to a whole number. With 3 and a half, full
// icons go at x, x + 15 and x + 30, and the half one at x + 45.
void ReportList::draw_icon_run(i32 x, i32 y, float count, u8 half, i32 icon) {
    static constexpr const char* kFull[] = {"starall", "dollar", "complain"};
    static constexpr const char* kHalf[] = {"starhalf", "dollarH", "complaiH"};
    const i32 n = i32(count);
    for (i32 i = 0; i < n; ++i) put(x + 15 * i, y, kFull[icon]);
    if (half) put(x + 15 * n, y, kHalf[icon]);
}

void ReportList::draw_restaurant_rows() {
    const i32 ox = X(), oy = Y();
    put(ox + 380, oy + 104, "restName");
    help_system.set_help(ox + 400, oy + 104, ox + 544, oy + 120, "TimeBar");
    for (Button2D& b : sort_buttons) b.disp(1);
    const i32 r = restaurant_scroll.value;
    // v numbers the rows that pass the filters, and s is the row's slot in the window. At scroll
    // value 2, the third such row has s = 3 - 1 - 2 = 0 and is drawn at the top.
    i32 v = 0;
    for (i32 i = 1; i <= restaurant_row_count; ++i) {
        if (!row_shown(i)) continue;
        ++v;
        const i32 s = v - 1 - r;
        // The stripe goes by the row's number and not its slot, so a row keeps its shade while the
        // table scrolls.
        if (s >= 0 && s < kRestaurantRowsShown) put(ox + 80, oy + 152 + kRow * s, v % 2 ? "rtlstDa" : "rtlstLi");
    }
    // Slots below the last row are striped by the number their row would have.
    for (i32 s = std::max(0, v - r); s < kRestaurantRowsShown; ++s)
        put(ox + 80, oy + 152 + kRow * s, (s + r + 1) % 2 ? "rtlstDa" : "rtlstLi");
    restaurant_scroll.disp(1);
    column_scroll.disp(1);
    chooser_switch.disp(1);
    for (Button2D& b : city_arrows) b.disp(1);
}

void ReportList::draw_restaurant_text() {
    const i32 ox = X(), oy = Y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_111(), kBlack, -1, 0, kTint, {});
    Font2D& bold = font_verdana_10_bold;
    bold.put_text(ox + 88, oy + 130, column_title(COL_NAME, HEADING_FORM), kBlack, -1, 0, kTint, {});
    for (i32 j = 1; j <= 3; ++j) {
        const i16 k = slot_kind(j);
        if (!k) continue;
        bold.put_text(ox + 88 + kSlotWidth * j, oy + 130, column_title(k, HEADING_FORM), kBlack, -1, 0, kTint, {});
        // The slot's column changes with scrolling, so the help text of its sort button is set
        // again on each drawing of the text.
        sort_buttons[j].set_help_text(column_title(k, TOOL_TIP_FORM), "");
    }
    bold.center_text(ox + 380, oy + 104, ox + 564, oy + 120,
                     city_filter == 0 ? t_basic_report_113() : city_title(city_filter), kBlack, 0, kTint, {});
    const i32 r = restaurant_scroll.value;
    i32 v = 0;
    for (i32 i = 1; i <= restaurant_row_count; ++i) {
        if (!row_shown(i)) continue;
        // The same count and window test as in draw_restaurant_rows; if they differed, the text
        // would not fall on its stripes.
        ++v;
        const i32 s = v - 1 - r;
        if (s < 0 || s >= kRestaurantRowsShown) continue;
        const RestaurantRow& row = restaurant_rows[i - 1];
        const Firm* f = row_firm(row);
        const i32 y = oy + 154 + kRow * s;
        draw_restaurant_cell(f, row, COL_NAME, ox + 88, y);
        for (i32 j = 1; j <= 3; ++j)
            if (const i16 k = slot_kind(j)) draw_restaurant_cell(f, row, k, ox + 88 + kSlotWidth * j, y);
    }
}

// Cases that draw for themselves return, and those that just fill the text buffer break to the
// shared put_text at the end. A row without a firm, or an unknown kind, leaves the cell blank.
void ReportList::draw_restaurant_cell(const Firm* f, const RestaurantRow& row, i32 kind, i32 x, i32 y) {
    if (!f) return;
    Font2D& font = font_verdana_10_bold;
    const MonthlyHistory& h = f->history;
    char text[64];
    auto count = [&](i32 n) { std::snprintf(text, sizeof text, "%d", n); };
    auto percent = [&](i32 n) { std::snprintf(text, sizeof text, "%d%%", n); };
    auto dollars = [&](float v) { std::snprintf(text, sizeof text, "$%.2f", double(v)); };
    auto stars = [&](float rating, i32 icon, i32 fixed) {
        u8 half = 0;
        float n = Game::rating_to_stars(rating, &half);
        // A fixed number from 0 to 5 replaces the count worked out from the rating; callers pass
        // -1 to leave it alone.
        if (fixed >= 0 && fixed <= 5) n = float(fixed);
        draw_icon_run(x, y - 1, n, half, icon);
    };
    text[0] = 0;
    switch (kind) {
    case COL_NAME: font.put_text(x, y, shown_firm_name(*f), kWhite, x + 115, 0, {}, {}); return;
    case COL_COMPANY: font.put_text(x, y, text_key(*f, row, kind), kWhite, x + 115, 0, {}, {}); return;
    case COL_CITY: font.put_text(x, y, city_title(row.city_id), kWhite, -1, 0, {}, {}); return;
    case COL_TYPE: font.center_text(x, y, x + 117, y + 11, type_name(*f), kWhite, 0, {}, {}); return;
    // Icon cells are drawn in pass 4 over the row's stripe, as the figures are.
    case COL_OVERALL: stars(f->overall_rating, STAR_ICONS, firm_optional_keys().fixed_stars); return;
    case COL_FOOD: stars(f->food_rating, STAR_ICONS, -1); return;
    case COL_ENVIRONMENT: stars(f->environment_rating, STAR_ICONS, -1); return;
    case COL_SERVICE: stars(f->service_rating, STAR_ICONS, -1); return;
    // The price rating is halved before it becomes icons: 80 draws as many dollar signs as a food
    // rating of 40 draws stars.
    case COL_PRICE: stars(float(f->price_rating) / 2.0f, DOLLAR_ICONS, -1); return;
    case COL_COMPLAINTS: stars(f->complaint_level, COMPLAINT_ICONS, -1); return;
    case COL_FLOORS: count(f->floor_count()); break;
    case COL_SEATS: count(h.dining_seats[kThisMonth]); break;
    // Satisfaction and attraction are printed as they are, with no factor of 100, unlike the
    // monthly ratios further down.
    case COL_SATISFACTION: percent(i32(f->satisfaction)); break;
    case COL_ATTRACTION: percent(f->get_customer_attraction()); break;
    case COL_STAFF: count(h.staff_count[kThisMonth]); break;
    case COL_FOUNDED: {
        const i32 day = f->founding_day;
        std::snprintf(text, sizeof text, "%s",
                      t_basic_date_2(date_info.get_date_part(day, 'D'), date_info.get_date_part(day, 'M'),
                                     date_info.get_date_part(day, 'Y')));
        break;
    }
    case COL_INCOME: std::snprintf(text, sizeof text, "%s", misc.format_float(f->income_history[kLastMonth], 2)); break;
    case COL_PROFIT: std::snprintf(text, sizeof text, "%s", misc.format_float(f->get_last_month_profit(), 2)); break;
    case COL_CUSTOMERS: count(h.customers_served[kLastMonth]); break;
    case COL_DISHES: count(h.dishes_ordered[kLastMonth]); break;
    case COL_BEVERAGES: count(h.beverages_ordered[kLastMonth]); break;
    // The history holds fractions, and the percentage is cut, not rounded: 0.456 becomes 45.6 and
    // is shown as 45%.
    case COL_OCCUPANCY: percent(i32(h.seat_occupancy[kLastMonth] * 100.0f)); break;
    case COL_PER_SEAT: percent(i32(h.customers_per_seat[kLastMonth] * 100.0f)); break;
    case COL_MEALS: percent(i32(h.fulfilment[kLastMonth] * 100.0f)); break;
    case COL_MARGIN: percent(i32(h.margin[kLastMonth] * 100.0f)); break;
    case COL_AVERAGE_BILL: dollars(h.average_bill[kLastMonth]); break;
    case COL_GROSS_PER_HOUR: dollars(h.hourly_profit[kLastMonth]); break;
    default: return;
    }
    font.put_text(x, y, text, kWhite, -1, 0, {}, {});
}

bool ReportList::detect_restaurant_list() {
    if (current_list != RESTAURANTS) return false;
    // While the chooser is open it takes the input alone, so scroll bars, arrows and sort heads
    // behind it do not react.
    if (column_chooser_open) return detect_column_chooser();
    if (panel_clicked(chooser_switch, {.keep_down = 1})) {
        open_column_chooser();
        return true;
    }
    bool used = false;
    // The chain stops at the first widget that used the input, so one click does not both scroll
    // and change the city.
    if (restaurant_scroll.detect() || column_scroll.detect()) {
        used = true;
    } else if (panel_clicked(city_arrows[CITY_BACK], {.repeat = 1})) {
        step_city(false);
        used = true;
    } else if (panel_clicked(city_arrows[CITY_NEXT], {.repeat = 1})) {
        step_city(true);
        used = true;
    } else if (detect_city_list()) {
        used = true;
    } else if (panel_clicked(sort_buttons[0])) {
        sort_rows(COL_NAME);
        used = true;
    }
    for (i32 j = 1; j <= 3; ++j) {
        if (!panel_clicked(sort_buttons[j])) continue;
        const i16 k = slot_kind(j);
        // The head of an empty slot can still be clicked but has no column to sort by, so the
        // click is passed over.
        if (!k) continue;
        sort_rows(k);
        return true;
    }
    return used;
}

// ---- city filter and column chooser ----------------------------------------------------------------------

void ReportList::build_city_list() {
    free_city_choices();
    // One place for the choice of all cities plus one for each existing city. The count must equal
    // the number of add calls below, since the array does not grow.
    i32 n = 1;
    for (i32 c = 1; c <= city_array.count(); ++c) n += city_array.get_city(c) != nullptr;
    city_choices = mem_new_array<CityChoice>(n);
    const i32 ox = X(), oy = Y();
    i16 row = -1;
    auto add = [&](i16 city) {
        CityChoice& e = city_choices[city_choice_count++];
        e.city_id = city;
        e.shown = u8(city != city_filter);
        // The chosen city is hidden and takes no row, so the others close up. With city 2 chosen
        // out of 1 to 3, all cities gets row 0, city 1 row 1 and city 3 row 2, while the hidden
        // city 2 repeats row 1.
        e.row = e.shown ? ++row : (city == 0 ? i16(-1) : row);
        create_button_from_row(e.button, kCityChoice, pictures, {ox, oy + kRow * e.row});
    };
    add(0);
    for (i32 c = 1; c <= city_array.count(); ++c)
        if (city_array.get_city(c)) add(i16(c));
}

// Returns the place from 1 of the current filter among the choices, or 0 if it is not there.
i32 ReportList::find_choice(i32 kind) const {
    // The company selector is never filled: kind 1 finds nothing.
    if (kind != 2) return 0;
    for (i32 i = 0; i < city_choice_count; ++i)
        if (city_choices[i].city_id == city_filter) return i + 1;
    return 0;
}

void ReportList::choose_city_position(i32 position) {
    if (position < 1 || position > city_choice_count) return;
    city_filter = city_choices[position - 1].city_id;
    // The new filter hides a different choice and shifts the rows, so the list is built again. The
    // forced refresh then fits the scroll range to the new filter.
    build_city_list();
    refresh_restaurant_rows(true);
}

// Steps through the choices in a ring, with all cities at position 1. Of four choices, forward
// from 4 goes to 1 and back from 1 goes to 4. If the filter is not found, forward starts at the
// first and back at the last.
void ReportList::step_city(bool forward) {
    const i32 p = find_choice(2);
    if (forward)
        choose_city_position(p >= 1 && p < city_choice_count ? p + 1 : 1);
    else
        choose_city_position(p > 1 ? p - 1 : city_choice_count);
}

bool ReportList::detect_city_list() {
    if (!city_list_open) return false;
    for (i32 i = 0; i < city_choice_count; ++i) {
        CityChoice& e = city_choices[i];
        // A hidden choice must not be tested, because its button can lie on the same row as a
        // visible one.
        if (!e.shown || !panel_clicked(e.button)) continue;
        city_list_open = 0;
        // e lies in the array that build_city_list frees, so its city is read first, and the
        // function returns without touching it or the loop again.
        city_filter = e.city_id;
        build_city_list();
        refresh_restaurant_rows(true);
        return true;
    }
    return false;
}

void ReportList::draw_city_buttons() {
    if (!city_list_open) return;
    for (i32 i = 0; i < city_choice_count; ++i)
        if (city_choices[i].shown) city_choices[i].button.disp(1);
}

void ReportList::draw_city_texts() {
    if (!city_list_open) return;
    for (i32 i = 0; i < city_choice_count; ++i) {
        const CityChoice& e = city_choices[i];
        if (!e.shown) continue;
        // The text is centred in the rectangle of the button itself, so it follows the row that
        // build_city_list gave it.
        const i16* r = e.button.draw_rect;
        font_verdana_10_bold.center_text(
            r[0], r[1], r[2], r[3], e.city_id == 0 ? t_basic_report_113() : city_title(e.city_id), kWhite, 0, {}, {});
    }
}

// The switch is held down for as long as the chooser is open; close_column_chooser sets both back
// together.
void ReportList::open_column_chooser() {
    column_chooser_open = 1;
    chooser_switch.down = 1;
}

void ReportList::close_column_chooser() {
    column_chooser_open = 0;
    chooser_switch.down = 0;
}

// The one place where a column is switched. It rebuilds shown_columns at once, so the table and
// its horizontal bar follow the box. Kind 0, the name, is refused.
void ReportList::toggle_column(i32 kind) {
    if (kind < 1 || kind >= COLUMN_KINDS) return;
    column_boxes[kind].down = u8(!column_boxes[kind].down);
    update_shown_columns();
}

namespace {
// The chooser's slot of a column kind: kinds 16.. sit below the heading.
i32 chooser_slot(i32 kind) { return kind < ReportList::kChooserHeadingSlot ? kind : kind + 1; }
// The first slot in view is w + 1, at Y() + 112. At scroll value 10, slot 11 is at 112 and slot 27
// at 96 + 16 * 17 = 368.
i32 chooser_y(i32 slot, i32 w) { return Y() + 96 + kRow * (slot - w); }
bool chooser_in_view(i32 slot, i32 w) { return slot - w >= 1 && slot - w <= 17; }
}  // namespace

bool ReportList::detect_column_chooser() {
    if (!column_chooser_open) return false;
    if (panel_clicked(chooser_close)) {
        close_column_chooser();
        return true;
    }
    if (chooser_scroll.detect()) return true;
    for (i32 k = 1; k < COLUMN_KINDS; ++k) {
        Button2D& b = column_boxes[k];
        // Boxes scrolled out of view keep their last position, so they are disabled and passed
        // over, or a click there would switch a column that is not shown.
        b.enabled = u8(chooser_in_view(chooser_slot(k), chooser_scroll.value));
        if (!b.enabled) continue;
        // The box latches itself; the owner's toggle keeps one source of truth.
        const u8 before = b.down;
        if (!panel_clicked(b)) continue;
        // Without this the two changes would cancel out: the click turns a ticked box from 1 to 0,
        // and toggle_column would turn it back to 1.
        b.down = before;
        toggle_column(k);
        return true;
    }
    return false;
}

void ReportList::draw_column_chooser() {
    if (!column_chooser_open) return;
    const i32 ox = X(), oy = Y(), w = chooser_scroll.value;
    // The panel goes first, then the stripes and last the boxes, since later pictures cover
    // earlier ones.
    canvas.put_box(i16(ox + 176), i16(oy + 72), i16(ox + 544), i16(oy + 416), "rtCusPa", pictures, kWhite, {}, 0.0f);
    chooser_close.disp(1);
    chooser_scroll.disp(1);
    for (i32 t = 1; t <= kChooserSlots; ++t) {
        // Pictures, boxes and texts share this test and chooser_y, which keeps each title and box
        // on its own stripe.
        if (!chooser_in_view(t, w)) continue;
        const i32 y = chooser_y(t, w);
        if (t == kChooserHeadingSlot)
            put(ox + 192, y, "rtCusHe");
        else
            put(ox + 192, y, t % 2 ? "rtCusDa" : "rtCusLi");
    }
    for (i32 k = 1; k < COLUMN_KINDS; ++k) {
        Button2D& b = column_boxes[k];
        const i32 t = chooser_slot(k);
        // Set here as well as in the click test, so the box state is right for the current scroll
        // value whichever runs first.
        b.enabled = u8(chooser_in_view(t, w));
        if (!b.enabled) continue;
        const i32 y = chooser_y(t, w);
        b.move(i16(ox + 495), i16(y + 3), i16(ox + 508), i16(y + 12), 0);
        b.disp(1);
    }
}

void ReportList::draw_column_chooser_text() {
    if (!column_chooser_open) return;
    const i32 ox = X(), oy = Y(), w = chooser_scroll.value;
    font_verdana_12_bold.put_text(ox + 192, oy + 92, t_basic_report_137(), kBlack, -1, 0, kTint, {});
    for (i32 k = 1; k < COLUMN_KINDS; ++k) {
        const i32 t = chooser_slot(k);
        if (chooser_in_view(t, w))
            font_verdana_10_bold.put_text(ox + 200, chooser_y(t, w) + 2, column_title(k, TOOL_TIP_FORM), kWhite, -1, 0,
                                          {}, {});
    }
    if (chooser_in_view(kChooserHeadingSlot, w))
        font_verdana_10_bold.put_text(ox + 200, chooser_y(kChooserHeadingSlot, w) + 1, t_basic_report_138(), kBlack, -1,
                                      0, kTint, {});
}

// ---- the horizontal scroll-bar face -----------------------------------------------------------------------

i32 ReportList::draw_horizontal_scroll_bar(Slider2D* s, i32 pass) {
    // Draws only in passes with the lowest bit set, so pass 1 draws and pass 4 returns 0.
    if (!(pass & 1)) return 0;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "back_lf");
    put(x1 + 5, y1, "back_ct", {.right = i16(x2 - 5)});
    put(x2 - 4, y1, "back_rt");
    // Dragging wins over hovering, so the thumb keeps its pressed look when the mouse leaves the
    // track during a drag.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    // Each name has seven characters, such as b_lf_dn, and with the closing zero it fits in nine
    // bytes.
    char lf[9], ct[9], rt[9];
    std::snprintf(lf, sizeof lf, "b_lf_%s", state);
    std::snprintf(ct, sizeof ct, "b_ct_%s", state);
    std::snprintf(rt, sizeof rt, "b_rt_%s", state);
    const i32 a = s->thumb_start(), b = s->thumb_end();
    // A thumb of 18 pixels or more is two end caps with a stretched middle. From 100 to 140, the
    // left cap starts at 100, the middle at 109, and the right cap at 133.
    if (b - a >= 18) {
        put(a, y1 - 1, lf);
        put(a + 9, y1 - 1, ct, {.src_x1 = 0, .src_x2 = 1, .right = i16(b - 7)});
        put(b - 7, y1 - 1, rt);
    } else {
        // A shorter thumb has no room for a middle, so the two caps are set side by side around
        // its centre and kept on the track. With the track from 80 and a thumb from 82 to 90, the
        // centre 86 moves to 89 and the left cap starts at 80.
        i32 c = (a + b) / 2;
        if (c - 9 < x1)
            c = x1 + 9;
        else if (c + 9 > x2)
            c = x2 - 9;
        put(c - 9, y1 - 1, lf);
        put(c, y1 - 1, rt);
    }
    return 1;
}
