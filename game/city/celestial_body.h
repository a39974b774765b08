#pragma once
// A sun or a moon as a camera-facing quad that moves and changes colour over
// the game day, in up to two timed phases (a phase may run across midnight).
// Outside both phases it keeps its last look.
#include "engine/base/types.h"
#include "engine/fx/billboard.h"

class View;

class CelestialBody : public Billboard {
public:
    // The seven values a phase interpolates: red, green, blue, alpha, x, y, z.
    static constexpr i32 kValues = 7;
    static constexpr float kMinutesPerDay = 1440.0f;

    struct Phase {
        float start[kValues];
        float per_minute[kValues];
        float start_minute;
        float duration;
    };
    static_assert(sizeof(Phase) == 64, "a phase is 64 bytes");

    CelestialBody() = default;
    ~CelestialBody() override {}

    void create(const float start_0[kValues], const float end_0[kValues], float start_minute_0, float duration_0,
                const float start_1[kValues], const float end_1[kValues], float start_minute_1, float duration_1,
                const char* texture, float size, const char* name);
    // The phase of the game clock's minute (0, 1 or -1); inside one, the body
    // takes its values and turns to the view.
    i32 update(View* view);
    // The phase that holds the minute, with its values at that minute in
    // `out`; -1 (out untouched) when neither does. A phase holds the minutes
    // after its start up to its end.
    i32 find_phase(float out[kValues], float minute) const;
    void apply(const float values[kValues]);
    static void set_rates(const float start[kValues], const float end[kValues], float out_rates[kValues],
                          float duration);

    i32 active_phase = -1;
    Phase phases[2] = {};
};
