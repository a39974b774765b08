// Unit walking: the speed, one step along the grid path, the 2 x 2 footprint
// a unit holds wherever it stands, the destination list, waiting and
// stepping aside when another unit blocks the way, the door a walk must pass
// and the use position that is the place of an item order. A walk asks the
// path finder only when it starts, when its path is missing and after a
// blocked wait; the steps themselves touch only the cells they enter.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/res/game_play.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/unit_constants.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

constexpr float kMaxStep = 15.0f;
constexpr i32 kMaxBlockedTries = 5;
constexpr i32 kBlockedWaitMin = 500, kBlockedWaitMax = 2500;
constexpr i32 kTurnStep = 32;
constexpr i32 kMaxAskedUnits = 4;
constexpr i32 kBestPathStart = 10000;
constexpr i32 kLoiterNear = 3, kLoiterSpan = 8;
// The loiter tries by frame rate: 20 at 40 and more, 10 at 20 and more, else 4.
constexpr float kFastFrames = 40, kSlowFrames = 20;
constexpr i32 kFastTries = 20, kMidTries = 10, kSlowTries = 4;
// Coarse-mode speed factors by walk style 0..5.
constexpr float kStyleFactor[] = {1.0f, 0.813f, 0.813f, 0.699f, 0.769f, 0.813f};
constexpr const char* kTovikModelPrefix = "tovikH";
constexpr i32 kDoorSideCells = 2;

i32 world_cell(float v) { return i32(v / Unit::kCell); }

// The cell along one axis that a unit moving from footprint f toward
// waypoint w enters at coordinate n.
i32 axis_cell(float n, float f, float w) {
    if (n == w) return i32(w / Unit::kCell);
    if (w > f && n > f && n < w) return world_cell(n) + 1;
    if (w < f && n < f && n > w) return world_cell(n);
    return i32(f / Unit::kCell);
}

bool door_frame_closed(const Floor& floor, i32 x, i32 y) {
    for (i32 i = floor.all_items.count; i >= 1; --i) {
        const Item* item = floor.get_item(i);
        if (item && item->type == ITEM_TYPE_DOOR_FRAME && (item->flags & Item::FLAG_REMOVING) && x >= item->x1 &&
            x <= item->x2 && y >= item->y1 && y <= item->y2)
            return true;
    }
    return false;
}

bool walkable_cell(const Floor& floor, i32 x, i32 y) {
    if (!floor.in_grid(x, y)) return false;
    const u8 t = floor.cell(x, y)->type;
    if (t == Floor::OPEN) return true;
    return t == Floor::DOOR_FRAME && !door_frame_closed(floor, x, y);
}

// A firm that steps only part of its units a tick moves each unit it steps
// as far as the steps it missed would have taken it: the distance gathers,
// and the unit is put on the corner of its path nearest to where that
// distance ends (the path's last cell when it reaches past it). True when
// the unit jumped.
bool coarse_jump(Unit& unit, float s, float ratio) {
    unit.jump_distance += i32(s * ratio);
    i32 sum = 0, before = 0;
    const bool held = (unit.flags & Unit::FLAG_FOOTPRINT) != 0;
    i32 px = held ? unit.footprint_x : i32(unit.pos_x), py = held ? unit.footprint_y : i32(unit.pos_y);
    i32 chosen = 0;
    for (i32 i = unit.path_step; i >= 0; --i) {
        const i32 cx = unit.path[i].x * i32(Unit::kCell), cy = unit.path[i].y * i32(Unit::kCell);
        sum += misc.distance(px, py, cx, cy);
        if (sum > unit.jump_distance) {
            if (i == unit.path_step) return false;
            chosen = sum - unit.jump_distance < unit.jump_distance - before ? i : i + 1;
            break;
        }
        before = sum;
        px = cx, py = cy;
    }
    const Waypoint target = unit.path[chosen];
    if (!unit.can_enter_cell(target.x, target.y, -128)) {
        unit.jump_distance -= i32(s);
        return false;
    }
    unit.jump_distance = 0;
    unit.path_step = chosen > 0 ? chosen - 1 : 0;
    unit.release_footprint();
    unit.set_cell(unit.floor_id, target.x, target.y);
    return true;
}

}  // namespace

// ---- the floor's side ---------------------------------------------------------------------------

bool Floor::is_walkable_area(i32 x1, i32 y1, i32 x2, i32 y2) const {
    if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || !in_grid(x2, y2)) return false;
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x)
            if (!walkable_cell(*this, x, y)) return false;
    return true;
}

// Cells under items, walls and the rest keep their type: a unit standing
// there (placed by a script, say) must not open them when it leaves.
void Floor::set_unit_cells(i32 x1, i32 y1, i32 x2, i32 y2, i32 mode) {
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x) {
            if (!in_grid(x, y)) continue;
            u8& t = cell(x, y)->type;
            if (mode == kOccupy) {
                if (t == OPEN)
                    t = BLOCKED_UNIT;
                else if (t == DOOR_FRAME)
                    t = UNIT_ON_FRAME;
                else if (t == STAGE)
                    t = UNIT_ON_STAGE;
            } else {
                if (t == BLOCKED_UNIT)
                    t = OPEN;
                else if (t == UNIT_ON_FRAME)
                    t = DOOR_FRAME;
                else if (t == UNIT_ON_STAGE)
                    t = STAGE;
            }
        }
}

// ---- speed --------------------------------------------------------------------------------------

float Unit::walk_speed() const {
    float speed = unit_constants.walk_mult_city;
    // A member of staff who is not a chef walks at the pace of its record's skill.
    Unit* self = const_cast<Unit*>(this);
    if (const UnitStaff* staff = self->as_staff(); staff && !self->as_chef() && get_firm())
        if (const StaffInfo* record = staff_res.get(staff->staff_id))
            speed += (unit_constants.walk_mult_other - unit_constants.walk_mult_city) * float(record->skill) / 100.0f;
    const char* model = unique_model_name();
    if (model && strncasecmp(model, kTovikModelPrefix, std::strlen(kTovikModelPrefix)) == 0) {
        static const float tovik = float(std::atof(game_play_text_or_fatal("UNIT", "WALKIMUL")));
        speed = tovik;
    }
    const Firm* firm = get_firm();
    float factor = 1.0f;
    if (firm && firm->process_mode == FIRM_PROCESS_QUOTA && walk_style < std::size(kStyleFactor))
        factor = kStyleFactor[walk_style];
    return speed * float(sys.elapsed_ms) / 1000.0f * float(sys.speed) * factor;
}

u32 Unit::step_game_ms(float step) const {
    const u32 tick = sys.speed > 0 ? sys.elapsed_ms * u32(sys.speed) : 0;
    const float whole = walk_speed();
    // Outside a catch-up pass a step takes the whole tick, however short.
    if (unit_array.movement_step <= 0 || whole <= 0 || step >= whole) return tick;
    return u32(std::lround(float(tick) * step / whole));
}

float Unit::walk_step_length() const {
    const float s = walk_speed();
    return s > kMaxStep ? kMaxStep : s;
}

i32 Unit::walk_slice(float slice) {
    const float whole = unit_step_time();
    float left = whole > 0 ? slice * walk_speed() / whole : slice;
    i32 r = 0;
    do {
        r = walk_step(left > kMaxStep ? kMaxStep : left);
        left -= kMaxStep;
    } while (r == 0 && left > 0);
    return r;
}

// ---- footprint ------------------------------------------------------------------------------------

void Unit::reserve_footprint(i32 x, i32 y) {
    if ((flags & FLAG_FOOTPRINT) && footprint_x == x && footprint_y == y) return;
    release_footprint();
    Floor* floor = get_floor();
    if (!floor) return;
    const i32 cx = x / i32(kCell), cy = y / i32(kCell);
    floor->set_unit_cells(cx, cy, cx + 1, cy + 1, Floor::kOccupy);
    footprint_x = i16(x), footprint_y = i16(y);
    flags |= FLAG_FOOTPRINT;
}

void Unit::release_footprint() {
    if (!(flags & FLAG_FOOTPRINT)) return;
    if (Floor* floor = get_floor()) {
        const i32 cx = footprint_x / i32(kCell), cy = footprint_y / i32(kCell);
        floor->set_unit_cells(cx, cy, cx + 1, cy + 1, Floor::kFree);
    }
    footprint_x = footprint_y = -1;
    flags &= u8(~FLAG_FOOTPRINT);
}

bool Unit::can_enter_cell(i32 x, i32 y, i32 floor_number) const {
    const Floor* floor = floor_number == -128 ? get_floor() : floor_array.get(floor_number);
    if (!floor) return false;
    const bool same_floor = floor_number == -128 || floor_number == floor_id;
    const i32 fx = footprint_x / i32(kCell), fy = footprint_y / i32(kCell);
    const bool overlaps = same_floor && (flags & FLAG_FOOTPRINT) && std::abs(x - fx) <= 1 && std::abs(y - fy) <= 1;
    if (!overlaps) return floor->is_walkable_area(x, y, x + 1, y + 1);
    for (i32 cy = y; cy <= y + 1; ++cy)
        for (i32 cx = x; cx <= x + 1; ++cx) {
            const bool own = cx >= fx && cx <= fx + 1 && cy >= fy && cy <= fy + 1;
            if (!own && !walkable_cell(*floor, cx, cy)) return false;
        }
    return true;
}

// ---- destinations ---------------------------------------------------------------------------------

CellPoint* Unit::get_destination(i32 i) { return i >= 1 && i <= destination_count ? &destinations[i - 1] : nullptr; }

bool Unit::add_destination_xy(i32 x, i32 y) {
    if (destination_count >= kMaxDestinations) return false;
    destinations[destination_count++] = CellPoint{i16(x), i16(y)};
    return true;
}

void Unit::remove_destination(i32 i) {
    if (i < 1 || i > destination_count) return;
    for (i32 k = i - 1; k < destination_count - 1; ++k) destinations[k] = destinations[k + 1];
    --destination_count;
}

void Unit::give_up_walk() {
    clear_path();
    clear_destinations();
    blocked_retries = 0;
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
}

namespace {

// Enough for the guests of a busy restaurant and its staff going at once;
// a buffer that finds no place is freed.
constexpr i32 kKeptRouteRooms = 64;

struct KeptRouteRooms {
    void* blocks[kKeptRouteRooms];
    i32 count = 0;
};
KeptRouteRooms kept_rooms;

}  // namespace

Waypoint* Unit::take_route_room(i32 waypoints) {
    const i32 bytes = waypoints * i32(sizeof(Waypoint));
    // The smallest kept block that holds them.
    i32 best = -1, best_bytes = 0;
    for (i32 i = 0; i < kept_rooms.count; ++i) {
        const i32 size = mem.get_mem_size(kept_rooms.blocks[i]);
        if (size >= bytes && (best < 0 || size < best_bytes)) {
            best = i;
            best_bytes = size;
        }
    }
    if (best < 0) return static_cast<Waypoint*>(MEM_ALLOC(bytes));
    void* block = kept_rooms.blocks[best];
    kept_rooms.blocks[best] = kept_rooms.blocks[--kept_rooms.count];
    std::memset(block, Mem::kNewBlockFill, size_t(best_bytes));
    return static_cast<Waypoint*>(block);
}

void Unit::keep_route_room(Waypoint* buffer) {
    if (!buffer) return;
    if (kept_rooms.count < kKeptRouteRooms)
        kept_rooms.blocks[kept_rooms.count++] = buffer;
    else
        MEM_DEL(buffer);
}

i32 Unit::kept_route_rooms() { return kept_rooms.count; }

// A route seldom turns more often than the floor has rows and columns: the
// buffer grows to that on the unit's first route on a floor, out of the room
// put by when it came onto the floor, so that walking allocates nothing.
void Unit::reserve_route(const Floor& floor, bool on_route) {
    const i32 reserve = std::min(i32(floor.width) + i32(floor.height), i32(kMaxRouteReserve));
    if (path_capacity >= reserve) return;
    if (!on_route) {
        if (route_put_by_room >= reserve) return;
        keep_route_room(route_put_by);
        route_put_by = take_route_room(reserve);
        route_put_by_room = i16(reserve);
        return;
    }
    if (route_put_by && route_put_by_room >= reserve) {
        if (path_length > 0) std::memcpy(route_put_by, path, size_t(path_capacity) * sizeof(Waypoint));
        keep_route_room(path);
        path = route_put_by;
        path_capacity = route_put_by_room;
        route_put_by = nullptr;
        route_put_by_room = 0;
        return;
    }
    path = static_cast<Waypoint*>(MEM_RESIZE(path, reserve * i32(sizeof(Waypoint))));
    path_capacity = i16(reserve);
}

bool Unit::request_path(i32 x, i32 y) {
    Floor* floor = get_floor();
    clear_path();
    if (!floor || x < 0 || y < 0 || !floor->in_grid(x, y)) return false;
    const i32 fx = (flags & FLAG_FOOTPRINT) ? footprint_x / i32(kCell) : cell_x();
    const i32 fy = (flags & FLAG_FOOTPRINT) ? footprint_y / i32(kCell) : cell_y();
    path_finder.set_params(2, 2, 0, unit_type == UNIT_CUSTOMER ? PathFinder::MODE_CUSTOMER : PathFinder::MODE_STAFF, 0);
    ++unit_array.path_searches;
    path_finder.find_path(floor, fx, fy, x, y, x, y, x + 1, y + 1, true, false, 0, 0);
    reserve_route(*floor, true);
    i32 count = 0, length = 0;
    if (!path_finder.path_waypoints(&count, &length, &path, &path_capacity) || count <= 0) return false;
    path_length = count;
    path_step = count - 1;
    return true;
}

// ---- one step ---------------------------------------------------------------------------------------

i32 Unit::walk_step(float s) {
    if (!destination_count) {
        give_up_walk();
        return 2;
    }
    const CellPoint d = destinations[destination_count - 1];
    if (!path_length && !request_path(d.x, d.y)) {
        give_up_walk();
        return 2;
    }
    const Waypoint& last = path[0];
    const float lx = float(last.x) * kCell, ly = float(last.y) * kCell;
    const auto blocked = [this]() {
        if (++blocked_retries > kMaxBlockedTries) {
            give_up_walk();
            return 2;
        }
        wait_action(misc.random_range(kBlockedWaitMin, kBlockedWaitMax));
        return 2;
    };
    if (path_step == 0 && std::fabs(pos_x - lx) <= s && std::fabs(pos_y - ly) <= s) {
        pos_x = lx, pos_y = ly;
        clear_path();
        if (last.x == d.x && last.y == d.y) {
            remove_destination(destination_count);
            return destination_count ? 0 : 1;
        }
        // The path ended short: its end was taken when it was planned.
        return blocked();
    }
    if (const Firm* firm = get_firm(); firm && firm->process_mode == FIRM_PROCESS_QUOTA && firm->unit_quota > 0 &&
                                       firm->unit_count() != firm->unit_quota) {
        if (coarse_jump(*this, s, float(firm->unit_count()) / float(firm->unit_quota))) return 0;
    }
    const Waypoint& w = path[path_step];
    const float wx = float(w.x) * kCell, wy = float(w.y) * kCell;
    if (std::fabs(pos_x - wx) <= s && std::fabs(pos_y - wy) <= s) {
        pos_x = wx, pos_y = wy;
        if (can_enter_cell(w.x, w.y, -128)) reserve_footprint(i32(wx), i32(wy));
        if (path_step > 0) --path_step;
        return 0;
    }
    ByteAngle toward;
    toward.set_atan2(-(wy - pos_y), wx - pos_x);
    const Firm* firm = get_firm();
    if (firm && firm->process_mode == FIRM_PROCESS_QUOTA) facing = toward;
    if (!facing.turn_toward(toward, kTurnStep)) {
        // The walk clip does not run on while the unit turns on the spot.
        action_start += step_game_ms(s);
        return 0;
    }
    const float nx = pos_x + s * facing.sin(), ny = pos_y - s * facing.cos();
    const i32 cx = axis_cell(nx, float(footprint_x), wx), cy = axis_cell(ny, float(footprint_y), wy);
    if (!can_enter_cell(cx, cy, -128)) {
        ask_way(cx, cy);
        return blocked();
    }
    pos_x = nx, pos_y = ny;
    reserve_footprint(cx * i32(kCell), cy * i32(kCell));
    return 0;
}

i32 Unit::loiter_step() {
    if (path_length) {
        const Waypoint& w = path[path_step];
        const float s = walk_step_length();
        const float nx = pos_x + s * facing.sin(), ny = pos_y - s * facing.cos();
        const i32 cx = axis_cell(nx, float(footprint_x), float(w.x) * kCell);
        const i32 cy = axis_cell(ny, float(footprint_y), float(w.y) * kCell);
        if (can_enter_cell(cx, cy, -128)) {
            reserve_footprint(cx * i32(kCell), cy * i32(kCell));
            set_action(UnitAction::set(ACTION_WALK, 0, action.x, action.y), 0);
            return 2;
        }
    }
    if (i32(action_clock() - action_start) < loiter_wait) return 0;
    const CellPoint* first = get_destination(1);
    Floor* floor = get_floor();
    if (first && floor && floor->is_area_open(first->x, first->y, first->x + 1, first->y + 1, false)) {
        const CellPoint target = *first;
        if (request_path(target.x, target.y)) {
            clear_destinations();
            set_action(UnitAction::set(ACTION_WALK, 0, target.x, target.y), 1);
            return 2;
        }
    }
    if (destination_count > 1) {
        remove_destination(destination_count);
        clear_path();
        set_action(UnitAction::set(ACTION_WALK, 0, action.x, action.y), 0);
        return 2;
    }
    i32 x, y;
    if (pick_loiter_cell(&x, &y)) {
        clear_path();
        set_action(UnitAction::set(ACTION_WALK, 0, i16(x), i16(y)), 1);
        return 2;
    }
    give_up_walk();
    return 2;
}

bool Unit::pick_loiter_cell(i32* out_x, i32* out_y) {
    const Floor* floor = get_floor();
    if (!floor) return false;
    const i32 tries = sys.frame_rate >= kFastFrames   ? kFastTries
                      : sys.frame_rate >= kSlowFrames ? kMidTries
                                                      : kSlowTries;
    const i32 x = footprint_x >= 0 ? footprint_x / i32(kCell) : cell_x();
    const i32 y = footprint_y >= 0 ? footprint_y / i32(kCell) : cell_y();
    for (i32 t = 0; t < tries; ++t) {
        const i32 c = misc.random(kLoiterSpan) + kLoiterNear, d = misc.random(kLoiterSpan) + kLoiterNear;
        static constexpr i8 kBehind[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
        const i32 dir = facing.get_direction() & 7;
        const i32 lx = x + kBehind[dir][0] * c, ly = y + kBehind[dir][1] * d;
        if (lx < 0 || ly < 0 || lx >= floor->width - 1 || ly >= floor->height - 1) continue;
        if (!floor->is_area_open(lx, ly, lx + 1, ly + 1, false)) continue;
        *out_x = lx, *out_y = ly;
        return true;
    }
    return false;
}

void Unit::ask_way(i32 x, i32 y) {
    Floor* floor = get_floor();
    i32 asked = 0;
    for (i32 i = floor ? floor->units.count : 0; i >= 1 && asked < kMaxAskedUnits; --i) {
        Unit* other = floor->get_unit(i);
        if (!other || other == this || !(other->flags & FLAG_FOOTPRINT)) continue;
        if (std::abs(other->footprint_x / i32(kCell) - x) > 1 || std::abs(other->footprint_y / i32(kCell) - y) > 1)
            continue;
        other->flags |= FLAG_MAKE_WAY;
        ++asked;
    }
}

// ---- doors and use places -----------------------------------------------------------------------------

i32 Unit::find_room_door(i32 x, i32 y, i16* room_out, i32* door_out) {
    *door_out = 0;
    const Floor* floor = get_floor();
    if (room_out) *room_out = 0;
    const i16 room_id_at = floor ? floor->get_room_at(x, y) : 0;
    const Room* room = room_array.get(room_id_at);
    if (!room) return 0;
    Item* door = item_array.get(room->find_item_of_class(ITEM_CLASS_DOOR));
    if (!door) return 2;
    ItemPlacement p;
    p.clear();
    door->get_placement(&p);
    i16 other = 0;
    const bool restroom = door->type == ITEM_TYPE_RESTROOM_DOOR_1 || door->type == ITEM_TYPE_RESTROOM_DOOR_2;
    if (restroom) {
        for (i32 point = 0; point < 4 && !other; ++point) {
            i32 ux, uy, dir;
            if (!p.get_use_position(1, 2, 2, &ux, &uy, &dir, ORDER_PASS_DOOR, point)) continue;
            const i16 r = floor->get_room_at(ux, uy);
            if (r != room_id_at) other = r;
        }
    } else {
        i32 dx = 0, dy = 0;
        switch (door->direction & 6) {
        case 2: dx = -kDoorSideCells; break;
        case 4: dy = -kDoorSideCells; break;
        case 6: dx = kDoorSideCells; break;
        default: dy = kDoorSideCells; break;
        }
        for (i32 side : {1, -1}) {
            const i16 r = floor->get_room_at(door->x1 + side * dx, door->y1 + side * dy);
            if (r != room_id_at) {
                other = r;
                break;
            }
        }
    }
    if (!other && restroom) return 2;
    if (!restroom && !other) return 2;
    if (room_out) *room_out = other;
    if (restroom) {
        *door_out = door->id;
        return 1;
    }
    return 0;
}

i32 Unit::find_door_on_way(i32 x, i32 y, i32* door) {
    *door = 0;
    const Floor* floor = get_floor();
    if (!floor) return 0;
    update_room();
    if (floor->get_room_at(x, y) == room_id) return 0;
    i16 other;
    const i32 first = find_room_door(cell_x(), cell_y(), &other, door);
    if (*door) return 1;
    if (first == 2 && room_id) return 2;
    find_room_door(x, y, &other, door);
    return *door ? 1 : 0;
}

namespace {

bool is_table_service(i32 order) {
    switch (order) {
    case ORDER_SERVE_FOOD:
    case ORDER_COLLECT_EMPTY_DISH:
    case ORDER_POUR_WATER:
    case ORDER_TAKE_ORDER:
    case ORDER_TAKE_BILL: return true;
    default: return false;
    }
}

// Whether a seated unit other than `self` holds a cell of the 2 x 2 block
// at (x, y) on the floor.
bool seated_unit_holds(i32 floor_id, i32 x, i32 y, i32 self) {
    for (i32 i = unit_array.size(); i >= 1; --i) {
        const Unit* u = unit_array.get(i);
        if (!u || u->id == self || u->floor_id != floor_id || !u->is_seated() || u->is_removed()) continue;
        const bool placed = (u->flags & Unit::FLAG_FOOTPRINT) != 0;
        const i32 ux = placed ? u->footprint_x / i32(Unit::kCell) : i32(u->pos_x / Unit::kCell);
        const i32 uy = placed ? u->footprint_y / i32(Unit::kCell) : i32(u->pos_y / Unit::kCell);
        if (ux <= x + 1 && x <= ux + 1 && uy <= y + 1 && y <= uy + 1) return true;
    }
    return false;
}

}  // namespace

bool Unit::find_use_place(i32 x, i32 y, ItemPlacement& placement, i32* place_x, i32* place_y, i32 order_id) {
    Floor* floor = get_floor();
    if (!floor || !floor->find_usable_item(x, y, 0, &placement) || !placement.item) return false;
    const ItemInfo* info = item_res.get_info(placement.info);
    if (!info || info->use_side_count <= 0) return false;
    i32 slot = placement.item->find_user_slot(id);
    if (slot < 0) slot = 0;
    i32 ux, uy, dir;
    if (!placement.find_use_position(1, &ux, &uy, &dir, order_id, id, slot)) return false;
    // A chair's table side counts as free when only units stand there, but a
    // guest seated at the next chair holds it for a whole meal: a server sent
    // there waits, goes round and gives up while the dish goes cold. The
    // chair's other side serves then, as it does when the table side is
    // built over.
    if (placement.item_class == ITEM_CLASS_CHAIR && is_table_service(order_id) &&
        seated_unit_holds(floor->id, ux, uy, id)) {
        i32 ox = 0, oy = 0, odir = 0;
        if (placement.get_use_position(1, kUnitBlock, kUnitBlock, &ox, &oy, &odir, order_id, 3) &&
            floor->is_area_open(ox, oy, ox + kUnitBlock - 1, oy + kUnitBlock - 1, true) &&
            !seated_unit_holds(floor->id, ox, oy, id))
            ux = ox, uy = oy, dir = odir;
    }
    *place_x = ux, *place_y = uy;
    order_facing.set_direction(dir);
    if (!floor->in_grid(ux, uy)) return false;
    i32 best = kBestPathStart;
    if (request_path(ux, uy) && path_length < best) {
        best = path_length;
        return true;
    }
    return false;
}

void Unit::step_aside() {
    const Floor* floor = get_floor();
    i32 x = 0, y = 0;
    if (!floor || !floor->find_random_free_cell(&x, &y, 0)) {
        task_advance(0);
        return;
    }
    issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
}
