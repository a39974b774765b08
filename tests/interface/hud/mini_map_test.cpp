// The full map's layout by city size, its colours, the picture written
// through the texture's row pitch (mirrored, coloured by owner, profit and
// filter), the view outline kept inside the picture, and its per-tick step.
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/display_mode.h"
#include "interface/hud/mini_map.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/support/heap_allocations.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// Drops the top byte, so a pixel such as 0xFFCA00C4 compares equal to 0xCA00C4.
u32 rgb(u32 c) { return c & 0xFFFFFFu; }

// The map and the display mode are globals. The mode is saved before it is changed and put back
// after each test, and the map is released before the pictures it uses.
class MiniMapTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(mini_map_res, "MINIMAP"));
        saved_mode = current_display_mode;
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        mini_map.init();
    }
    void TearDown() override {
        mini_map.deinit();
        city_view.city_index = 0;
        current_display_mode = saved_mode;
        mini_map_res.free();
        FirmFixture::TearDown();
    }
    // The city's picture in rows `pitch` bytes apart, the bytes beyond each
    // row's pixels marked so that a write past them shows.
    std::vector<u8> paint(const City& c, i32 pitch) {
        // The whole buffer starts as guard bytes, so both a write into the padding and a pixel
        // that was never painted can be noticed.
        std::vector<u8> rows(size_t(pitch) * size_t(c.height), kGuard);
        mini_map.paint_cells(c, rows.data(), pitch, false);
        return rows;
    }
    static u32 pixel(const std::vector<u8>& rows, i32 pitch, i32 column, i32 row) {
        // The pitch counts bytes and the column counts pixels of four bytes: with a pitch of 420,
        // column 2 of row 1 starts at byte 428.
        return *reinterpret_cast<const u32*>(rows.data() + size_t(row) * size_t(pitch) + size_t(column) * 4);
    }
    // A pixel left at this value reads 0xABABABAB, which differs from the opaque colours expected
    // below, whose top byte is 0xFF.
    static constexpr u8 kGuard = 0xAB;
    DisplayMode saved_mode{};
};

TEST_F(MiniMapTest, ThePanelGrowsWithCitiesWiderOrTallerThanAHundredCells) {
    struct Case {
        i16 width, height;
        i32 panel_from_right, extra_width, extra_height, filter_step;
    };
    // A side adds only what it has beyond 100 cells: 150 x 130 gives 50 and 30, and the panel
    // starts 169 + 50 = 219 pixels from the right edge. Smaller cities keep the basic layout.
    const Case cases[] = {
        {100, 100, 169, 0, 0, 34},
        {60, 40, 169, 0, 0, 34},
        {150, 130, 219, 50, 30, 55},
    };
    for (const Case& c : cases) {
        city_view.city_index = i16(add_test_city(c.width, c.height));
        // prepare() lays the panel out for the current city, so the city index has to be set
        // before each call.
        mini_map.prepare();
        EXPECT_EQ(mini_map.panel_x, 1024 - c.panel_from_right) << c.width << " x " << c.height;
        // The right side stays at 959 for all three sizes; a wider city pushes the panel's left
        // edge outwards instead.
        EXPECT_EQ(mini_map.right_x, 1024 - 65);
        EXPECT_EQ(mini_map.extra_width, c.extra_width);
        EXPECT_EQ(mini_map.extra_height, c.extra_height);
        const Button2D* b = mini_map.buttons;
        EXPECT_EQ(b[MiniMap::SHOW_MINE].draw_rect[0] - b[MiniMap::SHOW_ALL].draw_rect[0], c.filter_step);
        EXPECT_EQ(b[MiniMap::SHOW_RIVALS].draw_rect[0] - b[MiniMap::SHOW_MINE].draw_rect[0], c.filter_step);
        // The filter buttons move down with the picture: at 130 cells high their top is 179 + 30 =
        // 209.
        EXPECT_EQ(b[MiniMap::SHOW_ALL].draw_rect[1], 179 + c.extra_height);
        EXPECT_EQ(b[MiniMap::SHOW_OWNER].draw_rect[0], mini_map.panel_x + 3);
        // The player cannot change the filter on the panel: only the build wizard does.
        EXPECT_FALSE(b[MiniMap::SHOW_ALL].enabled);
        EXPECT_EQ(mini_map.filter, MiniMap::FILTER_MINE);
    }
}

TEST_F(MiniMapTest, ProfitAndLandValueColours) {
    struct Case {
        float profit;
        u32 colour;
    };
    // The scale ends at a profit or loss of 1000, and larger amounts keep the end colour. Zero
    // lies midway in both changing parts: red 0x69 between 0x08 and 0xCA, blue 0x63 between 0x02
    // and 0xC4.
    const Case profits[] = {{1000, 0xCA00C4}, {25000, 0xCA00C4}, {-1000, 0x080002}, {-9999, 0x080002}, {0, 0x690063}};
    for (const Case& c : profits) {
        EXPECT_EQ(MiniMap::profit_colour(c.profit), 0xFF000000u | c.colour) << c.profit;
    }
    // The value runs from 0 to 1, with red rising from 0x08 to 0xCA while blue falls from 0xC4 to
    // 0x02.
    EXPECT_EQ(MiniMap::land_value_colour(0.0f), 0xFF0800C4u);
    EXPECT_EQ(MiniMap::land_value_colour(1.0f), 0xFFCA0002u);
}

TEST_F(MiniMapTest, ThePictureIsMirroredAndColouredByOwnerProfitAndFilter) {
    Firm* mine = add_firm(kPlayer, 1, 1, 512, 1024);
    Firm* rival = add_firm(kComputer, 1, 1, 2560, 2560);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(rival, nullptr);
    GroupBase* rival_company = group_array.get(kComputer);
    // The three bytes are red, green and blue in that order, so the rival's pixel must read
    // 0xFF108020.
    rival_company->colour[0] = 0x10;
    rival_company->colour[1] = 0x80;
    rival_company->colour[2] = 0x20;
    const City& c = *city(city_id);
    // Five extra pixels leave 20 bytes of padding at the end of each row, which paint_cells must
    // step over but not write.
    const i32 pitch = (c.width + 5) * 4;  // rows padded as a device may pad them
    const i32 mx = mine->cell_x, my = mine->cell_y;
    const i32 rx = rival->cell_x, ry = rival->cell_y;
    // A cell's pixel is in the mirrored column.
    auto at = [&](const std::vector<u8>& rows, i32 x, i32 y) { return pixel(rows, pitch, c.width - 1 - x, y); };

    mini_map.filter = MiniMap::FILTER_ALL;
    mini_map.mode = MiniMap::MODE_OWNER;
    std::vector<u8> rows = paint(c, pitch);
    EXPECT_EQ(at(rows, mx, my), 0xFFC80000u) << "the player's colour (200, 0, 0)";
    EXPECT_EQ(at(rows, rx, ry), 0xFF108020u) << "the rival's colour";
    EXPECT_EQ(pixel(rows, pitch, c.width - 1 - mx, my), at(rows, mx, my));
    // A picture painted without mirroring would put the player's colour here.
    EXPECT_NE(pixel(rows, pitch, mx, my), 0xFFC80000u) << "cell x is not column x";
    EXPECT_EQ(at(rows, 0, 0), MiniMap::kOpenGround);
    for (i32 y = 0; y < c.height; ++y)
        for (i32 b = c.width * 4; b < pitch; ++b)
            ASSERT_EQ(rows[size_t(y) * size_t(pitch) + size_t(b)], kGuard) << "row " << y << " written past its pixels";

    mini_map.filter = MiniMap::FILTER_MINE;
    // The filter does not leave the other side's restaurants out. Their cells get a colour of
    // their own, distinct for rivals under FILTER_MINE and for the player's under FILTER_RIVALS.
    rows = paint(c, pitch);
    EXPECT_EQ(at(rows, mx, my), 0xFFC80000u);
    EXPECT_EQ(at(rows, rx, ry), MiniMap::kRivalUnderMine);
    mini_map.filter = MiniMap::FILTER_RIVALS;
    rows = paint(c, pitch);
    EXPECT_EQ(at(rows, mx, my), MiniMap::kOwnUnderRivals);
    EXPECT_EQ(at(rows, rx, ry), 0xFF108020u);

    mini_map.filter = MiniMap::FILTER_ALL;
    mini_map.mode = MiniMap::MODE_PROFIT;
    // Profit is income less expense. 1500 lies beyond the upper end of the scale and -1000 exactly
    // on the lower end, so both cells get an end colour.
    mine->income_history[FINANCE_CURRENT] = 1500;
    rival->expense_history[FINANCE_CURRENT] = 1000;
    rows = paint(c, pitch);
    EXPECT_EQ(rgb(at(rows, mx, my)), 0xCA00C4u);
    EXPECT_EQ(rgb(at(rows, rx, ry)), 0x080002u);
}

TEST_F(MiniMapTest, ALargeCityIsWrittenThroughThePitchRowByRow) {
    const City& big = *city(add_test_city(150, 130));
    const i32 pitch = 1024;  // wider than the 600 bytes of a row
    const std::vector<u8> rows = paint(big, pitch);
    // The first, a middle and the last row. Stepping by the row's 600 bytes in place of the 1024
    // of the pitch would put every row after the first in the wrong place.
    for (i32 y : {0, 64, 129}) {
        EXPECT_EQ(pixel(rows, pitch, 0, y), MiniMap::kOpenGround) << y;
        EXPECT_EQ(pixel(rows, pitch, 149, y), MiniMap::kOpenGround) << y;
        // Byte 600 is the first after the row's 150 pixels and byte 1023 the last before the next
        // row, so both ends of the padding are checked.
        EXPECT_EQ(rows[size_t(y) * pitch + 600], kGuard) << y;
        EXPECT_EQ(rows[size_t(y) * pitch + 1023], kGuard) << y;
    }
}

TEST_F(MiniMapTest, TheViewOutlineStaysInsideThePicture) {
    struct Case {
        float ground_x, ground_y;
        i32 map_x, map_y;
    };
    // A city of 100 x 80 cells, 256 world units a cell; columns mirrored.
    const Case cases[] = {
        {0, 0, 99, 0},
        {256 * 10 + 5, 256 * 20, 89, 20},
        {256 * 99, 256 * 79, 0, 79},
        {256 * 100, 256 * 80, 0, 79},  // the city's far edge: not column -1
        {256 * 400, 256 * 300, 0, 79},
        {-3000, -3000, 99, 0},
    };
    for (const Case& c : cases) {
        // Both start at a value no case expects, so a coordinate that is never written fails the
        // check.
        i32 x = -9, y = -9;
        MiniMap::ground_to_map(c.ground_x, c.ground_y, 100, 80, &x, &y);
        EXPECT_EQ(x, c.map_x) << c.ground_x;
        EXPECT_EQ(y, c.map_y) << c.ground_y;
    }
}

TEST_F(MiniMapTest, APressOnThePictureAimsAtItsMirroredCell) {
    city_view.city_index = i16(add_test_city(100, 100));
    mini_map.prepare();
    float x = 0, y = 0;
    const i32 left = mini_map.panel_x + MiniMap::kMapX;
    // The press is 99 pixels into the picture, and the aim is counted back from the city's width:
    // (100 - 99) * 256 = 256. Down the picture there is no mirroring, so 10 pixels give 2560.
    mini_map.press_target(left + 99, MiniMap::kMapY + 10, &x, &y);
    EXPECT_FLOAT_EQ(x, 256.0f) << "the picture's right end is the city's low x";
    EXPECT_FLOAT_EQ(y, 2560.0f);
    mini_map.press_target(left + 1, MiniMap::kMapY + 1, &x, &y);
    // One pixel in from the left gives (100 - 1) * 256, close to the city's far x.
    EXPECT_FLOAT_EQ(x, 99 * 256.0f);
}

// A city under 100 cells a side is drawn larger, its longer side over the
// picture's 100-pixel box; presses and the view's outline follow the scale.
TEST_F(MiniMapTest, ASmallCityFillsThePicturesBox) {
    const struct {
        i32 width, height;
        float pixels;
    } sizes[] = {{28, 28, 100.0f / 28}, {50, 20, 2.0f}, {99, 99, 100.0f / 99}, {100, 100, 1.0f}, {150, 130, 1.0f}};
    // The scale is 100 over the longer side, so 50 x 20 gives 2 pixels a cell and keeps its shape.
    // From 100 cells upwards it stays at 1, and the panel grows instead.
    for (const auto& c : sizes) EXPECT_FLOAT_EQ(MiniMap::cell_pixels(c.width, c.height), c.pixels) << c.width;

    city_view.city_index = i16(add_test_city(28, 28));
    mini_map.prepare();
    EXPECT_EQ(mini_map.map_width(), 100);
    EXPECT_EQ(mini_map.map_height(), 100);
    const i32 left = mini_map.panel_x + MiniMap::kMapX;
    float x = 0, y = 0;
    mini_map.press_target(left + 99, MiniMap::kMapY + 99, &x, &y);
    // At about 3.57 pixels a cell a press cannot hit a city edge exactly, so the corners may be
    // one cell of 256 units off; the middle is held to half a cell.
    EXPECT_NEAR(x, 0.0f, 256.0f) << "the picture's right end is the city's low x";
    EXPECT_NEAR(y, 28 * 256.0f, 256.0f) << "its bottom the city's far y";
    mini_map.press_target(left + 50, MiniMap::kMapY + 50, &x, &y);
    // 50 pixels are 14 cells at this scale, and 28 - 14 is 14 again, so mirroring leaves the
    // middle where it is.
    EXPECT_NEAR(x, 14 * 256.0f, 128.0f) << "the middle aims at the middle";
    EXPECT_NEAR(y, 14 * 256.0f, 128.0f);
    // The first and last cells' middles inside the box.
    i32 sx = 0, sy = 0;
    // Takes picture columns, so there is no mirroring here: column 0 is at the left. The middle of
    // the first cell is 0.5 * 3.57 = 1.8 pixels in, cut to 1, and that of the last is 27.5 * 3.57
    // = 98.2, cut to 98.
    mini_map.map_to_screen(0, 0, &sx, &sy);
    EXPECT_EQ(sx, left + 1);
    EXPECT_EQ(sy, MiniMap::kMapY + 1);
    mini_map.map_to_screen(27, 27, &sx, &sy);
    EXPECT_EQ(sx, left + 98);
    EXPECT_EQ(sy, MiniMap::kMapY + 98);
}

TEST_F(MiniMapTest, ARestaurantOnShowClosesTheMapAndItsPicturesGoTenSecondsLater) {
    plat::use_virtual_clock(true);
    // A fixed time makes the moment of closing exact: close_time must be this very number.
    plat::set_virtual_time(200000);
    city_view.city_index = city_id;
    mini_map.prepare();
    mini_map.show();
    // With no restaurant selected a tick leaves the map open, so the closing below is due to the
    // selection alone.
    mini_map.process();
    EXPECT_TRUE(mini_map.open);
    Firm* firm = add_firm(kPlayer);
    city_view.selected_occupier = firm->id;
    mini_map.process();
    EXPECT_FALSE(mini_map.open);
    // Closing notes the time, from which the wait before the pictures are released is counted.
    // Showing the map again sets it back to 0, so no release is pending.
    EXPECT_EQ(mini_map.close_time, 200000u);
    city_view.selected_occupier = 0;
    // The map shown again before the ten seconds keeps what it had.
    mini_map.show();
    EXPECT_EQ(mini_map.close_time, 0u);
    // The fixture's TearDown does not turn the virtual clock off, so the test has to do it itself.
    plat::use_virtual_clock(false);
}

TEST_F(MiniMapTest, AFrameAllocatesNothing) {
    add_firm(kPlayer);
    WidgetInput input;
    city_view.city_index = city_id;
    mini_map.prepare();
    mini_map.show();
    // A frame here is the three drawing passes, the input pass and the tick, so an allocation in
    // any of them is caught.
    auto frame = [] {
        for (i32 pass : {1, 2, 4}) mini_map.draw(pass);
        mini_map.handle_input();
        mini_map.process();
    };
    // One frame runs before the counter exists, so whatever is set up on first use is not counted
    // against the ten that follow.
    frame();
    HeapAllocations heap;
    for (i32 k = 0; k < 10; ++k) frame();
    EXPECT_EQ(heap.made(), 0u);
    // A closed map would have little to do and could pass the count without proving anything.
    EXPECT_TRUE(mini_map.open);
}

TEST_F(MiniMapTest, TheColouringButtonsSwitchTheModeAndCloseHides) {
    WidgetInput input;
    city_view.city_index = city_id;
    mini_map.prepare();
    mini_map.show();
    // Draws first so that the buttons are in place, presses two pixels inside the chosen one, and
    // returns whether the map used the press. idle() then clears the press so that it does not
    // carry over into the next click.
    auto click = [&](i32 id) {
        for (i32 pass : {1, 2, 4}) mini_map.draw(pass);
        const Button2D& b = mini_map.buttons[id];
        input.press(0, b.draw_rect[0] + 2, b.draw_rect[1] + 2);
        const bool used = mini_map.handle_input();
        input.idle();
        return used;
    };
    EXPECT_TRUE(click(MiniMap::SHOW_PROFIT));
    EXPECT_EQ(mini_map.mode, MiniMap::MODE_PROFIT);
    EXPECT_TRUE(click(MiniMap::SHOW_LAND_VALUE));
    EXPECT_EQ(mini_map.mode, MiniMap::MODE_LAND_VALUE);
    // The down flags are brought into line with the mode when the map is drawn, so a frame is
    // needed between the click and these checks.
    for (i32 pass : {1, 2, 4}) mini_map.draw(pass);
    EXPECT_TRUE(mini_map.buttons[MiniMap::SHOW_LAND_VALUE].down);
    EXPECT_FALSE(mini_map.buttons[MiniMap::SHOW_PROFIT].down);
    // The button is disabled, so even a press right on it is not used and the filter stays as it
    // was.
    EXPECT_FALSE(click(MiniMap::SHOW_ALL)) << "the filter is not the player's to change";
    EXPECT_EQ(mini_map.filter, MiniMap::FILTER_MINE);
    EXPECT_TRUE(click(MiniMap::CLOSE));
    EXPECT_FALSE(mini_map.open);
    EXPECT_FALSE(mini_map.handle_input()) << "a closed map takes nothing";
}

TEST_F(MiniMapTest, AMapReleasedWithTheInterfaceIsNotOpenedByItsOpeners) {
    // The top bar and the build wizard open it whether or not the interface
    // is loaded: released, it must hold nothing that outlives the textures.
    city_view.city_index = city_id;
    // The map is released here and again in TearDown, so deinit() must accept being called twice
    // in a row.
    mini_map.deinit();
    mini_map.open_for_sites();
    EXPECT_FALSE(mini_map.open);
    // The refused opening must leave no texture and no city pointer behind, since neither would be
    // released or refreshed while the map is unloaded.
    EXPECT_EQ(mini_map.panel_texture, nullptr);
    EXPECT_EQ(mini_map.city, nullptr);
}

}  // namespace
