// The city view's scene editing on the GL backend: a city box and a walker
// emitter on the title city's open grass, drawn by the marking modes each
// frame in the colours that tell a designer which ones are marked. Probes
// land on the projected top of each shape; the same pixel is compared
// unmarked and marked, so the colours, not a recorded picture, decide. A
// new box dragged in its mode shows on the raised grass under the cursor.
// Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/input_device.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/city_camera.h"

namespace {

// Open, flat grass of the title map away from decor (see the city view's GL tests).
constexpr D3DVECTOR kEditGrass{2800.0f, 1500.0f, 0.0f};
constexpr float kEditBoxHalf = 150.0f, kEditBoxHeight = 200.0f;
// A marked shape must shift its channel at least this much at the probe.
constexpr int kMarkShift = 40;
// A shape covers at least this many pixels; the top and control bars are
// left out of the count.
constexpr int kMinPixels = 200;
constexpr int kBarHeight = 40;

int box_red(u32 c) { return int((c >> 16) & 0xFF); }
int box_green(u32 c) { return int((c >> 8) & 0xFF); }
int box_blue(u32 c) { return int(c & 0xFF); }

class CityEditGlTest : public CityGlTest {
protected:
    // Frames as the main loop draws them, each with the mode's handler run
    // first (it puts the frame's shapes into the overlay).
    std::vector<u32> draw_mode(const char* picture) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            city_view.dispatch_mode();
            if (frame == kFrames) break;
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
        return read_back_buffer(W, H, picture);
    }
    void look_at_grass() { aim_city_camera(kEditGrass, 1600.0f, 0.9f); }
    // The pixels of the scene (between the bars) where the test holds
    // from the picture before to the one after.
    template <class Test>
    static int changed(const std::vector<u32>& before, const std::vector<u32>& after, Test test) {
        int n = 0;
        for (int y = kBarHeight; y < H - kBarHeight; ++y)
            for (int x = 0; x < W; ++x) n += test(before[size_t(y * W + x)], after[size_t(y * W + x)]) ? 1 : 0;
        return n;
    }
};

TEST_F(CityEditGlTest, CityBoxesShowWhetherTheyAreMarked) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    look_at_grass();
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    float ground = 0;
    city->get_ground_height(kEditGrass.x, kEditGrass.y, &ground);
    const i32 id = city_box_array.add(
        city->id, Box3{{kEditGrass.x - kEditBoxHalf, kEditGrass.y - kEditBoxHalf, ground},
                       {kEditGrass.x + kEditBoxHalf, kEditGrass.y + kEditBoxHalf, ground + kEditBoxHeight}});
    city_view.set_mode(CITY_MODE_SELECT);
    const std::vector<u32> bare = draw_mode("city_edit_box_bare");
    city_view.set_mode(CITY_MODE_MARK_CITY_BOXES);
    const std::vector<u32> plain = draw_mode("city_edit_box_unmarked");
    city_box_array.get_box(id)->mark = 1;
    const std::vector<u32> marked = draw_mode("city_edit_box_marked");
    // Unmarked, the faces are orange, green and purple-red; marked, green,
    // red and blue: where the box stands, blue shows only once it is marked.
    const int box_pixels = changed(bare, plain, [](u32 b, u32 c) { return box_red(c) > box_red(b) + kMarkShift; });
    EXPECT_GT(box_pixels, kMinPixels) << "the unmarked box's warm faces";
    EXPECT_LT(changed(bare, plain, [](u32 b, u32 c) { return box_blue(c) > box_blue(b) + kMarkShift; }), kMinPixels);
    EXPECT_GT(changed(bare, marked, [](u32 b, u32 c) { return box_blue(c) > box_blue(b) + kMarkShift; }), kMinPixels)
        << "the marked box's blue faces";
    city_view.set_mode(CITY_MODE_SELECT);
    city_box_array.remove(id);
}

TEST_F(CityEditGlTest, WalkerEmittersShowWhetherTheyAreMarked) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    look_at_grass();
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    float ground = 0;
    city->get_ground_height(kEditGrass.x, kEditGrass.y, &ground);
    const i32 id = walker_emitter_array.add(city->id, kEditGrass.x, kEditGrass.y);
    // The mode shows emitters while the mouse is over a model: the grass.
    int mx = 0, my = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{kEditGrass.x + 400, kEditGrass.y, ground}, &mx, &my));
    input_device.x = mx;
    input_device.y = my;
    city_view.set_mode(CITY_MODE_SELECT);
    const std::vector<u32> bare = draw_mode("city_edit_emitter_bare");
    city_view.set_mode(CITY_MODE_MARK_WALKER_EMITTERS);
    const std::vector<u32> plain = draw_mode("city_edit_emitter_unmarked");
    walker_emitter_array.get(id)->reserved = 1;
    const std::vector<u32> marked = draw_mode("city_edit_emitter_marked");
    // Unmarked, every face is blue; marked, green, red and cyan.
    EXPECT_GT(changed(bare, plain, [](u32 b, u32 c) { return box_blue(c) > box_blue(b) + kMarkShift; }), kMinPixels)
        << "the unmarked emitter's blue";
    EXPECT_LT(changed(bare, plain, [](u32 b, u32 c) { return box_red(c) > box_red(b) + kMarkShift; }), kMinPixels);
    EXPECT_GT(changed(bare, marked, [](u32 b, u32 c) { return box_red(c) > box_red(b) + kMarkShift; }), kMinPixels)
        << "the marked emitter's red faces";
    city_view.set_mode(CITY_MODE_SELECT);
    walker_emitter_array.remove(id);
}

TEST_F(CityEditGlTest, ABoxSeenFromAboveShowsItsTop) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.target = kEditGrass;
    camera.distance = 1600.0f;
    // Nearly straight down: only the top and bottom faces cover the middle.
    camera.pitch = 1.5f;
    city_view.apply_camera(&camera, true);
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    float ground = 0;
    city->get_ground_height(kEditGrass.x, kEditGrass.y, &ground);
    const Box3 box{{kEditGrass.x - kEditBoxHalf, kEditGrass.y - kEditBoxHalf, ground},
                   {kEditGrass.x + kEditBoxHalf, kEditGrass.y + kEditBoxHalf, ground + kEditBoxHeight}};
    // Faces in the order minimum y, maximum x, maximum y, minimum x, top,
    // bottom: the top alone is blue, the bottom red.
    constexpr ColorRGBA kFaces[6] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255},
                                     {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}};
    city_view.set_mode(CITY_MODE_SELECT);
    for (int frame = 0; frame < kFrames; ++frame) {
        city_view.draw_box(box, kFaces);
        game_hooks.draw_view(GAME_MODE_CITY);
        texture_manager.update_loads(true);
    }
    city_view.draw_box(box, kFaces);
    game_hooks.draw_view(GAME_MODE_CITY);
    const std::vector<u32> picture = read_back_buffer(W, H, "city_edit_box_from_above");
    int x = 0, y = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{kEditGrass.x, kEditGrass.y, ground + kEditBoxHeight}, &x, &y));
    const u32 top = picture[size_t(y * W + x)];
    EXPECT_GT(box_blue(top), box_red(top) + kMarkShift) << std::hex << top << ": the inside of the bottom shows";
    EXPECT_GT(box_blue(top), box_green(top) + kMarkShift) << std::hex << top;
}

TEST_F(CityEditGlTest, ANewBoxIsDrawnOnTheGroundUnderTheCursor) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_title_city();
    // Under the title camera's middle the grass lies on a rise above the
    // zero plane, so that the two can be told apart.
    constexpr int kFromX = 320, kFromY = 240, kToX = 250, kToY = 300;
    D3DVECTOR from{}, to{};
    ASSERT_NE(city_view.pick_model(kFromX, kFromY, &from, ~0u, ~0u), nullptr);
    ASSERT_NE(city_view.pick_model(kToX, kToY, &to, ~0u, ~0u), nullptr);
    ASSERT_GT(from.z, 10.0f);
    city_view.set_mode(CITY_MODE_SELECT);
    const std::vector<u32> bare = draw_mode("city_edit_new_box_bare");
    // As the game hands the mode its input: a press, then the cursor
    // dragged with the button held, each tick before the frame is drawn.
    city_view.set_mode(CITY_MODE_NEW_CITY_BOX);
    input_device.event_is_mouse = 1;
    input_device.x = kFromX;
    input_device.y = kFromY;
    input_device.left_held = 1;
    input_device.left_button = InputButton{kFromX, kFromY, 0, 0, 1, misc.get_time_ms(), 0};
    input_device.event_type = InputDevice::LEFT_PRESS;
    city_view.dispatch_mode();
    input_device.event_type = -1;
    input_device.x = kToX;
    input_device.y = kToY;
    const std::vector<u32> dragged = draw_mode("city_edit_new_box_dragged");
    input_device.left_held = 0;
    input_device.event_is_mouse = 0;
    // The base lies on the grass the cursor points at, not on the plane
    // under it.
    EXPECT_NEAR(city_view.new_box_a.z, from.z, 1.0f);
    EXPECT_NEAR(city_view.new_box_a.x, from.x, 1.0f);
    EXPECT_NEAR(city_view.new_box_b.x, to.x, 1.0f);
    EXPECT_NEAR(city_view.new_box_b.y, to.y, 1.0f);
    // and it shows there, translucent green over the grass.
    int x = 0, y = 0;
    ASSERT_TRUE(on_screen(D3DVECTOR{(from.x + to.x) / 2, (from.y + to.y) / 2, from.z}, &x, &y));
    const u32 was = bare[size_t(y * W + x)], now = dragged[size_t(y * W + x)];
    EXPECT_GT(box_green(now), box_green(was) + kMarkShift) << std::hex << was << " " << now;
    city_view.set_mode(CITY_MODE_SELECT);
}

}  // namespace
