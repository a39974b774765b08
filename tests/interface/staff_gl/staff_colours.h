#pragma once
// The colour checks the staff panels' pictures share: the panels draw light
// and dark text on their strips and green gauges, within ten steps of the
// data's colours.
#include "engine/base/types.h"
#include "tests/support/pixels.h"

namespace staff_colours {

using pixels::blue;
using pixels::bright;
using pixels::green;
using pixels::red;
inline bool near(u32 a, u32 b, i32 tolerance = 10) { return pixels::near(a, b, tolerance); }
inline bool dark(u32 c) { return pixels::dark(c, 60); }
inline bool greenish(u32 c) { return green(c) > 120 && green(c) > red(c) + 40 && green(c) > blue(c) + 40; }

}  // namespace staff_colours
