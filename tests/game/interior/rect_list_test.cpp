// Rectangle lists: subtraction cuts the pieces outside the hole, adding keeps
// the list free of overlaps, optimize merges cells back into rectangles, and
// the saved form reads back (a damaged count fails instead of allocating).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/file.h"
#include "game/interior/rect_list.h"
#include "tests/support/temp_dir.h"

namespace {

using Tuple = std::tuple<i32, i32, i32, i32>;

// Copies the list into tuples in ascending order, so tests can compare it with an expected set of
// rectangles without depending on the order in which subtract or optimize left the pieces.
// Positions in a RectList run from 1 to size(), not from 0.
std::vector<Tuple> sorted(const RectList& list) {
    std::vector<Tuple> out;
    for (i32 i = 1; i <= list.size(); ++i) {
        const Rect& r = list.get(i);
        out.emplace_back(r.x1, r.y1, r.x2, r.y2);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Tests each pair once by starting j after i. A list of no or one rectangle has no pairs and so
// passes.
bool no_overlaps(const RectList& list) {
    for (i32 i = 1; i <= list.size(); ++i)
        for (i32 j = i + 1; j <= list.size(); ++j)
            if (Rect::overlaps(list.get(i), list.get(j))) return false;
    return true;
}

TEST(RectListTest, SubtractingAHoleLeavesTheFourPiecesAroundIt) {
    RectList list;
    list.add(Rect{0, 0, 9, 9});
    list.subtract(Rect{3, 3, 5, 5});
    // Bounds are inclusive, so the block has 100 cells and the hole 9. The left and right pieces
    // take the full height, and the two between them only the hole's columns 3 to 5: 30 + 9 + 12 +
    // 40 = 91.
    EXPECT_EQ(sorted(list), (std::vector<Tuple>{{0, 0, 2, 9}, {3, 0, 5, 2}, {3, 6, 5, 9}, {6, 0, 9, 9}}));
    EXPECT_EQ(list.total_area(), 91);
    EXPECT_FALSE(list.covers(Rect{4, 4, 4, 4}));
    EXPECT_TRUE(list.covers(Rect{0, 0, 2, 2}));
    EXPECT_TRUE(list.covers(Rect{2, 2, 6, 2}));  // across three pieces
}

TEST(RectListTest, EveryWayARectangleMeetsAnotherKeepsTheCellsOutsideIt) {
    // One subtracted rectangle against a 5 x 5 block, placed so that each of
    // the sixteen edge tests comes out differently; the cells left are
    // checked against the block minus the cut, cell by cell.
    const Rect block{10, 10, 14, 14};
    // On each axis the cut starts before the block (8) or inside it (11), and ends inside it (12)
    // or past it (16). It therefore always hits the block: 11 to 12 both ways leaves 25 - 4 = 21
    // cells, while 8 to 16 both ways leaves none.
    for (i32 xs : {8, 11})
        for (i32 xe : {12, 16})
            for (i32 ys : {8, 11})
                for (i32 ye : {12, 16}) {
                    const Rect cut{i16(xs), i16(ys), i16(xe), i16(ye)};
                    // subtract changes the list in place, so each cut needs a fresh block.
                    RectList list(block);
                    list.subtract(cut);
                    i32 expected = 0;
                    for (i32 x = 10; x <= 14; ++x)
                        for (i32 y = 10; y <= 14; ++y) {
                            const Rect cell{i16(x), i16(y), i16(x), i16(y)};
                            // A rectangle of one cell overlaps the cut exactly when that cell lies
                            // in it, which gives the expected result without using the list's own
                            // code.
                            const bool kept = !Rect::overlaps(cell, cut);
                            expected += kept;
                            EXPECT_EQ(list.covers(cell), kept) << xs << ',' << ys << ',' << xe << ',' << ye;
                        }
                    // The cell loop looks only inside the block and can't tell a cell held twice
                    // from one held once. The area and the pairwise check catch stray or doubled
                    // pieces.
                    EXPECT_EQ(list.total_area(), expected);
                    EXPECT_TRUE(no_overlaps(list));
                }
}

TEST(RectListTest, AddingKeepsTheListFreeOfOverlaps) {
    RectList list;
    list.add(Rect{0, 0, 3, 3});
    list.add(Rect{2, 2, 6, 4});
    list.add(Rect{5, 0, 5, 9});
    EXPECT_TRUE(no_overlaps(list));
    // The second rectangle has 5 x 3 cells and shares 4 with the first. The third has 1 x 10 and
    // shares 3 with the second, at column 5, rows 2 to 4. That makes 34.
    EXPECT_EQ(list.total_area(), 16 + 15 - 4 + 10 - 3);
    // A rectangle covering everything leaves only itself.
    list.add(Rect{-1, -1, 10, 10});
    EXPECT_EQ(sorted(list), (std::vector<Tuple>{{-1, -1, 10, 10}}));

    // Two blocks of 4 cells share the cell (1, 1), so the union has 7. Taking the first block away
    // again leaves 3.
    const RectList both = RectList::union_of(RectList(Rect{0, 0, 1, 1}), RectList(Rect{1, 1, 2, 2}));
    EXPECT_EQ(both.total_area(), 7);
    EXPECT_EQ(RectList::difference_of(both, RectList(Rect{0, 0, 1, 1})).total_area(), 3);
}

TEST(RectListTest, EmptyRectanglesAreNotPushedAndRemovalSwapsInTheLast) {
    RectList list;
    // The first push has x1 past x2, the second y1 past y2. Equal bounds are not empty: they make
    // one cell, as the next pushes show.
    list.push(3, 0, 2, 5);
    list.push(0, 3, 5, 2);
    EXPECT_EQ(list.size(), 0);
    list.push(0, 0, 0, 0);
    list.push(1, 1, 1, 1);
    list.push(2, 2, 2, 2);
    // The last rectangle moves into the freed position, so removal does not keep the order, and a
    // position noted earlier may name another rectangle afterwards.
    list.remove(1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.get(1).x1, 2);
    EXPECT_EQ(list.get(2).x1, 1);
    list.remove(2);
    list.remove(1);
    EXPECT_EQ(list.size(), 0);
}

TEST(RectListTest, OptimizeMergesCellsIntoFewRectangles) {
    RectList square;
    for (i32 x : {0, 1})
        for (i32 y : {0, 1}) square.push(x, y, x, y);
    square.optimize();
    EXPECT_EQ(sorted(square), (std::vector<Tuple>{{0, 0, 1, 1}}));

    // An L of cells: two rectangles whichever way it merges first, the
    // same cells.
    RectList ell;
    for (i32 y = 0; y < 4; ++y) ell.push(0, y, 0, y);
    for (i32 x = 1; x < 3; ++x) ell.push(x, 3, x, 3);
    // optimize works in place, so the cells are copied first to be checked against the result.
    const RectList before(ell);
    ell.optimize();
    // The result may be column 0 in full plus two cells of row 3, or row 3 in full plus three
    // cells of column 0. The test therefore checks count, area and coverage, not exact rectangles.
    EXPECT_EQ(ell.size(), 2);
    EXPECT_EQ(ell.total_area(), 6);
    for (i32 i = 1; i <= before.size(); ++i) EXPECT_TRUE(ell.covers(before.get(i)));
    // Lists holding the same cells in the same rectangles compare equal.
    EXPECT_TRUE(ell.same_cells(RectList(ell)));

    // A column of cells merges only column-wise: the copy that starts with
    // columns wins with one rectangle.
    RectList column;
    // Pushed from the highest row down, so merging must also find neighbours that are listed in
    // descending order.
    for (i32 y = 5; y >= 0; --y) column.push(7, y, 7, y);
    column.optimize();
    EXPECT_EQ(sorted(column), (std::vector<Tuple>{{7, 0, 7, 5}}));
}

TEST(RectListTest, SplitToCellsGivesEachCellOnce) {
    RectList list(Rect{0, 0, 2, 1});
    list.split_to_cells();
    EXPECT_EQ(sorted(list),
              (std::vector<Tuple>{{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}, {2, 0, 2, 0}, {2, 1, 2, 1}}));
    // Already cells: unchanged.
    const RectList cells(list);
    list.split_to_cells();
    EXPECT_EQ(sorted(list), sorted(cells));
    // inside asks whether the whole list lies within the given rectangle, the reverse of covers.
    // The second rectangle fails because column 2 sticks out.
    EXPECT_TRUE(list.inside(Rect{0, 0, 2, 1}));
    EXPECT_FALSE(list.inside(Rect{0, 0, 1, 1}));
}

TEST(RectListTest, ManyRectanglesGrowAndShrinkTheStorage) {
    RectList list;
    // Using even columns only leaves a gap between neighbours, so the 600 cells stay separate
    // rectangles.
    for (i32 i = 0; i < 600; ++i) list.push(i * 2, 0, i * 2, 0);
    EXPECT_EQ(list.total_area(), 600);
    // Going from the end down removes the last position each time, so no other rectangle has to
    // move.
    for (i32 i = 600; i >= 1; --i) list.remove(i);
    EXPECT_EQ(list.size(), 0);
}

// Writes and reads lists through one file in a directory of the test's own. Both helpers also
// return false when the file can't be created or opened.
class RectListFileTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("AREA.DAT"); }
    bool write(const RectList& list) {
        File file;
        if (!file.create(path().c_str(), false, false)) return false;
        // The result is kept until the file is closed, because the tests open the same path again
        // straight after.
        const bool ok = list.write(file);
        file.close();
        return ok;
    }
    bool read(RectList& list) {
        File file;
        if (!file.open(path().c_str(), false, false)) return false;
        const bool ok = list.read(file);
        file.close();
        return ok;
    }
    TempDir dir;
};

TEST_F(RectListFileTest, AListReadsBackAsWritten) {
    RectList list;
    list.add(Rect{0, 0, 9, 9});
    list.subtract(Rect{3, 3, 5, 5});
    ASSERT_TRUE(write(list));
    // The file is a count of 4 bytes, then 8 bytes for each of the four pieces: 36 in all.
    EXPECT_EQ(TempDir::read(path()).size(), 4u + 4u * 8u);
    // The target starts with a rectangle of its own, so a read that appended instead of replacing
    // would end with five.
    RectList back(Rect{1, 1, 1, 1});
    ASSERT_TRUE(read(back));
    ASSERT_EQ(back.size(), list.size());
    // Compared position by position and unsorted: saving has to keep the order too.
    for (i32 i = 1; i <= list.size(); ++i) {
        EXPECT_EQ(back.get(i).x1, list.get(i).x1);
        EXPECT_EQ(back.get(i).y2, list.get(i).y2);
    }

    ASSERT_TRUE(write(RectList()));
    EXPECT_EQ(TempDir::read(path()), std::string(4, '\0'));
    ASSERT_TRUE(read(back));
    EXPECT_EQ(back.size(), 0);
}

TEST_F(RectListFileTest, ACutOrOverlongFileFailsLeavingAnEmptyList) {
    // The length is given because a string built from a plain literal would stop at the first zero
    // byte.
    const std::string count_3 = std::string("\x03\0\0\0", 4);
    // The first input ends within the count. The second promises three rectangles, 24 bytes, but
    // holds 8. The third claims 2147483647 rectangles and has none.
    for (const std::string& bytes :
         {std::string("\x01\0", 2), count_3 + std::string(8, '\0'), std::string("\xff\xff\xff\x7f", 4)}) {
        dir.write("AREA.DAT", bytes);
        // Starts filled, so the size check also proves that a failed read drops the earlier
        // contents.
        RectList list(Rect{0, 0, 1, 1});
        EXPECT_FALSE(read(list)) << bytes.size();
        EXPECT_EQ(list.size(), 0);
    }
}

}  // namespace
