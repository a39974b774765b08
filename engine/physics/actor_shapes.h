#pragma once
// Pair tests of two actors' collision shapes: whether they overlap where the
// actors stand, and when they first touch while both move during one step.
// Spheres and cylinders are taken into the world (scaled by the actor's
// uniform scale); a box stays in its actor's model coordinates and the other
// shape is brought into them through the inverse of that actor's world matrix.
#include "engine/physics/shapes.h"

class TransformNode;

enum : u8 { SHAPE_NONE = 0, SHAPE_SPHERE = 1, SHAPE_BOX = 2, SHAPE_CYLINDER = 3 };

// An actor's collision shape in its model coordinates: a sphere is centre and
// radius (s[0..3]), a box its minimum then maximum corner, a cylinder centre,
// radius and whole height (s[0..4]).
struct CollisionShape {
    u8 kind;
    float s[6];
};

// What the pair tests read of an actor: its shape, its uniform scale and its
// root transform node, whose world matrix carries model coordinates into the
// world (an actor without a node stands at the origin unturned). An actor
// hands these three over here once Actor exists.
struct ShapedActor {
    CollisionShape shape;
    float scale;
    TransformNode* root;
};

// Shapes of no kind, of an unknown kind or of a zero scale meet nothing.
bool actor_shapes_meet(const ShapedActor& a, const ShapedActor& b);
// va and vb are the two actors' displacements during the step; t is the
// fraction of the step at first contact.
bool sweep_actor_shapes(float* t, const ShapedActor& a, const D3DVECTOR* va, const ShapedActor& b, const D3DVECTOR* vb);
