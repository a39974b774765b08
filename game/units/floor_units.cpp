// A floor's people: adding a unit of a kind onto a floor and taking one off
// (the firm counts its staff and customers by them, the staff record names
// its employer), letting every unit go when the floor goes, and the room and
// door edits' question whether a unit stands in their way. These step and
// read the people, so they live with them rather than with the floor.
#include "game/business/firm.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/place_check_util.h"
#include "game/interior/room.h"
#include "game/res/id_list.h"
#include "game/res/staff_res.h"
#include "game/state/opinion_array.h"
#include "game/state/rule_hooks.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

i16 Floor::add_unit(i32 unit_type, i32 x, i32 y, const UnitAppearance* look, i32 arg_a, i32 arg_b, i32 arg_c) {
    // While a firm is closing or closed its people wait on its layout floor.
    if (Firm* firm = get_firm(); firm && firm->open_state != FIRM_OPEN && firm->open_state != FIRM_LAST_CUSTOMERS)
        if (Floor* layout = firm->get_layout_floor(); layout && layout != this)
            return layout->add_unit(unit_type, x, y, look, arg_a, arg_b, arg_c);
    const i16 unit_id = unit_array.add_unit(i16(unit_type));
    Unit* unit = unit_array.get(unit_id);
    if (!unit) return 0;
    attach_unit(unit_id, true);
    UnitAppearance none{};
    unit->init(i16(unit_type), i16(id), i16(x), i16(y), look ? *look : none, arg_a, arg_b, arg_c);
    if (const UnitStaff* staff = unit->as_staff())
        if (StaffInfo* record = staff_res.get(staff->staff_id)) record->employer = unit_id;
    return unit_id;
}

void Floor::attach_unit(i16 unit_id, bool notify) {
    id_list_append(units, unit_id);
    if (!notify) return;
    Firm* firm = get_firm();
    const Unit* unit = unit_array.get(unit_id);
    if (!firm || !unit) return;
    firm->add_unit_id(unit_id, unit->unit_type != UNIT_CUSTOMER);
    firm->update_staff_rating();
}

void Floor::remove_unit(i32 i) {
    if (i < 1 || i > units.count) return;
    Unit* unit = get_unit(i);
    if (unit) unit->stop(true);
    // A customer's visitor no longer names the unit that goes.
    if (UnitCustomer* c = unit ? unit->as_customer() : nullptr)
        if (Visitor* v = c->get_visitor(); v && v->unit_id == i16(unit->id)) v->unit_id = 0;
    // Its opinions stay with the restaurant until the day ends.
    if (UnitCustomer* c = unit ? unit->as_customer() : nullptr) rule_hooks.release_customer(*c);
    if (UnitStaff* staff = unit ? unit->as_staff() : nullptr) {
        if (Firm* firm = get_firm()) firm->pay_staff(i16(unit->id));
        if (StaffInfo* record = staff_res.get(staff->staff_id); record && record->employer == unit->id)
            record->employer = 0;
    }
    detach_unit(i, true);
    if (unit) unit_array.del_unit(i16(unit->id));
}

void Floor::detach_unit(i32 i, bool notify) {
    if (i < 1 || i > units.count) return;
    const i16 unit_id = id_list_at(units, i);
    if (Unit* unit = unit_array.get(unit_id)) unit->delete_actors();
    units.remove(i);
    if (!notify) return;
    Firm* firm = get_firm();
    const Unit* unit = unit_array.get(unit_id);
    if (!firm || !unit) return;
    firm->remove_unit_id(unit_id, unit->unit_type != UNIT_CUSTOMER);
    firm->update_staff_rating();
}

void Floor::release_units() {
    Firm* firm = get_firm();
    for (i32 i = units.count; i >= 1; --i)
        if (Unit* unit = get_unit(i)) {
            if (firm && unit->as_staff()) firm->pay_staff(i16(unit->id));
            unit->stop(true);
            unit_array.del_unit(i16(unit->id));
        }
    units.clear(true);
}

// A unit of the floor stands in the room, or one of the items it uses or
// heads for lies in it.
bool Floor::unit_uses_room(const Room& room) const {
    for (i32 i = units.count; i >= 1; --i) {
        const Unit* unit = get_unit(i);
        if (!unit) continue;
        if (get_room_at(unit->cell_x(), unit->cell_y()) == room.id) return true;
        for (i32 item_id : unit->target_items)
            if (const Item* item = item_array.get(item_id); item && item->room == room.id) return true;
    }
    return false;
}

// Every unit standing in the room keeps its 2 x 2 cells inside the box.
bool Floor::units_fit(const Room& room, const CellBox& box) const {
    for (i32 i = units.count; i >= 1; --i) {
        const Unit* unit = get_unit(i);
        if (!unit) continue;
        const i32 cx = unit->cell_x(), cy = unit->cell_y();
        if (get_room_at(cx, cy) != room.id) continue;
        if (cx < box.x1 || cx + 1 > box.x2 || cy < box.y1 || cy + 1 > box.y2) return false;
    }
    return true;
}

bool Floor::unit_over(const CellBox& box) const {
    for (i32 i = units.count; i >= 1; --i)
        if (const Unit* unit = get_unit(i))
            if (box.overlaps(CellBox{unit->cell_x(), unit->cell_y(), unit->cell_x() + 1, unit->cell_y() + 1}))
                return true;
    return false;
}
