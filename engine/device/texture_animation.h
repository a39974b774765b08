#pragma once
// Texture coordinates that move with time: time curves give a shift for a
// time in milliseconds, and a texture-coordinate animation applies a U and a
// V curve to one texture stage as a texture transform. Curves and
// animations keep no state between evaluations, so one may serve any number
// of users. Neither owns the curves it refers to.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class TexelTimeCurve {
public:
    TexelTimeCurve(float offset_, u32 duration_) : offset(offset_), duration(duration_) {}
    virtual ~TexelTimeCurve() = default;
    virtual float value(u32 t);

    float offset;
    u32 duration;  // ms
};

class TexelTimeConstantCurve : public TexelTimeCurve {
public:
    TexelTimeConstantCurve(float offset_, float value_, u32 duration_);
    float value(u32 t) override;

    float constant;
};

// Runs from `from` to `to` over the duration and holds `to` after it; a
// curve of no duration is at its end at once.
class TexelTimeLinearCurve : public TexelTimeCurve {
public:
    TexelTimeLinearCurve(float offset_, float from_, float to_, u32 duration_);
    float value(u32 t) override;

    float from;
    float to;
    float slope;
};

// `frequency` whole waves over the duration, then held at the last value.
// A curve of no duration stays at its offset.
class TexelTimeSinCurve : public TexelTimeCurve {
public:
    TexelTimeSinCurve(float offset_, float frequency_, float amplitude_, u32 duration_, u32 phase_time);
    float value(u32 t) override;

    float frequency;
    float amplitude;
    float phase;
};

// A sine curve a quarter wave ahead.
class TexelTimeCosCurve : public TexelTimeSinCurve {
public:
    TexelTimeCosCurve(float offset_, float frequency_, float amplitude_, u32 duration_, u32 phase_time);
};

// Curves one after another; its own offset is not added.
class TexelTimeComposedCurve : public TexelTimeCurve {
public:
    explicit TexelTimeComposedCurve(float offset_);
    ~TexelTimeComposedCurve() override;
    float value(u32 t) override;
    // Returns the new total duration.
    u32 push(TexelTimeCurve* curve);

    i32 count = 0;
    TexelTimeCurve** curves = nullptr;
};

class TexCoordAnimation {
public:
    TexCoordAnimation() = default;

    void init(TexelTimeCurve* u, TexelTimeCurve* v);
    // Sets the stage's texture transform for the application's frame time.
    void apply(i32 stage, u32 start_time);
    // The same for a given frame time.
    void apply_at(i32 stage, u32 start_time, u32 frame_time);
    void reset(i32 stage);

    TexelTimeCurve* u_curve = nullptr;
    TexelTimeCurve* v_curve = nullptr;
    u8 u_loops = 1;
    u8 v_loops = 1;
    i32 u_address = D3DTADDRESS_WRAP;
    i32 v_address = D3DTADDRESS_WRAP;
};
