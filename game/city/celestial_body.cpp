/*
 * Moves and recolours a billboard by the minute of the game day. create turns the start and end
 * values of two phases into rates per minute; update then finds the phase holding the current
 * minute, works out its seven values and hands them to the billboard. Before create both phases
 * have no length, so update finds none and leaves the look alone.
 */
#include "game/city/celestial_body.h"

#include <cmath>
#include <cstring>

#include "game/state/game_clock.h"

namespace {

// The billboard's look: faces the camera, follows it at nine tenths, and is
// drawn with the sky's additive material in the translucent pass.
constexpr float kFollow = 0.9f;
constexpr i32 kShadeMode = 3;
constexpr i32 kStageMode = 0x20021;
constexpr i32 kPass = 2;

// Fractions are cut off and values past the byte wrap, so 256 becomes 0.
u8 colour_byte(float value) { return u8(i32(value)); }

}  // namespace

void CelestialBody::set_rates(const float start[kValues], const float end[kValues], float out_rates[kValues],
                              float duration) {
    // A phase of no length never holds a minute; its rates stay finite.
    for (i32 i = 0; i < kValues; i++) out_rates[i] = duration != 0.0f ? (end[i] - start[i]) / duration : 0.0f;
}

void CelestialBody::create(const float start_0[kValues], const float end_0[kValues], float start_minute_0,
                           float duration_0, const float start_1[kValues], const float end_1[kValues],
                           float start_minute_1, float duration_1, const char* texture, float size, const char*) {
    const float* starts[2] = {start_0, start_1};
    const float* ends[2] = {end_0, end_1};
    const float minutes[2] = {start_minute_0, start_minute_1};
    const float durations[2] = {duration_0, duration_1};
    for (i32 p = 0; p < 2; p++) {
        Phase& phase = phases[p];
        std::memcpy(phase.start, starts[p], sizeof phase.start);
        set_rates(starts[p], ends[p], phase.per_minute, durations[p]);
        phase.start_minute = minutes[p];
        phase.duration = durations[p];
    }
    BillboardSetup setup;
    // The body stands at the first phase's start, in white, until update finds a phase.
    setup.position = D3DVECTOR{start_0[4], start_0[5], start_0[6]};
    setup.width = setup.height = size;
    setup.texture = texture;
    setup.colour = ColorRGBA{255, 255, 255, 255};
    setup.follow = D3DVECTOR{kFollow, kFollow, kFollow};
    setup.shade_mode = kShadeMode;
    setup.stage_mode = kStageMode;
    setup.pass = kPass;
    Billboard::create(setup);
}

// An end past midnight wraps: start 1200 and length 480 end at 240, so minute 60 is held, with 60
// - 1200 + 1440 = 300 minutes elapsed. Where the phases overlap, the first one wins.
i32 CelestialBody::find_phase(float out[kValues], float minute) const {
    for (i32 p = 0; p < 2; p++) {
        const Phase& phase = phases[p];
        const float s = phase.start_minute;
        const float e = std::fmod(s + phase.duration, kMinutesPerDay);
        const bool holds = s <= e ? (s < minute && minute < e)
                                  : ((s < minute && minute <= kMinutesPerDay) || (0.0f <= minute && minute < e));
        if (!holds) continue;
        float elapsed = minute - s;
        if (elapsed < 0.0f) elapsed += kMinutesPerDay;
        for (i32 i = 0; i < kValues; i++) out[i] = phase.start[i] + phase.per_minute[i] * elapsed;
        return p;
    }
    return -1;
}

// The order of the values is fixed here: four colour channels, then the position. The start and
// end arrays given to create must follow it.
void CelestialBody::apply(const float values[kValues]) {
    set_color(
        ColorRGBA{colour_byte(values[0]), colour_byte(values[1]), colour_byte(values[2]), colour_byte(values[3])});
    set_position(D3DVECTOR{values[4], values[5], values[6]});
}

i32 CelestialBody::update(View* view) {
    float values[kValues];
    active_phase = find_phase(values, game_clock.minute);
    if (active_phase != -1) {
        apply(values);
        if (view) orient(view);
    }
    return active_phase;
}
