// Who walks the streets: each city keeps its number of pedestrians near
// population x base share x POPRATIO x the hour's GENERATE entry by letting
// groups of residents leave their emitters or taking groups off the street;
// groups are formed, dressed and given their expectations here. Groups sent
// to the player's restaurants (each interval's, from game/world/
// visitor_firms.cpp) and scripted visitors are made here too, and a
// visitor bound for a restaurant may be handed one of the random customers'
// encounters, with its script and, for a named person, that person's look.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/city/world_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/state/game_record.h"
#include "game/state/lessons.h"
#include "game/state/random_customer.h"
#include "game/res/head_body_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/scenario_res.h"
#include "game/res/staff_res.h"
#include "game/state/rule_hooks.h"

namespace {

// Expectations are percentages.
constexpr i32 kMaxExpectation = 100;

// A missing key and a key whose text does not start with a number both read as 0, so callers
// cannot tell an absent setting from a zero one.
i32 key_int(GamePlaySection* s, const char* key) {
    GamePlayKey* k = game_play_res.find_key(s, key);
    return k ? std::atoi(k->value) : 0;
}

float key_float(GamePlaySection* s, const char* key) {
    GamePlayKey* k = game_play_res.find_key(s, key);
    return k ? float(std::atof(k->value)) : 0.0f;
}

// The entry of hour 9 is read from key C0900, and an hour without a key stays 0. Entries are
// stored in 8 bits, so a value above 127 would not survive the cast.
void read_hours(const char* section, i8* table) {
    GamePlaySection* s = game_play_res.find_section(section);
    for (i32 h = 0; h < VisitorTuning::kHours; ++h) {
        char key[8];
        std::snprintf(key, sizeof key, "C%02d00", h);
        table[h] = i8(key_int(s, key));
    }
}

// The sum cannot overflow its 16-bit result: 24 entries of at most 127 come to 3048.
i16 table_sum(const i8* table) {
    i32 sum = 0;
    for (i32 h = 0; h < VisitorTuning::kHours; ++h) sum += table[h];
    return i16(sum);
}

constexpr i32 kPercent = 100;
// Friends a departing visitor takes along by a draw 0..4.
i32 friends_for_draw(i32 r) {
    // Draw 0 brings three friends, draw 1 two, draws 2 and 3 one, and draw 4 none. The argument
    // indexes the table unchecked, so it must come from a draw of five.
    static constexpr i32 kFriends[5] = {3, 2, 1, 1, 0};
    return kFriends[r];
}

// Each group kind's members after the leader.
constexpr i32 kFriendsOfKind[5] = {0, 0, 1, 2, 3};

// The time of day, as the module's last-run times measure it.
float now_minute() { return game_clock.minute; }

}  // namespace

// The values are cached against the game-play table's generation number and read again when that
// number changes. Generation 0 means not loaded and never counts as a hit. The result refers to
// the member itself, so a reload changes what callers already hold.
const VisitorTuning& VisitorArray::tuning() {
    if (tune.generation == game_play_res.generation && tune.generation != 0) return tune;
    // Starting from a fresh struct also zeroes the two cached sums, which makes generate_sum and
    // genecafe_sum add up the new tables instead of answering for the old ones.
    tune = VisitorTuning{};
    tune.generation = game_play_res.generation;
    GamePlaySection* g = game_play_res.find_section("GVISITOR");
    tune.will_go = key_int(g, "will/go");
    tune.single_adult = key_int(g, "single/a");
    tune.friends_adult = key_int(g, "2fri/a");
    tune.friends_senior = key_int(g, "2fri/s");
    tune.firm_interval = key_float(g, "GVISINT");
    tune.departure_interval = key_float(g, "GVISINTR");
    tune.encounter_percent = key_int(g, "script");
    tune.encounters_per_firm = key_int(g, "script/f");
    tune.visitors_per_customer = key_float(game_play_res.find_section("GENERATE"), "GVISMOD");
    tune.pop_ratio = key_float(game_play_res.find_section("WALKER"), "POPRATIO");
    GamePlaySection* u = game_play_res.find_section("UNIT");
    tune.expectation_spread = key_int(u, "QERAND1");
    tune.expectation_offset = key_int(u, "QERAND2");
    read_hours("GENERATE", tune.generate);
    read_hours("GENECAFE", tune.genecafe);
    return tune;
}

void VisitorArray::load_generation_tables() {
    // Generation 0 never matches in tuning(), so this forces a full read even when the table's own
    // number has not moved.
    tune.generation = 0;
    tuning();
}

i32 VisitorArray::generate_sum() {
    // This must come before the test below: a reload clears the cached sum, and testing first
    // could return the sum of the previous table.
    tuning();
    if (tune.generate_sum == 0) tune.generate_sum = table_sum(tune.generate);
    return tune.generate_sum;
}

i32 VisitorArray::genecafe_sum() {
    tuning();
    if (tune.genecafe_sum == 0) tune.genecafe_sum = table_sum(tune.genecafe);
    return tune.genecafe_sum;
}

// Minute 605 gives hour 10. Times below 0 are held to hour 0, and 1440 or later to hour 23, so the
// result can always index the hourly tables.
i32 VisitorArray::hour_index(float minute) {
    const i32 h = i32(minute / 60);
    return h < 0 ? 0 : h > VisitorTuning::kHours - 1 ? VisitorTuning::kHours - 1 : h;
}

// A missing city or record has a target of 0. The hour indexes the table unchecked and must be 0
// to 23, as hour_index returns it. With 20000 people, a base share of 50, a ratio of 1 and an
// hourly entry of 4, the target is 20000 x 50 x 4 / 10000 = 400.
i32 VisitorArray::street_target(i32 city_id, i32 hour) {
    const City* city = city_array.get_city(city_id);
    const CityRecord* rec = city ? city->record() : nullptr;
    if (!rec) return 0;
    const VisitorTuning& t = tuning();
    const double target = double(city->population) * rec->values[12] * t.pop_ratio * t.generate[hour] / 100.0 / 100.0;
    // A large city's target would wrap the 16-bit count: it stops at the top.
    if (target >= kMaxStreetTarget) return kMaxStreetTarget;
    return target <= 0 ? 0 : misc.round(target);
}

// Ten customers with a GVISMOD of 2 give x = 20. For group 1 with an hourly entry of 6, an
// interval of 30 minutes and a table sum of 100, the share is 6 x 30 / 60 = 3 and the result 3 /
// 100 x 20 = 0.6. Because the share is truncated, an entry of 1 at the same interval gives 0.
float VisitorArray::firm_visitor_rate(i32 customers, i32 cuisine_group, i32 hour) {
    const VisitorTuning& t = tuning();
    const float x = float(customers) * t.visitors_per_customer;
    const bool cafe = cuisine_group >= kCafeGroupFirst && cuisine_group <= kCafeGroupLast;
    if (cuisine_group != kGenerateGroup && !cafe) return x;
    const i8* table = cafe ? t.genecafe : t.generate;
    // The hour's entry over one interval, truncated as the table stores it.
    const i8 share = i8(i32(float(table[hour]) * t.firm_interval / 60.0f));
    const i32 sum = cafe ? genecafe_sum() : generate_sum();
    return sum == 0 ? 0.0f : float(share) / float(sum) * x;
}

// Only the whole part of the accumulator counts: 0.9 sends nobody, 1.5 sends a single in one run
// of four, and 3.2 draws a kind from 0 to 3. The cap at 4 keeps the result within the kinds
// add_group accepts.
i32 VisitorArray::firm_group_kind(float accumulator) {
    const i32 n = i32(accumulator);
    // The draw stands before the size test, so each call uses up one random number whatever the
    // accumulator holds.
    const bool held = misc.random(4) != 0 && n < 2;
    if (held || n <= 0) return -1;
    if (n == 1) return GROUP_SINGLE;
    return misc.random_range(0, n >= 4 ? 4 : n);
}

// For each populated city the pedestrians are counted and compared with the hour's target. A
// shortage is filled from the emitters, but only when the departure interval has passed, while a
// surplus is taken off at once. The count is in people, not groups, so a departure adds the size
// of its group and a removal subtracts it.
void VisitorArray::process_visitors_random_generate_walker() {
    const float departure_interval = tuning().departure_interval;
    const i32 hour = hour_index(now_minute());
    // The first call only starts the clock, so the first departures wait a full interval.
    if (last_departure < 0) last_departure = now_minute();
    for (i32 c = city_array.count(); c >= 1; --c) {
        City* city = city_array.get_city(c);
        if (!city || city->population == 0) continue;
        i32 count = 0;
        // Going down from the end keeps the indexes still to be visited valid when a walker is
        // removed on the way.
        for (i32 n = city->list_count(City::WALKERS); n >= 1; --n) {
            const i32 wid = city->list_id(City::WALKERS, n);
            Walker* w = walker_array.get(wid);
            const Visitor* lead = w ? w->leading_visitor() : nullptr;
            if (!lead) continue;
            // Scripted visitors and those with an encounter are not part of the ordinary street.
            // They go as soon as their walker may be removed and are left out of the count; until
            // then they count as pedestrians.
            if ((lead->scripted || lead->encounter_id) && walker_array.can_remove(wid)) {
                walker_array.remove_walker(wid);
                continue;
            }
            ++count;
        }
        const i32 target = street_target(c, hour);
        if (count < target) {
            if (game_clock.minutes_since(last_departure) <= departure_interval) continue;
            last_departure = now_minute();
            // Each emitter lets out at most one group per pass, which spreads departures over the
            // city. The target is tested before a group leaves, not against its size, so a street
            // one person short can end up three over when four set out.
            for (i32 e = city->list_count(City::WALKER_EMITTERS); e >= 1 && count < target; --e) {
                WalkerEmitter* emitter = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, e));
                // An emitter in sight lets nobody out: no group is formed
                // only to be undone.
                if (!emitter || !emitter_can_spawn(*emitter)) continue;
                for (i32 k = emitter->waiting.count; k >= 1; --k) {
                    // A failed departure takes people off the waiting list and appends them again
                    // while this loop walks it, so the index is checked against the live count
                    // before it is used.
                    if (k > emitter->waiting.count) continue;
                    Visitor* v = visitor_array.get(*static_cast<i32*>(emitter->waiting.get(k)));
                    // A leader must be waiting here with no walker, unit or group of its own, and
                    // must not be a child. The age tested is the one from before leaving, since
                    // leave_walker_emitter may draw a new one.
                    if (!v || v->walker_id || v->unit_id || !v->emitter_id || v->in_group ||
                        v->age_class() == AGE_CHILD)
                        continue;
                    // Zero means no walker could be placed and the group has been dissolved, so
                    // the next person waiting is tried.
                    if (v->leave_walker_emitter(true) == 0) continue;
                    Visitor* members[VisitorGroup::kMaxMembers];
                    // The members can only be asked for now, because the group is formed inside
                    // leave_walker_emitter.
                    const i32 size = v->members(members);
                    for (i32 m = 0; m < size; ++m) members[m]->customer_kind = CUSTOMER_LOCAL;
                    count += size;
                    v->draw_customer_class();
                    // One class is drawn for the leader and copied, so a group never mixes
                    // classes.
                    for (i32 m = 0; m < size; ++m) members[m]->customer_class = v->customer_class;
                    break;
                }
            }
        } else if (count > target) {
            // Candidates are gathered before anything is removed, as removal would change the list
            // being read. Only walkers of visitors who are not followers enter, so a group can be
            // picked once at most. Walkers past the first 512 candidates have to wait for a later
            // pass.
            i32 candidates[512];
            i32 n_candidates = 0;
            for (i32 n = 1; n <= city->list_count(City::WALKERS) && n_candidates < 512; ++n) {
                const i32 wid = city->list_id(City::WALKERS, n);
                Walker* w = walker_array.get(wid);
                const Visitor* v = w ? w->visitor() : nullptr;
                if (v && !v->is_follower && walker_array.can_remove(wid)) candidates[n_candidates++] = wid;
            }
            for (i32 excess = count - target; n_candidates > 0 && excess > 0;) {
                const i32 pick = misc.random(n_candidates);
                const i32 wid = candidates[pick];
                // The last candidate fills the gap, so no walker is drawn twice and the array
                // stays dense.
                candidates[pick] = candidates[--n_candidates];
                const Walker* w = walker_array.get(wid);
                const Visitor* v = w ? w->visitor() : nullptr;
                // The group size has to be read before the walker is removed. With 12 people and a
                // target of 10, picking a group of four brings the excess from 2 to -2 and ends
                // the loop, so the street may fall below its target.
                excess -= v ? v->group_size() : 1;
                walker_array.remove_walker(wid);
            }
        }
    }
}

// Kind -1 draws one of the five kinds from single to four friends; the family kinds and other
// values are refused with 0. Firm 0 makes a group without expectations. The answer is the leader's
// id, through which the other members are found.
i32 VisitorArray::add_group(i32 city_id, i32 kind, i32 firm) {
    if (kind == -1) kind = misc.random(5);
    if (kind < GROUP_SINGLE || kind > GROUP_FOUR_FRIENDS) return 0;
    City* city = city_array.get_city(city_id);
    // Every member is entered both in the visitor array and in its city's list.
    auto make = [&]() {
        const i32 id = add(city_id);
        if (city) city->append_list_id(City::VISITORS, id);
        return get(id);
    };
    Visitor* leader = make();
    leader->customer_kind = CUSTOMER_LOCAL;
    leader->draw_customer_class();
    if (kind != GROUP_SINGLE) {
        leader->group = new_group();
        leader->group->member_count = 1;
        leader->group->members[0] = {ROLE_LEADER, i32(leader->id)};
        leader->group->group_kind = u8(kind);
        leader->in_group = 1;
        // Followers share the leader's group block instead of owning one, and is_follower is what
        // tells them apart from the leader. The largest kind adds three friends, which fills the
        // four places exactly, so no bound is checked here.
        auto join = [&](Visitor* m, u8 role) {
            m->group = leader->group;
            m->in_group = 1;
            m->is_follower = 1;
            m->customer_kind = leader->customer_kind;
            m->customer_class = leader->customer_class;
            leader->group->members[leader->group->member_count++] = {role, i32(m->id)};
        };
        if (kind == GROUP_COUPLE) {
            Visitor* partner = make();
            partner->gender = leader->gender == GENDER_MALE ? GENDER_FEMALE : GENDER_MALE;
            // The man is the elder by 0 to 4 years. With a gap of 3, a male leader of 40 gets a
            // partner of 37 and a female leader of 40 one of 43.
            const i32 gap = misc.random(5);
            partner->age = i16(leader->gender == GENDER_MALE ? leader->age - gap : leader->age + gap);
            join(partner, ROLE_PARTNER);
        } else {
            for (i32 f = 0; f < kFriendsOfKind[kind]; ++f) join(make(), ROLE_FRIEND);
        }
    }
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 size = leader->members(members);
    // Members are dressed only once the group is complete, because choose_appearance looks at the
    // others to avoid their heads and bodies; later members thus steer round the picks of earlier
    // ones.
    for (i32 m = 0; m < size; ++m) {
        if (firm) members[m]->set_expectations(firm);
        members[m]->choose_appearance(true);
    }
    return i32(leader->id);
}

i32 VisitorArray::add_scripted(i32 city, i32 kind, i32 customer_class, i32 age, i32 gender, const char* name,
                               const char* script, i32 firm, i32 model_class, i32 first_model, i32 second_model,
                               i32 last_value) {
    // An ordinary single is made first, with expectations and a drawn look, and the script's
    // values then overwrite it.
    const i32 id = add_group(city, GROUP_SINGLE, firm);
    Visitor* v = get(id);
    if (!v) return 0;
    v->customer_kind = i8(kind);
    v->customer_class = i8(customer_class);
    v->age = i16(age);
    v->gender = u8(gender);
    v->set_name(name);
    v->set_script_file(script);
    v->target_firm_id = i16(firm);
    v->scripted = 1;
    UnitAppearance& a = v->appearance;
    // Classes 1 and 6 are one whole model, while 2, 5, 7 and 10 are put together from a head and a
    // body. Each branch zeroes the model fields of the other form, so that the look drawn by
    // add_group cannot show through.
    if (model_class == 1 || model_class == 6) {
        a.model_class = i16(model_class);
        a.unique_model = i16(first_model);
        a.head_model = a.body_model = 0;
        a.body_texture_a = 0;
    } else if (model_class == 2 || model_class == 5 || model_class == 7 || model_class == 10) {
        a.model_class = i16(model_class);
        a.head_model = i16(first_model);
        a.body_model = i16(second_model);
        a.unique_model = 0;
    } else {
        return id;
    }
    a.extra = i16(last_value);
    // The walker comes last, when the class, script, look and target firm it may need are all in
    // place.
    walker_array.spawn_for_firm(firm, id);
    return id;
}

// Each residential emitter gets as many visitors as its population share. Home and current emitter
// start out the same, but only emitter_id is cleared when the visitor leaves, so the home is still
// known while it is out.
void VisitorArray::create_residents() {
    for (i32 c = 1; c <= city_array.count(); ++c) {
        City* city = city_array.get_city(c);
        if (!city) continue;
        for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n) {
            const i32 eid = city->list_id(City::WALKER_EMITTERS, n);
            WalkerEmitter* e = walker_emitter_array.get(eid);
            if (!e || e->emitter_type != WalkerEmitter::RESIDENTIAL) continue;
            for (i32 share = e->population_share(); share > 0; --share) {
                const i32 id = add(c);
                Visitor* v = get(id);
                v->home_emitter_id = i16(eid);
                v->emitter_id = i16(eid);
                e->waiting.append(&id);
                city->append_list_id(City::VISITORS, id);
            }
        }
    }
    stock_spare_visitors();
}

// ---- single visitors ---------------------------------------------------------

i32 Visitor::leave_walker_emitter(bool spawn) {
    // Leaving starts with coming off the waiting list in both modes. With spawn set, the visitor
    // then becomes a leader: its age is drawn, friends are gathered, all are dressed and a walker
    // is asked for. If that fails, every step that matters is undone and the answer is 0.
    WalkerEmitter* e = walker_emitter_array.get(emitter_id);
    if (e) {
        for (i32 k = e->waiting.count; k >= 1; --k)
            if (*static_cast<i32*>(e->waiting.get(k)) == i32(id)) {
                e->waiting.remove(k);
                break;
            }
    }
    // This is the mode add_friends uses for someone who has just joined: no age, friends or walker
    // of its own, as the leader's departure takes care of the group.
    if (!spawn) {
        emitter_id = 0;
        return walker_id;
    }
    const VisitorTuning& t = visitor_array.tuning();
    i32 friends = 0;
    // At a residential emitter the age is always drawn anew, as adult or senior, and decides the
    // company: adults bring up to three friends, seniors one or none with equal chance.
    if (e && e->emitter_type == WalkerEmitter::RESIDENTIAL) {
        if (misc.random(100) <= t.single_adult)
            draw_age(0, 100, 0);
        else
            draw_age(0, 0, 0);
        if (age_class() == AGE_ADULT)
            friends = friends_for_draw(misc.random(5));
        else if (age_class() == AGE_SENIOR)
            friends = misc.random(2) == 0 ? 1 : 0;
    } else {
        // At other emitters the number of friends does not depend on age. With friends_adult 50
        // and friends_senior 20, draws up to 50 make an adult, draws from 51 to 70 a senior, and
        // higher ones leave the age as it was.
        const i32 r = misc.random(5);
        const i32 d = misc.random(100);
        if (d <= t.friends_adult)
            draw_age(0, 100, 0);
        else if (d <= t.friends_adult + t.friends_senior)
            draw_age(0, 0, 0);
        friends = friends_for_draw(r);
    }
    // emitter_id must still be set here, since add_friends finds its candidates through it.
    add_friends(friends);
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 size = this->members(members);
    for (i32 m = 0; m < size; ++m) {
        // People out for a walk have no firm to judge, so their expectations are cleared. The look
        // is not, so someone who has been out before keeps it unless it is incomplete or clashes
        // with a companion's.
        members[m]->set_expectations(0);
        members[m]->choose_appearance(false);
    }
    // Kept aside because the friends' own emitter_id was zeroed when they joined, and all of them
    // need it back if the departure fails.
    const i32 emitter = emitter_id;
    walker_id = walker_array.spawn_at_emitter(emitter, i32(id));
    if (walker_id != 0) {
        emitter_id = 0;
        return walker_id;
    }
    // Nobody could set out: everyone waits at the emitter again.
    for (i32 m = 0; m < size; ++m) {
        Visitor* v = members[m];
        v->emitter_id = i16(emitter);
        // Followers only drop their pointer to the shared block. The leader's pointer stays until
        // free_group below, so the block is given back once. The test must run before is_follower
        // is cleared.
        if (v->is_follower) v->group = nullptr;
        v->in_group = 0;
        v->is_follower = 0;
        if (e) {
            const i32 vid = i32(v->id);
            e->waiting.append(&vid);
        }
    }
    free_group();
    return 0;
}

// Friends are taken from the end of the same emitter's waiting list until n have joined or the
// list runs out, so fewer may come than were asked for. The caller must ask for at most three:
// with the leader that fills the group, and no bound is checked when a member is added.
void Visitor::add_friends(i32 n) {
    WalkerEmitter* e = walker_emitter_array.get(emitter_id);
    if (!e || n <= 0) return;
    i32 joined = 0;
    for (i32 k = e->waiting.count; k >= 1 && joined < n; --k) {
        // Each friend who joins is removed from this list inside the loop, so the index is checked
        // again before it is used.
        if (k > e->waiting.count) continue;
        Visitor* q = find_visitor(*static_cast<i32*>(e->waiting.get(k)));
        if (!q) continue;
        // Set before joining so that the friend's own leave_walker_emitter looks in this emitter's
        // list and takes the entry out of it.
        q->emitter_id = emitter_id;
        if (q == this || q->in_group || q->walker_id || q->unit_id) continue;
        // The block is made only when a first friend is found; a visitor who finds nobody stays
        // without a group and leaves alone.
        if (!group) {
            group = visitor_array.new_group();
            group->member_count = 1;
            group->members[0] = {ROLE_LEADER, i32(id)};
            in_group = 1;
        }
        q->group = group;
        q->in_group = 1;
        q->is_follower = 1;
        group->members[group->member_count++] = {ROLE_FRIEND, i32(q->id)};
        group->group_kind = u8(n == 2 ? GROUP_THREE_FRIENDS : n == 3 ? GROUP_FOUR_FRIENDS : GROUP_TWO_FRIENDS);
        ++joined;
        q->leave_walker_emitter(false);
    }
}

// Firm 0 clears the expectations, while an id that is not a firm leaves them as they were.
void Visitor::set_expectations(i32 firm) {
    if (firm == 0) {
        reserved_b = 0;
        food_expectation = 0;
        price_expectation = 0;
        return;
    }
    Occupier* o = occupier_array.get_occupier(firm);
    const Firm* f = o ? o->as_firm() : nullptr;
    if (!f) return;
    // One of the firm's price and food ratings is taken as it is and the
    // other drawn around it, or both meet halfway.
    const VisitorTuning& t = visitor_array.tuning();
    i32 price_rating = 0;
    float food_rating = 0;
    world_hooks.guest_ratings(*f, &price_rating, &food_rating);
    // The price rating is halved before it is compared with food, so ratings of 120 and 70.9 enter
    // the choice below as 60 and 70.
    const i32 price = price_rating / 2, food = i32(food_rating);
    auto around = [&t](i32 value) {
        // With a spread of 20 and an offset of 10, a value of 60 becomes something from 50 to 69,
        // then held within 0 to 100.
        return std::clamp(value + misc.random(t.expectation_spread) - t.expectation_offset, 0, kMaxExpectation);
    };
    switch (misc.random(3)) {
    case 0:
        price_expectation = i16(price);
        food_expectation = u8(around(price));
        break;
    case 1:
        food_expectation = u8(std::clamp(food, 0, kMaxExpectation));
        price_expectation = i16(around(food));
        break;
    default:
        // Prices at 60 and food at 70 make both expectations 65. The clamp comes first, so the
        // copy into the 8-bit food field loses nothing.
        price_expectation = i16(std::clamp((price + food) / 2, 0, kMaxExpectation));
        food_expectation = u8(price_expectation);
        break;
    }
}

// The model class follows the gender, then one of the named pairs may settle the whole look.
// Otherwise head and body are chosen separately, each avoiding what the rest of the group wears.
// With clear_first off, a part is replaced only if it is missing or already worn by a companion.
void Visitor::choose_appearance(bool clear_first) {
    if (clear_first) appearance.clear();
    appearance.model_class = gender == GENDER_MALE ? kMaleCustomerClass : kFemaleCustomerClass;
    if (choose_named_pair()) return;
    i16 heads[VisitorGroup::kMaxMembers], bodies[VisitorGroup::kMaxMembers];
    i32 others = 0;
    Visitor* members[VisitorGroup::kMaxMembers];
    const i32 size = this->members(members);
    bool head_taken = false, body_taken = false;
    for (i32 m = 0; m < size; ++m) {
        if (members[m] == this) continue;
        heads[others] = members[m]->appearance.head_model;
        bodies[others] = members[m]->appearance.body_model;
        // Model 0 means none, so two members who are both still undressed do not count as
        // clashing.
        head_taken = head_taken || (heads[others] && heads[others] == appearance.head_model);
        body_taken = body_taken || (bodies[others] && bodies[others] == appearance.body_model);
        ++others;
    }
    // Pick among the unlisted models of the class, and among all of them
    // when the group already wears every one.
    auto pick = [&](i32 part, const i16* excluded) -> i16 {
        i16 candidates[64];
        i32 n = collect_model_candidates(part, 0, appearance.model_class, excluded, others, false, candidates, 64);
        if (n == 0) n = collect_model_candidates(part, 0, appearance.model_class, nullptr, 0, false, candidates, 64);
        // With no candidate at all the part stays 0, which makes a later call try again.
        return n > 0 ? candidates[misc.random(n)] : 0;
    };
    // The texture is drawn again together with the model, since the old one was picked for another
    // head.
    if (clear_first || appearance.head_model == 0 || head_taken) {
        appearance.head_model = pick(1, heads);
        appearance.pick_head_texture();
    }
    if (clear_first || appearance.body_model == 0 || body_taken) {
        appearance.body_model = pick(2, bodies);
        appearance.pick_body_texture();
        appearance.pick_body_texture_b();
        appearance.pick_body_texture_c();
    }
}

bool Visitor::choose_named_pair() {
    // A pair already worn stays.
    const ModelHead* worn_head = model_res.head(appearance.head_model);
    const ModelBody* worn_body = model_res.body(appearance.body_model);
    // Both parts must be custom for the pair to count as worn; a single custom part does not keep
    // the look.
    if (worn_head && worn_body && worn_head->source == MODEL_FROM_CUSTOM && worn_body->source == MODEL_FROM_CUSTOM)
        return true;
    const i32 pairs = model_head_body_res.count;
    const i32 parts = (model_res.head_count + model_res.body_count) / 4;
    // The chance grows with the number of pairs against a quarter of all heads and bodies. Ten
    // pairs beside 200 parts draw from 1 to 61 and succeed on 1 to 10, about one time in six.
    // Without pairs the lowest draw is already too high, so the function ends here.
    if (misc.random_range(1, pairs + parts + 1) > pairs) return false;
    const bool campaign = game_record.game_type != 0;
    i16 candidates[kMaxPairCandidates];
    i32 n = 0;
    for (i32 k = 1; k <= pairs && n < kMaxPairCandidates; ++k) {
        const HeadBodyEntry* e = model_head_body_res.get(k);
        const bool male = e->gender == 'M';
        const bool offered = campaign ? e->campaign_flag != 0 : e->free_play_flag != 0;
        if (e->job == kPairCustomerKind && male == (gender == GENDER_MALE) && offered) candidates[n++] = i16(k);
    }
    if (n == 0) {
        // Zeroed parts make choose_appearance pick an ordinary head and body when it carries on.
        appearance.head_model = appearance.body_model = 0;
        return false;
    }
    const HeadBodyEntry* e = model_head_body_res.get(candidates[misc.random_range(1, n) - 1]);
    appearance.head_model = e->head_model;
    appearance.body_model = e->body_model;
    return true;
}

namespace {

// A recipe definition a tell-recipe encounter may name in a firm of that
// cuisine class: of the firm's class, of the encounter's cuisine type and
// grade when it gives them, and not yet in the recipe book.
bool free_recipe_for(i32 definition, i32 cuisine_class, const Encounter& e) {
    // A type or grade of 0 in the encounter accepts any; an unknown recipe definition is never
    // free.
    const RecipeInfo* info = recipe_res.get_recipe(definition);
    if (!info || !info->find_cuisine_class(cuisine_class)) return false;
    if (e.recipe_type && !info->find_cuisine_type(e.recipe_type)) return false;
    if (e.recipe_grade && info->grade != e.recipe_grade) return false;
    return !world_hooks.recipe_in_book(definition);
}

// A tell-recipe encounter fits a firm of that cuisine class with the recipe
// it names, or with a free recipe drawn now; false when it cannot.
bool fit_recipe(Encounter& e, i32 cuisine_class) {
    // A recipe class of 0 fits every firm. A recipe the encounter already names only has to suit
    // the firm's cuisine class and, unlike a drawn one, is not checked against the recipe book.
    if (e.recipe_class && e.recipe_class != cuisine_class) return false;
    if (e.recipe) {
        const RecipeInfo* info = recipe_res.get_recipe(e.recipe);
        return info && info->find_cuisine_class(cuisine_class);
    }
    i32 n = 0;
    for (i32 r = 1; r <= recipe_res.count; ++r)
        if (free_recipe_for(r, cuisine_class, e)) ++n;
    if (n == 0) return false;
    // The first pass counted the free recipes and the second walks to the one drawn, so both must
    // use the same test. With recipes 4, 9 and 12 free and a pick of 1, recipe 4 brings the pick
    // down to 0 and recipe 9 is taken. It is stored in the encounter itself.
    i32 pick = misc.random(n);
    for (i32 r = 1; r <= recipe_res.count; ++r) {
        if (!free_recipe_for(r, cuisine_class, e)) continue;
        if (pick-- == 0) {
            e.recipe = i16(r);
            break;
        }
    }
    return true;
}

}  // namespace

// The target firm and the group must be set beforehand, as both decide whether an encounter fits.
// The chance and the firm's limit are tested before one is picked, and a picked encounter that
// does not suit is released again.
void Visitor::assign_encounter() {
    Firm* firm = occupier_array.get_firm(target_firm_id);
    // A running lesson keeps its guests plain; once it is over (the lesson
    // reached stays on the record) encounters come again.
    if (scripted || !firm || lesson_hooks.running_lesson() != 0) return;
    const VisitorTuning& t = visitor_array.tuning();
    i32 chance = t.encounter_percent;
    // In a scenario game the current scenario's own chance replaces the general one, unless it is
    // 0.
    if (game_record.game_type != 0)
        if (const ScenarioInfo* s = campaign_res.current_scenario(); s && s->visitor_chance) chance = s->visitor_chance;
    if (misc.random(kPercent) > chance) return;
    if (world_hooks.encounter_customers(*firm) >= t.encounters_per_firm) return;
    encounter_id = rule_hooks.pick_encounter();
    Encounter* e = random_customer_system.get(encounter_id);
    if (!e) {
        encounter_id = 0;
        return;
    }
    // A chef who wants to join comes alone, so a visitor in a group cannot carry that encounter.
    // fit_recipe may write a recipe into the encounter, and the order of the tests keeps it from
    // running for other kinds.
    const bool gives_back = (e->kind == ENCOUNTER_CHEF_JOIN && group) ||
                            (e->kind == ENCOUNTER_TELL_RECIPE && !fit_recipe(*e, world_hooks.cuisine_class(*firm)));
    if (gives_back) {
        // The release must come before the id is cleared, or the encounter would stay taken with
        // no visitor holding it.
        random_customer_system.release_encounter(encounter_id);
        encounter_id = 0;
        return;
    }
    const i32 total = e->kind >= 1 && e->kind <= RandomCustomerSystem::kScriptKinds
                          ? random_customer_system.dialogue_script_totals[e->kind - 1]
                          : 0;
    // A script number fixed by the encounter wins over a draw among the scripts of its kind.
    // Number 3 gives a file name ending in _3.TXT.
    const i32 number = e->script ? e->script : misc.random_range(1, total);
    char file[kScriptSize];
    std::snprintf(file, sizeof file, "%s_%d.TXT", encounter_kind_name(e->kind), number);
    set_script_file(file);
    // An encounter that names nobody ends here with its script set, and the visitor keeps its own
    // name and look.
    if (!e->chef_first_name && !e->chef_last_name) return;
    const UnitNameRecord* first = unit_name_res.get(e->chef_first_name);
    const UnitNameRecord* last = unit_name_res.get(e->chef_last_name);
    char full[kNameSize];
    // A name part without a record is left blank, and the buffer cuts the full name to the 32
    // characters a visitor can hold.
    std::snprintf(full, sizeof full, "%s %s", first ? first->display_name : "", last ? last->display_name : "");
    set_name(full);
    const StaffInfo* person = staff_res.get(staff_res.find_by_name(e->chef_first_name, e->chef_last_name));
    // Someone missing from the staff table still lends the visitor a name, but the look stays as
    // it was.
    if (!person) return;
    appearance.model_class = person->gender == 'M' ? kMaleModelClass : kFemaleModelClass;
    // A person without a head model is one whole figure, whose number is held in body_model. As in
    // add_scripted, the fields of the other form are zeroed so that only one of them is in force.
    if (person->head_model) {
        appearance.head_model = person->head_model;
        appearance.body_model = person->body_model;
        appearance.unique_model = 0;
    } else {
        appearance.unique_model = person->body_model;
        appearance.head_model = appearance.body_model = 0;
    }
    // The texture belonged to the body the visitor wore before and would otherwise carry over to
    // the new one.
    appearance.body_texture_a = 0;
}
