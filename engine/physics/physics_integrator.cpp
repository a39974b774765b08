#include "engine/physics/physics_integrator.h"

#include "engine/physics/roots.h"

i32 PhysicsIntegrator::solve_quadratic(float* r1, float* r2, float a, float b, float c) {
    if (a == 0) return 0;
    return quadratic_roots(r2, r1, a, b, c);
}
