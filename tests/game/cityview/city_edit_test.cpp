// The city view's editing modes driven with scripted mouse input: a camera
// straight above the city turns world points into screen points, the mouse
// state of each frame is written into the input device and the mode's
// handler runs as the frame runs it. Decor types get a flat square as their
// model, and the decor actors stand in one scene group so that picking finds
// them. Modes 11 to 13 place, delete and mark decor, the editor's commands
// turn, raise and retype the decor preview; modes 19 to 24 draw and
// mark city boxes, add walker emitters on road pieces and list lights; the
// script inspector names the script of a clicked item's type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "game/city/bldg_mesh.h"
#include "game/city/city_box.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/city/walker_emitter.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/cityview/overlay_mesh.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/roads/road2.h"
#include "platform/clock.h"
#include "tests/game/cityview/city_view_fixture.h"
#include "tests/game/editor/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kHalfPi = 3.14159265f / 2;
constexpr float kCameraDistance = 3000.0f;
constexpr float kSquare = 60.0f;  // half the side of a decor's square
// How far a point read back through the screen may lie from where it was projected.
constexpr float kPixelSlack = 10.0f;

// A kind-1 vertex: position, normal, colour, one texture coordinate.
struct EditVertex {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
};

// A model of an upward square of side 2 s around its origin.
ActorDef* edit_square_model(float s) {
    ActorDef* def = new ActorDef;
    def->reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(4, 2, 1, 1);
    auto* v = static_cast<EditVertex*>(mesh->get_vertices(nullptr));
    const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    // The corners are white, so a tint put on an actor shows as a change of vertex colour.
    for (i32 i = 0; i < 4; ++i) v[i] = EditVertex{corners[i][0], corners[i][1], 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    mesh->set_triangle(0, 0, 0, 1, 2);
    mesh->set_triangle(1, 0, 0, 2, 3);
    // The corners lie about 1.41 s from the middle, so a radius of 1.5 s encloses the whole
    // square.
    const float sphere[4] = {0, 0, 0, s * 1.5f};
    def->attach_model(mesh, sphere);
    return def;
}

// Drives the editing tools without a window. A test turns a world point into a mouse position with
// mouse_at(), then press(), release() or frame() sets the event and runs the current mode's
// handler once. Tools that are called directly get their event set by the test itself. An actor
// has to pass through pickable() before a test relies on clicking it.
class CityEditTest : public CityViewFixture {
protected:
    void SetUp() override {
        CityViewFixture::SetUp();
        // Straight down on (1000, 1000).
        CameraParams camera;
        city_view.view->get_camera(&camera);
        camera.target = D3DVECTOR{1000, 1000, 0};
        camera.heading = 0.0f;
        camera.pitch = kHalfPi;
        camera.distance = kCameraDistance;
        city_view.view->set_camera(&camera);
        scene = city_view.current_scene();
        ASSERT_NE(scene, nullptr);
        group = scene->add_group();
        Box3 everywhere{{-100000, -100000, -100000}, {100000, 100000, 100000}};
        group->init(&everywhere);
        input_device.event_is_mouse = 1;
    }
    void TearDown() override {
        // The mode is left first, while the scene, the decors and their types still exist, because
        // leaving a mode may drop a preview or clear marks on them.
        city_view.set_mode(CITY_MODE_SELECT);
        input_device.modifiers = 0;
        input_device.left_held = input_device.right_held = 0;
        input_device.left_button = input_device.right_button = InputButton{};
        input_device.event_type = 0;
        input_device.event_is_mouse = 0;
        // The order follows who uses whom: actors are built from the types' models and owned by
        // decors, and decors hold uses of their types. So the actors go first, then the decors,
        // then the types.
        CityView::delete_scene_actors(scene);
        decor_array.clear();
        decor_info_array.deinit();
        CityViewFixture::TearDown();
    }

    // A decor type of that name with a square for its model.
    DecorInfo* decor_type(const char* name) {
        DecorInfo* info = decor_info_array.create(name, DecorInfo::kDefaultFolder);
        // The model is set by hand, so no model file is needed. It has to be there before
        // decor_at() asks the view for an actor of this type.
        info->model = edit_square_model(kSquare);
        return info;
    }
    // A decor of the type at (x, y) with its actor standing in the pickable group.
    Decor* decor_at(DecorInfo* info, float x, float y) {
        Decor* decor = decor_array.get(decor_array.add(i16(city_id), 0, info));
        decor->set_position(x, y, 0);
        // This call makes the decor's actor, so actor_index can only be read after it.
        city_view.apply_decor_appearance(decor);
        pickable(CityView::world_actor(decor->actor_index));
        return decor;
    }
    void pickable(Actor* actor) {
        ASSERT_NE(actor, nullptr);
        put_in_group(actor, group);
        // Marks the actor as seen in the last drawn frame, since frame() only runs the mode's
        // handler.
        actor->drawn = 1;
    }
    Actor* actor_of(const Decor* decor) const { return CityView::world_actor(decor->actor_index); }
    static u32 first_colour(const Actor* actor) {
        // Reading one vertex is enough because all four corners start with the same colour. The
        // cast holds only for meshes built by edit_square_model().
        return static_cast<const EditVertex*>(actor->mesh->get_vertices(nullptr))[0].colour;
    }

    void screen(float x, float y, float z, i32* sx, i32* sy) {
        const D3DVECTOR p{x, y, z};
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&p, sx, sy, &depth));
    }
    // Projects a point on the ground. For a point above it, call screen() with its height, or the
    // mouse lands beside it.
    void mouse_at(float x, float y) { screen(x, y, 0, &input_device.x, &input_device.y); }
    // A type of -1 is a frame without an event, in which the handler only follows the mouse. The
    // type is put back to -1 afterwards, so an event is seen by one run only.
    void frame(i32 type = -1) {
        input_device.event_type = type;
        city_view.dispatch_mode();
        input_device.event_type = -1;
    }
    // A press (single or double) of the left button where the mouse is.
    void press(i32 count = 1) {
        input_device.left_held = 1;
        // The fields are the press position, the release position, the click count, the press time
        // and the release time. The release fields stay 0 until release() fills them in.
        input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, count, misc.get_time_ms(), 0};
        frame(InputDevice::LEFT_PRESS);
    }
    void release() {
        input_device.left_held = 0;
        input_device.left_button.release_x = input_device.x;
        input_device.left_button.release_y = input_device.y;
        // The release time is made up as 50 ms after the press, so the click is short however long
        // the test takes.
        input_device.left_button.release_time = input_device.left_button.press_time + 50;
        frame(InputDevice::LEFT_RELEASE);
    }
    // A quick click, released this frame.
    void click() {
        press();
        release();
    }
    // The double click arrives as one press with a count of 2; no single press comes before it.
    void double_press() {
        press(2);
        release();
    }

    Scene* scene = nullptr;
    SceneGroup* group = nullptr;
};

// Other tests lean on these values: the emitter test expects type RESIDENTIAL and weight 100 on an
// emitter it adds without setting either.
TEST_F(CityEditTest, ToolsStartFromTheirDefaults) {
    EXPECT_EQ(city_view.brush_radius, 256.0f);
    EXPECT_EQ(city_view.flatten_radius, 256.0f);
    EXPECT_EQ(city_view.rect_grid, 256.0f);
    EXPECT_EQ(city_view.rect_height, -200.0f);
    EXPECT_EQ(city_view.land_texture, 1);
    EXPECT_EQ(city_view.second_layer, 255);
    EXPECT_EQ(city_view.emitter_type, WalkerEmitter::RESIDENTIAL);
    EXPECT_EQ(city_view.emitter_weight, 100);
    EXPECT_EQ(city_view.selected_light, -1);
}

TEST_F(CityEditTest, AGridOfTwoHundredFiftySixPlacesDecorOnlyAtItsMultiples) {
    DecorInfo* tree = decor_type("TREE");
    city_view.choose_decor(tree);
    city_view.decor_grid = 256.0f;
    city_view.set_mode(CITY_MODE_ADD_DECOR);
    // Positions snap down, not to the nearest multiple: 1000 / 256 is 3.9, which gives 3 * 256 =
    // 768 although 1024 is closer. In the same way 1300 / 256 is 5.08 and gives 1280.
    struct Case {
        float x, y, snapped_x, snapped_y;
    } cases[] = {{700, 1300, 512, 1280}, {1000, 1100, 768, 1024}, {1500.5f, 900, 1280, 768}};
    for (const Case& c : cases) {
        mouse_at(c.x, c.y);
        frame();
        ASSERT_NE(city_view.decor_preview, nullptr);
        EXPECT_NEAR(city_view.decor_preview->get_position().x, c.snapped_x, 0.01f) << c.x;
        const i32 before = city(city_id)->list_count(City::DECORS);
        double_press();
        ASSERT_EQ(city(city_id)->list_count(City::DECORS), before + 1) << c.x;
        // List positions count from 1, so the decor just added is at before + 1.
        const Decor* placed = decor_array.get(city(city_id)->list_id(City::DECORS, before + 1));
        EXPECT_EQ(placed->x, c.snapped_x) << c.x;
        EXPECT_EQ(placed->y, c.snapped_y) << c.x;
        EXPECT_EQ(placed->info, tree);
        EXPECT_NE(actor_of(placed), nullptr) << "placed decor gets its look at once";
    }
    // Leaving drops the preview and the chosen type's use: only the decors
    // hold the type now.
    city_view.set_mode(CITY_MODE_DECOR);
    EXPECT_EQ(city_view.decor_preview, nullptr);
    EXPECT_EQ(city_view.chosen_decor, nullptr);
    // One use for each of the three placed decors.
    EXPECT_EQ(tree->use_count, 3);
}

TEST_F(CityEditTest, ShiftOrCtrlClickTakesADecorsTypeAndShiftAlsoRemovesIt) {
    // Both keys held together count as neither: the chosen type stays TREE and the clicked bench
    // stays in the city.
    struct Case {
        u16 keys;
        bool switched, removed;
    } cases[] = {{InputDevice::LEFT_SHIFT, true, true},
                 {InputDevice::LEFT_CTRL, true, false},
                 {InputDevice::LEFT_SHIFT | InputDevice::LEFT_CTRL, false, false}};
    DecorInfo* tree = decor_type("TREE");
    DecorInfo* bench = decor_type("BENCH");
    // The test's own uses keep both types through every case.
    tree->add_use();
    // A type goes when its last use is given back, and the next case would then choose a type that
    // no longer exists.
    bench->add_use();
    for (const Case& c : cases) {
        city_view.choose_decor(tree);
        city_view.set_mode(CITY_MODE_ADD_DECOR);
        Decor* clicked = decor_at(bench, 1200, 800);
        const i32 id = clicked->id;
        mouse_at(1200, 800);
        // A frame without an event comes first, so that the preview already stands under the mouse
        // when the click arrives and its place can be compared afterwards.
        frame();
        input_device.modifiers = c.keys;
        click();
        input_device.modifiers = 0;
        EXPECT_EQ(city_view.chosen_decor, c.switched ? bench : tree) << c.keys;
        EXPECT_EQ(decor_array.get(id) == nullptr, c.removed) << c.keys;
        ASSERT_NE(city_view.decor_preview, nullptr);
        EXPECT_NEAR(city_view.decor_preview->get_position().x, 1200.0f, kPixelSlack) << "the preview keeps its place";
        city_view.set_mode(CITY_MODE_DECOR);
        // Every case puts its bench on the same spot. One left behind would lie under the next
        // case's click and could be picked instead of the new one.
        if (!c.removed) decor_array.remove(id);
    }
}

TEST_F(CityEditTest, AChosenDecorTypeDoesNotOutliveTheTypes) {
    // Released under mode 11, the type is forgotten, not given back.
    city_view.choose_decor(decor_type("TREE"));
    city_view.set_mode(CITY_MODE_ADD_DECOR);
    mouse_at(700, 1300);
    frame();
    ASSERT_NE(city_view.decor_preview, nullptr);
    // The preview actor is built from the type's model, so it must go before the types are
    // released.
    CityView::delete_actor(city_view.decor_preview);
    decor_info_array.deinit();
    frame();
    EXPECT_EQ(city_view.chosen_decor, nullptr);
    city_view.set_mode(CITY_MODE_DECOR);

    // Chosen outside mode 11, the view's end gives its use back, so the
    // type it alone held goes with it.
    city_view.choose_decor(decor_type("BENCH"));
    ASSERT_EQ(decor_info_array.count, 1);
    city_view.deinit();
    // TearDown passes this pointer to delete_scene_actors, so it must not keep naming a scene that
    // is gone.
    scene = nullptr;  // went with the view's city
    EXPECT_EQ(city_view.chosen_decor, nullptr);
    EXPECT_EQ(decor_info_array.count, 0);
}

TEST_F(CityEditTest, EditorCommandsTurnRaiseAndRetypeTheDecorPreview) {
    TempDir dir;
    // The command's answer names a file of the decor folder, so a folder with that one file is set
    // up and made the working directory. `cwd` is declared after `dir` and is therefore undone
    // before it.
    ScopedCwd cwd{dir.path()};
    dir.write("MODEL/EXTERIOR/DECOR/BENCH.SMO", "model");
    DecorInfo* tree = decor_type("TREE");
    DecorInfo* bench = decor_type("BENCH");
    city_view.choose_decor(tree);
    city_view.set_mode(CITY_MODE_ADD_DECOR);
    mouse_at(700, 1300);
    frame();
    ASSERT_NE(city_view.decor_preview, nullptr);
    EditMenuItem item;
    {
        // The host answers the command's question with the given text and records what was asked.
        // The question shows the present yaw of 0; the answer is in degrees and is stored in
        // radians, so 90 becomes 1.5707963. Each command gets a host of its own, so answers cannot
        // run over into the next one.
        ScriptedHost host({"90"});
        city_edit_set_preview_yaw(&item);
        EXPECT_EQ(host.asked[0], "Yaw=0.000000");
    }
    EXPECT_NEAR(city_view.decor_preview_yaw, 1.5707963f, 1e-5);
    EXPECT_NEAR(city_view.decor_preview->get_yaw(), 1.5707963f, 1e-5);
    {
        ScriptedHost host({"40"});
        city_edit_set_preview_height(&item);
    }
    EXPECT_EQ(city_view.decor_preview_height, 40.0f);
    EXPECT_EQ(city_view.decor_preview->get_position().z, 40.0f);
    {
        ScriptedHost host({"BENCH.SMO"});
        city_edit_choose_decor_type(&item);
    }
    EXPECT_EQ(city_view.chosen_decor, bench);
    frame();
    ASSERT_NE(city_view.decor_preview, nullptr);
    EXPECT_EQ(city_view.decor_preview->get_def(), bench->model) << "the preview is made again with the new type";
    EXPECT_NEAR(city_view.decor_preview->get_yaw(), 1.5707963f, 1e-5) << "at the yaw and height asked";
    EXPECT_EQ(city_view.decor_preview->get_position().z, 40.0f);
}

TEST_F(CityEditTest, DeletingModeTintsTheDecorUnderTheMouseAndRestoresTheOneLeft) {
    DecorInfo* tree = decor_type("TREE");
    Decor* first = decor_at(tree, 900, 1000);
    Decor* second = decor_at(tree, 1300, 1000);
    // The id is copied because `second` must not be read once the double press has removed the
    // decor.
    const i32 second_id = second->id;
    const u32 plain = first_colour(actor_of(first));
    city_view.set_mode(CITY_MODE_DELETE_DECOR);
    mouse_at(900, 1000);
    frame();
    EXPECT_EQ(city_view.hovered_decor, first->id);
    const u32 tint = first_colour(actor_of(first));
    EXPECT_NE(tint, plain);
    // The mask leaves out the top byte, the alpha, so only red, green and blue are compared.
    EXPECT_EQ(tint & 0x00FFFFFFu, 0x00FF0000u) << "translucent red, " << std::hex << tint;

    mouse_at(1300, 1000);
    frame();
    EXPECT_EQ(city_view.hovered_decor, second_id);
    EXPECT_EQ(actor_of(first), nullptr) << "the first one's tinted actor goes";
    // The refresh makes an actor for the decor that has none. The first decor is no longer under
    // the mouse and gets its plain colours; the second keeps the tinted actor it has.
    city_view.update_decor(city(city_id));
    ASSERT_NE(actor_of(first), nullptr);
    EXPECT_EQ(first_colour(actor_of(first)), plain) << "rebuilt in its own look";
    EXPECT_EQ(first_colour(actor_of(second)), tint);

    double_press();
    EXPECT_EQ(decor_array.get(second_id), nullptr);
    EXPECT_EQ(city(city_id)->list_count(City::DECORS), 1);
}

TEST_F(CityEditTest, MarkingModeTogglesMarksAndLeavingClearsThem) {
    DecorInfo* tree = decor_type("TREE");
    Decor* a = decor_at(tree, 900, 1000);
    Decor* b = decor_at(tree, 1300, 1000);
    city_view.set_mode(CITY_MODE_SELECT_DECOR);
    mouse_at(900, 1000);
    press();
    EXPECT_EQ(a->marker, 1);
    EXPECT_EQ(actor_of(a), nullptr) << "the refresh rebuilds it tinted";
    city_view.update_decor(city(city_id));
    // The rebuilt actor is a new one, without the old one's place in the group or its drawn flag,
    // so it has to be made pickable again before the next click on it.
    pickable(actor_of(a));
    mouse_at(1300, 1000);
    input_device.modifiers = InputDevice::LEFT_CTRL;
    press();
    EXPECT_EQ(a->marker, 1) << "Ctrl keeps the other marks";
    EXPECT_EQ(b->marker, 1);
    input_device.modifiers = 0;
    city_view.update_decor(city(city_id));
    pickable(actor_of(b));
    // The clicked decor's own mark must survive the clearing of the others long enough to be
    // toggled. If every mark were cleared first, b would be marked again here instead of ending at
    // 0.
    press();
    EXPECT_EQ(b->marker, 0) << "a marked decor clicked again is unmarked";
    EXPECT_EQ(a->marker, 0) << "without Ctrl the others are unmarked first";
    city_view.update_decor(city(city_id));
    pickable(actor_of(b));
    // Marks b once more, so that leaving the mode has a mark to clear.
    press();
    EXPECT_EQ(b->marker, 1);
    city_view.set_mode(CITY_MODE_DECOR);
    EXPECT_EQ(b->marker, 0);
}

TEST_F(CityEditTest, ABoxDraggedBackwardsIsStoredOrderedAndRaisedWithTheZoom) {
    city_view.set_mode(CITY_MODE_NEW_CITY_BOX);
    mouse_at(1200, 1100);
    const i32 press_y = input_device.y;
    press();
    EXPECT_EQ(city_view.new_box_state, CityView::BOX_BASE);
    // Both coordinates are smaller than at the press, so the second corner lies below the first on
    // each axis and the stored box has to swap them.
    mouse_at(800, 900);
    frame();
    release();
    EXPECT_EQ(city_view.new_box_state, CityView::BOX_HEIGHT);
    // 100 pixels up the screen at camera distance 3000.
    input_device.left_button.press_y = press_y;
    // Screen y grows downwards, so a smaller y means up. At this distance a pixel is worth 10
    // units of height, and 100 pixels give 1000.
    input_device.y = press_y - 100;
    frame();
    EXPECT_NEAR(city_view.new_box_b.z, 1000.0f, 0.01f);
    // Drawing adds to this mesh. It is emptied before the last press, so that the 12 triangles
    // counted below come from that one frame.
    if (scene->extra_mesh) scene->extra_mesh->clear();
    // The box takes three inputs: a press for the first corner, a release for the second, and this
    // press, which fixes the height and stores it.
    press();
    EXPECT_EQ(city_view.new_box_state, CityView::BOX_IDLE);
    ASSERT_EQ(city(city_id)->list_count(City::CITY_BOXES), 1);
    const Box3& box = city(city_id)->get_city_box(1)->box;
    // Screen pixels are a few world units wide at this distance.
    EXPECT_NEAR(box.min.x, 800.0f, kPixelSlack);
    EXPECT_NEAR(box.min.y, 900.0f, kPixelSlack);
    EXPECT_NEAR(box.max.x, 1200.0f, kPixelSlack);
    EXPECT_NEAR(box.max.y, 1100.0f, kPixelSlack);
    EXPECT_EQ(box.min.z, 0.0f);
    EXPECT_NEAR(box.max.z, 1000.0f, 0.01f);
    // The boxes are drawn every frame: six faces of two triangles.
    Plane* overlay = scene->extra_mesh;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->triangle_count, 12);
    const auto* v = static_cast<const overlay::Vertex*>(overlay->get_vertices(nullptr));
    EXPECT_EQ(v[0].colour.r, 255);
    EXPECT_EQ(v[0].colour.g, 170);
    EXPECT_EQ(v[0].colour.a, 102);

    // Leaving mid-way drops a box being drawn.
    press();
    city_view.set_mode(CITY_MODE_MARK_CITY_BOXES);
    EXPECT_EQ(city_view.new_box_state, CityView::BOX_IDLE);
}

TEST_F(CityEditTest, CtrlFlipsOneBoxMarkAndAPlainClickMarksOnlyThatBox) {
    const i32 a = city_box_array.add(city_id, Box3{{850, 950, 0}, {950, 1050, 100}});
    const i32 b = city_box_array.add(city_id, Box3{{1250, 950, 0}, {1350, 1050, 100}});
    auto mark = [](i32 id) { return city_box_array.get_box(id)->mark; };
    city_view.set_mode(CITY_MODE_MARK_CITY_BOXES);
    // x = 900 falls in box a, 1300 in box b and 1100 in the gap between them. The last step shows
    // that a plain click on nothing leaves the marks as they were: a stays marked.
    struct Step {
        float x;
        u16 keys;
        u8 a, b;
    } steps[] = {{900, 0, 1, 0},
                 {1300, InputDevice::LEFT_CTRL, 1, 1},
                 {900, InputDevice::LEFT_CTRL, 0, 1},
                 {900, 0, 1, 0},
                 {1100, 0, 1, 0}};
    for (const Step& s : steps) {
        mouse_at(s.x, 1000);
        input_device.modifiers = s.keys;
        press();
        release();
        EXPECT_EQ(mark(a), s.a) << s.x << " keys " << s.keys;
        EXPECT_EQ(mark(b), s.b) << s.x << " keys " << s.keys;
    }
}

TEST_F(CityEditTest, EmittersAreAddedOnlyOnRoadPiecesAndRemovedWithShiftRightClick) {
    Road2 road_owner;
    Decor other_owner;
    // Both actors share this model and the test owns it, unlike the models that belong to a decor
    // type.
    ActorDef* model = edit_square_model(kSquare);
    Actor* road = city_view.add_actor(model, OWNER_ROAD_PIECE, &road_owner);
    // The square reaches 60 units each way, so the road covers x from 740 to 860 and y from 940 to
    // 1060. The later double press at (810, 1020) is inside it.
    road->set_position_xyz(800, 1000, 0);
    pickable(road);
    Actor* other = city_view.add_actor(model, OWNER_DECOR, &other_owner);
    other->set_position_xyz(1300, 1000, 0);
    pickable(other);
    city_view.set_mode(CITY_MODE_EDIT_WALKER_EMITTERS);
    // The mouse is over a model here, but one owned by a decor: having something under the mouse
    // is not enough to add an emitter.
    mouse_at(1300, 1000);
    frame();
    double_press();
    EXPECT_EQ(city(city_id)->list_count(City::WALKER_EMITTERS), 0) << "off a road piece nothing is added";
    mouse_at(810, 1020);
    double_press();
    ASSERT_EQ(city(city_id)->list_count(City::WALKER_EMITTERS), 1);
    const WalkerEmitter* emitter = walker_emitter_array.get(city(city_id)->list_id(City::WALKER_EMITTERS, 1));
    EXPECT_NEAR(emitter->x, 810.0f, kPixelSlack);
    EXPECT_NEAR(emitter->y, 1020.0f, kPixelSlack);
    EXPECT_EQ(emitter->emitter_type, WalkerEmitter::RESIDENTIAL);
    EXPECT_EQ(emitter->capacity_weight, 100);

    // Shift with a right press away from the road removes what the ray crosses.
    walker_emitter_array.add(city_id, 1300, 1000);
    mouse_at(1300, 1000);
    input_device.modifiers = InputDevice::LEFT_SHIFT;
    input_device.right_held = 1;
    // press() only handles the left button, so the right one is filled in by hand with the same
    // field order.
    input_device.right_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
    frame(InputDevice::RIGHT_PRESS);
    input_device.right_held = 0;
    input_device.modifiers = 0;
    ASSERT_EQ(city(city_id)->list_count(City::WALKER_EMITTERS), 1);
    // The emitter left over must be the one on the road, which shows that the ray removed only the
    // one it crossed.
    EXPECT_NEAR(walker_emitter_array.get(city(city_id)->list_id(City::WALKER_EMITTERS, 1))->x, 810.0f, kPixelSlack);
    city_view.set_mode(CITY_MODE_SELECT);
    // The actors go here and not in TearDown, because the shared model is deleted next and the
    // owners are locals that end with the test.
    CityView::delete_scene_actors(scene);
    model->destroy();
    delete model;
}

TEST_F(CityEditTest, ABlockOnTheGridIsWalledInWithSegmentsOfTheGridSize) {
    // The block tool is called directly rather than through a mode, so this does what frame() does
    // around it.
    auto step = [](i32 type) {
        input_device.event_type = type;
        city_view.edit_building_mesh();
        input_device.event_type = -1;
    };
    ASSERT_EQ(city_view.block_grid, 128.0f);
    ASSERT_EQ(city_view.block_storey, 160.0f);
    mouse_at(1010, 1010);
    const i32 press_y = input_device.y;
    // The press that starts a block is made with Shift held. The state then goes from 1 for the
    // base to 2 for the height, and back to 0 once the block is built.
    input_device.modifiers = InputDevice::LEFT_SHIFT;
    input_device.left_held = 1;
    input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
    step(InputDevice::LEFT_PRESS);
    input_device.modifiers = 0;
    ASSERT_EQ(city_view.block_state, 1);
    // 1010 / 128 is 7.89, so the low corner takes 7 * 128 = 896.
    EXPECT_EQ(city_view.block_a.x, 896.0f) << "snapped down to the grid";
    EXPECT_EQ(city_view.block_a.y, 896.0f);
    mouse_at(1390, 1250);
    step(-1);
    input_device.left_held = 0;
    step(InputDevice::LEFT_RELEASE);
    // The far corner rounds the other way, so the block covers the whole drag: 1390 / 128 is 10.86
    // and gives 11 * 128 = 1408, and 1250 gives 10 * 128 = 1280.
    EXPECT_EQ(city_view.block_b.x, 1408.0f) << "snapped up to the grid";
    EXPECT_EQ(city_view.block_b.y, 1280.0f);
    ASSERT_EQ(city_view.block_state, 2);
    // 20 pixels up at distance 3000 rise 200, snapped up to two storeys.
    input_device.y = press_y - 20;
    step(-1);
    // 200 / 160 is 1.25, which rounds up to two storeys of 160.
    EXPECT_EQ(city_view.block_b.z, 320.0f);
    input_device.left_held = 1;
    input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
    step(InputDevice::LEFT_PRESS);
    ASSERT_NE(city_view.block_mesh, nullptr);
    ASSERT_EQ(city_view.block_mesh->wall_count(), 4);
    // 512 by 384: four and three segments of 128, two storeys each.
    i32 four = 0, three = 0;
    // Slots count from 1. The block spans 1408 - 896 = 512 by 1280 - 896 = 384, and opposite walls
    // are equal, so two walls of each length are expected.
    for (i32 slot = 1; slot <= city_view.block_mesh->slot_count(); ++slot) {
        const BuildingWall* wall = city_view.block_mesh->wall(slot);
        ASSERT_NE(wall, nullptr);
        four += wall->segments == 4;
        three += wall->segments == 3;
        EXPECT_EQ(wall->storeys, 2);
    }
    EXPECT_EQ(four, 2);
    EXPECT_EQ(three, 2);
    EXPECT_NE(city_view.block_actor, nullptr);
    EXPECT_EQ(city_view.block_state, 0);
}

TEST_F(CityEditTest, CurvesAreDrawnPointByPointAndTheirPointsDragged) {
    // Hands the tool a whole click in one call: press and release at the same place, 50 ms apart,
    // with only the release as the event. The tool is passed as a member pointer and called on the
    // city view.
    auto tool_click = [this](float x, float y, void (CityView::*tool)()) {
        mouse_at(x, y);
        input_device.left_button =
            InputButton{input_device.x,     input_device.y,         input_device.x, input_device.y, 1,
                        misc.get_time_ms(), misc.get_time_ms() + 50};
        input_device.event_type = InputDevice::LEFT_RELEASE;
        (city_view.*tool)();
        input_device.event_type = -1;
    };
    // A straight curve is complete after two clicks and a Bezier after four. The loop makes all
    // but the last, at x = 800, 900 and 1000, and the click at (1300, 1100) completes the curve.
    struct Case {
        u8 bezier;
        i32 clicks;
    } cases[] = {{0, 2}, {1, 4}};
    for (const Case& c : cases) {
        const i32 before = city(city_id)->list_count(City::CURVES);
        city_view.curve_bezier = c.bezier;
        for (i32 k = 0; k < c.clicks - 1; ++k) tool_click(800.0f + 100.0f * float(k), 900.0f, &CityView::draw_curve);
        EXPECT_EQ(city(city_id)->list_count(City::CURVES), before) << "one point short of a curve";
        tool_click(1300, 1100, &CityView::draw_curve);
        ASSERT_EQ(city(city_id)->list_count(City::CURVES), before + 1) << int(c.bezier);
        Curve* curve = curve_array.get_curve(city(city_id)->list_id(City::CURVES, before + 1));
        EXPECT_EQ(curve->as_bezier() != nullptr, c.bezier == 1);
        EXPECT_NEAR(curve->start.p.x, 800.0f, kPixelSlack);
        EXPECT_EQ(curve->start.p.z, 1.0f) << "kept just above the ground";
        // The Bezier's end was therefore the second click, at 900, while the straight curve ends
        // at its last click, at 1300.
        EXPECT_NEAR(curve->end.p.x, c.bezier ? 900.0f : 1300.0f, kPixelSlack) << "a Bezier's second point is its end";
    }
    // A press on the straight curve's start picks it; dragging moves it on the ground.
    Curve* straight = curve_array.get_curve(city(city_id)->list_id(City::CURVES, 1));
    // Copied by value, because the drag below changes the point it is compared with.
    const D3DVECTOR start = straight->start.p;
    // The point lies one unit above the ground, so it is projected at its own height and not with
    // mouse_at().
    screen(start.x, start.y, start.z, &input_device.x, &input_device.y);
    input_device.left_held = 1;
    input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
    input_device.event_type = InputDevice::LEFT_PRESS;
    city_view.edit_curves();
    EXPECT_EQ(straight->start.selected, 1);
    // The button is still held and no new event comes, so this call moves the selected point and
    // does not pick again.
    mouse_at(start.x + 200, start.y - 100);
    input_device.event_type = -1;
    city_view.edit_curves();
    EXPECT_NEAR(straight->start.p.x, start.x + 200, kPixelSlack);
    EXPECT_NEAR(straight->start.p.y, start.y - 100, kPixelSlack);
    EXPECT_EQ(straight->start.p.z, start.z);
    EXPECT_NEAR(straight->end.p.x, 1300.0f, kPixelSlack) << "the end was not selected";
    curve_array.clear();
}

TEST_F(CityEditTest, TheScriptInspectorNamesAClickedItemsScriptAndTintsOneActorAtATime) {
    const i16 vase_info = item_res.add_info(ITEM_CLASS_TABLE, 1, "VASE", 1, 1, nullptr);
    const i16 tray_info = item_res.add_info(ITEM_CLASS_TABLE, 2, "TRAY", 1, 1, nullptr);
    std::snprintf(item_res.get_info(vase_info)->particle_file, sizeof ItemInfo::particle_file, "SMOKE.PSC");
    std::snprintf(item_res.get_info(tray_info)->particle_file, sizeof ItemInfo::particle_file, "STEAM.PSC");
    ActorDef* model = edit_square_model(kSquare);
    // A standing item and one a unit carries.
    Item vase, tray;
    vase.info = vase_info;
    tray.info = tray_info;
    // The two owner kinds differ on purpose: the inspector has to accept an item a unit carries as
    // well as one that stands by itself.
    struct Placed {
        Item* item;
        i32 kind;
        float x;
    } placed[] = {{&vase, OWNER_ITEM, 900}, {&tray, OWNER_QUEUE1_ITEM, 1200}};
    for (const Placed& p : placed) {
        Actor* actor = city_view.add_actor(model, p.kind, p.item);
        actor->set_position_xyz(p.x, 1000, 0);
        pickable(actor);
        // The item has to know its actor's index, because the checks below look the actor up
        // through it and expect it to be 0 once the actor is deleted.
        p.item->actor = actor->list_index;
    }
    Decor* bench = decor_at(decor_type("BENCH"), 1000, 1300);
    auto inspect_at = [this](float x, float y) {
        mouse_at(x, y);
        input_device.left_held = 1;
        input_device.left_button = InputButton{input_device.x, input_device.y, 0, 0, 1, misc.get_time_ms(), 0};
        input_device.event_type = InputDevice::LEFT_PRESS;
        city_view.inspect_item_script();
        input_device.event_type = -1;
        input_device.left_held = 0;
    };
    constexpr u32 kRgb = 0x00FFFFFFu, kBlue = 0x000000FFu;

    // Kept apart from the item, since vase.actor turns 0 when the actor goes and the old index is
    // still needed to see that its slot is empty.
    const i32 vase_actor = vase.actor;
    inspect_at(900, 1000);
    EXPECT_STREQ(city_view.script_text, "VASE uses script \"SMOKE.PSC\"");
    EXPECT_EQ(city_view.inspected_actor, vase_actor);
    EXPECT_EQ(first_colour(CityView::world_actor(vase_actor)) & kRgb, kBlue);
    // A click on anything but an item changes nothing.
    inspect_at(1000, 1300);
    EXPECT_EQ(city_view.inspected_actor, vase_actor);
    // White is the colour the square was built with, so any tint would show here.
    EXPECT_EQ(first_colour(actor_of(bench)) & kRgb, kRgb) << "the decor is not tinted";
    // Another item: the vase's actor goes, so that the view builds it again untinted.
    inspect_at(1200, 1000);
    EXPECT_STREQ(city_view.script_text, "TRAY uses script \"STEAM.PSC\"");
    EXPECT_EQ(city_view.inspected_actor, tray.actor);
    EXPECT_EQ(CityView::world_actor(vase_actor), nullptr);
    EXPECT_EQ(vase.actor, 0);
    EXPECT_EQ(first_colour(CityView::world_actor(tray.actor)) & kRgb, kBlue);

    // The vase's actor is gone already. This one has to go before the model it is built from is
    // deleted and before `tray` goes out of scope.
    CityView::delete_actor(CityView::world_actor(tray.actor));
    model->destroy();
    delete model;
    item_res.deinit();
}

TEST_F(CityEditTest, ALightOfAnUnnamedKindEndsTheListing) {
    // Lights are listed from the last: the middle one's kind decides whether
    // the first is reached at all.
    for (u32 middle_kind : {u32(SceneLight::KIND_POINT), 5u}) {
        // Starts each round from an empty list, so the three lights have the indices 0, 1 and 2 in
        // the order they are added.
        scene->clear_lights();
        SceneLight* first = scene->add_light();
        first->set_kind(SceneLight::KIND_POINT);
        first->position = D3DVECTOR{900, 1000, 0};
        SceneLight* middle = scene->add_light();
        middle->set_kind(middle_kind);
        middle->position = D3DVECTOR{1300, 1000, 0};
        SceneLight* last = scene->add_light();
        last->set_kind(SceneLight::KIND_AMBIENT);
        last->position = D3DVECTOR{1000, 1300, 0};
        city_view.set_mode(CITY_MODE_LIGHT_INFO);
        city_view.selected_light = 1;  // the middle one shows its text
        mouse_at(900, 1000);
        // The click is aimed at the first light. With a point light in the middle the listing
        // reaches index 0 and selects it; with kind 5 it stops at index 1, so the selection stays
        // there.
        press();
        release();
        EXPECT_EQ(city_view.selected_light, middle_kind == 5u ? 1 : 0) << middle_kind;
        city_view.set_mode(CITY_MODE_SELECT);
    }
    // The editor's light command edits the light the mode selected.
    EXPECT_EQ(city_view.selected_light, 1);
    EditMenuItem item;
    item.value = 2;  // its y
    ScriptedHost host({"1250"});
    city_edit_edit_light(&item);
    EXPECT_EQ(scene->get_light(1)->position.y, 1250.0f);
    // The first light keeps its y of 1000, which shows that the command changed the selected light
    // alone.
    EXPECT_EQ(scene->get_light(0)->position.y, 1000.0f);
    scene->clear_lights();
}

}  // namespace
