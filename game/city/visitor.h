#pragma once
// Visitors: the people of a city who may walk its streets and become a
// restaurant's customers. Most wait at a walker emitter where they live;
// groups of up to four leave together, each member on a walker of its own,
// and either go home again or turn into customer units at their target
// restaurant. Every city's visitors live in the one `visitor_array`; the
// visitor record is saved byte for byte, so its 355-byte layout is a file
// layout. The step of visitor_generate.cpp keeps each city's number of
// pedestrians near its target and makes the groups sent to restaurants.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "game/res/unit_appearance.h"

struct VisitorGroup;

enum CustomerKind : i8 { CUSTOMER_LOCAL = 0, CUSTOMER_TOURIST = 1 };
constexpr i32 kLocalClassCount = 7;
constexpr i32 kTouristClassCount = 4;

enum AgeClass : i32 { AGE_CHILD = 1, AGE_ADULT = 2, AGE_SENIOR = 3 };
enum VisitorGender : u8 { GENDER_MALE = 1, GENDER_FEMALE = 2 };

enum GroupRole : u8 { ROLE_LEADER = 1, ROLE_PARTNER = 2, ROLE_SON = 3, ROLE_DAUGHTER = 4, ROLE_FRIEND = 7 };
enum GroupKind : u8 {
    GROUP_SINGLE = 0,
    GROUP_COUPLE = 1,
    GROUP_TWO_FRIENDS = 2,
    GROUP_THREE_FRIENDS = 3,
    GROUP_FOUR_FRIENDS = 4,
    GROUP_COUPLE_CHILD = 5,
    GROUP_COUPLE_CHILDREN = 6,
    GROUP_ADULT_CHILDREN = 7,
};

#pragma pack(push, 1)
struct VisitorGroupMember {
    u8 role;
    i32 visitor_id;
};

struct VisitorGroup {
    static constexpr i32 kMaxMembers = 4;
    i32 member_count;
    VisitorGroupMember members[kMaxMembers];
    u8 group_kind;
    u16 group_flags;
};

// The saved part of a visitor. The group is a pointer in memory; its slot
// in the record only says whether there is one.
struct VisitorRecord {
    static constexpr i32 kNameSize = 33;
    static constexpr i32 kScriptSize = 261;

    u32 id;
    i16 unit_id;
    i32 walker_id;
    i16 city_id;
    i16 home_emitter_id;
    i16 reserved_a;
    i16 emitter_id;
    i8 customer_class;
    i8 customer_kind;
    i16 age;
    u8 gender;
    char name[kNameSize];
    char script_file[kScriptSize];
    u8 script_set;
    i16 encounter_id;
    u8 will_go;
    i16 target_firm_id;
    u8 scripted;
    u32 group_slot;
    u8 is_follower;
    u8 in_group;
    u8 reserved_b;
    u8 food_expectation;
    i16 price_expectation;
    i16 favourite_recipe_id;
    UnitAppearance appearance;
};
#pragma pack(pop)
static_assert(sizeof(VisitorGroup) == 27, "a visitor group is 27 bytes when saved");
static_assert(sizeof(VisitorRecord) == 355, "a visitor is 355 bytes when saved");

class Visitor : public VisitorRecord {
public:
    static constexpr i32 kMaxNameLen = kNameSize - 1;
    static constexpr i32 kMaxScriptLen = kScriptSize - 1;

    void clear();
    void init(i32 city);
    void draw_age(i32 child_percent, i32 adult_percent, i32 gender_);
    i32 age_class() const;
    void draw_customer_class();
    void set_name(const char* text);
    void set_script_file(const char* text);
    bool has_script() const { return script_file[0] != 0; }
    Visitor* group_leader() const;
    void return_to_emitter(i32 emitter);
    void release_encounter(bool keep_chef_join);
    void free_group();
    void release() { free_group(); }

    // Generation (visitor_generate.cpp; the step and the guests it sends to
    // the firms, which stand above the city, in game/world/visitor_firms.cpp).
    i32 leave_walker_emitter(bool spawn);
    void add_friends(i32 n);
    void set_expectations(i32 firm);
    void choose_appearance(bool clear_first);
    // The player's own head-and-body pairs for passers-by: a worn pair stays;
    // otherwise one is drawn now and then among the pairs of the visitor's
    // gender offered in this kind of game. True when the look is settled.
    bool choose_named_pair();
    static constexpr i32 kMaxPairCandidates = 64;
    // The kind of pair offered to visitors.
    static constexpr u8 kPairCustomerKind = 1;
    void assign_encounter();

    // The members of the visitor's group (itself alone without one), leader
    // first: fills at most four and answers the count.
    i32 members(Visitor** out) const;
    i32 group_size() const { return group ? group->member_count : 1; }

    VisitorGroup* group;
};

// Where a visitor's group leader or a member is looked up by id.
Visitor* find_visitor(i32 id);

// Class index by name ("LOCAL_MIDDLE" 4, "TOURIST_UPPER" 1), -1 for others;
// kind by name ("LOCAL" 0, "TOURIST" 1), -1 for others; case is ignored.
i32 customer_class_from_name(const char* text);
i32 customer_kind_from_name(const char* text);

// The tuning of visitor generation, read on first use and kept until the
// game-play table changes.
struct VisitorTuning {
    static constexpr i32 kHours = 24;
    u32 generation = 0;
    i32 will_go = 0;
    i32 single_adult = 0;
    i32 friends_adult = 0;
    i32 friends_senior = 0;
    float firm_interval = 0;  // GVISINT, game minutes
    float visitors_per_customer = 0;
    float pop_ratio = 0;
    i32 expectation_spread = 0;
    i32 expectation_offset = 0;
    i32 encounter_percent = 0;    // script: chance that a visitor bound for a firm brings an encounter
    i32 encounters_per_firm = 0;  // script/f: the most such customers in one firm
    i8 generate[kHours] = {};
    i8 genecafe[kHours] = {};
    i32 generate_count = kHours;
    i16 generate_sum = 0;
    i16 genecafe_sum = 0;
    float departure_interval = 0;  // GVISINTR, game minutes between the street's departures
};

class VisitorArray {
public:
    static constexpr i32 kGrowStep = 100;
    // Most pedestrians a city's target asks for: the target is 16-bit.
    static constexpr i32 kMaxStreetTarget = 32767;

    VisitorArray() { visitors.init(i32(sizeof(Visitor*)), kGrowStep, 0, 0); }
    ~VisitorArray() { deinit(); }
    VisitorArray(const VisitorArray&) = delete;
    VisitorArray& operator=(const VisitorArray&) = delete;

    void init() {}
    void deinit();
    i32 add(i32 city);
    void remove(i32 id);
    // Inline: the street's steps look visitors up for every walker every tick.
    Visitor* get(i32 id) const {
        if (id < 1 || id > visitors.count) return nullptr;
        return *static_cast<Visitor**>(visitors.get(id));
    }
    i32 count() const { return visitors.count; }
    void next_month();

    // Generation (visitor_generate.cpp; the step and the guests it sends to
    // the firms, which stand above the city, in game/world/visitor_firms.cpp).
    void load_generation_tables();
    void process();
    void process_visitors_generate_walker();
    void process_visitors_random_generate_walker();
    i32 add_group(i32 city, i32 kind, i32 firm);
    i32 add_scripted(i32 city, i32 kind, i32 customer_class, i32 age, i32 gender, const char* name, const char* script,
                     i32 firm, i32 model_class, i32 first_model, i32 second_model, i32 last_value);
    // Gives every home emitter of every city its share of the city's
    // population as waiting residents (the start of a new game).
    void create_residents();

    // The pedestrian target of a city at an hour: population x base share x
    // POPRATIO x GENERATE[hour] / 10000, held to the 16-bit range.
    i32 street_target(i32 city, i32 hour);
    // Cuisine-class groups of a firm's cuisine, by the hourly table they follow.
    static constexpr i32 kGenerateGroup = 1;
    static constexpr i32 kCafeGroupFirst = 2, kCafeGroupLast = 3;
    // What one firm-driven run adds to a firm's accumulator: its customer
    // count x GVISMOD, times the hour's GENERATE (group 1) or GENECAFE
    // (groups 2 and 3) share of a GVISINT interval over the table's sum. A
    // table summing to 0 sends nobody; other groups take the count alone.
    float firm_visitor_rate(i32 customers, i32 cuisine_group, i32 hour);
    // The kind of the group an accumulator lets leave in one run, -1 for
    // none: below 2 only one run in four sends a single; 2 or more always
    // send a group of up to that many.
    static i32 firm_group_kind(float accumulator);
    // Hour index of a time of day in game minutes, 0..23.
    static i32 hour_index(float minute);
    const VisitorTuning& tuning();
    // Sums of the hourly tables; a sum of 0 is looked at again every time.
    i32 generate_sum();
    i32 genecafe_sum();

    DynArrayB visitors;  // Visitor pointers
    VisitorTuning tune;
    // Times of day of the last firm-driven run and departure pass; below 0
    // until the first step.
    float last_firm_run = -1;
    float last_departure = -1;

    // Visitors come and go all day: the records and group blocks of those
    // who went are kept for the next ones, at most this many of each, so
    // that a running street allocates nothing.
    static constexpr i32 kMaxSpares = 64;
    // A zeroed group block.
    VisitorGroup* new_group();
    void free_group(VisitorGroup* group);
    // Keeps group blocks ahead for `groups` groups out at once (as many as
    // the kept blocks hold), so that a street's first busy hour takes none.
    void reserve_groups(i32 groups);
    // Fills the kept records up to as many as are kept: the guests a game's
    // restaurants send come and go as visitors of their own, and the most
    // of them out at once is reached only over its first days (each new
    // high made a record). Made when a game's visitors are made or loaded.
    void stock_spare_visitors();

private:
    void drop_spares();
    Visitor* spare_visitors[kMaxSpares] = {};
    i32 spare_visitor_count = 0;
    VisitorGroup* spare_groups[kMaxSpares] = {};
    i32 spare_group_count = 0;
};

extern VisitorArray visitor_array;

// Asked for every walker every tick by the street's pedestrian count: inline.
inline Visitor* Visitor::group_leader() const {
    if (!in_group || !group) return nullptr;
    for (i32 k = 0; k < group->member_count && k < VisitorGroup::kMaxMembers; ++k) {
        Visitor* v = visitor_array.get(group->members[k].visitor_id);
        if (v && !v->is_follower) return v;
    }
    return nullptr;
}

// Counts the scripts given to visitors since the program started (from 1):
// a customer whose visitor had none looks again only after it moved.
u32 visitor_script_changes();
