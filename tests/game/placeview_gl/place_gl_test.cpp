// Story places on the GL backend: the covered market stands in Paris with
// its exterior (stone pillars under a red roof), and a place shown in the
// place view draws what its script put there (the market hall as the place's
// decor; the opening scene's dining room with its characters; the cooking
// hall's stoves on its tiles) over the view's background; a character the
// player may talk to carries a marker tinted by whether it is free. Probes
// are placed by projecting points of the models (data/src/models/places.txt,
// man.txt, furniture.txt) through the view. Skipped where no EGL device
// offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "generated/texts/t_basic.h"
#include "tests/game/script/script_test_support.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"

namespace {

// The market's centre in Paris and its red roof's top in the model.
constexpr D3DVECTOR kMarketCentre{1536, 5632, 0};
constexpr float kRoofTop = 262.0f;
constexpr int kMargin = 40;

int red(u32 c) { return int((c >> 16) & 0xFF); }
int green(u32 c) { return int((c >> 8) & 0xFF); }
int blue(u32 c) { return int(c & 0xFF); }
bool roof_red(u32 c) { return red(c) > green(c) + kMargin && red(c) > blue(c) + kMargin; }

class PlaceGlTest : public CityGlTest {
protected:
    static CameraParams camera_on(const D3DVECTOR& target, const CameraParams& like) {
        CameraParams camera = like;
        camera.target = target;
        camera.distance = 2200;
        camera.pitch = 0.8f;
        camera.heading = 0.6f;
        return camera;
    }
};

TEST_F(PlaceGlTest, TheMarketStandsInParisWithItsRedRoof) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    const i32 paris = city_array.add_city_by_name("Paris", CityArray::Missing::fatal);
    city_view.change_city(i16(paris));
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    PlaceBuilding* market = nullptr;
    for (i32 n = city->list_count(City::PLACE_BUILDINGS); n >= 1; --n)
        if (PlaceBuilding* b = city->get_place_building(n); b && b->occupies_cells()) market = b;
    ASSERT_NE(market, nullptr);
    EXPECT_STREQ(market->info()->name, "MARKET");
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera = camera_on(kMarketCentre, camera);
    city_view.apply_camera(&camera, true);
    draw("place_market_warmup");  // the market gets its actor
    ASSERT_NE(CityView::world_actor(market->actor), nullptr);
    const std::vector<u32> px = draw("place_market_paris");
    int x = 0, y = 0;
    const D3DVECTOR roof{kMarketCentre.x, kMarketCentre.y, kRoofTop};
    ASSERT_TRUE(on_screen(roof, &x, &y));
    EXPECT_TRUE(roof_red(px[size_t(y * W + x)]))
        << std::hex << px[size_t(y * W + x)] << " at " << std::dec << x << "," << y;
}

TEST_F(PlaceGlTest, APlaceShowsItsDecorInThePlaceView) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    ASSERT_NE(place_view.enter_place_by_name("Intro"), 0);
    sys.set_game_mode(GAME_MODE_PLACE, true);
    ASSERT_NE(place_view.add_decor("MODEL\\EXTERIOR\\PLACE\\", "MARKET", D3DVECTOR{400, 400, 0}, 0.0f), 0);
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera = camera_on(D3DVECTOR{400, 400, 0}, camera);
    place_view.view->set_camera(&camera);
    std::vector<u32> px;
    for (int frame = 0; frame <= kFrames; ++frame) {
        game_hooks.draw_view(GAME_MODE_PLACE);
        game_hooks.render_scene_step(GAME_MODE_PLACE);
        texture_manager.update_loads(true);
    }
    game_hooks.draw_view(GAME_MODE_PLACE);
    px = read_back_buffer(W, H, "place_view_market_hall");
    float depth = 0;
    int x = 0, y = 0;
    const D3DVECTOR roof{400, 400, kRoofTop};
    ASSERT_TRUE(place_view.view->project_point(&roof, &x, &y, &depth));
    ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H);
    EXPECT_TRUE(roof_red(px[size_t(y * W + x)])) << std::hex << px[size_t(y * W + x)];
    // Far from the hall the view's background shows, not the roof.
    EXPECT_FALSE(roof_red(px[size_t(5 * W + 5)])) << std::hex << px[size_t(5 * W + 5)];
    sys.set_game_mode(GAME_MODE_CITY, true);
}

// The opening scene's dining room as a place script lays it out (floor map,
// room, two characters): a head on a body and a one-model character stand
// whole on the planks. The game has not run yet, so the clock stands at 0.
TEST_F(PlaceGlTest, APlacesCharactersStandWholeOnItsFloor) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    ASSERT_NE(place_view.enter_place_by_name("Intro"), 0);
    sys.set_game_mode(GAME_MODE_PLACE, true);
    place_view.load_floor_map("INTRO.flm");
    const D3DVECTOR room_centre{192, 128, 0};
    ASSERT_NE(place_view.add_decor("MODEL\\EXTERIOR\\PLACE\\", "DININGROOM", room_centre, 0.0f), 0);
    struct Character {
        const char *head_or_model, *body;
        i32 cell_x;
    };
    const Character cast[] = {{"HeadMan", "BodyMan", 13}, {"ChefMarc", "", 18}};
    constexpr i32 kCellY = 10;
    for (const Character& c : cast)
        ASSERT_NE(place_view.add_unit("Chef", c.head_or_model, c.body, c.cell_x, kCellY, 4, "", "Cook"), 0)
            << c.head_or_model;
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera = camera_on(D3DVECTOR{264, 176, 40}, camera);
    camera.distance = 450;
    place_view.view->set_camera(&camera);
    for (int frame = 0; frame <= kFrames; ++frame) {
        game_hooks.draw_view(GAME_MODE_PLACE);
        game_hooks.render_scene_step(GAME_MODE_PLACE);
        texture_manager.update_loads(true);
    }
    game_hooks.draw_view(GAME_MODE_PLACE);
    const std::vector<u32> px = read_back_buffer(W, H, "place_view_characters");
    auto at = [&](float x, float y, float z) {
        int sx = 0, sy = 0;
        float depth = 0;
        const D3DVECTOR p{x, y, z};
        EXPECT_TRUE(place_view.view->project_point(&p, &sx, &sy, &depth) && sx >= 0 && sx < W && sy >= 0 && sy < H);
        return px[size_t(std::clamp(sy, 0, H - 1) * W + std::clamp(sx, 0, W - 1))];
    };
    // The sample person's red shirt over its blue trousers, on brown planks.
    constexpr float kChest = 60, kThigh = 34;
    auto shirt = [](u32 c) { return red(c) > green(c) + kMargin && red(c) > blue(c) + kMargin; };
    auto trousers = [](u32 c) { return blue(c) > red(c) + kMargin && blue(c) > green(c) + kMargin; };
    auto planks = [](u32 c) { return red(c) > green(c) && green(c) > blue(c) && red(c) < 200; };
    for (const Character& c : cast) {
        const float x = float(c.cell_x * 16 + 16), y = float(kCellY * 16 + 16);
        const u32 chest = at(x, y, kChest), thigh = at(x, y, kThigh);
        EXPECT_TRUE(shirt(chest)) << c.head_or_model << " " << std::hex << chest;
        EXPECT_TRUE(trousers(thigh)) << c.head_or_model << " " << std::hex << thigh;
    }
    const u32 floor = at(264, 120, 0);
    EXPECT_TRUE(planks(floor)) << "between and before them the floor shows " << std::hex << floor;
    sys.set_game_mode(GAME_MODE_CITY, true);
}

// The cooking hall as its scene script lays it out: the room's terracotta
// tiles, and in the player's team's area two grey stoves standing on them.
TEST_F(PlaceGlTest, TheCookingHallShowsItsStovesOnItsTiledFloor) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    city_array.add_city_by_name("Paris", CityArray::Missing::fatal);
    const i16 hall = place_view.enter_place_by_name("Hall");
    ASSERT_NE(hall, 0);
    sys.set_game_mode(GAME_MODE_PLACE, true);
    Place* place = place_view.get_current_place();
    ASSERT_TRUE(place->set_script_name("Hall.txt"));
    place->run_script();
    // The stoves of the player's team's area, at cells (63, 71) and (73, 71).
    struct Cell {
        i32 x, y;
    };
    constexpr Cell kStoves[] = {{63, 71}, {73, 71}};
    constexpr Cell kBetween{68, 74};
    constexpr float kStoveMiddle = 24;
    const auto centre = [](i32 cell) { return float(cell * 16 + 8); };
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera = camera_on(D3DVECTOR{centre(kBetween.x), centre(kBetween.y), 20}, camera);
    camera.distance = 420;
    place_view.view->set_camera(&camera);
    for (int frame = 0; frame <= kFrames; ++frame) {
        game_hooks.draw_view(GAME_MODE_PLACE);
        game_hooks.render_scene_step(GAME_MODE_PLACE);
        texture_manager.update_loads(true);
    }
    game_hooks.draw_view(GAME_MODE_PLACE);
    const std::vector<u32> px = read_back_buffer(W, H, "place_view_cooking_hall");
    auto at = [&](float x, float y, float z) {
        int sx = 0, sy = 0;
        float depth = 0;
        const D3DVECTOR p{x, y, z};
        EXPECT_TRUE(place_view.view->project_point(&p, &sx, &sy, &depth) && sx >= 0 && sx < W && sy >= 0 && sy < H);
        return px[size_t(std::clamp(sy, 0, H - 1) * W + std::clamp(sx, 0, W - 1))];
    };
    auto grey = [](u32 c) {
        return std::abs(red(c) - blue(c)) < kMargin / 2 && std::abs(red(c) - green(c)) < kMargin / 2 && red(c) > 60;
    };
    auto terracotta = [](u32 c) { return red(c) > blue(c) + kMargin && red(c) > green(c); };
    for (const Cell& stove : kStoves) {
        const u32 c = at(centre(stove.x), centre(stove.y), kStoveMiddle);
        EXPECT_TRUE(grey(c)) << "stove at " << stove.x << ", " << stove.y << " shows " << std::hex << c;
    }
    const u32 floor = at(centre(kBetween.x), centre(kBetween.y), 0);
    EXPECT_TRUE(terracotta(floor)) << "the floor between them shows " << std::hex << floor;
    sys.set_game_mode(GAME_MODE_CITY, true);
}

// A character the player may talk to (seated) carries the marker over its
// head: green while it is free, and a click on it answers 1; red while a
// script holds it, and a click tells the player it is busy instead.
TEST_F(PlaceGlTest, ASeatedCharacterCarriesAGreenMarkerAndAnswersAClick) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    ASSERT_NE(place_view.enter_place_by_name("Intro"), 0);
    sys.set_game_mode(GAME_MODE_PLACE, true);
    place_view.load_floor_map("INTRO.flm");
    ASSERT_NE(place_view.add_decor("MODEL\\EXTERIOR\\PLACE\\", "DININGROOM", D3DVECTOR{192, 128, 0}, 0.0f), 0);
    // The room's own light: what lights the furniture and what is held.
    ASSERT_NE(place_view.add_light("AMBIENT", D3DVECTOR{192, 128, 150}, 0, 0, 1000, 1, D3DVECTOR{255, 255, 255}),
              nullptr);
    constexpr i32 kCellX = 13, kCellY = 10;
    const i32 id = place_view.add_unit("Chef", "HeadMan", "BodyMan", kCellX, kCellY, 4, "", "Cook");
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    unit->flags |= Unit::FLAG_SEATED;
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera = camera_on(D3DVECTOR{232, 176, 60}, camera);
    camera.distance = 450;
    place_view.view->set_camera(&camera);
    const std::string call = "\"t\" { FUNC(\"unit_is_clicked\", " + std::to_string(id) + ") EXIT }";
    auto clicked = [&] {
        ScriptRoot script = compile_script(call);
        script->execute(SHK_GAME, nullptr);
        i32 v = -1;
        ScriptStatement* s = script.get();
        while (s && !s->as_function_code()) s = s->child_count() ? s->child(1) : nullptr;
        return s && s->as_function_code()->value_bits(&v) ? v : -1;
    };
    auto picture = [&](const char* name) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_PLACE);
        return read_back_buffer(W, H, name);
    };
    auto screen = [&](float z, int* sx, int* sy) {
        float depth = 0;
        const D3DVECTOR p{float(kCellX * 16 + 16), float(kCellY * 16 + 16), z};
        return place_view.view->project_point(&p, sx, sy, &depth) && *sx >= 0 && *sx < W && *sy >= 0 && *sy < H;
    };
    // The marker hangs from the hips (47.5 up) with its head 56 to 65 above.
    constexpr float kMarker = 47.5f + 60.0f, kChest = 60.0f;
    auto press_on_chest = [&] {
        int sx = 0, sy = 0;
        ASSERT_TRUE(screen(kChest, &sx, &sy));
        input_device.x = sx;
        input_device.y = sy;
        input_device.event_is_mouse = 1;
        input_device.event_type = InputDevice::LEFT_PRESS;
        input_device.left_button = InputButton{sx, sy, 0, 0, 1, misc.get_time_ms(), 0};
    };
    auto green_marker = [](u32 c) { return green(c) > red(c) + kMargin && green(c) > blue(c) + kMargin; };
    auto red_marker = [](u32 c) { return red(c) > green(c) + kMargin && red(c) > blue(c) + kMargin; };

    input_device.event_type = -1;
    EXPECT_EQ(clicked(), 0) << "no press yet";
    int mx = 0, my = 0;
    ASSERT_TRUE(screen(kMarker, &mx, &my));
    std::vector<u32> px = picture("place_view_marker_free");
    EXPECT_TRUE(green_marker(px[size_t(my * W + mx)])) << std::hex << px[size_t(my * W + mx)];
    press_on_chest();
    EXPECT_EQ(clicked(), 1);

    unit->flags |= Unit::FLAG_SCRIPT;
    help_system.custom_title[0] = 0;
    EXPECT_EQ(clicked(), 0) << "busy";
    EXPECT_STREQ(help_system.custom_title, t_basic_misc_2());
    input_device.event_type = -1;
    input_device.event_is_mouse = 0;
    px = picture("place_view_marker_busy");
    EXPECT_TRUE(red_marker(px[size_t(my * W + mx)])) << std::hex << px[size_t(my * W + mx)];
    sys.set_game_mode(GAME_MODE_CITY, true);
}

}  // namespace
