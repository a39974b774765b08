// The customer class itself: its set-up from the visitor record, its idle
// step, the task table, the visitor and party queries, its names, the phase
// stamps and budgets, where it stands, and the event script a visitor with
// an encounter brings, run every tick. A customer whose visitor record
// no longer resolves acts alone with nothing to spend and no expectations:
// the visit then finds nothing to order and the customer leaves.
#include "game/state/rule_hooks.h"
#include "game/units/unit_customer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/visitor.h"
#include "game/state/event_registry.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/state/opinion_array.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/name_tables.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/res/dialog_text_res.h"
#include "game/res/head_body_res.h"
#include "game/res/model_res.h"
#include "game/res/ingredient_array.h"
#include "game/units/kept_lists.h"
#include "game/state/event_script.h"
#include "game/units/action_animation.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_array.h"

namespace {

constexpr const char* kPhaseNames[] = {"STARTING", "WAITING", "EATING", "EATEN", "LEAVING"};
constexpr u8 kPhaseValues[] = {PHASE_STARTING, PHASE_WAITING, PHASE_EATING, PHASE_EATEN, PHASE_LEAVING};
constexpr i32 kFirstPhase = 1, kLastPhase = 5;
// A budget that an over-run of an earlier phase lowers stays at least this.
constexpr float kMinBudget = 5.0f;
// Country codes of the tourists' cuisine draw.
constexpr i16 kCountryA = 1, kCountryB = 2, kCountryC = 3;
constexpr u8 kSpecialSpending = 100;
// Walking animations, and the one a woman walks with.
constexpr i16 kWalkAnim = 11, kWalkAnim2 = 20, kWalkFemale = 12;
constexpr i32 kWaitingRoomType = 18;
constexpr i32 kNameBuffer = 80;
// An opinion weighing more than this makes the customer show the complaint
// prop at the chosen attach point, unless it already shows one of the
// visit's props.
constexpr i8 kComplaintWeight = 3;
constexpr i32 kShownPropTypes[] = {PROP_COMPLAINT, PROP_SPECIAL_GUEST, PROP_DISLIKES_DISH, PROP_IMPATIENT};
constexpr i32 kChosenPoint = 2, kComplaintFade = 9;
constexpr float kRaisedHead = 16.0f;
constexpr float kCellUnits = 16.0f;

char name_buffer[kNameBuffer];

}  // namespace

u8 customer_phase_from_name(const char* name) {
    if (!name) return PHASE_STARTING;
    for (size_t i = 0; i < sizeof kPhaseNames / sizeof kPhaseNames[0]; ++i)
        if (strcasecmp(name, kPhaseNames[i]) == 0) return kPhaseValues[i];
    return PHASE_STARTING;
}

namespace {

// The opinion lists of guests that went, for the guests to come. Lives for
// the whole process: units go from destructors at exit.
KeptLists& kept_opinion_lists() {
    static KeptLists* the_lists = new KeptLists;
    return *the_lists;
}

}  // namespace

UnitCustomer::UnitCustomer() {
    opinions.init(2, kOpinionGrow, 0);
    for (DishEntry& d : dishes) d.score = -1;
}

UnitCustomer::~UnitCustomer() {
    if (init_state) deinit();
    if (opinions.capacity > 0) kept_opinion_lists().keep(opinions);
    opinions.release();
}

void UnitCustomer::deinit() {
    party_count = 0;
    // Opinions stay with the firm without their customer.
    rule_hooks.release_customer(*this);
    free_script();
    Unit::deinit();
}

TaskTable UnitCustomer::task_table() const { return TaskTable{1, 8, kCustomerTaskHandlers}; }

// What a visit may order, post to the player and form of the restaurant
// while it goes on is made at an arrival, for everyone inside (each has at
// most its visit's share left), and the guest's own list of opinions takes
// them all: the ticks of a visit allocate nothing.
void UnitCustomer::reserve_visit_records() {
    const i32 people = unit_array.live_count();
    message_array.reserve(kMessagesOfAVisit * people);
    opinion_array.reserve(kOpinionsOfAVisit * people);
    food_order_array.reserve(kOrdersOfAVisit * people);
    ItemArray::reserve_food_items(kFoodItemsOfAVisit * people);
    // A story guest's script may hand it goods: their record and its list.
    inventory_array.reserve(kGoodsOfAVisit * people);
    stock_inventory_lists(people);
    if (opinions.capacity < kOpinionGrow) {
        kept_opinion_lists().take(opinions);
        if (opinions.capacity < kOpinionGrow) opinions.set_capacity(kOpinionGrow);
    }
    // The restaurant's lists of them grow by steps: a step or two ahead of
    // this visit's share (a list more than two steps above its count
    // shrinks again).
    if (Firm* firm = get_firm()) {
        const struct {
            DynArray* list;
            i32 share;
        } lists[] = {{&firm->opinions, kOpinionsOfAVisit},
                     {&firm->messages, kMessagesOfAVisit},
                     {&firm->customer_orders, kMaxDishes},
                     {&firm->kitchen_orders, kMaxDishes}};
        for (const auto& l : lists)
            if (l.list->capacity < l.list->count + l.share)
                l.list->set_capacity(l.list->count + std::max(l.share, 2 * l.list->grow_step));
    }
}

void UnitCustomer::init_class(i32, i32 visitor, i32) {
    visitor_index = visitor;
    party_count = 0;
    const Visitor* v = get_visitor();
    if (!v || !v->name[0]) pick_random_name();
    arrival_stamp = game_clock.minute;
    if (Firm* firm = get_firm()) firm->count_arrival();
    reserve_visit_records();
    init_expectations();
    set_phase_budgets(-1);
    choose_favourite_recipe();
}

void UnitCustomer::start_default_task() {
    if (task.id) return;
    const Firm* firm = get_firm();
    const bool open = firm && firm->in_opening_hours() && !firm->in_last_admission_hour();
    start_task(open ? UNIT_CUSTOMER_TASK_HAVE_MEAL : UNIT_CUSTOMER_TASK_LEAVE, 0);
}

void UnitCustomer::upkeep() {
    run_script();
    bool complains = false;
    for (i32 i = opinions.count; i >= 1 && !complains; --i)
        if (const Opinion* o = get_opinion(i)) complains = o->seriousness() > kComplaintWeight;
    if (!complains) return;
    if (holds_prop_of_types(kShownPropTypes, i32(std::size(kShownPropTypes)))) return;
    // The complaint prop's look is drawn once and kept for the run.
    static i32 complaint_info = item_res.pick_random_info(PROP_COMPLAINT, nullptr, nullptr);
    if (!complaint_info) return;
    const float offset[3] = {0, 0, raises_chosen_point() ? kRaisedHead : 0.0f};
    attach_prop_info(complaint_info, kChosenPoint, kComplaintFade, offset, false, nullptr);
}

void UnitCustomer::choose_pose() {
    Unit::choose_pose();
    // Only a walk has a woman's version: the visitor's record (cold in a
    // large crowd) is read only then.
    // A unique model's pose of its own is kept.
    if (held_anim_id != -1) return;
    if (anim_id != kWalkAnim && anim_id != kWalkAnim2) return;
    const Visitor* v = get_visitor();
    if (!v || v->gender == GENDER_MALE) return;
    held_anim_id = anim_id;
    held_anim_index = anim_index;
    held_anim_kind = anim_kind;
    anim_id = kWalkFemale;
    find_action_animation(anim_set, anim_id, &anim_index, &anim_kind);
}

// ---- visitor and party ------------------------------------------------------------------

Visitor* UnitCustomer::get_visitor() const { return visitor_array.get(visitor_index); }

Visitor* UnitCustomer::get_leader_visitor() const {
    Visitor* v = get_visitor();
    if (!v || !v->is_follower) return v;
    return v->group_leader();
}

UnitCustomer* UnitCustomer::get_party_leader() const {
    const Visitor* v = get_visitor();
    if (!v || !v->is_follower) return const_cast<UnitCustomer*>(this);
    const Visitor* leader = v->group_leader();
    Unit* u = leader ? unit_array.get(leader->unit_id) : nullptr;
    return u ? u->as_customer() : nullptr;
}

bool UnitCustomer::is_party_leader() const {
    const Visitor* v = get_visitor();
    return !v || !v->is_follower;
}

VisitorGroup* UnitCustomer::get_group() const {
    const Visitor* v = get_visitor();
    return v && v->in_group ? v->group : nullptr;
}

i32 UnitCustomer::get_party_genders(u8* out) const {
    const Visitor* v = get_visitor();
    if (!v) {
        out[0] = u8(get_gender());
        return 1;
    }
    if (!v->group) {
        out[0] = v->gender;
        return 1;
    }
    i32 n = 1;
    for (i32 k = 0; k < v->group->member_count && k < VisitorGroup::kMaxMembers; ++k) {
        const Visitor* m = find_visitor(v->group->members[k].visitor_id);
        if (!m) continue;
        if (m == v)
            out[0] = m->gender;
        else
            out[n++] = m->gender;
    }
    return n;
}

i16 UnitCustomer::get_encounter() const {
    const Visitor* v = get_visitor();
    return v ? v->encounter_id : 0;
}

u8 UnitCustomer::is_special_customer() const {
    const Visitor* v = get_visitor();
    return v ? v->scripted : 0;
}

bool UnitCustomer::has_script() const {
    const Visitor* v = get_visitor();
    return v && v->has_script();
}

u8 UnitCustomer::get_preferred_cuisine() const {
    const Visitor* v = get_visitor();
    return v ? v->reserved_b : 0;
}

u8 UnitCustomer::get_quality_expectation() const {
    const Visitor* v = get_visitor();
    return v ? v->food_expectation : 0;
}

i16 UnitCustomer::get_spending_level() const {
    const Visitor* v = get_visitor();
    return v ? v->price_expectation : 0;
}

i16 UnitCustomer::get_favourite_recipe() const {
    const Visitor* v = get_visitor();
    return v ? v->favourite_recipe_id : 0;
}

void UnitCustomer::set_favourite_recipe(i16 recipe) {
    if (Visitor* v = get_visitor()) v->favourite_recipe_id = recipe;
}

const CityRecord* UnitCustomer::visitor_city() const {
    const Visitor* v = get_visitor();
    const City* c = v ? city_array.get_city(v->city_id) : nullptr;
    return c ? c->record() : nullptr;
}

float UnitCustomer::get_budget() const {
    const CityRecord* r = visitor_city();
    return float(get_spending_level()) * float(r ? r->second_count : 0);
}

void UnitCustomer::init_expectations() {
    Visitor* v = get_visitor();
    if (!v) return;
    const Firm* firm = get_firm();
    const u8 firm_class = firm ? firm->cuisine_class : 0;
    if (v->customer_kind == CUSTOMER_LOCAL) {
        v->reserved_b = firm_class;
    } else if (v->customer_kind == CUSTOMER_TOURIST) {
        const CityRecord* r = visitor_city();
        const i16 country = r ? r->country : 0;
        const bool first = misc.random(2) != 0;
        if (country == kCountryA)
            v->reserved_b = first ? 1 : 3;
        else if (country == kCountryB)
            v->reserved_b = first ? 1 : 2;
        else if (country == kCountryC)
            v->reserved_b = first ? 2 : 3;
        else
            v->reserved_b = firm_class;
    }
    if (v->scripted) {
        v->price_expectation = kSpecialSpending;
        v->food_expectation = 0;
    }
}

UnitCustomer* UnitCustomer::party_member(i32 i) const {
    if (i < 1 || i > party_count) return nullptr;
    Unit* u = unit_array.get(party[i - 1]);
    return u ? u->as_customer() : nullptr;
}

// ---- names --------------------------------------------------------------------------------

namespace {

// The name the player gave a custom head on a custom body, null when the
// look is not such a pair or the pair has no name.
const char* head_body_pair_name(const UnitAppearance& look) {
    const ModelBody* body = model_res.body(look.body_model);
    if (!look.head_model || !body || body->source != MODEL_FROM_CUSTOM) return nullptr;
    for (i32 n = model_head_body_res.count; n >= 1; --n) {
        const HeadBodyEntry* e = model_head_body_res.get(n);
        if (e->head_model == look.head_model && e->body_model == look.body_model)
            return e->person_name[0] ? e->person_name : nullptr;
    }
    return nullptr;
}

}  // namespace

const char* UnitCustomer::get_name() {
    const Visitor* v = get_visitor();
    const auto text_of = [](i32 record) -> const char* {
        // A guest whose name is not picked yet has record 0: no text.
        const UnitNameRecord* r = record > 0 ? unit_name_res.get(record) : nullptr;
        return r ? r->display_name : "";
    };
    if (v && v->name[0]) {
        char first[Visitor::kNameSize] = {}, second[Visitor::kNameSize] = {};
        const char* blank = std::strchr(v->name, ' ');
        const size_t n = blank ? size_t(blank - v->name) : std::strlen(v->name);
        std::memcpy(first, v->name, n);
        if (blank) std::snprintf(second, sizeof second, "%s", blank + 1);
        const i32 a = unit_name_res.find_name(first);
        const i32 b = blank ? unit_name_res.find_name(second) : 0;
        if (a && b)
            std::snprintf(name_buffer, sizeof name_buffer, "%s %s", text_of(a), text_of(b));
        else if (a)
            std::snprintf(name_buffer, sizeof name_buffer, "%s", text_of(a));
        else
            std::snprintf(name_buffer, sizeof name_buffer, "%s", v->name);
        return name_buffer;
    }
    if (const char* pair = head_body_pair_name(look)) {
        std::snprintf(name_buffer, sizeof name_buffer, "%s", pair);
        return name_buffer;
    }
    std::snprintf(name_buffer, sizeof name_buffer, "%s %s", text_of(first_name), text_of(last_name));
    return name_buffer;
}

void UnitCustomer::pick_random_name() {
    const CityRecord* city = visitor_city();
    const i16 country = city ? city->country : 0;
    const Visitor* v = get_visitor();
    const u8 gender = v ? v->gender : u8(get_gender());
    DynArray& firsts = unit_array.scratch_c;
    DynArray& lasts = unit_array.scratch_d;
    firsts.clear(false);
    lasts.clear(false);
    for (i32 i = 1; i <= unit_name_res.count; ++i) {
        const UnitNameRecord* r = unit_name_res.get(i);
        if (!r || r->country != country || r->reserved) continue;
        const i16 id = i16(i);
        const bool given = r->given_name == 'Y' || r->given_name == 'y';
        if (given && r->sex == gender)
            firsts.append(&id);
        else if (!given)
            lasts.append(&id);
    }
    if (firsts.count) first_name = *static_cast<i16*>(firsts.get(misc.random(firsts.count) + 1));
    if (lasts.count) last_name = *static_cast<i16*>(lasts.get(misc.random(lasts.count) + 1));
    firsts.clear(false);
    lasts.clear(false);
}

// ---- phases and script --------------------------------------------------------------------

void UnitCustomer::set_phase_budgets(i32 index) {
    const Visitor* v = get_visitor();
    if (!v) return;
    const i16* row = nullptr;
    if (v->customer_kind == CUSTOMER_LOCAL && v->customer_class >= 0 && v->customer_class < CUSTOMER_TABLE_L_ROWS)
        row = unit_constants.table_l[v->customer_class];
    else if (v->customer_kind == CUSTOMER_TOURIST && v->customer_class >= 0 &&
             v->customer_class < CUSTOMER_TABLE_T_ROWS)
        row = unit_constants.table_t[v->customer_class];
    if (!row) return;
    if (index == -1) {
        for (i32 i = 0; i < kBudgets; ++i) budgets[i] = row[i];
    } else if (index >= 0 && index < kBudgets) {
        budgets[index] = row[index];
    }
}

namespace {

float phase_stamp(const UnitCustomer& c, i32 phase) {
    switch (phase) {
    case 1: return c.desk_stamp;
    case 2: return c.seated_stamp;
    case 3: return c.order_placed_stamp;
    case 4: return c.eaten_stamp;
    default: return c.phase5_stamp;
    }
}

}  // namespace

i32 UnitCustomer::phase_overrun(i32 phase) const {
    if (phase < kFirstPhase || phase > kLastPhase) return 0;
    const float e = game_clock.minutes_since(phase_stamp(*this, phase));
    if (e > 2 * budgets[phase]) return 2;
    return e > budgets[phase] ? 1 : 0;
}

float UnitCustomer::phase_excess(i32 phase) const {
    if (phase < kFirstPhase || phase > kLastPhase) return 0;
    return game_clock.minutes_since(phase_stamp(*this, phase)) - budgets[phase];
}

void UnitCustomer::close_phase(i32 phase) {
    if (phase < kFirstPhase || phase >= kLastPhase) return;
    const float d = game_clock.minutes_since(phase_stamp(*this, phase)) - budgets[phase];
    if (d <= 0) return;
    for (i32 p = phase + 1; p <= kLastPhase; ++p) {
        budgets[p] -= d / float(kLastPhase - phase);
        if (budgets[p] < kMinBudget) budgets[p] = kMinBudget;
    }
}

void UnitCustomer::load_script() {
    const Visitor* v = get_visitor();
    if (!v || !v->has_script()) return;
    // A script that does not compile has shown its message; its (empty)
    // tree stays so that the message is not shown again each tick.
    rule_hooks.compile_event_script(v->script_file, &script, &script_texts);
}

void UnitCustomer::free_script() {
    rule_hooks.free_event_script(&script, &script_texts);
    event_registry.remove(i16(id), EVENT_TYPE_UNIT);
}

void UnitCustomer::run_script() {
    // Without a script, and with none given to any visitor since the last
    // look, there is nothing to decide: the visitor's record stays untouched.
    if (!script && script_changes_seen == visitor_script_changes()) return;
    Visitor* v = get_visitor();
    if (v && v->script_set) {
        free_script();
        v->script_set = 0;
        // A script given since: it starts from its top.
        script_began_before_load = false;
    }
    if (!script) {
        load_script();
        if (script && script_began_before_load) rule_hooks.skip_opening_init_blocks(script);
    }
    script_began_before_load = false;
    // The script's functions are given the unit as its base record.
    if (script)
        rule_hooks.run_event_script(script, SHK_CUSTOMER, static_cast<Unit*>(this));
    else
        script_changes_seen = visitor_script_changes();
}

// ---- location queries -----------------------------------------------------------------------

bool UnitCustomer::is_at_door() const {
    const Floor* floor = get_floor();
    const Firm* firm = get_firm();
    if (!floor || !firm || floor->level > 1) return false;
    i32 x1, y1, x2, y2;
    if (!firm->get_door_waiting_area(&x1, &y1, &x2, &y2)) return false;
    const i32 x = cell_x(), y = cell_y();
    return x1 <= x && x < x2 && y1 <= y && y < y2;
}

i32 UnitCustomer::find_waiting_chair(ItemPlacement* out) {
    const Firm* firm = get_firm();
    if (!firm) return 0;
    for (i32 f = 1; f <= 2; ++f) {
        const Floor* floor = firm->get_floor(f);
        if (!floor) continue;
        DynArray& found = unit_array.scratch_a;
        found.clear(false);
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            Item* item = floor->get_item(i);
            if (!item || !item->as_chair() || item->is_in_use(-1)) continue;
            const Room* room = room_array.get(floor->get_room_at(item->x1, item->y1));
            if (!room || room->room_type != kWaitingRoomType) continue;
            found.append(&item->id);
        }
        if (found.count) {
            const i32 item = *static_cast<i32*>(found.get(misc.random(found.count) + 1));
            found.clear(false);
            floor->get_item_placement(item, out);
            return item;
        }
    }
    return 0;
}

float UnitCustomer::get_light_level() {
    float sum = 0;
    if (const Floor* floor = get_floor()) {
        const float ux = float(cell_x()) + 0.5f, uy = float(cell_y()) + 0.5f;
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            Item* item = item_array.get(*static_cast<const i32*>(floor->all_items.get(i)));
            const ItemLight* light = item ? item->as_light() : nullptr;
            if (!light) continue;
            const float dx = ux - float(light->x1 + light->x2) / 2, dy = uy - float(light->y1 + light->y2) / 2;
            const i32 distance = misc.sqrt_int(i32(dx * dx + dy * dy));
            if (float(distance) <= light->radius / kCellUnits) sum += light->intensity;
        }
    }
    if (sum > 1) sum = 1;
    if (sum == 0) sum = misc.random(2) ? 1.0f : 0.0f;
    return sum;
}

// ---- helpers shared by the customer files -----------------------------------------------------

void customer_item_use(Unit& unit, i32 item_id, bool on, i32 slot) {
    Item* item = item_array.get(item_id);
    if (!item) return;
    if (on)
        item->assign_user(unit.id, slot);
    else
        item->release_user(unit.id);
}

bool customer_awaits_food(i32 unit_id) {
    Unit* unit = unit_array.get(unit_id);
    const UnitCustomer* c = unit ? unit->as_customer() : nullptr;
    return c && c->phase != PHASE_STARTING && c->phase != PHASE_LEAVING;
}

// The record's first line (its class) and the guest's phase. noipa: a
// function whose only work is prefetching would otherwise be dropped.
[[gnu::noipa]] void read_ahead_customer(i32 unit_id) {
    const Unit* unit = unit_array.get(unit_id);
    if (!unit) return;
    __builtin_prefetch(unit);
    if (unit->unit_type == UNIT_CUSTOMER) __builtin_prefetch(&static_cast<const UnitCustomer*>(unit)->phase);
}
