// The play screens for real on the GL backend at 1024 x 768: campaign 2
// started on the whole sample data set, then the control bar along the
// bottom of the city view (background, play button, speed lights, a panel
// button and the clock's text), and the in-game menu opened with Escape
// (its box, a row's picture and the rows' texts). The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/fx/light_sys.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/model/actor.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/text_box.h"
#include "game/city/city.h"
#include "game/city/decor.h"
#include "game/res/city_res.h"
#include "game/business/firm.h"
#include "game/cityview/cam_man.h"
#include "game/interior/floor.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "engine/scene/scene_group.h"
#include "platform/d3dx9math.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/panel_set.h"
#include "interface/hud/restaurant_panel.h"
#include "engine/app/help_system.h"
#include "game/business/firm_sites.h"
#include "platform/clock.h"
#include "interface/frontend/win_lose_screen.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/select_campaign_panel.h"
#include "game/state/panel_hooks.h"
#include "interface/reports/report_goal.h"
#include "platform/dinput.h"
#include "interface/reports/report_panel.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/game_option_ex.h"
#include "engine/app/config.h"
#include "engine/device/video_config.h"
#include "interface/frontend/system_menu_panel.h"
#include "engine/base/config_file.h"
#include "engine/device/texture_directory.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "generated/texts/t_gameop.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/pixels.h"
#include "tests/support/sample_set.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/interface/frontend_gl/ground_probes.h"
#include "tests/support/campaign_scenario.h"

namespace {

constexpr int W = 1024, H = 768;
constexpr int kFrames = 3;
constexpr u32 kChefStepMs = 200;
constexpr i32 kEscape = 27;
// The video options' detail level "Medium".
constexpr i32 kMediumDetail = 1;

// The sample pictures' colours (data/src/pictures/play.txt).
constexpr u32 kPlayGreen = 0x3A7D44, kLightOn = 0x6CE06C, kLightOff = 0x2B3B2B, kButtonFace = 0x3B4F6B;
constexpr u32 kClockBack = 0x0E1420, kMenuEdge = 0x5A1E16, kMenuCentre = 0xF6E7B0, kOptionsRow = 0x8E5572;

u32 rgb(u32 c) { return c & 0xFFFFFFu; }
bool near(u32 a, u32 b) { return pixels::near(a, b, 6); }
using pixels::bright;
using pixels::contrast;
bool dark(u32 c) { return pixels::dark(c, 60); }

class PlayScreensGlTest : public GlDeviceTest {
protected:
    PlayScreensGlTest() {
        width = W;
        height = H;
    }
    void prepare_files() override { write_sample_set(tmp.path()); }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_config = game_config;
        saved_video = video_config;
        saved_hooks = tick_hooks;
        tick_hooks = &game_hooks;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        for (const TextTable& t : text_tables) t.res->load(t.path);
        for (const FontSpec& f : font_specs) f.font->init(f.layout);
    }

    void TearDown() override {
        if (!on_gl) return;
        if (game_option_ex.visible) game_option_ex.close();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        game.release_resources();
        game.deinit();
        load_progress.type = 0;
        game.game_type = game.scenario_number = 0;
        sys.speed = 1;
        sys.running = 1;
        for (const FontSpec& f : font_specs) f.font->free();
        for (const TextTable& t : text_tables) t.res->deinit();
        tick_hooks = saved_hooks;
        game_config = saved_config;
        video_config = saved_video;
        main_menu.saved_draw_distance = 0;
        game_set.deinit();
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    static void draw_frames() {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
    }

    // The free-game set-up on its second page for an Italian restaurant
    // (whose restaurants stand in Rome) with Rome alone ticked.
    static void set_up_rome_sandbox() {
        sand_box_panel.show();
        sand_box_panel.cuisine = 3;
        sand_box_panel.go_to_page(2);
        for (i32 i = 1; i <= sand_box_panel.city_buttons.count; ++i) {
            SandBoxRow* row = sand_box_panel.row(sand_box_panel.city_buttons, i);
            row->button->down = u8(std::strcmp(city_res.get(row->value)->name, "Rome") == 0);
        }
    }

    // Starts the Rome sandbox from the title and checks its restaurant's
    // floors in the picture named.
    static void expect_rome_restaurant_floors(const char* picture);
    // Starts the Rome sandbox from the title and looks straight down on its
    // restaurant's street storey; the storey shown.
    static void look_into_rome_restaurant(Floor** shown);

    // The title world, then campaign 2 (or the one asked, at its scenario of
    // that title) when asked, in game mode 3.
    static void start_world(bool campaign, i32 which = 2, const char* title = nullptr) {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.hide();
        if (campaign && title) {
            ASSERT_TRUE(begin_campaign_at(which, title));
        } else if (campaign) {
            ASSERT_TRUE(main_menu.begin_campaign(which));
        }
    }

    GameConfig saved_config{};
    VideoConfig saved_video{};
    TickHooks* saved_hooks = nullptr;
};

TEST_F(PlayScreensGlTest, TheControlBarAndTheInGameMenuOverACampaignCity) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    ASSERT_NE(city_view.current_scene(), nullptr);

    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "control_bar");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    const ControlBar& bar = bot_menu_bar;
    const int x0 = int(280.0f + 14.0f * bar.spacing);
    // The clock section's back, the running game's play button, the speed
    // lights of speed 1 (on) and 2 (off), and the Reports button's face.
    EXPECT_TRUE(near(at(x0 + 60, H - 36), kClockBack)) << std::hex << at(x0 + 60, H - 36);
    EXPECT_TRUE(near(at(x0 + 4 + 2, H - 30 + 2), kPlayGreen)) << std::hex << at(x0 + 6, H - 28);
    EXPECT_TRUE(near(at(x0 + 29 + 5, H - 28 + 7), kLightOn)) << std::hex << at(x0 + 34, H - 21);
    EXPECT_TRUE(near(at(x0 + 40 + 5, H - 28 + 7), kLightOff)) << std::hex << at(x0 + 45, H - 21);
    const int reports = bar.buttons[ControlBar::REPORTS].draw_rect[0];
    EXPECT_TRUE(near(at(reports + 16, H - 36 + 5), kButtonFace)) << std::hex << at(reports + 16, H - 31);
    // The date and time in white over the clock's dark back.
    int white = 0;
    for (int y = H - 32; y < H - 8; ++y)
        for (int x = x0 + 75; x < x0 + 147; ++x) white += bright(at(x, y));
    EXPECT_GT(white, 30) << "the clock's text";

    // Escape opens the in-game menu in the lower right corner.
    input_device.event_type = InputDevice::KEY_DOWN;
    input_device.event_is_mouse = 0;
    input_device.event_key = 1;
    input_device.event_char = kEscape;
    game_hooks.view_input(GAME_MODE_CITY);
    input_device.event_type = 0;
    input_device.event_key = input_device.event_char = 0;
    ASSERT_TRUE(option_menu.visible);
    draw_frames();
    px = read_back_buffer(W, H, "in_game_menu");
    const int mx = option_menu.left, my = option_menu.top;
    EXPECT_EQ(mx, W - 224);
    EXPECT_TRUE(near(at(mx + 4, my + 4), kMenuEdge)) << std::hex << at(mx + 4, my + 4);
    EXPECT_TRUE(near(at(mx + 195, my + 20), kMenuCentre)) << std::hex << at(mx + 195, my + 20);
    const int options_row = option_menu.row_top(0);
    EXPECT_TRUE(near(at(mx + 16 + 12, options_row + 12), kOptionsRow)) << std::hex << at(mx + 28, options_row + 12);
    // Seven rows of black text on the cream centre: the started campaign
    // may be saved, so Save is not greyed.
    auto count_row = [&](int r, auto&& is_ink) {
        int inked = 0;
        for (int y = option_menu.row_top(r) + 7; y < option_menu.row_top(r) + 22; ++y)
            for (int x = mx + 50; x < mx + 190; ++x) inked += is_ink(at(x, y));
        return inked;
    };
    int black_rows = 0;
    for (int r = 0; r < option_menu.row_count(); ++r) black_rows += count_row(r, dark) > 10;
    EXPECT_EQ(black_rows, option_menu.row_count());
    EXPECT_EQ(count_row(OptionMenu::SAVE, [](u32 c) { return near(c, 0x808080); }), 0);
}

// Inside the first campaign's bistro, open for business, the control bar
// offers Close in the place Open and Reopen share, and the wall button of
// the full walls; at the campaign's first stage Close stays locked (its
// grey disabled face) until the feature level unlocks it (its blue face).
TEST_F(PlayScreensGlTest, InsideTheOpenBistroTheBarOffersCloseOnceUnlockedAndTheWallButton) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    ASSERT_NE(city_view.shown_floor(), nullptr);
    bistro->open_switch = FIRM_OPEN_FOR_BUSINESS;
    const ControlBar& bar = bot_menu_bar;
    constexpr u32 kDisabledFace = 0x5A5A5A, kWallsFace = 0x8E5572;
    struct Look {
        i16 feature_level;
        const char* picture;
        u32 close_face;
    };
    for (const Look& look :
         {Look{0, "control_bar_locked", kDisabledFace}, Look{3, "control_bar_inside", kButtonFace}}) {
        SCOPED_TRACE(look.picture);
        game.tutorial_lesson = look.feature_level;
        draw_frames();
        const std::vector<u32> px = read_back_buffer(W, H, look.picture);
        auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
        EXPECT_EQ(bar.buttons[ControlBar::CLOSE].enabled, look.feature_level >= 3);
        EXPECT_FALSE(bar.buttons[ControlBar::OPEN].enabled);
        EXPECT_FALSE(bar.buttons[ControlBar::REOPEN].enabled);
        const i16* close = bar.buttons[ControlBar::CLOSE].draw_rect;
        EXPECT_TRUE(near(at(close[0] + 16, close[1] + 5), look.close_face))
            << std::hex << at(close[0] + 16, close[1] + 5);
        const i16* walls = bar.buttons[ControlBar::WALLS].draw_rect;
        EXPECT_TRUE(near(at(walls[0] + 15, walls[1] + 4), kWallsFace)) << std::hex << at(walls[0] + 15, walls[1] + 4);
    }
    game.tutorial_lesson = 0;
}

// Campaign 2 opens on Munich: its ground in its materials, grass green and
// the street grey, and its own sky past the map's edge, nowhere black.
TEST_F(PlayScreensGlTest, TheCampaignCityShowsItsGroundAndSky) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    ASSERT_STREQ(city_view.current_city()->record()->name, "Munich");
    ASSERT_NE(city_view.current_scene()->sky_mesh, nullptr);
    // Looking further out over the map, so that the sky is in the picture.
    CameraParams camera = city_view.view->camera;
    camera.pitch = 0.35f;
    city_view.view->set_camera(&camera);
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "munich");
    const ground_probes::Counts n = ground_probes::probe(px, W, H, {{0, H - 40, W - 1, H}});
    ground_probes::expect_ground_and_sky(n);
}

// Campaign 1 opens on the player's Le Petit Four in Paris: the camera looks
// at its building, drawn by its exterior upgrades, terracotta walls (200,
// 110, 80 before the light) in the middle of the picture.
TEST_F(PlayScreensGlTest, Campaign1OpensOnThePlayersBistroDrawnByItsUpgrades) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    ASSERT_STREQ(city_view.current_city()->record()->name, "Paris");
    const Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    ASSERT_STREQ(bistro->get_name(), "Le Petit Four");
    ASSERT_GT(bistro->upgrades.count, 0);
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "le_petit_four");
    auto terracotta = [](u32 c) {
        const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
        return r > 90 && r > g + 30 && g > b + 10;
    };
    int middle = 0, total = 0;
    for (int y = 0; y < H - 60; ++y)
        for (int x = 0; x < W; ++x) {
            const bool t = terracotta(rgb(px[size_t(y) * W + x]));
            total += t;
            middle += t && std::abs(x - W / 2) < 200 && std::abs(y - H / 2) < 200;
        }
    EXPECT_GT(middle, 4000) << "the bistro's walls in the middle of the view";
    EXPECT_GT(middle * 2, total) << "the view is centred on the bistro, not the town house beside it";
}

// Campaign 1's Paris stage opens on Le Petit Four, a restaurant of two
// storeys, and Page Up shows its upper storey: each storey is looked at from
// above, the camera aimed at that storey's floor (the upper one 160 units up)
// with the eye well over it, the floor's middle near the screen's middle and
// the floor's own colour round it. A target left on the ground under the
// upper storey put the eye down on that storey's floor.
TEST_F(PlayScreensGlTest, ACampaignRestaurantsStoreysAreEachSeenFromAbove) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    ASSERT_EQ(bistro->floor_count(), 2);
    for (const char* picture : {"campaign_street_storey", "campaign_upper_storey"}) {
        SCOPED_TRACE(picture);
        if (city_view.cam_man->moving()) {
            CameraParams to = city_view.cam_man->to;
            city_view.apply_camera(&to, true);
        }
        draw_frames();
        const Floor* floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        const float floor_z = floor->transform._43;
        CameraParams camera;
        city_view.view->get_camera(&camera);
        EXPECT_FLOAT_EQ(camera.target.z, floor_z) << "the camera aims at the shown storey's floor";
        CameraEyeTarget eye;
        eye.from_params(camera);
        EXPECT_GT(eye.eye.z, floor_z + 300.0f) << "the eye stands well over that floor";
        const std::vector<u32> px = read_back_buffer(W, H, picture);
        // The floor's middle, and the colour of the floor round it.
        const D3DVECTOR local{float(floor->width) * 8, float(floor->height) * 8, 0};
        D3DVECTOR middle;
        D3DXVec3TransformCoord(&middle, &local, &floor->transform);
        i32 sx = 0, sy = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&middle, &sx, &sy, &depth));
        EXPECT_LT(std::abs(sx - W / 2), 200) << "the floor's middle near the screen's middle";
        EXPECT_LT(std::abs(sy - H / 2), 200) << "the floor's middle near the screen's middle";
        ASSERT_TRUE(sx >= 40 && sx < W - 40 && sy >= 40 && sy < H - 40);
        const u32 floor_colour = rgb(px[size_t(sy) * W + size_t(sx)]);
        EXPECT_FALSE(ground_probes::is_green(floor_colour)) << "the floor, not the lawn: " << std::hex << floor_colour;
        const auto near_floor = [&](u32 c) {
            return std::abs(ground_probes::red(c) - ground_probes::red(floor_colour)) +
                       std::abs(ground_probes::green(c) - ground_probes::green(floor_colour)) +
                       std::abs(ground_probes::blue(c) - ground_probes::blue(floor_colour)) <
                   60;
        };
        int like_floor = 0;
        for (int y = sy - 40; y <= sy + 40; y += 4)
            for (int x = sx - 40; x <= sx + 40; x += 4) like_floor += near_floor(rgb(px[size_t(y) * W + size_t(x)]));
        EXPECT_GT(like_floor, 300) << "of 441 probes round the floor's middle";
        bot_menu_bar.step_floor(1);
    }
    ASSERT_EQ(city_view.shown_floor(), bistro->get_floor(2));
}

// The tutorial's opening view, a new player's first sight of the game: the
// city's default camera over Lyon's streets, where the first view leaves it,
// then scrolled from there in the screen's four directions as the screen's
// edges scroll it: two cells towards the map's near corners (the default
// camera stands eight cells from them), twelve cells up over the quarter to
// the restaurants and past them. Every probe along the screen's four edges
// looks down at the city's ground inside the map, and none shows the sky's
// blue; the map's houses and trees stand in the picture.
TEST_F(PlayScreensGlTest, TheTutorialsOpeningViewShowsGroundToTheScreensEdges) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kTutorialScenarioTitle));
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    ASSERT_STREQ(city->record()->name, "Lyon");
    const float side_x = float(city->width * CITY_CELL_SIZE), side_y = float(city->height * CITY_CELL_SIZE);
    // The edge band the probes sample, clear of the top bar and control bar.
    constexpr int kBand = 40, kTop = 30, kBottom = H - 50, kProbeStep = 16;
    auto sky_blue = [](u32 c) {
        return ground_probes::blue(c) > 170 && ground_probes::blue(c) > ground_probes::red(c) + 40;
    };
    // The map's decors have their actors in the city shown.
    int decors_drawn = 0;
    for (i32 n = 1; n <= city->list_count(City::DECORS); ++n)
        decors_drawn += CityView::world_actor(city->get_decor(n)->actor_index) != nullptr;
    EXPECT_GT(city->list_count(City::DECORS), 30) << "houses and trees round the restaurants";
    EXPECT_EQ(decors_drawn, city->list_count(City::DECORS));
    // The first view's camera move, played to its end as the frames play it.
    CameraParams opening;
    city_view.view->get_camera(&opening);
    if (city_view.cam_man->moving()) opening = city_view.cam_man->to;
    const struct {
        const char* picture;
        float dx, dy, cells;
    } views[] = {{"tutorial_opening", 0, 0, 0},
                 {"tutorial_scrolled_left", -1, 0, 2},
                 {"tutorial_scrolled_right", 1, 0, 2},
                 {"tutorial_scrolled_down", 0, 1, 2},
                 {"tutorial_scrolled_up", 0, -1, 12}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.picture);
        CameraParams camera = opening;
        camera.pan(v.dx * v.cells * CITY_CELL_SIZE, v.dy * v.cells * CITY_CELL_SIZE);
        city_view.apply_camera(&camera, true);
        draw_frames();
        const std::vector<u32> px = read_back_buffer(W, H, v.picture);
        int probes = 0, off_map = 0, sky = 0;
        for (int y = kTop; y < kBottom; y += kProbeStep / 2)
            for (int x = 4; x < W; x += kProbeStep) {
                if (x > kBand && x < W - kBand && y > kTop + kBand && y < kBottom - kBand) continue;
                ++probes;
                float wx = 0, wy = 0;
                if (!city_view.screen_to_ground(x, y, &wx, &wy, 0.0f) || wx < 0 || wy < 0 || wx > side_x || wy > side_y)
                    ++off_map;
                sky += sky_blue(rgb(px[size_t(y) * W + size_t(x)]));
            }
        ASSERT_GT(probes, 100);
        EXPECT_EQ(off_map, 0) << "of " << probes << " probes along the screen's edges";
        EXPECT_EQ(sky, 0) << "of " << probes << " probes along the screen's edges";
    }
}

// What a text's area shows: its background (the commonest colour), its ink
// (the colour farthest from it that covers at least a few pixels, since
// glyph edges blend into the box) and how many pixels the ink covers.
struct TextArea {
    u32 back = 0, ink = 0;
    int inked = 0;
};
TextArea text_area(const std::vector<u32>& px, int x1, int y1, int x2, int y2) {
    std::map<u32, int> seen;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) ++seen[rgb(px[size_t(y) * W + x])];
    TextArea a;
    if (seen.empty()) return a;
    a.back = std::max_element(seen.begin(), seen.end(), [](auto& l, auto& r) { return l.second < r.second; })->first;
    a.ink = a.back;
    for (const auto& [colour, count] : seen)
        if (count >= 8 && contrast(colour, a.back) > contrast(a.ink, a.back)) a.ink = colour;
    for (const auto& [colour, count] : seen) a.inked += colour == a.ink ? count : 0;
    return a;
}

// The title's campaign choice: the open book with the two campaigns, each
// button's face standing level with the other's on its page.
TEST_F(PlayScreensGlTest, TheCampaignChoiceShowsBothCampaignsLevel) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    main_menu.hide();
    select_campaign_panel.open();
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "campaign_choice");
    select_campaign_panel.hide();
    // Each face's gold frame: its top and bottom rows, down the middle of the button.
    auto frame_rows = [&](const Button2D& b, int* top, int* bottom) {
        const int x = (b.draw_rect[0] + b.draw_rect[2]) / 2;
        *top = *bottom = -1;
        for (int y = b.draw_rect[1]; y < b.draw_rect[3]; ++y)
            if (near(rgb(px[size_t(y) * W + x]), 0xD9A441)) {
                if (*top < 0) *top = y;
                *bottom = y;
            }
    };
    int top1, bottom1, top2, bottom2;
    frame_rows(select_campaign_panel.campaign1_button, &top1, &bottom1);
    frame_rows(select_campaign_panel.campaign2_button, &top2, &bottom2);
    ASSERT_GE(top1, 0);
    ASSERT_GE(top2, 0);
    EXPECT_EQ(top1, top2) << "the boxes' tops";
    EXPECT_EQ(bottom1, bottom2) << "the boxes' bottoms";
    // Over the book's page: the parchment above campaign 2's box.
    const Button2D& second = select_campaign_panel.campaign2_button;
    EXPECT_TRUE(near(rgb(px[size_t(second.draw_rect[1] + 2) * W + size_t(second.draw_rect[0] + 40)]), kMenuCentre))
        << std::hex << rgb(px[size_t(second.draw_rect[1] + 2) * W + size_t(second.draw_rect[0] + 40)]);
}

// The quit question of the in-game menu: its text reads clearly on its box.
TEST_F(PlayScreensGlTest, TheMessageBoxTextReadsOnItsBox) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    option_menu.open();
    option_menu.quit_popup.show();
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "message_box");
    const PopUpWin& box = option_menu.quit_popup;
    // The text's area: inside the box's border, above the button band.
    const TextArea text = text_area(px, box.left + 20, box.top + 20, box.right - 20, box.bottom - 60);
    EXPECT_GT(text.inked, 40) << "the question's letters";
    EXPECT_GE(contrast(text.ink, text.back), 4.5) << std::hex << text.ink << " on " << text.back;
}

// The monthly goals screen of a campaign: the title, the stage's heading,
// the goal counters, the list heads, a goal's row, the months left and the
// footer each read on what lies under them, and the stage's heading ends
// before the goal counter beside it begins.
TEST_F(PlayScreensGlTest, TheMonthlyGoalsScreenReadsAndItsHeadingsStayApart) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    ASSERT_GT(game.win_goal_count, 0);
    win_lose_screen.show(WinLoseScreen::PROGRESS, WinLoseScreen::MONTHLY);
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "monthly_goals");
    win_lose_screen.close();
    // The screen's box, 536 x 296, centred and 15 pixels up in this mode.
    const int cx = (W - 1 - 536) / 2, cy = (H - 1 - 296) / 2 - 15;
    constexpr int kCounterX = 152;
    struct Area {
        const char* what;
        int x1, y1, x2, y2;  // from (cx, cy)
    };
    const Area areas[] = {
        {"Monthly Goals", 0, 0, 120, 16},
        {"the stage's heading", 8, 22, kCounterX - 2, 36},
        {"the goal counter", kCounterX, 23, 340, 36},
        {"the bonus goal counter", 156, 127, 340, 140},
        {"the goal list's heads", 8, 41, 520, 56},
        {"the first goal's row", 8, 57, 520, 87},
        {"the months left", 150, 246, 390, 259},
        {"the footer", 34, 262, 502, 288},
    };
    for (const Area& a : areas) {
        const TextArea text = text_area(px, cx + a.x1, cy + a.y1, cx + a.x2, cy + a.y2);
        EXPECT_GT(text.inked, 15) << a.what;
        EXPECT_GE(contrast(text.ink, text.back), 4.5) << a.what << ": " << std::hex << text.ink << " on " << text.back;
    }
    // The title lies wholly inside the box, clear of its top edge: none of its white above the box's
    // top edge, on it, or in the two rows just under it.
    int above = 0;
    for (int y = cy - 6; y <= cy + 3; ++y)
        for (int x = cx; x <= cx + 130; ++x) above += bright(rgb(px[size_t(y) * W + x]));
    EXPECT_EQ(above, 0) << "the title crosses or touches the box's top edge";
    // Along the heading's line the ink stops short of the counter: the two
    // columns just before it are bare, with letters on both sides.
    const TextArea line = text_area(px, cx + 8, cy + 22, cx + 340, cy + 36);
    auto inked_column = [&](int x) {
        for (int y = cy + 22; y < cy + 36; ++y)
            if (contrast(rgb(px[size_t(y) * W + x]), line.back) > 2.0) return true;
        return false;
    };
    int left_letters = 0, right_letters = 0;
    for (int x = cx + 8; x < cx + kCounterX - 2; ++x) left_letters += inked_column(x);
    for (int x = cx + kCounterX; x < cx + 340; ++x) right_letters += inked_column(x);
    EXPECT_GT(left_letters, 20) << "the heading";
    EXPECT_GT(right_letters, 20) << "the counter";
    for (int x = cx + kCounterX - 2; x < cx + kCounterX; ++x) EXPECT_FALSE(inked_column(x)) << "column " << x - cx;
}

// The goals page of the first campaign's first stage, as F1 opens it: the
// goal list (the win goals and the stage's bonus goal, each row readable on
// its strip, the stage's dates on the information strip), then the score
// page with its rows and total.
TEST_F(PlayScreensGlTest, TheFirstCampaignsGoalsAndScoreRead) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    ASSERT_GT(game.win_goal_count, 0);
    ASSERT_GT(game.bonus_goal_count, 0);
    ASSERT_TRUE(panels().city_key(DIK_F1 << PanelHooks::kKeyScanShift));
    ASSERT_EQ(report_goal_panel.visible, 1);
    ASSERT_EQ(report_goal_panel.page, ReportGoal::GOAL_PAGE);
    report_panel.process();
    report_goal_panel.process();
    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "campaign_goal_list");
    const int X = ReportPanel::origin_x(), Y = ReportPanel::origin_y();
    struct Area {
        const char* what;
        int x1, y1, x2, y2;  // from the page's origin
    };
    const Area list_areas[] = {
        {"the title", 72, 74, 200, 90},
        {"the win goals' heads", 88, 120, 592, 136},
        {"the first win goal", 88, 136, 592, 168},
        {"the bonus goal", 88, 240, 592, 272},
        {"the start and deadline", 112, 343, 568, 366},
    };
    for (const Area& a : list_areas) {
        const TextArea text = text_area(px, X + a.x1, Y + a.y1, X + a.x2, Y + a.y2);
        EXPECT_GT(text.inked, 15) << a.what;
        EXPECT_GE(contrast(text.ink, text.back), 4.5) << a.what << ": " << std::hex << text.ink << " on " << text.back;
    }
    report_goal_panel.page = ReportGoal::SCORE_PAGE;
    report_goal_panel.process();
    draw_frames();
    px = read_back_buffer(W, H, "campaign_score");
    const Area score_areas[] = {
        {"the rating row", 88, 104, 592, 124},
        {"the revenue row", 88, 128, 592, 148},
        {"the total", 392, 326, 592, 366},
        {"the period", 100, 224, 244, 240},
    };
    for (const Area& a : score_areas) {
        const TextArea text = text_area(px, X + a.x1, Y + a.y1, X + a.x2, Y + a.y2);
        EXPECT_GT(text.inked, 15) << a.what;
        EXPECT_GE(contrast(text.ink, text.back), 4.5) << a.what << ": " << std::hex << text.ink << " on " << text.back;
    }
    report_panel.close();
}

// The top bar over campaign 2's only city: the cash in white on its box,
// last month's loss in red, the city's name, and no city arrows.
TEST_F(PlayScreensGlTest, TheTopBarShowsCashALossInRedAndTheCity) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    GroupBase* player = group_array.player();
    ASSERT_NE(player, nullptr);
    player->cash = -1234567.0f;  // even in debt the cash is not coloured
    player->add_expense(3, 25000, false);
    player->next_month();
    ASSERT_LT(TopMenuBar::last_month_profit(), 0);

    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "top_bar");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    auto red = [](u32 c) { return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; };
    const TopMenuBar& bar = top_menu_bar;
    struct Box {
        const char* what;
        int x1, x2;
    };
    auto count = [&](const Box& b, auto&& test) {
        int n = 0;
        for (int y = 3; y <= 20; ++y)
            for (int x = b.x1; x <= b.x2; ++x) n += test(at(x, y));
        return n;
    };
    const Box cash{"cash", bar.segment_x[0] + 52, bar.segment_x[0] + 131};
    const Box profit{"profit", bar.segment_x[1] + 38, bar.segment_x[1] + 117};
    const Box city{"city", bar.segment_x[4] + 17, bar.segment_x[4] + 134};
    EXPECT_GT(count(cash, bright), 30) << "the cash in white";
    EXPECT_EQ(count(cash, red), 0) << "the cash is never red";
    EXPECT_GT(count(profit, red), 20) << "a loss in red";
    EXPECT_GT(count(city, bright), 20) << "the city's name";
    // The text stands on the dark box the picture gives it.
    EXPECT_TRUE(dark(at(cash.x1 + 1, 4))) << std::hex << at(cash.x1 + 1, 4);
    // One city: no arrow face where the city arrows would be.
    int arrow_face = 0;
    for (int y = 3; y <= 20; ++y)
        for (int x = bar.segment_x[4] + 2; x < bar.segment_x[4] + 16; ++x) arrow_face += near(at(x, y), kButtonFace);
    EXPECT_EQ(arrow_face, 0);
}

// The top bar over the player's bistro: its seat occupancy in the seats
// box (two tables for four, the four chairs of one table held as a party
// occupies them without sharing), and its stars in gold, 3.5 of them for a
// rating of 70.
TEST_F(PlayScreensGlTest, TheTopBarShowsTheBistrosSeatOccupancyAndStars) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    Floor* floor = bistro->get_floor(bistro->get_main_floor_index());
    ASSERT_NE(floor, nullptr);
    const i32 set = item_set_res.find_set("TABLE4");
    ASSERT_NE(set, 0);
    i32 tables = 0;
    for (i32 y = 1; y + 3 < floor->height && tables < 2; ++y)
        for (i32 x = 1; x + 3 < floor->width && tables < 2; ++x)
            tables += floor->add_item_set(set, 0, x, y, false, true) != 0;
    ASSERT_EQ(tables, 2);
    std::vector<Item*> chairs;
    for (i32 i = 1; i <= floor->all_items.count; ++i)
        if (Item* item = floor->get_item(i); item && item->item_class == ITEM_CLASS_CHAIR) chairs.push_back(item);
    ASSERT_EQ(chairs.size(), 8u);
    bistro->table_sharing = 0;
    bistro->overall_rating = 70;

    const TopMenuBar& bar = top_menu_bar;
    const int box_x1 = bar.segment_x[2] + 38, box_x2 = bar.segment_x[2] + 97;
    auto text_pixels = [&](const std::vector<u32>& px) {
        int n = 0;
        for (int y = 3; y <= 20; ++y)
            for (int x = box_x1; x <= box_x2; ++x) n += bright(rgb(px[size_t(y) * W + x]));
        return n;
    };
    draw_frames();
    const int empty = text_pixels(read_back_buffer(W, H, "top_bar_seats_empty"));
    EXPECT_FLOAT_EQ(bistro->get_seat_occupancy(), 0.0f);

    chairs[0]->assign_user(9, 0);  // one guest: the whole table is taken
    ASSERT_FLOAT_EQ(bistro->get_seat_occupancy(), 0.5f);
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "top_bar_seats_half");
    EXPECT_GT(empty, 10) << "\"0%\" is written";
    EXPECT_GT(text_pixels(px), empty + 10) << "\"50%\" takes more of the box than \"0%\"";

    int gold = 0;
    const u32 kStarGold = 0xF5D142;
    for (int y = 3; y <= 12; ++y)
        for (int x = bar.segment_x[3] + 290; x < bar.segment_x[3] + 330; ++x)
            gold += near(rgb(px[size_t(y) * W + x]), kStarGold);
    EXPECT_EQ(gold, 3 * 36 + 18) << "three whole stars of 6 x 6 and a half star of 3 x 6";
    chairs[0]->release_user(9);
}

// The Rome sandbox's three restaurants, all named alike, in the top bar:
// the one on show carries its number beside the name, the drop-down list
// numbers the other two, and Space names the restaurant it moved to in a
// grey box under the bar. Each name is measured as wide as its text with
// the number: the bare name would be narrower.
TEST_F(PlayScreensGlTest, TheTopBarTellsTheSandboxsNamesakesApart) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    set_up_rome_sandbox();
    ASSERT_TRUE(sand_box_panel.start_game());
    const bool was_virtual = plat::virtual_clock_active();
    plat::use_virtual_clock(true);
    const TopMenuBar& bar = top_menu_bar;
    Font2D& font = font_verdana_10_bold;
    auto width_of = [&font](const std::string& text) { return font.text_width(text.c_str(), -1, 0, 0, 1.0f); };
    // The span of bright pixels between the name's bounds on rows y1..y2.
    auto span = [&](const std::vector<u32>& px, int x1, int x2, int y1, int y2) {
        int left = -1, right = -1;
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y)
                if (bright(rgb(px[size_t(y) * W + x]))) {
                    if (left < 0) left = x;
                    right = x;
                }
        return left < 0 ? 0 : right - left + 1;
    };
    const int name_x1 = bar.segment_x[3] + TopMenuBar::kNameFrom, name_x2 = bar.segment_x[3] + TopMenuBar::kNameTo;
    constexpr int kSlack = 3;

    const Firm* first = city_view.current_firm();
    ASSERT_NE(first, nullptr);
    const std::string first_name = shown_firm_name(*first), bare = first->get_name();
    ASSERT_EQ(first_name, bare + " 1");
    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "top_bar_namesakes");
    EXPECT_NEAR(span(px, name_x1, name_x2, 3, 20), width_of(first_name), kSlack) << first_name;
    EXPECT_GT(width_of(first_name), width_of(bare) + kSlack);

    // Space: the next one, named in the bar and in the box under it.
    EXPECT_TRUE(interface_panels.city_key(' '));
    const Firm* second = city_view.current_firm();
    ASSERT_NE(second, first);
    const std::string second_name = shown_firm_name(*second);
    EXPECT_EQ(second_name, bare + " 2");
    draw_frames();
    px = read_back_buffer(W, H, "top_bar_space_notice");
    EXPECT_NEAR(span(px, name_x1, name_x2, 3, 20), width_of(second_name), kSlack) << second_name;
    const int box_top = TopMenuBar::kHeight + 6, text_top = box_top + HelpSystem::kInsetTop;
    const int box_width = HelpSystem::measure_box(font, second_name.c_str());
    const int box_x = (name_x1 + name_x2) / 2 - box_width / 2;
    EXPECT_NEAR(span(px, box_x, box_x + box_width - 1, text_top, text_top + font.font_height - 1),
                width_of(second_name), kSlack)
        << "the notice names " << second_name;
    const u32 fill = rgb(px[size_t(box_top + 1) * W + box_x + 1]);
    const int r = int((fill >> 16) & 0xFF), g = int((fill >> 8) & 0xFF), b = int(fill & 0xFF);
    EXPECT_TRUE(std::abs(r - g) < 24 && std::abs(g - b) < 24 && r > 50 && r < 200)
        << "a grey box: " << std::hex << fill;
    plat::advance_virtual_clock(TopMenuBar::kNoticeMs + 1);

    // The drop-down list: the other two, each with its number.
    top_menu_bar.restaurant_list_open = 1;
    top_menu_bar.restaurant_list_built = 0;
    draw_frames();
    px = read_back_buffer(W, H, "top_bar_namesakes_list");
    for (int row = 0; row < 2; ++row) {
        const int y = TopMenuBar::kHeight + TopMenuBar::kRowHeight * row;
        EXPECT_NEAR(span(px, name_x1, name_x2, y + 3, y + TopMenuBar::kRowHeight - 3), width_of(first_name), kSlack)
            << "row " << row << " names a numbered restaurant";
    }
    top_menu_bar.close_popups();

    // The restaurant list (F5) opens on the one on show, named with its
    // number; its list view cuts the long names, but each row keeps its
    // number whole at the row's end: a digit's full height of ink there,
    // not the low dots of a cut.
    EXPECT_TRUE(interface_panels.city_key(DIK_F5 << PanelHooks::kKeyScanShift));
    ASSERT_TRUE(restaurant_panel.visible);
    ASSERT_EQ(restaurant_panel.view_mode, RestaurantPanel::DETAIL_VIEW);
    draw_frames();
    px = read_back_buffer(W, H, "restaurant_detail_namesake");
    EXPECT_NEAR(span(px, 42, 174, 82, 94), width_of(second_name), kSlack) << second_name;
    restaurant_panel.view_mode = RestaurantPanel::LIST_VIEW;
    draw_frames();
    px = read_back_buffer(W, H, "restaurant_list_namesakes");
    const int digit = width_of("2");
    for (int row = 1; row <= 3; ++row) {
        const int y = RestaurantPanel::kListTop + RestaurantPanel::kRowHeight * row + 2;
        EXPECT_GT(span(px, RestaurantPanel::kNameCut - digit - 1, RestaurantPanel::kNameCut, y, y + 4), 0)
            << "row " << row << " ends in its number";
        EXPECT_GT(span(px, RestaurantPanel::kNameX, RestaurantPanel::kNameCut - digit - 3, y, y + 10), 40)
            << "row " << row << " begins with the name";
    }
    EXPECT_TRUE(interface_panels.city_key(DIK_F5 << PanelHooks::kKeyScanShift));
    plat::use_virtual_clock(was_virtual);
}

// The sandbox set-up's two pages over the title world: the column's boxes
// with their texts readable (dark on the light name fields, typed names in
// the middle of theirs, black on the light capital box), the chosen cuisine and the chef, animated, in the preview,
// and on page 2 the capital "500,000", the city list with Paris ticked and
// the theme's building in the preview.
TEST_F(PlayScreensGlTest, TheSandboxPagesShowTheirFormsReadably) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    sand_box_panel.show();
    ASSERT_TRUE(sand_box_panel.visible);

    auto count = [](const std::vector<u32>& px, int x1, int y1, int x2, int y2, auto&& test) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += test(rgb(px[size_t(y) * W + x]));
        return n;
    };
    // A typed name's letters stand in the middle of the name field (the
    // picture (8, 116)-(207, 135) inside its one-pixel frame), not at its top.
    auto expect_name_centred = [](const std::vector<u32>& px, const char* what) {
        int first = -1, last = -1;
        for (int y = 117; y <= 134; ++y)
            for (int x = 14; x <= 200; ++x)
                if (dark(rgb(px[size_t(y) * W + x]))) {
                    if (first < 0) first = y;
                    last = y;
                }
        ASSERT_GE(first, 0) << what;
        EXPECT_LE(std::abs((first - 117) - (134 - last)), 3) << what << ": rows " << first << " to " << last;
    };
    draw_frames();
    std::vector<u32> page1 = read_back_buffer(W, H, "sandbox_page_1");
    // The player's name dark on its light field (13, 118)-(203, 133), the
    // bars black above and below, the chosen cuisine's button lit.
    EXPECT_GT(count(page1, 14, 119, 120, 132, dark), 15) << "the player's name";
    const TextArea player = text_area(page1, 14, 117, 200, 135);
    EXPECT_GT(contrast(player.back, 0), 10.0) << "a light field: " << std::hex << player.back;
    EXPECT_GE(contrast(player.ink, player.back), 7.0) << std::hex << player.ink << " on " << player.back;
    expect_name_centred(page1, "the player's name");
    EXPECT_TRUE(dark(rgb(page1[size_t(10) * W + 500])));
    EXPECT_TRUE(dark(rgb(page1[size_t(H - 10) * W + 500])));
    const Button2D& french = sand_box_panel.cuisine_buttons[1];
    EXPECT_GT(count(page1, french.draw_rect[0] + 35, french.draw_rect[1] + 2, french.draw_rect[0] + 190,
                    french.draw_rect[1] + 27, bright),
              10)
        << "the chosen cuisine's label in white";

    // The chosen chef stands in the preview on the right: the sample
    // person's red body boxes.
    auto body_red = [](u32 c) { return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100; };
    EXPECT_GT(count(page1, 250, 61, W - 1, H - 31, body_red), 1000) << "the chef in the preview";
    // The chef plays its idle loop on the game clock: a later frame poses it further on.
    Actor* chef = sand_box_panel.preview_actor;
    ASSERT_NE(chef, nullptr);
    ASSERT_NE(chef->anim_index, 0);
    const u32 chef_time = chef->anim_time;
    sys.game_time_ms += kChefStepMs;
    draw_frames();
    EXPECT_NE(chef->anim_time, chef_time);

    sand_box_panel.go_to_page(2);
    draw_frames();
    std::vector<u32> page2 = read_back_buffer(W, H, "sandbox_page_2");
    // "500,000" in black on the light capital box, ending at x 122.
    EXPECT_GT(count(page2, 60, 273, 122, 285, dark), 15) << "the capital";
    EXPECT_TRUE(near(rgb(page2[size_t(280) * W + 124]), 0xE8E0C8)) << std::hex << rgb(page2[size_t(280) * W + 124]);
    // The first city box (8, 331): Paris ticked, its check mark green.
    int paris = 0;
    for (i32 i = 1; i <= sand_box_panel.city_buttons.count; ++i)
        if (sand_box_panel.city_ticked(i)) paris = i;
    ASSERT_GT(paris, 0);
    const int check_y = 331 + 21 * (paris - 1) + 2;
    EXPECT_TRUE(near(rgb(page2[size_t(check_y + 7) * W + 15]), 0x2E8B3E))
        << std::hex << rgb(page2[size_t(check_y + 7) * W + 15]);
    // The company name and the chosen name, both dark on their light fields.
    EXPECT_GT(count(page2, 14, 119, 200, 132, dark), 15) << "the company name";
    EXPECT_GT(count(page2, 20, 142, 196, 156, dark), 15) << "the chosen restaurant name";
    for (const TextArea& text : {text_area(page2, 14, 117, 200, 135), text_area(page2, 26, 142, 190, 156)}) {
        EXPECT_GT(text.inked, 15);
        EXPECT_GT(contrast(text.back, 0), 10.0) << "a light field: " << std::hex << text.back;
        EXPECT_GE(contrast(text.ink, text.back), 7.0) << std::hex << text.ink << " on " << text.back;
    }
    expect_name_centred(page2, "the company name");
    // The French theme's building in place of the chef: terracotta storeys
    // under a pale roof, the red awning on the ground storey's front.
    auto terracotta = [](u32 c) {
        const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        return r > 120 && r - g > 40 && g - b > 10 && g > 60;
    };
    auto roof = [](u32 c) { return ((c >> 16) & 0xFF) > 170 && ((c >> 8) & 0xFF) > 170 && (c & 0xFF) > 170; };
    EXPECT_GT(count(page2, 250, 61, W - 1, H - 31, terracotta), 20000) << "the storeys";
    EXPECT_GT(count(page2, 250, 61, W - 1, H - 31, roof), 20000) << "the roof";
    EXPECT_GT(count(page2, 250, 61, W - 1, H - 31, body_red), 1000) << "the awning";
    sand_box_panel.hide();
}

}  // namespace

namespace {

// Campaign 1 shows the street storey of the player's Le Petit Four cut open:
// looking down into it, its floor shows its texture, the walls stand round
// it with their caps and window openings, the stairs stand at the back and
// the lobby door's cells leave a gap in the front wall.
TEST_F(PlayScreensGlTest, TheBistrosStreetStoreyIsShownCutOpen) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kParisScenarioTitle));
    Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->id, u16(bistro->get_floor_id(bistro->get_main_floor_index())));
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
    // Straight down on the middle of the storey.
    const D3DVECTOR local{8.0f * float(floor->width), 8.0f * float(floor->height), 0};
    D3DVECTOR centre;
    D3DXVec3TransformCoord(&centre, &local, &floor->transform);
    CameraParams camera = city_view.view->camera;
    camera.target = centre;
    camera.pitch = 1.45f;
    // Far enough that the whole storey fills the picture: 700 units for a
    // storey of 16 cells.
    camera.distance = 700.0f / 16.0f * float(floor->width);
    city_view.view->set_camera(&camera);
    // A noon picture: the campaign opens at 8:00, while dawn still dims the
    // outer walls the window checks look for.
    for (int pass = 0; pass < 2; ++pass) {
        light_sys.last_update = -1.0f;
        light_sys.update(12.0f * 60.0f);
    }
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "bistro_floor");
    ASSERT_NE(floor->floor_group, nullptr);
    ASSERT_NE(floor->floor_group->mesh, nullptr);
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    auto lum = [](u32 c) { return ground_probes::red(c) + ground_probes::green(c) + ground_probes::blue(c); };
    // The middle of the storey: the marble checker, grey squares of two
    // shades, and no grass or wall through it.
    int lowest = 1000, highest = 0, coloured = 0;
    for (int y = 340; y < 460; ++y)
        for (int x = 452; x < 572; ++x) {
            const u32 c = at(x, y);
            const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 16;
            lowest = std::min(lowest, lum(c));
            highest = std::max(highest, lum(c));
        }
    EXPECT_EQ(coloured, 0) << "only the grey marble in the middle";
    EXPECT_GT(lowest, 60) << "the floor is lit";
    EXPECT_GE(highest - lowest, 18) << "its checker shows";
    // The back walls stand round it in their cream plaster, warmer than the
    // floor and paler than the storey's orange outer walls.
    int plaster = 0;
    for (int y = 30; y < 384; ++y)
        for (int x = 0; x < W; ++x) {
            const u32 c = at(x, y);
            const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
            plaster += r >= g && g >= b && r - b >= 15 && r - b <= 60;
        }
    EXPECT_GT(plaster, 2000) << "the plaster walls";
    // The windows in the back wall, under the exterior's windows there,
    // leave openings between their sill and their top, through which the
    // storey's orange outer wall shows.
    int openings = 0;
    for (i32 i = floor->all_items.count; i >= 1; --i) {
        const Item* item = floor->get_item(i);
        const ItemInfo* info = item ? item->get_info() : nullptr;
        if (!info || item->placement_code() != 'W' || info->top_height <= info->mount_height ||
            item->y1 != floor->height - 2)
            continue;
        const D3DVECTOR middle_local{8.0f * float(item->x1 + item->x2 + 1), 16.0f * float(item->y1) + 8.0f,
                                     float(info->mount_height + info->top_height) / 2};
        D3DVECTOR middle;
        D3DXVec3TransformCoord(&middle, &middle_local, &floor->transform);
        i32 sx = 0, sy = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&middle, &sx, &sy, &depth));
        int outer = 0;
        for (int y = std::max(0, sy - 8); y < std::min(H, sy + 9); ++y)
            for (int x = std::max(0, sx - 10); x < std::min(W, sx + 10); ++x) {
                const u32 c = at(x, y);
                outer += ground_probes::red(c) > 180 && ground_probes::green(c) < 170 && ground_probes::blue(c) < 130;
            }
        EXPECT_GT(outer, 10) << "a window opening at cell " << item->x1 << " (" << sx << ", " << sy << ")";
        ++openings;
    }
    EXPECT_GE(openings, 2) << "windows in the back wall";
}

}  // namespace

namespace {

// A free game in Rome opens the player's Italian restaurant furnished from
// its layout file, its street storey cut open: looking straight down, the
// dining room at the front shows its oak boards, the kitchen behind it its
// pale tiles, and the stage stands on the oak where the layout put it.
void PlayScreensGlTest::look_into_rome_restaurant(Floor** shown) {
    set_up_rome_sandbox();
    std::strcpy(sand_box_panel.company_name, "Roma Foods");
    ASSERT_TRUE(sand_box_panel.start_game());
    Firm* own = city_view.current_firm();
    ASSERT_NE(own, nullptr);
    city_view.show_firm_floor(own->id, own->get_main_floor_index());
    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->rooms.count, 2);

    const D3DVECTOR local{8.0f * float(floor->width), 8.0f * float(floor->height), 0};
    D3DVECTOR centre;
    D3DXVec3TransformCoord(&centre, &local, &floor->transform);
    CameraParams camera = city_view.view->camera;
    camera.target = centre;
    camera.pitch = 1.5f;
    camera.distance = 700.0f / 16.0f * float(floor->width);
    city_view.view->set_camera(&camera);
    *shown = floor;
}

void PlayScreensGlTest::expect_rome_restaurant_floors(const char* picture) {
    Floor* floor = nullptr;
    ASSERT_NO_FATAL_FAILURE(look_into_rome_restaurant(&floor));
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, picture);
    // The pixel under the middle of a cell of the storey.
    auto cell = [&](i32 cx, i32 cy) -> u32 {
        const D3DVECTOR at{16.0f * float(cx) + 8.0f, 16.0f * float(cy) + 8.0f, 0};
        D3DVECTOR world;
        D3DXVec3TransformCoord(&world, &at, &floor->transform);
        i32 x = 0, y = 0;
        float depth = 0;
        if (!city_view.view->project_point(&world, &x, &y, &depth) || x < 0 || x >= W || y < 0 || y >= H)
            return 0xFF000000u;
        return rgb(px[size_t(y) * W + x]);
    };
    auto oak = [](u32 c) {
        const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
        return r > g && g > b && r - b > 50 && r < 200;
    };
    // The kitchen's tiles: grey, and brighter than the oak.
    auto tile = [](u32 c) {
        const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
        return std::min({r, g, b}) > 110 && std::max({r, g, b}) - std::min({r, g, b}) < 20;
    };
    // Open floor of each room, clear of the furniture.
    i32 oak_cells = 0, tile_cells = 0, probes = 0;
    for (i32 y = 22; y <= 26; ++y)
        for (i32 x = 6; x <= 12; ++x, ++probes) oak_cells += oak(cell(x, y));
    EXPECT_GT(oak_cells, probes * 3 / 4) << "the dining room's oak";
    probes = 0;
    for (i32 y = 38; y <= 42; ++y)
        for (i32 x = 12; x <= 18; ++x, ++probes) tile_cells += tile(cell(x, y));
    EXPECT_GT(tile_cells, probes * 3 / 4) << "the kitchen's tiles";
    // The stage (26..28, 20..21) stands where the layout put it, in its
    // model's colours: the wine-red carpet of its top over the oak that
    // shows just in front of it.
    auto wine = [](u32 c) {
        const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
        return r > g + 60 && r > b + 60 && b >= g;
    };
    for (i32 x = 26; x <= 28; ++x) {
        const u32 stage = cell(x, 21), before = cell(x, 25);
        EXPECT_TRUE(wine(stage)) << "the stage at x " << x << ": " << std::hex << stage;
        EXPECT_TRUE(oak(before)) << "the oak in front of the stage at x " << x;
    }
}

TEST_F(PlayScreensGlTest, ASandboxGameInRomeOpensOnAFurnishedRestaurant) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    expect_rome_restaurant_floors("sandbox_rome_floor");
}

// The video options' Medium preset chosen at the title (interior shadows
// and texture quality Low, reflections on) and taken with OK, before any
// restaurant exists: the sandbox's floors are built reflective and still
// show their oak and tiles, not black.
TEST_F(PlayScreensGlTest, TheMediumVideoPresetTakenAtTheTitleKeepsTheRestaurantFloors) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    game_option_ex.open(GameOptionEX::TITLE_MODE);
    game_option_ex.select_tab(GameOptionEX::VIDEO_TAB);
    GameOptionEX::VideoTab& video = *game_option_ex.video();
    video.set_detail_level(kMediumDetail);
    ASSERT_EQ(video.boxes[GameOptionEX::VideoTab::INTERIOR_OPTION].selected, 1) << "interior shadows Low";
    ASSERT_TRUE(video.switch_on(GameOptionEX::VideoTab::INTERIOR_SWITCH)) << "reflections on";
    video.apply(true);
    game_option_ex.close();
    draw_frames();
    expect_rome_restaurant_floors("sandbox_rome_floor_medium_preset");
}

// The same game on the capability set with pixel shaders 2.0, the sample
// set's shader programs written beside its data.
class PlayScreensShaderGlTest : public PlayScreensGlTest {
protected:
    void prepare_files() override {
        PlayScreensGlTest::prepare_files();
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }
};

// On the shader device the Medium preset turns the shader effects on, and
// with them the shadow receivers and cube maps of the restaurant's floor
// materials. The walls' caps are texture-less lids of a grey-brown (red
// 0x77, green 0x66, blue 0x55) whose baked light sets their shade: seen from
// above, every wall cell shows a neutral to warm colour about as bright as
// that brown, as the device without shaders draws it, not the black of a
// pixel shader that reads a texture the caps do not have.
TEST_F(PlayScreensShaderGlTest, TheWallCapsKeepTheirColourUnderTheMediumPreset) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    game_option_ex.open(GameOptionEX::TITLE_MODE);
    game_option_ex.select_tab(GameOptionEX::VIDEO_TAB);
    game_option_ex.video()->set_detail_level(kMediumDetail);
    game_option_ex.video()->apply(true);
    game_option_ex.close();
    ASSERT_NE(sys3d.shader_effects, 0) << "effects on with pixel shaders";
    Floor* floor = nullptr;
    ASSERT_NO_FATAL_FAILURE(look_into_rome_restaurant(&floor));
    city_view.wall_display = 2;
    city_view.refresh_city(CityView::kRefreshFloorMeshes);
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "sandbox_rome_wall_caps_shaders");
    // The pixel over the middle of a cell at the caps' height.
    auto cap_pixel = [&](i32 cx, i32 cy, u32* c) {
        const D3DVECTOR at{16.0f * float(cx) + 8.0f, 16.0f * float(cy) + 8.0f, Floor::kStoreyHeight};
        D3DVECTOR world;
        D3DXVec3TransformCoord(&world, &at, &floor->transform);
        i32 x = 0, y = 0;
        float depth = 0;
        if (!city_view.view->project_point(&world, &x, &y, &depth) || x < 0 || x >= W || y < 0 || y >= H) return false;
        *c = rgb(px[size_t(y) * W + x]);
        return true;
    };
    auto luma = [](int r, int g, int b) { return (299 * r + 587 * g + 114 * b) / 1000; };
    const int cap_luma = luma(0x77, 0x66, 0x55);
    i32 caps = 0, shown = 0;
    for (i32 y = 0; y < floor->height; ++y)
        for (i32 x = 0; x < floor->width; ++x) {
            const u8 type = floor->cell(x, y)->type;
            const bool capped =
                (type >= Floor::WALL_CAN_SHARE && type <= Floor::DOOR_FRAME) || type == Floor::UNIT_ON_FRAME;
            u32 c = 0;
            if (!capped || !cap_pixel(x, y, &c)) continue;
            ++caps;
            const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
            const bool ok = r >= b && std::abs(luma(r, g, b) - cap_luma) <= 24;
            shown += ok;
            if (!ok && caps - shown <= 3) ADD_FAILURE() << "the cap over " << x << "," << y << ": " << std::hex << c;
        }
    ASSERT_GT(caps, 20) << "the walls' cells in the picture";
    EXPECT_EQ(shown, caps) << shown << " of " << caps << " caps in their colour";
}

// A sandbox game in Rome opens with its restaurant whole on the screen:
// every corner of the building, at the ground and at its roof, lies below
// the top bar and above the control bar, and the middle of the picture is
// the restaurant, not the gravel round it.
TEST_F(PlayScreensGlTest, ASandboxGameInRomeOpensWithItsRestaurantAboveTheControlBar) {
    ASSERT_NO_FATAL_FAILURE(start_world(false));
    set_up_rome_sandbox();
    ASSERT_TRUE(sand_box_panel.start_game());
    Firm* own = city_view.current_firm();
    ASSERT_NE(own, nullptr);
    // The camera placed by the start stays where it is: nothing moves it.
    ASSERT_FALSE(city_view.cam_man->moving());
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "sandbox_rome_opening");
    const float half_w = own->footprint_width() * 128.0f, half_h = own->footprint_height() * 128.0f;
    const float yaw = own->get_angle_x(), cs = std::cos(yaw), sn = std::sin(yaw);
    const float roof = own->storeys * Floor::kStoreyHeight;
    for (float z : {0.0f, roof})
        for (float ex : {-half_w, half_w})
            for (float ey : {-half_h, half_h}) {
                const D3DVECTOR corner{own->position.x + ex * cs - ey * sn, own->position.y + ex * sn + ey * cs,
                                       own->position.z + z};
                i32 x = 0, y = 0;
                float depth = 0;
                ASSERT_TRUE(city_view.view->project_point(&corner, &x, &y, &depth));
                EXPECT_GE(x, 0) << ex << "," << ey << "," << z;
                EXPECT_LT(x, W) << ex << "," << ey << "," << z;
                EXPECT_GE(y, TopMenuBar::kHeight) << ex << "," << ey << "," << z;
                EXPECT_LT(y, H - ControlBar::kHeight) << "above the control bar: " << ex << "," << ey << "," << z;
            }
    // The building's middle at the ground is the restaurant: the picture
    // there is not the gravel seen a little beyond its walls.
    i32 mx = 0, my = 0, gx = 0, gy = 0;
    float depth = 0;
    const D3DVECTOR middle{own->position.x, own->position.y, own->position.z};
    const D3DVECTOR beyond{own->position.x + (half_w + 200.0f) * cs, own->position.y + (half_w + 200.0f) * sn,
                           own->position.z};
    ASSERT_TRUE(city_view.view->project_point(&middle, &mx, &my, &depth));
    ASSERT_TRUE(city_view.view->project_point(&beyond, &gx, &gy, &depth));
    ASSERT_TRUE(gx >= 0 && gx < W && gy >= 0 && gy < H);
    const u32 inside = rgb(px[size_t(my) * W + mx]), outside = rgb(px[size_t(gy) * W + gx]);
    EXPECT_FALSE(near(inside, outside)) << std::hex << inside << " " << outside;
}

// After a load the top bar is drawn with the loaded game's figures: the
// cash the game was saved with, in white in its box, and the city's name.
TEST_F(PlayScreensGlTest, ALoadedGameDrawsItsTopBarCash) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    const std::string home = tmp.path() + "/home/";
    plat::create_folder(home.c_str());
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s", home.c_str());
    game_file_array.init();
    GroupBase* player = group_array.player();
    ASSERT_NE(player, nullptr);
    player->cash = 888888.0f;
    draw_frames();
    ASSERT_TRUE(save_game_to(save_entry_named("SAVE\\KQ0000.SAV"), "Before lunch", city_view.view))
        << game_file_array.last_error;
    game_file_array.scan(".\\", true);
    player->cash = 1.0f;
    ASSERT_TRUE(load_saved_game(game_file_array.find("SAVE\\KQ0000.SAV"))) << game_file_array.last_error;
    ASSERT_EQ(top_menu_bar.shown, 1);
    EXPECT_STREQ(TopMenuBar::cash_text(), "888,888");
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "top_bar_after_load");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    auto white_in = [&](int x1, int x2) {
        int n = 0;
        for (int y = 3; y <= 20; ++y)
            for (int x = x1; x <= x2; ++x) n += bright(at(x, y));
        return n;
    };
    const TopMenuBar& bar = top_menu_bar;
    EXPECT_GT(white_in(bar.segment_x[0] + 52, bar.segment_x[0] + 131), 30) << "the cash in white";
    EXPECT_GT(white_in(bar.segment_x[4] + 17, bar.segment_x[4] + 134), 20) << "the city's name";
    EXPECT_TRUE(dark(at(bar.segment_x[0] + 53, 4))) << "on the bar's dark box";
    game_file_array.clear();
    user_folder_path[0] = 0;
}

// The system menu over campaign 2 with one save, "Before lunch": on the load
// page with the save chosen, its thumbnail shows the picture the save
// wrote, the swatch the company's colour, the description and the file name
// in black, and the chosen row's label in black on its gold box. On the save
// page the unchosen save's row reads white on its dark box, and the
// description box lies over the page with the old description in it.
TEST_F(PlayScreensGlTest, TheSystemMenusPagesShowASavedGame) {
    ASSERT_NO_FATAL_FAILURE(start_world(true));
    const std::string home = tmp.path() + "/home/";
    plat::create_folder(home.c_str());
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s", home.c_str());
    // As the shell does at start: the thumbnails are textures found by name.
    texture_directory.add_folder((std::string(user_folder_path) + "SAVE\\").c_str(), true, nullptr, true);
    game_file_array.init();
    draw_frames();
    SystemMenuPanel& menu = game_option_menu;
    {
        // With no save yet the load page says so, dark on its parchment, where the first row would be.
        menu.select_page(SystemMenuPanel::LOAD_PAGE);
        menu.show();
        draw_frames();
        const std::vector<u32> empty = read_back_buffer(W, H, "system_menu_load_empty");
        int ink = 0;
        for (int y = menu.y1 + 40; y <= menu.y1 + 63; ++y)
            for (int x = menu.x1 + 200; x <= menu.x1 + 487; ++x) ink += dark(rgb(empty[size_t(y) * W + x]));
        EXPECT_GT(ink, 40) << "the line saying there is no saved game";
        menu.close();
    }
    ASSERT_TRUE(save_game_to(save_entry_named("SAVE\\KQ0000.SAV"), "Before lunch", city_view.view))
        << game_file_array.last_error;
    game_file_array.scan(".\\", true);
    const GameFile* entry = game_file_array.find("SAVE\\KQ0000.SAV");
    ASSERT_NE(entry, nullptr);
    const std::string bmp = TempDir::read(home + "SAVE/KQ0000.BMP");
    ASSERT_EQ(bmp.size(), 54u + 128u * 128u * 3u);

    menu.select_page(SystemMenuPanel::LOAD_PAGE);
    menu.show();
    menu.refresh_file_list(entry->index);
    ASSERT_EQ(menu.selected_row, 1);
    ASSERT_NE(menu.thumbnail_texture, nullptr);
    draw_frames();
    std::vector<u32> px = read_back_buffer(W, H, "system_menu_load");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    auto count = [&](int x1, int y1, int x2, int y2, auto&& test) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += test(at(x, y));
        return n;
    };
    const int x = menu.x1, y = menu.y1;
    EXPECT_EQ(x, SystemMenuPanel::kCornerX);
    // The thumbnail: the saved picture's pixels (bottom-up BGR rows) at
    // (x + 30, y + 100), checked on a grid.
    int same = 0, probes = 0;
    std::map<u32, int> saved_colours;
    for (int ty = 4; ty < 96; ty += 11)
        for (int tx = 4; tx < 128; tx += 13) {
            const size_t at_file = 54 + size_t(127 - ty) * 384 + size_t(tx) * 3;
            const u32 saved = u32(u8(bmp[at_file + 2])) << 16 | u32(u8(bmp[at_file + 1])) << 8 | u8(bmp[at_file]);
            ++saved_colours[saved];
            const u32 shown = at(x + 30 + tx, y + 100 + ty);
            bool close = true;
            for (int shift : {0, 8, 16})
                close = close && std::abs(int(saved >> shift & 0xFF) - int(shown >> shift & 0xFF)) <= 16;
            same += close;
            ++probes;
        }
    EXPECT_GE(same * 10, probes * 9) << same << " of " << probes << " thumbnail pixels";
    // The saved picture is the city, not a flat fill that anything would match.
    EXPECT_GT(saved_colours.size(), 5u);
    const GroupBase* player = group_array.get(1);
    const u32 company = u32(player->colour[0]) << 16 | u32(player->colour[1]) << 8 | player->colour[2];
    EXPECT_TRUE(near(at(x + 23, y + 220), company)) << std::hex << at(x + 23, y + 220);
    EXPECT_TRUE(bright(at(x + 26, y + 96))) << "the thumbnail's white frame";
    EXPECT_GT(count(x + 16, y + 40, x + 184, y + 60, dark), 30) << "the description";
    EXPECT_GT(count(x + 36, y + 294, x + 188, y + 310, dark), 20) << "the file name";
    EXPECT_GT(count(x + 36, y + 270, x + 188, y + 286, dark), 20) << "the game date";
    const Button2D& chosen = *menu.row(1)->button;
    EXPECT_TRUE(near(at(chosen.draw_rect[0] + 5, chosen.draw_rect[1] + 12), 0xD9A441));
    EXPECT_GT(count(chosen.draw_rect[0] + 30, chosen.draw_rect[1] + 3, chosen.draw_rect[2] - 4, chosen.draw_rect[3] - 3,
                    dark),
              30)
        << "the chosen row's label in black on gold";

    menu.close();
    menu.select_page(SystemMenuPanel::SAVE_PAGE);
    menu.show();
    ASSERT_EQ(menu.row_count(), 2);
    const Button2D& saved_row = *menu.row(2)->button;
    menu.name_box.set_prompt(t_gameop_gmoptiin_30());
    menu.name_box.set_field_text(entry->description);
    menu.name_box.field.caret = menu.name_box.field.anchor = u16(menu.name_box.field.length());
    {
        // The box opens with the keyboard's focus in its field, the caret
        // showing at once after the description, whatever the phase of the
        // caret's blink that other boxes left (here its hidden half).
        plat::use_virtual_clock(true);
        plat::set_virtual_time(20000);
        text_box_blink_start = 20000 - 100;
        menu.name_box.show();
        ASSERT_EQ(text_box_focus, &menu.name_box.field);
        game_hooks.draw_view(GAME_MODE_CITY);
        const std::vector<u32> shown = read_back_buffer(W, H, "system_menu_save_caret");
        TextBox2D& field = menu.name_box.field;
        const i32 caret_x = field.char_x(field.caret);
        int ink = 0;
        for (int y = field.top; y < field.top + field.font->font_height; ++y)
            ink += dark(rgb(shown[size_t(y) * W + size_t(caret_x)]));
        EXPECT_GE(ink, field.font->font_height - 2) << "the caret at x " << caret_x;
        plat::use_virtual_clock(false);
    }
    draw_frames();
    px = read_back_buffer(W, H, "system_menu_save");
    EXPECT_TRUE(near(at(saved_row.draw_rect[0] + 5, saved_row.draw_rect[1] + 12), 0x3B4F6B));
    EXPECT_GT(count(saved_row.draw_rect[0] + 30, saved_row.draw_rect[1] + 3, saved_row.draw_rect[2] - 4,
                    saved_row.draw_rect[3] - 3, bright),
              30)
        << "the save's label in white on its dark row";
    const InputBox& box = menu.name_box;
    EXPECT_GT(count(box.left + 10, box.top + 10, box.right - 10, box.bottom - 40, dark), 60)
        << "the question and the old description in the box";

    // The pointer resting on OK with the full help on: the box it opened
    // stays as it was, no help box over it; once the box is gone, OK's help
    // shows by the pointer.
    game_config.context_help = 2;
    help_system.load("HELP.RES");
    ASSERT_TRUE(help_system.loaded);
    plat::use_virtual_clock(true);
    u32 now = 1000;
    auto rest_at = [&](i32 mx, i32 my, const char* name) {
        input_device.x = mx;
        input_device.y = my;
        for (u32 step : {0u, 1000u}) {
            plat::set_virtual_time(now += step);
            draw_frames();
        }
        return read_back_buffer(W, H, name);
    };
    const std::vector<u32> box_alone = rest_at(W - 4, H / 2, "system_menu_save_box");
    const i32 ok_x = menu.ok_button.draw_rect[0] + 8, ok_y = menu.ok_button.draw_rect[1] + 8;
    const std::vector<u32> box_rested = rest_at(ok_x, ok_y, "system_menu_save_box_ok_rested");
    auto changed = [](const std::vector<u32>& a, const std::vector<u32>& b, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += !near(rgb(a[size_t(y) * W + x]), rgb(b[size_t(y) * W + x]));
        return n;
    };
    EXPECT_EQ(changed(box_alone, box_rested, box.left, box.top, box.right, box.bottom), 0)
        << "no help box over the description box";
    menu.name_box.hide();
    const std::vector<u32> ok_help = rest_at(ok_x, ok_y, "system_menu_save_ok_help");
    // Right of OK, below the pointer: the help box's fill.
    EXPECT_GT(changed(box_rested, ok_help, ok_x + 40, ok_y + 5, ok_x + 80, ok_y + 60), 400)
        << "OK's help by the pointer";
    plat::use_virtual_clock(false);
    help_system.release();
    menu.close();
    game_file_array.clear();
    user_folder_path[0] = 0;
}

}  // namespace

namespace {

// Furnishing the Rome restaurant from the city view, looked at from above:
// a dining chair placed on the open oak shows its footprint green and the
// status line the good rating; in the kitchen the footprint is red with
// the bad rating; a press held over 200 ms shows the rotation arrow over the
// chair; and a room dragged out behind the kitchen is drawn in the colour
// of its verdict.
class FurnishGlTest : public PlayScreensGlTest {
protected:
    void open_rome() {
        ASSERT_NO_FATAL_FAILURE(start_world(false));
        sand_box_panel.show();
        sand_box_panel.cuisine = 3;
        sand_box_panel.go_to_page(2);
        for (i32 i = 1; i <= sand_box_panel.city_buttons.count; ++i) {
            SandBoxRow* row = sand_box_panel.row(sand_box_panel.city_buttons, i);
            row->button->down = u8(std::strcmp(city_res.get(row->value)->name, "Rome") == 0);
        }
        std::strcpy(sand_box_panel.company_name, "Roma Foods");
        ASSERT_TRUE(sand_box_panel.start_game());
        Firm* own = city_view.current_firm();
        ASSERT_NE(own, nullptr);
        city_view.show_firm_floor(own->id, own->get_main_floor_index());
        floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        CameraParams camera = city_view.view->camera;
        camera.target = floor_point(24.0f * 16.0f, 24.0f * 16.0f, 0);
        camera.pitch = 1.5f;
        camera.distance = 700.0f / 16.0f * float(floor->width);
        city_view.view->set_camera(&camera);
        draw_frames();
    }
    D3DVECTOR floor_point(float x, float y, float z) const {
        const D3DVECTOR local{x, y, z};
        D3DVECTOR out;
        D3DXVec3TransformCoord(&out, &local, &floor->transform);
        return out;
    }
    // The screen point of a floor point; false off screen.
    static bool screen_of(const D3DVECTOR& p, i32* x, i32* y) {
        float depth = 0;
        return city_view.view->project_point(&p, x, y, &depth) && *x >= 0 && *x < W && *y >= 0 && *y < H;
    }
    void mouse_over_cell(i32 cx, i32 cy) {
        ASSERT_TRUE(screen_of(floor_point(16.0f * float(cx) + 8.0f, 16.0f * float(cy) + 8.0f, 0), &input_device.x,
                              &input_device.y));
    }
    // Frames as the main loop runs them with the mode handler first; the
    // last one read back under the name.
    std::vector<u32> frames(const char* name) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            input_device.event_type = -1;
            input_device.event_is_mouse = 1;
            city_view.update_placement_cursor();
            city_view.dispatch_mode();
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        return read_back_buffer(W, H, name);
    }
    // Pixels of the status line's rating picture that are mostly red and
    // mostly green.
    static void rating_colours(const std::vector<u32>& px, int* red, int* green) {
        *red = *green = 0;
        for (int y = 24; y < 48; ++y)
            for (int x = 0; x < 24; ++x) {
                const u32 c = rgb(px[size_t(y) * W + x]);
                const int r = ground_probes::red(c), g = ground_probes::green(c), b = ground_probes::blue(c);
                *red += r > 150 && g < 100 && b < 100;
                *green += g > 150 && r < 100 && b < 100;
            }
    }
    // The colour just behind a chair's back on its cell: clear of the
    // chair, which stands 8 units towards its facing (-y).
    u32 behind_chair(const std::vector<u32>& px, i32 cx, i32 cy) const {
        i32 x = 0, y = 0;
        if (!screen_of(floor_point(16.0f * float(cx) + 8.0f, 16.0f * float(cy) + 13.0f, 0), &x, &y)) return 0;
        return rgb(px[size_t(y) * W + x]);
    }

    Floor* floor = nullptr;
};

TEST_F(FurnishGlTest, AChairsFootprintIsGreenOnTheOakAndRedInTheKitchenWithItsRating) {
    ASSERT_NO_FATAL_FAILURE(open_rome());
    const std::vector<u32> before = frames("furnish_plain_floor");
    city_view.held_item = item_res.find_info_by_name("DiningChair");
    ASSERT_NE(city_view.held_item, 0);
    city_view.set_mode(CITY_MODE_ADD_ITEM);
    ASSERT_NE(city_view.preview_actor, nullptr);
    ASSERT_NO_FATAL_FAILURE(mouse_over_cell(10, 24));
    const std::vector<u32> valid = frames("furnish_footprint_green");
    const u32 oak = behind_chair(before, 10, 24), green = behind_chair(valid, 10, 24);
    EXPECT_GT(ground_probes::green(green), ground_probes::red(green)) << std::hex << oak << " -> " << green;
    // The chair's front place (where a guest sits down over the seat) covers
    // its own cell, so the use spot's colour blends into the footprint's.
    EXPECT_GT(ground_probes::green(green), ground_probes::green(oak));
    int red_px = 0, green_px = 0;
    rating_colours(valid, &red_px, &green_px);
    EXPECT_GT(green_px, 20) << "the good rating beside the line";
    EXPECT_EQ(red_px, 0);

    // In the kitchen a dining chair is refused.
    ASSERT_NO_FATAL_FAILURE(mouse_over_cell(12, 40));
    const std::vector<u32> refused = frames("furnish_footprint_red");
    const u32 red = behind_chair(refused, 12, 40);
    EXPECT_GT(ground_probes::red(red), ground_probes::green(red) + 40) << std::hex << red;
    rating_colours(refused, &red_px, &green_px);
    EXPECT_GT(red_px, 20) << "the bad rating beside the line";
    EXPECT_EQ(green_px, 0);

    // Held over 200 ms, the press turns the chair and the arrow floats over it.
    ASSERT_NO_FATAL_FAILURE(mouse_over_cell(10, 24));
    input_device.left_held = 1;
    input_device.left_button = InputButton{input_device.x - 30, input_device.y, 0, 0, 1, misc.get_time_ms() - 1000, 0};
    const std::vector<u32> turning = frames("furnish_rotation_arrow");
    input_device.left_held = 0;
    ASSERT_NE(city_view.arrow_actor, nullptr) << "the arrow model is in the sample data";
    i32 ax = 0, ay = 0;
    ASSERT_TRUE(screen_of(city_view.arrow_actor->get_position(), &ax, &ay));
    int arrow = 0;
    for (int y = std::max(0, ay - 30); y < std::min(H, ay + 30); ++y)
        for (int x = std::max(0, ax - 30); x < std::min(W, ax + 30); ++x) {
            const u32 c = rgb(turning[size_t(y) * W + x]);
            arrow += ground_probes::red(c) > 200 && ground_probes::green(c) > 170 && ground_probes::blue(c) < 90;
        }
    EXPECT_GT(arrow, 10) << "the arrow's yellow at " << ax << "," << ay;
    city_view.set_mode(CITY_MODE_INSPECT);
    EXPECT_EQ(city_view.arrow_actor, nullptr);
}

TEST_F(FurnishGlTest, ARoomBeingDraggedShowsItsVerdictsColour) {
    ASSERT_NO_FATAL_FAILURE(open_rome());
    const std::vector<u32> before = frames("furnish_room_before");
    city_view.new_room_type = 2;  // the men's restroom
    city_view.set_mode(CITY_MODE_ADD_ROOM);
    ASSERT_NO_FATAL_FAILURE(mouse_over_cell(26, 32));
    input_device.left_held = 1;
    input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
    city_view.dispatch_mode();
    ASSERT_NO_FATAL_FAILURE(mouse_over_cell(38, 42));
    const std::vector<u32> dragged = frames("furnish_room_drag");
    input_device.left_held = 0;
    i32 x = 0, y = 0;
    ASSERT_TRUE(screen_of(floor_point(32.0f * 16.0f, 37.0f * 16.0f, 0), &x, &y));
    const u32 was = rgb(before[size_t(y) * W + x]), now = rgb(dragged[size_t(y) * W + x]);
    if (city_view.new_room_valid)
        EXPECT_GT(ground_probes::green(now), ground_probes::green(was) + 40) << std::hex << was << " -> " << now;
    else
        EXPECT_GT(ground_probes::red(now), ground_probes::red(was) + 40) << std::hex << was << " -> " << now;
    city_view.set_mode(CITY_MODE_INSPECT);
}

// The tutorial's bistro entered as lesson 1 has the player enter it (its
// walls low, a double click from the street: the street storey shown and the
// camera brought to it at a firm's distance) shows a room, not bare floor:
// the floor's own colour, read at an open cell of the dining room, covers
// under half of the scene, and a dining table stands in view, drawn apart
// from the floor round it. The bistro stood empty before, and the camera at
// that distance showed one floor colour over most of the screen.
TEST_F(PlayScreensGlTest, TheTutorialsBistroOpensOnAFurnishedRoom) {
    ASSERT_NO_FATAL_FAILURE(start_world(true, 1, kTutorialScenarioTitle));
    Firm* bistro = find_firm_by_name("Treize \xe0 table");
    ASSERT_NE(bistro, nullptr);
    city_view.wall_display = 2;
    city_view.show_firm_floor(bistro->id, bistro->get_main_floor_index());
    city_view.focus_on_occupier(bistro, false, true);
    if (city_view.cam_man->moving()) {
        CameraParams to = city_view.cam_man->to;
        city_view.apply_camera(&to, true);
    }
    draw_frames();
    const std::vector<u32> px = read_back_buffer(W, H, "tutorial_bistro_inside");
    const Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    // A cell's middle on the screen; false when it falls outside the scene
    // between the two bars.
    constexpr int kTop = 30, kBottom = H - 50;
    auto on_screen = [&](float cx, float cy, int* sx, int* sy) {
        const D3DVECTOR local{cx * 16.0f, cy * 16.0f, 0.0f};
        D3DVECTOR world;
        D3DXVec3TransformCoord(&world, &local, &floor->transform);
        float depth = 0;
        return city_view.view->project_point(&world, sx, sy, &depth) && *sx >= 8 && *sx < W - 8 && *sy >= kTop + 8 &&
               *sy < kBottom - 8;
    };
    auto distance = [](u32 a, u32 b) {
        return std::abs(ground_probes::red(a) - ground_probes::red(b)) +
               std::abs(ground_probes::green(a) - ground_probes::green(b)) +
               std::abs(ground_probes::blue(a) - ground_probes::blue(b));
    };
    // An open cell of the dining room, away from its tables and lamp.
    int fx = 0, fy = 0;
    ASSERT_TRUE(on_screen(28.5f, 22.5f, &fx, &fy)) << "the dining room's floor is in view";
    const u32 floor_colour = rgb(px[size_t(fy) * W + size_t(fx)]);
    int like_floor = 0, scene = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = 0; x < W; ++x, ++scene)
            like_floor += distance(rgb(px[size_t(y) * W + size_t(x)]), floor_colour) < 40;
    EXPECT_LT(like_floor, scene / 2) << "of the scene's pixels have the floor's colour " << std::hex << floor_colour;
    int tables_seen = 0;
    for (i32 i = 1; i <= floor->all_items.count; ++i) {
        const Item* item = floor->get_item(i);
        int sx = 0, sy = 0;
        if (!item || item->type != ITEM_TYPE_DINING_TABLE ||
            !on_screen(0.5f * float(item->x1 + item->x2 + 1), 0.5f * float(item->y1 + item->y2 + 1), &sx, &sy))
            continue;
        int apart = 0;
        for (int y = sy - 6; y <= sy + 6; ++y)
            for (int x = sx - 6; x <= sx + 6; ++x)
                apart += distance(rgb(px[size_t(y) * W + size_t(x)]), floor_colour) > 60;
        tables_seen += apart > 40;
    }
    EXPECT_GT(tables_seen, 0) << "a dining table in view";
}

}  // namespace
