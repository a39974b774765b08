#pragma once
// The economy index: the economy's annual interest rate in percent, which
// companies pay on their loans outside campaign scenarios. Once a month it
// takes a random step of 0.1 to 1.0 that is pulled back towards its default
// DEFLI and kept within MAXDI of it. Saved games keep the rate as 4 bytes.
#include "engine/base/types.h"

class EconomyIndex {
public:
    void clear() { rate = 0; }
    // Reads "ECONOMY" DEFLI and MAXDI and sets the rate to the default.
    void init();
    // Reads the limits again on entering the city, keeping the rate that the
    // months or a loaded game set: entering the city after a load must not
    // put a saved rate back to the default. A rate never set (0, outside
    // any band) takes the default.
    void enter_city();
    void deinit() {}
    // A loaded rate into the band the limits give (the default when it is
    // no number): a damaged save must not set the economy beyond it.
    void keep_in_band();
    void next_month();

    float rate = 0;
    float default_rate = 0;
    float max_deviation = 0;
};

extern EconomyIndex economy_index;
