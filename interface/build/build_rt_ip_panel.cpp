/*
 * Runs the wizard step in which the player picks cuisine class, restaurant type, floors and size
 * and sees what they cost. The size_from methods take a site's dimensions and leave it to
 * apply_site_size() to decide which sizes are offered. show() builds the type list for the current
 * cuisine class, and a click on another class builds it again. detect() changes the choices,
 * disp() prices them as it draws, and stored_price carries the result on. confirm_choice() checks
 * that price against the cash before confirm() opens the naming step, which reads the choices
 * straight from this panel.
 */
#include "interface/build/build_rt_ip_panel.h"

#include <initializer_list>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/app/help_system.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/res/firm_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_basic.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/panel_layout.h"

namespace {

// Text glyphs are white: every text is tinted with its colour.
constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// The price and the upkeep stand out from their black captions in a deep
// amber, solid, since the outlined orange face smears into blots on the cream
// once the wizard is scaled to the screen and its fill barely differs from it.
constexpr u32 kAmber = 0xFF9A4A00u;
// Its glyphs start at the top of their line, where the outlined face had a
// row of edge, so the price stands three rows lower than that face did to
// clear the band above it and line up with its caption.
constexpr i32 kPriceY = 258, kUpkeepY = 281;
constexpr i32 kPanelLeft = 8, kPanelTop = 32, kPanelRight = 392, kPanelBottom = 342;
// The three slots start at 53, 153 and 253, with 12 units between them; the last ends at 341, just
// short of the next arrow at 347.
constexpr i32 kTypeX = 53, kTypeY = 128, kTypePitch = 100, kTypeSize = 88;
constexpr i32 kMessageWidth = 300, kMessageHeight = 100;

// Leaves the wizard altogether: unlike cancel_step() it also resets the plot step's selection and
// does not show that step again.
bool close_wizard(BuildRtIpPanel& p) {
    BuildRtBdPanel& bd = building_resturant_building_detail_panel;
    p.hide();
    bd.reset_selection();
    bd.clear_lists();
    return true;
}

// Back to the building's detail, unless the restaurant is rebuilt.
bool cancel_step(BuildRtIpPanel& p) {
    BuildRtBdPanel& bd = building_resturant_building_detail_panel;
    p.hide();
    if (!p.rebuild) {
        bd.clear_lists();
        bd.show();
    }
    return true;
}

// On to the name, when the company can pay; else the refusal.
bool confirm_choice(BuildRtIpPanel& p) {
    // The floor index counts from zero, so index 1 asks for the price of two floors. The call also
    // renews stored_price, so the amount tested here is the one the naming step tests again.
    if (!BuildRtIpPanel::can_pay(p.price(p.floor_index + 1, p.width, p.depth, p.firm_type))) {
        show_wizard_popup(p.message_box, kMessageWidth, kMessageHeight, 0, t_basic_extup_9());
        return true;
    }
    p.confirm();
    // The lists go but reset_selection() is not called: the commit still has to ask the plot step
    // for its selection kind and its selected plot or building.
    building_resturant_building_detail_panel.clear_lists();
    return true;
}

// The type list's arrows move its first shown type.
bool earlier_types(BuildRtIpPanel& p) {
    // Positions in the type list count from one, so the window stops at 1.
    if (p.first_type > 1) --p.first_type;
    p.update_type_buttons();
    return true;
}

bool later_types(BuildRtIpPanel& p) {
    // Stops once the last three types show. With five types the limit is 3, which shows types 3, 4
    // and 5; with three or fewer the window cannot move.
    if (p.first_type < p.type_buttons.count - 2) ++p.first_type;
    p.update_type_buttons();
    return true;
}

// The step's own buttons, on the virtual screen.
constexpr ButtonOptions kScaled = {.scale = 1};
// Each row ties a member button to its pictures, place and handler. init() and deinit() walk the
// whole table, so a new row is created and released without more code, but disp() and detect()
// name their buttons and need the addition too.
constexpr PanelButtonRow<BuildRtIpPanel> kButtons[] = {
    {&BuildRtIpPanel::close_button,
     {"ip-closU", "ip-closD", "ip-closO"},
     365,
     34,
     "IpClose",
     nullptr,
     close_wizard,
     kScaled},
    {&BuildRtIpPanel::cancel_button,
     {"ip-cancU", "ip-cancD", "ip-cancH"},
     354,
     306,
     "IpCancel",
     nullptr,
     cancel_step,
     kScaled},
    {&BuildRtIpPanel::confirm_button,
     {"ip-okU", "ip-okD", "ip-okH"},
     322,
     306,
     "IpConfir",
     nullptr,
     confirm_choice,
     kScaled},
    {&BuildRtIpPanel::back_button, {"back_u", "back_d", "back_o"}, 32, 162, nullptr, nullptr, earlier_types, kScaled},
    {&BuildRtIpPanel::next_button, {"next_u", "next_d", "next_o"}, 347, 162, nullptr, nullptr, later_types, kScaled},
};
// Indexes into kButtons for click_row(), so the order here must stay that of the table's rows.
enum ButtonRowId : size_t { CLOSE, CANCEL, CONFIRM, BACK, NEXT };

// The choices, one pressed in each group; the step reads them itself.
// Cuisine classes 1 to 6.
constexpr PanelButtonRow<BuildRtIpPanel> kCuisines[BuildRtIpPanel::kCuisineClasses] = {
    {nullptr, {"ip-usRtU", "ip-usRtD", "ip-usRtO"}, 96, 104, "ACuisine", nullptr, nullptr, kScaled},
    {nullptr, {"ip-frRtU", "ip-frRtD", "ip-frRtO"}, 32, 104, "FCuisine", nullptr, nullptr, kScaled},
    {nullptr, {"ip-itRtU", "ip-itRtD", "ip-itRtO"}, 64, 104, "ICuisine", nullptr, nullptr, kScaled},
    {nullptr, {"ip-geRtU", "ip-geRtD", "ip-geRtO"}, 128, 104, "GCuisine", nullptr, nullptr, kScaled},
    {nullptr, {"ip-cfRtU", "ip-cfRtD", "ip-cfRtO"}, 160, 104, "CCuisine", nullptr, nullptr, kScaled},
    {nullptr, {"ip-dsRtU", "ip-dsRtD", "ip-dsRtO"}, 192, 104, "DCuisine", nullptr, nullptr, kScaled},
};
// floor_index holds the position in this table, and the costs are asked for with that index plus
// one. The button member is null because make() is handed the button itself.
constexpr PanelButtonRow<BuildRtIpPanel> kFloors[2] = {
    {nullptr, {"ip-1FU", "ip-1FD", "ip-1FO"}, 144, 228, "OneFloor", nullptr, nullptr, kScaled},
    {nullptr, {"ip-2FU", "ip-2FD", "ip-2FO"}, 176, 228, "TwoFloor", nullptr, nullptr, kScaled},
};
// In SizeIndex order: 3x3, 3x2, 4x3.
constexpr PanelButtonRow<BuildRtIpPanel> kSizeButtons[BuildRtIpPanel::kSizes] = {
    {nullptr, {"ip-3x3U", "ip-3x3D", "ip-3x3O"}, 259, 221, "MSize", nullptr, nullptr, kScaled},
    {nullptr, {"ip-3x2U", "ip-3x2D", "ip-3x2O"}, 227, 221, "SSize", nullptr, nullptr, kScaled},
    {nullptr, {"ip-4X3U", "ip-4X3D", "ip-4X3O"}, 291, 221, "LSize", nullptr, nullptr, kScaled},
};
// The width and depth each size sets, in SizeIndex order.
struct SizeDimensions {
    u8 width, depth;
};
// These depths are one less than the building record's: the naming step and the commit look a
// building up with depth + 1, so the 3x2 size finds a record 3 wide and 3 deep.
constexpr SizeDimensions kSizeRows[BuildRtIpPanel::kSizes] = {{3, 3}, {3, 2}, {4, 3}};

// Makes a group's choice, pressed or not.
void make(Button2D& b, const PanelButtonRow<BuildRtIpPanel>& r, BmpRes* set, bool down) {
    create_button_from_row(b, r, set, {0, 0});
    b.down = u8(down);
}

// Takes a position from 1 to count and gives null outside it. The list stores pointers, so get()
// yields the address of a pointer, which is why the result is read through once more.
Button2D* type_button(const DynArray& list, i32 n) {
    return n >= 1 && n <= list.count ? *static_cast<Button2D**>(list.get(n)) : nullptr;
}

// Declared ahead because build_type_list() hands it to each type button as its drawing callback.
bool draw_type_button(Button2D* b, i32 pass);

}  // namespace

BuildRtIpPanel::~BuildRtIpPanel() { deinit(); }

// Sets the starting choices first, because make() presses the buttons that match them: cuisine
// class 2 presses index 1 of its group, and floor index 1 presses the two-floor button. The type
// list stays empty until show().
bool BuildRtIpPanel::init() {
    left = kPanelLeft;
    top = kPanelTop;
    right = kPanelRight;
    bottom = kPanelBottom;
    pictures = &building_resturant_independent_res;
    texture = nullptr;
    close_time = 0;
    rebuild = 0;
    rebuild_firm_id = 0;
    size_index = SIZE_3X3;
    cuisine_class = 2;
    floor_index = 1;
    width = kSizeRows[SIZE_3X3].width;
    depth = kSizeRows[SIZE_3X3].depth;
    create_panel_buttons(*this, kButtons, pictures, PanelOrigin{0, 0});
    for (i32 i = 0; i < kCuisineClasses; ++i) make(cuisine_buttons[i], kCuisines[i], pictures, i + 1 == cuisine_class);
    for (i32 i = 0; i < 2; ++i) make(floor_buttons[i], kFloors[i], pictures, i == floor_index);
    for (i32 i = 0; i < kSizes; ++i) make(size_buttons[i], kSizeButtons[i], pictures, i == size_index);
    // A set element size means that an earlier init() has already prepared the list, which is then
    // kept as it is.
    if (!type_buttons.elem_size) type_buttons.init(sizeof(Button2D*), kTypeGrow, 0);
    return true;
}

bool BuildRtIpPanel::deinit() {
    drop_wizard_popup(message_box);
    for (const PanelButtonRow<BuildRtIpPanel>& r : kButtons) (this->*r.button).deinit();
    for (Button2D& b : cuisine_buttons) b.deinit();
    for (Button2D& b : floor_buttons) b.deinit();
    for (Button2D& b : size_buttons) b.deinit();
    // The list owns the buttons but holds only their pointers, so each must be deleted before
    // clear() forgets them, or they would leak.
    for (i32 n = type_buttons.count; n >= 1; --n) mem_delete(type_button(type_buttons, n));
    type_buttons.clear(false);
    // The pointer is cleared after the release, so a second deinit(), as from the destructor, does
    // not release the texture twice.
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

// Whether this is a rebuild follows from rebuild_firm_id alone, so the caller must set or zero the
// id before calling. Cuisine class, floors and size keep their last values, while the restaurant
// type goes back to the first of the list.
void BuildRtIpPanel::show() {
    rebuild = u8(rebuild_firm_id != 0);
    build_type_list();
    visible = 1;
    drawn = 0;
}

void BuildRtIpPanel::hide() {
    drop_wizard_popup(message_box);
    // The closing time is noted for process(), which passes it with the visibility to the helper
    // that releases the texture.
    close_time = sys.last_tick_time;
    visible = 0;
    drawn = 0;
}

void BuildRtIpPanel::process() {
    release_wizard_texture(&texture, &close_time, visible);
    // The step gives way as soon as the city view has a current restaurant.
    if (visible && city_view.current_firm()) hide();
}

// build_type_list() stores the restaurant type as the button's id, so position and type can
// differ; -1 means there is no button at that position.
i32 BuildRtIpPanel::type_of_button(i32 n) const {
    const Button2D* b = type_button(type_buttons, n);
    return b ? i32(b->id) : -1;
}

// Replaces the list with the types that serve the current cuisine class and chooses the first of
// them. If types 0, 2 and 5 qualify, positions 1 to 3 carry the ids 0, 2 and 5 and firm_type
// becomes 0. When none qualifies the list is empty and firm_type keeps its old value.
void BuildRtIpPanel::build_type_list() {
    first_type = 1;
    for (i32 n = type_buttons.count; n >= 1; --n) mem_delete(type_button(type_buttons, n));
    type_buttons.clear(false);
    for (i32 t = 0; t < firm_res.available_type_count(); ++t) {
        const FirmInfo* info = firm_res.get_info(t);
        if (!info || info->find_cuisine_class(i16(cuisine_class)) == 0) continue;
        Button2D* b = mem_new<Button2D>();
        // Each button starts on the first slot; disp() moves the shown ones to their own.
        b->create_custom(kTypeX, kTypeY, kTypeX + kTypeSize, kTypeY + kTypeSize, draw_type_button,
                         {.down = u8(type_buttons.count == 0), .scale = 1});
        b->id = i16(t);  // the type the button stands for
        // The empty count marks the first match, both here and for the pressed state above, so
        // append() has to come after the two.
        if (type_buttons.count == 0) firm_type = u8(t);
        type_buttons.append(&b);
    }
    update_type_buttons();
}

// Enables the window of three that starts at first_type: with first_type 2 these are positions 2,
// 3 and 4. disp() shows, and moves into place, just the enabled buttons.
void BuildRtIpPanel::update_type_buttons() {
    for (i32 i = 1; i <= type_buttons.count; ++i)
        type_button(type_buttons, i)->enabled = u8(i >= first_type && i <= first_type + kShownTypes - 1);
}

Building* BuildRtIpPanel::site_building() const {
    const i32 id = rebuild ? rebuild_firm_id : 0;
    if (id) {
        Occupier* o = occupier_array.get_occupier(id);
        // A rebuild whose id does not lead to a building gives null; it does not fall back on the
        // plot step's selection, so no other site is priced in its place.
        return o ? o->as_building() : nullptr;
    }
    return building_resturant_building_detail_panel.selected_building();
}

// Measures the building by its record. A record 4 wide and 4 high gives width 4 and depth 3, for
// which apply_site_size() offers the three sizes and presses 4x3. Without a building or record the
// earlier size stays.
void BuildRtIpPanel::size_from_building() {
    const Building* b = site_building();
    if (!b) return;
    const BuildingRecord* r = building_res.get(b->building_record);
    if (!r) return;
    width = u8(r->footprint_width);
    depth = u8(r->footprint_height - 1);
    apply_site_size();
}

void BuildRtIpPanel::size_from_plot() {
    // Both groups are enabled before the plot is looked up, so without a selected plot each floor
    // and size stays on offer and the old width and depth remain. With a plot, apply_site_size()
    // then narrows the sizes.
    for (Button2D& b : floor_buttons) b.enabled = 1;
    for (Button2D& b : size_buttons) b.enabled = 1;
    const OccupierEmptySpace* p = building_resturant_building_detail_panel.selected_plot();
    if (!p) return;
    width = p->plot_width;
    depth = u8(p->plot_height - 1);
    apply_site_size();
}

// Measures the site that the restaurant keeps from its founding, not its present building, so one
// built small on a larger plot can be rebuilt up to the plot's size. rebuild_firm_id must be set
// before the call.
void BuildRtIpPanel::size_from_founding_site() {
    Occupier* o = occupier_array.get_occupier(rebuild_firm_id);
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return;
    width = firm->footprint_w;
    depth = u8(firm->footprint_h - 1);
    apply_site_size();
}

void BuildRtIpPanel::apply_site_size() {
    // A size is offered only where its building fits the site: one larger
    // would stand over the plot's neighbours. The largest that fits shows
    // pressed; a site too small for every size offers none, none pressed.
    bool any = false;
    for (i32 i = 0; i < kSizes; ++i) {
        // Both dimensions must fit: a site of width 3 and depth 3 takes 3x3 and 3x2 but not 4x3.
        const bool fits = kSizeRows[i].width <= width && kSizeRows[i].depth <= depth;
        size_buttons[i].enabled = u8(fits);
        any = any || fits;
    }
    // Tries the sizes from the largest down. 3x2 is also what remains when nothing fits, which is
    // why the pressed state below asks for a fit as well as the index.
    size_index = size_buttons[SIZE_4X3].enabled ? SIZE_4X3 : size_buttons[SIZE_3X3].enabled ? SIZE_3X3 : SIZE_3X2;
    for (i32 i = 0; i < kSizes; ++i) size_buttons[i].down = u8(any && i == size_index);
}

float BuildRtIpPanel::price(i32 floors, i32 w, i32 d, i32 type) {
    float result = kNoSitePrice;
    if (building_resturant_building_detail_panel.selection_kind == BuildRtBdPanel::KIND_PLOT) {
        if (const OccupierEmptySpace* p = building_resturant_building_detail_panel.selected_plot())
            result = p->land_price() + p->construction_cost(floors, w, d, type);
    } else if (const Building* b = site_building()) {
        result = b->land_price() + b->construction_cost(floors, w, d, type);
    }
    // Each call overwrites the stored price, whatever its arguments, so call this only with the
    // choices the player has made; the commit charges what the last call left here.
    stored_price = result;
    return result;
}

// Follows the same choice of site as price(), but stores nothing and gives zero, not a high
// figure, when there is no site.
float BuildRtIpPanel::maintenance(i32 floors, i32 w, i32 d, i32 type) const {
    if (building_resturant_building_detail_panel.selection_kind == BuildRtBdPanel::KIND_PLOT) {
        const OccupierEmptySpace* p = building_resturant_building_detail_panel.selected_plot();
        return p ? p->maintenance_cost(floors, w, d, type) : 0.0f;
    }
    const Building* b = site_building();
    return b ? b->maintenance_cost(floors, w, d, type) : 0.0f;
}

bool BuildRtIpPanel::can_pay(float cost) {
    const GroupBase* company = group_array.player();
    // Cash equal to the cost is enough; without a player company the answer is no.
    return company && company->get_cash() >= cost;
}

void BuildRtIpPanel::confirm() {
    hide();
    // The commit builds only in mode 1, so the mode has to be set before the naming step can be
    // confirmed. open() then copies the rebuild flag and id from this panel, which hide() leaves
    // untouched.
    building_resturant_rename_panel.mode = 1;
    building_resturant_rename_panel.open();
}

// Answers whether the input was used. The first button that was clicked ends the search, so one
// call carries out one action.
bool BuildRtIpPanel::detect(u8 skip) {
    if (skip) return false;
    // The refusal takes the step's input until its OK.
    if (message_box.is_shown()) {
        if (message_box.detect() == PopUpWin::OK) drop_wizard_popup(message_box);
        return true;
    }
    for (i32 i = 1; i <= type_buttons.count; ++i) {
        Button2D* b = type_button(type_buttons, i);
        if (!panel_clicked(*b)) continue;
        // The types work as a radio group: the clicked one is pressed and the others let go, and
        // the button's id becomes the chosen type.
        for (i32 k = 1; k <= type_buttons.count; ++k) type_button(type_buttons, k)->down = u8(k == i);
        firm_type = u8(b->id);
        return true;
    }
    for (size_t row : {CLOSE, CANCEL, CONFIRM})
        if (click_row(*this, kButtons, row)) return true;
    for (i32 i = 0; i < 2; ++i)
        if (panel_clicked(floor_buttons[i])) {
            for (i32 k = 0; k < 2; ++k) floor_buttons[k].down = u8(k == i);
            floor_index = u8(i);
            return true;
        }
    for (i32 i = 0; i < kSizes; ++i)
        if (panel_clicked(size_buttons[i])) {
            for (i32 k = 0; k < kSizes; ++k) size_buttons[k].down = u8(k == i);
            size_index = u8(i);
            // The chosen size replaces the dimensions taken from the site: the third button sets
            // width 4 and depth 3, and the next disp() prices them.
            width = kSizeRows[i].width;
            depth = kSizeRows[i].depth;
            return true;
        }
    if (click_row(*this, kButtons, BACK) || click_row(*this, kButtons, NEXT)) return true;
    // Only the cuisine classes on offer take clicks, the same ones that disp() makes visible; the
    // second bound keeps the index inside the button array.
    const i32 offered = RecipeRes::available_cuisine_classes();
    for (i32 i = 0; i < offered && i < kCuisineClasses; ++i)
        if (panel_clicked(cuisine_buttons[i])) {
            for (i32 k = 0; k < kCuisineClasses; ++k) cuisine_buttons[k].down = u8(k == i);
            cuisine_class = u8(i + 1);
            // The types depend on the class, so the list is built again, which also replaces the
            // chosen type with the first of the new list.
            build_type_list();
            return true;
        }
    return false;
}

// Draws one pass at a time: the frame pictures in pass 1 and the texts in pass 4, while the
// buttons and the message box receive each pass. A hidden step returns before it takes hold of its
// texture.
bool BuildRtIpPanel::disp(i32 pass) {
    if (!visible) return false;
    hold_wizard_texture(&texture, "BuilIpIn");
    if (pass == 1) {
        wizard_put(8, 32, "ip-ftop", pictures);
        wizard_put(8, 296, "ip-fbot", pictures);
    }
    for (i32 i = 1; i <= type_buttons.count; ++i) {
        Button2D* b = type_button(type_buttons, i);
        b->visible = b->enabled;
        if (!b->enabled) continue;
        // The slot depends on the distance from the first shown type: with first_type 2, position
        // 3 goes to 53 + 100 = 153, the middle slot.
        const i32 x = kTypeX + kTypePitch * (i - first_type);
        b->move(i16(x), kTypeY, i16(x + kTypeSize), kTypeY + kTypeSize, 0);
        b->disp(pass);
    }
    for (Button2D* b : {&back_button, &next_button, &close_button, &confirm_button, &cancel_button}) b->disp(pass);
    const i32 offered = RecipeRes::available_cuisine_classes();
    for (i32 i = 0; i < kCuisineClasses; ++i) {
        cuisine_buttons[i].visible = u8(i < offered);
        cuisine_buttons[i].disp(pass);
    }
    for (Button2D& b : floor_buttons) b.disp(pass);
    for (Button2D& b : size_buttons) b.disp(pass);
    // Computing the price stores it for the naming step and the commit.
    const float cost = price(floor_index + 1, width, depth, firm_type);
    if (pass == 4) {
        font_verdana10_bold_outline.put_text(wizard_x(19), wizard_y(36), t_basic_buildin_27(), kWhite, -1, 0, kTint,
                                             wizard_text_scale());
        font_verdana_12_bold.put_text(wizard_x(24), wizard_y(78), t_basic_buildin_6(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
        font_verdana_10_bold.put_text(wizard_x(24), wizard_y(236), t_basic_buildin_7(), kWhite, -1, 0, kTint,
                                      wizard_text_scale());
        font_verdana_10_bold.put_text(wizard_x(32), wizard_y(259), t_basic_buildin_8(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
        font_verdana_10_bold.put_text(wizard_x(32), wizard_y(282), t_basic_buildin_26(), kBlack, -1, 0, kTint,
                                      wizard_text_scale());
        const float upkeep = maintenance(floor_index + 1, width, depth, firm_type);
        font_verdana_12_bold.put_text_right(wizard_x(362), wizard_y(kUpkeepY), misc.format_number(i32(upkeep), 2),
                                            kAmber, 0, kTint, wizard_text_scale());
        font_verdana_12_bold.put_text_right(wizard_x(362), wizard_y(kPriceY), misc.format_float(cost, 2), kAmber, 0,
                                            kTint, wizard_text_scale());
        building_resturant_building_detail_panel.mark_chosen_plot();
    }
    message_box.disp(u8(pass));
    drawn = 1;
    return true;
}

namespace {

// Draws a type button in pass 1: the square, the picture named by the type's code, then a frame.
// The rectangle is in virtual units, so it is converted before it is compared with the mouse.
bool draw_type_button(Button2D* b, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = building_resturant_independent_panel.pictures;
    const FirmInfo* info = firm_res.get_info(b->id);
    const i32 x = b->draw_rect[0], y = b->draw_rect[1];
    wizard_put(x, y, "ip-sqaur", set);
    if (info) wizard_put(x + 4, y, info->code, set);
    const bool over =
        input_device.is_mouse_in_area(wizard_x(x), wizard_y(y), wizard_x(b->draw_rect[2]), wizard_y(b->draw_rect[3]));
    // The frame of the chosen type takes precedence over the one that shows the mouse is over it.
    if (b->down)
        wizard_put(x, y, "restboxH", set);
    else if (over)
        wizard_put(x, y, "restboxO", set);
    // The help area is set while drawing, from the button's current rectangle, because scrolling
    // moves the button.
    if (info)
        help_system.set_custom_help(wizard_x(x), wizard_y(y), wizard_x(b->draw_rect[2]), wizard_y(b->draw_rect[3]),
                                    info->name, "");
    return true;
}

}  // namespace
