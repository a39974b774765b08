// The road-path tables as generated at loading: their keys and totals, the
// quarter-turn rule across every key, the lanes and walkways of the telling
// pieces, the lookups and the key tests.
#include "game/roads/road_path_res.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

#include "engine/base/mem.h"
#include "game/roads/road_path_key.h"

namespace {

// A segment in whole units: a straight by its ends, an arc by its centre,
// radius and angles.
struct Seg {
    // For a straight, a and b are the start and c and d the end; for an arc, a and b are the
    // centre, c the radius, and d and e the start and end angles. The order of the ends carries
    // the direction of travel.
    char kind;
    int a, b, c, d, e;
    int junction;
    // Compares members in the order declared, so arcs sort before straights ('A' is below 'S'). It
    // also supplies ==, and sorting, binary searches and list comparisons all rely on it.
    auto operator<=>(const Seg&) const = default;
};

// The unused field e is set to 0 so that two equal straights compare equal in every member.
Seg S(int x0, int y0, int x1, int y1, int junction = 0) { return {'S', x0, y0, x1, y1, 0, junction}; }
Seg A(int cx, int cy, int r, int start, int end, int junction = 0) { return {'A', cx, cy, r, start, end, junction}; }

// GoogleTest picks this up when a comparison fails, so mismatched lists print as readable
// segments. The last angle is shown for arcs only, and a trailing j marks a junction segment.
std::ostream& operator<<(std::ostream& out, const Seg& s) {
    return out << s.kind << "(" << s.a << ", " << s.b << ", " << s.c << ", " << s.d
               << (s.kind == 'A' ? ", " + std::to_string(s.e) : "") << ")" << (s.junction ? " j" : "");
}

// Rounding to the nearest unit hides float error, so segments can be compared exactly. An offset
// of less than half a unit does not show up in a Seg.
int whole(float v) { return int(std::lround(v)); }

// Turns a path into a Seg from its start to its end, adding dx and dy or the sweep to the starting
// values. The sign of the sweep survives as the order of the two angles.
Seg describe(RoadPath* path) {
    if (RoadPathStraight* s = path->as_straight())
        return S(whole(s->x0), whole(s->y0), whole(s->x0 + s->dx), whole(s->y0 + s->dy), path->junction);
    // Anything that is not a straight is taken to be an arc, so a third kind of path would need
    // its own branch here.
    RoadPathArc* arc = path->as_arc();
    return A(whole(arc->cx), whole(arc->cy), whole(arc->radius), whole(arc->start_angle),
             whole(arc->start_angle + arc->sweep), path->junction);
}

std::vector<Seg> sorted(std::vector<Seg> segs) {
    std::sort(segs.begin(), segs.end());
    return segs;
}

std::vector<Seg> segments_of(const RoadPathList* list) {
    std::vector<Seg> segs;
    // A null list gives an empty vector, so a missing key shows up as a list mismatch instead of a
    // crash. The result is sorted, which makes comparisons independent of generation order and
    // allows binary_search on it.
    for (i32 i = 0; list && i < list->count; ++i) segs.push_back(describe(list->segments[i]));
    return sorted(segs);
}

// The same path the other way.
Seg reversed(const Seg& s) {
    // A straight swaps its end points and an arc swaps its two angles; centre, radius and junction
    // flag stay. A(0, 0, 32, 90, 180) becomes A(0, 0, 32, 180, 90).
    return s.kind == 'S' ? S(s.c, s.d, s.a, s.b, s.junction) : A(s.a, s.b, s.c, s.e, s.d, s.junction);
}

// With every path also in the other direction.
std::vector<Seg> both_ways(const std::vector<Seg>& one_way) {
    std::vector<Seg> segs = one_way;
    for (const Seg& s : one_way) segs.push_back(reversed(s));
    return sorted(segs);
}

// (x, y) -> (size - y, x) and 90 degrees more, in the quadrant naming where
// the top quadrant is 270 to 360.
Seg turned(const Seg& s, int size) {
    // With size 512, S(208, 512, 208, 0) becomes S(0, 208, 512, 208): a lane that ran from side 2
    // to side 0 now runs from side 3 to side 1.
    if (s.kind == 'S') return S(size - s.b, s.a, size - s.d, s.c, s.junction);
    int start = s.d + 90, end = s.e + 90;
    // Wraps only when both angles have reached 360, so 270 to 360 becomes 0 to 90, while 180 to
    // 270 becomes 270 to 360 and keeps its 360. Wrapping each angle alone would turn that 360 into
    // 0 and break the comparison.
    if (std::min(start, end) >= 360) start -= 360, end -= 360;
    return A(size - s.b, s.a, s.c, start, end, s.junction);
}

int cells(i32 key) { return RoadPathRes::piece_size(key); }
// The side of a piece in map units. The expected lists below use 256 for a piece of one cell, 512
// for two and 1024 for four.
int side_length(i32 key) { return cells(key) * ROAD_CELL; }

class RoadPathResTest : public testing::Test {
protected:
    // The tables are built once for the whole suite and shared by its tests, so a test must only
    // read them. A test that needs to build or free tables makes its own RoadPathRes.
    static void SetUpTestSuite() { res.init(); }
    static void TearDownTestSuite() { res.deinit(); }
    static RoadPathRes res;
};
RoadPathRes RoadPathResTest::res;

// The keys of both tables: 1x1 pieces as 0x10 + 0x10000 * b, then the
// larger pieces.
const i32 kOneWayCodes[] = {0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x21, 0x24, 0x25, 0x28, 0x29, 0x2C,
                            0x2D, 0x34, 0x38, 0x3C, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4A, 0x4B, 0x52, 0x58,
                            0x5A, 0x61, 0x68, 0x69, 0x78, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x92,
                            0x94, 0x96, 0xA1, 0xA4, 0xA5, 0xB4, 0xC1, 0xC2, 0xC3, 0xD2, 0xE1};
// The last hex digit is a mask of the sides the main road uses, bit 0 for side 0, and the digit
// before it is the size in cells. The longer keys add a side road: 0x8145 is four cells wide, runs
// between sides 0 and 2, and is joined at side 3.
const i32 kLargeKeys[] = {0x25,     0x2A, 0x23,    0x26,     0x29,    0x2C,     0x27,    0x2B,     0x2D,
                          0x2E,     0x2F, 0x80125, 0x800125, 0x20125, 0x200125, 0x1012A, 0x10012A, 0x4012A,
                          0x40012A, 0x45, 0x4A,    0x43,     0x46,    0x49,     0x4C,    0x47,     0x4B,
                          0x4D,     0x4E, 0x4F,    0x8145,   0x2145,  0x414A,   0x114A};

std::vector<i32> keys_of(const RoadPathTable& table) {
    std::vector<i32> keys;
    // Positions in a table count from 1, so the loop includes count itself.
    for (i32 n = 1; n <= table.count; ++n) keys.push_back(table.at(n)->key);
    return keys;
}

TEST_F(RoadPathResTest, BothTablesHoldEveryKeyOnceInOrderWithTheirTotals) {
    std::vector<i32> expected;
    // The low digit of a code holds the sides in and the high digit the sides out. The 50 codes
    // are all the ways to choose two non-empty sets of sides that share none, so a new one-way
    // code cannot be added without breaking that rule.
    for (const i32 code : kOneWayCodes) expected.push_back(0x10 + 0x10000 * code);
    expected.insert(expected.end(), std::begin(kLargeKeys), std::end(kLargeKeys));
    // The two groups interleave by number: 0x800125 falls between 0x780010 and 0x810010. Appending
    // one group to the other would not match the table order.
    std::sort(expected.begin(), expected.end());
    // 50 one-way keys and 34 larger ones. The loops below use 84 as a literal, so a new key means
    // changing it there too.
    ASSERT_EQ(expected.size(), 84u);
    EXPECT_EQ(keys_of(res.lanes), expected);
    EXPECT_EQ(keys_of(res.walkways), expected);
    EXPECT_EQ(expected.front(), 0x23);
    EXPECT_EQ(expected.back(), 0xE10010);

    EXPECT_EQ(res.lanes.segment_count(), 408);
    EXPECT_EQ(res.walkways.segment_count(), 1160);
    // Indexed directly by piece size in cells, so only entries 1, 2 and 4 are filled.
    int lanes_by_size[5] = {}, walkways_by_size[5] = {}, longest = 0;
    for (i32 n = 1; n <= 84; ++n) {
        for (const RoadPathList* list : {res.lanes_at(n), res.walkways_at(n)}) {
            ASSERT_GT(list->count, 0) << std::hex << list->key;
            longest = std::max(longest, int(list->count));
            // list_position counts from 1 while the segments array counts from 0.
            for (i32 i = 0; i < list->count; ++i)
                ASSERT_EQ(list->segments[i]->list_position, i + 1) << std::hex << list->key;
        }
        lanes_by_size[cells(res.lanes_at(n)->key)] += res.lanes_at(n)->count;
        walkways_by_size[cells(res.walkways_at(n)->key)] += res.walkways_at(n)->count;
    }
    // There are 12 ordered pairs of an in side and an out side, and each of the other two sides
    // may be in, out or unused, which is 9 ways: 12 * 9 = 108.
    EXPECT_EQ(lanes_by_size[1], 108);
    EXPECT_EQ(lanes_by_size[2], 124);
    EXPECT_EQ(lanes_by_size[4], 176);
    // 12 codes use two sides, 24 use three and 14 use all four, with 4, 6 and 8 walkways each: 48
    // + 144 + 112 = 304.
    EXPECT_EQ(walkways_by_size[1], 304);
    EXPECT_EQ(walkways_by_size[2], 304);
    EXPECT_EQ(walkways_by_size[4], 552);
    ASSERT_NE(res.find_walkways(0x4F), nullptr);
    EXPECT_EQ(res.find_walkways(0x4F)->count, 72);
    EXPECT_EQ(longest, 72);
    EXPECT_EQ(res.find_lanes(0x999), nullptr);
    EXPECT_EQ(res.find_walkways(0x999), nullptr);
    // Valid positions are 1 to 84; one step outside at either end gives null.
    EXPECT_EQ(res.lanes_at(0), nullptr);
    EXPECT_EQ(res.walkways_at(85), nullptr);
}

// Segments per list of the larger pieces: lanes, walkways, walkway straights
// and crossings (the only walkways flagged junction).
TEST_F(RoadPathResTest, EachKindOfLargePieceHasItsCounts) {
    struct Case {
        std::vector<i32> keys;
        int lanes, walkways, walkway_straights, crossings;
    };
    // Multiplied by the number of keys in each row, these agree with the totals by size: for two
    // cells the lanes are 2*4 + 4*4 + 4*9 + 16 + 8*6 = 124. A change to one row must also change
    // those totals.
    const Case cases[] = {
        {{0x25, 0x2A}, 4, 4, 4, 0},
        {{0x23, 0x26, 0x29, 0x2C}, 4, 10, 4, 0},
        {{0x27, 0x2B, 0x2D, 0x2E}, 9, 40, 28, 6},
        {{0x2F}, 16, 32, 24, 8},
        {{0x80125, 0x800125, 0x20125, 0x200125, 0x1012A, 0x10012A, 0x4012A, 0x40012A}, 6, 8, 4, 0},
        {{0x45, 0x4A}, 6, 4, 4, 0},
        {{0x43, 0x46, 0x49, 0x4C}, 6, 10, 4, 0},
        {{0x47, 0x4B, 0x4D, 0x4E}, 12, 56, 32, 6},
        {{0x4F}, 20, 72, 40, 8},
        {{0x8145, 0x2145, 0x414A, 0x114A}, 18, 52, 36, 6},
    };
    for (const Case& c : cases)
        for (const i32 key : c.keys) {
            SCOPED_TRACE(testing::Message() << std::hex << key);
            ASSERT_NE(res.find_lanes(key), nullptr);
            EXPECT_EQ(res.find_lanes(key)->count, c.lanes);
            const std::vector<Seg> walks = segments_of(res.find_walkways(key));
            EXPECT_EQ(int(walks.size()), c.walkways);
            int straights = 0, crossings = 0;
            for (const Seg& s : walks) {
                // The comparison adds 0 or 1. The next line adds the junction flag itself, so the
                // crossing count holds only if the flag is exactly 1.
                straights += s.kind == 'S';
                crossings += s.junction;
                // A crossing has to be a straight; a flagged arc fails here even if the counts
                // happen to agree.
                if (s.junction) {
                    EXPECT_EQ(s.kind, 'S') << s;
                }
            }
            EXPECT_EQ(straights, c.walkway_straights);
            EXPECT_EQ(crossings, c.crossings);
        }
}

// A 1x1 piece: one lane from each side in to each side out, through the
// middle or round the shared corner; walkways by the sides in use.
TEST_F(RoadPathResTest, OneWayPiecesFollowTheirSides) {
    for (const i32 code : kOneWayCodes) {
        const i32 key = 0x10 + 0x10000 * code;
        SCOPED_TRACE(testing::Message() << std::hex << key);
        const RoadPathList* lanes = res.find_lanes(key);
        ASSERT_NE(lanes, nullptr);
        // Every side in is joined to every side out: 0xA5 has two of each and gives 4 lanes, 0xE1
        // has one in and three out and gives 3.
        EXPECT_EQ(lanes->count, road_side_count(code & 0xF) * road_side_count(code >> 4));
        for (i32 i = 0; i < lanes->count; ++i) {
            RoadPath* lane = lanes->segments[i];
            if (lane->as_straight()) {
                // The half-way point of a straight lane must be the centre of the 256-unit piece.
                EXPECT_NEAR(lane->x_at(lane->length / 2), 128, 1e-3);
                EXPECT_NEAR(lane->y_at(lane->length / 2), 128, 1e-3);
            } else {
                // Half the side of the piece, so that an arc about a corner starts and ends at the
                // middle of the two sides it joins.
                EXPECT_EQ(lane->as_arc()->radius, 128);
            }
            EXPECT_EQ(lane->junction, 0);
        }
        const i32 sides = road_key_sides_in_use(key);
        // Indexed by the number of sides in use. Entries 0 and 1 are fillers, since a one-way
        // piece has at least one side in and a different side out.
        const int expected_walks[] = {0, 0, 4, 6, 8};
        // Masks 0x5 and 0xA are pairs of opposite sides, so two sides in use with any other mask
        // are neighbours and form a bend.
        const bool bend = sides != 0x5 && sides != 0xA && road_side_count(sides) == 2;
        const std::vector<Seg> walks = segments_of(res.find_walkways(key));
        EXPECT_EQ(int(walks.size()), bend ? 4 : expected_walks[road_side_count(sides)]);
        for (const Seg& walk : walks) EXPECT_EQ(walk.junction, 0) << walk;
    }
}

// Every segment lies inside its piece, on whole units, and every arc is a
// quarter of a circle named by the bounds of its quadrant.
TEST_F(RoadPathResTest, EverySegmentIsAWholeQuarterOrLineInsideItsPiece) {
    for (const RoadPathTable* table : {&res.lanes, &res.walkways})
        for (i32 n = 1; n <= table->count; ++n) {
            const RoadPathList* list = table->at(n);
            const float size = float(side_length(list->key));
            for (i32 i = 0; i < list->count; ++i) {
                RoadPath* path = list->segments[i];
                SCOPED_TRACE(testing::Message() << std::hex << list->key << std::dec << " " << describe(path));
                EXPECT_GT(path->length, 0);
                // Samples the start, the middle and the end, with a small margin for float error
                // at the edges.
                for (const float s : {0.0f, path->length / 2, path->length}) {
                    EXPECT_TRUE(path->x_at(s) > -1e-3f && path->x_at(s) < size + 1e-3f);
                    EXPECT_TRUE(path->y_at(s) > -1e-3f && path->y_at(s) < size + 1e-3f);
                }
                if (RoadPathArc* arc = path->as_arc()) {
                    const float start = arc->start_angle, end = arc->start_angle + arc->sweep;
                    // The sweep may be +90 or -90; the sign is the direction of travel. These
                    // values are exact in a float, so no tolerance is needed.
                    EXPECT_EQ(std::fabs(arc->sweep), 90.0f);
                    EXPECT_EQ(std::fmod(start, 90.0f), 0);
                    EXPECT_TRUE(start >= 0 && start <= 360 && end >= 0 && end <= 360);
                    // Seg comparison tells 0 from 360, so the same bound must not have two names.
                    // The upright direction is 360 in the top quadrant and 0 in the one from 0 to
                    // 90.
                    EXPECT_FALSE(start == 0 && end == 270) << "the top quadrant ends at 360";
                    EXPECT_FALSE(end == 0 && start == 270);
                }
            }
        }
}

TEST_F(RoadPathResTest, TurningAKeysListGivesTheTurnedKeysList) {
    // Each side moves on by one, so the mask shifts by one bit and side 3 wraps to side 0: sides
    // 0, 1, 2 become 1, 2, 3, or 0x7 becomes 0xE.
    EXPECT_EQ(road_key_turn(0x27), 0x2E);
    // In and out turn separately: in 0x28 the in side 8 wraps to 1 and the out side 2 becomes 4,
    // giving 0x41.
    EXPECT_EQ(road_key_turn(0x280010), 0x410010);
    // The side road's digit turns along with the main road: 8 wraps to 1 while 5 becomes 0xA.
    EXPECT_EQ(road_key_turn(0x8145), 0x114A);
    EXPECT_EQ(road_key_turned(0x25, 2), 0x25);
    for (const RoadPathTable* table : {&res.lanes, &res.walkways})
        for (i32 n = 1; n <= table->count; ++n) {
            const RoadPathList* list = table->at(n);
            const i32 turned_key = road_key_turn(list->key);
            SCOPED_TRACE(testing::Message() << std::hex << list->key << " turned " << turned_key);
            // Turning changes how the segments sort, so this list has to be sorted again before it
            // is compared.
            std::vector<Seg> turned_list;
            for (const Seg& s : segments_of(list)) turned_list.push_back(turned(s, side_length(list->key)));
            const RoadPathList* target = table->find(turned_key);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(sorted(turned_list), segments_of(target));
        }
}

TEST_F(RoadPathResTest, LanesOfTheTellingPieces) {
    struct Case {
        i32 key;
        std::vector<Seg> lanes;
    };
    // Each row is the complete list for its key, so an extra lane fails as surely as a missing
    // one. In a two-cell piece the lanes at 112 and 208 run from side 2 to side 0, and those at
    // 304 and 400 the other way. Where a side road joins, the lane beside it is split at the point
    // its arc touches: at 240 for 0x800125 and at 16 for 0x80125.
    const Case cases[] = {
        // In through side 0, out through sides 1, 2 and 3.
        {0xE10010, {S(128, 0, 128, 256), A(0, 0, 128, 90, 180), A(256, 0, 128, 270, 180)}},
        // In through sides 0 and 2, out through 1 and 3: four turns.
        {0xA50010,
         {A(0, 0, 128, 90, 180), A(256, 0, 128, 270, 180), A(256, 256, 128, 270, 360), A(0, 256, 128, 90, 0)}},
        // A bend of sides 2 and 3: left turns from side 3, right turns from side 2.
        {0x2C, {A(0, 512, 400, 0, 90), A(0, 512, 304, 0, 90), A(0, 512, 112, 90, 0), A(0, 512, 208, 90, 0)}},
        // Three ways, the branch at side 1.
        {0x27,
         {S(112, 512, 112, 0, 1), S(208, 512, 208, 0, 1), S(304, 0, 304, 512, 1), A(512, 0, 112, 270, 180, 1),
          A(512, 0, 208, 270, 180, 1), A(512, 0, 304, 180, 270, 1), A(512, 512, 112, 360, 270, 1),
          A(512, 512, 208, 360, 270, 1), A(512, 512, 304, 270, 360, 1)}},
        // A one-way road leaving and entering at side 3.
        {0x800125,
         {S(400, 0, 400, 512), S(304, 0, 304, 512), S(208, 512, 208, 0), S(112, 240, 112, 0), S(112, 512, 112, 240),
          A(0, 240, 112, 90, 0)}},
        {0x80125,
         {S(400, 0, 400, 512), S(304, 0, 304, 512), S(208, 512, 208, 0), S(112, 512, 112, 16), S(112, 16, 112, 0),
          A(0, 16, 112, 180, 90)}},
        // A 2x2 road joining at side 3.
        {0x8145,
         {S(272, 1024, 272, 512), S(368, 1024, 368, 512), S(464, 1024, 464, 512), S(272, 512, 272, 0, 1),
          S(368, 512, 368, 0, 1), S(464, 512, 464, 0, 1), S(560, 0, 560, 512, 1), S(656, 0, 656, 512, 1),
          S(752, 0, 752, 512, 1), S(560, 512, 560, 1024), S(656, 512, 656, 1024), S(752, 512, 752, 1024),
          S(0, 112, 160, 112, 1), S(0, 208, 160, 208, 1), S(160, 400, 0, 400, 1), A(160, 0, 112, 180, 90, 1),
          A(160, 0, 208, 180, 90, 1), A(160, 512, 112, 90, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        EXPECT_EQ(segments_of(res.find_lanes(c.key)), sorted(c.lanes));
    }
}

// Where a lane crosses side s of a piece, and the segments starting there.
std::vector<RoadPath*> lanes_starting_at(const RoadPathList* list, float x, float y) {
    // Matches only the starting point, so a lane that ends at (x, y) is not found. The result is
    // empty when nothing starts there.
    std::vector<RoadPath*> found;
    for (i32 i = 0; i < list->count; ++i)
        if (std::fabs(list->segments[i]->x_at(0) - x) < 1e-3f && std::fabs(list->segments[i]->y_at(0) - y) < 1e-3f)
            found.push_back(list->segments[i]);
    return found;
}

TEST_F(RoadPathResTest, LaneUseAtJunctions) {
    // No kerb lane of the 2x2 crossroads goes straight on.
    const RoadPathList* cross = res.find_lanes(0x2F);
    for (i32 i = 0; i < cross->count; ++i)
        if (RoadPathStraight* s = cross->segments[i]->as_straight()) {
            // The coordinate that stays the same along the lane: x for one that runs in y,
            // otherwise y. The kerb lanes lie at 112 and 400, so only 208 and 304 may appear.
            const float along = s->dx == 0 ? s->x0 : s->y0;
            EXPECT_TRUE(along == 208 || along == 304) << describe(s);
        }

    // In 0x47 (branch at side 1) traffic entering through side 2 has the
    // branch on its left: its lane 3 only turns left, into the branch.
    const std::vector<RoadPath*> lane3 = lanes_starting_at(res.find_lanes(0x47), 464, 1024);
    // Exactly one segment from this entry means there is no straight beside the turn. The
    // assertion also guards the index used below.
    ASSERT_EQ(lane3.size(), 1u);
    ASSERT_NE(lane3[0]->as_arc(), nullptr);
    EXPECT_NEAR(lane3[0]->x_at(lane3[0]->length), 1024, 1e-3);
    EXPECT_NEAR(lane3[0]->y_at(lane3[0]->length), 464, 1e-3);

    // Lanes end only on the piece's edges, except where a side road splits them.
    for (i32 n = 1; n <= res.lanes.count; ++n) {
        const RoadPathList* list = res.lanes_at(n);
        // Side roads split a lane inside the piece, as at y = 16 in 0x80125, so the edge rule
        // cannot hold for them.
        if (list->has_side_road()) continue;
        const float size = float(side_length(list->key));
        for (i32 i = 0; i < list->count; ++i)
            for (const float s : {0.0f, list->segments[i]->length}) {
                const float x = list->segments[i]->x_at(s), y = list->segments[i]->y_at(s);
                const bool on_edge = std::fabs(x) < 1e-3f || std::fabs(y) < 1e-3f || std::fabs(x - size) < 1e-3f ||
                                     std::fabs(y - size) < 1e-3f;
                EXPECT_TRUE(on_edge) << std::hex << list->key << std::dec << " " << describe(list->segments[i]);
            }
    }
}

TEST_F(RoadPathResTest, WalkwaysGoBothWaysSaveAtTwoByTwoThreeWayPieces) {
    for (i32 n = 1; n <= res.walkways.count; ++n) {
        const RoadPathList* list = res.walkways_at(n);
        const std::vector<Seg> segs = segments_of(list);
        int without_reverse = 0;
        // Counts the segments whose opposite is absent. The search needs sorted input, which
        // segments_of provides.
        for (const Seg& s : segs) without_reverse += !std::binary_search(segs.begin(), segs.end(), reversed(s));
        const bool three_way_2x2 = cells(list->key) == 2 && list->is_tee() && !list->has_side_road();
        // The 12 are four crossing straights and eight arcs. In 0x27 one crossing runs from 48 to
        // 464 and its partner from 464 to 64, so neither is the exact reverse of the other.
        EXPECT_EQ(without_reverse, three_way_2x2 ? 12 : 0) << std::hex << list->key;
    }
}

TEST_F(RoadPathResTest, WalkwaysOfTheTellingPieces) {
    // The direction of one-way roads plays no part.
    EXPECT_EQ(segments_of(res.find_walkways(0x810010)), both_ways({A(0, 0, 32, 90, 180), A(0, 0, 224, 90, 180)}));
    EXPECT_EQ(segments_of(res.find_walkways(0x180010)), segments_of(res.find_walkways(0x810010)));
    EXPECT_EQ(segments_of(res.find_walkways(0x800125)), segments_of(res.find_walkways(0x80125)));
    // The side road takes up y from 0 to 256 on side 3, so the walkway at x = 32 exists only below
    // it and bends into the side road at both corners. The far walkway at x = 480 runs unbroken.
    EXPECT_EQ(segments_of(res.find_walkways(0x800125)),
              both_ways({S(480, 0, 480, 512), S(32, 256, 32, 512), A(0, 256, 32, 90, 0), A(0, 0, 32, 180, 90)}));
    // The walkways of a four-cell piece lie 82 units from its edges, hence 82 and 1024 - 82 = 942.
    EXPECT_EQ(segments_of(res.find_walkways(0x45)), both_ways({S(942, 1024, 942, 0), S(82, 1024, 82, 0)}));
    EXPECT_EQ(segments_of(res.find_walkways(0x43)),
              both_ways({S(164, 942, 1024, 942), S(82, 860, 82, 0), A(164, 860, 82, 180, 270),
                         A(1024, 0, 942, 180, 270), A(1024, 0, 82, 180, 270)}));

    // Parts of the larger lists, each with the lists it must be in.
    struct Case {
        i32 key;
        std::vector<Seg> held;
    };
    // These rows are subsets, so unlisted segments in the table are not reported here; the counts
    // by kind are checked in EachKindOfLargePieceHasItsCounts.
    const Case cases[] = {
        // A 2x2 three-way piece (side 3 closed): its through crossings are
        // left at 64 from the closed side and joined at 48, by one-way arcs.
        {0x27, {S(48, 32, 464, 32, 1),    S(464, 32, 64, 32, 1),    S(48, 480, 464, 480, 1), S(464, 480, 64, 480, 1),
                S(480, 48, 480, 464, 1),  S(480, 464, 480, 48, 1),  A(64, 0, 32, 180, 270),  A(64, 64, 32, 360, 270),
                A(64, 512, 32, 360, 270), A(64, 448, 32, 180, 270), A(48, 16, 16, 270, 180), A(48, 48, 16, 270, 360),
                A(48, 496, 16, 270, 360), A(48, 464, 16, 270, 180), S(32, 0, 32, 16),        S(32, 16, 32, 48),
                S(32, 48, 32, 64),        S(32, 64, 32, 448),       S(32, 448, 32, 464),     S(32, 464, 32, 496),
                S(32, 496, 32, 512)}},
        {0x4F,
         both_ways({S(824, 82, 200, 82, 1), S(942, 824, 942, 200, 1), S(82, 824, 82, 200, 1), S(824, 942, 200, 942, 1),
                    S(824, 942, 860, 942), S(860, 942, 1024, 942), A(860, 860, 82, 90, 180), A(1024, 860, 82, 180, 270),
                    A(860, 1024, 82, 0, 90), A(1024, 1024, 82, 270, 360)})},
        {0x47, both_ways({S(82, 0, 82, 164), S(82, 164, 82, 860), S(82, 860, 82, 1024), A(164, 0, 82, 270, 180),
                          A(164, 164, 82, 360, 270), A(164, 860, 82, 270, 180), A(164, 1024, 82, 360, 270),
                          S(164, 82, 200, 82), S(164, 942, 200, 942), S(200, 82, 824, 82, 1)})},
        {0x8145, both_ways({S(824, 480, 200, 480, 1), S(824, 32, 200, 32, 1), S(82, 464, 82, 48, 1), S(942, 0, 942, 64),
                            S(942, 64, 942, 448), S(942, 448, 942, 512), S(942, 512, 942, 1024), S(0, 32, 50, 32),
                            S(50, 32, 114, 32), S(114, 32, 200, 32), A(910, 512, 32, 0, 90), A(910, 448, 32, 180, 90),
                            A(910, 64, 32, 0, 90), A(910, 0, 32, 180, 90), A(114, 512, 32, 270, 360),
                            A(50, 512, 32, 0, 90), A(114, 0, 32, 270, 180), A(50, 0, 32, 180, 90)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        const std::vector<Seg> segs = segments_of(res.find_walkways(c.key));
        for (const Seg& s : c.held) EXPECT_TRUE(std::binary_search(segs.begin(), segs.end(), s)) << s;
    }
    const std::vector<Seg> tee = segments_of(res.find_walkways(0x27));
    // The crossing that starts at 464 must stop at 64. A version reaching 48 would be the plain
    // reverse of the other direction.
    EXPECT_FALSE(std::binary_search(tee.begin(), tee.end(), S(464, 32, 48, 32, 1)));
}

TEST(RoadPathKeys, ShapeTestsSizesAndPictures) {
    struct Case {
        i32 key;
        bool straight, corner, tee, crossroads, side_road, in, out;
        int size;
    };
    // The in and out flags concern one-way roads only: 0x800125 has a one-way side road leaving
    // the piece, so only out is set, while the side road of 0x8145 is two-way and sets neither.
    const Case cases[] = {
        {0x25, true, false, false, false, false, false, false, 2},
        {0x4A, true, false, false, false, false, false, false, 4},
        {0x410010, true, false, false, false, false, true, true, 1},
        {0x27, false, false, true, false, false, false, false, 2},
        {0x800125, false, false, true, false, true, false, true, 2},
        {0x8145, false, false, true, false, true, false, false, 4},
        {0x810010, false, true, false, false, false, true, true, 1},
        {0x2F, false, false, false, true, false, false, false, 2},
        {0xA50010, false, false, false, true, false, true, true, 1},
        {0x280010, true, false, false, false, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        // Only the key is filled in, because the shape tests are answered from the key without any
        // segments.
        RoadPathList list;
        list.key = c.key;
        EXPECT_EQ(list.is_straight(), c.straight);
        EXPECT_EQ(list.is_corner(), c.corner);
        EXPECT_EQ(list.is_tee(), c.tee);
        EXPECT_EQ(list.is_crossroads(), c.crossroads);
        EXPECT_EQ(list.has_side_road(), c.side_road);
        EXPECT_EQ(list.has_one_way_in(), c.in);
        EXPECT_EQ(list.has_one_way_out(), c.out);
        EXPECT_EQ(RoadPathRes::piece_size(c.key), c.size);
    }

    struct Picture {
        i32 key;
        bool found;
        RoadPiecePicture picture;
    };
    // The bounds include both ends: 0 to 63 is 64 wide for one cell, 256 to 383 is 128 for two and
    // 768 to 1023 is 256 for four. A stray high bit, as in the last row, makes a key unknown.
    const Picture pictures[] = {
        {0x2A, true, {256, 383, 0, 127, 1}},   {0x4F, true, {768, 1023, 256, 511, 0}},
        {0x410010, true, {0, 63, 0, 63, 1}},   {0x414A, true, {256, 511, 256, 511, 3}},
        {0x2B, true, {256, 383, 128, 255, 1}}, {0x999, false, {}},
        {0x25 | 0x1000000, false, {}},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << std::hex << p.key);
        RoadPiecePicture got{};
        ASSERT_EQ(RoadPathRes::piece_picture(p.key, got), p.found);
        // For an unknown key only the return value is checked, not what is left in the picture.
        if (!p.found) continue;
        EXPECT_EQ(got.u_first, p.picture.u_first);
        EXPECT_EQ(got.u_last, p.picture.u_last);
        EXPECT_EQ(got.v_first, p.picture.v_first);
        EXPECT_EQ(got.v_last, p.picture.v_last);
        EXPECT_EQ(got.quarter_turns, p.picture.quarter_turns);
    }
}

TEST_F(RoadPathResTest, EveryKeyHasItsOwnPictureAndTurn) {
    std::vector<std::pair<int, int>> seen;
    for (i32 n = 1; n <= res.lanes.count; ++n) {
        RoadPiecePicture picture{};
        ASSERT_TRUE(RoadPathRes::piece_picture(res.lanes_at(n)->key, picture)) << std::hex << res.lanes_at(n)->key;
        // Packs the corner into one number, which stays unique while v_first is below 4096: (256,
        // 128) gives 1048704. Keys may share a picture as long as their turns differ.
        seen.push_back({picture.u_first * 4096 + picture.v_first, picture.quarter_turns});
    }
    std::sort(seen.begin(), seen.end());
    // After sorting, equal entries are neighbours, so unique returns the end only if there were no
    // duplicates.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST_F(RoadPathResTest, NeighbouringKeysWrapRound) {
    EXPECT_EQ(res.next_key(0xE10010), 0x23);
    EXPECT_EQ(res.prev_key(0x23), 0xE10010);
    // An unknown key counts as being off the list: next gives the first key and prev gives the
    // last.
    EXPECT_EQ(res.next_key(0x999), 0x23);
    EXPECT_EQ(res.prev_key(0x999), 0xE10010);
    for (i32 n = 1; n <= res.lanes.count; ++n) {
        const i32 key = res.lanes_at(n)->key;
        // At n = 84 the remainder is 0, so the expected position is 1 and the last key leads back
        // to the first.
        EXPECT_EQ(res.next_key(key), res.lanes_at(n % 84 + 1)->key);
        EXPECT_EQ(res.prev_key(res.next_key(key)), key);
    }
}

TEST(RoadPathCompare, KeysCompareAsSignedNumbers) {
    const struct {
        i32 a, b;
        // The last pair tells a signed comparison from an unsigned one, which would put 0x80000000
        // above 0x23. Comparing by subtraction would overflow on it. Results must be exactly -1, 0
        // or 1.
        int result;
    } cases[] = {{0x45, 0x8145, -1}, {0x8145, 0x45, 1}, {0x2F, 0x2F, 0}, {i32(0x80000000u), 0x23, -1}};
    for (const auto& c : cases) {
        RoadPathList a, b;
        a.key = c.a;
        b.key = c.b;
        EXPECT_EQ(road_path_compare_keys(&a, &b), c.result) << std::hex << c.a << " " << c.b;
    }
}

TEST(RoadPathTables, BuildInAFewBlocksAndFreeThemAll) {
    // Uses its own tables so that freeing them leaves the suite's shared ones alone. Before init,
    // lookups give null and the neighbouring keys are 0.
    RoadPathRes tables;
    EXPECT_EQ(tables.find_lanes(0x2F), nullptr);
    EXPECT_EQ(tables.next_key(0x2F), 0);
    EXPECT_EQ(tables.prev_key(0x2F), 0);

    // The baseline is taken just before init, so the later comparisons cover only the blocks these
    // tables make and free.
    const i32 live = mem.block_count();
    const u64 made = mem.blocks_made();
    tables.init();
    // Two blocks a list (the record, and its segments with their pointers)
    // and the table arrays growing 32 entries at a time.
    EXPECT_LE(mem.blocks_made() - made, u64(2 * 2 * 84 + 2 * 3));
    // 84 entries need three steps of 32, since two give only 64.
    EXPECT_EQ(tables.lanes.capacity, 96);
    ASSERT_NE(tables.find_lanes(0x2F), nullptr);

    tables.deinit();
    EXPECT_EQ(mem.block_count(), live);
    EXPECT_EQ(tables.lanes.count, 0);
    EXPECT_EQ(tables.walkways.capacity, 0);
    EXPECT_EQ(tables.find_walkways(0x2F), nullptr);
    // A second deinit on empty tables must do nothing: the block count stays at the baseline and
    // the array pointer stays null.
    tables.deinit();
    EXPECT_EQ(mem.block_count(), live);
    EXPECT_EQ(tables.lanes.lists, nullptr);
}

}  // namespace
