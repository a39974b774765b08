/*
 * Turns elapsed time into texture shifts and loads them into a stage's texture transform.
 * TexCoordAnimation subtracts a start time from the frame time, wraps it for looping curves, asks
 * its U and V curves for values and writes the result through sys3d and its device. These settings
 * outlast the draw, so reset belongs after the drawing that needed them.
 */
#include "engine/device/texture_animation.h"

#include <cmath>

#include "engine/app/sys_frame_regulator.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "platform/d3dx9math.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

u32 clamp_time(u32 t, u32 duration) { return t < duration ? t : duration; }

}  // namespace

float TexelTimeCurve::value(u32) { return 0.0f; }

TexelTimeConstantCurve::TexelTimeConstantCurve(float offset_, float value_, u32 duration_)
    : TexelTimeCurve(offset_, duration_), constant(value_) {}

float TexelTimeConstantCurve::value(u32) { return offset + constant; }

TexelTimeLinearCurve::TexelTimeLinearCurve(float offset_, float from_, float to_, u32 duration_)
    : TexelTimeCurve(offset_, duration_),
      from(from_),
      to(to_),
      slope(duration_ ? (to_ - from_) / float(duration_) : 0) {}

float TexelTimeLinearCurve::value(u32 t) {
    if (duration == 0) return offset + to;
    // With offset 0.5 and a run from 0 to 1 over 1000 ms the slope is 0.001, so t = 250 gives 0.5
    // + 0 + 0.25 = 0.75.
    return offset + from + float(clamp_time(t, duration)) * slope;
}

TexelTimeSinCurve::TexelTimeSinCurve(float offset_, float frequency_, float amplitude_, u32 duration_, u32 phase_time)
    : TexelTimeCurve(offset_, duration_),
      frequency(frequency_),
      amplitude(amplitude_),
      phase(duration_ ? kTwoPi * float(phase_time) / float(duration_) : 0) {}

float TexelTimeSinCurve::value(u32 t) {
    if (duration == 0) return offset;
    float angle = float(clamp_time(t, duration)) * frequency * kTwoPi / float(duration) + phase;
    return float(offset + amplitude * std::sin(double(angle)));
}

// Adding duration / 4 to the phase time gives the quarter wave: of 1000 ms, 250 ms become a phase
// of pi / 2.
TexelTimeCosCurve::TexelTimeCosCurve(float offset_, float frequency_, float amplitude_, u32 duration_, u32 phase_time)
    : TexelTimeSinCurve(offset_, frequency_, amplitude_, duration_, phase_time + duration_ / 4) {}

TexelTimeComposedCurve::TexelTimeComposedCurve(float offset_) : TexelTimeCurve(offset_, 0) {}

TexelTimeComposedCurve::~TexelTimeComposedCurve() {
    if (curves) MEM_DEL(curves);
}

u32 TexelTimeComposedCurve::push(TexelTimeCurve* curve) {
    curves = static_cast<TexelTimeCurve**>(MEM_RESIZE(curves, i32(sizeof(TexelTimeCurve*)) * (count + 1)));
    curves[count++] = curve;
    duration += curve->duration;
    return duration;
}

float TexelTimeComposedCurve::value(u32 t) {
    if (count == 0) return 0.0f;
    t = clamp_time(t, duration);
    for (i32 i = 0; i < count; i++) {
        // With curves of 100 and 200 ms, t = 150 passes the first and asks the second for its own
        // time 50; t = 100 is still the first one's end.
        if (curves[i]->duration >= t) return curves[i]->value(t);
        t -= curves[i]->duration;
    }
    return curves[count - 1]->value(curves[count - 1]->duration);
}

void TexCoordAnimation::init(TexelTimeCurve* u, TexelTimeCurve* v) {
    u_curve = u;
    v_curve = v;
    u_loops = v_loops = 1;
    u_address = v_address = D3DTADDRESS_WRAP;
}

void TexCoordAnimation::apply(i32 stage, u32 start_time) { apply_at(stage, start_time, frame_regulator.last); }

void TexCoordAnimation::apply_at(i32 stage, u32 start_time, u32 frame_time) {
    if (stage < 0 || stage > 7) return;
    u32 elapsed = frame_time - start_time;
    auto curve_time = [elapsed](const TexelTimeCurve* c, u8 loops) {
        // A looping curve of 1000 ms turns 2300 ms into 300, while exactly 1000 stays 1000 and
        // shows the end value. The zero test also keeps the modulo from dividing by zero.
        return (c->duration != 0 && elapsed > c->duration && loops) ? elapsed % c->duration : elapsed;
    };
    D3DMATRIX m;
    D3DXMatrixIdentity(&m);
    // Two-component coordinates meet the stage matrix as (u, v, 1), so the third row is the one
    // that shifts them.
    if (u_curve) m._31 = u_curve->value(curve_time(u_curve, u_loops));
    if (v_curve) m._32 = v_curve->value(curve_time(v_curve, v_loops));
    sys3d.set_addressu(stage, u32(u_address));
    sys3d.set_addressv(stage, u32(v_address));
    sys3d.device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &m);
    sys3d.set_texturetransformflags(stage, D3DTTFF_COUNT2);
}

void TexCoordAnimation::reset(i32 stage) {
    if (stage < 0 || stage > 7) return;
    if (u_curve) sys3d.set_addressu(stage, D3DTADDRESS_WRAP);
    if (v_curve) sys3d.set_addressv(stage, D3DTADDRESS_WRAP);
    sys3d.set_texturetransformflags(stage, D3DTTFF_DISABLE);
    D3DMATRIX m;
    D3DXMatrixIdentity(&m);
    sys3d.device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &m);
}
