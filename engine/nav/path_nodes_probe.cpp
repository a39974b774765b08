// The straight-run probe: how far a traveller of a given radius can walk
// straight from a point before leaving the walkable area of the graph (the
// node circles less the radius, the link lanes less the radius). It marches
// from area to area: the nearest-point query names the node or link under
// the point, the line's exit from that circle or lane moves the point on,
// and every pass that does not end the probe advances it by over one unit.
#include <cmath>

#include "engine/nav/path_nodes.h"
#include "platform/d3dx9math.h"
#include "platform/vmath.h"

namespace {

constexpr float kNoSideExit = 1000000;
// The next area is looked up this far past the last exit.
constexpr float kLookAhead = 0.1f;

float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The larger t with |q + t d - c|² = rho², when there is one.
bool circle_crossing(const D3DVECTOR& q, const D3DVECTOR& d, const D3DVECTOR& c, float rho, float* t) {
    const D3DXVECTOR3 qc = D3DXVECTOR3(q) - c;
    const float a = dot(d, d), b = 2 * dot(qc, d), c0 = dot(qc, qc) - rho * rho;
    const float disc = b * b - 4 * a * c0;
    if (!(disc >= 0) || a == 0) return false;
    *t = (-b + std::sqrt(disc)) / (2 * a);
    return true;
}

// The larger t with (p + t v)² = c², v not 0.
float line_root(float p, float v, float c) {
    const float t1 = (c - p) / v, t2 = (-c - p) / v;
    return t1 > t2 ? t1 : t2;
}

struct Probe {
    D3DXVECTOR3 q, anchor;
    D3DVECTOR d;
    float travelled = 0, length = 0;
    bool advanced = false;

    // Moves on by t; true when the whole length is covered.
    bool advance(float t) {
        q += D3DXVECTOR3(d) * t;
        travelled += t;
        advanced = true;
        return travelled >= length;
    }

    // The circle step of a node: the anchor moves past the full circle, the
    // point to the edge of the usable one. Answers the usable crossing (0
    // when there is none); `done` when the length is covered.
    float circle_step(const PathNode* n, float a, bool* done) {
        float t_usable = 0, t_full = 0;
        if (!circle_crossing(q, d, n->position, n->radius - a, &t_usable)) return 0;
        if (circle_crossing(q, d, n->position, n->radius, &t_full) && t_full > 0) anchor = q + D3DXVECTOR3(d) * t_full;
        if (t_usable > 1) *done = advance(t_usable);
        return t_usable;
    }
};

bool inside_circle(const D3DVECTOR& q, const PathNode* n, float a, bool strict) {
    const D3DXVECTOR3 v = D3DXVECTOR3(q) - n->position;
    const float usable = n->radius - a;
    return strict ? a < n->radius && length_sq(&v) < usable * usable
                  : a <= n->radius && length_sq(&v) <= usable * usable;
}

}  // namespace

float PathNodes::straight_run_length(const D3DVECTOR& start, const D3DVECTOR& direction, float length,
                                     float agent_radius, float* out_width) {
    if (!nodes) return 0;
    if (!(length > 0)) return 1;
    const float a = agent_radius;
    Probe p;
    p.q = start;
    p.anchor = start;
    p.d = direction;
    p.length = length;
    i32 previous = 0;
    // Each pass covers a node circle or a lane, and areas are not met twice
    // on a straight line; the bound only stops a damaged graph.
    const i64 most_passes = 2 * (i64(node_count()) + link_count()) + 8;

    for (i64 pass = 0; pass < most_passes; pass++) {
        float t_node = 0, t_exit = 0, t_full = 0;
        bool done = false;
        const D3DXVECTOR3 look = p.anchor + D3DXVECTOR3(p.d) * (p.advanced ? kLookAhead : 0);
        PathLink* link = nullptr;
        const i32 id = nearest_point(look, a, &link);
        if (id == 0 || id == previous) return p.travelled;
        previous = id;
        PathNode* n = get_node(id);
        PathNode* near = nullptr;
        PathNode* far = nullptr;

        const bool inside_node = inside_circle(p.q, n, a, false);
        if (inside_node) {
            t_node = p.circle_step(n, a, &done);
            if (done) return length;
        }
        if (!link) {
            float best = 0;
            for (i32 i = 0; i < n->link_count; i++) {
                PathLink* l = n->links[i];
                if (!set_on(n->neighbours[i]->node_set)) continue;
                D3DXVECTOR3 away = l->direction;
                if (l->node_a != n) away = -away;
                const float along = dot(away, p.d);
                if (!link || along > best) {
                    link = l;
                    best = along;
                }
            }
        }
        D3DXVECTOR3 u;
        if (link) {
            near = link->node_a == n ? link->node_a : link->node_b;
            far = link->other_end(near);
            u = D3DXVECTOR3(far->position) - near->position;
            vector_normalize(&u);
        }

        bool inside_lane = false;
        float width = 0;
        if (link) {
            width = link->width;
            if (out_width) *out_width = width;
            D3DXVECTOR3 s = link->side;
            vector_normalize(&s);
            const D3DXVECTOR3 rel = p.q - link->node_a->position;
            const D3DXVECTOR3 span = D3DXVECTOR3(link->node_b->position) - link->node_a->position;
            const float span_length = ::length(&span);
            const float along = span_length > 0 ? dot(rel, span) / span_length : 0;
            inside_lane = a <= width && std::fabs(dot(rel, s)) < width - a && along >= 0 && along <= link->length;
            if (inside_lane && !inside_node) {
                const bool forward = dot(span, p.d) > 0;
                near = forward ? link->node_a : link->node_b;
                far = link->other_end(near);
                u = D3DXVECTOR3(far->position) - near->position;
                vector_normalize(&u);
            }
            if (inside_lane) {
                const float ds = dot(p.d, s);
                if (ds == 0) {
                    t_exit = t_full = kNoSideExit;
                } else {
                    const float ps = dot(p.q - near->position, s);
                    if (ps == 0) {
                        t_exit = (width - a) / std::fabs(ds);
                        t_full = width / std::fabs(ds);
                    } else {
                        t_exit = line_root(ps, ds, width - a);
                        t_full = line_root(ps, ds, width);
                    }
                }
                const float du = dot(p.d, u);
                if (t_exit >= 0 && du != 0) {
                    const D3DXVECTOR3 mid = (D3DXVECTOR3(near->position) + far->position) * 0.5f;
                    const float pm = dot(p.q - mid, u);
                    const float t_end = line_root(pm, du, link->length / 2 - a);
                    if (t_end < t_exit) {
                        t_exit = t_end > 0 ? t_end : 0;
                        if (t_end > 0) t_full = line_root(pm, du, link->length / 2);
                    }
                }
                if (t_exit > 1) {
                    p.anchor = p.q + D3DXVECTOR3(p.d) * t_full;
                    if (p.advance(t_exit)) return length;
                }
            }
        }
        if (!inside_node && !inside_lane) return p.travelled;
        if (!(t_exit > 1) && !(t_node > 1)) return p.travelled;
        if (far && inside_circle(p.q, far, a, true)) {
            p.circle_step(far, a, &done);
            if (done) return length;
        }
    }
    return p.travelled;
}
