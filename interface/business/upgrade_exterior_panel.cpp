/*
 * Runs the panel in which the player picks a restaurant and buys exterior upgrades for it or for
 * its whole franchise. chosen_id names the restaurant; build_upgrade_list turns it into rows,
 * clicks flip rows between offered and chosen, and update_total_price and buy read those states.
 * List positions count from 1, so row n is rows[n - 1]. disp refreshes the lists before it draws,
 * detect works on the rows built there, and process turns the item preview and releases the
 * texture some time after closing. Positions are on a virtual screen and pass through wizard_x and
 * wizard_y.
 */
#include "interface/business/upgrade_exterior_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/firm_upgrade_res.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_help3.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// The item's name, price and upkeep, the list's column headings and the
// total price stand straight on the panel's light parchment, so they are
// written dark like every other text on it; white would not read there.
constexpr u32 kOnPanel = kBlack;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kExteriorUpgradeCue = 29;
// Balance categories: purchases move from the cash into the property.
constexpr i32 kCashBalance = 0, kPropertyBalance = 3;
// The names are indexed by a firm's firm_type, so their order is fixed by that numbering. The
// restaurant page tests the type against this count first, and a type of 16 or more gets no icon.
constexpr i32 kThemeIcons = 16;
constexpr const char* kThemeIcon[kThemeIcons] = {"_STEA", "_HCRT", "_MUS",  "_SEA", "_ITAL", "_RGM", "_RRF", "_RAQ",
                                                 "_RF1",  "_RCS",  "_RCS2", "_RCT", "_RDH",  "_RDM", "_RDF", "_RDC"};

// The hover help over the item panel's icons and the rating column.
struct HelpArea {
    i32 x1, y1, x2, y2;
    const char* (*title)();
    const char* (*text)();
};

const HelpArea kHelpAreas[] = {
    {473, 258, 608, 278, t_help3_exhelp_1, t_help3_exhelp_2}, {24, 230, 47, 250, t_help3_exhelp_3, t_help3_exhelp_4},
    {24, 206, 47, 226, t_help3_exhelp_5, t_help3_exhelp_6},   {160, 234, 183, 254, t_help3_exhelp_7, t_help3_exhelp_8},
    {24, 84, 47, 104, t_help3_exhelp_9, t_help3_exhelp_10},
};

// The building preview's camera at set-up and at each opening; the item's.
constexpr float kYaw = 1.3089969f, kPitch = 0.5235988f;
constexpr float kBuildingDistance = 3000.0f, kItemDistance = 1300.0f;
constexpr float kNear = 8.0f, kFar = 32776.0f;
constexpr float kItemTurn = 0.01f;
constexpr float kDragScale = 400.0f, kMaxDrag = 2.96705961227417f;

// Places a picture given in virtual coordinates. The right and bottom options are scaled along
// with the position, on a copy; negative ones are passed on unchanged instead of being treated as
// coordinates.
void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& o = {}) {
    ImageOptions scaled = o;
    if (o.right >= 0) scaled.right = i16(wizard_x(o.right));
    if (o.bottom >= 0) scaled.bottom = i16(wizard_y(o.bottom));
    canvas.put_bitmap(i16(wizard_x(x)), i16(wizard_y(y)), name, set, scaled);
}

void text(Font2D& font, i32 x, i32 y, const char* s, u32 colour, i32 limit = -1) {
    font.put_text(wizard_x(x), wizard_y(y), s, colour, limit < 0 ? -1 : wizard_x(limit), 0, kTint, wizard_text_scale());
}

void centred(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* s, u32 colour) {
    font.center_text(wizard_x(x1), wizard_y(y1), wizard_x(x2), wizard_y(y2), s, colour, 0, kTint, wizard_text_scale());
}

void line(i32 x1, i32 y1, i32 x2, i32 y2) {
    canvas.draw_line(i16(wizard_x(x1)), i16(wizard_y(y1)), i16(wizard_x(x2)), i16(wizard_y(y2)), kWhite, kWhite);
}

// Null for an id of 0 or less, for an id without an occupier and for an occupier that is not a
// firm. The panel keeps ids and looks them up when it needs them, so a restaurant that has gone
// shows up here as null.
Firm* firm_of(i32 id) {
    Occupier* o = id > 0 ? occupier_array.get_occupier(id) : nullptr;
    return o ? o->as_firm() : nullptr;
}

GroupBase* player_company() { return group_array.get(1); }

const FirmUpgradeItemInfo* item_of(i32 id) { return firm_upgrade_item_res.get(id); }

const BuildingRecord* building_of(const Firm& f) { return building_res.get(f.building_record); }

bool one_storey(const Firm& f) { return f.storeys == 1; }

// The upgrade item an installed record of the building names.
const FirmUpgradeItemInfo* installed(const Firm& f, i32 n) {
    // n counts from 1 to f.upgrades.count. The record found there names an upgrade, which is
    // looked up in the item table in turn; without a record the result is null, and callers skip
    // it.
    const FirmUpgradeEntry* e = firm_upgrade_array.get(f.get_upgrade_item(n));
    return e ? item_of(e->upgrade) : nullptr;
}

// Whether an item fits the building: its footprint, its theme, and no
// first-floor item on a one-storey building.
bool fits(const FirmUpgradeItemInfo& u, const Firm& f) {
    const BuildingRecord* b = building_of(f);
    // The footprint has to match exactly and the same way round: an item made for 2 by 3 does not
    // fit a 3 by 2 or a 4 by 6 building. A firm without a building record gets nothing.
    return b && u.building_code1 == b->footprint_width && u.building_code2 == b->footprint_height &&
           u.firm_type == f.firm_type && !(one_storey(f) && u.storey_kind == UPGRADE_FIRST_FLOOR);
}

// 0 means the item needs nothing installed first; callers test the result for that.
i16 prerequisite_of(const FirmUpgradeItemInfo& u) { return u.links[0]; }

// For a franchise member: whether the installed upgrades decide that the
// row's item is counted (true), not counted (false), or nothing decides.
enum class Decision { NONE, COUNT, SKIP };
// Records are read from the last to the first, and the first that matters ends the search. Codes
// are compared as well as ids because one code can stand on several items of different footprints,
// which member_item relies on. An item whose prerequisite is missing comes out as NONE, and
// update_total_price then leaves it out.
Decision member_decides(const Firm& m, const FirmUpgradeItemInfo& u) {
    for (i32 n = m.upgrades.count; n >= 1; --n) {
        const FirmUpgradeItemInfo* have = installed(m, n);
        if (!have) continue;
        if (std::strcmp(have->code, u.code) == 0) return Decision::SKIP;
        if (have->replaced == u.id) return Decision::SKIP;
        if (prerequisite_of(u) && have->id == prerequisite_of(u)) return Decision::COUNT;
    }
    return Decision::NONE;
}

}  // namespace

UpgradeExteriorPanel::~UpgradeExteriorPanel() {
    free_rows();
    free_restaurant_rows();
}

Firm* UpgradeExteriorPanel::chosen_firm() const { return firm_of(chosen_id); }

namespace {

// The franchise toggle flips on each press and the price follows.
bool toggle_franchise(UpgradeExteriorPanel& p) {
    p.update_total_price();
    return true;
}

// On the restaurant page the choice is taken to the upgrades; on the
// upgrade page the choice is bought, and the panel closes unless refused.
bool confirm(UpgradeExteriorPanel& p) {
    if (p.page == UpgradeExteriorPanel::RESTAURANT_PAGE) {
        p.page = UpgradeExteriorPanel::UPGRADE_PAGE;
        return true;
    }
    // buy returns the number of items bought. Zero closes the panel without the cue, and a
    // negative result keeps it open, as when the cash does not reach.
    const i32 bought = p.buy();
    if (bought >= 0) p.close();
    if (bought > 0) sound_man.play_music_cue(kExteriorUpgradeCue);
    return true;
}

bool show_restaurants(UpgradeExteriorPanel& p) {
    p.page = UpgradeExteriorPanel::RESTAURANT_PAGE;
    return true;
}

// The panel's buttons on the virtual screen; all but the franchise toggle
// act when let go over. `Row` names them in the table's order.
enum Row : size_t { CLOSE, CONFIRM, CANCEL, LIST, FRANCHISE };

using P = UpgradeExteriorPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1, .scale = 1};
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::close_button, {"closU", "closD", "closO"}, 617, 33, "UgClose", nullptr, close_panel, kLatch},
    {&P::confirm_button, {"yayU", "yayD", "yayO"}, 578, 402, "UgConfir", nullptr, confirm, kLatch},
    {&P::cancel_button, {"nayU", "nayD", "nayO"}, 603, 402, "UgCancel", nullptr, close_panel, kLatch},
    {&P::list_button,
     {"goListU", "goListD", "goListO", "goListDi"},
     594,
     50,
     "UgList",
     nullptr,
     show_restaurants,
     kLatch},
    {&P::franchise_button, {"OUT", "DOWN", "OVER", "PRESS"}, 100, 404, "UgFc", nullptr, toggle_franchise, {.scale = 1}},
};

// A line of the upgrades' and of the restaurants' lists, placed on the
// list's first line; the lists move them to their lines where drawn.
constexpr ButtonOptions kLine = {.scale = 1, .width = P::kRowWidth, .height = P::kRowHeight};
// Both line templates have no member button and no handler: each list row owns a button made from
// its template, and detect handles the clicks itself by row number.
constexpr PanelButtonRow<P> kUpgradeLine = {
    nullptr, {"ublight", "ubdown", "ubover", "ubdark"}, P::kRowX, P::kUpgradeRowsY, nullptr, nullptr, nullptr, kLine};
constexpr PanelButtonRow<P> kRestaurantLine = {
    nullptr, {"barligh", "bardown", "barover", "bardark"}, P::kRowX, P::kRestaurantRowsY, nullptr, nullptr, nullptr,
    kLine};

bool click(UpgradeExteriorPanel& p, Row row) { return click_row(p, kButtons, row); }

}  // namespace

bool UpgradeExteriorPanel::init() {
    left = kLeft;
    top = kTop;
    right = kRight;
    bottom = kBottom;
    width = i16(kRight - kLeft + 1);
    height = i16(kBottom - kTop + 1);
    pictures = &upgrade_exterior_panel_res;
    panel_texture = nullptr;
    hide_time = 0;
    create_buttons();
    const PanelOrigin popup = centred_origin(kPopupWidth, kPopupHeight);
    no_money_popup.close();
    no_money_popup.open(i16(popup.x), i16(popup.y), kPopupWidth, kPopupHeight, 0, &font_verdana_12_bold, 1,
                        kPopupChars);
    no_money_popup.hide();
    for (ModelPreview* p : {&building_preview, &item_preview}) {
        p->create();
        p->view->set_depth_params(kNear, kFar, kFar);
    }
    place_views();
    CameraParams camera;
    building_preview.view->get_camera(&camera);
    camera.heading = kYaw;
    camera.pitch = kPitch;
    camera.distance = kBuildingDistance;
    building_preview.view->set_camera(&camera);
    camera.distance = kItemDistance;
    item_preview.view->set_camera(&camera);
    reset_building_scene();
    reset_item_scene();
    return true;
}

void UpgradeExteriorPanel::place_views() {
    building_preview.set_rect(wizard_x(kBuildingView[0]), wizard_y(kBuildingView[1]), wizard_x(kBuildingView[2]),
                              wizard_y(kBuildingView[3]));
    item_preview.set_rect(wizard_x(kItemView[0]), wizard_y(kItemView[1]), wizard_x(kItemView[2]),
                          wizard_y(kItemView[3]));
}

// The buttons and bars are given virtual coordinates. The bars are shut down before they are
// created anew, and both start with an empty range, 1 to 0, until the lists are built and set the
// real one.
void UpgradeExteriorPanel::create_buttons() {
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    upgrade_bar.deinit();
    upgrade_bar.create(606, 279, 615, 381, kUpgradeRows, draw_bar, 1, 1, 1);
    upgrade_bar.set_range(1, 0, 1);
    upgrade_bar.set_drag_area(24, 280, 617, 379);
    upgrade_bar.wheel = 1;
    restaurant_bar.deinit();
    restaurant_bar.create(606, 115, 615, 337, kRestaurantRows, draw_bar, 1, 1, 1);
    restaurant_bar.set_range(1, 0, 1);
}

bool UpgradeExteriorPanel::deinit() {
    clear_building_preview();
    clear_item_preview();
    building_preview.free();
    item_preview.free();
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    upgrade_bar.deinit();
    restaurant_bar.deinit();
    no_money_popup.close();
    free_rows();
    free_restaurant_rows();
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    return true;
}

// The rows are one raw block with a button constructed in place in each, so every button is shut
// down by hand before the block goes. The count drops to 0 with the pointer, which keeps loops
// over the rows off freed memory. Without rows nothing happens.
void UpgradeExteriorPanel::free_rows() {
    if (!rows) return;
    for (i32 i = 0; i < row_count; ++i) rows[i].button.deinit();
    MEM_DEL(rows);
    rows = nullptr;
    row_count = 0;
}

void UpgradeExteriorPanel::free_restaurant_rows() {
    if (!restaurant_rows) return;
    for (i32 i = 0; i < restaurant_row_count; ++i) restaurant_rows[i].button.deinit();
    MEM_DEL(restaurant_rows);
    restaurant_rows = nullptr;
    restaurant_row_count = 0;
}

// Works on chosen_id as it was set beforehand, and on whichever page was last in use. Does nothing
// until init has made the preview's view.
void UpgradeExteriorPanel::open() {
    if (!building_preview.view) return;
    CameraParams camera;
    building_preview.view->get_camera(&camera);
    camera.heading = kYaw;
    camera.pitch = kPitch;
    camera.distance = kBuildingDistance;
    building_preview.view->set_camera(&camera);
    free_rows();
    // A list_id of 0 makes build_upgrade_list start over even when the restaurant and its stars
    // are unchanged, which drops the choices of the last opening.
    list_id = 0;
    selected = 0;
    reset_building_scene();
    build_upgrade_list();
    franchise_button.down = 0;
    free_restaurant_rows();
    build_building_preview();
    visible = 1;
    drawn = 0;
    total_price = 0;
}

void UpgradeExteriorPanel::close() {
    // Every way out gives the pictures back ten seconds later, as the other
    // panels do, not only the closing of all panels.
    if (visible) hide_time = sys.last_tick_time;
    visible = drawn = 0;
    // The upgrade rows stay allocated here; open frees them before it builds new ones.
    free_restaurant_rows();
    clear_building_preview();
}

// ---- the lists -------------------------------------------------------------------------------------------------

void UpgradeExteriorPanel::build_upgrade_list() {
    Firm* f = chosen_firm();
    if (!f) return;
    const float stars = f->get_star_rating(0);
    // disp calls this on each pass of the upgrade page, so an unchanged restaurant and rating must
    // end here; a rebuild would turn chosen rows back into offered ones. A change of stars while
    // the panel is open does rebuild the list.
    if (stars == stored_stars && list_id == chosen_id) return;
    // A campaign stage's scripts may offer every item whatever the stars.
    GroupBase* company = player_company();
    const Group* player = company ? company->as_group() : nullptr;
    const bool campaign_waiver = game.scenario_number != 0 && player && player->all_upgrade_items_enabled;
    current_view_rating = f->view_rating_score;
    if (list_id != 0) predicted_view_rating = 0;
    free_rows();
    list_id = chosen_id;
    stored_stars = stars;
    const i32 n = firm_upgrade_item_res.count;
    // Room for one row per item in the table, the most there can be; row_count then counts those
    // in use.
    if (n > 0) rows = static_cast<UpgradeRow*>(MEM_ALLOC_ZERO(sizeof(UpgradeRow) * size_t(n)));
    for (i32 id = 1; id <= n; ++id) {
        const FirmUpgradeItemInfo& u = *item_of(id);
        if (!fits(u, *f) || u.default_level == 0) continue;
        bool is_installed = false, superseded = false, prerequisite_met = false;
        for (i32 k = f->upgrades.count; k >= 1; --k) {
            const FirmUpgradeItemInfo* have = installed(*f, k);
            if (!have) continue;
            if (have->id == u.id) {
                is_installed = true;
                break;
            }
            if (have->replaced == u.id) {
                superseded = true;
                break;
            }
            if (prerequisite_of(u) && have->id == prerequisite_of(u)) {
                prerequisite_met = true;
                break;
            }
        }
        // Say item 9 replaces item 7, and 7 needs 5. With 9 installed, 7 is left out; with 5 alone
        // installed, 7 is offered; with none of them, 7 is left out. With 7 itself the last one
        // installed, it stays listed without a look for 5.
        if (superseded || (!is_installed && prerequisite_of(u) && !prerequisite_met)) continue;
        UpgradeRow& r = rows[row_count++];
        // The block is zeroed raw memory, so the button's constructor has to run in place before
        // the button is used.
        new (&r.button) Button2D();
        create_button_from_row(r.button, kUpgradeLine, pictures, {0, 0});
        r.state = is_installed ? INSTALLED : OFFERED;
        r.item = u.id;
        // Too few stars switch the row off but leave it in the list. At 3.5 stars a level 3 item
        // can be chosen and a level 4 item cannot, unless one of the two waivers holds.
        if (!star_waiver && !campaign_waiver && float(u.default_level) > stars) r.button.enabled = 0;
    }
    upgrade_bar.set_range(1, row_count, 1);
    update_total_price();
}

void UpgradeExteriorPanel::build_restaurant_list() {
    GroupBase* g = player_company();
    const i32 count = g ? g->firm_count() : 0;
    if (count == restaurant_row_count && (count == 0 || restaurant_rows)) return;
    free_restaurant_rows();
    if (count > 0)
        restaurant_rows =
            static_cast<UpgradeRestaurantRow*>(MEM_ALLOC_ZERO(sizeof(UpgradeRestaurantRow) * size_t(count)));
    for (i32 i = 1; i <= count; ++i) {
        UpgradeRestaurantRow& r = restaurant_rows[restaurant_row_count++];
        new (&r.button) Button2D();
        create_button_from_row(r.button, kRestaurantLine, pictures, {0, 0});
        r.firm_id = g->get_firm_id(i);
    }
    restaurant_bar.set_range(1, restaurant_row_count, 1);
}

// True when another chosen row's item replaces this one, so that the two are not both paid for. If
// rows 2 and 5 are chosen and 5's item replaces 2's, row 2 gives true and row 5 false. An n
// without a row gives false.
bool UpgradeExteriorPanel::superseded_by_choice(i32 n) const {
    const UpgradeRow* r = row(n);
    if (!r) return false;
    for (i32 k = 1; k <= row_count; ++k) {
        const FirmUpgradeItemInfo* other = rows[k - 1].state == CHOSEN ? item_of(rows[k - 1].item) : nullptr;
        if (k != n && other && other->replaced == r->item) return true;
    }
    return false;
}

void UpgradeExteriorPanel::update_total_price() {
    // The running total is cut after each price, so 10.5 and 10.5 give 20 and not 21: first 10,
    // then 20.5 cut to 20.
    total_price = 0;
    Firm* f = chosen_firm();
    Franchise* fr = f ? f->get_franchise() : nullptr;
    // Every addition keeps only the whole part.
    auto add = [this](float price) { total_price = i32(float(total_price) + price); };
    if (fr && franchise_button.down) {
        for (i32 m = fr->member_count(); m >= 1; --m) {
            const Firm* member = fr->get_firm(m);
            if (!member) continue;
            for (i32 n = 1; n <= row_count; ++n) {
                const FirmUpgradeItemInfo* u = rows[n - 1].state == CHOSEN ? item_of(rows[n - 1].item) : nullptr;
                if (!u) continue;
                const Decision d = member_decides(*member, *u);
                // A member adds the price when the item's prerequisite decides for it, or when the
                // item needs none and the member has neither it nor something that replaces it.
                // Three members without an item of 500 that needs nothing add 1500.
                if (d == Decision::COUNT || (d == Decision::NONE && !prerequisite_of(*u))) add(u->value);
            }
        }
        return;
    }
    for (i32 n = 1; n <= row_count; ++n)
        if (rows[n - 1].state == CHOSEN && !superseded_by_choice(n)) add(item_of(rows[n - 1].item)->value);
}

void UpgradeExteriorPanel::show_no_money() {
    no_money_popup.set_text(t_basic_extup_9());
    no_money_popup.show();
}

static bool has_code(const Firm& f, const char* code) {
    for (i32 k = f.upgrades.count; k >= 1; --k)
        if (const FirmUpgradeItemInfo* have = installed(f, k))
            if (std::strcmp(have->code, code) == 0) return true;
    return false;
}

// The item a franchise member gets for a row: its own size of the item
// when the table has one, else the row's.
static const FirmUpgradeItemInfo* member_item(const Firm& m, const FirmUpgradeItemInfo& u) {
    // A code names an item across its sizes, while theme and footprint pick the one for this
    // member. The search runs down from the highest id, so that one wins among several matches. A
    // member without a building record falls through to the row's item.
    const BuildingRecord* b = building_of(m);
    for (i32 id = firm_upgrade_item_res.count; id >= 1 && b; --id) {
        const FirmUpgradeItemInfo* same = item_of(id);
        if (std::strcmp(same->code, u.code) == 0 && same->firm_type == m.firm_type &&
            same->building_code1 == b->footprint_width && same->building_code2 == b->footprint_height)
            return same;
    }
    return &u;
}

// Works out what each franchise member gets, returns the number of items and leaves their price in
// franchise_cost. With buy_it it also adds and books them. buy runs it without buy_it first, to
// learn the cost.
i32 UpgradeExteriorPanel::franchise_order(bool buy_it) {
    Firm* f = chosen_firm();
    Franchise* fr = f ? f->get_franchise() : nullptr;
    GroupBase* g = player_company();
    i32 count = 0;
    float cost = 0.0f;
    for (i32 m = fr ? fr->member_count() : 0; m >= 1; --m) {
        Firm* member = fr->get_firm(m);
        if (!member) continue;
        const bool chosen = member == f;
        for (i32 n = 1; n <= row_count; ++n) {
            const UpgradeRow& r = rows[n - 1];
            // The chosen restaurant gets its chosen rows; the other members also get what it
            // already has installed, which brings them level with it. With A installed and B
            // chosen, a member with neither gets both and a member with A gets B, as far as the
            // tests below allow.
            if (r.state != CHOSEN && (chosen || r.state != INSTALLED)) continue;
            const FirmUpgradeItemInfo* u = item_of(r.item);
            if (one_storey(*member) && u->storey_kind == UPGRADE_FIRST_FLOOR) continue;
            if (chosen && superseded_by_choice(n)) continue;
            if (!chosen) {
                if (has_code(*member, u->code)) continue;
                u = member_item(*member, *u);
            }
            ++count;
            cost += u->value;
            if (!buy_it || !g) continue;
            firm_upgrade_array.add(member->id, u->id);
            // The same amount is booked three times, for the restaurant, the company and the
            // franchise, so that their balances stay in step.
            member->transfer_between_categories(kPropertyBalance, kCashBalance, u->value, false);
            g->transfer_between_categories(kPropertyBalance, kCashBalance, u->value, false);
            fr->transfer_between_categories(kPropertyBalance, kCashBalance, u->value, false);
        }
    }
    franchise_cost = cost;
    return count;
}

i32 UpgradeExteriorPanel::buy() {
    Firm* f = chosen_firm();
    if (!f) return RESTAURANT_GONE;
    GroupBase* g = player_company();
    const float cash = g ? g->get_cash() : 0.0f;
    // Recalculated so that the check and the booking below use the rows as they are now.
    update_total_price();
    if (f->get_franchise() && franchise_button.down) {
        // The whole order is checked before its first item, so that a
        // refusal leaves nothing half bought.
        franchise_order(false);
        // Cash equal to the cost is enough: 5000 pays for 5000. Without a company the answer is
        // the same as for too little cash.
        if (!g || franchise_cost > cash) {
            show_no_money();
            return NOT_ENOUGH_CASH;
        }
        return franchise_order(true);
    }
    if (!g || float(total_price) > cash) {
        show_no_money();
        return NOT_ENOUGH_CASH;
    }
    i32 bought = 0;
    for (i32 n = 1; n <= row_count; ++n) {
        // The same test as in update_total_price, so the rows bought are the rows in the total.
        // The sum is then booked once, below, not item by item.
        if (rows[n - 1].state != CHOSEN || superseded_by_choice(n)) continue;
        firm_upgrade_array.add(f->id, rows[n - 1].item);
        ++bought;
    }
    f->transfer_between_categories(kPropertyBalance, kCashBalance, float(total_price), false);
    g->transfer_between_categories(kPropertyBalance, kCashBalance, float(total_price), false);
    return bought;
}

i32 UpgradeExteriorPanel::first_visible(const VSlider2D& bar) const {
    // Keeps the first line inside the list: a value of 9 with a last value of 6 gives 6. The max
    // is applied last so that the result is at least 1, because callers index with n - 1.
    return std::max(1, std::min(bar.value, bar.last_value()));
}

// ---- input -------------------------------------------------------------------------------------------------------

bool UpgradeExteriorPanel::click_upgrade_row(i32 n) {
    UpgradeRow& r = rows[n - 1];
    selected = i16(n);
    // An installed row keeps its state and is just shown; other rows flip between offered and
    // chosen. The previews and the total are brought up to date after the flip because they depend
    // on the new state.
    if (r.state != INSTALLED) r.state = r.state == CHOSEN ? OFFERED : CHOSEN;
    if (r.state != OFFERED)
        build_item_preview();
    else
        clear_item_preview();
    build_building_preview();
    update_total_price();
    return true;
}

bool UpgradeExteriorPanel::choose_restaurant(i16 firm_id) {
    Firm* f = firm_of(firm_id);
    if (!f) return false;
    page = UPGRADE_PAGE;
    // Set before build_upgrade_list, which reads the restaurant from it. A restaurant that no
    // longer exists has already ended the method above, with the page unchanged.
    chosen_id = firm_id;
    city_view.stop_follow(false);
    if (f->city != city_view.city_index) city_view.change_city(f->city);
    city_view.focus_on_occupier(f, false, false);
    list_id = 0;
    clear_building_preview();
    selected = 0;
    franchise_button.down = 0;
    build_upgrade_list();
    build_building_preview();
    return true;
}

bool UpgradeExteriorPanel::detect(u8 skip) {
    if (skip || !visible) return false;
    for (const HelpArea& h : kHelpAreas)
        if (input_device.is_mouse_in_area(wizard_x(h.x1), wizard_y(h.y1), wizard_x(h.x2), wizard_y(h.y2)))
            help_system.set_custom_help(wizard_x(h.x1), wizard_y(h.y1), wizard_x(h.x2), wizard_y(h.y2), h.title(),
                                        h.text());
    // While the popup is up all input ends here, so that nothing behind it can be clicked.
    if (no_money_popup.is_shown()) {
        if (no_money_popup.detect()) no_money_popup.hide();
        return true;
    }
    if (click(*this, CLOSE) || click(*this, FRANCHISE)) return true;
    if (page == UPGRADE_PAGE && click(*this, CANCEL)) return true;
    if (click(*this, CONFIRM)) return true;
    if (page == UPGRADE_PAGE && click(*this, LIST)) return true;
    if (page == RESTAURANT_PAGE) {
        bool used = restaurant_bar.detect() != 0;
        // The same window as in drawing, so that a click goes to the line seen at that place. The
        // upper bound stops at the last row when the list is shorter than the page.
        const i32 first = first_visible(restaurant_bar);
        for (i32 n = first; n <= std::min<i32>(restaurant_row_count, first + kRestaurantRows - 1); ++n)
            if (panel_clicked(restaurant_rows[n - 1].button) && choose_restaurant(restaurant_rows[n - 1].firm_id))
                return true;
        return used;
    }
    bool used = upgrade_bar.detect() != 0;
    const i32 first = first_visible(upgrade_bar);
    for (i32 n = first; n <= std::min<i32>(row_count, first + kUpgradeRows - 1); ++n)
        if (panel_clicked(rows[n - 1].button)) return click_upgrade_row(n);
    // Dragging in the building's view turns it by how far the cursor is
    // from where the button went down.
    const ModelPreview& b = building_preview;
    const i32 px = input_device.left_button.press_x, py = input_device.left_button.press_y;
    // The press point has to lie inside the view, edges excluded; the cursor itself may leave it.
    if (input_device.left_held && b.view && px > b.x1 && px < b.x2 && py > b.y1 && py < b.y2) {
        CameraParams camera;
        b.view->get_camera(&camera);
        // Applied on each call, so the building goes on turning while the button is held away from
        // the press point, faster the further it is. 40 pixels to the right give -40 / 400 = -0.1
        // and so add 0.1 to the heading; the limit is met at about 1187 pixels.
        camera.heading -= std::clamp(float(px - input_device.x) / kDragScale, -kMaxDrag, kMaxDrag);
        b.view->set_camera(&camera);
        used = true;
    }
    return used;
}

// ---- drawing -----------------------------------------------------------------------------------------------------

bool UpgradeExteriorPanel::draw_bar(Slider2D* bar, i32 pass) {
    // The bar's callback is handed just the bar and the pass, so it fetches the pictures from the
    // global panel. After deinit they are null, and nothing is drawn.
    if (pass != 1 || !upgrade_exterior_panel.pictures) return false;
    return draw_wizard_slider(bar, pass, upgrade_exterior_panel.pictures);
}

void UpgradeExteriorPanel::disp_item_panel(i32 pass) {
    const UpgradeRow* r = row(selected);
    const FirmUpgradeItemInfo* u = r && r->state != OFFERED ? item_of(r->item) : nullptr;
    if (!u) {
        clear_item_preview();
        return;
    }
    if (pass == 1) {
        canvas.put_box(i16(wizard_x(450)), i16(wizard_y(85)), i16(wizard_x(614)), i16(wizard_y(249)), "ipanel",
                       pictures, 0x00FFFF00u, {}, 0.0f);
        for (i32 k = 0; k < u->default_level; ++k) put(54 + 10 * k, 235, "starall", pictures);
        put(24, 84, "iupgrade", pictures);
        put(24, 230, "irating", pictures);
        put(24, 206, "iprice", pictures);
        put(160, 234, "mainten", pictures);
    } else if (pass == 2) {
        line(24, 108, 259, 108);
    } else if (pass == 4) {
        text(font_verdana_12_bold, 54, 85, u->description, kOnPanel);
        text(font_verdana_10_bold, 54, 211, misc.format_float(u->value, 2), kOnPanel);
        text(font_verdana_10_bold, 184, 235, misc.format_number(i32(u->get_upkeep()), 2), kOnPanel);
    }
}

void UpgradeExteriorPanel::disp_upgrade_page(const Firm& f, i32 pass) {
    // A franchise member needs room on the left for the toggle and its label, so the heading of
    // the stars moves right to 143 and the stars themselves to 153, on the line below it.
    const bool in_franchise = f.get_franchise() != nullptr;
    if (pass == 4) {
        text(font_verdana_10_bold, 176, 56, f.get_name(), kBlack, 403);
        if (input_device.is_mouse_in_area(wizard_x(176), wizard_y(56), wizard_x(403), wizard_y(72)))
            help_system.set_custom_help(wizard_x(176), wizard_y(56), wizard_x(403), wizard_y(72), f.get_name(),
                                        nullptr);
    }
    close_button.disp(pass);
    disp_item_panel(pass);
    if (pass == 4) {
        if (in_franchise) {
            font_verdana_10.put_paragraph(wizard_x(23), wizard_y(391), wizard_x(123), wizard_y(417), t_basic_extup_1(),
                                          kBlack, {.modes = kTint, .scale = wizard_text_scale()});
            text(font_verdana_10, 143, 391, t_basic_extup_2(), kBlack);
        } else {
            text(font_verdana_10, 23, 391, t_basic_extup_2(), kBlack);
        }
        text(font_verdana_10, 498, 391, t_basic_extup_3(), kBlack);
        text(font_verdana_10, 498, 405, misc.format_number(total_price, 2), kOnPanel);
        char rating[96];
        std::snprintf(rating, sizeof rating, "%s %s", t_basic_extup_7(), misc.format_number(current_view_rating, 3));
        font_verdana_10.put_text_right(wizard_x(478), wizard_y(391), rating, kBlack, 0, kTint, wizard_text_scale());
        std::snprintf(rating, sizeof rating, "%s %s", t_basic_extup_8(), misc.format_number(predicted_view_rating, 3));
        font_verdana_10.put_text_right(wizard_x(478), wizard_y(405), rating, kBlack, 0, kTint, wizard_text_scale());
    }
    const i32 first = first_visible(upgrade_bar);
    for (i32 n = 1; n <= row_count; ++n) {
        UpgradeRow& r = rows[n - 1];
        const bool shown = n >= first && n < first + kUpgradeRows;
        r.button.visible = u8(shown);
        if (!shown) continue;
        const i32 y = kUpgradeRowsY + kRowHeight * (n - first);
        r.button.move(kRowX, i16(y), i16(kRowX + kRowWidth - 1), i16(y + kRowHeight - 1), 0);
        r.button.disp(pass);
        const FirmUpgradeItemInfo* u = item_of(r.item);
        if (pass == 4) {
            text(font_verdana_10, 48, y + 3, u->description, kBlack);
            text(font_verdana_10_bold, 364, y + 1, misc.format_number(i32(u->value), 2), kBlack);
        } else if (pass == 1) {
            for (i32 k = 1; k <= u->default_level; ++k) put(474 + 10 * k, y, "starall", pictures);
            // The order matters: a row switched off shows the unavailable mark even when its item
            // is installed. An offered row gets no mark.
            if (!r.button.enabled) {
                put(28, y + 4, "boxdg", pictures);
                put(24, y, "unavil", pictures);
            } else if (r.state == CHOSEN) {
                put(24, y, "check", pictures);
            } else if (r.state == INSTALLED) {
                const bool over = input_device.is_mouse_in_area(wizard_x(kRowX), wizard_y(y),
                                                                wizard_x(kRowX + kRowWidth - 1), wizard_y(y + 19));
                put(28, y + 4, r.button.down ? "boxy" : over ? "boxb" : "boxlg", pictures);
                put(24, y, "exist", pictures);
            }
        }
        if (!r.button.enabled)
            r.button.set_disabled_help_text(u->description, t_help3_exhelp_14());
        else
            r.button.set_help_text(u->description,
                                   r.state == INSTALLED ? t_help3_exhelp_13() : t_help3_exhelp_12(u->description));
    }
    if (row_count > 0 && pass == 4) {
        text(font_verdana_12_bold, 68, 262, t_basic_extup_4(), kOnPanel);
        text(font_verdana_12_bold, 379, 262, t_basic_extup_5(), kOnPanel);
        text(font_verdana_12_bold, 503, 262, t_basic_extup_6(), kOnPanel);
    }
    if (pass == 1) {
        const i32 whole = i32(stored_stars);
        const i32 x0 = in_franchise ? 153 : 128, y = in_franchise ? 405 : 391;
        for (i32 k = 0; k < whole; ++k) put(x0 + 10 * k, y, "starall", pictures);
        // 3.5 stars give three full ones and a half at x0 + 30; 3.4 give three and no half.
        if (stored_stars - float(whole) >= 0.5f) put(x0 + 10 * whole, y, "starhalf", pictures);
        if (row_count > 0) {
            put(38, 258, "iupgrade", pictures);
            put(473, 258, "irating", pictures);
            put(349, 258, "iprice", pictures);
        }
    } else if (pass == 2) {
        line(22, 255, 615, 255);
    }
    if (in_franchise) franchise_button.disp(pass);
    if (row_count > kUpgradeRows) upgrade_bar.disp(pass);
    confirm_button.disp(pass);
    list_button.disp(pass);
    cancel_button.disp(pass);
}

void UpgradeExteriorPanel::disp_restaurant_page(i32 pass) {
    close_button.disp(pass);
    if (pass == 1) {
        canvas.put_box(i16(wizard_x(24)), i16(wizard_y(96)), i16(wizard_x(603)), i16(wizard_y(115)), "barover",
                       pictures, kWhite, {}, 0.0f);
    } else if (pass == 4) {
        text(font_verdana_10_bold, 28, 99, t_basic_extup_11(), kWhite);
        centred(font_verdana_10_bold, 274, 96, 406, 114, t_basic_extup_12(), kWhite);
        centred(font_verdana_10_bold, 406, 96, 488, 114, t_basic_extup_13(), kWhite);
        centred(font_verdana_10_bold, 488, 96, 604, 114, t_basic_extup_14(), kWhite);
    }
    const i32 first = first_visible(restaurant_bar);
    for (i32 n = 1; n <= restaurant_row_count; ++n) {
        UpgradeRestaurantRow& r = restaurant_rows[n - 1];
        const bool shown = n >= first && n < first + kRestaurantRows;
        r.button.visible = u8(shown);
        if (!shown) continue;
        const i32 y = kRestaurantRowsY + kRowHeight * (n - first);
        r.button.move(kRowX, i16(y), i16(kRowX + kRowWidth - 1), i16(y + kRowHeight - 1), 0);
        const Firm* f = firm_of(r.firm_id);
        // A restaurant that has gone leaves its line empty until the list is rebuilt.
        if (!f) continue;
        r.button.disp(pass);
        if (pass == 4) {
            text(font_verdana_10, 28, y + 3, f->get_name(), kBlack);
            const City* c = city_array.get_city(f->city);
            centred(font_verdana_10, 274, y, 406, y + 19, c && c->record() ? c->record()->title : "", kBlack);
        } else if (pass == 1) {
            u8 half = 0;
            float stars = Game::rating_to_stars(float(f->overall_rating), &half);
            const i32 fixed = firm_optional_keys().fixed_stars;
            // A value from 0 to 5 replaces the rated stars on this page and drops the half;
            // another value leaves them as rated. With 4 set, a restaurant rated 2.5 shows four.
            if (fixed >= 0 && fixed <= 5) {
                stars = float(fixed);
                half = 0;
            }
            const i32 whole = i32(stars);
            for (i32 k = 0; k < whole; ++k) put(518 + 10 * k, y + 2, "starall", pictures);
            if (half) put(518 + 10 * whole, y + 2, "starhalf", pictures);
            if (f->firm_type < kThemeIcons) put(434, y, kThemeIcon[f->firm_type], pictures);
        }
    }
    if (restaurant_row_count > kRestaurantRows) restaurant_bar.disp(pass);
}

bool UpgradeExteriorPanel::disp(i32 pass) {
    if (!visible) return false;
    // Loaded at the first draw and not in open; a reopening before process has released it uses
    // the one still held.
    if (!panel_texture) panel_texture = texture_manager.load("UGEXTIN", kTextureKind, false, false);
    if (page == UPGRADE_PAGE)
        build_upgrade_list();
    else
        build_restaurant_list();
    // Taken from list_id, not chosen_id, so the page drawn belongs to the rows in hand. If that
    // restaurant has gone, nothing is drawn.
    const Firm* f = page == UPGRADE_PAGE ? firm_of(list_id) : nullptr;
    if (page == UPGRADE_PAGE && !f) return false;
    if (pass == 1) {
        canvas.put_box(i16(wizard_x(8)), i16(wizard_y(32)), i16(wizard_x(639)), i16(wizard_y(439)), "ugpanel", pictures,
                       kWhite, {}, 0.0f);
    } else if (pass == 4) {
        text(font_verdana10_bold_outline, 21, 36, t_basic_extup_10(), kWhite);
    }
    if (page == UPGRADE_PAGE)
        disp_upgrade_page(*f, pass);
    else
        disp_restaurant_page(pass);
    drawn = 1;
    return true;
}

void UpgradeExteriorPanel::process() {
    if (!visible) {
        // hide_time is 0 when no release is due. Opening does not clear it, but a shown panel does
        // not get here, and close sets it anew.
        if (hide_time && sys.last_tick_time - hide_time > kReleaseAfterMs) {
            if (panel_texture) texture_manager.release(panel_texture);
            panel_texture = nullptr;
            hide_time = 0;
        }
        return;
    }
    pulse(sys.last_tick_time);
    // The shown upgrades' models stay loaded while the views show them.
    for (i32 i = 0; i < upgrade_actor_count; ++i)
        if (FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(actor_items[i])) u->stamp_drawn();
    if (item_actor && item_preview.view) {
        CameraParams camera;
        item_preview.view->get_camera(&camera);
        // A fixed step per call, so the speed of the turn follows how often process runs. The
        // pitch is set back each time.
        camera.heading -= kItemTurn;
        camera.pitch = kPitch;
        item_preview.view->set_camera(&camera);
    }
}
