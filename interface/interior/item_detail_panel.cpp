// The item detail panel: what it shows of a placed table, light or other
// item, and the changes it makes through the floors.
#include "interface/interior/item_detail_panel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/scene_light.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_set.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/unit_constants.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_idetail.h"
#include "game/tutorial/tutorial.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGold = 0xFFF7AC48u;
constexpr i32 kPanelLeft = 8, kPanelTop = 32, kPanelRight = 247, kPanelBottom = 439;
constexpr i32 kMessageWidth = 300, kMessageHeight = 100;
constexpr i32 kTextureKind = 1;
constexpr u32 kReleaseAfterMs = 10000;
constexpr i16 kAmenityTypes[] = {43, 68, 70};
// The same number is listed in kAmenityTypes, so an item of this type can be an amenity.
// apply_light passes it over whatever the scope.
constexpr i16 kFixedLightType = 68;
constexpr i16 kKitchenCounterTypes[] = {19, 12};
constexpr i16 kSeatCountTypes[] = {21, 13};
// Sets with more members than this have two amenity cells on their table, smaller ones a single
// cell.
constexpr i32 kLargeSet = 3;
constexpr float kPi = 3.14159265f;
constexpr float kPitch = 20.0f * kPi / 180.0f;
constexpr i32 kSliderStart = 50;

// What the buttons do; each uses the click.
bool close_detail(ItemDetailPanel& p) {
    p.close();
    return true;
}

// Confirm closes the panel; a light takes its new settings first, a table
// its amenity change when the cash covers it.
bool confirm_detail(ItemDetailPanel& p) {
    switch (p.mode) {
    case ItemDetailPanel::MODE_LIGHT:
        p.apply_light();
        p.close();
        break;
    case ItemDetailPanel::MODE_TABLE:
        // False means the cash does not cover the change. The panel then stays open with its
        // message, so the player can choose something else.
        if (p.apply_amenity()) {
            // A lesson waits for a restaurant-wide change to be confirmed.
            if (tutorial.running() && p.action == ItemDetailPanel::WHOLE_RESTAURANT)
                lesson_window.note_item_detail_closed();
            p.close();
        }
        break;
    default: p.close(); break;
    }
    return true;
}

// The step is a template argument because the button table holds plain functions that receive
// nothing but the panel.
template <i32 kBy>
bool step_through_actions(ItemDetailPanel& p) {
    p.step_action(kBy);
    return true;
}

// The selection counts from 0, where 0 is the row for no amenity, and wraps at the end: with five
// rows, 4 is followed by 0.
bool next_amenity(ItemDetailPanel& p) {
    const i32 n = p.amenities.count;
    p.amenity_sel = i8(p.amenity_sel + 1 >= n ? 0 : p.amenity_sel + 1);
    return true;
}

bool previous_amenity(ItemDetailPanel& p) {
    const i32 n = p.amenities.count;
    p.amenity_sel = i8(p.amenity_sel == 0 ? n - 1 : p.amenity_sel - 1);
    return true;
}

// These values are handed to click_row as positions in kButtons, so both must keep the same order.
enum DetailButton : u8 { CLOSE, CONFIRM, PREVIOUS_ACTION, NEXT_ACTION, PREVIOUS_AMENITY, NEXT_AMENITY };
constexpr ButtonOptions kScaled = {.scale = 1};
// A row added here is created by init and released by deinit without further code. It still needs
// a value in DetailButton, a click_row call in detect and a disp call.
const PanelButtonRow<ItemDetailPanel> kButtons[] = {
    {&ItemDetailPanel::close_button, {"closU", "closD", "closO"}, 225, 33, "CloseInt", nullptr, close_detail, kScaled},
    {&ItemDetailPanel::confirm_button,
     {"yayU", "yayD", "yayO"},
     113,
     399,
     "IDConfir",
     nullptr,
     confirm_detail,
     kScaled},
    {&ItemDetailPanel::previous_action_button,
     {"ArLeUn", "ArLeSe", "ArLeH"},
     25,
     368,
     "IDPAPPLY",
     nullptr,
     step_through_actions<-1>,
     kScaled},
    {&ItemDetailPanel::next_action_button,
     {"ArRiUn", "ArRiSe", "ArRiH"},
     207,
     368,
     "IDNAPPLY",
     nullptr,
     step_through_actions<1>,
     kScaled},
    {&ItemDetailPanel::previous_amenity_button,
     {"ArLeUn", "ArLeSe", "ArLeH"},
     68,
     307,
     "IDPAMENT",
     nullptr,
     previous_amenity,
     kScaled},
    {&ItemDetailPanel::next_amenity_button,
     {"ArRiUn", "ArRiSe", "ArRiH"},
     204,
     307,
     "IDNAMENT",
     nullptr,
     next_amenity,
     kScaled},
};

// The rows of the opened action list, one under the other.
constexpr i32 kActionRowPitch = 17;
// No member is named because the four action_rows are all created from this one row, each 17 lower
// than the one before: the last starts at 385 + 51 = 436.
constexpr PanelButtonRow<ItemDetailPanel> kActionRow = {nullptr, {"listout", "listhl", "listhl"},
                                                        25,      385,
                                                        nullptr, nullptr,
                                                        nullptr, {.scale = 1, .box = 0, .width = 200, .height = 16}};

// The type alone is not enough: the item must also take exactly one cell, since amenity_cells
// hands out single cells.
bool is_amenity(const ItemInfo& info) {
    bool type = false;
    for (i16 t : kAmenityTypes) type = type || info.type == t;
    return type && info.get_width(0) == 1 && info.get_depth(0) == 1;
}

bool of_types(i16 type, const i16* types, i32 n) {
    for (i32 i = 0; i < n; ++i)
        if (types[i] == type) return true;
    return false;
}

// A press of the left button inside the virtual rectangle this tick.
bool pressed_in(i32 x1, i32 y1, i32 x2, i32 y2) {
    return input_device.click_in_area(wizard_x(x1), wizard_y(y1), wizard_x(x2), wizard_y(y2), 0) != 0;
}

// Positions are virtual here and in the two helpers below, which convert them and scale the text.
// Callers must not convert them beforehand.
void put_text(Font2D& font, i32 x, i32 y, const char* text, u32 colour) {
    font.put_text(wizard_x(x), wizard_y(y), text, colour, -1, 0, kTint, wizard_text_scale());
}

void put_right(Font2D& font, i32 right, i32 y, const char* text, u32 colour) {
    font.put_text_right(wizard_x(right), wizard_y(y), text, colour, 0, kTint, wizard_text_scale());
}

void put_centred(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour) {
    font.center_text(wizard_x(x1), wizard_y(y1), wizard_x(x2), wizard_y(y2), text, colour, 0, kTint,
                     wizard_text_scale());
}

bool draw_slider(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = item_detail_panel.pictures;
    wizard_put(s->track[0], s->track[1], "sliderbg", set, s->track[2], s->track[3]);
    // Dragging is tested before hovering, so the thumb keeps its pressed look when the mouse slips
    // off the track while held.
    const char* thumb = s->dragging ? "sliderpD"
                        : input_device.is_mouse_in_area(wizard_x(s->track[0]), wizard_y(s->track[1]),
                                                        wizard_x(s->track[2]), wizard_y(s->track[3]))
                            ? "sliderpH"
                            : "sliderpU";
    // The thumb's start is a screen position along the scaled track.
    canvas.put_bitmap(i16(s->thumb_start() - 1), i16(wizard_y(s->track[1] - 4)), thumb, set, {});
    return true;
}

bool draw_amenity_scroll(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = item_detail_panel.pictures;
    const i32 x = s->track[0], top = s->track[1], right = s->track[2], bottom = s->track[3];
    // Two fixed end pieces with the middle stretched between them. For the track from 327 to 486
    // the middle runs from 332 to 481 and the lower end piece starts at 482.
    wizard_put(x, top, "sbvtop", set);
    wizard_put(x, top + 5, "sbvcen", set, right, bottom - 5);
    wizard_put(x, bottom - 4, "sbvbot", set);
    return true;
}

}  // namespace

ItemDetailPanel::~ItemDetailPanel() { deinit(); }

bool ItemDetailPanel::init() {
    left = kPanelLeft;
    top = kPanelTop;
    right = kPanelRight;
    bottom = kPanelBottom;
    scaled = 1;
    pictures = &item_detail_panel_res;
    create_panel_buttons(*this, kButtons, pictures, {0, 0});
    close_button.shortcut = PanelHooks::kKeyEscape;
    for (i32 i = 0; i < 4; ++i) create_button_from_row(action_rows[i], kActionRow, pictures, {0, kActionRowPitch * i});
    intensity_slider.create_custom(81, 287, 162, 295, 16, draw_slider, 1, 1, 1);
    radius_slider.create_custom(81, 327, 162, 335, 16, draw_slider, 1, 1, 1);
    // The intensity slider works in percent, so light_max_intensity is used as a percentage here
    // and in open; apply_light divides by 100 again.
    intensity_slider.set_range(0, i32(unit_constants.light_max_intensity), kSliderStart);
    radius_slider.set_range(0, i32(unit_constants.light_max_radius), kSliderStart);
    intensity_slider.id = 1;
    radius_slider.id = 2;
    amenity_scroll.create_custom(209, 327, 218, 486, 3, draw_amenity_scroll, 1, 1, 1);
    // An element size of 0 marks a list not set up yet, so a repeated init leaves an existing one
    // alone.
    if (!amenities.elem_size) amenities.init(sizeof(Amenity), kListGrow, 0);
    // Four names for a light, then four for a table, each group in the order of the action values.
    // disp reads them as offset plus action: a table with action 2 shows name 4 + 2 = 6.
    const char* (*names[8])() = {t_idetail_idlight_1, t_idetail_idlight_2, t_idetail_idlight_3, t_idetail_idcommon_1,
                                 t_idetail_idtable_1, t_idetail_idtable_2, t_idetail_idtable_3, t_idetail_idcommon_1};
    for (i32 i = 0; i < 8; ++i) std::snprintf(action_names[i], kActionNameLength, "%s", names[i]());
    preview.create();
    return true;
}

// The destructor runs this too, possibly after an earlier call, so the texture pointer is nulled
// after its release and the amenities are freed only if the list was set up.
bool ItemDetailPanel::deinit() {
    preview.free();
    for (const PanelButtonRow<ItemDetailPanel>& r : kButtons) (this->*r.button).deinit();
    for (Button2D& b : action_rows) b.deinit();
    intensity_slider.deinit();
    radius_slider.deinit();
    amenity_scroll.deinit();
    if (amenities.elem_size) {
        // The entries hold the buttons and icons by pointer, so these must be released before the
        // list is cleared.
        free_amenities();
        amenities.clear(true);
    }
    drop_wizard_popup(message);
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

// The panel keeps only the id and looks the item up on each use, so every caller has to cope with
// null when the item no longer exists.
Item* ItemDetailPanel::item() const { return item_array.get(item_id); }

// The fourth action exists only for a restaurant that belongs to a franchise. Stepping, drawing
// and clicking all take their limit from here, which keeps that action out of reach elsewhere.
i32 ItemDetailPanel::action_count() const {
    const Firm* firm = city_view.current_firm();
    return firm && firm->franchise_id ? 4 : 3;
}

// Takes over the item, loads the sliders from a light, then builds the amenities and the preview.
// The panel starts with the narrowest action each time, so a wide scope chosen earlier is not
// carried over to another item.
void ItemDetailPanel::open(u8 new_mode, i16 id) {
    mode = new_mode;
    item_id = id;
    action = THIS_ONE;
    action_list_open = amenity_list_open = 0;
    Item* it = item();
    if (it) {
        if (mode == MODE_LIGHT) {
            if (ItemLight* light = it->as_light()) {
                const float max_radius = unit_constants.light_max_radius;
                const float max_intensity = unit_constants.light_max_intensity;
                radius_slider.set_value(i32(light->radius < max_radius ? light->radius : max_radius));
                // A light stores its intensity as a fraction: 0.75 becomes 75 on the slider.
                // Values above the maximum are cut to it, and confirming would then write the cut
                // value back.
                const float percent = light->intensity * 100.0f;
                intensity_slider.set_value(i32(percent < max_intensity ? percent : max_intensity));
            }
        }
        if (mode == MODE_TABLE) {
            preview.set_rect(wizard_x(24), wizard_y(72), wizard_x(223), wizard_y(223));
            // A chair opens its set's dining table, the last one of the set.
            if (it->item_class == ITEM_CLASS_CHAIR)
                if (const ItemSet* set = item_set_array.get(it->set_id))
                    for (i32 m = 1; m <= set->member_count; ++m)
                        if (Item* member = item_array.get(set->get_member(m));
                            member && member->type == ITEM_TYPE_DINING_TABLE)
                            item_id = i16(member->id);
        } else {
            preview.set_rect(wizard_x(66), wizard_y(100), wizard_x(181), wizard_y(215));
        }
    }
    // Has to follow the switch from chair to table above, because the preselected amenity is
    // searched for at the place of the item that item() now returns.
    build_amenities();
    if (interior_panel.visible) interior_panel.close();
    drop_wizard_popup(message);
    build_preview();
    visible = 1;
    drawn = 0;
}

// Only hides the panel. The texture and the amenity list stay in memory until process releases
// them, and the item id and mode are kept as well.
void ItemDetailPanel::close() {
    // Whoever closes it, the texture goes back 10 s later.
    hide_time = sys.last_tick_time;
    action_list_open = amenity_list_open = 0;
    visible = 0;
    drawn = 0;
    preview.clear();
}

void ItemDetailPanel::process() {
    // Measured while hidden too, so the first tick after opening turns the model by one tick and
    // not by the whole time it was closed. The unsigned difference stays right when the clock
    // wraps round.
    const u32 now = sys.last_tick_time, elapsed = now - last_process_time;
    last_process_time = now;
    if (!visible) {
        // A hide_time of 0 means that nothing is waiting to be released. It is set back to 0 below
        // so that the release runs once per closing.
        if (hide_time && now - hide_time > kReleaseAfterMs) {
            if (texture) texture_manager.release(texture);
            texture = nullptr;
            // The amenities' icons go back with it; an opening builds the list anew.
            free_amenities();
            hide_time = 0;
        }
        return;
    }
    preview.turn(elapsed, kPitch);
}

void ItemDetailPanel::render_preview() {
    if (visible) preview.render();
}

// ---- the amenity list -------------------------------------------------------------------------------------

void ItemDetailPanel::free_amenities() {
    // The list counts from 1. Each record owns its button and, if it has one, its icon, so both go
    // before the records are cleared.
    for (i32 i = 1; i <= amenities.count; ++i) {
        Amenity* a = static_cast<Amenity*>(amenities.get(i));
        mem_delete(a->button);
        if (a->icon) texture_manager.release(a->icon);
    }
    amenities.clear(false);
}

// An amenity's icon scaled into its frame's box.
void ItemDetailPanel::put_amenity_icon(const Amenity* a, i32 x1, i32 y1, i32 x2, i32 y2) {
    // The row for no amenity has no icon and draws nothing here.
    if (!a || !a->icon) return;
    canvas.put_texture(i16(wizard_x(x1)), i16(wizard_y(y1)), i16(wizard_x(x2)), i16(wizard_y(y2)), a->icon, {}, 1);
}

// Fills the list with a first row for no amenity, then every catalogue item that qualifies. The
// list counts from 1 but amenity_sel from 0, so selection 2 is read with get(3), and selection 0
// is the row for no amenity.
void ItemDetailPanel::build_amenities() {
    free_amenities();
    const Firm* firm = city_view.current_firm();
    auto add = [this](i16 info) {
        Button2D* b = mem_new<Button2D>();
        // The list draws the row; the button only takes its clicks.
        b->create_custom(0, 0, 0, 0, [](Button2D*, i32) { return true; }, {.scale = 1});
        TextureBase* icon = nullptr;
        if (const ItemInfo* i = info > 0 ? item_res.get_info(info) : nullptr) {
            // One character longer than the item's name field, to make room for the underscore put
            // before it.
            char name[sizeof i->name + 1];
            std::snprintf(name, sizeof name, "_%s", i->name);
            icon = texture_manager.load(name, kTextureKind, false, false);
        }
        const Amenity a{b, info, icon};
        amenities.append(&a);
    };
    add(-1);
    for (i32 n = 1; n <= item_res.info_count; ++n) {
        const ItemInfo* info = item_res.get_info(n);
        if (!info || !is_amenity(*info)) continue;
        // An item without themes is offered everywhere, one with themes only if the restaurant's
        // type is among them. With no current restaurant nothing is filtered out.
        if (info->theme_count && firm && !info->has_theme(firm->firm_type)) continue;
        add(i16(n));
    }
    // The scroll value is the list number of the topmost visible row, so it starts at 1 and not 0.
    amenity_scroll.set_range(1, amenities.count, 1);
    // The table's present amenity is preselected.
    amenity_sel = 0;
    const Item* table = item();
    Floor* floor = table ? floor_array.get(table->floor) : nullptr;
    if (mode != MODE_TABLE || !floor) return;
    // Walks from the end of the floor's list and stops at the first upper item that overlaps the
    // table. If that item is not in the amenity list, the selection stays at no amenity.
    for (i32 i = floor->all_items.count; i >= 1; --i) {
        Item* top_item = floor->get_item(i);
        if (!top_item || top_item->placement_code() != 'O' || top_item->as_seat_item()) continue;
        // Skips items that lie wholly to one side of the table; edges with equal coordinates still
        // count as overlapping.
        if (top_item->x2 < table->x1 || top_item->x1 > table->x2 || top_item->y2 < table->y1 ||
            top_item->y1 > table->y2)
            continue;
        for (i32 e = 1; e <= amenities.count; ++e)
            if (static_cast<Amenity*>(amenities.get(e))->info == top_item->info) amenity_sel = i8(e - 1);
        break;
    }
}

// Null stands for no amenity, which apply_amenity takes as an order to remove what is there.
const ItemInfo* ItemDetailPanel::chosen_amenity() const {
    const Amenity* a = amenity_sel >= 1 ? static_cast<const Amenity*>(amenities.get(amenity_sel + 1)) : nullptr;
    return a ? item_res.get_info(a->info) : nullptr;
}

void ItemDetailPanel::step_action(i32 by) {
    const i32 n = action_count();
    // Adding n keeps the sum from going negative, since % would keep the sign: stepping back from
    // 0 with three actions gives (0 - 1 + 3) % 3 = 2.
    action = i8((action + by + n) % n);
    action_list_open = 0;
}

// ---- the preview ---------------------------------------------------------------------------------------------

void ItemDetailPanel::build_preview() {
    // The old model goes first, so that a return below leaves the box empty instead of showing the
    // previous item.
    preview.reset();
    Item* it = item();
    ItemInfo* info = it ? it->get_info() : nullptr;
    if (!info) return;
    // An item that belongs to a set is shown as the whole set, laid out from the set's definition
    // and not from the placed items.
    const ItemSet* set = item_set_array.get(it->set_id);
    const SetInfo* def = set ? interior_set(set->definition) : nullptr;
    float size = 0.0f, base = 115.0f, ratio = 0.9f, target = 0.0f;
    if (def) {
        for (i32 m = 0; m < def->item_count && m < SET_ITEM_MAX; ++m) {
            const SetItem& member = def->items[m];
            ItemInfo* mi = item_res.get_info(member.item);
            if (!mi) break;
            // The member's middle in cells. In a set 3 wide, a member at x 1 and 1 wide has its
            // middle at 1.5, which the centring below turns into 0.
            const float x = float(member.x) + float(mi->get_width(member.direction)) / 2.0f;
            const float y = float(member.y) + float(mi->get_depth(member.direction)) / 2.0f;
            if (!preview.add(mi, (x - float(def->width) / 2.0f) * 16.0f, (y - float(def->depth) / 2.0f) * 16.0f, 0.0f,
                             member.direction))
                break;
            size += preview.radius_of(mi);
        }
        base = 150.0f;
        ratio = def->item_count >= 4 ? 0.85f : 0.9f;
    } else {
        // The model's centre at the origin.
        ActorDef* model = info->get_model();
        const D3DVECTOR c = model && model->model ? model->model->center : D3DVECTOR{0.0f, 0.0f, 0.0f};
        Actor* actor = preview.add(info, -c.x, -c.y, -c.z, 0);
        if (!actor) return;
        size = preview.radius_of(info);
        if (mode == MODE_TABLE) target = -20.0f;
    }
    preview.fit(size, 300.0f, base, ratio, target);
}

// ---- confirming ------------------------------------------------------------------------------------------------

i32 ItemDetailPanel::amenity_cells(const Item& table, i32 out[2][2]) {
    // Writes the cells where amenities stand and returns how many there are. A table outside any
    // set has none, so confirming never changes it.
    const ItemSet* set = item_set_array.get(table.set_id);
    if (!set) return 0;
    // One step in from the table's first corner. With x 10 to 13 and y 20 to 25 this is (11, 21).
    // A second cell is (12, 24) for directions 2 and 6, and (12, 21) for the others.
    out[0][0] = table.x1 + 1, out[0][1] = table.y1 + 1;
    if (set->member_count <= kLargeSet) return 1;
    if (table.direction == 2 || table.direction == 6)
        out[1][0] = table.x2 - 1, out[1][1] = table.y2 - 1;
    else
        out[1][0] = table.x2 - 1, out[1][1] = table.y1 + 1;
    return 2;
}

namespace {

// Calls `each` with every item of the scope's floors: this item's
// restaurant, or every restaurant of its franchise.
template <class Each>
void for_each_scope_item(Firm* firm, bool franchise, Each each) {
    // Goes through each floor's live item list by position, so `each` must not add or remove
    // items. apply_amenity therefore only notes its changes during the walk and carries them out
    // afterwards.
    auto floors_of = [&](Firm* f) {
        for (i32 s = 1; f && s <= f->floor_count(); ++s)
            if (Floor* floor = f->get_floor(s))
                for (i32 i = 1; i <= floor->all_items.count; ++i)
                    if (Item* it = floor->get_item(i)) each(*floor, *it);
    };
    // Without a franchise the walk falls back to the one restaurant; a null restaurant gives no
    // items at all.
    Franchise* group = franchise && firm ? firm->get_franchise() : nullptr;
    if (!group) {
        floors_of(firm);
        return;
    }
    for (i32 m = 1; m <= group->member_count(); ++m) floors_of(group->get_firm(m));
}

}  // namespace

// Works in three stages: gather the cells to change, check the cost, then carry the changes out.
// False is returned only for lack of cash, before anything has changed; having nothing to do
// counts as success and lets the panel close.
bool ItemDetailPanel::apply_amenity() {
    Item* table = item();
    Floor* table_floor = table ? floor_array.get(table->floor) : nullptr;
    Firm* firm = table_floor ? table_floor->get_firm() : nullptr;
    if (!table || !firm) return true;
    const ItemInfo* chosen = chosen_amenity();
    // The catalogue number comes from the list entry, because placing an item needs the number and
    // not the information record. It is 0 when amenities are being removed.
    const i16 chosen_info = chosen ? static_cast<const Amenity*>(amenities.get(amenity_sel + 1))->info : 0;
    // The tables the action reaches; the changes are gathered first so that
    // the cost can be checked before anything moves.
    Change changes[64];
    i32 count = 0;
    auto gather = [&](Floor& floor, Item& t) {
        i32 at[2][2];
        const i32 n = amenity_cells(t, at);
        for (i32 c = 0; c < n && count < 64; ++c) {
            const i32 present = floor.find_any_item_at(at[c][0], at[c][1], OVERLAP_UPPER);
            const Item* now = item_array.get(present);
            // Tableware and other upper items that are no amenity are the
            // table's own: never sold here, and no amenity goes on them.
            const ItemInfo* now_info = now ? now->get_info() : nullptr;
            if (now && (!now_info || !is_amenity(*now_info))) continue;
            // A cell that already has the chosen amenity is left alone, so it is neither sold nor
            // paid for again. Likewise an empty cell needs nothing when amenities are being
            // removed.
            if (chosen && now && now->info == chosen_info) continue;
            if (!chosen && !now) continue;
            changes[count++] = Change{i16(floor.id), i16(at[c][0]), i16(at[c][1]), present};
        }
    };
    if (action == THIS_ONE) {
        gather(*table_floor, *table);
    } else {
        // Only WHOLE_FRANCHISE leaves the restaurant. SAME_MODEL covers tables of the same model
        // within it.
        for_each_scope_item(firm, action == WHOLE_FRANCHISE, [&](Floor& floor, Item& t) {
            if (t.item_class != ITEM_CLASS_TABLE) return;
            if (action == SAME_MODEL && t.info != table->info) return;
            gather(floor, t);
        });
    }
    if (count == 0) return true;
    GroupBase* company = group_array.player();
    // A removal is not checked, since nothing is bought.
    if (chosen && company) {
        // New items at full price, less what the old ones bring. Three amenities at 20 replacing
        // two at 10, with a write-off of 0.4, cost 60 - 2 * 6 = 48. Spending the cash down to
        // exactly 0 is allowed.
        float cost = float(count) * chosen->price;
        for (i32 i = 0; i < count; ++i)
            if (const Item* now = item_array.get(changes[i].present))
                if (const ItemInfo* def = now->get_info()) cost -= (1.0f - firm_constants.write_off) * def->price;
        if (company->get_cash() - cost < 0.0f) {
            show_wizard_popup(message, kMessageWidth, kMessageHeight, 0, t_basic_extup_9());
            return false;
        }
    }
    for (i32 i = 0; i < count; ++i) {
        const Change& c = changes[i];
        Floor* floor = floor_array.get(c.floor);
        if (!floor) continue;
        // Null when the cell was empty at gathering. An old amenity that may not be moved stays
        // where it is.
        Item* now = item_array.get(c.present);
        if (now && !floor->can_move_item(now)) continue;
        if (!chosen) {
            floor->remove_item_by_id(c.present, true, true);
            continue;
        }
        if (!now) {
            if (floor->can_place_item(chosen_info, 0, c.x, c.y)) floor->add_item(chosen_info, 0, c.x, c.y, true, true);
            continue;
        }
        // The old amenity is lifted without a sale to see whether the new
        // one can stand there; when it cannot, the old one goes back as it
        // was and nothing is paid or refunded.
        const i16 old_info = now->info;
        const u8 old_direction = now->direction;
        // The model, direction and place are copied before the removal, because the item must not
        // be read once it is gone.
        const i16 old_x = now->x1, old_y = now->y1;
        floor->remove_item_by_id(c.present, false, true);
        const bool fits = floor->can_place_item(chosen_info, 0, c.x, c.y);
        // The old amenity goes back even when the new one fits, so that its sale below runs as an
        // ordinary one. It returns under a new id, and `back` has to be used from here on instead
        // of c.present.
        const i32 back = floor->add_item(old_info, old_direction, old_x, old_y, false, true);
        if (!fits) continue;
        // Sold before the new one is placed, because both need the same cell.
        floor->remove_item_by_id(back, true, true);
        floor->add_item(chosen_info, 0, c.x, c.y, true, true);
    }
    return true;
}

void ItemDetailPanel::apply_light() {
    Item* light_item = item();
    Floor* floor = light_item ? floor_array.get(light_item->floor) : nullptr;
    Firm* firm = floor ? floor->get_firm() : city_view.current_firm();
    if (!light_item) return;
    // Reverses the conversion made in open: a slider at 75 gives an intensity of 0.75.
    const float radius = float(radius_slider.value), intensity = float(intensity_slider.value) / 100.0f;
    auto change = [&](Item& it) {
        ItemLight* light = it.as_light();
        // Passes over items that are not lights, so the restaurant-wide walk can hand over
        // whatever it meets.
        if (!light || it.type == kFixedLightType) return;
        light->radius = radius;
        light->intensity = intensity;
        // The item's own values are already set, so a light without scene lights still keeps its
        // settings. Each scene light that exists gets the same values and is marked, as its fields
        // are written directly.
        for (SceneLight* s : {light->light, light->floor_light}) {
            if (!s) continue;
            s->range = radius;
            s->intensity = intensity;
            s->mark_changed();
        }
        city_view.refresh_city(CityView::kRefreshFloorMeshes);
    };
    // Without a restaurant there is nothing to walk through, so any wider action shrinks to this
    // one light.
    if (action == THIS_ONE || !firm) {
        change(*light_item);
        return;
    }
    for_each_scope_item(firm, action == WHOLE_FRANCHISE, [&](Floor&, Item& it) {
        if (action == SAME_MODEL && it.info != light_item->info) return;
        if (action == WHOLE_FRANCHISE && it.item_class != ITEM_CLASS_LIGHT) return;
        change(it);
    });
}

// An item is worth its price times upkeep_percent: 200 at 60 percent gives 120. For a table in a
// set the values of all members are added up, matching the set shown in the preview.
float ItemDetailPanel::resale_value() const {
    const Item* it = item();
    if (!it) return 0.0f;
    auto value = [](const ItemInfo* info) { return info ? info->price * float(info->upkeep_percent) / 100.0f : 0.0f; };
    if (mode != MODE_TABLE) return value(it->get_info());
    const ItemSet* set = item_set_array.get(it->set_id);
    if (!set) return value(it->get_info());
    float sum = 0.0f;
    for (i32 m = 1; m <= set->member_count; ++m)
        if (const Item* member = item_array.get(set->get_member(m))) sum += value(member->get_info());
    return sum;
}

// Null means that the item has no status line, and disp then draws none.
const char* ItemDetailPanel::status_line() const {
    const Item* it = item();
    Floor* floor = it ? floor_array.get(it->floor) : nullptr;
    const Firm* firm = floor ? floor->get_firm() : nullptr;
    if (!it || !firm) return nullptr;
    if (it->item_class == ITEM_CLASS_FOOD_LIFT) {
        // Lifts are numbered from 1 and a null ends the search. The lift is recognised by this
        // item's id among its parts; if none matches, the line shows 0 orders.
        for (i32 i = 1; const FoodLift* lift = firm->get_food_lift(i); ++i)
            for (i32 k = 1; k <= lift->item_count(); ++k)
                if (*static_cast<const i32*>(lift->items.get(k)) == it->id)
                    return t_idetail_id_21(i16(lift->count_open_orders()), food_lift_max_order);
        return t_idetail_id_21(0, food_lift_max_order);
    }
    if (of_types(it->type, kKitchenCounterTypes, 2)) {
        i32 n = 0;
        for (i32 i = 1; const FoodOrder* order = firm->get_order(i); ++i)
            if ((order->state == ORDER_COOKED || order->state == ORDER_ON_ITS_WAY) && order->validate() == 0) ++n;
        return t_idetail_id_22(i16(n));
    }
    if (of_types(it->type, kSeatCountTypes, 2)) return t_idetail_id_23(i16(firm->count_items(ITEM_CLASS_CHAIR, 0)));
    return nullptr;
}

// ---- input -----------------------------------------------------------------------------------------------------

bool ItemDetailPanel::detect(u8 skip) {
    // The checks run in order of precedence, and true means that the input has been used. Moving
    // one changes what wins where areas overlap.
    if (skip) return false;
    // Set on every call because the picture depends on the choice: for a table, selection 0 means
    // that confirming deletes the amenity.
    confirm_button.set_help_bitmap(mode == MODE_TABLE   ? (amenity_sel ? "IDConfir" : "IDDelete")
                                   : mode == MODE_LIGHT ? "IDLIGHT"
                                                        : "IDClose");
    if (preview.drag()) return true;
    // Tested before the message, so the panel can be closed while a message is showing. Everything
    // further down is blocked until the message has gone.
    if (click_row(*this, kButtons, CLOSE)) return true;
    if (message.is_shown()) {
        if (message.detect() != 0) drop_wizard_popup(message);
        return true;
    }
    if (action_list_open) {
        // The area includes the line that shows the current action as well as the rows. A click on
        // that line is not taken as outside but goes on to the toggle at the end, which closes the
        // list.
        const bool outside = input_device.click(0) && !pressed_in(25, 370, 224, 449);
        if (outside || input_device.click(1)) {
            action_list_open = 0;
            return true;
        }
        for (i32 i = 0; i < action_count(); ++i)
            if (panel_clicked(action_rows[i])) {
                action = i8(i);
                action_list_open = 0;
                return true;
            }
    }
    if (mode == MODE_OTHER) {
        click_row(*this, kButtons, CONFIRM);
        return false;
    }
    if (mode == MODE_LIGHT) {
        if (intensity_slider.detect() || radius_slider.detect()) return true;
        if (click_row(*this, kButtons, CONFIRM)) return true;
    }
    if (mode == MODE_TABLE && amenity_list_open) {
        const bool outside = input_device.click(0) && !pressed_in(66, 307, 225, 494);
        if (outside || input_device.click(1)) {
            amenity_list_open = 0;
            return true;
        }
        if (amenity_scroll.detect()) return true;
        for (i32 r = 0; r < kVisibleAmenities; ++r) {
            // Turns a visible row into a list number: scrolled to 3, row 2 is entry 5, which is
            // stored as selection 4.
            const i32 e = amenity_scroll.value + r;
            Amenity* a = e >= 1 && e <= amenities.count ? static_cast<Amenity*>(amenities.get(e)) : nullptr;
            if (a && panel_clicked(*a->button)) {
                amenity_sel = i8(e - 1);
                amenity_list_open = 0;
                return true;
            }
        }
        // An open amenity list keeps all input to itself, so the buttons it covers cannot be
        // clicked through it.
        return true;
    }
    if (mode == MODE_TABLE) {
        for (DetailButton row : {CONFIRM, NEXT_AMENITY, PREVIOUS_AMENITY})
            if (click_row(*this, kButtons, row)) return true;
        if (pressed_in(86, 307, 204, 325)) {
            // Opening one list closes the other, so the two are not open together.
            amenity_list_open = u8(!amenity_list_open);
            action_list_open = 0;
            return true;
        }
    }
    if (click_row(*this, kButtons, NEXT_ACTION) || click_row(*this, kButtons, PREVIOUS_ACTION)) return true;
    if (pressed_in(43, 368, 207, 386)) {
        action_list_open = u8(!action_list_open);
        return true;
    }
    return false;
}

// ---- drawing ---------------------------------------------------------------------------------------------------

bool ItemDetailPanel::disp(i32 pass) {
    // Runs once per drawing pass: the panel's pictures go into pass 1 and its texts into pass 4,
    // while the buttons, sliders and message are handed every pass.
    if (!visible) return false;
    hold_wizard_texture(&texture, "IDetaiIn");
    const Item* it = item();
    const ItemInfo* info = it ? it->get_info() : nullptr;
    if (pass == 1) {
        wizard_put(8, 32, "id_pane", pictures, 248, 440);
        if (mode == MODE_TABLE) {
            wizard_put(24, 72, "tm_pane", pictures, 224, 184);
            wizard_put(24, 192, "t_panel", pictures, 224, 360);
            wizard_put(25, 370, "listhl", pictures, 225, 386);
            wizard_put(32, 308, "preview", pictures);
            if (amenity_sel >= 1)
                put_amenity_icon(static_cast<const Amenity*>(amenities.get(amenity_sel + 1)), 32, 308, 63, 339);
            wizard_put(69, 307, "itembk", pictures, 221, 323);
            canvas.draw_line(i16(wizard_x(32)), i16(wizard_y(292)), i16(wizard_x(212)), i16(wizard_y(292)), kGold,
                             kGold);
        } else {
            wizard_put(24, 72, "im_pane", pictures, 224, 224);
            wizard_put(24, 232, mode == MODE_LIGHT ? "l_panel" : "i_panel", pictures, 224, 360);
            if (mode == MODE_LIGHT) wizard_put(25, 370, "listhl", pictures, 225, 386);
        }
        if (action_list_open) wizard_put(25, 378, "listbk", pictures, 225, 458);
    }
    // Rating bars: comfort and decoration.
    comfort_bar = decoration_bar = 0;
    if (info && mode != MODE_LIGHT) {
        auto bar = [](i32 rating) { return i16(rating * kBarLength / 100); };
        if (mode == MODE_OTHER) {
            comfort_bar = bar(info->comfort);
            decoration_bar = bar(info->decoration);
        } else if (const ItemSet* set = item_set_array.get(it->set_id); set && set->member_count) {
            i32 c = 0, d = 0;
            for (i32 m = 1; m <= set->member_count; ++m)
                if (const Item* member = item_array.get(set->get_member(m)))
                    if (const ItemInfo* mi = member->get_info()) c += bar(mi->comfort), d += bar(mi->decoration);
            // The chosen amenity is added before confirming, so the bars show its effect at once.
            // It does not count as a member: bars of 40, 20, 20 and 20 with an amenity of 20 give
            // 120 / 4 = 30.
            if (const ItemInfo* a = chosen_amenity()) c += bar(a->comfort), d += bar(a->decoration);
            comfort_bar = i16(c / set->member_count);
            decoration_bar = i16(d / set->member_count);
        }
    }
    if (pass == 1 && mode != MODE_LIGHT) {
        const i32 y0 = mode == MODE_TABLE ? 258 : 301;
        const i32 step = mode == MODE_TABLE ? 21 : 24;
        i32 row = 0;
        for (i16 length : {comfort_bar, decoration_bar}) {
            const i32 y = y0 + step * row;
            // A table shows both rows even when they are empty. For other items a rating of 0 is
            // left out and the next row moves up, which the captions in the text pass have to
            // match.
            if (mode == MODE_TABLE || length > 0) {
                wizard_put(32, y, "abarbk", pictures);
                if (length > 0) wizard_put(33, y + 1, "abar", pictures, 33 + length - 1, -1);
                ++row;
            }
        }
    }
    if (pass == 4) {
        put_text(font_verdana10_bold_outline, 24, 36, t_idetail_idetaiin_1(), kWhite);
        const char* name = "";
        if (mode == MODE_TABLE && it)
            if (const ItemSet* set = item_set_array.get(it->set_id))
                if (const SetInfo* def = interior_set(set->definition)) name = def->name;
        // Without a set name the item's own description serves as the title.
        if (!name[0] && info) name = info->description;
        font_verdana_12_bold.put_paragraph(wizard_x(28), wizard_y(76), wizard_x(218), wizard_y(119), name, kGold,
                                           {.modes = kTint, .scale = wizard_text_scale(), .alignment = 1});
        const i32 value_y = mode == MODE_TABLE ? 196 : 236;
        put_text(font_verdana_10_bold, 32, value_y, t_idetail_idcommon_2(), kBlack);
        put_right(font_verdana_10_bold, 212, value_y + 14, misc.format_float(resale_value(), 2), kGold);
        if (mode == MODE_TABLE) {
            put_text(font_verdana_10_bold, 32, 234, t_idetail_idcommon_3(), kBlack);
            put_text(font_verdana_10, 32, 247, t_idetail_idcommon_4(), kBlack);
            put_text(font_verdana_10, 32, 268, t_idetail_idcommon_5(), kBlack);
            put_text(font_verdana_10_bold, 32, 294, t_idetail_idtable_5(), kBlack);
            const ItemInfo* a = chosen_amenity();
            put_centred(font_verdana_10, 86, 307, 204, 325, a ? a->description : t_idetail_idtable_6(), kBlack);
            // Left out while the amenity list is open, as the list is drawn over this place.
            if (a && !amenity_list_open) {
                String price;
                price.init_with(t_idetail_idtable_4());
                price.append(" ");
                price.append(misc.format_float(a->price, 2));
                put_text(font_verdana_10, 72, 329, price.c_str(), kBlack);
            }
        } else if (mode == MODE_LIGHT) {
            put_text(font_verdana_10_bold, 98, 301, t_idetail_idlight_4(), kBlack);
            put_text(font_verdana_10_bold, 106, 341, t_idetail_idlight_5(), kBlack);
        } else {
            if (comfort_bar || decoration_bar) put_text(font_verdana_10_bold, 32, 273, t_idetail_idcommon_3(), kBlack);
            if (comfort_bar) put_text(font_verdana_10, 32, 285, t_idetail_idcommon_4(), kBlack);
            // Takes the upper caption place when there is no comfort bar, just as its bar moved up
            // by 24.
            if (decoration_bar) put_text(font_verdana_10, 32, comfort_bar ? 309 : 285, t_idetail_idcommon_5(), kBlack);
            if (const char* status = status_line())
                put_centred(font_verdana_10_bold, 22, 363, 227, 388, status, kBlack);
        }
        if (mode != MODE_OTHER && !action_list_open)
            put_centred(font_verdana_10_bold, 43, 368, 207, 386,
                        action_names[(mode == MODE_TABLE ? 4 : 0) + (action < 3 ? action : 3)], kBlack);
    }
    close_button.disp(pass);
    if (mode == MODE_LIGHT) {
        intensity_slider.disp(pass);
        radius_slider.disp(pass);
    }
    if (mode != MODE_OTHER) {
        next_action_button.disp(pass);
        previous_action_button.disp(pass);
    }
    if (mode == MODE_TABLE) {
        next_amenity_button.disp(pass);
        previous_amenity_button.disp(pass);
    }
    if (action_list_open) {
        // Goes through all four rows even when only three apply, so the fourth is hidden for a
        // restaurant outside a franchise.
        for (i32 i = 0; i < 4; ++i) {
            action_rows[i].visible = u8(i < action_count());
            action_rows[i].down = u8(i == action);
            action_rows[i].disp(pass);
            if (pass == 4 && i < action_count())
                put_centred(font_verdana_10, 25, 385 + 17 * i, 224, 400 + 17 * i,
                            action_names[(mode == MODE_TABLE ? 4 : 0) + i], kBlack);
        }
    } else {
        // With the list closed its rows are hidden and the confirm button, which lies beneath the
        // open list, is drawn again.
        for (Button2D& row : action_rows) row.visible = 0;
        confirm_button.disp(pass);
    }
    // Handed the pass last, so the message lies over the panel's other parts within each pass.
    message.disp(u8(pass));
    drawn = 1;
    return true;
}

void ItemDetailPanel::disp_amenity_list(i32 pass) {
    if (!visible || mode != MODE_TABLE || !amenity_list_open) return;
    if (pass == 1) wizard_put(69, 316, "itemlis", pictures, 221, 495);
    // Every button is hidden first and only the rows in view are shown again; otherwise an entry
    // scrolled out would stay visible at its old place.
    for (i32 e = 1; e <= amenities.count; ++e) static_cast<Amenity*>(amenities.get(e))->button->visible = 0;
    for (i32 r = 0; r < kVisibleAmenities; ++r) {
        const i32 e = amenity_scroll.value + r;
        if (e < 1 || e > amenities.count) break;
        Amenity* a = static_cast<Amenity*>(amenities.get(e));
        // Rows are 53 apart: 325, 378, 431. The button is moved to the row before it is drawn,
        // since it was created without a size of its own.
        const i32 y = 325 + 53 * r;
        a->button->visible = 1;
        a->button->move(69, i16(y), 220, i16(y + 52), 0);
        a->button->disp(pass);
        // The first row's number is -1. A row without an item record shows the text for no amenity
        // and no price.
        const ItemInfo* info = item_res.get_info(a->info);
        if (pass == 1) {
            wizard_put(72, y + 3, "preview", pictures);
            put_amenity_icon(a, 72, y + 3, 100, y + 31);
            wizard_put(69, y + 52, "bline", pictures, 220, -1);
        }
        if (pass == 4) {
            font_verdana_10.put_paragraph(wizard_x(107), wizard_y(y + 1), wizard_x(205), wizard_y(y + 40),
                                          info ? info->description : t_idetail_idtable_6(), kBlack,
                                          {.modes = kTint, .scale = wizard_text_scale(), .alignment = 1});
            if (info) put_text(font_verdana_10, 73, y + 37, misc.format_float(info->price, 2), kBlack);
        }
    }
    // The scroll bar appears only when there are more entries than rows.
    if (amenities.count > kVisibleAmenities) amenity_scroll.disp(pass);
}
