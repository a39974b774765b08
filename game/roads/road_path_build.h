#pragma once
// Generating the road-path tables. Each kind of road piece is drawn from a
// few rules on its sides, usually in one orientation and then turned: a
// quarter turn maps (x, y) to (S - y, x) and side s to side s + 1, so the
// list of a turned key is the turned list. Shapes are drawn on whole world
// units as points (arcs by centre and end points) and become segments only
// when a list is made, which fixes each arc's angles to its quadrant.
#include "engine/base/types.h"

class RoadPathRes;
struct RoadPathList;

struct RoadPoint {
    i32 x, y;
};

struct RoadShape {
    bool arc;
    u8 junction;
    RoadPoint centre;  // arcs only
    RoadPoint from, to;
};

// The shapes of one list while it is being drawn.
class RoadShapeList {
public:
    static constexpr i32 kMaxShapes = 127;  // a list counts its segments in 8 signed bits

    explicit RoadShapeList(i32 size) : size(size) {}

    void straight(RoadPoint from, RoadPoint to, u8 junction = 0);
    void arc(RoadPoint centre, RoadPoint from, RoadPoint to, u8 junction = 0);
    // The same path in both directions.
    void straight_both(RoadPoint a, RoadPoint b, u8 junction = 0);
    void arc_both(RoadPoint centre, RoadPoint a, RoadPoint b, u8 junction = 0);
    // Every shape turned about the piece's centre.
    void turn(i32 quarter_turns);
    // Another list's shapes, turned, added to this one.
    void add_turned(const RoadShapeList& other, i32 quarter_turns);

    RoadPoint turned(RoadPoint p, i32 quarter_turns) const;
    RoadShape turned(RoadShape shape, i32 quarter_turns) const;
    RoadPathList* make_list(i32 key) const;

    i32 size;  // side length of the piece in world units
    i32 count = 0;
    RoadShape shapes[kMaxShapes];

private:
    void add(const RoadShape& shape);
};

// What decides how a piece is drawn.
enum class RoadPieceKind { one_way, straight, corner, three_way, four_way, side_road };
RoadPieceKind road_piece_kind(i32 key);

// The keys of each piece size, in the order their builders make them.
i32 road_keys_1x1(i32* keys);  // fills up to 50 keys, answers how many
extern const i32 kRoadKeys2x2[19];
extern const i32 kRoadKeys4x4[15];

// Makes one list per key and hands them to a table in one call, in the
// reverse of the order made.
using RoadListMaker = RoadPathList* (*)(i32 key);
using RoadListAppender = void (*)(RoadPathRes& res, RoadPathList* const* lists, i32 count);
void build_road_lists(RoadPathRes& res, const i32* keys, i32 count, RoadListMaker make, RoadListAppender append);

RoadPathList* make_lane_list(i32 key);
RoadPathList* make_walkway_list(i32 key);

void build_lanes_1x1(RoadPathRes& res);
void build_lanes_2x2(RoadPathRes& res);
void build_lanes_4x4(RoadPathRes& res);
void build_walkways_1x1(RoadPathRes& res);
void build_walkways_2x2(RoadPathRes& res);
void build_walkways_4x4(RoadPathRes& res);
// The six builders in their order: lanes, then walkways, smallest first.
void build_road_path_tables(RoadPathRes& res);
