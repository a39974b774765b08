#pragma once
// Colour checks for read-back pictures (0xAARRGGBB, alpha ignored). A drawn
// colour lands a few steps off the data's (filtering, blending, rounding),
// and how far a check may allow depends on what it draws over, so each
// check names its own tolerance; the arithmetic lives here once.
#include <algorithm>
#include <cmath>

#include "engine/base/types.h"

namespace pixels {

// The channel `shift` bits up: 16 red, 8 green, 0 blue.
inline i32 channel(u32 c, i32 shift) { return i32((c >> shift) & 0xFF); }
inline i32 red(u32 c) { return channel(c, 16); }
inline i32 green(u32 c) { return channel(c, 8); }
inline i32 blue(u32 c) { return channel(c, 0); }

// Every channel of `a` within `tolerance` of `b`'s.
inline bool near(u32 a, u32 b, i32 tolerance) {
    const auto close = [tolerance](i32 p, i32 q) { return p - q <= tolerance && q - p <= tolerance; };
    return close(red(a), red(b)) && close(green(a), green(b)) && close(blue(a), blue(b));
}

// Light text and frames: every channel above 200.
inline bool bright(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

// Dark text and backing: every channel below `ceiling`.
inline bool dark(u32 c, i32 ceiling) { return red(c) < ceiling && green(c) < ceiling && blue(c) < ceiling; }

// Relative luminance of an sRGB colour, and the contrast ratio of two (1 for
// the same colour, 21 for black on white; 4.5 is where small text reads).
inline double luminance(u32 c) {
    const auto linear = [](i32 v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red(c)) + 0.7152 * linear(green(c)) + 0.0722 * linear(blue(c));
}
inline double contrast(u32 a, u32 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace pixels
