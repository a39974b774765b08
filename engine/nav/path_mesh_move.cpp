// The move check of the walk mesh: can a disc of the mover's radius stand at
// the destination without overlapping a wall of its polygon or of the
// neighbours it reaches? When not, the answer names the line to slide along:
// the wall itself, or the tangent at the wall's nearer end.
#include "engine/nav/path_mesh.h"
#include "engine/nav/planar.h"

namespace {

// Edges are numbered from 1: edge i runs from vertices[i - 1] to the next corner, and the last one
// wraps round to the first.
float wall_distance_sq(const MeshPolygon& p, i32 i, float x, float y) {
    const MeshPoint* a = p.vertices[i - 1];
    const MeshPoint* b = p.vertices[i % p.vertex_count];
    return segment_distance_sq(float(a->x), float(a->y), float(b->x), float(b->y), x, y);
}

}  // namespace

// Writes x and y of a and b and leaves z alone. The wall is taken by value, so a caller may build
// it from the same a and b that receive the answer.
void MeshPolygon::blocking_line(Segment2f move, Segment2f wall, D3DVECTOR* a, D3DVECTOR* b) {
    const float x0 = move.x1, y0 = move.y1, x1 = move.x2, y1 = move.y2;
    const float ex1 = wall.x1, ey1 = wall.y1, ex2 = wall.x2, ey2 = wall.y2;
    const float wx = ex2 - ex1, wy = ey2 - ey1;
    // Projection of the destination on the wall, scaled by the wall's length, so no root is
    // needed. For a wall from (0,0) to (10,0) and a destination (4,3), r is 40, between 0 and 100,
    // and the wall itself is the answer.
    const float r = (x1 - ex1) * wx + (y1 - ey1) * wy;
    if (r >= 0 && r <= wx * wx + wy * wy) {
        a->x = ex1;
        a->y = ey1;
        b->x = ex2;
        b->y = ey2;
        return;
    }
    a->x = x1;
    a->y = y1;
    const float d1 = (x1 - ex1) * (x1 - ex1) + (y1 - ey1) * (y1 - ey1);
    const float d2 = (x1 - ex2) * (x1 - ex2) + (y1 - ey2) * (y1 - ey2);
    const float nx = d2 > d1 ? ex1 : ex2, ny = d2 > d1 ? ey1 : ey2;
    const float vx = nx - x1, vy = ny - y1;
    const float mx = x1 - x0, my = y1 - y0;
    // The line stands at right angles to the direction of the nearer end, and the sign picks the
    // way that does not run against the move. Moving from (12,8) to (12,3) beside that wall, the
    // nearer end is (10,0) and the line goes from (12,3) to (15,1).
    if (mx * vy - my * vx >= 0) {
        b->x = x1 + vy;
        b->y = y1 - vx;
    } else {
        b->x = x1 - vy;
        b->y = y1 + vx;
    }
}

// The polygon's own walls are checked before any neighbour is entered. a and b hold a usable line
// only when the answer is false and a wall caused it; a closed polygon returns false without
// writing them.
bool MeshPolygon::check_move(float x0, float y0, float x1, float y1, D3DVECTOR* a, D3DVECTOR* b, float radius,
                             u8 allow_closed) {
    if (!allow_closed && passability == POLY_CLOSED) return false;
    if (radius <= 0) return true;
    const float r2 = radius * radius;
    for (i32 i = 1; i <= vertex_count; i++) {
        if (!is_wall(i) || wall_distance_sq(*this, i, x1, y1) >= r2 || is_border_wall(i)) continue;
        const MeshPoint* e1 = vertices[i - 1];
        const MeshPoint* e2 = vertices[i % vertex_count];
        blocking_line({x0, y0, x1, y1}, {float(e1->x), float(e1->y), float(e2->x), float(e2->y)}, a, b);
        return false;
    }
    for (i32 i = 1; i <= vertex_count; i++) {
        if (is_wall(i) || wall_distance_sq(*this, i, x1, y1) >= r2) continue;
        // A fresh stamp is taken for each open edge within reach, so marks left by an earlier
        // search do not count. Stamping this polygon keeps the search from coming back into it.
        const i32 stamp = ++visit_counter;
        visit_stamp = stamp;
        if (!neighbours[i - 1]->check_move_rec(x0, y0, x1, y1, a, b, stamp, radius)) return false;
    }
    return true;
}

bool MeshPolygon::check_move_rec(float x0, float y0, float x1, float y1, D3DVECTOR* a, D3DVECTOR* b, i32 stamp,
                                 float radius) {
    if (visit_stamp == stamp) return true;
    const float r2 = radius * radius;
    for (i32 i = 1; i <= vertex_count; i++) {
        const MeshPoint* c1 = vertices[i - 1];
        const MeshPoint* c2 = vertices[i % vertex_count];
        // Skips edges that have the start point on their line or on the outer side. This leaves
        // the edges the move could cross on its way out of this polygon.
        if ((x0 - float(c1->x)) * (float(c2->y) - float(c1->y)) - (y0 - float(c1->y)) * (float(c2->x) - float(c1->x)) >=
            0)
            continue;
        if (wall_distance_sq(*this, i, x1, y1) >= r2) continue;
        if (is_wall(i)) {
            if (is_border_wall(i)) continue;
            *a = {float(c1->x), float(c1->y), float(c1->z)};
            *b = {float(c2->x), float(c2->y), float(c2->z)};
            float den, t, u;
            // Being near is not enough in a neighbour: the crossing test of move and wall must
            // pass too. a and b are filled before that test, so they may have changed even when
            // the move is allowed.
            if (segments_cross_f({x0, y0, 0}, {x1, y1, 0}, *a, *b, &den, &t, &u) && t >= 0) {
                blocking_line({x0, y0, x1, y1}, {a->x, a->y, b->x, b->y}, a, b);
                visit_stamp = 0;
                return false;
            }
        } else {
            visit_stamp = stamp;
            if (!neighbours[i - 1]->check_move_rec(x0, y0, x1, y1, a, b, stamp, radius)) {
                visit_stamp = 0;
                return false;
            }
        }
    }
    visit_stamp = stamp;
    return true;
}
