// The place editor on the GL backend, in the title game's intro place: the
// area mode's swatches in their kinds' colours with the current kind framed
// in cyan, and the camera mode's preview window in the lower right corner
// showing what the framed camera sees (the red-roofed market hall put in
// the place as decor) while the main camera looks elsewhere; a steady frame
// with the grid overlay on reuses the overlay mesh and allocates nothing.
// Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/font.h"
#include "game/flow/game_hooks.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "platform/d3d9_headless.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr float kEditRoofTop = 262.0f;
constexpr D3DVECTOR kEditHall{400, 400, 0};
constexpr int kEditMargin = 40;
// Swatch i spans x from i * 88 + 55 to i * 88 + 80, y from 50 to 75.
constexpr int kEditSwatchStep = 88, kEditSwatchLeft = 55, kEditSwatchTop = 50, kEditSwatchWidth = 25;
constexpr int kEditPreviewW = 100, kEditPreviewH = 75;
// The device layer's default record of past draws.
constexpr unsigned kDrawHistory = 256;

int edit_red(u32 c) { return int((c >> 16) & 0xFF); }
int edit_green(u32 c) { return int((c >> 8) & 0xFF); }
int edit_blue(u32 c) { return int(c & 0xFF); }
bool edit_roof_red(u32 c) {
    return edit_red(c) > edit_green(c) + kEditMargin && edit_red(c) > edit_blue(c) + kEditMargin;
}
bool edit_near_colour(u32 c, ColorRGBA want, int tolerance) {
    return std::abs(edit_red(c) - want.r) <= tolerance && std::abs(edit_green(c) - want.g) <= tolerance &&
           std::abs(edit_blue(c) - want.b) <= tolerance;
}

class PlaceEditGlTest : public CityGlTest {
protected:
    std::vector<u32> draw_place(const char* picture) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            place_view.edit_input();
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        place_view.edit_input();
        game_hooks.draw_view(GAME_MODE_PLACE);
        return read_back_buffer(W, H, picture);
    }
    void enter_intro() {
        enter_title_city();
        ASSERT_NE(place_view.enter_place_by_name("Intro"), 0);
        sys.set_game_mode(GAME_MODE_PLACE, true);
    }
};

TEST_F(PlaceEditGlTest, TheAreaSwatchesShowEachKindsColourAndFrameTheCurrentOne) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_intro();
    // The labels need the interface fonts, which the program loads at its start.
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
    place_view.set_mode(PlaceView::MODE_AREAS);
    place_view.area_kind = 2;
    const std::vector<u32> px = draw_place("place_edit_area_swatches");
    // Each swatch's label stands right of it in white.
    auto white_beside = [&px](int kind) {
        int n = 0;
        const int x1 = kind * kEditSwatchStep + kEditSwatchLeft + kEditSwatchWidth + 2;
        for (int y = kEditSwatchTop; y < kEditSwatchTop + kEditSwatchWidth; ++y)
            for (int x = x1; x < x1 + 50 && x < W; ++x) n += (px[size_t(y * W + x)] & 0xFFFFFFu) == 0xFFFFFFu;
        return n;
    };
    EXPECT_GT(white_beside(1), 10) << "the label \"Area 1\"";
    ASSERT_GE(Place::max_area, 2);
    // Kinds whose swatch would lie past the right edge are not seen.
    for (int kind = 1; kind <= Place::max_area && kind * kEditSwatchStep + kEditSwatchLeft + kEditSwatchWidth < W;
         ++kind) {
        const int x = kind * kEditSwatchStep + kEditSwatchLeft + kEditSwatchWidth / 2,
                  y = kEditSwatchTop + kEditSwatchWidth / 2;
        const u32 c = px[size_t(y * W + x)];
        EXPECT_TRUE(edit_near_colour(c, PlaceView::area_colour(kind), 3)) << kind << " " << std::hex << c;
        // Only the current kind has the cyan frame just outside its swatch.
        const int fx = kind * kEditSwatchStep + kEditSwatchLeft - 1;
        const u32 f = px[size_t(y * W + fx)];
        EXPECT_EQ(edit_near_colour(f, ColorRGBA{0, 255, 255, 255}, 3), kind == 2) << kind << " " << std::hex << f;
    }
    place_view.set_mode(PlaceView::MODE_PLAY);
    sys.set_game_mode(GAME_MODE_CITY, true);
    for (const FontSpec& f : font_specs) f.font->free();
}

TEST_F(PlaceEditGlTest, TheCameraPreviewShowsWhatTheFramedCameraSees) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_intro();
    ASSERT_NE(place_view.add_decor("MODEL\\EXTERIOR\\PLACE\\", "MARKET", kEditHall, 0.0f), 0);
    // The main camera looks far away from the hall.
    CameraParams camera;
    place_view.view->get_camera(&camera);
    camera.target = D3DVECTOR{4000, 4000, 0};
    camera.distance = 600;
    camera.pitch = 0.8f;
    place_view.view->set_camera(&camera);
    place_view.camera_eye = D3DVECTOR{kEditHall.x - 600, kEditHall.y - 600, 800};
    place_view.camera_target = D3DVECTOR{kEditHall.x, kEditHall.y, kEditRoofTop};
    auto red_in_preview = [](const std::vector<u32>& px) {
        int n = 0;
        for (int y = H - kEditPreviewH + 1; y < H - 1; ++y)
            for (int x = W - kEditPreviewW + 1; x < W - 1; ++x) n += edit_roof_red(px[size_t(y * W + x)]) ? 1 : 0;
        return n;
    };
    place_view.set_mode(PlaceView::MODE_EDIT);
    const std::vector<u32> without = draw_place("place_edit_no_preview");
    place_view.set_mode(PlaceView::MODE_CAMERA);
    const std::vector<u32> with = draw_place("place_edit_camera_preview");
    // The place's dialogue box reaches into the corner in both pictures.
    EXPECT_GT(red_in_preview(with), red_in_preview(without) + 500) << "the hall's roof fills part of the preview";
    // The cyan frame around the window.
    const u32 corner = with[size_t((H - kEditPreviewH) * W + (W - kEditPreviewW))];
    EXPECT_TRUE(edit_near_colour(corner, ColorRGBA{0, 255, 255, 255}, 3)) << std::hex << corner;
    // The main view keeps its own camera and viewport.
    CameraParams after;
    place_view.view->get_camera(&after);
    EXPECT_EQ(after.target.x, 4000.0f);
    EXPECT_EQ(place_view.view->x2, W - 1);
    place_view.set_mode(PlaceView::MODE_PLAY);
    sys.set_game_mode(GAME_MODE_CITY, true);
}

TEST_F(PlaceEditGlTest, ASteadyEditorFrameAllocatesNothing) {
    if (!on_gl) GTEST_SKIP() << "no OpenGL 4.5 core on EGL";
    enter_intro();
    // The grid overlay puts the place's cells into the overlay mesh every frame.
    place_view.set_mode(PlaceView::MODE_CELLS);
    place_view.grid_overlay = 1;
    auto frame = [] {
        place_view.edit_input();
        game_hooks.draw_view(GAME_MODE_PLACE);
        game_hooks.render_scene_step(GAME_MODE_PLACE);
        texture_manager.update_loads(true);
    };
    // As in the program: the device layer keeps no record of past draws.
    plat::d3d_set_draw_history(0);
    for (int i = 0; i <= kFrames; ++i) frame();
    ASSERT_NE(place_view.scene()->extra_mesh, nullptr) << "the overlay is kept between frames";
    HeapAllocations::attribute_to_gl_driver();
    HeapAllocations heap;
    for (int i = 0; i < kFrames; ++i) frame();
    const unsigned long made = heap.made(), by_driver = heap.made_by_libraries();
    HeapAllocations::attribute_to_libraries({});
    EXPECT_EQ(made - by_driver, 0u) << by_driver << " of " << made << " allocations were the driver's";
    plat::d3d_set_draw_history(kDrawHistory);
    place_view.grid_overlay = 0;
    place_view.set_mode(PlaceView::MODE_PLAY);
    sys.set_game_mode(GAME_MODE_CITY, true);
}

}  // namespace
