/*
 * Lists the places that can be visited in all cities, lets the player choose one, and sends the
 * selected chef there. open() loads the textures and builds both lists, while show() only raises
 * the flag that disp() and detect() check first. detect() turns clicks into a selected city and
 * building number, and fly_to_place() resolves these to a live building before it hands over to
 * the city view and the place view. disp() also positions and enables the row buttons, so detect()
 * works on the rows as last drawn. process() releases the textures some time after closing.
 */
#include "interface/hud/adventure_panel.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/contest/cook_contest.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_advent.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/staff/purchase_panel.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kEscape = 27;
constexpr i32 kGrow = 10;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// Every place building of every city, in order.
template <class Fn>
void for_each_place_building(Fn fn) {
    // Cities and their buildings are both numbered from 1. The callback gets these two numbers
    // along with the building, so a caller can store them and look the building up again later.
    for (i32 c = 1; c <= city_array.count(); ++c) {
        const City* city = city_array.get_city(c);
        for (i32 k = 1; city && k <= city->list_count(City::PLACE_BUILDINGS); ++k)
            if (PlaceBuilding* b = city->get_place_building(k)) fn(c, k, *b);
    }
}

// The unique-model chefs of the player's restaurants, in order.
template <class Fn>
void for_each_adventure_chef(Fn fn) {
    // The callback gets the restaurant's number within the company and the unit's number within
    // that restaurant, both from 1. A missing company, restaurant or unit is skipped, so the
    // numbers passed on can have gaps.
    const GroupBase* company = group_array.get(kPlayerCompany);
    for (i32 f = 1; company && f <= company->firm_count(); ++f) {
        const Firm* firm = occupier_array.get_firm(company->get_firm_id(f));
        for (i32 s = 1; firm && s <= firm->unit_count(); ++s) {
            Unit* unit = unit_array.get(firm->get_unit_id(s));
            if (unit && unit->is_unique_model_chef()) fn(f, s, *unit);
        }
    }
}

// The place's name number counts from 1 and is checked against the table first, so a missing place
// or a number out of range gives an empty text that can still be drawn.
const char* place_name_of(const Place* place) {
    return place && place->place_name >= 1 && place->place_name <= place_name_res.count
               ? place_name_res.get(place->place_name)->name
               : "";
}

const char* city_name_of(i32 c) {
    const City* city = city_array.get_city(c);
    const CityRecord* record = city ? city->record() : nullptr;
    return record ? record->name : "";
}

}  // namespace

namespace {

// reset() clears the chosen chef and hide() clears the chosen place and starts the texture release
// clock, so both are needed to leave the panel as new.
bool hide_and_reset(AdventPanel& p) {
    p.shown = 0;
    p.reset();
    p.hide();
    return true;
}

// Fly sends the chosen chef to the chosen place; without either the click
// is still used.
bool fly(AdventPanel& p) {
    // This is the same condition that enables the button in refresh_fly_button(). Checking it here
    // keeps fly_to_place() from running without a choice.
    if (p.chef_count > 0 && p.selected_building != 0) p.fly_to_place();
    return true;
}

// The panel's buttons. Fly is disabled while no chef can go or no place is
// chosen, and its disabled help says which.
constexpr PanelButtonRow<AdventPanel> kButtons[] = {
    {&AdventPanel::close_button, {"closeU", "closeD", "closeO"}, 415, 34, "CloseInt", nullptr, hide_and_reset},
    {&AdventPanel::fly_button, {"flyU", "flyD", "flyO", "flyDi"}, 16, 156, "FlyPlace", "FlyNoChf", fly},
};
// The values index kButtons in click_row(), so their order must match the order of the table's
// rows.
enum Row : size_t { CLOSE, FLY };

// A place's line in the list, offset by its building's line; the lines
// alternate light and dark.
constexpr PanelButtonRow<AdventPanel> kPlaceRows[2] = {
    {nullptr, {"slotLi", "slotD", "slotO"}, AdventPanel::kListX, 68, "AdvLocBa", nullptr, nullptr},
    {nullptr, {"slotDa", "slotD", "slotO"}, AdventPanel::kListX, 68, "AdvLocBa", nullptr, nullptr},
};

}  // namespace

void AdventPanel::init() {
    free_lists();
    shown = 0;
    pictures = &adventure_panel_res;
    selected_city = selected_building = 0;
    selected_chef_index = 0;
    // The offset is zero because the table already holds display positions: Close at x 415 lies
    // inside the panel, which spans 8 to 468.
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    close_button.shortcut = kEscape;
    // The range is counted so that its last value shows the list's end: one
    // position a step.
    place_slider.create(411, 84, 420, 180, 1, draw_vscroll, 0, 1, 1);
    // There is nothing to scroll until build_place_list() sets the range from the number of
    // places. The bar's height, 84 to 180, is exactly six rows of 16 pixels.
    place_slider.set_range(0, 0, 0);
}

void AdventPanel::deinit() {
    // The loop goes over the addresses of the pointers so that each can be set to null, which is
    // how open() knows to load the texture again.
    for (TextureBase** t : {&panel_texture, &face_texture}) {
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    close_button.deinit();
    fly_button.deinit();
    place_slider.deinit();
    // This must come before the arrays are released, because it walks the place entries to shut
    // down their buttons.
    free_lists();
    places.release();
    chefs.release();
    pictures = nullptr;
}

void AdventPanel::free_lists() {
    // The array holds its elements as plain memory of a given size, so each button has to be shut
    // down by hand before the entries are dropped.
    for (i32 i = 1; i <= places.count; ++i) place_entry(i)->button.deinit();
    places.clear(false);
    chefs.clear(false);
    place_count = chef_count = 0;
    places_built = chefs_built = 0;
}

AdventPlaceEntry* AdventPanel::place_entry(i32 i) const { return static_cast<AdventPlaceEntry*>(places.get(i)); }

void AdventPanel::open() {
    if (!panel_texture) panel_texture = texture_manager.load("ADVENT", kTextureKind, false, false);
    if (!face_texture) face_texture = texture_manager.load("CFACE", kTextureKind, false, false);
    selected_building = 0;
    build_place_list();
    build_chef_list();
    // Prefers the first chef marked as master. The list counts from 1 and selected_chef_index from
    // 0, so a master in entry 3 gives index 2. Without a master the index stays as it was.
    for (i32 i = 1; i <= chefs.count; ++i) {
        const auto* e = static_cast<const AdventChefEntry*>(chefs.get(i));
        Unit* unit = unit_array.get(e->unit_id);
        const UnitChef* chef = unit ? unit->as_chef() : nullptr;
        if (chef && chef->master) {
            selected_chef_index = i16(i - 1);
            break;
        }
    }
}

void AdventPanel::hide() {
    shown = 0;
    selected_city = selected_building = 0;
    // process() measures the texture release delay from this moment.
    close_time = misc.get_time_ms();
}

void AdventPanel::reset() { selected_chef_index = 0; }

void AdventPanel::build_place_list() {
    for (i32 i = 1; i <= places.count; ++i) place_entry(i)->button.deinit();
    // The element size is still zero before the first build, so the array is set up once and
    // reused by later builds.
    if (places.elem_size == 0) places.init(sizeof(AdventPlaceEntry), kGrow, 0);
    places.clear(false);
    place_count = 0;
    for_each_place_building([&](i32 c, i32 k, PlaceBuilding& b) {
        const Place* place = b.get_place();
        // A place holding a finished contest is never listed.
        if (!place || !place->access || (place->contest && place->contest->has_ended())) return;
        const i32 n = places.append_zeroed(1);
        // The appended memory is only zeroed. Constructing the entry in place gives its button a
        // proper start state before create_button_from_row() fills it.
        auto* e = new (place_entry(n)) AdventPlaceEntry();
        e->position = i16(k - 1);
        // k counts every building of the city, including those skipped above, so it stays valid
        // for get_place_building(). If only buildings 1 and 3 of a city are listed, their entries
        // hold 1 and 3.
        e->building_index = i16(k);
        e->city = i16(c);
        // The shade follows the number of rows listed so far and not k, so light and dark keep
        // alternating across skipped buildings and from one city to the next. The vertical offset
        // is provisional, as disp() moves each row before drawing it.
        create_button_from_row(e->button, kPlaceRows[place_count % 2], pictures, {0, kRowHeight * k});
        ++place_count;
    });
    place_slider.set_range(0, scroll_max(place_count), 0);
    places_built = 1;
}

void AdventPanel::build_chef_list() {
    if (chefs.elem_size == 0) chefs.init(sizeof(AdventChefEntry), kGrow, 0);
    chefs.clear(false);
    chef_count = 0;
    for_each_adventure_chef([&](i32 f, i32 s, Unit& unit) {
        // The entry takes the staff number before the restaurant number, the reverse of the
        // callback's order. It keeps the unit's id and not a pointer, so selected_chef() looks the
        // unit up afresh each time.
        const AdventChefEntry e{i16(unit.id), i16(s), i16(f)};
        chefs.append(&e);
        ++chef_count;
    });
    chefs_built = 1;
    // The button depends on chef_count, which has just changed.
    refresh_fly_button();
}

// The panel opens with no place chosen, and its list's rows all look alike:
// a Fly that did nothing then would say nothing, so it is greyed with the
// reason until a row is clicked.
void AdventPanel::refresh_fly_button() {
    fly_button.enabled = u8(chef_count > 0 && selected_building != 0);
    // A missing chef is named first: with neither chef nor place the help is "FlyNoChf", and
    // "FlyNoPlc" appears only once there is a chef.
    fly_button.set_disabled_help_bitmap(chef_count > 0 ? "FlyNoPlc" : "FlyNoChf");
}

PlaceBuilding* AdventPanel::building_of(const AdventPlaceEntry& e) {
    const City* city = city_array.get_city(e.city);
    // The list may have become shorter since the entry was made, so the stored number is checked
    // again before use.
    return city && e.building_index <= city->list_count(City::PLACE_BUILDINGS)
               ? city->get_place_building(e.building_index)
               : nullptr;
}

UnitChef* AdventPanel::selected_chef() const {
    // The index counts from 0 and the list from 1, so index 0 reads entry 1.
    const auto* e = static_cast<const AdventChefEntry*>(chefs.get(selected_chef_index + 1));
    Unit* unit = e ? unit_array.get(e->unit_id) : nullptr;
    return unit ? unit->as_chef() : nullptr;
}

const char* AdventPanel::shown_face() const {
    // A selected place shows the person it holds for the player: the
    // adventure-unit entry of its script and contest, by that person's staff record.
    if (selected_city && selected_building) {
        const City* city = city_array.get_city(selected_city);
        const PlaceBuilding* building = city && selected_building <= city->list_count(City::PLACE_BUILDINGS)
                                            ? city->get_place_building(selected_building)
                                            : nullptr;
        const Place* place = building ? building->get_place() : nullptr;
        // Once a place is selected, each failed lookup from here on gives no face at all. It does
        // not fall back to the chef's face.
        if (!place) return nullptr;
        const i32 n = advent_unit_res.find(place->script_name, place->contest ? place->contest->definition_name : "");
        const AdvtURecord* person = n ? advent_unit_res.get(n) : nullptr;
        const StaffInfo* info =
            person ? staff_res.get(staff_res.find_by_name(person->given_name, person->family_name)) : nullptr;
        const ModelUnique* model = info ? model_res.unique(info->body_model) : nullptr;
        return model ? model->name : nullptr;
    }
    // Else the selected chef, while still at the restaurant it was listed at.
    const auto* e = static_cast<const AdventChefEntry*>(chefs.get(selected_chef_index + 1));
    const UnitChef* chef = selected_chef();
    if (!e || !chef) return nullptr;
    const GroupBase* company = group_array.get(kPlayerCompany);
    const Firm* firm = company ? occupier_array.get_firm(company->get_firm_id(e->firm_index)) : nullptr;
    // The entry's restaurant number is looked up again and compared with the chef's present
    // restaurant. If the chef has moved, or the number now belongs to another restaurant, no face
    // is shown.
    return firm && chef->get_firm() == firm ? chef->unique_model_name() : nullptr;
}

// Reached from the Fly button and from a double click on a row. The steps up to the contest check
// are common to both outcomes; then a place with a contest leads to the registration, and any
// other place is entered directly.
void AdventPanel::fly_to_place() {
    const City* city = city_array.get_city(selected_city);
    PlaceBuilding* building =
        city && selected_building >= 1 && selected_building <= city->list_count(City::PLACE_BUILDINGS)
            ? city->get_place_building(selected_building)
            : nullptr;
    // Leaves before the cursor or the city view is touched, so a vanished building changes
    // nothing.
    if (!building) return;
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    Place* place = building->get_place();
    // The building may have no place at this moment, so one of 150 by 150 is made for the visit.
    if (!place) place = building->create_place(kEnteredPlaceSize, kEnteredPlaceSize);
    if (!place) return;
    // The building's city is made current in the view and in the top menu bar before the camera is
    // sent to the building.
    city_view.change_city(building->city);
    top_menu_bar.current_city = building->city;
    city_view.focus_on_occupier(building, false, true);
    city_view.entering_place_building = building;
    city_view.input_enabled = 0;
    if (place->has_contest()) {
        // The contest registration opens with the selected chef once the camera rests.
        const UnitChef* chef = selected_chef();
        // An id of 0 stands for no chef. The chef must be read before reset() below, which puts
        // the selection back to the first entry.
        city_view.contest_chef = chef ? i16(chef->id) : 0;
        city_view.contest_pending = 1;
        shown = 0;
        reset();
        return;
    }
    // The city view closes in for three seconds, then shows the place.
    city_view.picking_blocked = 1;
    city_view.request_time = frame_regulator.last;
    // Null when the listed unit is gone. The visit then still goes ahead, but no buyer is set and
    // no player unit is made.
    const UnitChef* chef = selected_chef();
    if (chef) buy_ingredients_panel.set_buyer(chef->id);
    place_view.enter_floor(i16(place->id));
    // A place that already has a player unit keeps it, so a second one is never added here. The
    // three start values come from the place's name record and are 0 when the name number is out
    // of range.
    if (chef && !place->player_unit) {
        const PlaceNameInfo* start = place->place_name >= 1 && place->place_name <= place_name_res.count
                                         ? place_name_res.get(place->place_name)
                                         : nullptr;
        place_view.create_player_unit(chef->id, start ? start->value_1 : 0, start ? start->value_2 : 0,
                                      start ? start->value_3 : 0, chef->get_name());
    }
    // Comes last because hide() and reset() clear the chosen city, building and chef that the
    // steps above rely on.
    hide();
    reset();
}

void AdventPanel::process() {
    const u32 now = misc.get_time_ms();
    // A close_time of 0 means the panel has not been hidden yet. The unsigned subtraction stays
    // right when the millisecond clock wraps round. Later calls find null pointers and do nothing,
    // until open() loads the textures again.
    if (!shown && close_time != 0 && now - close_time >= kReleaseAfterMs)
        for (TextureBase** t : {&panel_texture, &face_texture}) {
            if (*t) texture_manager.release(*t);
            *t = nullptr;
        }
    // A place building or chef more or less than listed: the next open rebuilds the lists.
    i32 buildings = 0;
    for (i32 c = 1; c <= city_array.count(); ++c)
        if (const City* city = city_array.get_city(c)) buildings += city->list_count(City::PLACE_BUILDINGS);
    if (buildings != place_count) places_built = 0;
    i32 chef_units = 0;
    // Counts with the same walk that build_chef_list() uses, so the two numbers differ only when
    // the set of chefs has changed in size.
    for_each_adventure_chef([&](i32, i32, Unit&) { ++chef_units; });
    if (chef_units != chef_count) chefs_built = 0;
}

bool AdventPanel::draw_vscroll(Slider2D* s, i32 pass) {
    // The slider calls this for its own drawing. It is a static function without a panel at hand,
    // so it takes the pictures from the global panel.
    if (pass == 1) draw_panel_scroll_bar(*s, adventure_panel.pictures);
    return true;
}

void AdventPanel::disp(i32 pass) {
    if (!shown) return;
    // Refreshed at each drawing, so a row clicked since the last one enables Fly without detect()
    // having to do it.
    refresh_fly_button();
    const i32 first = place_slider.value;
    Font2D& font = font_verdana_10_bold;
    if (pass == 1) {
        put(kLeft, kTop, "panel", pictures);
        put(kListX, 68, "slotH", pictures);
        if (const char* face = shown_face()) put(kFaceX, kFaceY, face, &chef_face_res);
    }
    for (i32 i = 1; i <= places.count; ++i) {
        AdventPlaceEntry& e = *place_entry(i);
        // first is the number of rows scrolled past. With first at 2, entry 3 lands at 84 and
        // entry 8 at 164, the last visible line; entry 2 at 68 and entry 9 at 180 fall outside.
        const i32 y = kRowsTop + kRowHeight * (i - 1 - first);
        e.button.move(kListX, i16(y), -1, i16(y + kRowHeight - 1), 0);
        const bool on_list = y >= kRowsTop && y <= kRowsTop + kRowHeight * (kVisibleRows - 1);
        // detect() skips disabled rows, so a row scrolled out of the list cannot take a click.
        e.button.enabled = u8(on_list);
        if (!on_list) continue;
        e.button.disp(pass);
        // Pictures are drawn in pass 1 and texts in pass 4, so the names come after the row's
        // picture.
        if (pass != 4) continue;
        const PlaceBuilding* b = building_of(e);
        // Both numbers must match, since building numbers start again from 1 in each city.
        const bool selected = e.city == selected_city && e.building_index == selected_building;
        const u32 colour = selected ? kBlack : kWhite;
        font.put_text(kListX + 8, y + 3, place_name_of(b ? b->get_place() : nullptr), colour, -1, 0, kTint, {});
        font.put_text(kListX + 240, y + 3, city_name_of(e.city), colour, -1, 0, kTint, {});
    }
    if (pass == 4) {
        font_verdana10_bold_outline.put_text(21, 36, t_advent_advent_11(), kWhite, -1, 0, kTint, {});
        font.put_text(96, 70, t_advent_advent_2(), kBlack, -1, 0, kTint, {});
        font.put_text(328, 70, t_advent_advent_3(), kBlack, -1, 0, kTint, {});
    }
    close_button.disp(pass);
    fly_button.disp(pass);
    place_slider.disp(pass);
}

bool AdventPanel::detect() {
    if (!shown) return false;
    if (click_row(*this, kButtons, CLOSE)) return true;
    // An Escape that the Close row did not act on is still reported as used.
    if (input_device.event_char == kEscape) return true;
    if (click_row(*this, kButtons, FLY)) return true;
    // Fly disabled (no chef can go, no place chosen) still takes its click:
    // its help says why.
    const i16* fly = fly_button.draw_rect;
    if (!fly_button.enabled && input_device.press_count_in_area(fly[0], fly[1], fly[2], fly[3], 0)) return true;
    for (i32 i = 1; i <= places.count; ++i) {
        AdventPlaceEntry& e = *place_entry(i);
        if (!e.button.enabled) continue;
        // The double click is asked for first, and a single click is tested only when there was
        // none. Either one selects the row.
        const bool twice = e.button.detect_double_click(0) != 0;
        if (!twice && !panel_clicked(e.button)) continue;
        // Releases all rows first, so that just the clicked one stays pressed.
        for (i32 k = 1; k <= places.count; ++k) place_entry(k)->button.down = 0;
        e.button.down = 1;
        selected_city = e.city;
        selected_building = e.building_index;
        // The selection is set before this call because fly_to_place() reads it. Without a chef a
        // double click only selects the row.
        if (twice && chef_count > 0) fly_to_place();
        return true;
    }
    return place_slider.detect() != 0;
}
