#pragma once
// The few vector helpers that particle drawing and model turning share.
#include <cmath>

#include "platform/d3dx9math.h"

namespace particle_math {

using V3 = D3DXVECTOR3;

// Degrees to radians as the scripts' angles are taken; rotation speeds are
// turns per second, a turn being 360 such degrees.
constexpr float kDegree = 0.0174533f;
constexpr float kTurnRadians = 360.0f * kDegree;

inline bool is_zero(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
inline float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(const D3DVECTOR& v) { return std::sqrt(dot(v, v)); }
inline V3 cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// A self-rotation angle moved by its speed (turns per second) over `dt`
// seconds, kept within one turn.
inline void advance_spin(float& angle, float speed, float dt) {
    angle += speed * dt * kTurnRadians;
    if (angle < 0.0f) angle += kTurnRadians;
    if (angle >= kTurnRadians) angle -= kTurnRadians;
}
// The zero vector stays zero.
inline V3 normalised(const D3DVECTOR& v) {
    const float l = length(v);
    return l > 0.0f ? V3(v.x / l, v.y / l, v.z / l) : V3(0.0f, 0.0f, 0.0f);
}

}  // namespace particle_math
