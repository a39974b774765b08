#pragma once
// The four advertising media the player books alongside the advertising
// budget (television, radio, newspaper, magazine). Each ticked medium adds
// a random swing of its own size to every player restaurant's daily
// awareness gain; the management page's tick boxes set them. They are part
// of the running program only, not of a saved game, and start ticked.
#include "engine/base/types.h"

class AdvertMedia {
public:
    enum Medium : i32 { TELEVISION = 0, RADIO, NEWSPAPER, MAGAZINE, COUNT };
    // The largest swing of each medium, in percent either way.
    static constexpr i32 kSwing[COUNT] = {25, 20, 15, 10};

    void tick_all() {
        for (u8& t : ticked) t = 1;
    }
    // One day's percent bonus: one draw per ticked medium within its swing,
    // bounds included; nothing for an unticked one.
    i32 daily_bonus() const;

    u8 ticked[COUNT] = {1, 1, 1, 1};
};

extern AdvertMedia advert_media;
