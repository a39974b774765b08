#pragma once
// The physics world's integrator. It holds no data; its operations are the
// per-body hooks of the world's step and the solvers the step would use.
#include "engine/base/types.h"

class PhysicsIntegrator {
public:
    // Roots of a x^2 + b x + c, the larger first when a > 0 (the reverse of
    // the free solve_quadratic); a = 0 has no roots here. Roots that are not
    // found leave the outputs as they were.
    static i32 solve_quadratic(float* r1, float* r2, float a, float b, float c);
};
