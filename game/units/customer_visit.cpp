// The meal visit: a customer's whole stay as one task, from deciding whether
// the party can order anything, through the reception desk, the table, each
// dish ordered, waited for and eaten, the bill, to the restroom and the way
// out. The process handler acts in the current state and gives one order
// or starts one subtask; the advance handler is called with what came of
// it and picks the next state. Staff push the visit on from outside by
// setting the task parameter to 2 before they advance it, or by moving the
// customer's food order along. A party walks the path together: the first
// member to take a shared step records it in the group's flags and the
// others follow it.
#include <initializer_list>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/city/visitor.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/opinion_array.h"
#include "game/state/rule_hooks.h"
#include "game/units/prop_ids.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/seating.h"
#include "game/res/beverage_res.h"
#include "game/res/firm_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/customer_tasks.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_server.h"

namespace {

// Weights are shares of this scale: 250 stands for 2.5 percent. A draw is compared with the scale
// less the weights, so a weight takes a band at the upper end.
constexpr i32 kChanceScale = 10000;
constexpr float kTeaAbandonMinutes = 30, kScriptReadyMinutes = 15, kSpecialReadyMinutes = 60;
// The opinions that show a prop while the customer waits for or eats a dish,
// and the one about the staff asked when the customer stands up.
constexpr i32 kPropFadeIn = 9, kPropFadeOut = -9;
// Reaction codes that eat adds to the eating order's parameter. They start at bit 12, so the base
// value can be read beside them as long as it stays below 0x1000: 20 with kLikes gives 0x2014.
constexpr i16 kAteMuch = 0x1000, kLikes = 0x2000, kSatisfied = 0x3000, kDislikes = 0x4000;
// Scores of 90 and more count as satisfied, 80 to 89 as liking and 0 to 20 as disliking. Those
// from 21 to 79 bring no reaction.
constexpr i32 kSatisfiedScore = 90, kLikesScore = 80, kDislikesScore = 20;
// FIRMUACT values (1-based) of the activities and their ranges.
constexpr i32 V_TOAST = 4, V_GESTURE = 3, V_TALK = 2, V_IMPATIENT = 5, V_ORDER21 = 9, V_ORDER22 = 12, V_ORDER20 = 6,
              V_CELEBRATE = 15;

// The cast is not checked, so the handlers may be run for customers only.
UnitCustomer& cust(Unit& u) { return static_cast<UnitCustomer&>(u); }

// A null firm counts as closed, and so does the last admission hour although the firm is still in
// its opening hours then. Steps that seat a guest or take an order ask this, so nobody starts a
// meal in that hour.
bool firm_open(const Firm* firm) { return firm && firm->in_opening_hours() && !firm->in_last_admission_hour(); }

// The customer asks the opinion rules for an opinion.
void ask_opinion(UnitCustomer& c, OpinionId id) { rule_hooks.add_customer_opinion(id, c); }

// The customer's list holds ids, counted from 1, that are looked up in opinion_array. An id that
// resolves to nothing is passed over.
bool holds_opinion(const UnitCustomer& c, i16 id) {
    for (i32 i = 1; i <= c.opinions.count; ++i) {
        const Opinion* o = opinion_array.get(*static_cast<const i16*>(c.opinions.get(i)));
        if (o && o->opinion_id == id) return true;
    }
    return false;
}

bool has_serving_staff(const Firm* firm) {
    if (!firm) return false;
    for (i32 i = 1; i <= firm->unit_count(); ++i) {
        const Unit* u = unit_array.get(firm->get_unit_id(i));
        if (u && (u->unit_type == UNIT_SERVER || u->unit_type == UNIT_CAPTAIN || u->unit_type == UNIT_RECEPT))
            return true;
    }
    return false;
}

// The found item and hand are thrown away here; prop_clean_up calls find_prop itself because it
// needs the hand.
bool holds_prop(Unit& u, i32 type) {
    i32 item;
    char hand;
    return u.find_prop(type, &item, &hand);
}

// Special customers and holders of PROP_SPECIAL_GUEST keep their props, matching the tests made
// before a prop is attached in wait_for_food and eat.
void prop_clean_up(UnitCustomer& c, i32 type) {
    i32 item;
    char hand;
    if (c.is_special() || holds_prop(c, PROP_SPECIAL_GUEST) || !c.find_prop(type, &item, &hand)) return;
    c.release_props_of_type(type, hand, kPropFadeOut, false);
}

// A customer without a group reads as 0, so any test for a group flag fails for it, and the two
// setters below do nothing. The states can therefore use group flags without asking first whether
// there is a group.
u16 group_flags(const UnitCustomer& c) {
    const VisitorGroup* g = c.get_group();
    return g ? g->group_flags : 0;
}

void set_group_flag(UnitCustomer& c, u16 flag) {
    if (VisitorGroup* g = c.get_group()) g->group_flags = u16(g->group_flags | flag);
}

void clear_group_flag(UnitCustomer& c, u16 flag) {
    if (VisitorGroup* g = c.get_group()) g->group_flags = u16(g->group_flags & ~flag);
}

// A complaint flag: the group's bit with a group, else the customer's own.
struct ComplaintFlags {
    // Levels 1 and 2 have separate bits, so that the first complaint does not keep the later,
    // stronger one from being made.
    u16 group_1, group_2;
    u8 own_1, own_2;
};
constexpr ComplaintFlags kOrderWait{UnitCustomer::GROUP_ORDER_WAIT_1, UnitCustomer::GROUP_ORDER_WAIT_2,
                                    UnitCustomer::VISIT_ORDER_WAIT_1, UnitCustomer::VISIT_ORDER_WAIT_2};
constexpr ComplaintFlags kBillWait{UnitCustomer::GROUP_BILL_WAIT_1, UnitCustomer::GROUP_BILL_WAIT_2,
                                   UnitCustomer::VISIT_BILL_WAIT_1, UnitCustomer::VISIT_BILL_WAIT_2};

// With a group only the group's bits are read, so one member's complaint keeps the others from
// making the same one.
bool has_flag(UnitCustomer& c, const ComplaintFlags& f, i32 level) {
    if (c.get_group()) return group_flags(c) & (level == 1 ? f.group_1 : f.group_2);
    return c.visit_flags & (level == 1 ? f.own_1 : f.own_2);
}

// Must pick the same store as has_flag, group or own. A bit written to the other one would not be
// found, and the complaint would be repeated.
void set_flag(UnitCustomer& c, const ComplaintFlags& f, i32 level, bool on) {
    if (c.get_group()) {
        if (on)
            set_group_flag(c, level == 1 ? f.group_1 : f.group_2);
        else
            clear_group_flag(c, level == 1 ? f.group_1 : f.group_2);
        return;
    }
    const u8 bit = level == 1 ? f.own_1 : f.own_2;
    c.visit_flags = on ? u8(c.visit_flags | bit) : u8(c.visit_flags & ~bit);
}

// True when a complaint was made.
bool complaint_check(UnitCustomer& c, float stamp, float t1, float t2, const ComplaintFlags& f) {
    // Customers of these model classes make no complaint about waiting.
    if (c.is_model_class_1_or_6()) return false;
    const float e = game_clock.minutes_since(stamp);
    i32 level = 0;
    // With t1 = 20 and t2 = 40, a wait of 25 minutes gives level 1 once and a wait of 45 gives
    // level 2 once. A wait first checked after 45 minutes goes straight to level 2, and from then
    // on level 1 is suppressed too.
    if (e >= t2 && !has_flag(c, f, 2))
        level = 2;
    else if (e >= t1 && !has_flag(c, f, 1) && !has_flag(c, f, 2))
        level = 1;
    if (!level) return false;
    // The bit is set before the order is issued, so the next check does not complain again. The
    // parameter notes the level, which lets have_meal_advance take the bit back through
    // clear_complaint when the result is 0.
    set_flag(c, f, level, true);
    c.task.param = level == 2 ? MEAL_PARAM_COMPLAINT_2 : MEAL_PARAM_COMPLAINT_1;
    c.issue_order(UnitOrder::set(ORDER_WAIT_ORDER_TOO_LONG, 0, 0, 0, i16(level == 2 ? 1 : 0)));
    return true;
}

// Takes back just the level named by the parameter. With any other parameter both bits stay as
// they are.
void clear_complaint(UnitCustomer& c, const ComplaintFlags& f) {
    if (c.task.param == MEAL_PARAM_COMPLAINT_1) set_flag(c, f, 1, false);
    if (c.task.param == MEAL_PARAM_COMPLAINT_2) set_flag(c, f, 2, false);
}

// Whether the firm employs a unit of that kind.
template <class Query>
Unit* find_staff(const Firm* firm, Query query) {
    // Yields the first match in the firm's unit order. A null firm ends the loop before its first
    // step and gives nullptr. The query is a member function such as as_recept, whose null result
    // means the unit is of another kind.
    for (i32 i = 1; firm && i <= firm->unit_count(); ++i) {
        Unit* u = unit_array.get(firm->get_unit_id(i));
        if (u && (u->*query)()) return u;
    }
    return nullptr;
}

void post(UnitCustomer& c, MessageId message) {
    if (const Firm* firm = c.get_firm()) message_res.post_to_firm(message, i16(firm->id));
}

// Each flag is cleared once its message is handed on, so that get_ready, which may run many times
// while a party waits, posts it once. Without a firm the message is dropped but the flag is
// cleared all the same.
void post_pending(UnitCustomer& c, bool food_late) {
    if (food_late && (c.message_flags & UnitCustomer::MSG_FOOD_TOO_LATE)) {
        post(c, MESSAGE_FOOD_LATE);
        c.message_flags &= u8(~UnitCustomer::MSG_FOOD_TOO_LATE);
    }
    if (c.visit_flags & UnitCustomer::VISIT_BELOW_STANDARD) {
        post(c, MESSAGE_DISHES_BELOW_STANDARD);
        c.visit_flags &= u8(~UnitCustomer::VISIT_BELOW_STANDARD);
    }
    if (c.message_flags & UnitCustomer::MSG_NOTHING_TO_ORDER) {
        post(c, MESSAGE_NOTHING_TO_ORDER);
        c.message_flags &= u8(~UnitCustomer::MSG_NOTHING_TO_ORDER);
    }
}

// The push comes first, so that the visit waits beneath the subtask with its state unchanged. The
// subtask's result then reaches have_meal_advance in that same state.
void start_subtask(Unit& u, i32 task, i16 param) {
    u.push_task(0);
    u.start_task(task, param);
}

// ---- states -----------------------------------------------------------------------------------

i32 first_dish_with(const UnitCustomer& c, i32 status) {
    for (i32 i = 1; i <= c.dish_count; ++i)
        if (c.dishes[i - 1].status == status) return i;
    return 0;
}

// Nothing more is coming: the guest has eaten and waits for its bill.
void all_eaten(UnitCustomer& c) {
    c.phase = PHASE_EATEN;
    c.eaten_stamp = game_clock.minute;
    clear_group_flag(c, UnitCustomer::GROUP_CAPTAIN);
}

// Tries out the dish choice before anybody goes in. One member who finds something is enough for
// the party, and the loop stops there; the reasons for failure are noted on the members who were
// asked in vain.
void can_party_order(UnitCustomer& c) {
    // Another member has already searched without success, so the party leaves without repeating
    // the choice.
    if (group_flags(c) & UnitCustomer::GROUP_NOTHING) {
        c.task_advance(0);
        return;
    }
    c.refresh_party();
    bool yes = false;
    for (i32 i = 1; i <= c.party_count && !yes; ++i) {
        UnitCustomer* m = c.party_member(i);
        if (!m) continue;
        // Dishes or trial dishes from an earlier call count as a yes, which avoids a second
        // choice.
        if (m->dish_count || m->trial_count) {
            yes = true;
            continue;
        }
        const i16 answer = m->choose_dishes(false);
        if (m->dish_count) {
            // The result is kept as trials and the dish list emptied again, because order_dish
            // takes a nonzero dish_count to mean that the meal was ordered already. Left in place,
            // the trial dishes would have no food orders and the real choice would be skipped. The
            // set flag and the bill amount go back for the same reason.
            for (i32 k = 0; k < UnitCustomer::kMaxDishes; ++k) m->trials[k] = m->dishes[k];
            m->trial_count = m->dish_count;
            for (DishEntry& d : m->dishes) d = DishEntry{};
            m->dish_count = 0;
            m->message_flags &= u8(~UnitCustomer::MSG_SET_KIND);
            m->bill_amount = 0;
            yes = true;
        } else if (answer == CHOICE_TOO_POOR) {
            m->visit_flags |= UnitCustomer::VISIT_BELOW_STANDARD;
        } else if (answer == CHOICE_NOTHING_FITS) {
            m->message_flags |= UnitCustomer::MSG_NOTHING_TO_ORDER;
        }
    }
    if (yes) {
        // The state stays MEAL_CAN_ORDER while the customer enters, so the result of entering
        // decides between the reception and leaving.
        start_subtask(c, UNIT_CUSTOMER_TASK_ENTER, 0);
        return;
    }
    set_group_flag(c, UnitCustomer::GROUP_NOTHING);
    c.task_advance(0);
}

// Has three ways out: result 1 walks to a desk, result 0 goes on to look for a table, and result 0
// with GROUP_LEAVES, or with MEAL_PARAM_MOVED for a lone customer, leaves the firm.
void reception(UnitCustomer& c) {
    // A MEAL_PARAM_MOVED left over from an earlier step would make have_meal_advance send a lone
    // customer away.
    c.task.param = MEAL_PARAM_NONE;
    i32& desk = c.target_items[UnitCustomer::kDeskItem];
    const bool grouped = c.get_group() != nullptr;
    // One member deals with the desk for the party. The others skip it and go on to the table.
    if (group_flags(c) & (UnitCustomer::GROUP_DESK | UnitCustomer::GROUP_RECEPTION_DONE)) {
        desk = 0;
        c.task_advance(0);
        return;
    }
    Firm* firm = c.get_firm();
    if (!find_staff(firm, &Unit::as_recept)) {
        if (!c.is_special()) {
            if (grouped) {
                // The draw is made once per party: GROUP_RECEPTION_DONE, set right after it, turns
                // the later members away before they get here. GROUP_LEAVES then takes them out as
                // well.
                if (misc.random(2) == 0) set_group_flag(c, UnitCustomer::GROUP_LEAVES);
                set_group_flag(c, UnitCustomer::GROUP_RECEPTION_DONE);
            } else if (misc.random(2) == 0) {
                c.task.param = MEAL_PARAM_MOVED;
            }
        }
        desk = 0;
        c.task_advance(0);
        return;
    }
    // Two parallel lists in scratch arrays shared through unit_array: entry n of slots is the free
    // slot at entry n of desks. They are cleared first because an earlier user may have left
    // entries in them.
    DynArray& desks = unit_array.scratch_a;
    DynArray& slots = unit_array.scratch_b;
    desks.clear(false);
    slots.clear(false);
    i32 all_desks = 0;
    for (i32 f = 1; firm && f <= firm->floor_count(); ++f) {
        const Floor* floor = firm->get_floor(f);
        for (i32 i = 1; floor && i <= floor->all_items.count; ++i) {
            Item* item = floor->get_item(i);
            ItemRecept* recept = item ? item->as_recept() : nullptr;
            if (!recept) continue;
            // Counts desks with no free slot too. If all desks are taken the party goes on to the
            // tables, whereas a firm with no desk at all may lose it on a draw.
            ++all_desks;
            const i32 slot = recept->pick_free_slot();
            if (slot < 0) continue;
            desks.append(&recept->id);
            slots.append(&slot);
        }
    }
    for (OpinionId opinion :
         {OPINION_NO_WOMENS_RESTROOM, OPINION_FEW_STARTERS, OPINION_FEW_MAIN_COURSES, OPINION_DISH_SAT_WAITING})
        ask_opinion(c, opinion);
    if (!desks.count) {
        if (!c.is_special()) {
            if (grouped) {
                set_group_flag(c, UnitCustomer::GROUP_RECEPTION_DONE);
                if (!all_desks && misc.random(2) == 0) set_group_flag(c, UnitCustomer::GROUP_LEAVES);
            } else if (!all_desks && misc.random(2) == 0) {
                c.task.param = MEAL_PARAM_MOVED;
            }
        }
        desk = 0;
        c.task_advance(0);
        return;
    }
    set_group_flag(c, UnitCustomer::GROUP_DESK);
    // One number indexes both lists, which keeps the slot with its desk. Both values have to be
    // read before the lists are cleared.
    const i32 pick = misc.random_range(1, desks.count);
    desk = *static_cast<i32*>(desks.get(pick));
    const i32 slot = *static_cast<i32*>(slots.get(pick));
    desks.clear(false);
    slots.clear(false);
    // The slot is claimed before the walk, so that to_desk can look it up by the customer's id and
    // release_desk can give it back.
    customer_item_use(c, desk, true, slot);
    c.task_advance(1);
}

// Can run twice for one desk. From another floor it first starts the floor change, and
// have_meal_advance keeps the state on MEAL_PARAM_MOVED; the next call finds the customer on the
// desk's floor and orders the walk.
void to_desk(UnitCustomer& c) {
    const Item* desk = item_array.get(c.target_items[UnitCustomer::kDeskItem]);
    const Floor* floor = desk ? floor_array.get(desk->floor) : nullptr;
    if (!floor) {
        c.task_advance(0);
        return;
    }
    if (desk->floor == c.floor_id) {
        // Any value but MEAL_PARAM_MOVED would do: it tells have_meal_advance that success now
        // means standing at the desk, not just having changed floors.
        c.task.param = MEAL_PARAM_STAFF_DONE;
        ItemPlacement p;
        floor->get_item_placement(desk->id, &p);
        i32 x, y, dir;
        const i32 slot = const_cast<Item*>(desk)->find_user_slot(c.id);
        // A customer not found among the desk's users is sent to slot 0's position. With no usable
        // position the result is 0, which releases the desk and moves on to the table search.
        if (!p.find_use_position(1, &x, &y, &dir, ORDER_MOVE, c.id, slot < 0 ? 0 : slot)) {
            c.task_advance(0);
            return;
        }
        c.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
        return;
    }
    c.task.param = MEAL_PARAM_MOVED;
    start_subtask(c, UNIT_CUSTOMER_TASK_GO_FLOOR, floor->level);
}

// The first member to arrive finds a table and assigns chairs to the whole party. The others find
// their seat already set and only walk there.
void find_table(UnitCustomer& c) {
    Firm* firm = c.get_firm();
    if ((group_flags(c) & UnitCustomer::GROUP_NO_TABLE) || !firm_open(firm)) {
        c.task_advance(0);
        return;
    }
    if (!item_array.get(c.target_items[UnitCustomer::kSeatItem])) {
        ItemPlacement table;
        table.clear();
        // Runs parallel to the party: chairs[i - 1] belongs to party_member(i), and an entry that
        // resolves to no dining chair leaves that member without a seat.
        i16 chairs[UnitCustomer::kMaxParty] = {};
        const i32 table_id = c.find_party_table(&table, chairs);
        if (!table_id) {
            post(c, MESSAGE_NO_FREE_TABLE);
            // Makes the rest of the party give up too: this state and MEAL_GREETED both test the
            // flag.
            set_group_flag(c, UnitCustomer::GROUP_NO_TABLE);
            c.task_advance(0);
            return;
        }
        set_group_flag(c, UnitCustomer::GROUP_TABLE);
        for (i32 i = 1; i <= c.party_count; ++i) {
            UnitCustomer* m = c.party_member(i);
            Item* item = item_array.get(chairs[i - 1]);
            ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
            if (!m || !chair) continue;
            // Chair and customer point at each other, and the customer is entered as a user of
            // both chair and table. release_seat has to undo all of these together.
            m->target_items[UnitCustomer::kSeatItem] = chair->id;
            chair->customer = i16(m->id);
            customer_item_use(*m, chair->id, true, -1);
            customer_item_use(*m, table_id, true, -1);
        }
        // Counts the whole party at once. It stands inside the block so that members whose seat is
        // already set do not count it again.
        firm->count_seated_customers(c.party_count);
    }
    const Item* seat = item_array.get(c.target_items[UnitCustomer::kSeatItem]);
    const Floor* floor = seat ? floor_array.get(seat->floor) : nullptr;
    start_subtask(c, UNIT_CUSTOMER_TASK_GO_FLOOR, floor ? floor->level : 0);
}

// Only a lost seat or a refused order is reported at once. Otherwise the result follows when the
// sitting order ends, and seated_stamp is set then.
void sit(UnitCustomer& c) {
    const Item* seat = item_array.get(c.target_items[UnitCustomer::kSeatItem]);
    ItemPlacement p;
    p.clear();
    if (seat) get_item_placement(seat->id, &p);
    if (!seat || c.sit_on_seat(p, 0) == ORDER_REFUSED) c.task_advance(0);
}

// Waits for staff to take the order. A complaint uses up the call; otherwise the guest either
// follows a member who has ordered or fills the time with one of the first five activities.
void wait_to_order(UnitCustomer& c) {
    if (complaint_check(c, c.seated_stamp, unit_constants.wait_order_limit_1, unit_constants.wait_order_limit_2,
                        kOrderWait))
        return;
    if (c.phase_overrun(2) < 2 && firm_open(c.get_firm())) {
        if (group_flags(c) & UnitCustomer::GROUP_ORDERED) {
            c.task.param = MEAL_PARAM_GROUP_DID;
            c.task_advance(1);
        } else {
            c.choose_activity(5);
        }
        return;
    }
    // Reached when the wait has overrun to level 2 or the firm no longer admits guests. The
    // parameter matters, since a 0 without it would only take back a complaint and go on waiting.
    c.task.param = MEAL_PARAM_GIVE_UP;
    c.task_advance(0);
}

// Runs once for each dish to be eaten, not once for the meal. The first visit chooses and orders
// everything; later ones, coming back from MEAL_EAT, advance the remaining orders and pick the
// next dish.
void order_dish(UnitCustomer& c) {
    if (!c.dish_count) {
        if (!firm_open(c.get_firm())) {
            c.task_advance(0);
            return;
        }
        // Set before the choice, so members in wait_to_order start ordering whether or not this
        // one finds a dish.
        set_group_flag(c, UnitCustomer::GROUP_ORDERED);
        const i16 answer = c.choose_dishes(true);
        for (OpinionId opinion :
             {OPINION_WAITER_UNSKILLED, OPINION_NO_GREETER, OPINION_STAFF_WELL_TRAINED, OPINION_SLOW_TO_TAKE_ORDER})
            ask_opinion(c, opinion);
        if (!c.dish_count) {
            if (answer == CHOICE_TOO_POOR) c.visit_flags |= UnitCustomer::VISIT_BELOW_STANDARD;
            if (answer == CHOICE_NOTHING_FITS) c.message_flags |= UnitCustomer::MSG_NOTHING_TO_ORDER;
            c.task_advance(0);
            return;
        }
        bool beverage_seen = false;
        for (i32 i = 1; i <= c.dish_count; ++i) {
            // The first beverage is placed at 1, alongside the first dish, and everything else at
            // its list position. Soup, main dish, wine and a second drink get 1, 2, 1 and 4.
            const bool first_beverage = c.dishes[i - 1].is_beverage() && !beverage_seen;
            beverage_seen |= c.dishes[i - 1].is_beverage();
            c.place_dish_order(i, first_beverage ? 1 : i);
        }
    } else {
        // One dish is done, so each order still ahead moves up a place: 3 becomes 2. A course does
        // not go below 0.
        for (i32 i = 1; i <= c.dish_count; ++i)
            if (FoodOrder* o = c.get_dish_food_order(i); o && o->course > 0) --o->course;
    }
    const i32 k = c.find_dish_by_status(DishEntry::CHOSEN);
    if (!k) {
        // A guest that has eaten something asks for its bill even when its
        // later courses were dropped (gone from the menu, cancelled by the
        // kitchen, the firm closing): leaving from here would take what it
        // ate out unpaid.
        if (first_dish_with(c, DishEntry::EATEN)) {
            all_eaten(c);
            // The state is set directly because task_advance has no way there from MEAL_ORDER:
            // result 1 waits for food and result 0 gets ready to leave.
            c.task.state = c.task.prev_state = MEAL_WAIT_BILL;
            return;
        }
        c.task_advance(0);
        return;
    }
    // Places the order for a repeated dish. The list is searched from its end for a dish with that
    // item and no order yet, while the other dishes other than beverages are checked for one that
    // was served or paid.
    if (c.repeat_dish) {
        i16 new_order = 0;
        bool served_before = false;
        for (i32 i = c.dish_count; i >= 1; --i) {
            const DishEntry& d = c.dishes[i - 1];
            if (d.is_beverage()) continue;
            if (d.item == c.repeat_dish && !new_order) {
                // Already ordered or no longer to be had: the search ends with new_order at 0, and
                // nothing is marked.
                if (d.food_order || !c.is_dish_available(i)) break;
                // Placed behind the dishes still ahead, counted from the current one: with 4
                // dishes and k = 3 it gets 2.
                new_order = c.place_dish_order(i, c.dish_count - k + 1);
                continue;
            }
            const FoodOrder* o = c.get_dish_food_order(i);
            if (o && (o->state == ORDER_SERVED || o->state == ORDER_PAID)) served_before = true;
        }
        if (new_order && served_before)
            if (FoodOrder* o = food_order_array.get(new_order)) o->served_along = 1;
    }
    c.phase = PHASE_WAITING;
    DishEntry& entry = c.dishes[k - 1];
    if (entry.food_order) {
        c.current_food_order = entry.food_order;
        entry.status = DishEntry::ORDERED;
        c.task_advance(1);
    } else {
        // No advance here: the state stays MEAL_ORDER, and the next call goes on to the next dish
        // still marked CHOSEN.
        entry.status = DishEntry::DROPPED;
    }
}

// The order is cancelled before the advance, and the parameter makes have_meal_advance turn to
// MEAL_READY rather than to another dish.
void abandon(UnitCustomer& c, FoodOrder& order) {
    order.state = ORDER_CANCELLED;
    c.task.param = MEAL_PARAM_GIVE_UP;
    c.task_advance(0);
}

// The checks go from the firm outcome to the idle one: order gone, served, cooked and served
// along, tea time over, and only then gestures, giving up or an activity.
void wait_for_food(UnitCustomer& c) {
    FoodOrder* order = c.get_current_food_order();
    if (!order) {
        // In this state the parameter means that the order is gone: have_meal_advance drops the
        // dish and returns to MEAL_ORDER for the next one.
        c.task.param = MEAL_PARAM_GROUP_DID;
        c.task_advance(0);
        return;
    }
    if (order->state == ORDER_SERVED) {
        c.task.param = MEAL_PARAM_STAFF_DONE;
        c.task_advance(1);
        return;
    }
    if (order->state == ORDER_COOKED && order->served_along) {
        // Does what staff would otherwise do: marks the order served and puts it on the table,
        // then reports it with the parameter that staff use.
        order->state = ORDER_SERVED;
        if (order->is_beverage_order())
            UnitServer::place_beverage(*order);
        else
            UnitServer::place_dish(*order);
        c.task.param = MEAL_PARAM_STAFF_DONE;
        c.task_advance(1);
        return;
    }
    const CustomerTuning& t = customer_tuning();
    // Applies to guests who arrived during tea time. With tea ending at 17:00 and an order placed
    // at 16:40, the guest gives up at 17:10; an order placed at 16:10 is given up at 17:00, when
    // tea ends.
    if (t.in_tea(c.arrival_stamp) && !t.in_tea(game_clock.minute) &&
        game_clock.minutes_since(c.order_placed_stamp) >= kTeaAbandonMinutes) {
        abandon(c, *order);
        return;
    }
    ask_opinion(c, OPINION_WAITED_FOR_TABLE);
    const Firm* firm = c.get_firm();
    const FirmInfo* info = firm ? firm_res.get_info(firm->firm_type) : nullptr;
    const i32 gesture = info && info->activity ? info->activity[V_IMPATIENT - 1] : 0;
    const i32 r = misc.random(kChanceScale) + 1;
    // A firm without activity data has weight 0, and the test then asks for a draw above the whole
    // scale, so no gesture comes of it.
    if (kChanceScale - gesture < r) {
        c.try_impatient_gesture();
    } else if (c.phase_overrun(3) == 2) {
        // Only noted here. get_ready posts the message, since abandoning the order leads there.
        c.message_flags |= UnitCustomer::MSG_FOOD_TOO_LATE;
        abandon(c, *order);
    } else {
        // The holds_prop test keeps the prop from being attached again on each call.
        // have_meal_advance removes it when the wait ends.
        if (!c.is_special() && holds_opinion(c, OPINION_WAITED_FOR_TABLE) && !holds_prop(c, PROP_IMPATIENT) &&
            !holds_prop(c, PROP_SPECIAL_GUEST))
            c.attach_prop(PROP_IMPATIENT, kPropFadeIn);
        c.choose_activity(6);
    }
}

void eat(UnitCustomer& c) {
    const FoodOrder* order = c.get_current_food_order();
    if (!order) {
        c.task_advance(0);
        return;
    }
    ask_opinion(c, OPINION_DISH_NOT_GOOD);
    if (!c.is_special() && !order->is_beverage_order() && holds_opinion(c, OPINION_DISH_NOT_GOOD) &&
        !holds_prop(c, PROP_DISLIKES_DISH) && !holds_prop(c, PROP_SPECIAL_GUEST))
        c.attach_prop(PROP_DISLIKES_DISH, kPropFadeIn);
    // An order id left at 0 means no recipe, no beverage or no eating method was found. The guest
    // then cannot eat and goes to MEAL_READY.
    i16 order_id = 0, param = 0;
    if (!order->is_beverage_order()) {
        const Recipe* r = recipe_array.get(order->recipe_id);
        const RecipeInfo* info = r ? recipe_res.get_recipe(r->definition) : nullptr;
        if (info) order_id = info->eating_order, param = info->eating_minutes;
    } else if (const BeverageInfo* b = beverage_res.get(order->beverage_id)) {
        order_id = b->eating_method, param = b->eating_value;
    }
    if (!order_id) {
        c.task_advance(0);
        return;
    }
    const i32 r = misc.random(kChanceScale) + 1;
    // One draw serves both events, as bands next to each other. With ate_much 500 and idle_face
    // 1000, a draw from 9501 to 10000 tries the first and one from 8501 to 9500 the second. A draw
    // in the first band does not fall through when ate_much declines.
    if (kChanceScale - unit_constants.ate_much < r) {
        if (c.ate_much(order)) param = i16(param + kAteMuch);
    } else if (kChanceScale - unit_constants.ate_much - unit_constants.idle_face < r && c.can_react_to_dish(order)) {
        // Stays -1 when no dish belongs to this order, and a negative score gives no reaction. The
        // score was copied from the food's rating when the dish was served.
        i32 score = -1;
        for (i32 i = 0; i < c.dish_count; ++i)
            if (c.dishes[i].food_order == order->id) score = c.dishes[i].score;
        // Disliking also halves the base value before its code is added: 20 becomes 10 + 0x4000,
        // or 0x400A. The other reactions leave the base as it is.
        if (score >= kSatisfiedScore)
            param = i16(param + kSatisfied);
        else if (score >= kLikesScore)
            param = i16(param + kLikes);
        else if (score >= 0 && score <= kDislikesScore)
            param = i16((param >> 1) + kDislikes);
    }
    c.issue_order(UnitOrder::set(order_id, 0, 0, 0, param));
}

// The same pattern as wait_to_order, measured from eaten_stamp. Here the overrun is tested first,
// then whether another member has paid.
void wait_for_bill(UnitCustomer& c) {
    if (complaint_check(c, c.eaten_stamp, unit_constants.wait_pay_limit_1, unit_constants.wait_pay_limit_2, kBillWait))
        return;
    if (c.phase_overrun(4) == 2) {
        c.task.param = MEAL_PARAM_GIVE_UP;
        c.task_advance(0);
    } else if (group_flags(c) & UnitCustomer::GROUP_PAID) {
        c.task.param = MEAL_PARAM_GROUP_DID;
        c.task_advance(1);
    } else {
        c.choose_activity(7);
    }
}

// Until a scripted customer has got ready, its ready_stamp is 0 and it holds up the party without
// a time limit. After that it does so for at most 15 minutes, and only while the firm admits
// guests.
bool waits_for_script(const UnitCustomer& m, bool open) {
    if (!m.has_script()) return false;
    return m.ready_stamp == 0 || (game_clock.minutes_since(m.ready_stamp) <= kScriptReadyMinutes && open);
}

bool in_ready_state(const UnitCustomer& m) {
    return m.task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL && m.task.state == MEAL_READY;
}

// Called again and again until the party may go. ready means standing up now, busy means passing
// the time with activities; with neither, the customer just stays as it is.
void get_ready(UnitCustomer& c) {
    post_pending(c, true);
    // Set on the first call only, so that the time limits run from then and do not start over with
    // each call.
    if (c.ready_stamp == 0) c.ready_stamp = game_clock.minute;
    c.phase = PHASE_LEAVING;
    // have_meal_advance leaves MEAL_READY with this parameter only, so a value left by an earlier
    // step has to go.
    c.task.param = MEAL_PARAM_NONE;
    const Firm* firm = c.get_firm();
    const bool open = firm_open(firm);
    bool ready = true, busy = false;
    // Once one member has found the party ready, the others no longer check and follow at once.
    if (c.get_group() && !(group_flags(c) & UnitCustomer::GROUP_READY)) {
        c.refresh_party();
        for (i32 i = 1; i <= c.party_count; ++i) {
            const UnitCustomer* m = c.party_member(i);
            if (!m) continue;
            // A member already in PHASE_LEAVING but not yet in MEAL_READY holds the party back
            // without making this customer busy.
            if (m != &c && !in_ready_state(*m) && m->phase != PHASE_LEAVING) busy = true;
            if (!in_ready_state(*m)) ready = false;
            if (waits_for_script(*m, open)) {
                // Clears busy as well and stops the loop, so that later members cannot change the
                // verdict.
                ready = busy = false;
                break;
            }
        }
    } else if (!c.get_group() && waits_for_script(c, open)) {
        ready = busy = false;
    }
    // Overrides the verdict reached above: this guest stays up to 60 minutes while the firm admits
    // guests and goes after that, whatever the party is doing.
    if (c.is_special() && holds_prop(c, PROP_SPECIAL_GUEST)) {
        const bool waits = game_clock.minutes_since(c.ready_stamp) <= kSpecialReadyMinutes && open;
        ready = !waits;
        busy = waits;
    }
    if (!ready) {
        if (busy) c.choose_activity(5);
        return;
    }
    set_group_flag(c, UnitCustomer::GROUP_READY);
    if (!c.is_seated()) {
        // Nothing to stand up from: the customer goes on at once.
        c.task_advance(1);
        return;
    }
    // A refused order changes nothing here, so the next call tries again. Otherwise the result
    // comes when the order ends, and the seat is released then.
    if (c.stand_up() != ORDER_REFUSED) {
        c.stood_up_stamp = game_clock.minute;
        if (has_serving_staff(c.get_firm())) ask_opinion(c, OPINION_RESTROOM_NO_TOILET);
    }
}

// Skipping the restroom and coming back from it end the same way, as have_meal_advance goes to
// MEAL_LEAVE on either result.
void restroom(UnitCustomer& c) {
    if (!c.is_model_class_1_or_6() && firm_open(c.get_firm())) {
        ask_opinion(c, OPINION_MUCH_TO_LOOK_AT);
        ask_opinion(c, OPINION_GENEROUS_MENU);
        start_subtask(c, UNIT_CUSTOMER_TASK_GO_RESTROOM, 0);
        return;
    }
    c.task_advance(0);
}

void leave(UnitCustomer& c) {
    // Needed for visits that did not pass through get_ready, such as a party that found nothing to
    // order. The late food message is not among these, since giving up on food leads through
    // get_ready.
    post_pending(c, false);
    start_subtask(c, UNIT_CUSTOMER_TASK_LEAVE, 0);
}

}  // namespace

// ---- seat and desk --------------------------------------------------------------------------------

void UnitCustomer::release_seat() {
    i32& seat = target_items[kSeatItem];
    if (Item* item = item_array.get(seat)) {
        if (ItemDiningChair* chair = item->as_dining_chair()) {
            // Cleared only if the chair still names this customer, so that another guest assigned
            // to it meanwhile keeps it.
            if (chair->customer == i16(id)) chair->customer = 0;
            ItemDiningTable* table = chair->get_table();
            // The table entry is separate from the chair's and is released only if this customer
            // has a slot there.
            if (table && table->find_user_slot(id) >= 0) table->release_user(id);
        }
        item->release_user(id);
    }
    // With the id at 0 the customer counts as having no seat, which lets have_meal_end call this
    // again after MEAL_READY has already done so.
    seat = 0;
}

void UnitCustomer::release_desk() {
    i32& desk = target_items[kDeskItem];
    if (Item* item = item_array.get(desk)) item->release_user(id);
    desk = 0;
}

// options says how many entries of kWeights, counted from the front, are open to the caller: 5
// while waiting to order, 6 while waiting for food, 7 while waiting for the bill. Without activity
// data nothing is done.
void UnitCustomer::choose_activity(i32 options) {
    const Firm* firm = get_firm();
    const FirmInfo* info = firm ? firm_res.get_info(firm->firm_type) : nullptr;
    if (!info || !info->activity) return;
    const auto v = [info](i32 n) { return i32(info->activity[n - 1]); };
    // Entry k is the position, counted from 1, of option k's weight in the firm's activity values.
    // Entry 0 only fills the place, as k starts at 1. The order must match the switch below.
    static constexpr i32 kWeights[] = {0, V_TOAST, V_GESTURE, V_TALK, V_ORDER21, V_ORDER22, V_ORDER20, V_CELEBRATE};
    const i32 r = misc.random(kChanceScale) + 1;
    i32 threshold = kChanceScale;
    // Stacks the weights down from 10000. If option 5 weighs 300 and option 4 weighs 200, the
    // thresholds are 9700 and 9500, and a draw of 9650 picks option 4. A draw at or below the last
    // threshold does nothing in this call.
    for (i32 k = options; k >= 1; --k) {
        threshold -= v(kWeights[k]);
        if (threshold >= r) continue;
        switch (k) {
        case 1: try_toast(); break;
        case 2: try_gesture(); break;
        case 3: try_partner_talk(); break;
        // The two values that follow an activity's weight in the table go along as its arguments.
        case 4: try_order_21(v(V_ORDER21 + 1), v(V_ORDER21 + 2)); break;
        case 5: try_order_22(v(V_ORDER22 + 1), v(V_ORDER22 + 2)); break;
        case 6: try_order_20(v(V_ORDER20 + 1), v(V_ORDER20 + 2)); break;
        default: try_celebrate(); break;
        }
        return;
    }
}

// ---- the handlers -------------------------------------------------------------------------------

namespace customer_task {

void have_meal_start(Unit& u) {
    u.task.state = u.task.prev_state = MEAL_CAN_ORDER;
    cust(u).visit_start = game_clock.minute;
}

void have_meal_process(Unit& u) {
    UnitCustomer& c = cust(u);
    switch (u.task.state) {
    case MEAL_CAN_ORDER: can_party_order(c); return;
    case MEAL_RECEPTION: reception(c); return;
    case MEAL_TO_DESK: to_desk(c); return;
    case MEAL_GREETED:
        // Nothing is ordered here; the customer stands at the desk until it is advanced from
        // outside. Giving up still leads to MEAL_FIND_TABLE, which itself sends the customer out
        // if the firm is closed or the party has no table.
        if ((group_flags(c) & UnitCustomer::GROUP_NO_TABLE) || c.phase_overrun(1) == 2 || !firm_open(c.get_firm()))
            c.task_advance(0);
        return;
    case MEAL_FIND_TABLE: find_table(c); return;
    case MEAL_SIT: sit(c); return;
    case MEAL_WAIT_ORDER: wait_to_order(c); return;
    case MEAL_ORDER: order_dish(c); return;
    case MEAL_WAIT_FOOD: wait_for_food(c); return;
    case MEAL_EAT: eat(c); return;
    case MEAL_WAIT_BILL: wait_for_bill(c); return;
    case MEAL_PAY:
        // Set before the advance, so that members in wait_for_bill follow. Each of them still
        // passes through this state and pays its own bill.
        set_group_flag(c, UnitCustomer::GROUP_PAID);
        c.pay_bill();
        c.task_advance(1);
        return;
    case MEAL_READY: get_ready(c); return;
    case MEAL_RESTROOM: restroom(c); return;
    case MEAL_LEAVE: leave(c); return;
    default: return;
    }
}

// Chooses the next state from the current one, the result and the parameter. Where no branch
// applies, the state stays, and the process handler acts in it again.
void have_meal_advance(Unit& u, i16 result) {
    UnitCustomer& c = cust(u);
    i32& state = u.task.state;
    const i16 param = u.task.param;
    const float now = game_clock.minute;
    switch (state) {
    case MEAL_CAN_ORDER: state = result ? MEAL_RECEPTION : MEAL_LEAVE; return;
    case MEAL_RECEPTION:
        if (result)
            state = MEAL_TO_DESK;
        else if ((group_flags(c) & UnitCustomer::GROUP_LEAVES) || (!c.get_group() && param == MEAL_PARAM_MOVED))
            state = MEAL_LEAVE;
        else
            state = MEAL_FIND_TABLE;
        return;
    case MEAL_TO_DESK:
        if (!result) {
            c.release_desk();
            // A success with MEAL_PARAM_MOVED falls through both branches: only the floor was
            // changed, so the state stays and to_desk runs again.
            state = MEAL_FIND_TABLE;
        } else if (param != MEAL_PARAM_MOVED) {
            c.desk_stamp = now;
            state = MEAL_GREETED;
        }
        return;
    case MEAL_GREETED:
        // The desk is given back whether or not the customer was greeted; the greeting phase is
        // closed only on success.
        c.release_desk();
        if (result) {
            ask_opinion(c, OPINION_GOOD_VALUE);
            c.close_phase(1);
        }
        state = MEAL_FIND_TABLE;
        return;
    case MEAL_FIND_TABLE:
        if (result) {
            state = MEAL_SIT;
        } else {
            c.release_seat();
            state = MEAL_LEAVE;
        }
        return;
    case MEAL_SIT:
        if (result) {
            for (OpinionId opinion :
                 {OPINION_SHORT_COFFEE_LIST, OPINION_MENU_LACKS_VARIETY, OPINION_BALANCED_MENU, OPINION_NO_BREAKFAST})
                ask_opinion(c, opinion);
            c.seated_stamp = now;
            state = MEAL_WAIT_ORDER;
        } else {
            c.release_seat();
            state = MEAL_LEAVE;
        }
        return;
    case MEAL_WAIT_ORDER:
        if (result) {
            // A success with another parameter, such as that of a finished complaint, does not end
            // the wait.
            if (param == MEAL_PARAM_STAFF_DONE || param == MEAL_PARAM_GROUP_DID) {
                c.order_taken_stamp = now;
                c.close_phase(2);
                ask_opinion(c, OPINION_HARDLY_AFFORDABLE);
                state = MEAL_ORDER;
            }
        } else if (param == MEAL_PARAM_GIVE_UP || param == MEAL_PARAM_STAFF_DONE) {
            state = MEAL_READY;
        } else {
            clear_complaint(c, kOrderWait);
        }
        return;
    case MEAL_ORDER:
        if (result) {
            c.order_placed_stamp = now;
            state = MEAL_WAIT_FOOD;
        } else {
            state = MEAL_READY;
        }
        return;
    case MEAL_WAIT_FOOD:
        if (result) {
            if (param == MEAL_PARAM_STAFF_DONE) {
                if (Firm* firm = c.get_firm()) firm->count_served_customer();
                // The rating goes to each dish with this order's id, where eat reads it for the
                // reaction. A negative rating leaves the score alone.
                if (const FoodOrder* o = c.get_current_food_order(); o && o->food_rating >= 0)
                    for (i32 i = 0; i < c.dish_count; ++i)
                        if (c.dishes[i].food_order == o->id) c.dishes[i].score = i8(o->food_rating);
                ask_opinion(c, OPINION_PLEASANT_MEAL);
                ask_opinion(c, OPINION_DISH_TOO_SLOW);
                c.close_phase(3);
                c.served_stamp = now;
                c.phase = PHASE_EATING;
                state = MEAL_EAT;
                prop_clean_up(c, PROP_IMPATIENT);
            } else if (param == MEAL_PARAM_IMPATIENT) {
                c.visit_flags |= UnitCustomer::VISIT_FOOD_WAIT;
            }
            return;
        }
        if (param == MEAL_PARAM_GIVE_UP) {
            state = MEAL_READY;
        } else if (param == MEAL_PARAM_GROUP_DID) {
            // The order vanished, so its dish is dropped and ordering resumes with the next one.
            // If no dish was marked ORDERED there is nothing to resume, and the guest gets ready
            // to leave.
            const i32 ordered = first_dish_with(c, DishEntry::ORDERED);
            if (ordered) c.dishes[ordered - 1].status = DishEntry::DROPPED;
            state = ordered ? MEAL_ORDER : MEAL_READY;
        } else {
            return;
        }
        prop_clean_up(c, PROP_IMPATIENT);
        return;
    case MEAL_EAT:
        if (result) {
            if (const i32 eaten = first_dish_with(c, DishEntry::ORDERED)) c.dishes[eaten - 1].status = DishEntry::EATEN;
            // Another chosen dish sends the guest round again through ordering, waiting and
            // eating; the bill comes only after the last one.
            if (first_dish_with(c, DishEntry::CHOSEN)) {
                c.phase = PHASE_WAITING;
                state = MEAL_ORDER;
            } else {
                all_eaten(c);
                state = MEAL_WAIT_BILL;
            }
        } else {
            state = MEAL_READY;
        }
        prop_clean_up(c, PROP_DISLIKES_DISH);
        return;
    case MEAL_WAIT_BILL:
        if (result) {
            if (param == MEAL_PARAM_STAFF_DONE || param == MEAL_PARAM_GROUP_DID) {
                c.paid_stamp = now;
                for (OpinionId opinion : {OPINION_DEARER_THAN_ELSEWHERE, OPINION_WANTS_MORE_DRINKS, OPINION_ROOM_BARE})
                    ask_opinion(c, opinion);
                c.close_phase(4);
                state = MEAL_PAY;
            }
        } else if (param == MEAL_PARAM_GIVE_UP || param == MEAL_PARAM_STAFF_DONE) {
            state = MEAL_READY;
        } else {
            clear_complaint(c, kBillWait);
        }
        return;
    case MEAL_PAY:
        if (result) {
            c.phase = PHASE_LEAVING;
            state = MEAL_READY;
        }
        return;
    case MEAL_READY:
        if (result && param == MEAL_PARAM_NONE) {
            // Must come before release_seat, after which the customer no longer knows its chair.
            if (ItemDiningChair* chair = c.seat_chair()) chair->beverage = 0, chair->pending_info = 0;
            c.release_seat();
            state = MEAL_RESTROOM;
        }
        return;
    case MEAL_RESTROOM: state = MEAL_LEAVE; return;
    case MEAL_LEAVE:
        // On 0 the state stays, and the process handler starts the leaving subtask again.
        if (result) u.resume_task(1);
        return;
    default: u.resume_task(result); return;
    }
}

// Releases seat and desk once more, since a visit may end in a state that still holds them; where
// they are already released, the ids are 0.
void have_meal_end(Unit& u) {
    UnitCustomer& c = cust(u);
    c.release_seat();
    c.release_desk();
    if (!c.is_special() && !holds_prop(c, PROP_SPECIAL_GUEST)) c.release_all_props(kPropFadeOut, false);
}

}  // namespace customer_task
