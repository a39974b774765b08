#pragma once
// Root solvers of the physics geometry: the swept tests reduce "when do two
// moving shapes first touch" to the first root of a polynomial in the time
// parameter. Single-precision in and out; the quartic search evaluates its
// polynomial in double precision.
#include "engine/base/types.h"

// The roots (-b - s) / 2a and (-b + s) / 2a of a x^2 + b x + c with a != 0
// and s the root of the discriminant: 0, 1 (a double root in both) or 2.
i32 quadratic_roots(float* minus, float* plus, float a, float b, float c);
// Roots of a x^2 + b x + c: 0, 1 or 2; for a > 0, *r1 is the smaller root.
// With a = 0 the linear root goes to both outputs, and a = b = 0 has none.
// Roots that are not found leave the outputs as they were.
i32 solve_quadratic(float* r1, float* r2, float a, float b, float c);

// The first root of a x^4 + b x^3 + c x^2 + d x + e found on [lo, hi], or
// lo - 1 when there is none. The interval is sampled in 16 steps; a sign
// change, or a dip toward zero, is refined by a finer search or by Newton's
// method. A polynomial of degree two or less is solved directly, and that
// root is answered even when it lies beyond hi.
float quartic_first_root(float a, float b, float c, float d, float e, float lo, float hi);
// Eight Newton steps from x0; the iterate with the smallest |p| wins.
float quartic_newton(float a, float b, float c, float d, float e, float x0);

// The crossing of a1 x + b1 y + c1 = 0 and a2 x + b2 y + c2 = 0; false, with
// nothing written, when the lines are parallel.
bool solve_lines_2d(float* x, float* y, float a1, float b1, float c1, float a2, float b2, float c2);

// Stands where a pair of shapes has no test: it never reports contact.
bool never_meets(float, float, float, float, float, float);
