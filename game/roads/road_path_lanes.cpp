// The lanes vehicles drive across each kind of road piece. Traffic keeps
// right (x to the right, y up); lane k of a direction lies d(k) from the kerb
// on its right, and a movement keeps its lane from the side it enters by to
// the side it leaves by: straight on, or a quarter arc round the corner the
// two sides share (radius d(k) turning right, S - d(k) turning left).
#include <iterator>

#include "game/roads/road_path_build.h"
#include "game/roads/road_path_key.h"
#include "game/roads/road_path_res.h"

namespace {

constexpr i32 kLanes2x2[] = {112, 208};
constexpr i32 kLanes4x4[] = {272, 368, 464};
constexpr i32 kMaxLanes = 3;
constexpr i32 kOneWayLane = ROAD_CELL / 2;  // a 1x1 road's single lane runs down its middle
// A 2x2 road joining a 4x4 piece reaches this far into it.
constexpr i32 kTwoTileReach = 160;

enum Move : u8 { MOVE_STRAIGHT = 1, MOVE_RIGHT = 2, MOVE_LEFT = 4 };
constexpr Move kMoves[] = {MOVE_STRAIGHT, MOVE_RIGHT, MOVE_LEFT};

// The movements of each lane (kerb lane first) from one side.
struct LaneUse {
    u8 lane[kMaxLanes];
};

// Four-way pieces, from every side.
constexpr LaneUse kFourWay2x2 = {{MOVE_RIGHT, MOVE_STRAIGHT | MOVE_RIGHT | MOVE_LEFT}};
constexpr LaneUse kFourWay4x4 = {{MOVE_RIGHT, MOVE_STRAIGHT | MOVE_RIGHT, MOVE_STRAIGHT | MOVE_LEFT}};
// Three-way pieces: from the through side with the branch on the right, from
// the one with the branch on the left, and from the branch.
constexpr LaneUse kThreeWay2x2[3] = {{{MOVE_RIGHT, MOVE_STRAIGHT | MOVE_RIGHT}},
                                     {{MOVE_STRAIGHT, MOVE_STRAIGHT | MOVE_LEFT}},
                                     {{MOVE_RIGHT, MOVE_RIGHT | MOVE_LEFT}}};
constexpr LaneUse kThreeWay4x4[3] = {{{MOVE_RIGHT, MOVE_STRAIGHT | MOVE_RIGHT, MOVE_STRAIGHT}},
                                     {{MOVE_STRAIGHT, MOVE_STRAIGHT | MOVE_LEFT, MOVE_LEFT}},
                                     {{MOVE_RIGHT, MOVE_RIGHT | MOVE_LEFT, MOVE_LEFT}}};

struct LaneFrame {
    i32 size;
    i32 lanes;  // per direction
    const i32* distance;
};

LaneFrame lane_frame(i32 size) {
    return size == 2 * ROAD_CELL ? LaneFrame{size, 2, kLanes2x2} : LaneFrame{size, 3, kLanes4x4};
}

// Where a lane d from its kerb crosses a side, coming in or going out.
RoadPoint entering_point(i32 side, i32 d, i32 size) {
    switch (side & 3) {
    case 0: return {size - d, 0};
    case 1: return {size, size - d};
    case 2: return {d, size};
    default: return {0, d};
    }
}

RoadPoint leaving_point(i32 side, i32 d, i32 size) { return entering_point(side, size - d, size); }

// The piece corner shared by sides s and s + 1.
RoadPoint corner_after(i32 side, i32 size) {
    switch (side & 3) {
    case 0: return {size, 0};
    case 1: return {size, size};
    case 2: return {0, size};
    default: return {0, 0};
    }
}

void movement(RoadShapeList& list, i32 from, i32 to, i32 d, u8 junction) {
    const RoadPoint start = entering_point(from, d, list.size), end = leaving_point(to, d, list.size);
    const i32 turn = (to - from) & 3;
    if (turn == 2)
        list.straight(start, end, junction);
    else
        list.arc(corner_after(turn == 1 ? from : to, list.size), start, end, junction);
}

void lanes_from(RoadShapeList& list, const LaneFrame& frame, i32 side, const LaneUse& use, u8 junction) {
    for (i32 k = 0; k < frame.lanes; ++k)
        for (i32 m = 0; m < 3; ++m) {
            if (!(use.lane[k] & kMoves[m])) continue;
            const i32 to = kMoves[m] == MOVE_STRAIGHT ? side + 2 : kMoves[m] == MOVE_RIGHT ? side + 1 : side + 3;
            movement(list, side, to & 3, frame.distance[k], junction);
        }
}

LaneUse every_lane(u8 moves) { return {{moves, moves, moves}}; }

// A 1x1 road meets a 2x2 straight piece: drawn with the small road at side 3
// (through sides 0 and 2), leaving when `leaving`. The kerb lane that has the
// small road on its right is split where an arc joins it to the small road.
void one_way_side_road(RoadShapeList& list, bool leaving) {
    const LaneFrame frame = lane_frame(list.size);
    lanes_from(list, frame, 0, every_lane(MOVE_STRAIGHT), 0);
    movement(list, 2, 0, kLanes2x2[1], 0);
    const i32 d = kLanes2x2[0];
    const i32 split = leaving ? kOneWayLane + d : kOneWayLane - d;
    const RoadPoint split_point = {d, split}, small_road = {0, kOneWayLane};
    list.straight({d, list.size}, split_point);
    list.straight(split_point, {d, 0});
    if (leaving)
        list.arc({0, split}, split_point, small_road);
    else
        list.arc({0, split}, small_road, split_point);
}

// A 2x2 road meets a 4x4 straight piece: drawn with it at side 3 over y 0 to
// half the piece. Through lanes are split at the middle, the half beside the
// small road counting as junction; the small road turns in and out to the
// right only.
void two_tile_side_road(RoadShapeList& list) {
    const i32 half = list.size / 2;
    for (i32 k = 0; k < 3; ++k) {
        const i32 down = kLanes4x4[k], up = list.size - kLanes4x4[k];
        list.straight({down, list.size}, {down, half}, 0);
        list.straight({down, half}, {down, 0}, 1);
        list.straight({up, 0}, {up, half}, 1);
        list.straight({up, half}, {up, list.size}, 0);
    }
    for (i32 k = 0; k < 2; ++k) {
        const i32 d = kLanes2x2[k];
        list.straight({0, d}, {kTwoTileReach, d}, 1);
        list.arc({kTwoTileReach, 0}, {kTwoTileReach, d}, {kTwoTileReach + d, 0}, 1);
    }
    const i32 out = half - kLanes2x2[0];
    list.straight({kTwoTileReach, out}, {0, out}, 1);
    list.arc({kTwoTileReach, half}, {kLanes4x4[0], half}, {kTwoTileReach, out}, 1);
}

constexpr i32 kOneWayOut2x2 = 0x800125, kOneWayIn2x2 = 0x80125, kTwoTile4x4 = 0x8145;

}  // namespace

RoadPathList* make_lane_list(i32 key) {
    const i32 size = road_key_cells(key) * ROAD_CELL;
    RoadShapeList list(size);
    const LaneFrame frame = lane_frame(size);
    const i32 sides = road_key_road_sides(key);
    switch (road_piece_kind(key)) {
    case RoadPieceKind::one_way:
        for (i32 in = 0; in < 4; ++in)
            for (i32 out = 0; out < 4; ++out)
                if (road_key_in_sides(key) & road_side_bit(in) && road_key_out_sides(key) & road_side_bit(out))
                    movement(list, in, out, kOneWayLane, 0);
        break;
    case RoadPieceKind::straight:
    case RoadPieceKind::corner:
        for (i32 s = 0; s < 4; ++s) {
            if (!(sides & road_side_bit(s))) continue;
            const u8 move = sides & road_side_bit(s + 2)   ? MOVE_STRAIGHT
                            : sides & road_side_bit(s + 1) ? MOVE_RIGHT
                                                           : MOVE_LEFT;
            lanes_from(list, frame, s, every_lane(move), 0);
        }
        break;
    case RoadPieceKind::four_way:
        for (i32 s = 0; s < 4; ++s) lanes_from(list, frame, s, frame.lanes == 2 ? kFourWay2x2 : kFourWay4x4, 1);
        break;
    case RoadPieceKind::three_way: {
        i32 branch = 0;
        while (sides & road_side_bit(branch + 2)) ++branch;  // opposite the closed side
        const LaneUse* use = frame.lanes == 2 ? kThreeWay2x2 : kThreeWay4x4;
        lanes_from(list, frame, (branch + 3) & 3, use[0], 1);
        lanes_from(list, frame, (branch + 1) & 3, use[1], 1);
        lanes_from(list, frame, branch, use[2], 1);
        break;
    }
    case RoadPieceKind::side_road: {
        if (size == 2 * ROAD_CELL) {
            const i32 out_turns = road_key_turns_between(kOneWayOut2x2, key);
            one_way_side_road(list, out_turns >= 0);
            list.turn(out_turns >= 0 ? out_turns : road_key_turns_between(kOneWayIn2x2, key));
        } else {
            two_tile_side_road(list);
            list.turn(road_key_turns_between(kTwoTile4x4, key));
        }
        break;
    }
    }
    return list.make_list(key);
}
