// The HUD panels for real on the GL backend at 1024 x 768, over a free game
// in Paris with the player's new restaurant: the full map in its three
// colourings (the restaurant in the player's colour, then in the profit and
// land-value colours over the city's background, the view's outline in
// yellow and red), the restaurant list with its filters and its detail view, and the
// satisfaction pop-up with its texts on the cream box. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "generated/texts/t_restin.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"
#include "tests/support/panel_draw_log.h"

namespace {

// The sample pictures' colours (data/src/pictures/hud.txt, topbar.txt).
constexpr u32 kPanelBlue = 0x1F2A3A, kTitleBlue = 0x141B28, kWell = 0x0B101A, kStripGold = 0xD9A441;
// The full map's well: the paper its clear ground shows.
constexpr u32 kMapPaper = 0xE6DDBF, kStreet = 0x333333;
constexpr u32 kCream = 0xF6E7B0, kSmile = 0xF5D142, kRowDark = 0x2A3A55;

class HudPanelsGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        mini_map_res.load("MINIMAP");
        restaurant_panel_res.load("RESTPANE");
        hud_panels_init();
    }
    void TearDown() override {
        if (!on_gl) return;
        hud_panels_deinit();
        mini_map_res.free();
        restaurant_panel_res.free();
        FreeGameGlTest::TearDown();
    }
    // Out of the restaurant to the street, the map opened as the top bar's button opens it.
    void open_map() {
        city_view.selected_occupier = firm->id;  // the restaurant on show
        toggle_full_map();
        EXPECT_EQ(city_view.current_firm(), nullptr) << "the restaurant is left for the street";
        hud_panels_process();
        ASSERT_TRUE(mini_map.open);
        ASSERT_EQ(MiniMap::city_number(mini_map.city), 1) << "Paris";
    }
    Firm* firm = nullptr;
};

TEST_F(HudPanelsGlTest, TheFullMapOfParisInItsThreeColourings) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(open_map());
    const City& paris = *mini_map.city;
    const i32 x0 = mini_map.panel_x + MiniMap::kMapX, y0 = MiniMap::kMapY;
    // The sample city, under 100 cells a side, fills the picture's 100-pixel box.
    ASSERT_LT(paris.width, 100);
    EXPECT_EQ(std::max(mini_map.map_width(), mini_map.map_height()), 100);
    const i32 x1 = x0 + mini_map.map_width() - 1, y1 = y0 + mini_map.map_height() - 1;
    // The restaurant's middle cell on the mirrored picture.
    i32 fx = 0, fy = 0;
    mini_map.map_to_screen(paris.width - 1 - (firm->cell_x + firm->cells_wide / 2), firm->cell_y + firm->cells_high / 2,
                           &fx, &fy);
    const GroupBase* player = group_array.get(1);
    const u32 player_colour = u32(player->colour[0]) << 16 | u32(player->colour[1]) << 8 | player->colour[2];

    std::vector<u32> px = picture("full_map_owner");
    EXPECT_TRUE(near(at(px, mini_map.panel_x + 20, 40), kTitleBlue)) << std::hex << at(px, mini_map.panel_x + 20, 40);
    EXPECT_TRUE(near(at(px, mini_map.panel_x + 20, 100), kPanelBlue));
    EXPECT_TRUE(near(at(px, fx, fy), player_colour)) << std::hex << at(px, fx, fy) << " vs " << player_colour;
    // Open ground and the other buildings stay clear in this colouring: the
    // map's pale paper shows, and the city's streets stand out on it in dark
    // grey, each street pixel beside paper or another street.
    i32 park_x = 0, park_y = 0;
    mini_map.map_to_screen(paris.width - 1 - 10, 25, &park_x, &park_y);
    EXPECT_TRUE(near(at(px, park_x, park_y), kMapPaper)) << std::hex << at(px, park_x, park_y);
    const i32 paper = count(px, x0, y0, x1, y1, [](u32 c) { return near(c, kMapPaper); });
    const i32 streets = count(px, x0, y0, x1, y1, [](u32 c) { return near(c, kStreet, 4); });
    const i32 area = (x1 - x0 + 1) * (y1 - y0 + 1);
    EXPECT_GT(paper, area / 3) << "the ground";
    EXPECT_GE(streets, x1 - x0 + 1) << "a street's length at least";
    // The picture reaches the box's far corner: paper or street there too.
    EXPECT_GT(count(px, x1 - 10, y1 - 10, x1, y1, [](u32 c) { return near(c, kMapPaper) || near(c, kStreet, 4); }), 30)
        << "the map's far corner";
    // The street the restaurant was left for is seen from close by: the
    // view's upper edge spans only a few cells of the map.
    EXPECT_GE(count(px, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [](u32 c) { return near(c, 0xFFFF00, 40); }), 2)
        << "the view's upper edge in yellow";
    EXPECT_GT(count(px, 0, 32, W - 1, 60, [](u32 c) { return bright(c); }), 20) << "the title";

    mini_map.mode = MiniMap::MODE_PROFIT;
    mini_map.refresh();
    px = picture("full_map_profit");
    EXPECT_TRUE(near(at(px, fx, fy), 0x690063)) << std::hex << at(px, fx, fy) << ": no profit yet";
    EXPECT_TRUE(near(at(px, mini_map.panel_x + 86 + 2, 58), 0x080002, 12)) << "the legend's loss end";

    mini_map.mode = MiniMap::MODE_LAND_VALUE;
    mini_map.refresh();
    px = picture("full_map_land_value");
    const u32 land = at(px, fx, fy);
    EXPECT_LT(green(land), 12) << std::hex << land;
    EXPECT_NEAR(red(land) + blue(land), 204, 12) << std::hex << land;
    // Open ground is clear: the city's land-value background shows through.
    i32 background = 0;
    for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x) {
            const u32 c = at(px, x, y);
            background += !near(c, kMapPaper, 6) && !near(c, kStreet, 4) && blue(c) > 100 && green(c) < 80;
        }
    EXPECT_GT(background, area / 4);
}

TEST_F(HudPanelsGlTest, TheRestaurantListAndItsDetailView) {
    if (!on_gl) GTEST_SKIP();
    city_view.selected_occupier = 0;
    RestaurantPanel& list = restaurant_panel;
    list.view_mode = RestaurantPanel::LIST_VIEW;
    list.open();
    list.show();
    ASSERT_EQ(list.total_rows, 2) << "Paris's header and the new restaurant";
    std::vector<u32> px = picture("restaurant_list");
    EXPECT_TRUE(near(at(px, 12, 60), kPanelBlue)) << std::hex << at(px, 12, 60);
    EXPECT_TRUE(near(at(px, 12, 400), kPanelBlue)) << "the stretched middle";
    EXPECT_GT(count(px, 18, 36, 200, 50, bright), 20) << "the title";
    EXPECT_TRUE(near(at(px, 150, 82), kStripGold)) << std::hex << at(px, 150, 82);
    EXPECT_GT(count(px, 29, 81, 140, 95, dark), 15) << "the city's name in black on its strip";
    EXPECT_TRUE(near(at(px, 51, 99), kRowDark)) << std::hex << at(px, 51, 99);
    EXPECT_GT(count(px, 54, 97, 144, 111, bright), 15) << "the restaurant's name in white on its row";
    EXPECT_FALSE(near(at(px, 51, 99 + 16), kRowDark)) << "no second row";
    // The filter toggles right of the scroll bar, each with its letter in
    // white; the player's own (the first) down.
    for (const Button2D* toggle : {&list.my_filter_button, &list.rival_filter_button, &list.all_filter_button}) {
        const i16* r = toggle->draw_rect;
        EXPECT_EQ(r[0], 200);
        EXPECT_GT(count(px, r[0], r[1], r[2] - 1, r[1], [](u32 c) { return near(c, kStripGold); }), 15) << r[1];
        EXPECT_GT(count(px, r[0] + 2, r[1] + 2, r[2] - 3, r[3] - 3, bright), 8) << "the letter, " << r[1];
    }
    EXPECT_TRUE(list.my_filter_button.down);
    // Every restaurant of Paris: the rivals' rows follow the player's.
    const i32 all = city_array.get_city(firm->city)->list_count(City::FIRMS);
    ASSERT_GT(all, 1) << "Paris holds rivals' restaurants";
    list.set_filter(RestaurantPanel::ALL_RESTAURANTS);
    px = picture("restaurant_list_all");
    EXPECT_EQ(list.total_rows, 1 + all);
    for (i32 row = 1; row <= std::min(all, 5); ++row) {
        const i32 y = 80 + 16 * row;
        EXPECT_GT(count(px, 54, y + 1, 144, y + 15, bright), 15) << "a name in white on row " << row;
    }
    list.set_filter(RestaurantPanel::MY_RESTAURANTS);

    list.view_mode = RestaurantPanel::DETAIL_VIEW;
    list.city_index = firm->city;
    list.firm_index = 0;
    for (i16 n = 1; n <= city_view.current_city()->list_count(City::FIRMS); ++n)
        if (city_view.current_city()->get_firm(n) == firm) list.firm_index = n;
    ASSERT_GT(list.firm_index, 0);
    px = picture("restaurant_detail");
    EXPECT_GT(count(px, 18, 36, 200, 50, bright), 20) << "the title";
    EXPECT_TRUE(near(at(px, 30, 84), kTitleBlue)) << std::hex << at(px, 30, 84);
    EXPECT_GT(count(px, 42, 81, 174, 95, bright), 20) << "the name on its bar";
    EXPECT_GT(count(px, 24, 104, 192, 104, bright), 150) << "the white rule under the name";
    EXPECT_GT(count(px, 24, 146, 120, 290, bright), 200) << "the figures' labels";
    EXPECT_GT(count(px, 140, 146, 191, 290, bright), 40) << "the figures";
    EXPECT_TRUE(near(at(px, 100, 340), kWell)) << std::hex << at(px, 100, 340) << ": the graph's box";
    EXPECT_GT(count(px, 32, 382, 184, 382, bright), 140) << "the graph's base line";
    // The capacity line counts a day's customers (the restaurant's intake
    // over its opening hours), not its seats: its label says which.
    PanelDrawLog log;
    draw_frames();
    const PanelDrawLog::Entry* label = log.drew_text(t_restin_restin_8());
    ASSERT_NE(label, nullptr) << log.describe();
    EXPECT_EQ(label->top, 262);
    EXPECT_NE(std::string(label->name).find("a day"), std::string::npos) << label->name;
    const i32 daily = i32(float(firm->get_customer_capacity()) * firm->get_opening_hours() / 24.0f);
    bool figure = false;
    for (const PanelDrawLog::Entry& e : log.entries)
        figure |= e.kind == PanelDrawLog::TEXT && e.top == 262 && e.name == std::to_string(daily);
    EXPECT_TRUE(figure) << daily << "\n" << log.describe();
}

// Nine restaurants of the player seen from the street: the top bar's
// drop-down shows seven rows, each with its name in white, and its scroll
// bar (the dark track, the light thumb at the top); the thumb taken to the
// end shows the last rows, the ninth restaurant's name among them.
TEST_F(HudPanelsGlTest, TheRestaurantDropDownScrollsToItsNinthRestaurant) {
    if (!on_gl) GTEST_SKIP();
    constexpr u32 kTrack = 0x2A3550, kThumb = 0x8A9BB8;
    static const char* const kNames[] = {"Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Ninth"};
    for (i32 n = 0; n < 8; ++n) {
        FirmSettings s;
        s.group_id = firm->group_id;
        s.name = kNames[n];
        ASSERT_GT(occupier_array.add_firm(firm->city, 512.0f + 800.0f * float(n % 4), 5400.0f + 800.0f * float(n / 4),
                                          0, 0, firm->building_record, s),
                  0);
    }
    city_view.selected_occupier = 0;  // the street
    ASSERT_EQ(city_view.current_firm(), nullptr);
    TopMenuBar& bar = top_menu_bar;
    bar.restaurant_list_open = 1;
    bar.restaurant_list_built = 0;
    bar.list_slider.set_value(0);
    const i32 x0 = bar.segment_x[3];
    const i32 track_x1 = x0 + 343, track_x2 = x0 + 356;
    const auto shown_names = [&](const std::vector<u32>& px) {
        i32 rows = 0;
        for (i32 r = 0; r < 7; ++r)
            rows += count(px, x0 + 65, 24 + 20 * r + 3, x0 + 286, 24 + 20 * r + 17, bright) > 10;
        return rows;
    };
    std::vector<u32> px = picture("top_bar_nine_restaurants");
    ASSERT_EQ(bar.restaurant_entry_count, 9);
    ASSERT_TRUE(bar.list_slider.enabled) << "nine rows do not fit in seven";
    EXPECT_EQ(shown_names(px), 7) << "seven rows, each named";
    EXPECT_GT(count(px, track_x1, 24, track_x2, 164, [](u32 c) { return near(c, kTrack); }), 40) << "the track";
    EXPECT_GT(count(px, track_x1, 24, track_x2, 80, [](u32 c) { return near(c, kThumb); }), 30) << "the thumb on top";
    EXPECT_EQ(count(px, track_x1, 110, track_x2, 164, [](u32 c) { return near(c, kThumb); }), 0);

    bar.list_slider.set_value(bar.list_slider.last_value());
    px = picture("top_bar_nine_restaurants_scrolled");
    EXPECT_EQ(shown_names(px), 7);
    EXPECT_GT(count(px, track_x1, 110, track_x2, 164, [](u32 c) { return near(c, kThumb); }), 30) << "the thumb below";
    ASSERT_TRUE(bar.restaurant_entries[8].button.enabled) << "the ninth restaurant's row shows";
    const i16* ninth = bar.restaurant_entries[8].button.draw_rect;
    EXPECT_GT(count(px, x0 + 65, ninth[1] + 3, x0 + 286, ninth[1] + 17, bright), 10) << "its name";
}

TEST_F(HudPanelsGlTest, TheSatisfactionPopUpReadsOnItsBox) {
    if (!on_gl) GTEST_SKIP();
    city_view.selected_occupier = firm->id;
    ASSERT_EQ(city_view.current_firm(), firm);
    firm->perfect_visits = i16(Firm::level_target_of(1));
    std::vector<u32> px = picture("satisfaction_popup");
    ASSERT_TRUE(top_menu_bar.popup_open);
    EXPECT_EQ(i32(firm->satisfaction_level), 2);
    const i32 x0 = (W - 400) / 2, y0 = (H - 305) / 2;
    EXPECT_TRUE(near(at(px, x0 + 300, y0 + 142), kCream)) << std::hex << at(px, x0 + 300, y0 + 142);
    EXPECT_TRUE(near(at(px, x0 + 15 + 32, y0 + 30 + 8), kSmile)) << std::hex << at(px, x0 + 47, y0 + 38);
    EXPECT_GT(count(px, x0 + 145, y0 + 40, x0 + 380, y0 + 60, dark), 40) << "the title in black";
    EXPECT_GT(count(px, x0 + 15, y0 + 151, x0 + 380, y0 + 201, dark), 40) << "the attraction in black";
    EXPECT_GT(count(px, x0 + 232, y0 + 88, x0 + 293, y0 + 109, bright), 15) << "\"100%\" in white";
    EXPECT_TRUE(near(at(px, x0 + 354 + 3, y0 + 260 + 2), 0x3B4F6B)) << "the OK button";
    // The indicator under the bar's right end: its box and the level's text.
    EXPECT_TRUE(near(at(px, W - 120 + 3, 65 + 3), kPanelBlue)) << std::hex << at(px, W - 117, 68);
}

}  // namespace
