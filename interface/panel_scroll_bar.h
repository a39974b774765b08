#pragma once
// The vertical scroll bar the panels draw from their own picture sets: the
// track from "sbvtop", "sbvcen" and "sbvbot", and over it the thumb from the
// same pieces with the suffix of its state ("_u" up, "_o" under the cursor,
// "_d" dragged). A thumb too short for its three pieces shows its two ends
// centred on it, kept inside the track. One drawing for every panel, so
// their bars look and behave alike.
#include "engine/base/types.h"

class BmpRes;
class Slider2D;

struct ScrollBarLook {
    // A bar whose range is empty shows its track only.
    bool thumb_only_with_range = false;
};

void draw_panel_scroll_bar(const Slider2D& bar, BmpRes* set, const ScrollBarLook& look = {});
