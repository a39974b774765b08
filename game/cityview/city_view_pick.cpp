// Screen points on the shown restaurant: the floor cell under the mouse and
// the wall face under it (where a wall item would hang, and which way it
// would face), both in the floor's own frame; and the flat ground quad the
// building panels mark a plot with.
#include <cmath>

#include "engine/math/vector.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "platform/d3dx9math.h"

namespace {

constexpr float kCell = Floor::kCellSize;
constexpr float kStorey = Floor::kStoreyHeight;
// The item kind of doors, which face the room behind the wall.
constexpr i32 kDoorItemKind = 6;

bool is_wall_like(u8 type) {
    return (type >= Floor::WALL_CAN_SHARE && type <= Floor::DOOR_FRAME) || type == Floor::UNIT_ON_FRAME;
}

bool is_open_ground(u8 type) {
    return (type >= Floor::OPEN && type <= Floor::BLOCKED_ITEM) || type == Floor::STAIR || type == Floor::STAGE ||
           type == Floor::UNIT_ON_STAGE;
}

struct WallHit {
    float t = 2.0f;
    i32 x = 0, y = 0, facing = 0;
};

// Walks the grid lines of one axis (0: the lines y = 16 k, 1: x = 16 k) in
// the segment's direction of travel; a hit enters a wall-like cell from one
// that is not (or from outside the grid). The camera looks down into a room
// over its near wall, so a ray pointing at the far wall's face first crosses
// the lines between the room's open cells within the storey's height: those
// (and lines outside the grid) are passed over. Leaving a wall-like cell ends
// the walk: the ray came over that wall's top, not through a face.
void walk_axis(const Floor& floor, const D3DVECTOR& a, const D3DVECTOR& b, i32 axis, WallHit* best) {
    const float from = axis == 0 ? a.y : a.x, to = axis == 0 ? b.y : b.x;
    if (from == to) return;
    const bool forward = to > from;
    i32 k = forward ? i32(std::floor(from / kCell)) + 1 : i32(std::ceil(from / kCell)) - 1;
    const i32 last = forward ? i32(std::floor(to / kCell)) : i32(std::ceil(to / kCell));
    for (; forward ? k <= last : k >= last; k += forward ? 1 : -1) {
        const float t = (kCell * float(k) - from) / (to - from);
        if (t < 0.0f || t > 1.0f) continue;
        const float z = a.z + (b.z - a.z) * t;
        if (z < 0.0f || z > kStorey) continue;
        const float along = axis == 0 ? a.x + (b.x - a.x) * t : a.y + (b.y - a.y) * t;
        const i32 cross = i32(std::floor(along / kCell));
        const i32 entered = forward ? k : k - 1, left = forward ? k - 1 : k;
        const i32 ex = axis == 0 ? cross : entered, ey = axis == 0 ? entered : cross;
        const i32 lx = axis == 0 ? cross : left, ly = axis == 0 ? left : cross;
        const bool entered_wall = floor.in_grid(ex, ey) && is_wall_like(floor.cell(ex, ey)->type);
        const bool left_wall = floor.in_grid(lx, ly) && is_wall_like(floor.cell(lx, ly)->type);
        if (left_wall) return;
        if (!entered_wall) continue;
        if (t < best->t) {
            best->t = t;
            best->x = ex;
            best->y = ey;
            best->facing = axis == 0 ? (forward ? 0 : 4) : (forward ? 6 : 2);
        }
        return;
    }
}

}  // namespace

i32 CityView::screen_to_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y, i32 floor_number, Firm* firm) {
    if (!firm) firm = current_firm();
    const Floor* floor = firm ? firm->get_floor(floor_number) : nullptr;
    if (!floor) return 0;
    float x = 0.0f, y = 0.0f;
    if (!screen_to_ground(sx, sy, &x, &y, floor->transform._43)) return 0;
    D3DMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &firm->matrix);
    const D3DVECTOR world{x, y, firm->matrix._43};
    D3DVECTOR local;
    D3DXVec3TransformCoord(&local, &world, &inverse);
    *cell_x = i32(local.x / kCell);
    *cell_y = i32(local.y / kCell);
    return 1;
}

i32 CityView::pick_wall_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y, i32* facing, i32 item_kind, i32 floor_number,
                             Firm* firm) {
    if (!firm) firm = current_firm();
    const Floor* floor = firm ? firm->get_floor(floor_number) : nullptr;
    Segment ray;
    if (!floor || !floor->cells || !screen_segment(sx, sy, &ray)) return 0;
    D3DMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &floor->transform);
    D3DVECTOR a, b;
    D3DXVec3TransformCoord(&a, &ray.start, &inverse);
    D3DXVec3TransformCoord(&b, &ray.end, &inverse);
    return wall_under_segment(*floor, a, b, item_kind, cell_x, cell_y, facing);
}

i32 CityView::wall_under_segment(const Floor& floor, const D3DVECTOR& a, const D3DVECTOR& b, i32 item_kind, i32* cell_x,
                                 i32* cell_y, i32* facing) {
    WallHit hit;
    walk_axis(floor, a, b, 0, &hit);
    walk_axis(floor, a, b, 1, &hit);
    if (hit.t > 1.0f) return 0;
    i32 turn = hit.facing;
    if (item_kind == kDoorItemKind) {
        // A door turns to face the open floor behind the wall.
        i32 dx = 0, dy = 0;
        if (turn == 0) dy = 1;
        if (turn == 4) dy = -1;
        if (turn == 6) dx = 1;
        if (turn == 2) dx = -1;
        if (is_open_ground(floor.cell_type(hit.x + dx, hit.y + dy))) turn = (turn + 4) % 8;
    }
    *cell_x = hit.x;
    *cell_y = hit.y;
    *facing = turn;
    return 1;
}

void CityView::draw_ground_quad(float x, float y, float z, float width, float depth, float heading, u8 red, u8 green,
                                u8 blue, u8 alpha) {
    draw_rotated_rect(x, y, z, width, depth, heading, ColorRGBA{red, green, blue, alpha});
}
