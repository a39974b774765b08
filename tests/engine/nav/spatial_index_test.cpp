/*
 * Checks a grid index that files rectangles under the cells they touch and finds them again by
 * overlap or nearness. init() sets up the grid first; insert() then hands out a slot, or 0 for an
 * empty rectangle, and threads the entry through the list of each cell it covers. The early tests
 * follow those lists while entries are removed and moved. The later ones look at query answers,
 * checked against a brute-force scan or known distances.
 */
#include "engine/nav/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The cast holds only for a list set up with the element size of SpatialKey; its places run from 1
// to count.
std::vector<u32> ids(const DynArray& list) {
    std::vector<u32> out;
    for (i32 i = 1; i <= list.count; i++) out.push_back(static_cast<const SpatialKey*>(list.get(i))->id);
    return out;
}

// An entry in several cells has a successor of its own in each, so the walk names the cell at
// every step. Slot 0 ends it.
std::vector<i32> cell_list(SpatialIndex& index, i32 cx, i32 cy) {
    std::vector<i32> out;
    for (i32 s = index.cell(cx, cy)->head; s; s = index[s]->next_in_cell(cx, cy)) out.push_back(s);
    return out;
}

TEST(SpatialIndex, GridAndBlocks) {
    SpatialIndex index;
    // Part cells count as whole ones: 100 / 32 gives 4 columns and 50 / 32 gives 2 rows.
    index.init(100, 50, 32);
    EXPECT_EQ(index.columns, 4);
    EXPECT_EQ(index.rows, 2);
    SpatialBlock b;
    ASSERT_EQ(index.cell_range(-10, -10, 500, 500, &b), 1);
    EXPECT_EQ(b, (SpatialBlock{0, 0, 3, 1}));
    EXPECT_EQ(index.cell_range(5, 5, 4, 5, &b), 0);
    EXPECT_EQ(index.insert({1, 0}, 5, 5, 4, 5), 0);

    const i32 small = index.insert({1, 0}, 10, 10, 40, 40);
    EXPECT_EQ(index[small]->next_links, nullptr);  // four cells: inline links
    // x from 10 to 80 touches columns 0 to 2, y from 10 to 40 rows 0 to 1: 6 cells, too many for
    // the inline links.
    const i32 large = index.insert({2, 0}, 10, 10, 80, 40);
    EXPECT_NE(index[large]->next_links, nullptr);
    EXPECT_EQ(index[large]->link_capacity, 6);
    EXPECT_EQ(cell_list(index, 1, 1), (std::vector<i32>{small, large}));
    EXPECT_EQ(cell_list(index, 2, 0), (std::vector<i32>{large}));
}

TEST(SpatialIndex, ListsStayLinkedThroughRemovalsAndMoves) {
    SpatialIndex index;
    index.init(256, 256, 32);
    const i32 a = index.insert({1, 0}, 1, 1, 2, 2);
    const i32 b = index.insert({2, 0}, 3, 3, 4, 4);
    const i32 c = index.insert({3, 0}, 5, 5, 6, 6);
    index.remove({2, 0}, 3, 3, 4, 4);
    EXPECT_EQ(cell_list(index, 0, 0), (std::vector<i32>{a, c}));
    index.remove_at(a);
    EXPECT_EQ(cell_list(index, 0, 0), (std::vector<i32>{c}));
    EXPECT_EQ(index.cell(0, 0)->head, c);
    EXPECT_EQ(index.cell(0, 0)->tail, c);
    EXPECT_EQ(index.insert({4, 0}, 1, 1, 1, 1), a);  // the slot freed last comes back first
    EXPECT_EQ(index.insert({5, 0}, 1, 1, 1, 1), b);

    // Within its block only the rectangle changes; out of it, the lists do.
    index.move({3, 0}, 5, 5, 6, 6, 7, 7, 20, 20);
    EXPECT_EQ(index[c]->x1, 20);
    EXPECT_EQ(cell_list(index, 0, 0).size(), 3u);
    index.move({3, 0}, 7, 7, 20, 20, 100, 100, 110, 110);
    EXPECT_EQ(cell_list(index, 0, 0), (std::vector<i32>{a, b}));
    EXPECT_EQ(cell_list(index, 3, 3), (std::vector<i32>{c}));
    // A move from an empty rectangle finds the entry by its key.
    index.move({3, 0}, 1, 1, 0, 0, 40, 40, 41, 41);
    EXPECT_EQ(cell_list(index, 1, 1), (std::vector<i32>{c}));
    EXPECT_TRUE(cell_list(index, 3, 3).empty());

    index.insert({4, 0}, 200, 200, 210, 210);
    // Key 4 has two entries by now, one in slot a and the one just added in cell (6,6). Both have
    // to go, which leaves b alone in cell (0,0).
    index.remove({4, 0}, 1, 1, 0, 0);  // an empty rectangle removes every entry of the key
    EXPECT_EQ(cell_list(index, 0, 0), (std::vector<i32>{b}));
    EXPECT_TRUE(cell_list(index, 6, 6).empty());
}

TEST(SpatialIndexDeathTest, FreeSlotIsFatal) {
    SpatialIndex index;
    index.init(64, 64, 32);
    i32 s = index.insert({1, 0}, 0, 0, 1, 1);
    index.remove_at(s);
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit here does not keep the
    // next check, on a slot never handed out, from running.
    EXPECT_EXIT(index[s], testing::ExitedWithCode(254), "SpatialIndex::operator\\[\\]");
    EXPECT_EXIT(index[7], testing::ExitedWithCode(254), "SpatialIndex::operator\\[\\]");
}

TEST(SpatialIndex, RectQueryMatchesBruteForce) {
    struct Rect {
        i32 x0, y0, x1, y1;
    };
    std::mt19937 rng(2025);
    auto rect = [&](i32 extent, i32 size) {
        // Positions run 50 past the extent on either side, and y shares the 1000 of x although the
        // grid is 800 deep, so entries outside the grid have to be found as well.
        std::uniform_int_distribution<i32> pos(-50, extent + 50), len(0, size);
        Rect r;
        r.x0 = pos(rng);
        r.y0 = pos(rng);
        r.x1 = r.x0 + len(rng);
        r.y1 = r.y0 + len(rng);
        return r;
    };
    SpatialIndex index;
    index.init(1000, 800, 64);
    std::vector<Rect> rects;
    for (u32 i = 0; i < 400; i++) {
        rects.push_back(rect(1000, 150));
        index.insert({i, 0}, rects.back().x0, rects.back().y0, rects.back().x1, rects.back().y1);
    }
    // Some removals and moves, mirrored in the brute-force list.
    for (u32 i = 0; i < 400; i += 7) {
        Rect r = rect(1000, 300);
        index.move({i, 0}, rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1, r.x0, r.y0, r.x1, r.y1);
        // The removals below pass the rectangle along with the key, so the mirror must hold the
        // current one.
        rects[i] = r;
    }
    std::vector<bool> live(rects.size(), true);
    for (u32 i = 3; i < 400; i += 11) {
        index.remove({i, 0}, rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1);
        live[i] = false;
    }
    DynArray list;
    list.init(i32(sizeof(SpatialKey)), 64, 0);
    for (int q = 0; q < 300; q++) {
        Rect r = rect(1000, 250);
        list.clear(false);
        EXPECT_EQ(index.query_rect(&list, r.x0, r.y0, r.x1, r.y1), list.count);
        std::vector<u32> got = ids(list), want;
        // want is built in ascending order, so got is sorted to match. An entry covering several
        // cells must still come out once, as a duplicate would break the equality.
        std::sort(got.begin(), got.end());
        for (u32 i = 0; i < rects.size(); i++)
            if (live[i] && rects[i].x0 <= r.x1 && r.x0 <= rects[i].x1 && rects[i].y0 <= r.y1 && r.y0 <= rects[i].y1)
                want.push_back(i);
        ASSERT_EQ(got, want) << "query " << q;
    }
    list.release();
}

// The near entries go in at 20, 0 and 10 away, so the order of ids in out shows that answers are
// sorted by distance and not by insertion.
TEST(SpatialIndex, NearestQuery) {
    SpatialIndex index;
    index.init(640, 640, 32);
    index.insert({30, 0}, 120, 100, 125, 105);  // 20 away
    index.insert({10, 0}, 100, 100, 101, 101);  // 0: holds the point
    index.insert({20, 0}, 110, 90, 112, 92);    // 10 away
    index.insert({99, 0}, 100, 200, 101, 201);  // three cells away
    SpatialKey out[4];
    ASSERT_EQ(index.query_nearest(out, 100, 100, 2, 500), 2);
    EXPECT_EQ(out[0].id, 10u);
    EXPECT_EQ(out[1].id, 20u);
    ASSERT_EQ(index.query_nearest(out, 100, 100, 3, 15), 2);  // the one at 20 lies beyond the limit
    EXPECT_EQ(out[1].id, 20u);
    // The entry 100 units off lies three cells away, beyond the 5 x 5 cells searched.
    ASSERT_EQ(index.query_nearest(out, 100, 100, 4, 500), 3);
    EXPECT_EQ(out[2].id, 30u);
}

}  // namespace
