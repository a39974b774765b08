/*
 * Answers each actor pair query by putting the two shapes in a fixed order, sphere before cylinder
 * before box, and handing them to one query for that pairing. A box in the pair therefore always
 * comes second, and the first shape is carried into its model coordinates; pairs without a box are
 * tested in the world. The two public pair functions turn away unknown kinds first, because the
 * ordered helpers take whatever is left over as a box or a cylinder. The segment test stands apart
 * and works in the shape's own coordinates.
 */
#include "engine/physics/actor_shapes.h"

#include "engine/physics/overlap.h"
#include "engine/physics/sweep.h"
#include "platform/vmath.h"

namespace {

// An actor of a pair test with its world matrix.
struct Placed {
    const ShapedActor* actor;
    // Refers to the matrix inside the ShapedActor, so a Placed must not outlive the actor it was
    // built from.
    const D3DMATRIX& world;

    explicit Placed(const ShapedActor& a) : actor(&a), world(a.world) {}
    u8 kind() const { return actor->shape.kind; }
    const float* s() const { return actor->shape.s; }
    D3DVECTOR model_centre() const { return D3DVECTOR{s()[0], s()[1], s()[2]}; }
    Box3 box() const { return Box3{{s()[0], s()[1], s()[2]}, {s()[3], s()[4], s()[5]}}; }
};

Sphere3 world_sphere(const Placed& x) {
    Sphere3 out;
    D3DVECTOR c = x.model_centre();
    point_transform(&out.centre, &c, &x.world);
    // The matrix moves only the centre, so the length is scaled by hand: a model radius of 2 at
    // scale 1.5 becomes 3.
    out.radius = x.s()[3] * x.actor->scale;
    return out;
}

// The result has no axis of its own, so the cylinder stays upright whatever turn the world matrix
// holds; only its centre, radius and height follow the actor.
Cylinder3 world_cylinder(const Placed& x) {
    Cylinder3 out;
    D3DVECTOR c = x.model_centre();
    point_transform(&out.centre, &c, &x.world);
    out.radius = x.s()[3] * x.actor->scale;
    out.height = x.s()[4] * x.actor->scale;
    return out;
}

// The model coordinates of a box actor: the inverse of its world matrix, and
// the factor that carries another actor's model lengths into them.
struct BoxFrame {
    D3DMATRIX inverse;
    bool valid;

    // The scale is tested first because length_factor divides by it. When valid is false the
    // inverse must not be used, and both ordered helpers answer false.
    explicit BoxFrame(const Placed& box) { valid = box.actor->scale != 0 && matrix_inverse(&inverse, &box.world); }
};

// Model length to world, then world to box: with scales 3 and 2 the factor is 1.5, so a radius of
// 4 is 12 in the world and 6 in the box's coordinates.
float length_factor(const Placed& other, const Placed& box) { return other.actor->scale / box.actor->scale; }

Sphere3 sphere_in_box(const Placed& x, const Placed& box, const BoxFrame& frame) {
    Sphere3 out;
    D3DVECTOR c = x.model_centre();
    point_transform(&out.centre, &c, &x.world);
    point_transform(&out.centre, &out.centre, &frame.inverse);
    out.radius = x.s()[3] * length_factor(x, box);
    return out;
}

Cylinder3 cylinder_in_box(const Placed& x, const Placed& box, const BoxFrame& frame) {
    Cylinder3 out;
    D3DVECTOR c = x.model_centre();
    point_transform(&out.centre, &c, &x.world);
    point_transform(&out.centre, &out.centre, &frame.inverse);
    float f = length_factor(x, box);
    out.radius = x.s()[3] * f;
    out.height = x.s()[4] * f;
    return out;
}

OrientedBox3 box_in_box(const Placed& x, const BoxFrame& frame) {
    D3DMATRIX m;
    // The world matrix comes first and the box's inverse second, so one matrix takes x from its
    // own model coordinates straight into the box's.
    matrix_multiply(&m, &x.world, &frame.inverse);
    OrientedBox3 out;
    return *obb_from_box_transformed(&out, x.box(), m);
}

// Which shape of a pair moves in the sweep (and comes first in the overlap
// tests): a sphere before a cylinder before a box.
int rank(u8 kind) { return kind == SHAPE_SPHERE ? 0 : kind == SHAPE_CYLINDER ? 1 : 2; }

bool known(u8 kind) { return kind == SHAPE_SPHERE || kind == SHAPE_BOX || kind == SHAPE_CYLINDER; }

// x comes first: rank(x) <= rank(y).
bool meets_ordered(const Placed& x, const Placed& y) {
    if (y.kind() == SHAPE_BOX) {
        BoxFrame frame(y);
        if (!frame.valid) return false;
        switch (x.kind()) {
        case SHAPE_SPHERE: return sphere_meets_aabb(sphere_in_box(x, y, frame), y.box());
        case SHAPE_CYLINDER: return cylinder_meets_aabb(cylinder_in_box(x, y, frame), y.box());
        // Only a box is left here, since the callers let through just the three known kinds.
        default: return obb_meets_aabb(box_in_box(x, frame), y.box());
        }
    }
    // From here on neither shape is a box: y is not, and x never ranks above y.
    if (x.kind() == SHAPE_SPHERE) {
        if (y.kind() == SHAPE_SPHERE) return sphere_meets_sphere(world_sphere(x), world_sphere(y));
        // The query takes the cylinder first, so the pair is handed over swapped.
        return cylinder_meets_sphere(world_cylinder(y), world_sphere(x));
    }
    return cylinder_meets_cylinder(world_cylinder(x), world_cylinder(y));
}

// x moves by v relative to y; rank(x) <= rank(y).
bool sweep_ordered(float* t, const Placed& x, D3DVECTOR v, const Placed& y) {
    if (y.kind() == SHAPE_BOX) {
        BoxFrame frame(y);
        if (!frame.valid) return false;
        // The displacement must enter the box's coordinates along with the shape. Both shrink or
        // grow alike, so the fraction t needs no conversion back: a move of 4 against a box of
        // scale 2 becomes 2, as does every other length.
        vector_transform(&v, &v, &frame.inverse);
        Box3 box = y.box();
        switch (x.kind()) {
        case SHAPE_SPHERE: {
            Sphere3 sphere = sphere_in_box(x, y, frame);
            return sweep_sphere_aabb(t, &sphere, &v, &box);
        }
        case SHAPE_CYLINDER: return sweep_cylinder_aabb(t, cylinder_in_box(x, y, frame), v, box);
        default: return sweep_obb_aabb(t, box_in_box(x, frame), v, box);
        }
    }
    if (x.kind() == SHAPE_SPHERE) {
        Sphere3 sphere = world_sphere(x);
        if (y.kind() == SHAPE_SPHERE) {
            Sphere3 other = world_sphere(y);
            return sweep_sphere_sphere(t, &sphere, &v, &other);
        }
        return sweep_sphere_cylinder(t, sphere, v, world_cylinder(y));
    }
    return sweep_cylinder_cylinder(t, world_cylinder(x), v, world_cylinder(y));
}

}  // namespace

bool actor_shapes_meet(const ShapedActor& a, const ShapedActor& b) {
    if (!known(a.shape.kind) || !known(b.shape.kind)) return false;
    Placed pa(a), pb(b);
    if (rank(a.shape.kind) <= rank(b.shape.kind)) return meets_ordered(pa, pb);
    return meets_ordered(pb, pa);
}

bool sweep_actor_shapes(float* t, const ShapedActor& a, const D3DVECTOR* va, const ShapedActor& b,
                        const D3DVECTOR* vb) {
    if (!known(a.shape.kind) || !known(b.shape.kind)) return false;
    Placed pa(a), pb(b);
    D3DVECTOR relative;
    // Only relative motion matters, so the second shape is held still. With a moving 3 and b
    // moving -1 on one axis, a sweeps by 4, or in swapped order b sweeps by -4, and contact falls
    // at the same fraction of the step.
    if (rank(a.shape.kind) <= rank(b.shape.kind)) return sweep_ordered(t, pa, *vec3_sub(&relative, va, vb), pb);
    return sweep_ordered(t, pb, *vec3_sub(&relative, vb, va), pa);
}

bool segment_meets_shape(const CollisionShape& shape, const D3DVECTOR& from, const D3DVECTOR& to) {
    const float* s = shape.s;
    const D3DVECTOR along{to.x - from.x, to.y - from.y, to.z - from.z};
    // Receives the contact fraction the casts write; only their yes or no is passed on.
    float t = 0;
    switch (shape.kind) {
    case SHAPE_SPHERE: {
        const Sphere3 sphere{{s[0], s[1], s[2]}, s[3]};
        return sweep_point_sphere(&t, from, along, &sphere);
    }
    case SHAPE_BOX: return cast_segment_aabb(&t, from, along, Box3{{s[0], s[1], s[2]}, {s[3], s[4], s[5]}});
    case SHAPE_CYLINDER: return cast_segment_cylinder(&t, from, along, Cylinder3{{s[0], s[1], s[2]}, s[3], s[4]});
    default: return false;
    }
}
