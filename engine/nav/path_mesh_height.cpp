// Ground heights and normals of walk-mesh polygons: from the mesh's height
// grid (refined cell by cell by detail grids) for grid polygons, otherwise
// from the plane through the polygon's first three corners.
#include <cmath>
#include <limits>

#include "engine/base/height_grid.h"
#include "engine/nav/path_mesh.h"
#include "engine/math/vector.h"
#include "platform/vmath.h"

namespace {

// Cells of the main grid alternate their diagonal like a checkerboard.
i32 checker_split(i32 cx, i32 cy) { return (cx + cy) % 2 == 0 ? 1 : 0; }

}  // namespace

float MeshPolygon::height_at(float x, float y) const {
    if (height_source == 0 && mesh && mesh->height_grid) {
        const Plasma& grid = *mesh->height_grid;
        float gx = x / float(mesh->cell_width), gy = y / float(mesh->cell_depth);
        i32 cx = i32(gx), cy = i32(gy);
        if (mesh->detail_grids) {
            // A point exactly on the far border falls one past the last cell, so it is read from
            // the far side of that cell: with a grid width of 64, gx = 64 gives dx = 63 and a
            // local position of 1.0 across the detail grid.
            i32 dx = cx == grid.width ? grid.width - 1 : cx;
            i32 dy = cy == grid.height ? grid.height - 1 : cy;
            if (dx >= 0 && dy >= 0 && dx < grid.width && dy < grid.height) {
                if (const Plasma* d = mesh->detail_grids[dy * grid.width + dx])
                    return d->height_at((gx - float(dx)) * float(d->width), (gy - float(dy)) * float(d->height), 0);
            }
        }
        return grid.height_at(gx, gy, checker_split(cx, cy));
    }
    const MeshPoint* p1 = vertices[0];
    const MeshPoint* p2 = vertices[1];
    const MeshPoint* p3 = vertices[2];
    const i64 ax = i64(p1->x) - p2->x, ay = i64(p1->y) - p2->y;
    const i64 bx = i64(p3->x) - p2->x, by = i64(p3->y) - p2->y;
    // Twice the signed area of the corner triangle in plan, zero when the three corners lie on one
    // line. The products are taken in 64 bits because they can exceed 32.
    const i64 det = ax * by - ay * bx;
    const float dx = x - float(p2->x), dy = y - float(p2->y);
    // Each weight divided by det is 1 at its own corner and 0 at the other two. With p2 = (0,0,0),
    // p1 = (10,0,5) and p3 = (0,10,0), det is 100 and the point (4,2) gets 5 * 40 / 100 = 2.
    if (det != 0)
        return float(p2->z) + ((float(p1->z) - float(p2->z)) * (float(by) * dx - float(bx) * dy) +
                               (float(p3->z) - float(p2->z)) * (float(ax) * dy - float(ay) * dx)) /
                                  float(det);
    // Without a plane the point is projected onto the line from p2 to p1 and the height follows
    // that line; if these two coincide in plan as well, the height of p2 is the answer.
    if (ax != 0 || ay != 0)
        return float(p2->z) + (float(p1->z) - float(p2->z)) * (float(ax) * dx + float(ay) * dy) /
                                  (float(ax) * float(ax) + float(ay) * float(ay));
    return float(p2->z);
}

i32 MeshPolygon::normal_at(D3DVECTOR* out, i32 x, i32 y) const {
    if (height_source == 0 && mesh && mesh->height_grid) {
        float gx = float(x) / float(mesh->cell_width), gy = float(y) / float(mesh->cell_depth);
        float ddx = 0, ddy = 0;
        mesh->height_grid->height_smooth(gx, gy, &ddx, &ddy);
        // gx and gy count cells, so the slopes are divided by the cell size to become slopes per
        // mesh unit before they are turned into angles.
        float sx = (1.0f / float(mesh->cell_width)) * ddx;
        float sy = (1.0f / float(mesh->cell_depth)) * ddy;
        D3DMATRIX ry, rx;
        matrix_rotation_y(&ry, -std::atan(sx));
        matrix_rotation_x(&rx, std::atan(sy));
        D3DVECTOR up{0, 0, 1};
        vector_transform(out, &up, &ry);
        vector_transform(out, out, &rx);
        return 1;
    }
    D3DVECTOR p[3];
    // The grid case has returned above, so height_at takes its plane branch here. For corners on
    // one line the third height therefore comes from the line through the first two.
    for (i32 k = 0; k < 3; k++) {
        const MeshPoint* c = vertices[k];
        p[k] = {float(c->x), float(c->y), height_at(float(c->x), float(c->y))};
    }
    D3DXPLANE plane;
    plane_from_points(&plane, &p[0], &p[1], &p[2]);
    D3DVECTOR n{plane.a, plane.b, plane.c};
    vec3_normalize_copy(out, &n);
    return 1;
}

// Rise of the normal over its horizontal length, so flatter ground gives larger values: (3,0,4)
// gives 4/5 over 3/5, or 1.33, and a vertical normal gives infinity instead of a division by zero.
float slope_ratio(const D3DVECTOR& n) {
    if (n.x == 0 && n.y == 0) return std::numeric_limits<float>::infinity();
    return n.z / std::sqrt(n.x * n.x + n.y * n.y);
}
