#pragma once
// The rules of a restaurant's day and month close that do not need the
// firm itself: which kitchen orders the day close settles, what the monthly
// morale check does with a staff member, and what a mentor chef teaches.
#include "engine/base/types.h"

// A kitchen order in this state was paid by its customer, whose payment
// booked it and recorded the served dish: the day close only clears it.
constexpr i32 KITCHEN_ORDER_PAID = 5;
inline bool kitchen_order_to_settle(i32 state) { return state != KITCHEN_ORDER_PAID; }

enum class StaffMoraleVerdict { STAYS, WARNED, RESIGNS };

// A member rated below STAFFATT RESMORAL resigns when the draw (0..RESMORAL
// - 1) is not below its rating; one rated below twice RESMORAL is warned.
StaffMoraleVerdict staff_morale_verdict(float rating, float resign_level, i32 draw);

// Skill points a linked chef gains on a recipe from a mentor that is better
// at it: 1 to 5 by how far it lags, nothing when it does not.
i32 mentor_skill_gain(float mentor_skill, float chef_skill);
