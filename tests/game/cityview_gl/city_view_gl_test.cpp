// The city view on the GL backend: the whole sample data set loaded, the
// title game built, the city view entered on the title city with the title
// menu hidden and the default camera of "DEF_CAM", and the city frame drawn
// as the main loop draws it. Where each probe must land comes from the
// camera and the map (the view's projection of map points), not from a
// recorded picture. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/texts/t_advent.h"

#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/model/actor.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/font.h"
#include "game/city/building.h"
#include "game/city/cinematics_panel.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/curve.h"
#include "game/city/occupier_array.h"
#include "game/city/decor.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/hud/top_menu_bar.h"
#include "platform/clock.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::blue;
using pixels::green;
using pixels::near;
using pixels::red;

// The sample tree (data/src/models/decor/tree.txt): the middle of its lower
// crown stands this high over its foot, and it is coloured 60, 130, 60.
constexpr float kCrownHeight = 260.0f;
// A grass point of the park away from every decor and rise of the title
// map (data/src/maps/MAINMENU.txt), on flat ground.
constexpr D3DVECTOR kOpenGrass{2800.0f, 1500.0f, 0.0f};
// A pixel near the top corner of the picture.
constexpr int kSkyProbe = 2;
// The sample sky (data/src/models/sky.txt) fades from its zenith colour to
// its horizon colour, 0xRRGGBB.
constexpr u32 kSkyZenith = 0x5A82D2u, kSkyHorizon = 0xAAC8EBu;
// Two ground pixels of one flat material under the same lights differ by
// no more than the interpolation of their vertex colours.
constexpr int kGroundTolerance = 12;

u32 rgb(u32 c) { return c & 0xFFFFFFu; }
// Each channel between the zenith's and the horizon's.
bool is_sky_side(u32 c) {
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    return between(red(c), red(kSkyZenith), red(kSkyHorizon)) &&
           between(green(c), green(kSkyZenith), green(kSkyHorizon)) &&
           between(blue(c), blue(kSkyZenith), blue(kSkyHorizon));
}

class CityViewGlTest : public CityGlTest {
protected:
    // The test hook: the title game's city in the city view, the title menu
    // put away and the camera on the default placement.
    void enter_title_city() {
        CityGlTest::enter_title_city();
        city_view.reset_camera(true);
    }

    // The decor of the title map standing at (x, y).
    Decor* decor_at(City* city, float x, float y) {
        for (i32 n = 1; n <= city->list_count(City::DECORS); ++n) {
            Decor* d = decor_array.get(city->list_id(City::DECORS, n));
            if (d && d->x == x && d->y == y) return d;
        }
        return nullptr;
    }
};

TEST_F(CityViewGlTest, TheDefaultCameraShowsGroundAndDecorWhereTheMapPutsThem) {
    enter_title_city();
    set_time_of_day(12 * 60);
    // The top bar would cover the corner where the sky is looked for.
    top_menu_bar.shown = 0;
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    const CameraParams& camera = city_view.view->camera;
    ASSERT_EQ(camera.target.x, 2048.0f);
    ASSERT_EQ(camera.target.y, 2048.0f);

    // The camera looks at its target: it stands in the middle of the picture.
    int x = 0, y = 0;
    ASSERT_TRUE(on_screen(camera.target, &x, &y));
    EXPECT_NEAR(x, W / 2, 1);
    EXPECT_NEAR(y, H / 2, 1);

    // The tree of the park at (2400, 3100) on its rise stands in view.
    Decor* tree = decor_at(city, 2400.0f, 3100.0f);
    ASSERT_NE(tree, nullptr);
    ASSERT_STREQ(tree->info->name, "TREE");
    int tx = 0, ty = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{tree->x, tree->y, tree->z + kCrownHeight}, &tx, &ty));
    int gx = 0, gy = 0;
    ASSERT_TRUE(on_screen(kOpenGrass, &gx, &gy));

    const std::vector<u32> px = draw("city_view_default_camera");
    auto at = [&px](int px_x, int px_y) { return px[size_t(px_y) * W + px_x]; };
    // The open grass and the camera target lie on the park's one flat
    // material under the map's own lights: lit, alike, and not sky.
    const u32 grass = at(gx, gy);
    EXPECT_GT(red(grass) + green(grass) + blue(grass), 0) << std::hex << grass;
    EXPECT_FALSE(is_sky_side(grass)) << std::hex << grass;
    EXPECT_TRUE(near(grass, at(W / 2, H / 2), kGroundTolerance)) << std::hex << grass << " " << at(W / 2, H / 2);
    // The tree's crown is drawn green where its model stands.
    const u32 crown = at(tx, ty);
    EXPECT_GT(green(crown), red(crown) + 40) << std::hex << crown;
    EXPECT_GT(green(crown), blue(crown) + 40) << std::hex << crown;
    // The top corner looks past the far edge of the map: one of the sky
    // box's side faces.
    float wx = 0, wy = 0;
    const float map_side = float(city->width * CITY_CELL_SIZE);
    const bool meets_ground = city_view.screen_to_ground(kSkyProbe, kSkyProbe, &wx, &wy, 0.0f);
    ASSERT_TRUE(!meets_ground || wx < 0 || wy < 0 || wx > map_side || wy > map_side) << wx << ", " << wy;
    EXPECT_TRUE(is_sky_side(at(kSkyProbe, kSkyProbe))) << std::hex << at(kSkyProbe, kSkyProbe);

    // Without the tree's actor the same pixel is ground: the crown's green
    // was the decor's silhouette (the noon grass is green too, but lighter).
    CityView::delete_actor(CityView::world_actor(tree->actor_index));
    const std::vector<u32> bare = draw("city_view_without_tree");
    const u32 under_tree = bare[size_t(ty) * W + tx];
    EXPECT_FALSE(is_sky_side(under_tree)) << std::hex << under_tree;
    EXPECT_FALSE(near(under_tree, crown, kGroundTolerance)) << std::hex << under_tree << " " << crown;
}

// The sky by the time of day (data/src/maps/MAINMENU.txt's day table:
// dusk from 18:00, night from 20:00 over an hour and a half): the corner
// that looks past the map is a side of the day sky at noon and a dark
// night sky late in the evening and before midnight.
TEST_F(CityViewGlTest, TheSkyIsDayBlueAtNoonAndDarkAtNight) {
    enter_title_city();
    top_menu_bar.shown = 0;
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    struct Case {
        float minute;
        bool night;
        const char* picture;
    };
    // Night before noon: the layer faded in at night fades out again by day.
    const Case cases[] = {
        {21 * 60, true, "city_sky_nine_pm"},
        {23 * 60 + 30, true, "city_sky_half_past_eleven"},
        {12 * 60, false, "city_sky_noon"},
    };
    for (const Case& c : cases) {
        // The lights and the sky as a city shown at that time has them.
        game_clock.minute = c.minute;
        light_sys.load(city->record()->map_name, city_view.current_scene(), nullptr, c.minute);
        const std::vector<u32> px = draw(c.picture);
        const u32 sky = px[size_t(kSkyProbe) * W + kSkyProbe];
        if (!c.night) {
            EXPECT_TRUE(is_sky_side(sky)) << c.picture << " " << std::hex << sky;
            continue;
        }
        EXPECT_LT(red(sky) + green(sky) + blue(sky), 150) << c.picture << " " << std::hex << sky;
        EXPECT_GE(blue(sky), red(sky)) << "a night blue, not black or grey: " << c.picture << " " << std::hex << sky;
    }
}

// The ground by the time of day (MAINMENU.txt's day table: day from 07:00,
// night from 20:00; data/src/lights/common.txt): the lights jumped to the
// hour as the game clock's skip makes them jump, the same grass at noon, at
// half past eleven at night and at noon again is clearly darker and bluer
// at night, and as bright as before the next noon.
TEST_F(CityViewGlTest, TheGroundDarkensAtNight) {
    enter_title_city();
    top_menu_bar.shown = 0;
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    int gx = 0, gy = 0;
    ASSERT_TRUE(on_screen(kOpenGrass, &gx, &gy));
    struct Case {
        float minute;
        const char* picture;
    };
    const Case cases[] = {{12 * 60, "city_ground_noon"},
                          {23 * 60 + 30, "city_ground_half_past_eleven"},
                          {12 * 60 + 10, "city_ground_noon_again"}};
    u32 grass[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        set_time_of_day(cases[i].minute);
        grass[i] = draw(cases[i].picture)[size_t(gy) * W + gx];
    }
    const int noon = red(grass[0]) + green(grass[0]) + blue(grass[0]);
    const int night = red(grass[1]) + green(grass[1]) + blue(grass[1]);
    EXPECT_GT(green(grass[0]), red(grass[0]) + 40) << "green grass by day: " << std::hex << grass[0];
    // The night's ambient light and moonlit sun leave some half of the noon.
    EXPECT_LT(night * 5, noon * 3) << "clearly darker at night: " << std::hex << grass[1] << " " << grass[0];
    EXPECT_GT(night, 0) << "not black";
    EXPECT_GT(blue(grass[1]) * green(grass[0]), green(grass[1]) * blue(grass[0]))
        << "the night's light is bluer than the day's: " << std::hex << grass[1] << " " << grass[0];
    EXPECT_TRUE(near(grass[2], grass[0], 2)) << "as bright again by day: " << std::hex << grass[2];
}

// The building for sale in Paris (data/src/maps/PARIS.txt, record FRENCH33
// of BUILDING, two storeys): 3 x 3 cells from cell (19, 13), drawn through
// its default exterior upgrades (data/src/models/upgrades.txt): terracotta
// walls of 160 units a storey and a grey flat roof on top.
constexpr float kHouseX = 5248.0f, kHouseY = 3712.0f, kStorey = 160.0f, kHalfSide = 384.0f;
constexpr float kRoofTop = 2 * kStorey + 8.0f;
// A point of each wall a third of the way in from its corner, below the
// windows and the door.
constexpr float kWallAlong = 0.66f, kWallLow = 40.0f;

TEST_F(CityViewGlTest, ParisShowsItsBuildingForSaleThroughItsUpgrades) {
    enter_title_city();
    const i32 paris = city_array.add_city_by_name("Paris", CityArray::Missing::fatal);
    city_view.change_city(i16(paris));
    // By day: the city's models in their own colours.
    set_time_of_day(12 * 60);
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);

    Building* house = nullptr;
    for (i32 n = 1; n <= city->list_count(City::BUILDINGS) && !house; ++n) {
        Occupier* o = occupier_array.get_occupier(city->list_id(City::BUILDINGS, n));
        if (o && o->as_building() && o->position.x == kHouseX && o->position.y == kHouseY) house = o->as_building();
    }
    ASSERT_NE(house, nullptr);
    // Its edges lie on cell lines: whole cells 19..21 across, 13..15 down.
    EXPECT_EQ(house->cell_x, 19);
    EXPECT_EQ(house->cell_y, 13);
    EXPECT_EQ(house->cells_wide, 3);
    EXPECT_EQ(house->cells_high, 3);
    EXPECT_EQ(house->sale_state, 3) << "for sale";
    ASSERT_EQ(house->upgrades.count, 3) << "ground storey, upper storey and roof";

    city_view.look_at(kHouseX, kHouseY, true);
    int rx = 0, ry = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{kHouseX, kHouseY, kRoofTop}, &rx, &ry));
    const std::vector<u32> px = draw("paris_building_for_sale");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };
    for (i32 n = 1; n <= house->upgrades.count; ++n)
        EXPECT_NE(CityView::world_actor(house->upgrade_actors[n - 1]), nullptr) << "upgrade " << n << " has its actor";

    // The roof's middle is grey, not the grass of the east side.
    const u32 roof = at(rx, ry);
    EXPECT_LT(std::abs(red(roof) - green(roof)), 25) << std::hex << roof;
    EXPECT_LT(std::abs(green(roof) - blue(roof)), 25) << std::hex << roof;
    EXPECT_GT(red(roof) + green(roof) + blue(roof), 60) << std::hex << roof;
    // Of the four walls, low down between the windows, those the camera
    // sees are terracotta.
    int walls_seen = 0;
    const float sides[4][2] = {{kWallAlong, -1}, {kWallAlong, 1}, {-1, kWallAlong}, {1, kWallAlong}};
    for (const auto& side : sides) {
        int wx = 0, wy = 0;
        const D3DVECTOR low{kHouseX + side[0] * (kHalfSide - 2), kHouseY + side[1] * (kHalfSide - 2), kWallLow};
        if (!on_screen(low, &wx, &wy)) continue;
        const u32 wall = at(wx, wy);
        if (red(wall) > green(wall) + 30 && red(wall) > blue(wall) + 30) ++walls_seen;
    }
    EXPECT_GE(walls_seen, 2) << "two walls face any camera from above";
    // The ground beside the house is neither roof nor wall.
    int gx = 0, gy = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{kHouseX + 2 * kHalfSide, kHouseY - 2 * kHalfSide, 0}, &gx, &gy));
    const u32 ground = at(gx, gy);
    EXPECT_FALSE(near(ground, roof, 40)) << std::hex << ground << " " << roof;
    EXPECT_FALSE(red(ground) > green(ground) + 30 && red(ground) > blue(ground) + 30) << std::hex << ground;
}

// The city's unlit models by the time of day, as the ground: the title
// park's tree and the Paris house for sale at noon, at half past eleven at
// night and at noon again. By day they keep their models' colours; at night
// they take the night's darker, bluer light.
TEST_F(CityViewGlTest, TreesAndHousesDarkenAtNightAndKeepTheirColoursByDay) {
    enter_title_city();
    top_menu_bar.shown = 0;
    City* title = city_view.current_city();
    ASSERT_NE(title, nullptr);
    Decor* tree = decor_at(title, 2400.0f, 3100.0f);
    ASSERT_NE(tree, nullptr);
    const D3DVECTOR crown{tree->x, tree->y, tree->z + kCrownHeight};
    const D3DVECTOR roof{kHouseX, kHouseY, kRoofTop};
    struct Subject {
        const char* name;
        const char* city;  // null: the title city
        D3DVECTOR point;
        u32 model_colour;  // 0xRRGGBB, or 0 when the probe's face is not known
    };
    const Subject subjects[] = {{"tree", nullptr, crown, 0x3C823Cu}, {"house", "Paris", roof, 0}};
    const float minutes[] = {12 * 60, 23 * 60 + 30, 12 * 60 + 10};
    for (const Subject& subject : subjects) {
        SCOPED_TRACE(subject.name);
        if (subject.city) {
            city_view.change_city(i16(city_array.add_city_by_name(subject.city, CityArray::Missing::fatal)));
            city_view.look_at(subject.point.x, subject.point.y, true);
        }
        u32 seen[std::size(minutes)] = {};
        for (size_t i = 0; i < std::size(minutes); ++i) {
            set_time_of_day(minutes[i]);
            int x = 0, y = 0;
            ASSERT_TRUE(on_screen(subject.point, &x, &y));
            const std::string picture = std::string("city_") + subject.name + (i == 1 ? "_night" : "_noon");
            seen[i] = draw(picture.c_str())[size_t(y) * W + x];
        }
        const u32 noon = seen[0], night = seen[1];
        if (subject.model_colour) {
            EXPECT_TRUE(near(noon, subject.model_colour, 2)) << "its own colour by day: " << std::hex << noon;
        }
        const int day_sum = red(noon) + green(noon) + blue(noon);
        const int night_sum = red(night) + green(night) + blue(night);
        EXPECT_LT(night_sum * 5, day_sum * 3) << "clearly darker at night: " << std::hex << night << " " << noon;
        EXPECT_GT(night_sum, 0) << "not black";
        EXPECT_GT(blue(night) * (green(noon) + red(noon)), (green(night) + red(night)) * blue(noon))
            << "bluer at night: " << std::hex << night << " " << noon;
        EXPECT_TRUE(near(seen[2], noon, 2)) << "as before by day again: " << std::hex << seen[2];
    }
}

// The guides of the editors over the title city: a translucent quad on the
// open grass, a line, a Bezier with its handles, and numbered markers.
TEST_F(CityViewGlTest, OverlayQuadsLinesCurvesAndMarkersShowOverTheCity) {
    enter_title_city();
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
    constexpr ColorRGBA kQuadColour{255, 0, 0, 160};
    constexpr ColorRGBA kLineColour{255, 255, 0, 255};
    constexpr ColorRGBA kMarkerColour{0, 0, 255, 255};
    const D3DVECTOR quad_centre{kOpenGrass.x, kOpenGrass.y, 0.0f};
    BezierCurve bezier;
    // Above the park's rises, so that no ground hides them.
    constexpr float kAbove = 150.0f;
    bezier.set({1600, 1800, kAbove}, {1800, 2300, kAbove}, {2300, 1700, kAbove}, {2500, 2200, kAbove});

    int qx = 0, qy = 0, mx = 0, my = 0, hx = 0, hy = 0;
    const D3DVECTOR marker_point{2048.0f, 2048.0f, 0.0f};
    ASSERT_TRUE(on_screen(quad_centre, &qx, &qy));
    ASSERT_TRUE(on_screen(marker_point, &mx, &my));
    ASSERT_TRUE(on_screen(bezier.control1.p, &hx, &hy));
    const std::vector<u32> bare = draw("city_view_before_overlays");

    // The overlay holds one frame's shapes: each frame adds them again.
    std::vector<u32> px;
    for (int frame = 0; frame <= kFrames; ++frame) {
        city_view.add_overlay_quad(quad_centre.x - 150, quad_centre.y - 150, quad_centre.x + 150, quad_centre.y + 150,
                                   kQuadColour, 2.0f, nullptr, 0, 0, 0, 0, nullptr);
        city_view.add_overlay_line({1500, 2600, kAbove}, {2600, 2600, kAbove}, kLineColour, nullptr);
        city_view.add_overlay_curve(&bezier, kLineColour, true);
        for (int i = 0; i < 20; ++i)
            city_view.draw_screen_marker({1700.0f + 40.0f * float(i), 1500.0f, 0.0f}, kMarkerColour, i, 3);
        const ScreenMarker marker = city_view.draw_screen_marker(marker_point, kMarkerColour, 7, 5);
        ASSERT_EQ(marker.half_size, 5);
        game_hooks.draw_view(GAME_MODE_CITY);
        texture_manager.update_loads(true);
    }
    px = read_back_buffer(W, H, "city_view_overlays");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };
    // The quad tints the grass red, the grass still showing through.
    const u32 before = bare[size_t(qy) * W + qx], after = at(qx, qy);
    EXPECT_GT(red(after), red(before) + 40) << std::hex << before << " " << after;
    EXPECT_LT(green(after), green(before)) << std::hex << before << " " << after;
    EXPECT_GT(green(after), 0) << std::hex << after;
    // The marker is an opaque square of its colour; its number stands beside it.
    EXPECT_EQ(rgb(at(mx, my)), 0x0000FFu) << std::hex << at(mx, my);
    EXPECT_EQ(rgb(at(mx + 4, my - 4)), 0x0000FFu);
    // The Bezier's control point carries a handle square.
    EXPECT_EQ(rgb(at(hx, hy)), 0xFF66FFu) << std::hex << at(hx, hy);
    // Somewhere along the straight line the yellow shows.
    int lx1 = 0, ly1 = 0, lx2 = 0, ly2 = 0;
    ASSERT_TRUE(on_screen({1500, 2600, kAbove}, &lx1, &ly1));
    ASSERT_TRUE(on_screen({2600, 2600, kAbove}, &lx2, &ly2));
    const int cx = (lx1 + lx2) / 2, cy = (ly1 + ly2) / 2;
    bool yellow = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const u32 c = at(cx + dx, cy + dy);
            yellow = yellow || (red(c) > 200 && green(c) > 200 && blue(c) < 80);
        }
    EXPECT_TRUE(yellow) << "the line through (" << cx << ", " << cy << ")";
    // Emptied after drawing, the overlay leaves the next frame bare.
    EXPECT_EQ(city_view.current_scene()->extra_mesh->triangle_count, 0);
    for (const FontSpec& f : font_specs) f.font->free();
}

// A cut-scene over the city: letterbox bars, the harbour picture half way
// into its fade and a line of dialogue in the lower bar.
TEST_F(CityViewGlTest, TheCinematicsBarsFrameAPictureHalfFadedInAndADialogueLine) {
    enter_title_city();
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
    plat::use_virtual_clock(true);
    plat::set_virtual_time(100000);
    ASSERT_EQ(cinematics_panel.opened, 1) << "opened at loading";
    // A cut-scene's script puts the control bar away.
    bot_menu_bar.shown = 0;
    cinematics_panel.open();
    cinematics_panel.set_black_bars(1);
    cinematics_panel.set_picture("CINE_HARBOUR");
    ASSERT_NE(cinematics_panel.picture, nullptr);
    cinematics_panel.set_text_fade(CinematicsPanel::FADE_IN, 1000, 0);
    cinematics_panel.set_dialog("Welcome to the harbour.");
    const std::vector<u32> first = draw("cinematics_fade_start");
    plat::set_virtual_time(100500);
    const std::vector<u32> px = draw("cinematics_half_faded");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };

    // 60-pixel bars at 640 x 480: black above and below, the city between.
    EXPECT_EQ(rgb(at(5, 5)), 0u);
    EXPECT_EQ(rgb(at(W - 5, 59)), 0u);
    EXPECT_NE(rgb(at(5, 61)), 0u);
    EXPECT_EQ(rgb(at(5, H - 5)), 0u);
    // The dialogue line is white text in the lower bar.
    int white = 0;
    for (int y = H - 60; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (rgb(at(x, y)) == 0xFFFFFFu) white++;
    EXPECT_GT(white, 50);
    // The picture is centred 29 pixels above the middle; its warehouse wall
    // (7A3B2E) shows half-way between the city under it and its own colour.
    const int left = (W - 256) / 2 + 1, top = (H - 128) / 2 - 29;
    const int wx = left + 155, wy = top + 35;
    const u32 city = first[size_t(wy) * W + wx], half = at(wx, wy);
    EXPECT_NEAR(red(half), (red(city) + 0x7A) / 2, 12) << std::hex << city << " " << half;
    EXPECT_NEAR(green(half), (green(city) + 0x3B) / 2, 12) << std::hex << city << " " << half;
    EXPECT_NEAR(blue(half), (blue(city) + 0x2E) / 2, 12) << std::hex << city << " " << half;

    // The opening cut-scene's paragraph in place of the picture: white lines
    // centred on the screen, none in the bars.
    t_advent_open();
    cinematics_panel.set_paragraph_text(t_advent_cinema_1(), 400);
    ASSERT_EQ(cinematics_panel.picture, nullptr);
    plat::set_virtual_time(102000);
    const std::vector<u32> text = draw("cinematics_paragraph");
    int rows_with_text = 0, left_most = W, right_most = 0;
    for (int y = 60; y < H - 60; ++y) {
        bool row = false;
        for (int x = 0; x < W; ++x)
            if (rgb(text[size_t(y) * W + x]) == 0xFFFFFFu) {
                row = true;
                left_most = std::min(left_most, x);
                right_most = std::max(right_most, x);
            }
        rows_with_text += row;
    }
    EXPECT_GT(rows_with_text, 10) << "several lines of text";
    EXPECT_GE(left_most, (W - 400) / 2);
    EXPECT_LE(right_most, (W + 400) / 2);
    EXPECT_NEAR((left_most + right_most) / 2, W / 2, 12);
    text_advent.deinit();

    cinematics_panel.close();
    bot_menu_bar.shown = 1;
    plat::use_virtual_clock(false);
    for (const FontSpec& f : font_specs) f.font->free();
}

}  // namespace
