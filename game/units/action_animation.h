#pragma once
// A person action's animation in an animation set, by number: the names are
// searched once per set and action and again only after a set's names
// change, since the poses ask for theirs on every step of every unit.
#include "engine/base/types.h"

class AnimDef;

// The number and part of the action's animation in `set` (0 and 0 without
// a set or without an animation of the action's name).
void find_action_animation(AnimDef* set, i32 code, i16* index, u8* kind);
