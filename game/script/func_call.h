#pragma once
// One call of a table-driven script function (the FUNC, CAMERA, ACTION and
// PARA keywords) as its row sees it: the arguments read as the row's table
// types them, with no conversion (an int passed where a float is expected is
// read as the float of the same bits), the result written into the calling
// statement, and the lookups the vocabularies share for naming units, firms,
// staff, cities, places, recipes and directions. Every lookup that finds
// nothing answers null or 0; what a function does with that is its own row's
// business.
#include "engine/base/types.h"

class Firm;
class Group;
class Place;
class Recipe;
struct RecipeInfo;
class ScriptStatementFunctionCode;
class Unit;

// How a unit argument reads: 0 may stand for the holder's unit, -1 for the
// player unit of the current place; a plain id otherwise.
enum UnitArgument : u8 {
    UNIT_PLAIN = 0,
    UNIT_HOLDER = 1,        // 0 is the holder's unit
    UNIT_PLACE_PLAYER = 2,  // -1 is the current place's player unit
    UNIT_HOLDER_OR_PLACE_PLAYER = UNIT_HOLDER | UNIT_PLACE_PLAYER,
};

// The views a script names: "CITY_VIEW" or "PLACE_VIEW", any case.
enum ScriptViewName : i32 { SCRIPT_VIEW_NONE = 0, SCRIPT_VIEW_CITY = 1, SCRIPT_VIEW_PLACE = 2 };

struct FuncCall {
    ScriptStatementFunctionCode& code;
    u8 holder_kind;
    void* holder;

    // ---- arguments (1-based) ---------------------------------------------
    i32 count() const;
    i32 type(i32 n) const;
    // The four bytes of an int or float argument as an int; `otherwise`
    // when the argument is missing or of another type.
    i32 int_arg(i32 n, i32 otherwise = 0) const;
    // The same bytes as a float.
    float float_arg(i32 n, float otherwise = 0) const;
    // A text argument; "" when missing or of another type.
    const char* text_arg(i32 n) const;
    // A vector argument's three floats; false (out untouched) when missing
    // or of another type.
    bool vector_arg(i32 n, float out[3]) const;

    // ---- the result --------------------------------------------------------
    void result_int(i32 value) const;
    void result_float(float value) const;
    void result_text(const char* text) const;
    void result_vector(const float value[3]) const;

    // ---- shared lookups ------------------------------------------------------
    // The holder's unit: the player or customer that runs the script; null
    // for a place or the game.
    Unit* holder_unit() const;
    // The unit an id names under the given reading.
    Unit* unit(i32 id, UnitArgument reading) const;
    // The unit of argument n.
    Unit* unit_arg(i32 n, UnitArgument reading) const { return unit(int_arg(n), reading); }
    // The last firm whose restaurant name is `name`. With `empty_is_holders`
    // an empty name names the holding customer's firm (no firm for other
    // holders).
    Firm* restaurant(const char* name, bool empty_is_holders) const;
    // The staff member named by the first and last name of arguments n and
    // n + 1 (case counts): the last such unit, a chef when `chef_only`.
    Unit* staff_arg(i32 n, bool chef_only) const;
    // A panel's wait with a start time in argument n and a time-out in n + 1
    // (60 s when missing): over once the millisecond clock is that far past
    // a start of 1 or more; a start below 1 never times out.
    bool timed_out(i32 n) const;
};

namespace script_lookup {

// The first place, scanning the cities and their place buildings from the
// last down, that carries the place name `name`; null when none.
Place* place(const char* name);
// A 1-based index into the player company's recipe list.
Recipe* company_recipe(i32 index);
// A 1-based record number of the recipe table.
RecipeInfo* recipe(i32 id);
// "N" 0, "E" 2, "S" 4, "W" 6 by the text's first character (case counts);
// false for anything else.
bool direction_letter(const char* text, i32* direction);
// The byte angle of a direction 0..7 (32 steps a direction).
u8 direction_angle(i32 direction);
ScriptViewName view_name(const char* text);
// The place the place view shows; null when none.
Place* current_place();
// The player's company: the first company of the group array.
Group* player_company();

}  // namespace script_lookup

// ---- shared by the place and people rows -------------------------------------
namespace script_lookup {

// A script's character name as shown: split at its first blank, each part
// looked up as a NAME key (case counts); both found give the two display
// texts joined by a blank, only the first its display text, neither the
// name unchanged. Cut to fit `size` bytes.
void display_name(const char* name, char* out, i32 size);

}  // namespace script_lookup
