#pragma once
// The value ranges of the particle script. A plain number n is the range
// (n, n); Random(a, b) is (a, b) as written, so min may exceed max. Run-time
// code draws inside a range per component with the game's random generator.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

struct FloatRange {
    float min;
    float max;

    float pick() const;
};

struct VectorRange {
    D3DVECTOR min;
    D3DVECTOR max;

    // x, then y, then z, each drawn in its own range.
    D3DVECTOR pick() const;
};

struct ParticleColor {
    u8 red;
    u8 green;
    u8 blue;
    u8 alpha;
};

struct ColorRange {
    ParticleColor min;
    ParticleColor max;
};
