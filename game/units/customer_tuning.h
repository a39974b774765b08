#pragma once
// The game-play keys the customers' visit, dish choice, satisfaction and
// bill read beside the unit constants: converted on first use and again
// whenever another game-play table replaced the one they came from, so that
// no per-tick path looks a key up.
#include "engine/base/types.h"

struct CustomerTuning {
    u32 generation = 0;
    // "FIRMRATI"
    float food = 0, envir = 0, service = 0, francons = 0, reexclur = 0, grexclur = 0;
    // "RESTATT", "PROGAME", "POPRANK", "GAMEPLAY"
    float comprat = 0, prospeed = 0, recipop = 0;
    i32 mcounter = 1;
    // "ORDER": course chances in percent, then FOODRAND, SELSETP, MINSETCR.
    i16 bbreak = 0, bhot = 0, lsounapp = 0, lapp = 0, lmain = 0, ldess = 0, lbev = 0, aapp = 0, adess = 0, ahot = 0,
        dapp = 0, dsoup = 0, dmain = 0, ddess = 0, dbev = 0, dhot = 0;
    float foodrand = 0, selsetp = 0, minsetcr = 0;
    // "EATTIME", in game minutes.
    float bf_begin = 0, bf_end = 0, lu_begin = 0, lu_end = 0, at_begin = 0, at_end = 0, di_begin = 0, di_end = 0;

    enum Period : i32 { PERIOD_BREAKFAST = 1, PERIOD_LUNCH = 2, PERIOD_TEA = 3, PERIOD_DINNER = 4, PERIOD_OTHER = 5 };
    // The meal period of a time of day; dinner counts as "other times"
    // for the course plans, which ask for it separately.
    i32 period(float minute) const;
    bool in_lunch(float minute) const { return lu_begin <= minute && minute < lu_end; }
    bool in_dinner(float minute) const { return di_begin <= minute && minute < di_end; }
    bool in_tea(float minute) const { return at_begin <= minute && minute < at_end; }
};

const CustomerTuning& customer_tuning();
