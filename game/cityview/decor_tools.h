#pragma once
// What the decor editing modes of the city view (11 to 13) and of the place
// view (21 to 23) share: the decor type a mode places, held by one use
// while chosen and forgotten when the type array is released under it.
#include "engine/base/types.h"

class DecorInfo;

// Makes `info` the held type: it takes a use, the type held before gives
// one back. A type the array released since it was taken is forgotten
// first, not given back.
void hold_decor_type(DecorInfo** held, u32* generation, DecorInfo* info);
// Forgets a held type that the type array has released since it was taken
// (the pointer would dangle); true when it did.
bool forget_released_decor_type(DecorInfo** held, u32 generation);
