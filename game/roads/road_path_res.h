#pragma once
// The road-path tables: for each of the 84 kinds of road piece, ready-made
// lanes that vehicles drive and walkways that pedestrians follow, as lists
// of segments in the piece's own frame, looked up by the piece key
// (road_path_key.h). Both tables are generated at loading ("Loading
// road_res") and sorted by key. Cars and walkers move on the path graph
// instead, so nothing in the game reads them yet.
//
// Each list's segments share one block with its pointer array, so building
// both tables makes two blocks per list and a few for the table arrays.
#include "engine/base/types.h"
#include "game/roads/road_path.h"

struct RoadPathList {
    i32 key = 0;
    RoadPath** segments = nullptr;  // owned; null when the list is empty
    i8 count = 0;

    // Ends every segment and frees the array; the record itself is its owner's.
    void free();

    bool is_straight() const;  // exactly two opposite sides in use
    bool is_corner() const;    // exactly two adjacent sides in use
    bool is_tee() const;       // three sides in use
    bool is_crossroads() const;
    bool has_side_road() const;
    bool has_one_way_in() const;
    bool has_one_way_out() const;
};

// Where a kind of piece is drawn in the road-picture atlas: pixel ranges,
// both inclusive, and the quarter turns from the picture to the piece.
struct RoadPiecePicture {
    u16 u_first, u_last;
    u16 v_first, v_last;
    u8 quarter_turns;
};

// One table: owned lists, growing 32 entries at a time.
struct RoadPathTable {
    RoadPathList** lists = nullptr;
    i32 count = 0;
    i32 capacity = 0;

    void append(RoadPathList* const* added, i32 added_count);
    void sort();
    // The 1-based position of the key, 0 when it is not in the table.
    i32 position_of(i32 key) const;
    RoadPathList* find(i32 key) const { return at(position_of(key)); }
    RoadPathList* at(i32 n) const { return n >= 1 && n <= count ? lists[n - 1] : nullptr; }
    void free();
    i32 segment_count() const;
};

class RoadPathRes {
public:
    static constexpr i32 kGrowBy = 32;
    static constexpr i32 kKeyCount = 84;

    RoadPathRes() = default;
    ~RoadPathRes() { deinit(); }
    RoadPathRes(const RoadPathRes&) = delete;
    RoadPathRes& operator=(const RoadPathRes&) = delete;

    void init();
    void sort();
    void deinit();

    RoadPathList* find_lanes(i32 key) const { return lanes.find(key); }
    RoadPathList* find_walkways(i32 key) const { return walkways.find(key); }
    // The same for a key known to be there; still none when it is not.
    RoadPathList* get_lanes(i32 key) const { return lanes.find(key); }
    RoadPathList* get_walkways(i32 key) const { return walkways.find(key); }
    // 1-based positions in the sorted tables; none outside 1..count.
    RoadPathList* lanes_at(i32 n) const { return lanes.at(n); }
    RoadPathList* walkways_at(i32 n) const { return walkways.at(n); }

    // Neighbouring keys of the lane table, wrapping round; a key that is not
    // there has the last key before it and the first after it. 0 while the
    // table is empty.
    i32 prev_key(i32 key) const;
    i32 next_key(i32 key) const;

    static i32 piece_size(i32 key);
    // The picture of one of the 84 keys; false for any other value.
    static bool piece_picture(i32 key, RoadPiecePicture& picture);

    RoadPathTable lanes;
    RoadPathTable walkways;
};

extern RoadPathRes road_res;

// Appends lists to the lane or the walkway table, in the given order.
void road_paths_append_car(RoadPathRes& res, RoadPathList* const* lists, i32 count);
void road_paths_append_walker(RoadPathRes& res, RoadPathList* const* lists, i32 count);
// 1, -1 or 0 as a's key is greater than, smaller than or equal to b's,
// compared as signed numbers.
int road_path_compare_keys(const RoadPathList* a, const RoadPathList* b);
