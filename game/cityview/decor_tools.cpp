// The decor editing steps the city view's and the place view's editor modes
// share (see decor_tools.h).
#include "game/cityview/decor_tools.h"

#include "game/city/decor.h"

bool forget_released_decor_type(DecorInfo** held, u32 generation) {
    if (!*held || generation == decor_info_array.generation) return false;
    *held = nullptr;
    return true;
}

void hold_decor_type(DecorInfo** held, u32* generation, DecorInfo* info) {
    forget_released_decor_type(held, *generation);
    if (info == *held) return;
    if (info) info->add_use();
    if (*held) decor_info_array.release_use(*held);
    *held = info;
    *generation = decor_info_array.generation;
}
