/*
 * Lists the current city's buildings for sale and empty plots, lets the player pick one, and hands
 * it to the restaurant-type panel; it also holds drawing, scaling, texture and pop-up helpers for
 * the wizard's steps. Each disp call brings the two row arrays up to date with the city, places
 * the rows by the slider value and then draws pictures on pass 1 and text on pass 4. detect turns
 * clicks into a selection kind plus a row index, and confirm_site resolves these to an occupier
 * before it switches panels. The selection outlives hide and clear_lists, so row storage is
 * bounded by capacity rather than by count.
 */
#include "interface/build/build_rt_bd_panel.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"
#include "game/business/firm.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/road_name_res.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_help3.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/panel_layout.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/hud/mini_map.h"

namespace {

constexpr i32 kTextureKind = 1;
// Text glyphs are white: every text is tinted with its colour.
constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr i32 kPanelLeft = 8, kPanelTop = 32, kPanelRight = 351, kPanelBottom = 438;
// kSignX and kSizeX are offsets from the row's left edge, so the signs start at 24 + 260 = 284,
// while kNameCut is a virtual screen x in itself.
constexpr i32 kSignStep = 6, kSignX = 260, kSizeX = 227, kNameCut = 232;
constexpr i32 kShownRowsAfterFirst = 10;
// The marker's green pulses between 150 and 255 with the frame clock.
constexpr float kPulseRate = 0.004f, kPulseBase = 150.0f, kPulseSpan = 105.0f;
constexpr float kCellSize = 256.0f, kMarkerLift = 2.0f;
// A wizard pop-up's text holds at most this many characters.
constexpr i32 kPopupTextLength = 200;

// One column of the list's heading: its span on the virtual screen and the functions that give its
// help. The texts are kept as functions so that they are fetched when the mouse is over the
// column, not when the table is built.
struct HeaderHelp {
    i16 x1, x2;
    const char* (*title)();
    const char* (*text)();
};
constexpr i32 kHeaderTop = 232, kHeaderBottom = 248;
constexpr HeaderHelp kHeaderHelp[] = {
    {24, 240, t_help3_bdhelp_1, t_help3_bdhelp_2},
    {241, 280, t_help3_bdhelp_3, t_help3_bdhelp_4},
    {281, 318, t_help3_bdhelp_5, t_help3_bdhelp_6},
};

// Close and Cancel both end here. hide stamps the close time that later frees the texture, and
// clear_lists zeroes the counts so that the next draw compares them with the city afresh.
bool close_wizard(BuildRtBdPanel& p) {
    p.hide();
    p.reset_selection();
    p.clear_lists();
    return true;
}

// The building row is passed whatever the kind: confirm_site reads it for buildings only, takes a
// plot from plot_sel, and does nothing for KIND_NONE.
bool confirm_selection(BuildRtBdPanel& p) {
    p.confirm_site(p.building_sel, p.selection_kind);
    return true;
}

// The step's buttons, on the virtual screen, read in this order.
constexpr ButtonOptions kScaled = {.scale = 1};
constexpr PanelButtonRow<BuildRtBdPanel> kButtons[] = {
    {&BuildRtBdPanel::close_button,
     {"bd-closU", "bd-closD", "bd-closO"},
     326,
     33,
     "BdClose",
     nullptr,
     close_wizard,
     kScaled},
    {&BuildRtBdPanel::cancel_button,
     {"bd-cano", "bd-cand", "bd-canh"},
     300,
     418,
     "BdCancel",
     nullptr,
     close_wizard,
     kScaled},
    {&BuildRtBdPanel::confirm_button,
     {"bd-confo", "bd-confd", "bd-confh"},
     270,
     418,
     "BSelLoc",
     nullptr,
     confirm_selection,
     kScaled},
};

// A site of the lists, in alternating stripes; the lists lay their rows
// out as they scroll.
constexpr i32 kSiteX = BuildRtBdPanel::kRowX;
// These rows have no member button and no click handler, because the buttons live in the allocated
// row arrays and detect reads them itself. rebuild_rows picks the entry by parity: row 1 takes the
// second entry, row 2 the first.
constexpr PanelButtonRow<BuildRtBdPanel> kSiteRows[2] = {
    {nullptr, {"bd-slot1", "bd-slotd", "bd-sloto"}, kSiteX, kHeaderTop, "BdLocBar", nullptr, nullptr, kScaled},
    {nullptr, {"bd-slot2", "bd-slotd", "bd-sloto"}, kSiteX, kHeaderTop, "BdLocBar", nullptr, nullptr, kScaled},
};

// The slider callback receives no panel, so the picture set is taken from the global one.
bool draw_slider(Slider2D* s, i32 pass) {
    return draw_wizard_slider(s, pass, building_resturant_building_detail_panel.pictures);
}

// Street numbers start at 1. One out of range, or without a record, gives "NIL", so callers can
// pass the result to the font without a null check.
const char* road_name(i32 street) {
    const RoadName* r = street >= 1 && street <= road_name_res.count ? road_name_res.get(street) : nullptr;
    return r ? r->name : "NIL";
}

// In display mode 0 virtual coordinates are used as screen pixels unchanged; the other modes
// stretch them to the display's size.
bool scaling() { return current_display_mode.mode != 0; }

}  // namespace

// ---- shared by the wizard's steps ------------------------------------------

i32 wizard_x(i32 x) {
    // The result is cut to a whole pixel: with a virtual width of 640 and a display 800 wide, x
    // 326 becomes 407.5 and so 407.
    return scaling() ? i32(float(x) * float(current_display_mode.width) / float(Canvas2D::kVirtualWidth)) : x;
}

i32 wizard_y(i32 y) {
    return scaling() ? i32(float(y) * float(current_display_mode.height) / float(Canvas2D::kVirtualHeight)) : y;
}

// Takes virtual coordinates as they are, unlike the text calls, whose positions go through
// wizard_x and wizard_y first. Converting here as well would scale a picture twice.
void wizard_put(i32 x, i32 y, const char* name, BmpRes* set, i32 right, i32 bottom) {
    canvas.put_bitmap_scaled(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

TextScale wizard_text_scale() {
    if (!scaling()) return {};
    return {float(current_display_mode.width) / float(Canvas2D::kVirtualWidth),
            float(current_display_mode.height) / float(Canvas2D::kVirtualHeight)};
}

// Draws on pass 1 only. Track and thumb are each built from two end pieces of fixed height and a
// centre that fills the rest, so the ends keep their height at any length.
bool draw_wizard_slider(Slider2D* s, i32 pass, BmpRes* set) {
    if (pass != 1 || !set) return false;
    // The thumb's ends are screen pixels; the track is on the virtual screen.
    const i32 x1 = wizard_x(s->track[0]), y1 = wizard_y(s->track[1]), x2 = wizard_x(s->track[2]),
              y2 = wizard_y(s->track[3]);
    auto put = [set](i32 x, i32 y, const char* name, i32 right, i32 bottom) {
        canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
    };
    // On an unscaled track from 248 to 406 the top covers 248 to 252, the centre 253 to 401 and
    // the bottom 402 to 406, with no gap or overlap.
    put(x1, y1, "sbvtop", x2, y1 + 4);
    put(x1, y1 + 5, "sbvcen", x2, y2 - 5);
    put(x1, y2 - 4, "sbvbot", x2, y2);
    // A drag wins over hovering, so the thumb keeps its pressed look when the mouse leaves the
    // track. The letter ends the picture name, as in "sbvtop_o".
    const char state = s->dragging ? 'd' : input_device.is_mouse_in_area(x1, y1, x2, y2) ? 'o' : 'u';
    const i32 start = s->thumb_start(), end = s->thumb_end();
    char name[16];
    std::snprintf(name, sizeof name, "sbvtop_%c", state);
    put(x1, start, name, x2, start + 3);
    std::snprintf(name, sizeof name, "sbvcen_%c", state);
    put(x1, start + 4, name, x2, end - 4);
    std::snprintf(name, sizeof name, "sbvbot_%c", state);
    put(x1, end - 3, name, x2, end);
    return true;
}

void show_wizard_popup(PopUpWin& box, i32 width, i32 height, u8 cancel, const char* text) {
    const PanelOrigin o = centred_origin(width, height);
    box.open(i16(o.x), i16(o.y), i16(width), i16(height), cancel, &font_verdana_12_bold, 1, kPopupTextLength);
    box.set_text(text);
    box.show();
}

void drop_wizard_popup(PopUpWin& box) {
    box.hide();
    box.close();
}

// Does nothing while a texture is held, so a step can call it on every draw.
void hold_wizard_texture(TextureBase** texture, const char* name) {
    if (!*texture) *texture = texture_manager.load(name, kTextureKind, false, false);
}

// Keeps the texture for a while after closing, so that reopening soon needs no reload. A close
// time of 0 means nothing is waiting. Closed at tick 50000, the texture is still held at 60000 and
// goes at the first call after that.
void release_wizard_texture(TextureBase** texture, u32* close_time, u8 visible) {
    if (visible || *close_time == 0 || sys.last_tick_time - *close_time <= BuildRtBdPanel::kReleaseAfterMs) return;
    if (*texture) texture_manager.release(*texture);
    *texture = nullptr;
    *close_time = 0;
}

// At most one panel is hidden, in the order tested. The selection is reset even when none was
// visible, as far as reset_selection's own check on opened allows.
void close_build_wizard() {
    if (building_resturant_rename_panel.visible)
        building_resturant_rename_panel.hide();
    else if (building_resturant_building_detail_panel.visible)
        building_resturant_building_detail_panel.hide();
    else if (building_resturant_independent_panel.visible)
        building_resturant_independent_panel.hide();
    building_resturant_building_detail_panel.reset_selection();
}

bool build_wizard_shown() {
    return building_resturant_rename_panel.visible || building_resturant_building_detail_panel.visible ||
           building_resturant_independent_panel.visible;
}

// ---- the plot step ----------------------------------------------------------

BuildRtBdPanel::~BuildRtBdPanel() { deinit(); }

// The picture set must be assigned before the buttons are created from it. No rows are made here:
// the first draw does that through refresh_lists, which also replaces the slider's provisional
// range of 1 to 10.
bool BuildRtBdPanel::init() {
    left = kPanelLeft;
    top = kPanelTop;
    right = kPanelRight;
    bottom = kPanelBottom;
    pictures = &building_resturant_build_detail_res;
    texture = nullptr;
    close_time = 0;
    create_panel_buttons(*this, kButtons, pictures, PanelOrigin{0, 0});
    slider.create_custom(323, 248, 332, 406, 10, draw_slider, 1, 1, 1);
    slider.set_range(1, 10, 1);
    building_count = plot_count = 0;
    building_sel = plot_sel = -1;
    selection_kind = KIND_NONE;
    list_city = 0;
    return true;
}

// The destructor calls this too, so the row and texture pointers are nulled once freed and a
// second call does not free them again.
bool BuildRtBdPanel::deinit() {
    for (const PanelButtonRow<BuildRtBdPanel>& r : kButtons) (this->*r.button).deinit();
    slider.deinit();
    free_rows(&building_rows, &building_capacity);
    free_rows(&plot_rows, &plot_capacity);
    building_count = plot_count = 0;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

// Leaves selection and lists alone: callers that want a fresh start use reset_selection, and the
// next disp brings the lists up to date.
void BuildRtBdPanel::show() {
    building_resturant_independent_panel.rebuild = 0;
    building_resturant_rename_panel.rebuild = 0;
    visible = 1;
    drawn = 0;
}

// The close time starts the countdown that process checks before releasing the texture. The
// selection stays, because the later steps still read it.
void BuildRtBdPanel::hide() {
    close_time = sys.last_tick_time;
    visible = 0;
    drawn = 0;
}

// selection_kind keeps its value; with both rows at -1 the lookups return null, so neither site
// details nor a marker are drawn.
void BuildRtBdPanel::reset_selection() {
    if (!opened) return;
    building_sel = plot_sel = -1;
    slider.set_value(1);
    mini_map.refresh();
}

void BuildRtBdPanel::clear_lists() {
    // The rows stay allocated until the next draw rebuilds them.
    building_count = plot_count = 0;
}

// The texture can only be released while the panel is hidden, so this has to be called whether or
// not it is visible. A firm becoming current in the city view also closes the step.
void BuildRtBdPanel::process() {
    release_wizard_texture(&texture, &close_time, visible);
    if (visible && city_view.current_firm()) hide();
}

// The city's lists count from 1. The test here must stay the same as the one in rebuild_rows,
// which sizes its array by this count.
i32 BuildRtBdPanel::count_buildings_for_sale() {
    City* city = city_view.current_city();
    if (!city) return 0;
    i32 n = 0;
    for (i32 i = 1; i <= city->list_count(City::BUILDINGS); ++i)
        if (Building* b = city->get_building(i))
            if (!b->as_firm() && b->sale_state == Building::FOR_SALE) ++n;
    return n;
}

bool BuildRtBdPanel::city_has_site() {
    City* city = city_view.current_city();
    return city && (count_buildings_for_sale() > 0 || city->list_count(City::EMPTY_SPACES) > 0);
}

// Cuts the price to whole units, then scales it to the maximum: 4500 of 10000 gives 2.25 and so 2
// signs. A price above the maximum stops at kMaxSigns, and a maximum of 0 or less gives kMaxSigns
// outright, which also avoids the division.
i32 BuildRtBdPanel::price_signs(float land_price, float max_price) {
    if (max_price <= 0) return kMaxSigns;
    const i32 n = i32(float(i32(land_price)) * kMaxSigns / max_price);
    return n > kMaxSigns ? kMaxSigns : n;
}

OccupierEmptySpace* BuildRtBdPanel::selected_plot() const {
    // Cleared lists keep their rows until the next draw, and the later steps
    // read the selection after the plot step cleared them.
    if (plot_sel < 0 || plot_sel >= plot_capacity) return nullptr;
    Occupier* o = occupier_array.get_occupier(plot_rows[plot_sel].occupier_id);
    return o ? o->as_empty_space() : nullptr;
}

// Bounded by the allocated rows, as in selected_plot, so a building chosen before clear_lists can
// still be found.
Building* BuildRtBdPanel::building_of_row(i32 row) const {
    if (row < 0 || row >= building_capacity) return nullptr;
    Occupier* o = occupier_array.get_occupier(building_rows[row].occupier_id);
    return o ? o->as_building() : nullptr;
}

Building* BuildRtBdPanel::selected_building() const { return building_of_row(building_sel); }

// Walks the capacity, not the count, because clear_lists may have zeroed the count while the
// buttons still exist. Each button is shut down before its memory goes.
void BuildRtBdPanel::free_rows(BuildSiteRow** rows, i16* capacity) {
    if (!*rows) return;
    for (i32 i = 0; i < *capacity; ++i) (*rows)[i].button.deinit();
    MEM_DEL(*rows);
    *rows = nullptr;
    *capacity = 0;
}

// Replaces one list with a row for each matching site of the current city. The old rows go first,
// so without a city, or with no sites, the list ends up empty with a null pointer. Callers must
// not keep a row pointer across this call.
void BuildRtBdPanel::rebuild_rows(BuildSiteRow** rows, i16* count, i16* capacity, bool plots) {
    free_rows(rows, capacity);
    *count = 0;
    City* city = city_view.current_city();
    if (!city) return;
    const i32 n = plots ? city->list_count(City::EMPTY_SPACES) : count_buildings_for_sale();
    if (n == 0) return;
    *rows = static_cast<BuildSiteRow*>(MEM_ALLOC_ZERO(sizeof(BuildSiteRow) * size_t(n)));
    // The allocation is only zeroed memory, so each button has to be constructed in place before
    // it is used.
    for (i32 i = 0; i < n; ++i) new (&(*rows)[i].button) Button2D();
    *capacity = i16(n);
    i32 made = 0;
    const i32 total = city->list_count(plots ? City::EMPTY_SPACES : City::BUILDINGS);
    // Stopping at n keeps the writes inside the allocation even if the scan were to find more
    // sites than were counted.
    for (i32 i = 1; i <= total && made < n; ++i) {
        i16 id = 0;
        if (plots) {
            if (OccupierEmptySpace* p = city->get_empty_space(i)) id = p->id;
        } else if (Building* b = city->get_building(i)) {
            if (!b->as_firm() && b->sale_state == Building::FOR_SALE) id = b->id;
        }
        // An id of 0 marks an entry that is missing or, for a building, not offered, and it takes
        // up no row.
        if (!id) continue;
        BuildSiteRow& r = (*rows)[made++];
        const i32 row_n = made;  // 1-based
        // The vertical offset, 16 for row 1 and 32 for row 2, is only a starting position, since
        // place_rows moves each button before it is drawn.
        create_button_from_row(r.button, kSiteRows[row_n % 2 ? 1 : 0], pictures, {0, kRowPitch * row_n});
        r.occupier_id = id;
    }
    *count = i16(made);
}

void BuildRtBdPanel::refresh_lists() {
    const i16 city = city_view.city_index;
    // The city is compared as well as the counts, because two cities can have equal counts while
    // the rows hold the other city's occupier ids.
    if (city != list_city) {
        rebuild_rows(&building_rows, &building_count, &building_capacity, false);
        rebuild_rows(&plot_rows, &plot_count, &plot_capacity, true);
        list_city = city;
    }
    if (count_buildings_for_sale() != building_count)
        rebuild_rows(&building_rows, &building_count, &building_capacity, false);
    City* c = city_view.current_city();
    if (c && c->list_count(City::EMPTY_SPACES) != plot_count)
        rebuild_rows(&plot_rows, &plot_count, &plot_capacity, true);
    // The range covers the sites plus one extra step for each list with more than one row: 3
    // buildings and 4 plots give 1 to 9. The slider's present value is passed along so that the
    // scroll position is not sent back to the top on every draw.
    if (building_count + plot_count > 0)
        slider.set_range(1, building_count + plot_count + (building_count > 1) + (plot_count > 1), slider.value);
}

// Moves on to the restaurant-type step. The site is looked up before anything is hidden, so if it
// has gone the call returns with this panel still open. The kind is stored before the next panel
// takes its size from the site.
void BuildRtBdPanel::confirm_site(i32 building_row, i32 kind) {
    BuildRtIpPanel& ip = building_resturant_independent_panel;
    Occupier* site = nullptr;
    if (kind == KIND_PLOT) {
        OccupierEmptySpace* plot = selected_plot();
        if (!plot) return;
        hide();
        ip.show();
        selection_kind = KIND_PLOT;
        ip.size_from_plot();
        site = plot;
    } else if (kind == KIND_BUILDING) {
        Building* b = building_of_row(building_row);
        if (!b) return;
        hide();
        ip.show();
        selection_kind = KIND_BUILDING;
        ip.size_from_building();
        site = b;
    } else {
        return;
    }
    // Following is stopped before the view is turned to the site, so that the camera is not left
    // tied to something else.
    city_view.stop_follow(false);
    city_view.focus_on_occupier(site, false, false);
}

// Reads the two maxima once and keeps them. atof gives 0 for text that is not a number, a value
// price_signs and disp_info both handle without dividing.
void BuildRtBdPanel::read_costs() {
    if (costs_read) return;
    max_building_cost = float(std::atof(game_play_text_or_fatal("BUILCOST", "MBUICOST")));
    max_land_cost = float(std::atof(game_play_text_or_fatal("BUILCOST", "MLANCOST")));
    costs_read = 1;
}

bool BuildRtBdPanel::mark_chosen_plot() {
    if (selection_kind != KIND_PLOT) return false;
    OccupierEmptySpace* plot = selected_plot();
    if (!plot) return false;
    const float t = float(sys.last_tick_time);
    // The sine is shifted to run from 0 to 1, so green is 150 at its lowest, 202 midway and 255 at
    // its highest, which just fits a byte. With time in milliseconds one pulse lasts about 1.6
    // seconds.
    const u8 green = u8(kPulseBase + kPulseSpan * (std::sin(kPulseRate * t) + 1.0f) / 2.0f);
    // Lifted a little so that the ground does not hide it.
    city_view.draw_ground_quad(plot->position.x, plot->position.y, plot->position.z + kMarkerLift,
                               plot->plot_width * kCellSize, plot->plot_height * kCellSize, plot->angle_x, 0, green, 0,
                               255);
    return true;
}

// Handles the fixed buttons first, then the slider, then the rows. A button or a double click
// returns at once, because it may have hidden the panel or changed the selection. Single clicks
// carry on, so that the pressed states at the end are set from the new choice.
bool BuildRtBdPanel::detect(u8 skip) {
    if (skip) return false;
    bool used = false;
    // Hovering over a heading only sets its help text and does not count as used input.
    for (const HeaderHelp& h : kHeaderHelp)
        if (input_device.is_mouse_in_area(wizard_x(h.x1), wizard_y(kHeaderTop), wizard_x(h.x2),
                                          wizard_y(kHeaderBottom)))
            help_system.set_custom_help(wizard_x(h.x1), wizard_y(kHeaderTop), wizard_x(h.x2), wizard_y(kHeaderBottom),
                                        h.title(), h.text());
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (slider.detect()) used = true;
    for (i32 i = 0; i < building_count && visible; ++i) {
        Button2D& b = building_rows[i].button;
        if (!b.visible || !b.enabled) continue;
        // The double click is tested before the single one, since it both selects and confirms.
        // The row is stored before confirm_site, because the next step finds the building through
        // building_sel.
        if (b.detect_double_click(0)) {
            mini_map.refresh();
            building_sel = i16(i);
            confirm_site(i, KIND_BUILDING);
            return true;
        }
        // A single click selects the building, gives the type panel its size and turns the view to
        // it, but leaves this step open.
        if (panel_clicked(b)) {
            selection_kind = KIND_BUILDING;
            building_sel = i16(i);
            if (Building* site = selected_building()) {
                building_resturant_independent_panel.size_from_building();
                city_view.stop_follow(false);
                city_view.focus_on_occupier(site, false, false);
            }
            used = true;
        }
    }
    for (i32 i = 0; i < plot_count && visible; ++i) {
        Button2D& b = plot_rows[i].button;
        if (!b.visible || !b.enabled) continue;
        if (b.detect_double_click(0)) {
            plot_sel = i16(i);
            // confirm_site ignores the building row for a plot; plot_sel, set just above, decides.
            confirm_site(building_sel, KIND_PLOT);
            return true;
        }
        if (panel_clicked(b)) {
            plot_sel = i16(i);
            selection_kind = KIND_PLOT;
            if (OccupierEmptySpace* site = selected_plot()) {
                city_view.stop_follow(false);
                city_view.focus_on_occupier(site, false, false);
            }
            used = true;
        }
    }
    // The pressed look is derived from the selection and not from the buttons, so at most one row
    // across both lists appears pressed.
    for (i32 i = 0; i < building_count; ++i)
        building_rows[i].button.down = u8(selection_kind == KIND_BUILDING && i == building_sel);
    for (i32 i = 0; i < plot_count; ++i) plot_rows[i].button.down = u8(selection_kind == KIND_PLOT && i == plot_sel);
    return used;
}

// Lays both lists out as one scrolling column, buildings first. The slider value is the 1-based
// line at the top: at 1 the first building sits at 264, at 3 it moves up to 232 and is hidden
// while the third takes 264.
void BuildRtBdPanel::place_rows() {
    const i32 first = slider.value;
    i32 last_building_y = 0;
    for (i32 i = 0; i < building_count; ++i) {
        Button2D& b = building_rows[i].button;
        const i32 y = kFirstRowY + kRowPitch * (i - first + 1);
        b.move(i16(kRowX), i16(y), -1, -1, 0);
        // Rows scrolled out of view are still moved, but being neither visible nor enabled they
        // are skipped by both drawing and clicks.
        b.visible = b.enabled =
            u8(y >= kFirstRowY && y <= kLastRowY && i >= first - 1 && i <= first + kShownRowsAfterFirst);
        last_building_y = y;
    }
    // Two pitches below the last building leave one line free for the plot heading. With 3
    // buildings and the slider at 1, the last is at 296, the heading goes to 312 and the first
    // plot to 328.
    const i32 base = building_count > 0 ? last_building_y + 2 * kRowPitch : kFirstRowY;
    // With buildings present, the scroll is already contained in the last building's position.
    // Without them the plots must be shifted here: at slider value 3 the offset is -2, which puts
    // the third plot at 264.
    const i32 offset = building_count > 0 ? 0 : 1 - first;
    for (i32 i = 0; i < plot_count; ++i) {
        Button2D& b = plot_rows[i].button;
        const i32 y = base + kRowPitch * (i + offset);
        b.move(i16(kRowX), i16(y), -1, -1, 0);
        b.visible = b.enabled = u8(y >= kFirstRowY && y <= kLastPlotRowY);
    }
    for (i32 i = 0; i < building_count; ++i)
        building_rows[i].button.down = u8(selection_kind == KIND_BUILDING && i == building_sel);
    for (i32 i = 0; i < plot_count; ++i) plot_rows[i].button.down = u8(selection_kind == KIND_PLOT && i == plot_sel);
}

void BuildRtBdPanel::disp_rows(i32 pass) {
    auto row_text = [&](const Button2D& b, bool selected, i32 street, i32 w, i32 d) {
        // The button's top edge is a virtual coordinate set by place_rows, so the text follows the
        // scrolled row and is converted only when drawn.
        const i32 y = b.hit_rect[1];
        font_verdana_10_bold.put_text(wizard_x(kRowX + 6), wizard_y(y + 2), road_name(street),
                                      selected ? kBlack : kWhite, wizard_x(kNameCut), 0, kTint, wizard_text_scale());
        char size[16];
        std::snprintf(size, sizeof size, "%dx%d", w, d);
        font_verdana_10_bold.put_text(wizard_x(kRowX + kSizeX), wizard_y(y + 2), size, selected ? kBlack : kWhite, -1,
                                      0, kTint, wizard_text_scale());
    };
    auto signs = [&](i32 y, float land, float max_price) {
        // A price below one whole unit shows the bar picture instead of an empty column.
        if (i32(land) == 0) {
            wizard_put(kRowX + kSignX, y + 1, "bd-bar", pictures);
            return;
        }
        const i32 n = price_signs(land, max_price);
        for (i32 k = 0; k < n; ++k) wizard_put(kRowX + kSignX + kSignStep * k, y + 1, "bd-$sign", pictures);
    };
    bool building_shown = false;
    i32 first_plot_y = -1;
    for (i32 i = 0; i < building_count; ++i) {
        Button2D& b = building_rows[i].button;
        if (!b.visible) continue;
        building_shown = true;
        b.disp(pass);
        Building* site = building_of_row(i);
        if (!site) continue;
        const i32 y = b.hit_rect[1];
        const BuildingRecord* r = building_res.get(site->building_record);
        // The shown size is one less than the record's on each side, so a 5 by 4 footprint reads
        // "4x3". A building without a record keeps its button and signs but gets no text.
        if (pass == 4 && r)
            row_text(b, i == building_sel, site->street, r->footprint_width - 1, r->footprint_height - 1);
        if (pass == 1) signs(y, site->land_price(), max_building_cost);
    }
    for (i32 i = 0; i < plot_count; ++i) {
        Button2D& b = plot_rows[i].button;
        if (!b.visible) continue;
        if (first_plot_y < 0) first_plot_y = b.hit_rect[1];
        b.disp(pass);
        Occupier* o = occupier_array.get_occupier(plot_rows[i].occupier_id);
        OccupierEmptySpace* site = o ? o->as_empty_space() : nullptr;
        if (!site) continue;
        if (pass == 4) row_text(b, i == plot_sel, site->street, site->plot_width - 1, site->plot_height - 1);
        if (pass == 1) signs(b.hit_rect[1], site->land_price(), max_land_cost);
    }
    // The list headers.
    const i32 header_y = kHeaderTop + kRowPitch;
    if (building_shown) {
        if (pass == 1) wizard_put(kRowX, header_y, "header1", pictures);
        if (pass == 4)
            font_verdana_10_bold.center_text(wizard_x(kRowX), wizard_y(header_y), wizard_x(kRowX + 296),
                                             wizard_y(header_y + kRowPitch), t_basic_buildin_17(), kWhite, 0, kTint,
                                             wizard_text_scale());
    }
    i32 plot_header = -1;
    // The plot heading sits one line above the first visible plot, provided that is below the
    // building heading's line and still inside the list. Once the buildings have scrolled out, it
    // takes that fixed line at 248 instead.
    if (first_plot_y >= 0 && first_plot_y - kRowPitch >= header_y + 1 && first_plot_y - kRowPitch <= kLastRowY)
        plot_header = first_plot_y - kRowPitch;
    else if (!building_shown && plot_count > 0)
        plot_header = header_y;
    if (plot_header >= 0) {
        if (pass == 1) wizard_put(kRowX, plot_header, "header1", pictures);
        if (pass == 4)
            font_verdana_10_bold.center_text(wizard_x(kRowX), wizard_y(plot_header), wizard_x(kRowX + 296),
                                             wizard_y(plot_header + kRowPitch), t_basic_buildin_18(), kWhite, 0, kTint,
                                             wizard_text_scale());
    }
}

// Gathers the same few values from a plot or a building first, so that one drawing path serves
// both. With no site selected, or one that has gone, nothing is drawn.
void BuildRtBdPanel::disp_info(i32 pass) {
    Occupier* site = nullptr;
    i32 street = 0, w = 0, d = 0, view = 0;
    float land = 0;
    const bool plot = selection_kind == KIND_PLOT;
    if (plot) {
        if (OccupierEmptySpace* p = selected_plot()) {
            site = p;
            street = p->street;
            w = p->plot_width - 1;
            d = p->plot_height - 1;
            view = p->view_rating;
            land = p->land_price();
        }
    } else if (Building* b = selected_building()) {
        const BuildingRecord* r = building_res.get(b->building_record);
        site = b;
        street = b->street;
        w = r ? r->footprint_width - 1 : 0;
        d = r ? r->footprint_height - 1 : 0;
        view = b->view_rating;
        land = b->land_price();
    }
    if (!site) return;
    u8 half = 0;
    const i32 stars = i32(Game::rating_to_stars(float(view), &half));
    // This row of pictures is scaled from the land price against the land maximum, for buildings
    // too: 6000 of 10000 gives 3. A maximum of 0 gives none.
    const i32 traffic = max_land_cost > 0 ? std::min(kMaxSigns, i32(land * kMaxSigns / max_land_cost)) : 0;
    if (pass == 1) {
        // Both picture rows grow leftwards from a fixed right end, so three view pictures stand at
        // 306, 293 and 280.
        for (i32 k = 0; k < stars; ++k) wizard_put(306 - 13 * k, 161, "view", pictures);
        if (i32(land) != 0)
            for (i32 k = 0; k < traffic; ++k) wizard_put(303 - 13 * k, 181, "traffic", pictures);
        return;
    }
    if (pass != 4) return;
    const char* name = road_name(street);
    // A building's street name too wide to centre is drawn from the left with a right limit at
    // 328. The width is measured at scale 1, to match the virtual units of the limit.
    if (!plot && font_verdana_10_bold.text_width(name, -1, 0, 0, 1.0f) > 297)
        font_verdana_10_bold.put_text(wizard_x(29), wizard_y(100), name, kBlack, wizard_x(328), 0, kTint,
                                      wizard_text_scale());
    else
        font_verdana_10_bold.center_text(wizard_x(26), wizard_y(96), wizard_x(328), wizard_y(112), name, kBlack, 0,
                                         kTint, wizard_text_scale());
    font_verdana_10.put_text(wizard_x(32), wizard_y(127), t_basic_buildin_2(), kWhite, -1, 0, kTint,
                             wizard_text_scale());
    char size[16];
    std::snprintf(size, sizeof size, "%dx%d", w, d);
    font_verdana10_bold_outline.put_text_right(wizard_x(319), wizard_y(plot ? 125 : 126), size, kWhite, 0, kTint,
                                               wizard_text_scale());
    font_verdana_10.put_text(wizard_x(32), wizard_y(plot ? 145 : 146), plot ? t_basic_buildin_4() : t_basic_buildin_3(),
                             kWhite, -1, 0, kTint, wizard_text_scale());
    font_verdana10_bold_outline.put_text_right(wizard_x(319), wizard_y(143), misc.format_float(land, 2), kWhite, 0,
                                               kTint, wizard_text_scale());
    font_verdana_10.put_text(wizard_x(32), wizard_y(163), t_basic_buildin_24(), kWhite, -1, 0, kTint,
                             wizard_text_scale());
    font_verdana_10.put_text(wizard_x(32), wizard_y(181), t_basic_buildin_25(), kWhite, -1, 0, kTint,
                             wizard_text_scale());
}

// The texture, costs, lists and row positions are brought up to date on every pass before anything
// is drawn. The order matters: place_rows needs the rows and slider range that refresh_lists has
// just settled, and the signs need the costs.
bool BuildRtBdPanel::disp(i32 pass) {
    if (!visible) return false;
    hold_wizard_texture(&texture, "BuilBdIn");
    read_costs();
    refresh_lists();
    place_rows();
    if (pass == 1) {
        wizard_put(8, 32, "bd-ftop", pictures);
        // The middle of the frame is given a bottom edge of 407, so that it fills the space down
        // to the foot, which starts at 408.
        wizard_put(8, 216, "bd-f1p", pictures, -1, 407);
        wizard_put(8, 408, "bd-fbot", pictures);
        canvas.draw_line(i16(wizard_x(24)), i16(wizard_y(216)), i16(wizard_x(335)), i16(wizard_y(216)), kWhite, kWhite);
        wizard_put(24, 232, "bd-head", pictures);
        wizard_put(29, 234, "bd-loc", pictures);
        wizard_put(246, 234, "bd_size", pictures);
        wizard_put(286, 234, "bd-price", pictures);
    } else if (pass == 4) {
        font_verdana10_bold_outline.put_text(wizard_x(24), wizard_y(36), t_basic_buildin_28(), kWhite, -1, 0, kTint,
                                             wizard_text_scale());
    }
    close_button.disp(pass);
    confirm_button.disp(pass);
    cancel_button.disp(pass);
    disp_rows(pass);
    if (pass == 4) {
        font_verdana_10_bold.put_text(wizard_x(24), wizard_y(78), t_basic_buildin_1(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
        font_verdana_10_bold.put_text(wizard_x(32), wizard_y(219), t_basic_buildin_5(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
    }
    if (building_count + plot_count > 0) disp_info(pass);
    slider.disp(pass);
    // The marker is a quad on the ground of the city view, drawn on this one pass so that the
    // other passes do not repeat it.
    if (pass == 4) mark_chosen_plot();
    drawn = 1;
    return true;
}
