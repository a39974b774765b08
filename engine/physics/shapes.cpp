/*
 * Builds oriented boxes from axis-aligned ones, carries them through matrices and finds the frame
 * in which such a box is axis-aligned again. obb_local_frame does the main work; into_obb_frame
 * applies its matrix to a query's point and motion, so the query can run against a plain box.
 */
#include "engine/physics/shapes.h"

#include "platform/vmath.h"

OrientedBox3* obb_from_box(OrientedBox3* out, const Box3& box) {
    out->edge0 = D3DVECTOR{box.max.x - box.min.x, 0, 0};
    out->edge1 = D3DVECTOR{0, box.max.y - box.min.y, 0};
    out->edge2 = D3DVECTOR{0, 0, box.max.z - box.min.z};
    box.center(&out->centre);
    return out;
}

OrientedBox3* obb_from_box_transformed(OrientedBox3* out, const Box3& box, const D3DMATRIX& m) {
    return transform_obb(obb_from_box(out, box), m);
}

OrientedBox3* transform_obb(OrientedBox3* box, const D3DMATRIX& m) { return transform_obb_copy(box, *box, m); }

OrientedBox3* transform_obb_copy(OrientedBox3* out, const OrientedBox3& in, const D3DMATRIX& m) {
    vector_transform(&out->edge0, &in.edge0, &m);
    vector_transform(&out->edge1, &in.edge1, &m);
    vector_transform(&out->edge2, &in.edge2, &m);
    point_transform(&out->centre, &in.centre, &m);
    return out;
}

Box3* obb_local_frame(Box3* out, D3DMATRIX* m, const OrientedBox3& box) {
    const D3DVECTOR* edges[3] = {&box.edge0, &box.edge1, &box.edge2};
    static constexpr D3DVECTOR kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    D3DVECTOR u[3];
    float len[3];
    bool zero[3];
    int zero_count = 0;
    for (int i = 0; i < 3; i++) {
        len[i] = length(edges[i]);
        // Written as a negation so that a NaN length also counts as zero and never reaches the
        // division.
        zero[i] = !(len[i] > 0);
        if (zero[i]) {
            len[i] = 0;
            zero_count++;
        } else {
            vec3_scale(&u[i], edges[i], 1 / len[i]);
        }
    }
    if (zero_count == 1) {
        // The cyclic order keeps the frame right-handed: with edges along x and y and no third,
        // u[2] becomes +z.
        for (int i = 0; i < 3; i++)
            if (zero[i]) cross_product(&u[i], &u[(i + 1) % 3], &u[(i + 2) % 3]);
    } else if (zero_count == 2) {
        // One real edge: complete it with two directions at right angles,
        // starting from the axis it leans on least.
        int a = !zero[0] ? 0 : !zero[1] ? 1 : 2, b = (a + 1) % 3, c = (a + 2) % 3;
        const float lean[3] = {std::fabs(u[a].x), std::fabs(u[a].y), std::fabs(u[a].z)};
        // The least-leaning axis is far from parallel to the edge, so the cross product cannot
        // vanish before it is normalised.
        int least = lean[0] <= lean[1] && lean[0] <= lean[2] ? 0 : lean[1] <= lean[2] ? 1 : 2;
        cross_product(&u[b], &kAxes[least], &u[a]);
        vector_normalize(&u[b]);
        cross_product(&u[c], &u[a], &u[b]);
    } else if (zero_count == 3) {
        for (int i = 0; i < 3; i++) u[i] = kAxes[i];
    }

    D3DVECTOR o, sum;
    vec3_add(&sum, &box.edge0, &box.edge1);
    vec3_add_to(&sum, &box.edge2);
    vec3_sub(&o, &box.centre, vec3_scale_in_place(&sum, 0.5f));

    *m = D3DMATRIX{};
    // Points are row vectors, so each direction fills a column, and the last row moves corner o to
    // the origin. Edges of 4, 6 and 2 along the axes round (10, 10, 10) put o at (8, 7, 9), and
    // the centre lands on (2, 3, 1).
    for (int i = 0; i < 3; i++) {
        m->m[0][i] = u[i].x;
        m->m[1][i] = u[i].y;
        m->m[2][i] = u[i].z;
        m->m[3][i] = -dot_product(&u[i], &o);
    }
    m->_44 = 1;

    out->min = D3DVECTOR{0, 0, 0};
    out->max = D3DVECTOR{len[0], len[1], len[2]};
    return out;
}

Box3* into_obb_frame(Box3* out, D3DVECTOR* point, D3DVECTOR* motion, const OrientedBox3& box) {
    D3DMATRIX m;
    obb_local_frame(out, &m, box);
    point_transform(point, point, &m);
    // The motion is turned but not shifted. The frame keeps lengths, so a contact fraction found
    // in it holds outside too.
    vector_transform(motion, motion, &m);
    return out;
}

float box_circle_radius(const Box3& box) {
    float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y;
    return 0.5f * std::sqrt(dx * dx + dy * dy);
}

// Leaves edge2 out, so it equals the xy radius when edge2 is the vertical edge.
float obb_circle_radius(const OrientedBox3& box) {
    return 0.5f * std::sqrt(length_sq(&box.edge0) + length_sq(&box.edge1));
}
