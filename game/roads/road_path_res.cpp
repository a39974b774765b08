/*
 * Owns the finished lane and walkway lists and answers lookups on them by key. init has the
 * builders append to both tables and then sorts them, which must come before a lookup because
 * position_of searches by key order. Positions count from 1 so that 0 can mean not found, and the
 * neighbour functions build on that. Freeing runs from a table through its lists to their
 * segments. The atlas lookup stands apart and works without the tables.
 */
#include "game/roads/road_path_res.h"

#include <algorithm>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/roads/road_path_build.h"
#include "game/roads/road_path_key.h"

namespace {

// The 24 pictures of the atlas, each drawn for one key; the other keys of a
// kind of piece use the same picture turned.
struct PictureCell {
    i32 key;
    u16 u_first, u_last, v_first, v_last;
};

// A city cell takes 64 pixels, so the pictures are 64, 128 or 256 pixels square for pieces of 1, 2
// or 4 cells a side.
constexpr PictureCell kPictures[] = {
    {0x280010, 0, 63, 0, 63},      {0x180010, 64, 127, 0, 63},     {0xC10010, 128, 191, 0, 63},
    {0x940010, 192, 255, 0, 63},   {0x850010, 0, 63, 64, 127},     {0x580010, 64, 127, 64, 127},
    {0x490010, 128, 191, 64, 127}, {0x1C0010, 192, 255, 64, 127},  {0x4B0010, 0, 63, 128, 191},
    {0xB40010, 64, 127, 128, 191}, {0x810010, 128, 191, 128, 191}, {0x5A0010, 0, 63, 192, 255},
    {0x3C0010, 64, 127, 192, 255}, {0x25, 256, 383, 0, 127},       {0x29, 384, 511, 0, 127},
    {0x2D, 256, 383, 128, 255},    {0x2F, 384, 511, 128, 255},     {0x800125, 0, 127, 256, 383},
    {0x80125, 128, 255, 256, 383}, {0x45, 512, 767, 0, 255},       {0x43, 768, 1023, 0, 255},
    {0x8145, 256, 511, 256, 511},  {0x47, 512, 767, 256, 511},     {0x4F, 768, 1023, 256, 511},
};

// The tables are searched with the comparison they are sorted with, the
// key standing in a list of its own.
int compare_probe_with_list(const void* probe, const void* element) {
    // The probe is a pointer to a list, but the element points at a table entry, itself a pointer,
    // hence the extra dereference.
    return road_path_compare_keys(static_cast<const RoadPathList*>(probe), *static_cast<RoadPathList* const*>(element));
}

}  // namespace

// ---------------------------------------------------------------- lists

void RoadPathList::free() {
    if (!segments) return;
    // The segments were constructed in place inside the block, so their destructors are called by
    // hand, and before the block holding them goes.
    for (i32 i = 0; i < count; ++i) segments[i]->~RoadPath();
    MEM_DEL(segments);
    segments = nullptr;
    count = 0;
}

// Sides of all four fields count here, so a straight piece with a side road is not straight:
// 0x80125 uses sides 0x5 and 0x8, together 0xD, and answers true to is_tee instead.
bool RoadPathList::is_straight() const {
    const i32 sides = road_key_sides_in_use(key);
    return sides == 0x5 || sides == 0xA;
}

bool RoadPathList::is_corner() const { return road_side_count(road_key_sides_in_use(key)) == 2 && !is_straight(); }
bool RoadPathList::is_tee() const { return road_side_count(road_key_sides_in_use(key)) == 3; }
bool RoadPathList::is_crossroads() const { return road_key_sides_in_use(key) == 0xF; }
bool RoadPathList::has_side_road() const { return key & ROAD_KEY_SIDE_ROAD; }
bool RoadPathList::has_one_way_in() const { return road_key_in_sides(key) != 0; }
bool RoadPathList::has_one_way_out() const { return road_key_out_sides(key) != 0; }

int road_path_compare_keys(const RoadPathList* a, const RoadPathList* b) {
    return a->key > b->key ? 1 : a->key < b->key ? -1 : 0;
}

// ---------------------------------------------------------------- tables

void RoadPathTable::append(RoadPathList* const* added, i32 added_count) {
    // A null entry ends the append early, and whatever follows it is not taken over.
    for (i32 i = 0; i < added_count && added[i]; ++i) {
        if (count == capacity) {
            capacity += RoadPathRes::kGrowBy;
            lists = static_cast<RoadPathList**>(MEM_RESIZE(lists, i32(capacity * sizeof(RoadPathList*))));
        }
        // The table keeps the pointer and deletes the list in free, so a list must not be appended
        // to two tables.
        lists[count++] = added[i];
    }
}

void RoadPathTable::sort() {
    if (count > 1)
        std::sort(lists, lists + count,
                  [](const RoadPathList* a, const RoadPathList* b) { return road_path_compare_keys(a, b) < 0; });
}

i32 RoadPathTable::position_of(i32 key) const {
    // The probe is a bare record carrying the key, as the comparison reads nothing else. The
    // result is meaningful only while the table is sorted.
    RoadPathList probe;
    probe.key = key;
    return misc.bsearch(&probe, lists, count, i32(sizeof(RoadPathList*)), compare_probe_with_list, nullptr);
}

void RoadPathTable::free() {
    if (!lists) return;
    for (i32 i = 0; i < count; ++i) {
        // The list releases its segments first, since deleting the record alone would leak their
        // block.
        lists[i]->free();
        mem_delete(lists[i]);
    }
    MEM_DEL(lists);
    lists = nullptr;
    count = capacity = 0;
}

i32 RoadPathTable::segment_count() const {
    i32 total = 0;
    for (i32 i = 0; i < count; ++i) total += lists[i]->count;
    return total;
}

void road_paths_append_car(RoadPathRes& res, RoadPathList* const* lists, i32 count) { res.lanes.append(lists, count); }

void road_paths_append_walker(RoadPathRes& res, RoadPathList* const* lists, i32 count) {
    res.walkways.append(lists, count);
}

// ---------------------------------------------------------------- the tables' owner

void RoadPathRes::init() {
    // Appends to whatever the tables hold, so call deinit before running init again.
    build_road_path_tables(*this);
    sort();
}

void RoadPathRes::sort() {
    lanes.sort();
    walkways.sort();
}

void RoadPathRes::deinit() {
    lanes.free();
    walkways.free();
}

// Positions 0 (not found) and 1 both wrap to the last list. In the full table the smallest key is
// 0x23, whose predecessor is 0xE10010. The lane table serves for walkways too, as both are built
// from the same keys.
i32 RoadPathRes::prev_key(i32 key) const {
    if (lanes.count == 0) return 0;
    const i32 p = lanes.position_of(key);
    return lanes.at(p >= 2 ? p - 1 : lanes.count)->key;
}

i32 RoadPathRes::next_key(i32 key) const {
    if (lanes.count == 0) return 0;
    const i32 p = lanes.position_of(key);
    return lanes.at(p >= 1 && p < lanes.count ? p + 1 : 1)->key;
}

i32 RoadPathRes::piece_size(i32 key) { return road_key_cells(key); }

// Tries each picture's key in its four orientations and leaves `picture` untouched when none fits.
// Key 0x23 matches the picture of 0x29 after one turn, 0x2C after three.
bool RoadPathRes::piece_picture(i32 key, RoadPiecePicture& picture) {
    for (const PictureCell& cell : kPictures) {
        // Turning changes just the side fields, so a picture of another piece size cannot match.
        const i32 turns = road_key_turns_between(cell.key, key);
        if (turns < 0) continue;
        picture = {cell.u_first, cell.u_last, cell.v_first, cell.v_last, u8(turns)};
        return true;
    }
    return false;
}
