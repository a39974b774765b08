#pragma once
// Every unit of the game, by id. A removed unit leaves its slot empty for
// the reuse delay, so that an id kept somewhere never silently names a newer
// unit. The factory makes the class that a unit type calls for; the
// scratch lists are buffers that unit code borrows within one operation.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "engine/base/types.h"

class Unit;

class UnitArray {
public:
    static constexpr i32 kGrowStep = 300;
    static constexpr i32 kReuseDelay = 10;
    static constexpr i32 kMaxUnits = 32767;
    static constexpr i32 kScratchGrow = 50;
    // A chef's recipe entry: the recipe definition and the skill.
    static constexpr i32 kChefRecipeBytes = 6;

    UnitArray();
    ~UnitArray();
    UnitArray(const UnitArray&) = delete;
    UnitArray& operator=(const UnitArray&) = delete;

    // A new, zeroed unit of the class of the type, not yet in the array;
    // null for a type without a class.
    static Unit* create_unit(i16 type);
    // The new unit's id; 0 for a type without a class or a full array. The
    // caller initialises the unit (Unit::init).
    i16 add_unit(i16 type);
    // A unit a saved game made, in the next slot; that slot's number.
    i32 add_loaded(Unit* unit);
    void del_unit(i16 id);
    void clear();
    Unit* get(i32 id) const;
    i32 size() const { return units.count; }
    i32 live_count() const { return live; }
    // Moves whenever a staff member comes to an id (made or loaded) or the
    // array is cleared: a firm's staff list built before may then miss one.
    u32 staff_stamp() const { return staff_stamp_; }

    DynArrayB units;  // Unit pointers
    i32 reserved = 0;
    // The slice of movement time a catch-up pass gives each unit (0 outside one).
    float movement_step = 0;
    DynArray scratch_a, scratch_b;  // 4-byte elements
    DynArray scratch_c, scratch_d;  // 2-byte elements
    // The blocks of the chefs' recipe entries: a chef learns a recipe while
    // it cooks, and the room for what it may learn is made at its hiring.
    RecordPool chef_recipes{kChefRecipeBytes};
    // Path searches made since the counter was last reset (the benchmark reads it).
    i32 path_searches = 0;

private:
    i32 live = 0;
    u32 staff_stamp_ = 0;
};

extern UnitArray unit_array;
