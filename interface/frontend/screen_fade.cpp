/*
 * Turns the milliseconds since a fade began into the opacity of a black rectangle over the screen.
 * A start method records the time, update works out the opacity from it, and draw paints the
 * result.
 */
#include "interface/frontend/screen_fade.h"

#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"

namespace {
constexpr i32 kOpaque = 255;
}

void ScreenFade::start_fade_in(u32 now) {
    state = FADING_IN;
    start = now;
}

void ScreenFade::start_fade_out(u32 now) {
    state = FADING_OUT;
    start = now;
}

void ScreenFade::update(u32 now) {
    const float passed = float(now - start);
    // A duration of 0 seconds ends the fade at its first update.
    const auto span = [](u32 seconds) { return seconds ? float(seconds * 1000) : 1.0f; };
    // Stays 0 without a fade. Halfway through a 1 second fade out, 0.5 * 255 gives 127.5, kept as
    // 127.
    float a = 0.0f;
    if (state == FADING_OUT)
        a = passed / span(fade_out_seconds) * float(kOpaque);
    else if (state == FADING_IN)
        a = float(kOpaque) - passed / span(fade_in_seconds) * float(kOpaque);
    if (a < 0.0f) a = 0.0f;
    if (a > float(kOpaque)) a = float(kOpaque);
    alpha = i32(a);
    // From here draw paints nothing, even after a fade out.
    if ((state == FADING_OUT && alpha == kOpaque) || (state == FADING_IN && alpha == 0)) state = NONE;
}

void ScreenFade::draw() {
    if (state == NONE) return;
    const u32 colour = u32(alpha) << 24;
    canvas.put_texture(0, 0, i16(current_display_mode.width - 1), i16(current_display_mode.height - 1), nullptr,
                       {.colour = colour}, 3);
}
