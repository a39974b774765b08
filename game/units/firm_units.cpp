// A firm's people step: each tick the firm steps its units (all of them
// while its interior is shown, else a quota), gives fast ticks their
// catch-up slices, sends its staff to their posts when it opens, stops its
// people when it closes and lets a leaving unit go. This steps the people,
// so it lives with them; the firm's own tick is in firm_process.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/sys.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/food_menu.h"
#include "game/business/franchise.h"
#include "game/city/game_view_hooks.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/id_list.h"
#include "game/state/opinion_array.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/units/unit_customer.h"
#include "platform/d3dx9math.h"

namespace {

// Quota processing steps about this many of all live units a tick, each
// firm its share.
constexpr float kQuotaFactor = 5.0f, kQuotaScale = 0.1f;
// The most movement time one step of a unit takes; the rest of a fast
// tick comes in catch-up slices of this size.
constexpr float kCatchUpSlice = 15.0f;
// The customer's walker leaves from the middle of its 2 x 2 footprint.
constexpr float kFootprintCentre = 16.0f;

bool stands_in_kitchen_room(const Unit& unit) {
    const Room* room = room_array.get(unit.room_id);
    return room && room->room_type == Room::kKitchen;
}

// The floor's index of the unit in its list; 0 when it is not there.
i32 floor_index(const Floor& floor, i16 unit_id) {
    for (i32 i = floor.units.count; i >= 1; --i)
        if (*static_cast<const i16*>(floor.units.get(i)) == unit_id) return i;
    return 0;
}

// A visitor named like one of the firm's staff is one of them, not a guest
// who walks away.
bool is_staff_name(const Firm& firm, const char* name) {
    if (!name || !*name) return false;
    for (i32 i = firm.unit_count(); i >= 1; --i) {
        Unit* unit = unit_array.get(firm.get_unit_id(i));
        UnitStaff* staff = unit ? unit->as_staff() : nullptr;
        const char* staff_name = staff ? staff->get_name() : nullptr;
        if (staff_name && std::strcmp(staff_name, name) == 0) return true;
    }
    return false;
}

// A crowd's records lie apart on the heap: once a city's restaurants hold
// hundreds of people they outgrow the caches, and each step would wait on
// memory for the unit's record, then its route, its floor's cells and its
// visitor, one after another. While one unit steps, the lines the next ones
// will read are asked for in stages, each reading only what the stage
// before brought in: the record's first lines and its walk (four units
// ahead); a guest's own fields, the route's ends and the floor's cells
// about the unit (three); the visitor's slot and the guest's opinion list
// (two); the visitor and the opinions the list names, which a guest weighs
// every tick for a complaint (the next unit). Nothing is written, so the
// steps are exactly those without it.

// What an array of pointers holds at id, as its array's get finds it, kept
// inline: the step looks up several of them per unit.
template <class T>
const T* pointer_at(const DynArray& pointers, i32 id) {
    const void* slot = id >= 1 && id <= pointers.count ? pointers.get(id) : nullptr;
    return slot ? *static_cast<T* const*>(slot) : nullptr;
}

const Unit* unit_at(const Firm& firm, i32 i) {
    if (i < 1 || i > firm.units.count) return nullptr;
    return pointer_at<Unit>(unit_array.units, *static_cast<const i16*>(firm.units.get(i)));
}

[[gnu::always_inline]] inline void read_ahead_record(const Unit& unit) {
    __builtin_prefetch(&unit.flags);
    __builtin_prefetch(&unit.action);
    __builtin_prefetch(&unit.held_anim_id);
    __builtin_prefetch(&unit.look);
    __builtin_prefetch(&unit.task);
    __builtin_prefetch(&unit.path);
    __builtin_prefetch(&unit.destination_count);
}

[[gnu::always_inline]] inline void read_ahead_guest_and_route(const Unit& unit) {
    if (unit.path_length > 0 && unit.path) {
        __builtin_prefetch(&unit.path[0]);
        __builtin_prefetch(&unit.path[unit.path_step]);
    }
    // The cells a walk checks: the unit's column, from the row above its
    // 2 x 2 footprint to the row below it.
    if (const Floor* floor = pointer_at<Floor>(floor_array.floors, unit.floor_id); floor && floor->cells) {
        const i32 x = unit.cell_x(), y = unit.cell_y();
        for (i32 row = y - 1; row <= y + 2; ++row)
            if (floor->in_grid(x, row)) __builtin_prefetch(floor->cell(x, row));
    }
    if (unit.unit_type != UNIT_CUSTOMER) return;
    const UnitCustomer& guest = static_cast<const UnitCustomer&>(unit);
    __builtin_prefetch(&guest.visitor_index);
    __builtin_prefetch(&guest.phase);
}

[[gnu::always_inline]] inline void read_ahead_visitor_slot(const Unit& unit) {
    if (unit.unit_type != UNIT_CUSTOMER) return;
    const UnitCustomer& guest = static_cast<const UnitCustomer&>(unit);
    const i32 visitor = guest.visitor_index;
    if (visitor >= 1 && visitor <= visitor_array.visitors.count)
        __builtin_prefetch(visitor_array.visitors.get(visitor));
    if (guest.opinions.count > 0) __builtin_prefetch(guest.opinions.get(1));
}

// A guest holds a handful of opinions at most; a longer list is asked for
// only as far as this.
constexpr i32 kOpinionsAhead = 4;

[[gnu::always_inline]] inline void read_ahead_visitor(const Unit& unit) {
    if (unit.unit_type != UNIT_CUSTOMER) return;
    const UnitCustomer& guest = static_cast<const UnitCustomer&>(unit);
    if (const Visitor* v = pointer_at<Visitor>(visitor_array.visitors, guest.visitor_index)) __builtin_prefetch(v);
    const i32 opinions = std::min(guest.opinions.count, kOpinionsAhead);
    for (i32 k = 1; k <= opinions; ++k)
        if (const Opinion* o =
                pointer_at<Opinion>(opinion_array.records, *static_cast<const i16*>(guest.opinions.get(k))))
            __builtin_prefetch(o);
}

// Before the firm's unit i steps (the list is stepped downwards). A prefetch
// counts as no effect to the compiler, which drops a call whose only work is
// prefetching: the stages above are always inlined, and noipa keeps the call
// to this one.
[[gnu::noipa]] void read_ahead(const Firm& firm, i32 i) {
    if (const Unit* unit = unit_at(firm, i - 4)) read_ahead_record(*unit);
    if (const Unit* unit = unit_at(firm, i - 3)) read_ahead_guest_and_route(*unit);
    if (const Unit* unit = unit_at(firm, i - 2)) read_ahead_visitor_slot(*unit);
    if (const Unit* unit = unit_at(firm, i - 1)) read_ahead_visitor(*unit);
}

// How a guest's visit ended, read off its record as it walks out: paid;
// not seated (with nothing on the menu for the party, or no table or
// nobody to receive it); seated with nothing ordered (nothing fitted, or
// the order was never taken); ordered and gone before the food came; or
// fed and gone before the bill came.
Firm::VisitEnd visit_end(const UnitCustomer& c) {
    if (c.paid_stamp != 0) return Firm::VISIT_PAID;
    const VisitorGroup* group = c.get_group();
    const bool nothing_fitted =
        group ? (group->group_flags & UnitCustomer::GROUP_NOTHING) != 0 : c.dish_count == 0 && c.trial_count == 0;
    if (c.seated_stamp == 0) return nothing_fitted ? Firm::VISIT_LEFT_MENU : Firm::VISIT_LEFT_TABLE;
    bool ordered = false;
    for (i32 i = 0; i < c.dish_count && !ordered; ++i) ordered = c.dishes[i].food_order != 0;
    if (!ordered) return c.order_taken_stamp != 0 ? Firm::VISIT_LEFT_MENU : Firm::VISIT_LEFT_ORDER;
    return c.eaten_stamp != 0 ? Firm::VISIT_LEFT_ORDER : Firm::VISIT_LEFT_FOOD;
}

}  // namespace

bool Firm::on_layout_floor(const Unit& unit) const { return layout_floor_id && unit.floor_id == layout_floor_id; }

void Firm::send_to_post(Unit& unit) {
    if (on_layout_floor(unit)) {
        Floor* first = get_floor(1);
        i32 x = 0, y = 0;
        i16 room = 0;
        unit.stop(true);
        if (first && first->find_spot_for_unit(unit.unit_type, &x, &y, &room)) unit.move_to_floor(i16(first->id), x, y);
    }
    if (is_kitchen_staff(unit.unit_type)) {
        if (stands_in_kitchen_room(unit)) return;
        UnitStaff* staff = unit.as_staff();
        const Room* room = room_array.get(staff ? staff->find_work_room() : 0);
        Floor* floor = room ? floor_array.get(room->floor_id) : nullptr;
        if (!floor) return;
        const i32 mx = (room->x1 + room->x2) / 2, my = (room->y1 + room->y2) / 2;
        const u8 rings = u8(std::min(std::max(room->width(), room->y2 - room->y1 + 1), 255));
        i32 x = mx, y = my;
        if (floor->find_free_cell(mx, my, &x, &y, room->id, rings, false)) unit.move_to_floor(i16(floor->id), x, y);
        return;
    }
    if (!unit.room_id) return;
    Floor* first = get_floor(1);
    i32 x = 0, y = 0;
    if (first && first->find_random_free_cell(&x, &y, -1)) unit.move_to_floor(i16(first->id), x, y);
}

void Firm::release_leaving_unit(Unit& unit) {
    const i16 unit_id = i16(unit.id);
    if (UnitChef* chef = unit.as_chef(); chef && (chef->apprentice || chef->apprentice_count)) {
        // Its master forgets a departing apprentice; a departing master lets
        // its first apprentice go. No id of a freed unit stays behind.
        auto linked = [](const UnitChef& master, i32 apprentice) {
            for (i32 k = 0; k < master.apprentice_count; ++k)
                if (master.apprentices[k] == apprentice) return true;
            return false;
        };
        for (i32 i = 1; i <= unit_array.size(); ++i) {
            UnitChef* other = unit_array.get(i) ? unit_array.get(i)->as_chef() : nullptr;
            if (!other || other == chef) continue;
            if (linked(*other, unit_id)) {
                other->remove_linked_chef(unit_id);
                break;
            }
            if (linked(*chef, other->id)) {
                chef->remove_linked_chef(i16(other->id));
                break;
            }
        }
    }
    Visitor* visitor = nullptr;
    D3DVECTOR local{unit.pos_x + kFootprintCentre, unit.pos_y + kFootprintCentre, unit.pos_z};
    if (UnitCustomer* customer = unit.as_customer()) {
        visitor = customer->get_visitor();
        count_visit_end(visit_end(*customer));
    }
    Floor* floor = unit.get_floor();
    if (const i32 at = floor ? floor_index(*floor, unit_id) : 0) {
        floor->remove_unit(at);
    } else {
        remove_unit_id(unit_id, unit.unit_type != UNIT_CUSTOMER);
        unit_array.del_unit(unit_id);
    }
    // A guest alone walks out as a group does: were it left without a unit
    // and without a walker, it would be neither inside nor at home again.
    if (!visitor || is_staff_name(*this, visitor->name)) return;
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &matrix);
    walker_array.add_group_from_firm(i32(visitor->id), id, 0, world.x, world.y, world.z, angle_z, false);
}

bool Firm::step_unit(i32 i) {
    Unit* unit = unit_array.get(get_unit_id(i));
    if (!unit) return false;
    if (unit->is_removed()) {
        release_leaving_unit(*unit);
        return true;
    }
    if ((open_state != FIRM_OPEN && open_state != FIRM_LAST_CUSTOMERS) || on_layout_floor(*unit)) return false;
    unit->process();
    if (unit->extra_step && !unit->is_removed()) {
        const i16 unit_id = i16(unit->id);
        firm_array.catch_up.append(&unit_id);
    }
    return false;
}

void Firm::process_units() {
    float budget = unit_step_time();
    // At game speed 1 a tick's movement fits one step: no catch-up.
    const bool catch_up = sys.speed > 1;
    unit_array.movement_step = 0;
    if (catch_up) {
        unit_array.movement_step = std::min(budget, kCatchUpSlice);
        budget -= unit_array.movement_step;
    }
    DynArray& noted = firm_array.catch_up;
    noted.clear(false);
    if (process_mode == FIRM_PROCESS_ALL) {
        // A released unit leaves the list; the next index down is still next.
        for (i32 i = units.count; i >= 1; --i)
            if (i <= units.count) {
                read_ahead(*this, i);
                step_unit(i);
            }
    } else if (process_mode == FIRM_PROCESS_QUOTA && units.count > 0) {
        const i32 live = std::max(unit_array.live_count(), 1);
        const i32 quota = std::clamp(i32(std::lround(float(units.count) * kQuotaFactor / float(live) / kQuotaScale)), 1,
                                     i32(units.count));
        const i32 pass = units.count;
        if (unit_cursor < 1 || unit_cursor > units.count) unit_cursor = 1;
        for (i32 n = 0; n < quota && n < pass && units.count > 0; ++n) {
            if (unit_cursor > units.count) unit_cursor = 1;
            // A released unit's place is taken by the next one.
            if (!step_unit(unit_cursor)) ++unit_cursor;
        }
        unit_quota = i16(quota);
    }
    while (catch_up && budget > 0 && noted.count > 0) {
        unit_array.movement_step = std::min(budget, kCatchUpSlice);
        for (i32 i = 1; i <= noted.count; ++i) {
            Unit* unit = unit_array.get(*static_cast<const i16*>(noted.get(i)));
            if (unit && !unit->is_removed() && unit->extra_step) unit->process();
        }
        budget -= kCatchUpSlice;
    }
    noted.clear(false);
    unit_array.movement_step = 0;
}

i32 Firm::send_staff_to_posts() {
    i32 receptionists = 0;
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit || unit->is_removed()) continue;
        if (unit->unit_type == UNIT_RECEPT) ++receptionists;
        send_to_post(*unit);
    }
    return receptionists;
}

void Firm::stop_units_for_closing() {
    Floor* layout = get_layout_floor();
    for (i32 i = units.count; i >= 1; --i) {
        Unit* unit = unit_array.get(get_unit_id(i));
        if (!unit) continue;
        game_views.forget_followed_unit(unit->id);
        unit->stop(true);
        if (UnitCustomer* customer = unit->as_customer()) {
            if (Visitor* v = customer->get_visitor()) v->script_file[0] = 0;
            unit->flags |= Unit::FLAG_REMOVED;
        } else if (layout && unit->floor_id != layout->id) {
            unit->move_to_floor(i16(layout->id), unit->cell_x(), unit->cell_y());
        }
    }
}

void Firm::add_unit_id(i16 unit_id, bool staff) {
    units.append(&unit_id);
    // The staff list follows the unit itself, not the caller's word for it.
    Unit* unit = unit_array.get(unit_id);
    if (!staff_list_stale && unit && unit->as_staff()) id_list_append(staff_list, unit_id);
    if (!staff) ++customer_count;
    if (!staff) return;
    ++history.staff_count[FINANCE_CURRENT];
    if (Franchise* fr = get_franchise()) fr->sum_staff_count();
}

void Firm::remove_unit_id(i16 unit_id, bool staff) {
    // A chef leaving takes back what the menu's dishes reserved of its stock.
    Unit* unit = unit_array.get(unit_id);
    if (FoodMenu* menu = get_food_menu(); menu && unit && unit->as_chef())
        for (i32 i = 1; i <= menu->dish_count(); ++i) menu->get_dish(i)->release_stock(unit_id);
    const i32 at = id_list_find(units, unit_id);
    if (!at) return;
    units.remove(at);
    // Both lists drop the id's last entry: the entries of one id are alike.
    if (const i32 kept = id_list_find(staff_list, unit_id)) staff_list.remove(kept);
    if (staff)
        --history.staff_count[FINANCE_CURRENT];
    else
        --customer_count;
}
