#pragma once
// The physics world's integrator. It holds no data; its operations are the
// per-body hooks of the world's step and the solvers the step would use. The
// step itself moves nothing: a processed body ends each frame where its actor
// already stands.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class PhysicsBody;
class PhysicsMeshTable;
class PhysicsWorld;

class PhysicsIntegrator {
public:
    void step(PhysicsBody*, PhysicsWorld*, u32 /*now*/, float /*elapsed_ms*/, PhysicsMeshTable*) {}
    // 0.9 or 1.0 (flag clear) for materials 1 and 2, 0 for any other.
    static float material_factor(const PhysicsBody& body, i16 flag);
    static i32 accept() { return 1; }
    static i32 reject() { return 0; }

    // Roots of a x^2 + b x + c, the larger first when a > 0 (the reverse of
    // the free solve_quadratic); a = 0 has no roots here. Roots that are not
    // found leave the outputs as they were.
    static i32 solve_quadratic(float* r1, float* r2, float a, float b, float c);
    // The rotation by |v| radians about v as (x, y, z, w); a zero v leaves
    // out as it was.
    static void rotation_quaternion(float out[4], const D3DVECTOR& v);
};
