// The floor's cell grid: how frames, bitmaps and the plain rectangle become
// cells, what a grid refuses, the grid queries and writes, and the floor
// array with its save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "game/res/item_res.h"
#include "tests/game/interior/interior_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using FloorGridTest = InteriorTest;

TEST_F(FloorGridTest, FrameCodesMapToCellTypesAndOnlyCodeTwoLeavesTheFloor) {
    struct Case {
        u8 code;
        u8 type;
    };
    // The codes sit side by side, so the index of a case is also the column its code is written to
    // in row 0. 8, 9 and 255 stand for the values past the last known code, which become AIR
    // instead of being refused.
    const Case cases[] = {
        {0, Floor::OPEN},        {1, Floor::WALL_CAN_SHARE}, {2, Floor::AIR},
        {3, Floor::LOBBY_DOOR},  {4, Floor::WALL_NOT_SHARE}, {5, Floor::WINDOW_RECT},
        {6, Floor::WINDOW_ARCH}, {7, Floor::STAIR},          {8, Floor::AIR},
        {9, Floor::AIR},         {255, Floor::AIR},
    };
    const i32 n = i32(std::size(cases));
    std::vector<u8> frame(size_t(n) * 2, 0);  // a second row of open floor
    for (i32 i = 0; i < n; ++i) frame[size_t(i)] = cases[i].code;
    Floor floor;
    // The last argument receives the reason for a refusal; null is passed where the test has no
    // use for it.
    ASSERT_TRUE(floor.init_plain(n, 2, frame.data(), i32(frame.size()), Floor::LAYOUT_FRAME, nullptr));
    for (i32 i = 0; i < n; ++i) EXPECT_EQ(floor.cell(i, 0)->type, cases[i].type) << "code " << int(cases[i].code);
    // The count goes by the layout code, not by the resulting type. With 11 cases the grid has 22
    // cells and the answer is 21, since 8, 9 and 255 become AIR but still count. Counting the
    // cells that are not AIR would give 18.
    EXPECT_EQ(floor.floor_cell_count, 2 * n - 1);
    EXPECT_EQ(floor.cell(0, 1)->type, Floor::OPEN);
    EXPECT_EQ(floor.item_cursor, 1);
    EXPECT_EQ(floor.level, 1);
}

TEST_F(FloorGridTest, AnOpenFrameCoversTheGridAndBoundsShrinkToTheCellsThatAreNotAir) {
    Floor floor;
    std::vector<u8> frame(6 * 5, 0);
    ASSERT_TRUE(floor.init_plain(6, 5, frame.data(), i32(frame.size()), Floor::LAYOUT_FRAME, nullptr));
    EXPECT_EQ(floor.floor_cell_count, 30);
    EXPECT_EQ(floor.bound_x1, 0);
    EXPECT_EQ(floor.bound_y1, 0);
    // The upper bounds are inclusive: a 6 x 5 grid ends at column 5 and row 4, not at 6 and 5.
    EXPECT_EQ(floor.bound_x2, 5);
    EXPECT_EQ(floor.bound_y2, 4);

    // Air round a 2 x 2 block at (2, 1)-(3, 2).
    std::fill(frame.begin(), frame.end(), u8(2));
    // Cell (x, y) is byte y * 6 + x, so this writes bytes 8, 9, 14 and 15. Code 1 makes them
    // walls, which shows that the bounds and the count take in walls as well as open floor.
    for (i32 y = 1; y <= 2; ++y)
        for (i32 x = 2; x <= 3; ++x) frame[size_t(y * 6 + x)] = 1;
    // The same Floor is built a second time, so the count and bounds must start afresh; anything
    // kept from the open grid would leave 30 cells and bounds of 0 to 5.
    ASSERT_TRUE(floor.init_plain(6, 5, frame.data(), i32(frame.size()), Floor::LAYOUT_FRAME, nullptr));
    EXPECT_EQ(floor.floor_cell_count, 4);
    EXPECT_EQ(floor.bound_x1, 2);
    EXPECT_EQ(floor.bound_y1, 1);
    EXPECT_EQ(floor.bound_x2, 3);
    EXPECT_EQ(floor.bound_y2, 2);
}

// Bitmap rows are stored padded to 4 bytes; a width of 5 pads each row by
// one byte, so a reader that ignores the padding shifts every later row.
TEST_F(FloorGridTest, BitmapColoursMapToCellTypesWithRowsReadAtTheirPaddedSize) {
    struct Case {
        u32 colour;
        u8 type;
    };
    const Case rows[2][5] = {
        {{0xFFFFFF, Floor::STAIR},
         {0xECEC5C, Floor::WALL_CAN_SHARE},
         {0xFF00FF, Floor::AIR},
         {0x123456, Floor::AIR},
         {0x000000, Floor::OPEN}},
        {{0x00FFFF, Floor::WALL_NOT_SHARE},
         {0x00D100, Floor::WINDOW_ARCH},
         {0x0000FF, Floor::WINDOW_RECT},
         {0xFF0000, Floor::LOBBY_DOOR},
         {0x000000, Floor::OPEN}},
    };
    // Five pixels of 3 bytes make 15, rounded up to the next multiple of 4: 16.
    const i32 row_bytes = Floor::layout_row_bytes(Floor::LAYOUT_BITMAP, 5);
    ASSERT_EQ(row_bytes, 16);
    std::vector<u8> pixels(size_t(row_bytes) * 2, 0xAA);  // the padding holds junk
    for (i32 y = 0; y < 2; ++y) {
        for (i32 x = 0; x < 5; ++x) {
            u8* p = &pixels[size_t(y * row_bytes + x * 3)];
            // The table writes colours red first, while the pixel holds the low byte first:
            // 0xECEC5C is stored as 5C, EC, EC. A reader that swapped red and blue would take the
            // window colour 0000FF for the lobby door's FF0000.
            p[0] = u8(rows[y][x].colour);  // blue, green, red
            p[1] = u8(rows[y][x].colour >> 8);
            p[2] = u8(rows[y][x].colour >> 16);
        }
    }
    Floor floor;
    ASSERT_TRUE(floor.init_plain(5, 2, pixels.data(), i32(pixels.size()), Floor::LAYOUT_BITMAP, nullptr));
    // Row 0 of the data is expected in row 0 of the grid, so the rows are taken in stored order
    // and not flipped.
    for (i32 y = 0; y < 2; ++y)
        for (i32 x = 0; x < 5; ++x) EXPECT_EQ(floor.cell(x, y)->type, rows[y][x].type) << "cell " << x << "," << y;
    // The unknown colour 123456 also becomes AIR but stays in the count, as the unknown frame
    // codes do: 10 cells less one.
    EXPECT_EQ(floor.floor_cell_count, 9);  // only FF00FF leaves the floor
}

TEST_F(FloorGridTest, APlainGridIsWalledOnItsBorder) {
    Floor floor;
    ASSERT_TRUE(floor.init_plain(4, 3, nullptr, 0, Floor::LAYOUT_FRAME, nullptr));
    // Null data with size 0 asks for the plain rectangle. For 4 x 3 the border is two rows of 4
    // plus one cell at each end of the middle row, 10 in all, which leaves (1, 1) and (2, 1) open.
    // Walls belong to the floor, so all 12 cells are counted.
    EXPECT_EQ(count_cells(&floor, Floor::WALL_CAN_SHARE), 10);
    EXPECT_EQ(count_cells(&floor, Floor::OPEN), 2);
    EXPECT_EQ(floor.cell(1, 1)->type, Floor::OPEN);
    EXPECT_EQ(floor.cell(2, 1)->type, Floor::OPEN);
    EXPECT_EQ(floor.floor_cell_count, 12);
}

TEST_F(FloorGridTest, GridsBeyondThePathFindersReachOrLayoutsShorterThanTheGridAreRefused) {
    struct Case {
        i32 width, height, data_size;
        Floor::LayoutKind kind;
        const char* failure;  // null: accepted
    };
    // Each refused case breaks one rule and keeps the others, so the reason found is the one
    // meant: 257 x 10 comes with all its 2570 bytes, and the unknown kind has the 16 bytes a 4 x 4
    // frame needs. 256 x 200 itself is accepted, so the limits are inclusive.
    const Case cases[] = {
        {256, 200, 256 * 200, Floor::LAYOUT_FRAME, nullptr},
        {257, 10, 257 * 10, Floor::LAYOUT_FRAME, "larger than 256 x 200"},
        {10, 201, 10 * 201, Floor::LAYOUT_FRAME, "larger than 256 x 200"},
        {0, 5, 0, Floor::LAYOUT_FRAME, "empty"},
        {8, 8, 63, Floor::LAYOUT_FRAME, "smaller than its grid"},
        {5, 2, 5 * 3 * 2, Floor::LAYOUT_BITMAP, "smaller than its grid"},  // unpadded rows
        {5, 2, 32, Floor::LAYOUT_BITMAP, nullptr},
        {4, 4, 16, Floor::LayoutKind(0), "unknown kind"},
    };
    // Sized for the largest data_size in the table, 51200 bytes, so no case claims more data than
    // the buffer holds.
    std::vector<u8> data(256 * 200, 0);
    for (const Case& c : cases) {
        Floor floor;
        const char* why = nullptr;
        const bool built = floor.init_plain(c.width, c.height, data.data(), c.data_size, c.kind, &why);
        EXPECT_EQ(built, c.failure == nullptr) << c.width << " x " << c.height;
        if (c.failure) {
            ASSERT_NE(why, nullptr);
            EXPECT_NE(std::string(why).find(c.failure), std::string::npos) << why;
            // The Floor is new for each case, so null cells mean that a refusal leaves no grid
            // behind.
            EXPECT_EQ(floor.cells, nullptr);
        } else {
            EXPECT_EQ(floor.width, c.width);
        }
    }
    EXPECT_EQ(Floor::layout_kind("FLC"), Floor::LAYOUT_FRAME);
    EXPECT_EQ(Floor::layout_kind("BMP"), Floor::LAYOUT_BITMAP);
    // A name that is not known gives kind 0, the value init_plain refuses above.
    EXPECT_EQ(Floor::layout_kind("PNG"), Floor::LayoutKind(0));
}

TEST_F(FloorGridTest, AStoreyWithoutABuildingRecordIsRefused) {
    Floor floor;
    const char* why = nullptr;
    std::vector<u8> frame(16, 0);
    // No building is added in this test, so id 999 has no record to take a grid size from, and the
    // 16 bytes of layout cannot stand in for one.
    EXPECT_FALSE(floor.init(999, 1, frame.data(), 16, Floor::LAYOUT_FRAME, &why));
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("BUILDING"), std::string::npos);
}

TEST_F(FloorGridTest, IsAreaOpenNeedsARectangleInsideTheGridOfOpenCells) {
    Floor* floor = drawn_floor({
        "######",
        "#..U.#",
        "#....#",
        "######",
    });
    struct Case {
        i32 x1, y1, x2, y2;
        bool allow_units;
        bool open;
    };
    // Both corners belong to the rectangle. The unit stands at (3, 1), so (2, 1)-(3, 2) is open
    // only when units are allowed. Corners in the wrong order are refused, not swapped, and x2 = 6
    // is one past the last column, 5.
    const Case cases[] = {
        {1, 1, 2, 2, false, true},   {1, 1, 1, 1, false, true},  {2, 1, 3, 2, false, false},
        {2, 1, 3, 2, true, true},    {2, 1, 1, 2, false, false},  // x2 < x1
        {1, 2, 2, 1, false, false},                               // y2 < y1
        {-1, 1, 1, 2, false, false}, {4, 1, 6, 2, false, false},  // a corner at -1 or at the width
        {0, 0, 1, 1, false, false},                               // a wall
    };
    for (const Case& c : cases)
        EXPECT_EQ(floor->is_area_open(c.x1, c.y1, c.x2, c.y2, c.allow_units), c.open)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

// An L-shaped 2 x 2 item: its top-right cell is free at direction 0.
TEST_F(FloorGridTest, AnItemFitsWhenTheCellsItsFootprintOccupiesAreOpen) {
    const i16 info = item_res.add_info(3, 5, "LTable", 2, 2, nullptr);
    ASSERT_NE(info, 0);
    u8* layout = static_cast<u8*>(MEM_ALLOC(4));
    // One byte per cell, row by row, X occupied and O free; the second byte is therefore the
    // top-right cell. Just four bytes are copied, without a terminating zero.
    std::memcpy(layout, "XOXX", 4);
    item_res.get_info(info)->layout = layout;
    Floor* floor = drawn_floor({
        "######",
        "#..#.#",
        "#....#",
        "#....#",
        "######",
    });
    struct Case {
        i32 direction, x, y;
        bool fits;
    };
    // At (2, 1) the item covers (2, 1) to (3, 2), and only (3, 1) is a wall. Direction 0 leaves
    // that cell free, so the item fits; direction 2 is a quarter turn clockwise, which puts an
    // occupied cell there.
    const Case cases[] = {
        {0, 2, 1, true},    // the free cell lies on the wall at (3, 1)
        {0, 3, 1, false},   // an occupied cell on the wall
        {0, 1, 2, true},    // open floor
        {2, 2, 1, false},   // turned, the free cell moves to the bottom right
        {0, 4, 3, false},   // a row outside the grid
        {0, -1, 2, false},  // a column outside the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(floor->fits_on_open_cells(info, c.direction, c.x, c.y, c.x + 1, c.y + 1), c.fits)
            << "direction " << c.direction << " at " << c.x << "," << c.y;
    // The definition lives in the global item table, which the fixture's TearDown does not empty.
    item_res.deinit();
}

TEST_F(FloorGridTest, GridWritesStayInsideTheGrid) {
    Floor* floor = plain_floor(6, 4);
    floor->set_cells(-100, -100, 100, 100, Floor::BLOCKED_ITEM);
    floor->set_cell_values(-3, 2, 9, 40, 7);
    EXPECT_EQ(count_cells(floor, Floor::BLOCKED_ITEM), 24);
    // The value write is cut to columns 0-5 and rows 2-3. Types and room values are separate: the
    // 24 blocked cells survive it, and rows 0 and 1 keep room value 0.
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 6; ++x) EXPECT_EQ(floor->cell(x, y)->room_value, y >= 2 ? 7 : 0);
    floor->set_cells(7, 7, 9, 9, Floor::OPEN);  // wholly outside: nothing
    // Clamping both corners of (7, 7)-(9, 9) to the grid would give the last cell, (5, 3), and
    // open it; a count of 0 rules that out.
    EXPECT_EQ(count_cells(floor, Floor::OPEN), 0);
    EXPECT_EQ(floor->cell_type(-1, 0), Floor::AIR);
}

TEST_F(FloorGridTest, FloorArrayIdsAreSlotsAndFreedSlotsAreReused) {
    Floor* a = plain_floor(4, 4);
    Floor* b = plain_floor(4, 4);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(floor_array.get(2), b);
    // Deleting slot 1 must not move the second floor, because ids are used as slots. The next
    // floor then takes 1 and not 3.
    floor_array.del(1);
    EXPECT_EQ(floor_array.get(1), nullptr);
    EXPECT_EQ(floor_array.get(0), nullptr);
    EXPECT_EQ(floor_array.get(3), nullptr);
    Floor* c = plain_floor(4, 4);
    EXPECT_EQ(c->id, 1);
}

class FloorSaveTest : public InteriorTest {
protected:
    bool save_to(const std::string& path) {
        File file;
        if (!file.create(path.c_str(), false, true)) return false;
        const bool ok = floor_array.save(file);
        file.close();
        return ok;
    }
    bool load_from(const std::string& path) {
        File file;
        if (!file.open(path.c_str(), false, true)) return false;
        const bool ok = floor_array.load(file);
        file.close();
        return ok;
    }
    TempDir dir;
};

TEST_F(FloorSaveTest, ASavedFloorLoadsBackEqualWithItsEmptySlotKept) {
    // This floor exists only to take slot 1, so that deleting it before the save leaves an empty
    // slot ahead of the second one.
    Floor* first = plain_floor(5, 4);
    Floor* second = drawn_floor({
        "####",
        "#.X#",
        "#F.#",
        "####",
    });
    second->cell(1, 1)->room_value = 3;
    second->level = 2;
    second->stair_item_id = 77;
    second->floor_texture = 5;
    second->wall_texture = 6;
    i32 item = 12;
    second->all_items.append(&item);
    i16 room = 4;
    second->rooms.append(&room);
    (void)first;
    floor_array.del(1);
    const std::string path = dir.file("floors.sav");
    ASSERT_TRUE(save_to(path));
    // Emptied so that what is checked below can only come from the file.
    floor_array.deinit();

    ASSERT_TRUE(load_from(path));
    EXPECT_EQ(floor_array.get(1), nullptr);
    Floor* back = floor_array.get(2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 4);
    EXPECT_EQ(back->level, 2);
    EXPECT_EQ(back->stair_item_id, 77);
    // X and F sit at mirrored places, (2, 1) and (1, 2), so a load that swapped rows and columns
    // would fail here.
    EXPECT_EQ(back->cell(2, 1)->type, Floor::BLOCKED_ITEM);
    EXPECT_EQ(back->cell(1, 2)->type, Floor::DOOR_FRAME);
    EXPECT_EQ(back->cell(1, 1)->room_value, 3);
    ASSERT_EQ(back->all_items.count, 1);
    EXPECT_EQ(*static_cast<i32*>(back->all_items.get(1)), 12);
    EXPECT_EQ(*static_cast<i16*>(back->rooms.get(1)), 4);
    // No textures are loaded here, so every saved index is beyond its table.
    EXPECT_EQ(back->floor_texture, 1);
    EXPECT_EQ(back->wall_texture, 1);
    // The freed slot is taken first again.
    EXPECT_EQ(plain_floor(3, 3)->id, 1);
}

TEST_F(FloorSaveTest, DamagedSavesFailAndLeaveNoFloors) {
    plain_floor(6, 5);
    const std::string path = dir.file("floors.sav");
    ASSERT_TRUE(save_to(path));
    const std::string whole = TempDir::read(path);
    ASSERT_GT(whole.size(), 40u);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrong_kind = whole, huge_grid = whole, wrong_id = whole;
    // The slot count's block, then the empty flag's block and the kind's,
    // each after its 2-byte length.
    const size_t kind_at = 4 + 3 + 2;
    // The count's block takes 2 + 2 bytes and the flag's 2 + 1, so the kind is at 4 + 3 + 2 = 9.
    // Checking the byte first makes a change of the save layout fail here, before the wrong byte
    // is damaged.
    ASSERT_EQ(u8(wrong_kind[kind_at]), Floor::KIND_FLOOR);
    wrong_kind[kind_at] = 3;
    // The record's width sits 11 bytes into it, after its block length.
    const size_t width_at = kind_at + 1 + 2 + 11;
    ASSERT_EQ(u8(huge_grid[width_at]), 6);
    // The width is stored low byte first, so setting its second byte turns 6 into 0x7F06, or
    // 32518.
    huge_grid[width_at + 1] = 0x7F;
    // The record's id, its first field: 9 in slot 1.
    wrong_id[kind_at + 1 + 2] = 9;
    const Case cases[] = {
        {"cut inside the cells", whole.substr(0, whole.size() / 2)},
        {"cut after the slot count", whole.substr(0, 4)},
        {"an unknown kind", wrong_kind},
        {"a grid beyond 256 x 200", huge_grid},
        {"an id that is not its slot", wrong_id},
    };
    for (const Case& c : cases) {
        dir.write("bad.sav", c.bytes);
        EXPECT_FALSE(load_from(dir.file("bad.sav"))) << c.what;
        // The floor made at the start is still in the array at the first load, so a failed load
        // must drop the floors from before as well as those it had begun to read.
        EXPECT_EQ(floor_array.count(), 0) << c.what;
    }
}

}  // namespace
