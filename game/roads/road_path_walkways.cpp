// The walkways pedestrians follow across each kind of road piece: pavements
// a walk distance inside the edges, arcs round the corners of the blocks and
// crossings over the roads, which alone count as junction. Every path is
// walkable both ways, except at a 2x2 three-way piece, where walkers leave
// the through crossings further from the closed side than they join them.
// Pieces are drawn in one orientation and turned to the key's.
#include <initializer_list>

#include "game/roads/road_path_build.h"
#include "game/roads/road_path_key.h"
#include "game/roads/road_path_res.h"

namespace {

constexpr i32 kWalk2 = 32;      // walk distance of 1x1 and 2x2 pieces and of a 2x2 road at a 4x4 piece
constexpr i32 kWalk4 = 82;      // walk distance of 4x4 pieces
constexpr i32 kCrossing2 = 48;  // where a 2x2 crossing starts along its side
constexpr i32 kCrossing4 = 200;
constexpr i32 kIsland4 = 2 * kWalk4;         // a 4x4 corner island's square
constexpr i32 kJoin2 = kCrossing2 - kWalk2;  // radius of the arcs onto a 2x2 through crossing
constexpr i32 kRejoin2 = kCrossing2 + kJoin2;

constexpr i32 kCornerKey = 0x9;    // road sides 0 and 3, block corner (0, 0)
constexpr i32 kThreeWayKey = 0x7;  // road sides 0, 1 and 2, side 3 closed
constexpr i32 kOneWayOut2x2 = 0x800125, kOneWayIn2x2 = 0x80125, kTwoTile4x4 = 0x8145;

// Shapes drawn at the corner (0, 0) or along side 0 are turned to corner c
// (shared by sides c and c + 1) or to side s.
i32 turns_to_corner(i32 corner) { return corner + 1; }

// The pavement along side 0 from edge to edge, both ways.
void side_walk(RoadShapeList& list, i32 side, i32 walk) {
    RoadShapeList part(list.size);
    part.straight_both({0, walk}, {list.size, walk});
    list.add_turned(part, side);
}

// An arc round the corner (0, 0) at distance r, both ways, turned to a corner.
void corner_arc(RoadShapeList& list, i32 corner, i32 r) {
    RoadShapeList part(list.size);
    part.arc_both({0, 0}, {0, r}, {r, 0});
    list.add_turned(part, turns_to_corner(corner));
}

void one_way_piece(RoadShapeList& list, i32 sides) {
    // A bend rounds its one block corner twice and has no pavement along the
    // edges.
    const bool bend = road_side_count(sides) == 2 && sides != 0x5 && sides != 0xA;
    for (i32 c = 0; c < 4; ++c) {
        if (!(sides & road_side_bit(c)) || !(sides & road_side_bit(c + 1))) continue;
        corner_arc(list, c, kWalk2);
        if (bend) corner_arc(list, c, list.size - kWalk2);
    }
    if (bend) return;
    for (i32 s = 0; s < 4; ++s)
        if (!(sides & road_side_bit(s))) side_walk(list, s, kWalk2);
}

// A bend of a 2x2 or 4x4 road, drawn round the block corner (0, 0).
void corner_piece(RoadShapeList& list, i32 walk) {
    const i32 s = list.size, far = s - walk, end = s - 2 * walk;
    list.arc_both({0, 0}, {0, walk}, {walk, 0});
    list.arc_both({0, 0}, {0, far}, {far, 0});
    list.straight_both({far, 0}, {far, end});
    list.straight_both({0, far}, {end, far});
    list.arc_both({end, end}, {end, far}, {far, end});
}

// The block corner (0, 0) of a 2x2 junction: the corner arc and the stubs
// out to the crossings.
RoadShapeList junction_corner_2x2(i32 size) {
    RoadShapeList part(size);
    part.arc_both({0, 0}, {0, kWalk2}, {kWalk2, 0});
    part.straight_both({0, kWalk2}, {kCrossing2, kWalk2});
    part.straight_both({kWalk2, 0}, {kWalk2, kCrossing2});
    return part;
}

// The island at the block corner (0, 0) of a 4x4 junction.
RoadShapeList junction_corner_4x4(i32 size) {
    RoadShapeList part(size);
    part.arc_both({0, 0}, {0, kWalk4}, {kWalk4, 0});
    part.arc_both({kIsland4, 0}, {kWalk4, 0}, {kIsland4, kWalk4});
    part.arc_both({0, kIsland4}, {kWalk4, kIsland4}, {0, kWalk4});
    part.arc_both({kIsland4, kIsland4}, {kIsland4, kWalk4}, {kWalk4, kIsland4});
    part.straight_both({0, kWalk4}, {kIsland4, kWalk4});
    part.straight_both({kWalk4, 0}, {kWalk4, kIsland4});
    part.straight_both({kIsland4, kWalk4}, {kCrossing4, kWalk4});
    part.straight_both({kWalk4, kIsland4}, {kWalk4, kCrossing4});
    return part;
}

// The crossing over side 0's road, both ways.
RoadShapeList crossing(i32 size, i32 walk, i32 setback) {
    RoadShapeList part(size);
    part.straight_both({setback, walk}, {size - setback, walk}, 1);
    return part;
}

void four_way_piece(RoadShapeList& list, bool large) {
    const RoadShapeList corner = large ? junction_corner_4x4(list.size) : junction_corner_2x2(list.size);
    const RoadShapeList cross =
        large ? crossing(list.size, kWalk4, kCrossing4) : crossing(list.size, kWalk2, kCrossing2);
    for (i32 t = 0; t < 4; ++t) {
        list.add_turned(corner, t);
        list.add_turned(cross, t);
    }
}

// Reflection in the line across the middle of sides 1 and 3, for drawing the
// two ends of a closed side alike; `span` is the length reflected.
RoadPoint mirrored(RoadPoint p, bool mirror, i32 span) { return mirror ? RoadPoint{p.x, span - p.y} : p; }

// Side 3 closed. The through crossings are left further from the closed walk
// than they are joined, each joined and left by one-way arcs.
void three_way_piece_2x2(RoadShapeList& list) {
    const i32 s = list.size;
    const RoadShapeList corner = junction_corner_2x2(s);
    list.add_turned(corner, turns_to_corner(0));
    list.add_turned(corner, turns_to_corner(1));
    list.add_turned(crossing(s, kWalk2, kCrossing2), 1);
    for (const bool m : {false, true}) {
        auto p = [&](i32 x, i32 y) { return mirrored({x, y}, m, s); };
        list.straight(p(kCrossing2, kWalk2), p(s - kCrossing2, kWalk2), 1);
        list.straight(p(s - kCrossing2, kWalk2), p(kRejoin2, kWalk2), 1);
        list.straight_both(p(kWalk2, 0), p(kWalk2, kJoin2));
        list.straight_both(p(kWalk2, kJoin2), p(kWalk2, kCrossing2));
        list.straight_both(p(kWalk2, kCrossing2), p(kWalk2, kRejoin2));
        list.arc(p(kRejoin2, 0), p(kRejoin2, kWalk2), p(kWalk2, 0));
        list.arc(p(kRejoin2, kRejoin2), p(kRejoin2, kWalk2), p(kWalk2, kRejoin2));
        list.arc(p(kCrossing2, kJoin2), p(kWalk2, kJoin2), p(kCrossing2, kWalk2));
        list.arc(p(kCrossing2, kCrossing2), p(kWalk2, kCrossing2), p(kCrossing2, kWalk2));
    }
    list.straight_both({kWalk2, kRejoin2}, {kWalk2, s - kRejoin2});
}

// Side 3 closed: islands at the two block corners, crossings over the three
// roads, and the closed side's walk rounding into the crossings' walk lines.
void three_way_piece_4x4(RoadShapeList& list) {
    const i32 s = list.size;
    const RoadShapeList corner = junction_corner_4x4(s);
    list.add_turned(corner, turns_to_corner(0));
    list.add_turned(corner, turns_to_corner(1));
    const RoadShapeList cross = crossing(s, kWalk4, kCrossing4);
    for (i32 t = 0; t < 3; ++t) list.add_turned(cross, t);
    for (const bool m : {false, true}) {
        auto p = [&](i32 x, i32 y) { return mirrored({x, y}, m, s); };
        list.straight_both(p(kWalk4, 0), p(kWalk4, kIsland4));
        list.arc_both(p(kIsland4, 0), p(kWalk4, 0), p(kIsland4, kWalk4));
        list.arc_both(p(kIsland4, kIsland4), p(kIsland4, kWalk4), p(kWalk4, kIsland4));
        list.straight_both(p(kIsland4, kWalk4), p(kCrossing4, kWalk4));
    }
    list.straight_both({kWalk4, kIsland4}, {kWalk4, s - kIsland4});
}

// A 1x1 road at side 3 over y 0 to 256 of a 2x2 straight piece: the far
// pavement runs through, the near one turns round the small road's kerbs.
void one_way_side_road(RoadShapeList& list) {
    const i32 s = list.size, joint = s / 2;
    list.straight_both({s - kWalk2, 0}, {s - kWalk2, s});
    list.straight_both({kWalk2, joint}, {kWalk2, s});
    list.arc_both({0, joint}, {kWalk2, joint}, {0, joint - kWalk2});
    list.arc_both({0, 0}, {0, kWalk2}, {kWalk2, 0});
}

// A 2x2 road at side 3 over y 0 to 512 of a 4x4 straight piece. Its walk
// lines meet the near pavement between two kerb arcs and cross the large road
// to land on the far pavement by arcs; the near pavement crosses the small
// road. Both kerbs of the small road are drawn alike.
void two_tile_side_road(RoadShapeList& list) {
    const i32 s = list.size, half = s / 2, far = s - kWalk4;
    const i32 kerb_in = kWalk4 - kWalk2, kerb_out = kWalk4 + kWalk2, landing = far - kWalk2;
    for (const bool m : {false, true}) {
        auto p = [&](i32 x, i32 y) { return mirrored({x, y}, m, half); };
        list.arc_both(p(kerb_in, 0), p(kerb_in, kWalk2), p(kWalk4, 0));
        list.arc_both(p(kerb_out, 0), p(kWalk4, 0), p(kerb_out, kWalk2));
        list.straight_both(p(0, kWalk2), p(kerb_in, kWalk2));
        list.straight_both(p(kerb_in, kWalk2), p(kerb_out, kWalk2));
        list.straight_both(p(kerb_out, kWalk2), p(kCrossing4, kWalk2));
        list.straight_both(p(kWalk4, 0), p(kWalk4, kCrossing2));
        list.straight_both(p(kCrossing4, kWalk2), p(s - kCrossing4, kWalk2), 1);
        list.straight_both(p(far, 0), p(far, 2 * kWalk2));
        list.straight_both(p(landing, kWalk2), p(s - kCrossing4, kWalk2));
        list.arc_both(p(landing, 0), p(landing, kWalk2), p(far, 0));
        list.arc_both(p(landing, 2 * kWalk2), p(far, 2 * kWalk2), p(landing, kWalk2));
    }
    list.straight_both({kWalk4, kCrossing2}, {kWalk4, half - kCrossing2}, 1);
    list.straight_both({kWalk4, half}, {kWalk4, s});
    list.straight_both({far, 2 * kWalk2}, {far, half - 2 * kWalk2});
    list.straight_both({far, half}, {far, s});
}

// The quarter turns from the drawn orientation of a kind of piece to the key.
i32 turns_from(i32 drawn_key, i32 key) { return road_key_turns_between(drawn_key, key); }

}  // namespace

RoadPathList* make_walkway_list(i32 key) {
    const i32 size = road_key_cells(key) * ROAD_CELL;
    const bool large = size == 4 * ROAD_CELL;
    const i32 size_bits = key & 0xF0;
    RoadShapeList list(size);
    switch (road_piece_kind(key)) {
    case RoadPieceKind::one_way: one_way_piece(list, road_key_sides_in_use(key)); break;
    case RoadPieceKind::straight:
        for (i32 s = 0; s < 4; ++s)
            if (!(road_key_road_sides(key) & road_side_bit(s))) side_walk(list, s, large ? kWalk4 : kWalk2);
        break;
    case RoadPieceKind::corner:
        corner_piece(list, large ? kWalk4 : kWalk2);
        list.turn(turns_from(size_bits | kCornerKey, key));
        break;
    case RoadPieceKind::four_way: four_way_piece(list, large); break;
    case RoadPieceKind::three_way:
        if (large)
            three_way_piece_4x4(list);
        else
            three_way_piece_2x2(list);
        list.turn(turns_from(size_bits | kThreeWayKey, key));
        break;
    case RoadPieceKind::side_road:
        if (large) {
            two_tile_side_road(list);
            list.turn(turns_from(kTwoTile4x4, key));
        } else {
            // The small road's direction changes nothing for walkers.
            one_way_side_road(list);
            const i32 out_turns = turns_from(kOneWayOut2x2, key);
            list.turn(out_turns >= 0 ? out_turns : turns_from(kOneWayIn2x2, key));
        }
        break;
    }
    return list.make_list(key);
}
