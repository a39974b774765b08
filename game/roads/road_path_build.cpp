/*
 * Draws the segment lists of the road pieces and hands them to the two tables. A maker fills a
 * RoadShapeList with straights and arcs on whole units, turns them where needed, and make_list
 * converts them into RoadPath objects inside one allocation. build_road_lists runs such a maker
 * over an array of keys and passes the results to an appender, so the same three key sets yield
 * both lanes and walkways. The tables come out unsorted and must be sorted before a key is looked
 * up.
 */
#include "game/roads/road_path_build.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/roads/road_path_key.h"
#include "game/roads/road_path_res.h"

namespace {

// Every segment of a list sits in one slot of the list's block, behind its
// pointer array.
constexpr size_t kSlotSize = std::max(sizeof(RoadPathStraight), sizeof(RoadPathArc));
// Slots follow one another without padding, so the slot size must be a multiple of both alignments
// or the second segment would already be misaligned.
static_assert(kSlotSize % alignof(RoadPathStraight) == 0 && kSlotSize % alignof(RoadPathArc) == 0);
static_assert(sizeof(RoadPath*) % alignof(RoadPathStraight) == 0 && sizeof(RoadPath*) % alignof(RoadPathArc) == 0,
              "the slots behind the pointer array stay aligned");

// The bearing from the centre to a point straight above, below or beside it
// (0 towards -y, 90 towards +x), with its distance; -1 for any other point.
i32 axis_bearing(RoadPoint centre, RoadPoint p, i32& distance) {
    const i32 dx = p.x - centre.x, dy = p.y - centre.y;
    // On an axis one of the differences is zero, so the larger magnitude is the exact distance.
    distance = std::max(std::abs(dx), std::abs(dy));
    if (dx != 0 && dy != 0) return -1;
    if (dx > 0) return 90;
    if (dx < 0) return 270;
    if (dy < 0) return 0;
    // A point on the centre itself has no bearing and gets -1 as well.
    return dy > 0 ? 180 : -1;
}

// Constructs the segment in place in the given slot. An arc's radius and angles are derived from
// its points: centre (0, 0), from (0, 112) and to (112, 0) give radius 112, start 180 and end 90.
RoadPath* make_segment(const RoadShape& shape, void* slot) {
    if (!shape.arc)
        return new (slot) RoadPathStraight(float(shape.from.x), float(shape.from.y), float(shape.to.x),
                                           float(shape.to.y), shape.junction);
    i32 radius = 0, to_radius = 0;
    i32 start = axis_bearing(shape.centre, shape.from, radius);
    i32 end = axis_bearing(shape.centre, shape.to, to_radius);
    const i32 apart = std::abs(start - end);
    // Neighbouring bearings differ by 90, or by 270 when they are 0 and 270; unequal radii would
    // put the end points on different circles.
    if (start < 0 || end < 0 || radius != to_radius || (apart != 90 && apart != 270))
        error.fatal("Road path arc around (%d, %d) is not a quarter circle", shape.centre.x, shape.centre.y);
    // The quadrant from 270 to 360 names its upper bound 360, never 0.
    if (apart == 270) {
        // Around (512, 512), going from (400, 512) to (512, 400) gives bearings 270 and 0; with 0
        // renamed 360 the angles lie 90 apart.
        if (start == 0) start = 360;
        if (end == 0) end = 360;
    }
    return new (slot) RoadPathArc(float(shape.centre.x), float(shape.centre.y), float(radius), float(start), float(end),
                                  shape.junction);
}

}  // namespace

// ---------------------------------------------------------------- drawing shapes

void RoadShapeList::add(const RoadShape& shape) {
    // Checked before the write because the array has exactly this many places; the limit also
    // keeps make_list's i8 count and u8 positions in range.
    if (count == kMaxShapes) error.fatal("Road path list of more than %d segments", kMaxShapes);
    shapes[count++] = shape;
}

void RoadShapeList::straight(RoadPoint from, RoadPoint to, u8 junction) { add({false, junction, {0, 0}, from, to}); }

void RoadShapeList::arc(RoadPoint centre, RoadPoint from, RoadPoint to, u8 junction) {
    add({true, junction, centre, from, to});
}

void RoadShapeList::straight_both(RoadPoint a, RoadPoint b, u8 junction) {
    straight(a, b, junction);
    straight(b, a, junction);
}

void RoadShapeList::arc_both(RoadPoint centre, RoadPoint a, RoadPoint b, u8 junction) {
    arc(centre, a, b, junction);
    arc(centre, b, a, junction);
}

// The mask reduces the number of turns to 0..3, so 4 turns do nothing. With size 512, one turn
// takes (400, 0) on side 0 to (512, 400) on side 1.
RoadPoint RoadShapeList::turned(RoadPoint p, i32 quarter_turns) const {
    for (i32 t = 0; t < (quarter_turns & 3); ++t) p = {size - p.y, p.x};
    return p;
}

// Centre and end points turn together, so an arc keeps its radius. A straight's centre is turned
// too, without effect, as make_segment reads it for arcs only.
RoadShape RoadShapeList::turned(RoadShape shape, i32 quarter_turns) const {
    shape.centre = turned(shape.centre, quarter_turns);
    shape.from = turned(shape.from, quarter_turns);
    shape.to = turned(shape.to, quarter_turns);
    return shape;
}

void RoadShapeList::turn(i32 quarter_turns) {
    for (i32 i = 0; i < count; ++i) shapes[i] = turned(shapes[i], quarter_turns);
}

// Turns with this list's size, so both lists must be drawn for the same piece size. `other` must
// be a different list, or the loop would chase its own growing count until add stops it.
void RoadShapeList::add_turned(const RoadShapeList& other, i32 quarter_turns) {
    for (i32 i = 0; i < other.count; ++i) add(turned(other.shapes[i], quarter_turns));
}

// The caller owns the returned record. Its block holds the pointers first and the slots after
// them; since `segments` points at the block's start, freeing `segments` releases the objects'
// memory too.
RoadPathList* RoadShapeList::make_list(i32 key) const {
    RoadPathList* list = mem_new<RoadPathList>();
    list->key = key;
    // An empty drawing still yields a record with its key, but no block.
    if (count == 0) return list;
    u8* block = static_cast<u8*>(MEM_ALLOC(i32(size_t(count) * (sizeof(RoadPath*) + kSlotSize))));
    list->segments = reinterpret_cast<RoadPath**>(block);
    u8* slots = block + size_t(count) * sizeof(RoadPath*);
    for (i32 i = 0; i < count; ++i) {
        RoadPath* segment = make_segment(shapes[i], slots + size_t(i) * kSlotSize);
        segment->list_position = u8(i + 1);
        list->segments[i] = segment;
    }
    list->count = i8(count);
    return list;
}

// ---------------------------------------------------------------- keys

RoadPieceKind road_piece_kind(i32 key) {
    // The order of the tests matters: 1x1 keys carry no road_sides bits and would end up as
    // corners, and a side-road key such as 0x80125 has road sides 0x5 and would pass for a plain
    // straight.
    if (road_key_cells(key) == 1) return RoadPieceKind::one_way;
    if (key & ROAD_KEY_SIDE_ROAD) return RoadPieceKind::side_road;
    const i32 sides = road_key_road_sides(key);
    switch (road_side_count(sides)) {
    case 4: return RoadPieceKind::four_way;
    case 3: return RoadPieceKind::three_way;
    default: return sides == 0x5 || sides == 0xA ? RoadPieceKind::straight : RoadPieceKind::corner;
    }
}

// A 1x1 piece joins one-way roads in at some sides and out at others; every
// such combination is a kind of piece.
i32 road_keys_1x1(i32* keys) {
    i32 n = 0;
    for (i32 out = 1; out < 16; ++out)
        for (i32 in = 1; in < 16; ++in)
            if (!(in & out)) keys[n++] = ROAD_KEY_SIZE_1 | in << ROAD_KEY_IN_SHIFT | out << ROAD_KEY_OUT_SHIFT;
    return n;
}

// Eleven plain pieces (two straights, four corners, four three-ways, one four-way), then eight
// straights joined by a 1x1 road: four possible sides, each with the road entering or leaving.
const i32 kRoadKeys2x2[19] = {0x25, 0x2A,    0x23,     0x26,    0x29,     0x2C,    0x27,     0x2B,    0x2D,    0x2E,
                              0x2F, 0x80125, 0x800125, 0x20125, 0x200125, 0x1012A, 0x10012A, 0x4012A, 0x40012A};
const i32 kRoadKeys4x4[15] = {0x8145, 0x2145, 0x414A, 0x114A, 0x4F, 0x4E, 0x4D, 0x4B,
                              0x47,   0x49,   0x4C,   0x46,   0x43, 0x45, 0x4A};

// ---------------------------------------------------------------- the builders

void build_road_lists(RoadPathRes& res, const i32* keys, i32 count, RoadListMaker make, RoadListAppender append) {
    RoadPathList* lists[RoadPathRes::kKeyCount];
    if (count > RoadPathRes::kKeyCount) error.fatal("Road path builder of %d lists", count);
    // Filled from the back: with three keys, the list of keys[0] lands in lists[2]. The local
    // array holds just pointers; the records pass to the table.
    for (i32 i = 0; i < count; ++i) lists[count - 1 - i] = make(keys[i]);
    append(res, lists, count);
}

namespace {

// Each side is in, out or unused, 81 ways; less 16 without an in, less 16 without an out, plus the
// one counted twice, leaves 50.
constexpr i32 kMaxKeys1x1 = 50;

void build_1x1(RoadPathRes& res, RoadListMaker make, RoadListAppender append) {
    i32 keys[kMaxKeys1x1];
    build_road_lists(res, keys, road_keys_1x1(keys), make, append);
}

}  // namespace

void build_lanes_1x1(RoadPathRes& res) { build_1x1(res, make_lane_list, road_paths_append_car); }
void build_lanes_2x2(RoadPathRes& res) {
    build_road_lists(res, kRoadKeys2x2, i32(std::size(kRoadKeys2x2)), make_lane_list, road_paths_append_car);
}
void build_lanes_4x4(RoadPathRes& res) {
    build_road_lists(res, kRoadKeys4x4, i32(std::size(kRoadKeys4x4)), make_lane_list, road_paths_append_car);
}
void build_walkways_1x1(RoadPathRes& res) { build_1x1(res, make_walkway_list, road_paths_append_walker); }
void build_walkways_2x2(RoadPathRes& res) {
    build_road_lists(res, kRoadKeys2x2, i32(std::size(kRoadKeys2x2)), make_walkway_list, road_paths_append_walker);
}
void build_walkways_4x4(RoadPathRes& res) {
    build_road_lists(res, kRoadKeys4x4, i32(std::size(kRoadKeys4x4)), make_walkway_list, road_paths_append_walker);
}

// Each table receives 50 + 19 + 15 = 84 lists. The builders append, so a second run on filled
// tables would store the keys twice.
void build_road_path_tables(RoadPathRes& res) {
    build_lanes_1x1(res);
    build_lanes_2x2(res);
    build_lanes_4x4(res);
    build_walkways_1x1(res);
    build_walkways_2x2(res);
    build_walkways_4x4(res);
}
