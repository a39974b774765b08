#pragma once
// Pair tests of two actors' collision shapes: whether they overlap where the
// actors stand, and when they first touch while both move during one step.
// Spheres and cylinders are taken into the world (scaled by the actor's
// uniform scale); a box stays in its actor's model coordinates and the other
// shape is brought into them through the inverse of that actor's world matrix.
// The physics code sees no scene: whoever hands it an actor brings the
// actor's world matrix up to date first (see engine/model/actor_body.h).
#include "engine/physics/collision_shape.h"
#include "engine/physics/shapes.h"

inline constexpr D3DMATRIX kIdentityMatrix{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// What the pair tests read of an actor: its shape, its uniform scale and the
// world matrix that carries its model coordinates into the world (an actor
// without a node stands at the origin unturned).
struct ShapedActor {
    CollisionShape shape{};
    float scale = 0;
    D3DMATRIX world = kIdentityMatrix;
};

// Shapes of no kind, of an unknown kind or of a zero scale meet nothing.
bool actor_shapes_meet(const ShapedActor& a, const ShapedActor& b);
// va and vb are the two actors' displacements during the step; t is the
// fraction of the step at first contact.
bool sweep_actor_shapes(float* t, const ShapedActor& a, const D3DVECTOR* va, const ShapedActor& b, const D3DVECTOR* vb);

// Whether the segment from `from` to `to` meets a sphere, box or cylinder
// shape, in the shape's own coordinates; shapes of other kinds meet nothing.
bool segment_meets_shape(const CollisionShape& shape, const D3DVECTOR& from, const D3DVECTOR& to);
