// The firm record's life cycle, identity and id lists. A firm is created in
// place by the occupier array (construct, then init) and torn down by its
// deinit; a rebuilt firm is constructed again in the same block.
#include "game/business/firm.h"

#include <cstdio>
#include <cstring>

#include "game/business/firm_constants.h"
#include "game/business/firm_file.h"
#include "game/business/food_menu.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/state/event_registry.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/panel_hooks.h"
#include "game/res/name_tables.h"
#include "game/interior/item_stage.h"
#include "game/state/rule_hooks.h"

namespace {

// Positions run from 1 to list.count. A position outside that range, or an entry the list cannot
// give, reads as 0, which callers here take as no id.
i16 list_entry(const DynArray& list, i32 i) {
    const void* p = i >= 1 && i <= list.count ? list.get(i) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

// The 1-based position of an id, searched from the end; 0 when absent.
i32 find_entry(const DynArray& list, i16 id) {
    // Going from the end means an id listed twice is found at its higher position: in 7, 9, 7 the
    // answer for 7 is 3.
    for (i32 i = list.count; i >= 1; --i)
        if (list_entry(list, i) == id) return i;
    return 0;
}

// Holds two texts of FIRM_NAME_LEN, the space between them and the terminator: 64 * 2 + 2 = 130
// bytes. Each get_full_name call overwrites it, so a caller must copy a result it wants to keep.
char full_name_buffer[FIRM_NAME_LEN * 2 + 2];

}  // namespace

Firm::Firm() {
    // The cast limits the clearing to the plain record; the Building part and the lists are
    // objects with their own state and must not be wiped as bytes. The zeros also matter later:
    // init makes a menu only while food_menu_id is 0.
    std::memset(static_cast<FirmRecord*>(this), 0, sizeof(FirmRecord));
    init_lists();
    satisfaction_level = 1;
    unit_cursor = 1;
    process_mode = FIRM_PROCESS_QUOTA;
}

// The occupier array destroys firms without a deinit when it is emptied, so
// the firm's storeys go with it; a second deinit finds nothing left.
Firm::~Firm() { Firm::deinit(); }

// Every list stores bare i16 ids, and list_entry reads them back as such, so the element size has
// to stay the same for all. The staff list grows in the same steps as units because it holds a
// subset of them.
void Firm::init_lists() {
    floors.init(i32(sizeof(i16)), kFloorGrow, 0);
    units.init(i32(sizeof(i16)), kUnitGrow, 0);
    staff_list.init(i32(sizeof(i16)), kUnitGrow, 0);
    rooms.init(i32(sizeof(i16)), kRoomGrow, 0);
    customer_orders.init(i32(sizeof(i16)), kOrderGrow, 0);
    kitchen_orders.init(i32(sizeof(i16)), kKitchenOrderGrow, 0);
    opinions.init(i32(sizeof(i16)), kOpinionGrow, 0);
    food_lifts.init(i32(sizeof(i16)), kFoodLiftGrow, 0);
    messages.init(i32(sizeof(i16)), kMessageGrow, 0);
    perform_groups.init(i32(sizeof(i16)), kPerformGroupGrow, 0);
}

void Firm::init(i16 city_id, float x, float y, float z, float angle, i16 record, const FirmSettings& s) {
    storeys_above = s.storeys_above;
    // Has to be set before apply_layout_file and the is_ai_owned() test further down, which find
    // the company through it.
    group_id = s.group_id;
    firm_type = s.firm_type;
    founding_day = game_clock.day;
    Building::init(city_id, x, y, z, angle, record, s.storeys, s.view_rating);
    franchise_id = 0;
    build_floors();
    apply_layout_file(s.layout_file);
    place_lobby_door();
    // Asks the floors really built, not s.storeys; a single storey has nothing to connect.
    if (floors.count > 1) place_stairs();
    place_windows();
    // A menu already held is kept; a freshly constructed record has id 0 and gets a new one.
    if (!food_menu_id) food_menu_id = i16(food_menu_array.add(id, s.firm_type));
    cuisine_class = s.cuisine_class;
    second_class = s.second_class;
    set_name(s.name);

    const FirmRatingConstants& c = firm_constants;
    // The current and the next hours start out equal, so no change of hours is pending on a new
    // firm.
    open_time = next_open_time = c.default_open;
    close_time = next_close_time = c.default_close;
    last_admission_time = next_last_admission_time = c.default_last_admission;
    state_change_time = c.default_close;
    attraction = 0;
    unused_setting_a = 1;
    unused_setting_b = 1;
    choose_uniforms();
    light_open = firm_tuning_float("LIGHT", "AMBBRIGO");
    light_closed = firm_tuning_float("LIGHT", "AMBBRIGC");
    light_level = light_open;
    attraction_drift_rate = c.attraction_drift;
    close();
    // Written after close(), so the switch ends as never opened whatever closing does to it.
    open_switch = FIRM_NEVER_OPENED;
    find_door_path_node();
    created_position[0] = i32(x);
    created_position[1] = i32(y);
    created_position[2] = i32(z);
    footprint_w = u8(footprint_width());
    footprint_h = u8(footprint_height());
    map_value = 0;
    // A computer company's firm starts in the open state although its switch still says never
    // opened.
    if (is_ai_owned()) open_state = FIRM_OPEN;
    update_staff_rating();
    update_environment_rating();
    update_price_rating();
    // A franchise takes the firm once it stands; its menu is then the one
    // the franchise already serves (the last other member's).
    if (s.franchise_id) set_franchise(s.franchise_id);
    // The firm may itself be a member by now, hence the test for more than one. With three members
    // and this firm third, position 3 is passed over, the menu of member 2 is copied and the
    // search stops; a member without a menu is passed over too.
    if (const Franchise* fr = get_franchise(); fr && fr->member_count() > 1)
        for (i32 i = fr->member_count(); i >= 1; --i) {
            const Firm* member = fr->get_firm(i);
            if (member && member != this && member->get_food_menu()) {
                if (FoodMenu* menu = get_food_menu()) menu->copy_from(member->food_menu_id);
                break;
            }
        }
}

// Also run by the destructor, so it must stand being called twice: ids are zeroed and lists
// emptied as their contents go. The things the lists name are deleted first, while the ids can
// still be read, and the building's own part goes last.
void Firm::deinit() {
    rule_hooks.release_firm_script(*this);
    return_customers();
    detach_walkers(true);
    food_menu_array.del(food_menu_id);
    food_menu_id = 0;
    for (i32 i = perform_groups.count; i >= 1; --i) perform_group_array.del(get_perform_group_id(i));
    leave_franchise();
    delete_floors();
    delete_layout_floor();
    while (customer_orders.count) remove_order(customer_orders.count);
    while (kitchen_orders.count) remove_kitchen_order(kitchen_orders.count);
    customer_orders.clear(true);
    kitchen_orders.clear(true);
    // Runs from the end because remove_message takes the entry out of the list, which would shift
    // the positions still to be visited.
    for (i32 i = messages.count; i >= 1; --i) remove_message(i);
    messages.clear(true);
    opinions.clear(true);
    food_lifts.clear(true);
    perform_groups.clear(true);
    Building::deinit();
}

// True means that a layout was asked for and the firm is not computer-run; it does not tell
// whether the file array held that index. Index 0 stands for no layout.
bool Firm::apply_layout_file(i32 index) {
    if (is_ai_owned() || index == 0) return false;
    if (FirmFile* file = firm_file_array.get(index)) file->apply(*this);
    return true;
}

// ---- identity

const char* Firm::get_name_suffix() const {
    // No table gives a building a second name part: the suffix is empty.
    return "";
}

const char* Firm::get_full_name() const {
    std::snprintf(full_name_buffer, sizeof full_name_buffer, "%s %s", name, get_name_suffix());
    return full_name_buffer;
}

// A longer text is cut to FIRM_NAME_LEN characters and null gives an empty name. The table id is
// dropped because the name no longer comes from the table.
void Firm::set_name(const char* text) {
    std::snprintf(name, sizeof name, "%s", text ? text : "");
    rest_name_id = 0;
}

void Firm::set_name_from_table(i32 n) {
    if (n < 1 || n > restaurant_name_res.count) return;
    set_name(restaurant_name_res.get(n)->name);
    // Must follow set_name, which resets the id to 0.
    rest_name_id = i16(n);
}

GroupBase* Firm::get_group() const { return group_array.get(group_id); }

GroupBase* Firm::get_player_company() const {
    GroupBase* g = get_group();
    return g && g->as_group() ? g : nullptr;
}

// A firm whose company is not found counts as not computer-run.
bool Firm::is_ai_owned() const {
    GroupBase* g = get_group();
    return g && g->as_group_ai();
}

// ---- lists

i16 Firm::get_floor_id(i32 i) const { return list_entry(floors, i); }
i16 Firm::get_unit_id(i32 i) const { return list_entry(units, i); }
i16 Firm::get_room_id(i32 i) const { return list_entry(rooms, i); }
i16 Firm::get_message_id(i32 i) const { return list_entry(messages, i); }
i16 Firm::get_opinion_id(i32 i) const { return list_entry(opinions, i); }

i32 Firm::add_room_id(i16 room_id) {
    rooms.append(&room_id);
    return rooms.count;
}

// Takes a 1-based position in the list, not a room id as add_room_id does; positions outside the
// list are ignored.
void Firm::remove_room_id(i32 i) {
    if (i >= 1 && i <= rooms.count) rooms.remove(i);
}

void Firm::add_opinion_id(i16 opinion_id) { opinions.append(&opinion_id); }

// Like remove_room_id, this wants the position and not the opinion id.
void Firm::remove_opinion_id(i32 i) {
    if (i >= 1 && i <= opinions.count) opinions.remove(i);
}

// When the message array makes no message, the list, the panels and the new-message flag are left
// untouched.
i32 Firm::add_message(u16 message_kind, const char* text) {
    const i16 message_id = i16(message_array.add(message_kind, text, u16(id)));
    if (!message_id) return 0;
    messages.append(&message_id);
    panels().messages_changed();
    new_message = 1;
    return message_id;
}

i32 Firm::find_message(i16 message_id) const { return find_entry(messages, message_id); }

void Firm::remove_message(i32 i) {
    const i16 message_id = list_entry(messages, i);
    if (i < 1 || i > messages.count) return;
    // The event entry refers to the message by id, so it is taken out before the message itself is
    // removed.
    if (message_id && event_registry.active && event_registry.find(message_id, EVENT_TYPE_MESSAGE))
        event_registry.remove(message_id, EVENT_TYPE_MESSAGE);
    if (message_id) message_array.remove(message_id);
    // Done even for an entry whose id is 0, so the list always gets shorter by one and loops that
    // empty it come to an end.
    messages.remove(i);
}

// The flag makes the fee a single charge: a second call returns before anything is booked.
void Firm::buy_alcohol_licence() {
    if (alcohol_licence) return;
    alcohol_licence = 1;
    const float fee = firm_tuning_float("BEERWINE", "ALCLICEN");
    book_expense(FINANCE_LICENCES_INTEREST, fee);
}
