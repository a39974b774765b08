// Way-point lists of the path graph and their straightening, and the list of
// 32-byte records copied element by element.
#include "engine/nav/path_points.h"

#include <cstring>

#include "engine/nav/path_nodes.h"
#include "platform/d3dx9math.h"
#include "platform/vmath.h"

void PathPoints::add(float x, float y, float z, i32 point_type, i32 extra) {
    const PathPoint p{{x, y, z}, point_type, extra};
    append(&p);
}

void PathPoints::insert_at(float x, float y, float z, i32 point_type, i32 n, i32 extra) {
    const PathPoint p{{x, y, z}, point_type, extra};
    // The base array counts slots from 1, so an n below 1 is raised to 1 and puts the point at the
    // front.
    DynArray::insert_at(n < 1 ? 1 : n, &p);
}

// Shifts the 0-based index to the base's 1-based slots: point 0 is slot 1. A negative i asks for
// slot 0, which no point occupies.
PathPoint* PathPoints::get(i32 i) const { return static_cast<PathPoint*>(DynArray::get(i < 0 ? 0 : i + 1)); }

void PathPoints::set_last(const D3DVECTOR& position, i32 point_type) {
    if (count <= 1) return;
    PathPoint* p = last();
    p->position = position;
    p->point_type = point_type;
}

bool PathPoints::shortcut_free(PathNodes& graph, float radius, const D3DVECTOR& p, i32 q) const {
    D3DXVECTOR3 d = D3DXVECTOR3(get(q)->position) - p;
    // The length must be taken before vector_normalize() overwrites d, because the probe needs
    // both the unit direction and the distance to cover.
    const float len = length(&d);
    vector_normalize(&d);
    return graph.straight_run_length(p, d, len, radius, nullptr) >= len;
}

void PathPoints::straighten(PathNodes& graph, float radius, i32 first) {
    // With fewer than two points after first there is no point in between to drop.
    if (last_index() - first < 2) return;

    for (i32 i = first; last_index() - i >= 2;) {
        if (i + 1 < last_index()) {
            if (type_of(i + 1) != 0) {
                i++;
                continue;
            }
            const D3DVECTOR anchor = get(i)->position;
            i32 failed = 0;
            // j is the point that may go and j + 1 the one to reach. After a removal the next
            // point slides into j, so j stays: with points 0 to 4 and anchor 0, dropping 1 makes
            // the old 2 the new 1.
            for (i32 j = i + 1; j < last_index();) {
                if (type_of(j + 1) != 0) {
                    i = j + 1;
                    break;
                }
                if (shortcut_free(graph, radius, anchor, j + 1)) {
                    remove(j);
                    continue;
                }
                // Failures add up over the whole anchor, and a success in between does not reset
                // them. The sixth one ends it.
                if (++failed > kMostFailedShortcuts) break;
                j++;
            }
        }
        i++;
    }

    if (last_index() < 2) return;
    for (i32 i = last_index(); i - first >= 2;) {
        if (type_of(i) != 0) {
            i--;
            continue;
        }
        const D3DVECTOR anchor = get(i)->position;
        for (i32 k = i - 1; k > first;) {
            if (type_of(k) != 0) {
                i = k - 1;
                break;
            }
            // Lowered before the probe on purpose. After a removal the anchor itself has slid down
            // to this index; after a failed probe it names the next anchor, one point before the
            // present one.
            i--;
            if (!shortcut_free(graph, radius, anchor, k - 1)) break;
            remove(k);
            k--;
        }
    }
}

void PathRecordList::copy_from(const PathRecordList& other) {
    DynArray::init(kRecordBytes, other.grow_step, other.capacity);
    assign(other);
}

// other must be a different list, since clearing this one first would empty the source. operator=
// checks for that.
void PathRecordList::assign(const PathRecordList& other) {
    clear(false);
    if (other.count == 0) return;
    append_zeroed(other.count);
    std::memcpy(body, other.body, size_t(other.count) * size_t(kRecordBytes));
}
