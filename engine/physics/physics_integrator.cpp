#include "engine/physics/physics_integrator.h"

#include <cmath>

i32 PhysicsIntegrator::solve_quadratic(float* r1, float* r2, float a, float b, float c) {
    if (a == 0) return 0;
    float disc = b * b - 4 * a * c;
    float k = 1 / (2 * a);
    if (disc == 0) {
        *r1 = *r2 = -b * k;
        return 1;
    }
    if (disc > 0) {
        float s = std::sqrt(disc);
        *r1 = (-b + s) * k;
        *r2 = (-b - s) * k;
        return 2;
    }
    return 0;
}
