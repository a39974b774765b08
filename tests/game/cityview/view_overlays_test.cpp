// The views' overlays on the headless device: quads with their texel
// coordinates and shared materials, lines and curves with their handles,
// markers and the brightness veil on the canvas, the cell grid's quadtree,
// and the scripted camera moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/app/view_hooks.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "game/city/curve.h"
#include "game/cityview/base_view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/cityview/overlay_mesh.h"
#include "game/placeview/place_view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/game/cityview/scene_view.h"
#include "tests/support/top_down_view.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr float kOverlayPi = 3.14159265f;
constexpr ColorRGBA kRed{200, 10, 20, 128};
constexpr ColorRGBA kBlue{0, 0, 255, 255};

// A grid of cell types (and sub-values) for the cell grid overlay.
struct TestCells {
    i32 width, height;
    std::vector<u8> types;
    std::vector<u8> subs;

    TestCells(i32 w, i32 h, u8 type, u8 sub)
        : width(w), height(h), types(size_t(w * h), type), subs(size_t(w * h), sub) {}
    void set(i32 x, i32 y, u8 type, u8 sub) {
        types[size_t(y * width + x)] = type;
        subs[size_t(y * width + x)] = sub;
    }
    // The result borrows this object through a plain pointer, so the TestCells must outlive the
    // grid call. The reader picks `subs` when `sub` is set and checks no bounds: x and y have to
    // lie inside width and height.
    OverlayCells cells() const {
        return OverlayCells{width, height, this, [](const void* s, i32 x, i32 y, bool sub) {
                                const TestCells* t = static_cast<const TestCells*>(s);
                                return (sub ? t->subs : t->types)[size_t(y * t->width + x)];
                            }};
    }
};

class ViewOverlaysTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so the failure has
        // to be asked for here to stop the rest.
        if (HasFatalFailure()) return;
        // The sides differ, 8 by 4 texels, so that texture coordinates with swapped axes give
        // wrong fractions and fail the test.
        tmp.write("TEXTURE/OVL.TGA", datagen::tga_file(datagen::solid_image(8, 4, 0xFF336699u), 32, false));
        select_display_mode(0);  // 640 x 480
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        // Both modes belong to global objects that outlive the test; TearDown() puts them back.
        saved_game_mode = sys.game_mode;
        saved_cell_mode = city_view.cell_display_mode;
        scene.reset();
        scene.init();
        set_up_top_down_view(&v, 640, 480);
        cam.init();
        // `v`, `cam` and `scene` are members of the fixture and the view just gets their
        // addresses, so TearDown() releases them one by one.
        view.view = &v;
        view.cam_man = &cam;
        view.shown = &scene;
        canvas.clear_batch();
    }
    void TearDown() override {
        sys.game_mode = saved_game_mode;
        city_view.cell_display_mode = saved_cell_mode;
        cam.deinit();
        // Comes before the texture manager's deinit(), because the materials of the scene's
        // overlay mesh hold textures.
        scene.free();
        v.free();
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        DeviceTest::TearDown();
    }
    // Null until a first shape has been added, which is why the tests assert on it before they
    // look inside.
    Plane* mesh() { return scene.extra_mesh; }
    // `n` counts through the whole mesh. A quad takes four vertices, so the third quad starts at
    // vertex 8; a line takes two, so the tenth line ends at vertex 19.
    const overlay::Vertex* vertex(i32 n) { return overlay::vertices(mesh()) + n; }

    Scene scene;
    View v;
    CamMan cam;
    SceneView view;
    i8 saved_game_mode = 0;
    u8 saved_cell_mode = 0;
};

TEST_F(ViewOverlaysTest, QuadsShareAnEqualMaterialAndMapTheirTexels) {
    view.add_overlay_quad(0, 0, 32, 16, kRed, 2.0f, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(mesh(), nullptr) << "the first shape makes the overlay mesh";
    view.add_overlay_quad(64, 0, 96, 16, kRed, 2.0f, nullptr, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(mesh()->material_count, 1);
    // Two quads of two triangles each. They share one material as colour, pass and lack of a
    // texture are equal.
    EXPECT_EQ(mesh()->triangle_count, 4);
    const Material& m = mesh()->materials[0];
    EXPECT_EQ(m.stage_mode, 1);
    EXPECT_EQ(m.shade_mode, 16);
    EXPECT_EQ(m.filter_mode, 2);
    EXPECT_EQ(m.pass, 2);
    // Corners (x1, y1), (x2, y1), (x1, y2), (x2, y2); the device's colour order.
    EXPECT_EQ(vertex(5)->position.x, 96.0f);
    EXPECT_EQ(vertex(5)->position.y, 0.0f);
    EXPECT_EQ(vertex(6)->position.y, 16.0f);
    EXPECT_EQ(vertex(6)->position.z, 2.0f);
    EXPECT_EQ(vertex(0)->colour.r, 200);
    EXPECT_EQ(vertex(0)->colour.b, 20);
    EXPECT_EQ(vertex(0)->colour.a, 128);
    // The second triangle of the first quad is 2, 1, 3: it shares the diagonal between corners 1
    // and 2 with the first triangle.
    EXPECT_EQ(mesh()->indices[3], 2);
    EXPECT_EQ(mesh()->indices[4], 1);
    EXPECT_EQ(mesh()->indices[5], 3);

    // The texture's own edges by default (8 x 4 texels); the first
    // coordinate runs along y.
    const i32 d = BaseView::kTexelDefault;
    // The defaults stand for texels 0 to 7 and 0 to 3, and coordinates point at texel middles: (0
    // + 0.5) / 8 at one edge, (3 + 0.5) / 4 at the other. From vertex 8 to 9 x grows and only v
    // changes, so v runs along x.
    view.add_overlay_quad(0, 0, 10, 10, kRed, 0.0f, "OVL", d, d, d, d, nullptr);
    EXPECT_EQ(mesh()->material_count, 2);
    EXPECT_NE(mesh()->materials[1].textures[0], nullptr);
    EXPECT_FLOAT_EQ(vertex(8)->u, 0.5f / 8);
    EXPECT_FLOAT_EQ(vertex(8)->v, 0.5f / 4);
    EXPECT_FLOAT_EQ(vertex(9)->u, 0.5f / 8);
    EXPECT_FLOAT_EQ(vertex(9)->v, 3.5f / 4);
    EXPECT_FLOAT_EQ(vertex(10)->u, 7.5f / 8);
    // The four numbers are u and v of the first corner, then u and v of the opposite one: vertex
    // 12 gets u = (2 + 0.5) / 8 and vertex 15 gets v = (2 + 0.5) / 4.
    view.add_overlay_quad(0, 0, 10, 10, kRed, 0.0f, "OVL", 2, 1, 5, 2, nullptr);
    EXPECT_EQ(mesh()->material_count, 2) << "same texture, same material";
    EXPECT_FLOAT_EQ(vertex(12)->u, 2.5f / 8);
    EXPECT_FLOAT_EQ(vertex(15)->v, 2.5f / 4);

    // Emptied for the next frame, the mesh keeps its storage.
    const i32 capacity = mesh()->vertex_capacity;
    mesh()->clear();
    EXPECT_EQ(mesh()->vertex_count, 0);
    EXPECT_EQ(mesh()->vertex_capacity, capacity);
}

TEST_F(ViewOverlaysTest, ATextureStillLoadingGivesTheWholeTexture) {
    TextureBase* loading = texture_manager.load("OVL", TextureManager::LOAD_IMAGE, true, false);
    ASSERT_NE(loading, nullptr);
    // The test has a point only while the load is unfinished; a texture that is ready would give
    // the coordinates of texels 2, 1, 5, 2.
    ASSERT_FALSE(loading->is_ready());
    view.add_overlay_quad(0, 0, 10, 10, kRed, 0.0f, "OVL", 2, 1, 5, 2, nullptr);
    // Pairs of u and v in corner order. The values are exactly 0 and 1, without the half texel
    // that a loaded texture gets, so they can be compared with EXPECT_EQ.
    const float want[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (i32 i = 0; i < 4; i++) {
        EXPECT_EQ(vertex(i)->u, want[i][0]) << i;
        EXPECT_EQ(vertex(i)->v, want[i][1]) << i;
    }
    // The mesh goes first, since its material uses the texture; then the test gives back what its
    // own load() returned, and the last call deals with the load still pending.
    scene.free_extra_mesh();
    texture_manager.release(loading);
    texture_manager.update_loads(true);
}

TEST_F(ViewOverlaysTest, CurvesDrawAsLinesWithTheirHandlesOnTheCanvas) {
    view.add_overlay_line({0, 0, 0}, {10, 20, 30}, kBlue, nullptr);
    ASSERT_NE(mesh(), nullptr);
    // A line takes one entry in the triangle list, with kNoIndex in place of the third corner, so
    // triangle_count counts lines here.
    EXPECT_EQ(mesh()->triangle_count, 1);
    EXPECT_EQ(mesh()->indices[2], Plane::kNoIndex) << "a line primitive";
    EXPECT_EQ(mesh()->materials[0].shade_mode, 15);
    EXPECT_EQ(vertex(1)->position.z, 30.0f);
    mesh()->clear();

    BezierCurve bezier;
    bezier.set({-300, 0, 0}, {-100, 200, 0}, {100, -100, 0}, {300, 0, 0});
    struct Case {
        bool handles;
        i32 lines;
        i32 markers;
    };
    // The curve itself is drawn as 10 lines. Handles add 3 more, and one marker for each of the 4
    // control points. The case without handles runs last, so the mesh checked after the loop ends
    // with the curve's own last line, at vertex 19.
    for (const Case& c : {Case{true, 13, 4}, Case{false, 10, 0}}) {
        canvas.clear_batch();
        mesh()->clear();
        view.add_overlay_curve(&bezier, kBlue, c.handles);
        EXPECT_EQ(mesh()->triangle_count, c.lines) << c.handles;
        i32 markers = 0;
        // A marker is known by its colour and its width: 6 pixels, twice a half size of 3.
        for (const CanvasQuad& q : canvas_quads())
            if (q.colour == BaseView::handle_colour.color_to_argb() && q.right - q.left == 6) markers++;
        EXPECT_EQ(markers, c.markers) << c.handles;
    }
    // The curve's last piece ends at its end point.
    EXPECT_FLOAT_EQ(vertex(19)->position.x, 300.0f);

    StraightCurve line;
    line.set({0, 0, 0}, {200, 0, 0});
    mesh()->clear();
    canvas.clear_batch();
    view.add_overlay_curve(&line, kBlue, true);
    // A straight curve needs no pieces: one line from end to end, with a marker at both ends.
    EXPECT_EQ(mesh()->triangle_count, 1);
    EXPECT_EQ(canvas_quads().size(), 2u) << "two squares (no font is loaded here for their labels)";

    StraightCurve hidden;
    // So far to the side that the whole curve is out of view; then not even its line enters the
    // mesh.
    hidden.set({90000, 0, 0}, {90100, 0, 0});
    mesh()->clear();
    view.add_overlay_curve(&hidden, kBlue, true);
    EXPECT_EQ(mesh()->triangle_count, 0);
}

TEST_F(ViewOverlaysTest, MarkersOffTheScreenDrawNothingAndTheVeilDarkensOrLightens) {
    // The point lands on (320, 240), the middle of the 640 x 480 picture. A half size of 4 puts
    // the square's left edge at 320 - 4 = 316 and its bottom at 240 + 4 = 244.
    const ScreenMarker on = view.draw_screen_marker({100, 50, 0}, kBlue, BaseView::kNoLabel, 4);
    EXPECT_EQ(on.half_size, 4);
    EXPECT_EQ(on.x, 320);
    EXPECT_EQ(on.y, 240);
    std::vector<CanvasQuad> quads = canvas_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].left, 316);
    EXPECT_EQ(quads[0].bottom, 244);
    EXPECT_EQ(quads[0].colour, 0xFF0000FFu);

    canvas.clear_batch();
    // The first point is straight above the one that was drawn, at height 2000; the second is far
    // off to the side. A half size of -1 reports that nothing was drawn, and the label 7 does not
    // appear either.
    for (const D3DVECTOR& p : {D3DVECTOR{100, 50, 2000}, D3DVECTOR{50000, 50, 0}}) {
        EXPECT_EQ(view.draw_screen_marker(p, kBlue, 7, 4).half_size, -1) << p.z;
    }
    EXPECT_TRUE(canvas_quads().empty());

    struct Case {
        i8 level;
        i32 quads;
        u32 colour;
    };
    // Level 5 is neutral and draws nothing. Lower levels lay black over the picture and higher
    // ones white, with 16 of alpha per step: level 0 is 5 steps, 5 x 16 = 80 = 0x50. The alpha
    // stops at 255: level -20 would give 25 x 16 = 400 and becomes 0xFF.
    const Case cases[] = {{5, 0, 0},           {0, 1, 0x50000000u},   {10, 1, 0x50FFFFFFu},
                          {4, 1, 0x10000000u}, {-20, 1, 0xFF000000u}, {100, 1, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        canvas.clear_batch();
        view.draw_brightness_veil(c.level);
        quads = canvas_quads();
        ASSERT_EQ(i32(quads.size()), c.quads) << int(c.level);
        // The neutral level leaves the list empty, so there is no quads[0] to look at.
        if (!c.quads) continue;
        EXPECT_EQ(quads[0].colour, c.colour) << int(c.level);
        EXPECT_EQ(quads[0].left, 0);
        // The edges are inclusive: 639 and 479 are the last column and row of a 640 x 480 picture.
        EXPECT_EQ(quads[0].right, 639);
        EXPECT_EQ(quads[0].bottom, 479);
    }
}

TEST_F(ViewOverlaysTest, TheCellGridJoinsUniformRectanglesIntoOneQuad) {
    sys.game_mode = GAME_MODE_CITY;
    city_view.cell_display_mode = 1;
    TestCells uniform(8, 8, 1, 0);  // OPEN everywhere
    view.build_cell_grid(uniform.cells(), 0, nullptr);
    ASSERT_NE(mesh(), nullptr);
    ASSERT_EQ(mesh()->triangle_count, 2);
    EXPECT_EQ(mesh()->materials[0].stage_mode, 0x20011);
    EXPECT_EQ(mesh()->materials[0].shade_mode, 14);
    EXPECT_EQ(mesh()->materials[0].flags, 0u);
    // A cell is 16 units wide, so 8 cells end at 128.
    EXPECT_EQ(vertex(3)->position.x, 128.0f);
    EXPECT_EQ(vertex(3)->position.y, 128.0f);
    EXPECT_EQ(vertex(3)->u, 8.0f) << "the grid texture repeats once per cell";
    EXPECT_EQ(vertex(0)->colour.r, 32);
    EXPECT_EQ(vertex(0)->colour.a, 136);

    // A last cell that differs splits the grid down to single cells along
    // that corner: 3 quarters, 3 eighths, then 4 single cells.
    struct Case {
        u8 mode;
        u8 corner_type, corner_sub;
        i32 quads;
        // An alpha of 0 marks the cases where the corner cell is not drawn, so there is no colour
        // to compare.
        ColorRGBA corner_colour;
    };
    // Where the corner is left out, the grid is still split down to single cells around it, and
    // the count is 3 + 3 + 3 = 9 instead of 10.
    const Case cases[] = {
        {1, 11, 0, 10, {255, 255, 255, 136}},  // a stair in the corner
        {1, 0, 0, 9, {}},                      // air is not drawn
        {1, 15, 0, 9, {}},                     // a type without a colour neither
        {2, 1, 3, 10, {0, 255, 255, 136}},     // by sub-value
        {2, 1, 5, 9, {}},                      // sub-values above 4 are not drawn
        {0, 11, 3, 1, {32, 32, 32, 136}},      // no display mode: one quad of the first colour
    };
    for (const Case& c : cases) {
        city_view.cell_display_mode = c.mode;
        // Type 1 and sub-value 1 both have a colour, so the other cells are drawn in mode 1 as
        // well as in mode 2. In the mode 2 cases the corner keeps type 1 and differs by its
        // sub-value alone.
        TestCells cells(8, 8, 1, 1);
        cells.set(7, 7, c.corner_type, c.corner_sub);
        mesh()->clear();
        view.build_cell_grid(cells.cells(), 1, nullptr);
        EXPECT_EQ(mesh()->triangle_count, 2 * c.quads) << int(c.mode) << " " << int(c.corner_type);
        EXPECT_EQ(mesh()->materials[0].flags, 0x20u) << "the floor-one flag";
        if (c.corner_colour.a == 0) continue;
        // The corner cell is the last quad added, so its first vertex is the fourth from the end.
        const overlay::Vertex* last = vertex(mesh()->vertex_count - 4);
        // With a single quad, those four vertices belong to the whole grid, which starts at 0.
        // Otherwise the corner cell starts at 7 x 16 = 112.
        if (c.quads > 1) {
            EXPECT_EQ(last->position.x, 112.0f);
            EXPECT_EQ(last->position.y, 112.0f);
            EXPECT_EQ(vertex(mesh()->vertex_count - 1)->position.x, 128.0f);
        }
        EXPECT_EQ(last->colour.r, c.corner_colour.r) << int(c.mode);
        EXPECT_EQ(last->colour.g, c.corner_colour.g) << int(c.mode);
        EXPECT_EQ(last->colour.b, c.corner_colour.b) << int(c.mode);
    }
}

TEST_F(ViewOverlaysTest, InThePlaceViewItsOwnGridModeColoursTheCells) {
    // The game mode decides whose setting counts: place_view.grid_overlay here,
    // city_view.cell_display_mode in the city. Both halves of the test set the two settings
    // against each other, so reading the wrong one changes the number of quads.
    sys.game_mode = GAME_MODE_PLACE;
    city_view.cell_display_mode = 0;
    place_view.grid_overlay = 1;
    // A stair in the corner splits the grid into ten quads when cells are
    // coloured, and leaves one quad when they are not.
    TestCells cells(8, 8, 1, 1);
    cells.set(7, 7, 11, 0);
    view.build_cell_grid(cells.cells(), 0, nullptr);
    ASSERT_NE(mesh(), nullptr);
    EXPECT_EQ(mesh()->triangle_count, 2 * 10);
    place_view.grid_overlay = 0;
    city_view.cell_display_mode = 1;  // the city view's mode does not apply here
    mesh()->clear();
    view.build_cell_grid(cells.cells(), 0, nullptr);
    EXPECT_EQ(mesh()->triangle_count, 2);
    city_view.cell_display_mode = 0;
}

TEST_F(ViewOverlaysTest, ScriptedCameraMovesSetAtOnceOrStartAMove) {
    // A duration of 0 writes the view's camera at once and leaves no move behind.
    view.move_camera({500, 600, 10}, 1.0f, 0.5f, 800.0f, 0, 0.2f, 0.3f);
    EXPECT_FALSE(view.camera_moving());
    EXPECT_EQ(v.camera.target.x, 500.0f);
    EXPECT_EQ(v.camera.heading, 1.0f);
    EXPECT_EQ(v.camera.pitch, 0.5f);
    EXPECT_EQ(v.camera.distance, 800.0f);

    view.move_camera({0, 0, 0}, 0.0f, 0.7f, 400.0f, 1500, 0.2f, 0.3f);
    EXPECT_TRUE(view.camera_moving());
    // With a duration, only the CamMan is filled in: `to` gets the new camera, while the view's
    // camera stays where the first call put it.
    EXPECT_EQ(v.camera.target.x, 500.0f) << "the move has not run yet";
    EXPECT_EQ(cam.duration, 1500);
    EXPECT_FLOAT_EQ(cam.accelerate, 0.2f);
    EXPECT_FLOAT_EQ(cam.decelerate, 0.3f);
    EXPECT_EQ(cam.to.distance, 400.0f);

    // By eye and target: the eye straight above the target looks down.
    view.move_camera_to_points({100, 200, 1000}, {100, 200, 0}, 0, 0, 0);
    // The move of 1500 ms from the call before was still under way, so setting the camera at once
    // also has to end a running move.
    EXPECT_FALSE(view.camera_moving());
    EXPECT_NEAR(v.camera.target.y, 200.0f, 1e-3f);
    EXPECT_NEAR(v.camera.distance, 1000.0f, 1e-2f);
    EXPECT_NEAR(v.camera.pitch, kOverlayPi / 2, 1e-3f);

    struct Case {
        float facing, building, offset;
        i32 aim;
        float yaw, z;
    };
    // The yaw is facing + building + offset + a quarter turn, brought back into one turn: facing
    // pi gives 3 pi / 2, which becomes -pi / 2, and a building angle of 40 pi is 20 whole turns
    // and drops out. Aim 0 takes the height from the first point, 60 + 10 = 70; aim 1 takes it
    // from the second, 10 + 10 = 20.
    const Case cases[] = {{0, 0, 0, 0, kOverlayPi / 2, 70},
                          {kOverlayPi, 0, 0, 1, -kOverlayPi / 2, 20},
                          {kOverlayPi / 2, 0, 0, 0, kOverlayPi, 70},
                          {0, 40 * kOverlayPi, 0.25f, 0, kOverlayPi / 2 + 0.25f, 70}};
    for (const Case& c : cases) {
        D3DVECTOR target;
        float yaw = 0;
        BaseView::unit_camera({1, 2, 60}, {1, 2, 10}, c.facing, c.building, c.offset, 10.0f, c.aim, &target, &yaw);
        EXPECT_NEAR(yaw, c.yaw, 1e-4f) << c.facing << " " << c.building;
        EXPECT_EQ(target.z, c.z) << c.aim;
    }
}

TEST_F(ViewOverlaysTest, TheHooksRectangleButtonShowsItsStateByColour) {
    struct Case {
        bool pressed, hover;
        u32 fill;
    };
    // Pressed wins over hover: the first case has both set and gets a fill of its own.
    for (const Case& c :
         {Case{true, true, 0xFFBBDDFFu}, Case{false, true, 0xFFCC8888u}, Case{false, false, 0xFFDDDDDDu}}) {
        canvas.clear_batch();
        ViewHooks::draw_rect_button(nullptr, 2, 10, 20, 109, 39, "Go", c.pressed, c.hover);
        const std::vector<CanvasQuad> quads = canvas_quads();
        // The order counts: the fill is the first quad and the frame follows, so that the frame
        // stays visible on top.
        ASSERT_GE(quads.size(), 2u);
        EXPECT_EQ(quads[0].colour, c.fill);
        EXPECT_EQ(quads[0].left, 10);
        EXPECT_EQ(quads[0].bottom, 39);
        EXPECT_EQ(quads[1].colour, 0xFF000000u) << "a black frame";
    }
    // The caption belongs to the text pass alone.
    canvas.clear_batch();
    ViewHooks::draw_rect_button(nullptr, 4, 10, 20, 109, 39, "Go", false, false);
    // Neither pressed nor hovered, the button would be filled with this colour, so finding it here
    // would mean that pass 4 had drawn the body again.
    for (const CanvasQuad& q : canvas_quads()) EXPECT_NE(q.colour, 0xFFDDDDDDu);
    EXPECT_EQ(view_hooks.empty_input_hook(), 0);
    u8 flag = 2;
    ViewHooks::toggle_flag(&flag);
    // Only the lowest bit flips, 2 to 3, and the other bit stays set; a logical not would have
    // given 0.
    EXPECT_EQ(flag, 3);
}

}  // namespace
