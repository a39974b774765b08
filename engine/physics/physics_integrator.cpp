/*
 * Stateless helpers for the physics world: quadratic roots, a material factor and the quaternion
 * of a rotation vector, none relying on another.
 */
#include "engine/physics/physics_integrator.h"

#include <cmath>

#include "engine/physics/physics_body.h"
#include "engine/physics/roots.h"

i32 PhysicsIntegrator::solve_quadratic(float* r1, float* r2, float a, float b, float c) {
    if (a == 0) return 0;
    return quadratic_roots(r2, r1, a, b, c);
}

float PhysicsIntegrator::material_factor(const PhysicsBody& body, i16 flag) {
    if (body.material != 1 && body.material != 2) return 0;
    return flag ? 0.9f : 1.0f;
}

void PhysicsIntegrator::rotation_quaternion(float out[4], const D3DVECTOR& v) {
    const float length_sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // The division by theta below needs a nonzero length. A v of (0, 0, pi) gives about (0, 0, 1,
    // 0).
    if (length_sq == 0) return;
    const float theta = std::sqrt(length_sq);
    const float s = std::sin(theta / 2) / theta;
    out[0] = v.x * s;
    out[1] = v.y * s;
    out[2] = v.z * s;
    out[3] = std::cos(theta / 2);
}
