// The floor files a restaurant's storeys come from: FLIC frames cut to the
// grid, bitmaps checked for depth, compression and size before a storey is
// built from them. Files are made by the project's own writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/business/floor_file.h"
#include "game/interior/floor.h"
#include "tools/datagen/flic_writer.h"
#include "tools/datagen/floor_file_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

const u8* bytes(const std::string& s) { return reinterpret_cast<const u8*>(s.data()); }

// A FLIC file of `frames` frames of w x h whose cell (x, y) of frame f is
// x + 10 y + 100 f, so a cut in the wrong place shows.
std::string numbered_flic(int w, int h, int frames) {
    std::vector<std::string> blocks;
    for (int f = 0; f < frames; ++f) {
        datagen::FlicImage image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.push_back(std::uint8_t(x + 10 * y + 100 * f));
        blocks.push_back(datagen::flic_frame({datagen::flic_copy_chunk(image)}));
    }
    return datagen::flic_file(w, h, blocks);
}

TEST(FloorFlic, AStoreyIsTheTopLeftCornerOfEachFrame) {
    const std::string file = numbered_flic(7, 5, 2);
    FloorFlic flic;
    ASSERT_TRUE(flic.open_mem(file.data(), u32(file.size()), "FLX\\WIDE.FLR", 3, 2));
    EXPECT_EQ(flic.frame_count(), 2);
    ASSERT_TRUE(flic.next_frame());
    EXPECT_EQ(std::vector<u8>(flic.cells(), flic.cells() + 6), std::vector<u8>({0, 1, 2, 10, 11, 12}));
    ASSERT_TRUE(flic.next_frame());
    EXPECT_EQ(std::vector<u8>(flic.cells(), flic.cells() + 6), std::vector<u8>({100, 101, 102, 110, 111, 112}));
}

TEST(FloorFlic, FramesSmallerThanTheGridGiveNoStorey) {
    const std::string file = numbered_flic(4, 4, 1);
    testing::internal::CaptureStderr();
    FloorFlic flic;
    EXPECT_FALSE(flic.open_mem(file.data(), u32(file.size()), "FLX\\SMALL.FLR", 5, 4));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("FLX\\SMALL.FLR"), std::string::npos) << said;
    EXPECT_EQ(flic.cells(), nullptr);
}

TEST(FloorFlic, AFileThatIsNoAnimationEndsTheProgram) {
    const std::string junk = "not an animation at all";
    EXPECT_EXIT(
        {
            FloorFlic flic;
            flic.open_mem(junk.data(), u32(junk.size()), "FLX\\JUNK.FLR", 2, 2);
        },
        testing::ExitedWithCode(254), "Error opening file FLX.JUNK.FLR");
}

TEST(FloorBitmap, TheStoredRowsOfAMatchingBitmapWithTheirPadding) {
    // 5 cells wide: 15 bytes of pixels padded to 16 in each stored row.
    const std::string file = datagen::bmp_file(datagen::solid_image(5, 3, 0xFFFF0000u), 24);
    i32 size = 0;
    const u8* rows = floor_bitmap_rows(bytes(file), u32(file.size()), "F.BMR", "HOUSE", 5, 3, &size);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(size, 16 * 3);
    EXPECT_EQ(rows, bytes(file) + 54);
    // A floor built from them reads every row from its own start.
    Floor floor;
    ASSERT_TRUE(floor.init_plain(5, 3, rows, size, Floor::LAYOUT_BITMAP, nullptr));
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 5; ++x) EXPECT_EQ(floor.cell_type(x, y), Floor::LOBBY_DOOR) << x << "," << y;
}

TEST(FloorBitmap, ABitmapThatDoesNotFitIsRefusedNamingIt) {
    const datagen::Image image = datagen::solid_image(4, 3, 0xFF000000u);
    std::string compressed = datagen::bmp_file(image, 24);
    compressed[30] = 1;  // BI_RLE8
    const std::string good = datagen::bmp_file(image, 24);
    struct Case {
        const char* what;
        std::string file;
        i32 width, height;
        const char* message;
    };
    const Case cases[] = {
        {"32 bits", datagen::bmp_file(image, 32), 4, 3, "The floor bitmap F.BMR is not in 24bits format"},
        {"compressed", compressed, 4, 3, "The floor bitmap F.BMR must be in uncompressed format."},
        {"narrower than the grid", good, 5, 3, "does not match with the size of building HOUSE"},
        {"lower than the grid", good, 4, 4, "does not match with the size of building HOUSE"},
        {"cut short", good.substr(0, good.size() - 1), 4, 3, "The floor bitmap F.BMR is cut short"},
        {"no bitmap", std::string(20, 'x'), 4, 3, "F.BMR is not a bitmap"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        i32 size = -1;
        const u8* rows =
            floor_bitmap_rows(bytes(c.file), u32(c.file.size()), "F.BMR", "HOUSE", c.width, c.height, &size);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rows, nullptr) << c.what;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
    }
}

TEST(FloorFileWriter, TheSampleLayoutMarksADoorWindowsAndStairs) {
    const datagen::FloorLayout street = datagen::sample_floor_layout(16, 14, true);
    const datagen::FloorLayout upper = datagen::sample_floor_layout(16, 14, false);
    auto count = [](const datagen::FloorLayout& l, std::uint8_t code) {
        i32 n = 0;
        for (std::uint8_t c : l) n += c == code;
        return n;
    };
    EXPECT_EQ(count(street, datagen::kFloorLobbyDoor), 2);
    EXPECT_EQ(count(upper, datagen::kFloorLobbyDoor), 0);
    EXPECT_EQ(count(street, datagen::kFloorStair), 8);
    EXPECT_GE(count(street, datagen::kFloorWindowRect) + count(street, datagen::kFloorWindowArch), 4);
    // The outline is one cell in: the border row is outside the building.
    for (i32 x = 0; x < 16; ++x) EXPECT_EQ(street[size_t(x)], datagen::kFloorAir);
}

}  // namespace
