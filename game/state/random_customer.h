#pragma once
// Random customers: visitors who bring a scripted encounter (a recipe or a
// supplier to tell of, an ingredient or a mysterious item to sell, a chef who
// wants to join...). The designers write the encounters in RandCust<n>.txt
// of RANDCUST.RES; this system reads them, decides which are on offer (by
// campaign stage, or drawn each month in a sandbox game), reserves one for a
// visitor and takes it back when the visitor leaves without using it.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

enum EncounterKind : i8 {
    ENCOUNTER_NONE = 0,
    ENCOUNTER_TELL_RECIPE = 1,
    ENCOUNTER_TELL_INGREDIENT = 2,
    ENCOUNTER_SELL_INGREDIENT = 3,
    ENCOUNTER_TELL_SUPPLIER = 4,
    ENCOUNTER_BUY_RECIPE = 5,
    ENCOUNTER_CHEF_JOIN = 6,
    ENCOUNTER_INCREASE_SKILL = 7,
    ENCOUNTER_TELL_PERFORM_GROUP = 8,
    ENCOUNTER_TELL_FURNI_SUPPLIER = 9,
    ENCOUNTER_SELL_MYSTERIOUS_ITEM = 10,
    ENCOUNTER_KIND_COUNT = 10,
};

enum EncounterState : i8 { ENCOUNTER_FREE = 0, ENCOUNTER_RESERVED = 1, ENCOUNTER_USED = 2 };

struct EncounterIngredient {
    i16 ingredient;
    i16 first;
    i16 second;
    float third;
};

struct Encounter {
    Encounter();

    i16 id;
    i8 kind;
    i16 script;  // 0: the visitor draws one of its kind's scripts
    u8 significance;
    i16 recipe;
    i16 recipe_class;
    i16 recipe_type;
    i16 recipe_grade;
    float price;
    i16 supplier;
    i16 chef_first_name;
    i16 chef_last_name;
    i32 salary;
    i16 ingredient_count;
    i16 skill;
    i16 perform_group;
    i16 furni_supplier;
    i8 state;
    DynArray ingredients;       // i16 ingredient ids
    DynArray ingredient_lines;  // EncounterIngredient*, owned
};

class RandomCustomerSystem {
public:
    static constexpr i32 kScriptKinds = ENCOUNTER_KIND_COUNT;

    RandomCustomerSystem();
    ~RandomCustomerSystem() { clear(); }
    RandomCustomerSystem(const RandomCustomerSystem&) = delete;
    RandomCustomerSystem& operator=(const RandomCustomerSystem&) = delete;

    void init() {}
    void clear();
    void load_file(const char* name);
    // Reads RandCust text of `size` bytes (`text[size]` is a zero); `stage`
    // is the campaign stage, 0 in a sandbox game.
    void parse(const char* text, i32 size, i32 stage);

    // At the start of each campaign stage (stage 1 reloads the campaign's file).
    void plan_campaign_stage();
    // Offers the encounters of stage `stage` and keeps the unused ones of
    // earlier stages in reserve.
    void plan_stage(i32 stage);
    // In a sandbox game, every month; `reload` when the game starts.
    void plan_month(bool reload);
    // Draws `draws` unused encounters into the month's list.
    void draw_month(i32 draws);

    // Reserves a free listed encounter: its id, 0 when none is free.
    i16 pick_encounter();
    // Frees a reserved encounter; answers the state it had (0 for no encounter).
    i8 release_encounter(i16 id);

    Encounter* get(i32 id) const;
    i32 encounter_count() const { return encounters.count; }

    i32 dialogue_script_totals[kScriptKinds];
    DynArray distribution;  // float, percent of the encounters per stage 1, 2, ...
    DynArray current_list;  // i16 ids on offer now
    DynArray earlier_list;  // i16 ids of earlier stages, still unused
    DynArray encounters;    // Encounter*, file order; id = position

private:
    i16 pick_from(DynArray& list);
};

// Names of kinds 0..10; "" outside.
const char* encounter_kind_name(i32 kind);
// The kind of a name in any case; 255 when none.
u8 encounter_kind_from_name(const char* name);

extern RandomCustomerSystem random_customer_system;
