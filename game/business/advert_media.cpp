/*
 * Sums independent swings, so four ticked media give -70 to 70 percent.
 */
#include "game/business/advert_media.h"

#include "engine/base/misc.h"

i32 AdvertMedia::daily_bonus() const {
    i32 bonus = 0;
    for (i32 m = 0; m < COUNT; ++m)
        if (ticked[m]) bonus += misc.random_range(-kSwing[m], kSwing[m]);
    return bonus;
}
