// The build wizard for real on the GL backend at 1024 x 768, over a free
// game in Paris on the whole sample data set: the plot step with the 3 x 3
// plot chosen (its row lit, its marker pulsing green on the ground), the
// restaurant-type step (the chosen type framed, the price and the upkeep
// readable on the cream), the
// naming step (the name in black on its white strip), Paris with the new
// restaurant standing on the plot, and Space showing its street floor cut
// open. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/frontend_gl/ground_probes.h"
#include "tests/support/pixels.h"

namespace {

// The wizard's picture colours (data/src/pictures/build.txt).
constexpr u32 kNavy = 0x1F2A3A, kCream = 0xF3EAD2, kChosenRow = 0xF6E7B0, kTypeFrame = 0xF5D142;

u32 rgb(u32 c) { return c & 0xFFFFFFu; }
bool near(u32 a, u32 b, int tolerance = 6) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}
bool dark(u32 c) { return ground_probes::red(c) < 70 && ground_probes::green(c) < 70 && ground_probes::blue(c) < 70; }
bool bright(u32 c) {
    return ground_probes::red(c) > 200 && ground_probes::green(c) > 200 && ground_probes::blue(c) > 200;
}
bool marker_green(u32 c) {
    return ground_probes::green(c) >= 140 && ground_probes::red(c) < 60 && ground_probes::blue(c) < 60;
}

class BuildWizardGlTest : public FreeGameGlTest {
protected:
    // Pixels of a kind inside a virtual-screen rectangle.
    static int count(const std::vector<u32>& px, int x1, int y1, int x2, int y2, bool (*kind)(u32)) {
        int n = 0;
        for (int y = wizard_y(y1); y <= wizard_y(y2); ++y)
            for (int x = wizard_x(x1); x <= wizard_x(x2); ++x) n += kind(rgb(px[size_t(y) * W + size_t(x)]));
        return n;
    }
    static u32 at(const std::vector<u32>& px, int vx, int vy) {
        return rgb(px[size_t(wizard_y(vy)) * W + size_t(wizard_x(vx))]);
    }
    // A figure reads on its box when its strokes stand out from the box's
    // colour: of the pixels that differ from it at all, nearly all contrast
    // at 4.5 or more. An outlined face fails here, since its fill, between
    // the outline's edges, is most of what is drawn and close to the box.
    static void expect_readable(const std::vector<u32>& px, int x1, int y1, int x2, int y2, u32 box, const char* what) {
        int marked = 0, clear = 0;
        for (int y = wizard_y(y1); y <= wizard_y(y2); ++y)
            for (int x = wizard_x(x1); x <= wizard_x(x2); ++x) {
                const u32 c = rgb(px[size_t(y) * W + size_t(x)]);
                if (pixels::contrast(c, box) < 1.2) continue;
                ++marked;
                clear += pixels::contrast(c, box) >= 4.5;
            }
        EXPECT_GT(marked, 30) << what << " is drawn";
        EXPECT_GE(clear * 10, marked * 9) << what << ": " << clear << " of " << marked << " marked pixels read";
    }
};

TEST_F(BuildWizardGlTest, TheThreeStepsAndTheNewRestaurantInParis) {
    ASSERT_NO_FATAL_FAILURE(start_free_game());
    OccupierEmptySpace* plot = choose_small_plot();
    ASSERT_NE(plot, nullptr);
    const float plot_x = plot->position.x, plot_y = plot->position.y;
    const float half = plot->plot_width * 128.0f;
    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "build_plot_step");
    // The title band with its white title, the cream body with the black
    // prompt, and the chosen row lit with its road name in black.
    EXPECT_TRUE(near(at(px, 200, 40), kNavy)) << std::hex << at(px, 200, 40);
    EXPECT_GT(count(px, 24, 36, 200, 50, bright), 20) << "the title";
    EXPECT_TRUE(near(at(px, 330, 70), kCream)) << std::hex << at(px, 330, 70);
    EXPECT_GT(count(px, 24, 78, 300, 90, dark), 30) << "the prompt";
    const Button2D& row = plots().plot_rows[plots().plot_sel].button;
    EXPECT_TRUE(near(at(px, row.draw_rect[0] + 180, row.draw_rect[1] + 8), kChosenRow))
        << std::hex << at(px, row.draw_rect[0] + 180, row.draw_rect[1] + 8);
    EXPECT_GT(
        count(px, row.draw_rect[0] + 4, row.draw_rect[1] + 2, row.draw_rect[0] + 200, row.draw_rect[1] + 14, dark), 15)
        << "the road name on the chosen row";
    // The marker over the plot's ground, outside the panel.
    int over_plot = 0, green = 0;
    const int panel_right = wizard_x(351) + 4;
    for (int y = 4; y < H - 50; y += 6)
        for (int x = panel_right; x < W; x += 6) {
            float wx = 0, wy = 0;
            if (!city_view.screen_to_ground(x, y, &wx, &wy, 0.0f)) continue;
            if (std::abs(wx - plot_x) > half - 40 || std::abs(wy - plot_y) > half - 40) continue;
            ++over_plot;
            green += marker_green(rgb(px[size_t(y) * W + size_t(x)]));
        }
    ASSERT_GT(over_plot, 10) << "the plot is in view";
    EXPECT_GE(green * 10, over_plot * 8) << green << " of " << over_plot << " probes over the plot marker green";

    plots().confirm_site(plots().building_sel, BuildRtBdPanel::KIND_PLOT);
    ASSERT_TRUE(types().visible);
    draw_frames();
    px = read_back_buffer(W, H, "build_type_step");
    // The chosen type's square framed in yellow; the price and the upkeep,
    // right-aligned at 362 on the cream, read there.
    EXPECT_TRUE(near(at(px, 53 + 1, 128 + 44), kTypeFrame, 10)) << std::hex << at(px, 54, 172);
    EXPECT_TRUE(near(at(px, 240, 290), kCream)) << std::hex << at(px, 240, 290);
    expect_readable(px, 250, 258, 362, 272, kCream, "the price");
    expect_readable(px, 250, 281, 362, 292, kCream, "the upkeep");
    // Their captions, in a plain bold face, black on the cream: the price's
    // says it adds up the land and the building.
    expect_readable(px, 30, 258, 240, 272, kCream, "the price's caption");
    expect_readable(px, 30, 281, 240, 294, kCream, "the upkeep's caption");
    EXPECT_EQ(count(px, 250, 250, 362, 255, [](u32 c) { return !near(c, kNavy); }), 0)
        << "the price keeps off the navy band above it";
    EXPECT_GT(count(px, 24, 78, 300, 92, dark), 30) << "the prompt in black on cream";

    types().confirm();
    ASSERT_TRUE(naming().visible);
    naming().name_box.kill_focus();  // no caret in the picture
    draw_frames();
    px = read_back_buffer(W, H, "build_name_step");
    EXPECT_GT(count(px, 36, 90, 200, 102, dark), 30) << "the name on its white strip";
    EXPECT_GT(count(px, 24, 56, 230, 72, dark), 30) << "the heading";

    naming().commit_sequence();
    ASSERT_FALSE(build_wizard_shown());
    GroupBase* player = group_array.get(1);
    ASSERT_GT(player->firm_count(), 0);
    Firm* firm = occupier_array.get_occupier(player->get_firm_id(player->firm_count()))->as_firm();
    ASSERT_NE(firm, nullptr);
    EXPECT_EQ(city_view.current_firm(), firm) << "the new restaurant is on show after OK";
    // Right after OK the camera frames it: the plot's middle lies between
    // the top bar and the control bar and shows the restaurant, not grass.
    draw_frames();
    px = read_back_buffer(W, H, "paris_after_ok");
    {
        const D3DVECTOR middle{plot_x, plot_y, 0.0f};
        i32 mx = 0, my = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&middle, &mx, &my, &depth));
        EXPECT_TRUE(mx >= 0 && mx < W) << mx;
        EXPECT_TRUE(my >= TopMenuBar::kHeight && my < H - ControlBar::kHeight) << my;
        if (mx >= 0 && mx < W && my >= 0 && my < H) {
            const u32 c = rgb(px[size_t(my) * W + size_t(mx)]);
            EXPECT_FALSE(marker_green(c) || ground_probes::is_green(c)) << std::hex << c;
        }
    }
    // Back on the street, the camera on the restaurant at once.
    city_view.change_city(city_view.city_index);
    city_view.focus_on_occupier(firm, true, false);
    draw_frames();
    px = read_back_buffer(W, H, "paris_new_restaurant");
    // Where the plot's marker was, the restaurant stands: its probes are no
    // longer the ground's green or the street's grey.
    int standing = 0, probes = 0;
    for (int y = 4; y < H - 50; y += 6)
        for (int x = 0; x < W; x += 6) {
            float wx = 0, wy = 0;
            if (!city_view.screen_to_ground(x, y, &wx, &wy, 0.0f)) continue;
            if (std::abs(wx - plot_x) > half - 40 || std::abs(wy - plot_y) > half - 40) continue;
            ++probes;
            const u32 c = rgb(px[size_t(y) * W + size_t(x)]);
            standing += !marker_green(c) && !ground_probes::is_green(c);
        }
    ASSERT_GT(probes, 10);
    EXPECT_GE(standing * 10, probes * 8) << standing << " of " << probes << " probes show the building";

    // Space: the restaurant's street floor cut open, where the roof was.
    const std::vector<u32> outside = px;
    top_menu_bar.next_restaurant();
    ASSERT_EQ(city_view.current_firm(), firm);
    ASSERT_EQ(city_view.shown_floor(), firm->get_floor(firm->get_main_floor_index()));
    draw_frames();
    px = read_back_buffer(W, H, "new_restaurant_floor");
    int inner = 0, opened = 0;
    for (int y = 4; y < H - 50; y += 6)
        for (int x = 0; x < W; x += 6) {
            float wx = 0, wy = 0;
            if (!city_view.screen_to_ground(x, y, &wx, &wy, 0.0f)) continue;
            if (std::abs(wx - plot_x) > half - 160 || std::abs(wy - plot_y) > half - 160) continue;
            ++inner;
            const size_t at_px = size_t(y) * W + size_t(x);
            opened += !near(rgb(px[at_px]), rgb(outside[at_px]), 12);
        }
    ASSERT_GT(inner, 10);
    EXPECT_GE(opened * 10, inner * 7) << opened << " of " << inner << " probes inside changed from the roof";
}

// The type step draws only the sizes the site offers, each button with its
// size written in white: the 3 x 3 plot shows its 3x2 button and neither
// larger one; narrowed to 2 cells (a building of no size fits) it shows none.
TEST_F(BuildWizardGlTest, TheTypeStepShowsOnlyTheSizesThatFitThePlot) {
    ASSERT_NO_FATAL_FAILURE(start_free_game());
    OccupierEmptySpace* plot = choose_small_plot();
    ASSERT_NE(plot, nullptr);
    plots().confirm_site(plots().building_sel, BuildRtBdPanel::KIND_PLOT);
    ASSERT_TRUE(types().visible);
    // The white of a size's label inside its button's box: the buttons are
    // alike and stand in a row, 3x2 at 227, 3x3 at 259, 4x3 at 291.
    const auto label = [](const std::vector<u32>& px, BuildRtIpPanel::SizeIndex i) {
        constexpr int kLeft[BuildRtIpPanel::kSizes] = {259, 227, 291};
        const Button2D& b = types().size_buttons[BuildRtIpPanel::SIZE_3X2];
        const int dx = kLeft[i] - kLeft[BuildRtIpPanel::SIZE_3X2];
        const auto white = [](u32 c) {
            return ground_probes::red(c) > 240 && ground_probes::green(c) > 240 && ground_probes::blue(c) > 240;
        };
        return count(px, b.draw_rect[0] + dx + 2, b.draw_rect[1] + 2, b.draw_rect[2] + dx - 2, b.draw_rect[3] - 2,
                     white);
    };
    draw_frames();
    const std::vector<u32> fits = read_back_buffer(W, H, "build_type_step_sizes_3x3_plot");
    EXPECT_GT(label(fits, BuildRtIpPanel::SIZE_3X2), 10) << "the 3x2 button";
    EXPECT_EQ(label(fits, BuildRtIpPanel::SIZE_3X3), 0) << "no 3x3 button";
    EXPECT_EQ(label(fits, BuildRtIpPanel::SIZE_4X3), 0) << "no 4x3 button";

    const u8 width = plot->plot_width;
    plot->plot_width = 2;
    types().size_from_plot();
    draw_frames();
    const std::vector<u32> none = read_back_buffer(W, H, "build_type_step_sizes_2_wide_plot");
    plot->plot_width = width;
    for (BuildRtIpPanel::SizeIndex i : {BuildRtIpPanel::SIZE_3X2, BuildRtIpPanel::SIZE_3X3, BuildRtIpPanel::SIZE_4X3})
        EXPECT_EQ(label(none, i), 0) << "size " << int(i) << " is not offered on a 2-wide plot";
}

}  // namespace

// Guests reach a restaurant the player builds: its door has a node of the
// city's walkers' paths beside it, and a party sent to it sets out on foot.
TEST_F(BuildWizardGlTest, APartyWalksToTheNewRestaurantInParis) {
    ASSERT_NO_FATAL_FAILURE(start_free_game());
    Firm* firm = open_new_restaurant();
    ASSERT_NE(firm, nullptr);
    CityMapSector* sector = nullptr;
    const PathNode* door = WalkerArray::firm_door_node(*firm, &sector);
    ASSERT_NE(door, nullptr) << "a walkers' path beside the door";
    EXPECT_GT(door->link_count, 0);
    const i32 leader = visitor_array.add_group(firm->get_city()->id, GROUP_SINGLE, firm->id);
    ASSERT_NE(visitor_array.get(leader), nullptr);
    visitor_array.get(leader)->target_firm_id = firm->id;
    EXPECT_GT(walker_array.spawn_for_firm(firm->id, leader), 0) << "the guest sets out for it";
}
