// The editor's place commands on a place made in the test: the scene script
// (its empty form, items standing on others, a light it cannot say), the
// floor's size, a new floor emptied, the cleared map and the smoothing of
// curve joints), the floor map saved, and the place view's fields the commands set: its selected
// light, curve state and kind, tinted decor, the camera markers, the models
// its unit mode lists and a player unit's tag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/cityview/base_view.h"
#include "game/cityview/cam_man.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "game/city/curve.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/editor/place_scene.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_player.h"
#include "tests/game/editor/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Byte for byte what an empty place saves as. The first 24 characters run through the line break
// after the inner brace, then come seven bare line breaks, then the two closing braces.
constexpr char kEmptyScene[] = "\"Script\"\r\n{\r\n\tinit\r\n\t{\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\t}\r\n}\r\n";

// Puts the test's model tables in place of the loaded ones for one test and
// gives the loaded ones back however the test ends.
struct ModelTablesSwap {
    // The initializer list copies the current pointers and counts before the body overwrites them,
    // so the old tables are still known when the swap ends. The arrays passed in are only pointed
    // at, so they must outlive this object: declare the swap after them, and it is destroyed
    // first.
    ModelTablesSwap(ModelUnique* uniques, i32 unique_count, ModelHead* heads, i32 head_count, ModelBody* bodies,
                    i32 body_count)
        : uniques_(model_res.uniques),
          heads_(model_res.heads),
          bodies_(model_res.bodies),
          counts_{model_res.unique_count, model_res.head_count, model_res.body_count} {
        model_res.uniques = uniques;
        model_res.unique_count = unique_count;
        model_res.heads = heads;
        model_res.head_count = head_count;
        model_res.bodies = bodies;
        model_res.body_count = body_count;
    }
    // Runs on an early return from a failed ASSERT too, so model_res is not left pointing at
    // arrays on a finished test's stack. The counts go back in the order they were stored:
    // uniques, heads, bodies.
    ~ModelTablesSwap() {
        model_res.uniques = uniques_;
        model_res.heads = heads_;
        model_res.bodies = bodies_;
        model_res.unique_count = counts_[0];
        model_res.head_count = counts_[1];
        model_res.body_count = counts_[2];
    }
    ModelUnique* uniques_;
    ModelHead* heads_;
    ModelBody* bodies_;
    i32 counts_[3];
};

// Gives each test one registered 20 x 20 place with no lights, made current in place_view, and a
// temporary folder to save into. The commands under test find the place through the global
// place_view, so tests reset whichever of its fields they set and TearDown drops only
// current_place.
class PlaceEditTest : public testing::Test {
protected:
    void SetUp() override {
        saved_max_area = Place::max_area;
        // Static, so it applies to every place. It is set before the place is made, and the old
        // value is put back last in TearDown.
        Place::max_area = 2;
        place = mem_new<Place>();
        floor_array.add(place);
        // A failed ASSERT here makes gtest skip the test body but still run TearDown, which
        // therefore cannot rely on a fully initialized place.
        ASSERT_TRUE(place->init(1, 20, 20));
        // Tests count lights from zero and the empty script expects no light line, so any light
        // init may have put in the scene has to go.
        place->scene->clear_lights();
        place_view.current_place = i16(place->id);
    }
    // The view lets go of the place first, then curves and items are cleared from their global
    // arrays, and only then is the array holding the place taken down. Nothing here frees the
    // place separately.
    void TearDown() override {
        place_view.current_place = 0;
        curve_array.clear();
        item_array.clear();
        floor_array.deinit();
        Place::max_area = saved_max_area;
    }
    // Builds the script directly, without the save command or a file. If the place cannot be put
    // into words, the text returned in unknown becomes the failure message.
    std::string scene_text() {
        std::string text, unknown;
        EXPECT_TRUE(place_scene_script(*place, place->scene, &text, &unknown)) << unknown;
        return text;
    }

    // Must stay declared before cwd, which is built from its path. Members are destroyed in
    // reverse order, so cwd goes before the folder it refers to. The commands write relative paths
    // such as SCRIPT/RPG, which land in this folder.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    Place* place = nullptr;
    i8 saved_max_area = 0;
    // Stands in for the clicked menu entry. Several commands read its value to choose a variant,
    // so a test that depends on one sets it first.
    EditMenuItem item;
};

TEST_F(PlaceEditTest, EmptyPlaceSavesAsOpeningSevenEmptyLinesAndClosing) {
    // The answers are used in order: the first picks the new-file line of the chooser, the second
    // is the name, to which the command adds .TXT.
    ScriptedHost host({"(new file)", "EMPTY"});
    place_edit_save_scene(&item);
    EXPECT_EQ(TempDir::read(dir.file("SCRIPT/RPG/EMPTY.TXT")), kEmptyScene);
    // The seven empty lines take 14 characters after the 24 of the opening, so the closing brace's
    // tab is at 38. The search text begins with the last empty line's break, two characters
    // earlier, at 36.
    EXPECT_EQ(std::string(kEmptyScene).find("\r\n\t}"), 24u + 7 * 2 - 2) << "the opening is 24 characters";
}

TEST_F(PlaceEditTest, ItemsStandingOnOthersComeAfterThem) {
    ItemType types[2] = {};
    types[0].placement = 'G';
    types[1].placement = 'O';
    ItemInfo infos[2] = {};
    std::strcpy(infos[0].name, "TABLE");
    // Types and infos are numbered from 1: type 1 is types[0] with placement 'G', type 2 is
    // types[1] with placement 'O'.
    infos[0].type = 1;
    std::strcpy(infos[1].name, "VASE");
    infos[1].type = 2;
    ItemType* saved_types = item_res.types;
    ItemInfo* saved_infos = item_res.infos;
    const i32 saved_type_count = item_res.type_count, saved_info_count = item_res.info_count;
    item_res.types = types;
    item_res.infos = infos;
    item_res.type_count = item_res.info_count = 2;
    // Adds an item to the global array and lists its id in the place. Using info as the type too
    // works because info 1 has type 1 and info 2 has type 2 in these tables.
    auto add = [&](i16 info, u8 direction, i16 x, i16 y) {
        Item tmpl;
        tmpl.info = info;
        tmpl.type = info;
        tmpl.direction = direction;
        tmpl.x1 = x;
        tmpl.y1 = y;
        const i32 id = item_array.add(tmpl);
        place->all_items.append(&id);
    };
    add(2, 4, 3, 4);     // the vase first in the list
    add(1, 2, 1200, 4);  // the table, far enough out for a grouped number
    const std::string text = scene_text();
    // The real tables return before the first ASSERT, because a failed one leaves the function at
    // once and would leave item_res pointing at the local arrays.
    item_res.types = saved_types;
    item_res.infos = saved_infos;
    item_res.type_count = saved_type_count;
    item_res.info_count = saved_info_count;
    // Direction 2 is written as "E" and 4 as "S", and 1200 gets a grouping comma, so the line
    // seems to have one argument more than it does.
    const size_t table = text.find("\t\tFUNC(\"add_item\", \"TABLE\", \"E\", 1,200, 4)\r\n");
    const size_t vase = text.find("\t\tFUNC(\"add_item\", \"VASE\", \"S\", 3, 4)\r\n");
    // Both lines must be found before their order is compared: npos is the largest size_t, so a
    // missing vase would otherwise count as coming after the table.
    ASSERT_NE(table, std::string::npos) << text;
    ASSERT_NE(vase, std::string::npos) << text;
    EXPECT_LT(table, vase);
}

TEST_F(PlaceEditTest, UnknownLightKindKeepsTheOldFileAndSaysSo) {
    dir.write("SCRIPT/RPG/OLD.TXT", "the old scene");
    SceneLight* light = place->scene->add_light();
    // A kind the script has no word for. The save must give up before touching the existing file
    // and name the kind in the status.
    light->kind = 9;
    ScriptedHost host({"OLD.TXT"});
    place_edit_save_scene(&item);
    EXPECT_EQ(TempDir::read(dir.file("SCRIPT/RPG/OLD.TXT")), "the old scene");
    EXPECT_NE(std::string(host.status_text).find("a light of type 9"), std::string::npos) << host.status_text;
    // The same light now gets a kind that can be written, so the second save shows that nothing
    // but the kind stood in the way.
    light->kind = SceneLight::KIND_POINT;
    light->position = {1, 2, 3};
    light->range = 50;
    light->intensity = 0.5f;
    light->color = {10, 20, 30, 255};
    ScriptedHost again({"OLD.TXT"});
    place_edit_save_scene(&item);
    // Position and range are written with two decimals, intensity with four and the colour as
    // whole numbers. The fourth colour component, 255, does not appear in the line.
    EXPECT_NE(TempDir::read(dir.file("SCRIPT/RPG/OLD.TXT"))
                  .find("\t\tFUNC(\"add_light\", \"POINT\", XYZ(1.00, 2.00, 3.00), 0.00, 0.00, 50.00, 0.5000, "
                        "XYZ(10, 20, 30))\r\n"),
              std::string::npos);
}

TEST_F(PlaceEditTest, ChosenItemAndModelsAreWhatThePlaceViewPlacesNext) {
    ItemInfo infos[2] = {};
    std::strcpy(infos[0].name, "TABLE");
    std::strcpy(infos[1].name, "VASE");
    ModelUnique uniques[2] = {};
    std::strcpy(uniques[0].name, "GUARD");
    std::strcpy(uniques[1].name, "COOK");
    ModelHead heads[2]{};
    std::strcpy(heads[0].name, "HEAD_A");
    std::strcpy(heads[1].name, "HEAD_B");
    ModelBody bodies[1]{};
    std::strcpy(bodies[0].name, "BODY_A");
    ItemInfo* saved_infos = item_res.infos;
    const i32 saved_info_count = item_res.info_count;
    item_res.infos = infos;
    item_res.info_count = 2;
    // Declared after the three arrays it points at, so the loaded tables are back before those
    // arrays go.
    const ModelTablesSwap models(uniques, 2, heads, 2, bodies, 1);
    {
        // One answer list serves three commands: the item takes VASE, the unique model takes COOK,
        // and the last command takes a head and then a body.
        ScriptedHost host({"VASE", "COOK", "HEAD_B", "BODY_A"});
        place_edit_choose_item(&item);
        place_edit_choose_unique_model(&item);
        place_edit_choose_head_body_model(&item);
    }
    // The view stores numbers counted from 1, so VASE at infos[1] is 2 and BODY_A at bodies[0] is
    // 1. That leaves 0 for nothing chosen, which is what the test resets them to.
    EXPECT_EQ(place_view.item_to_place, 2);
    EXPECT_EQ(place_view.unique_model, 2);
    EXPECT_EQ(place_view.head_model, 2);
    EXPECT_EQ(place_view.body_model, 1);
    {
        // A head without a body changes neither.
        ScriptedHost host({"HEAD_A"});
        // HEAD_A would be number 1, but the body question finds no answer, so the head must stay
        // at 2. Head and body are stored together or not at all.
        place_edit_choose_head_body_model(&item);
    }
    EXPECT_EQ(place_view.head_model, 2);
    item_res.infos = saved_infos;
    item_res.info_count = saved_info_count;
    // place_view outlives the test, and these numbers refer to tables that have just been taken
    // away.
    place_view.item_to_place = place_view.unique_model = place_view.head_model = place_view.body_model = 0;
}

// Jobs are set so that each mode's filter shows in the list. GUARD keeps job 0 and COOK has 2,
// which separates modes 6 and 7; the heads have jobs 2 and 5, which separates modes 8 and 9. Mode
// 10 matches neither head, and mode 3 filters nothing.
TEST_F(PlaceEditTest, ModelChoosersListWhatThePlaceViewsUnitModePlaces) {
    ModelUnique uniques[2] = {};
    std::strcpy(uniques[0].name, "GUARD");
    std::strcpy(uniques[1].name, "COOK");
    uniques[1].job = 2;
    ModelHead heads[2]{};
    std::strcpy(heads[0].name, "HEAD_A");
    std::strcpy(heads[1].name, "HEAD_B");
    heads[0].job = 2;
    heads[1].job = 5;
    ModelBody bodies[2]{};
    std::strcpy(bodies[0].name, "BODY_A");
    std::strcpy(bodies[1].name, "BODY_B");
    bodies[0].job = 2;
    bodies[1].job = 5;
    const ModelTablesSwap models(uniques, 2, heads, 2, bodies, 2);
    struct Case {
        i8 mode;
        std::vector<std::string> uniques, heads;
    } cases[] = {
        {6, {"GUARD"}, {"HEAD_A", "HEAD_B"}}, {7, {"COOK"}, {"HEAD_A", "HEAD_B"}},
        {8, {"GUARD", "COOK"}, {"HEAD_A"}},   {9, {"GUARD", "COOK"}, {"HEAD_B"}},
        {10, {"GUARD", "COOK"}, {}},          {3, {"GUARD", "COOK"}, {"HEAD_A", "HEAD_B"}},
    };
    for (const Case& c : cases) {
        place_view.view_mode = c.mode;
        // With no answers each chooser is cancelled after listing its names. The second command
        // therefore stops at the heads, and listed holds those rather than the bodies.
        ScriptedHost host;
        place_edit_choose_unique_model(&item);
        EXPECT_EQ(host.listed, c.uniques) << int(c.mode);
        place_edit_choose_head_body_model(&item);
        EXPECT_EQ(host.listed, c.heads) << int(c.mode);
    }
    place_view.view_mode = PlaceView::MODE_PLAY;
}

TEST_F(PlaceEditTest, TheSelectedPlayerUnitTakesATagOfAtMostThirtyTwoCharacters) {
    UnitAppearance look{};
    const i16 id = place->add_unit(UNIT_PLAYER, 2, 2, &look, 0, 0, 0);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    UnitPlayer* player = unit->as_player();
    ASSERT_NE(player, nullptr);
    // The tag command finds its unit through this field, which goes back to 0 at the end because
    // the unit's place does not outlive the test.
    place_view.selected_unit = id;
    {
        ScriptedHost host({"Old Tom"});
        place_edit_set_unit_tag(&item);
        EXPECT_EQ(host.asked[0], "Tag=");
    }
    EXPECT_STREQ(player->display_name, "Old Tom");
    {
        // One character over the limit, the shortest tag that must be refused. It is refused
        // whole, not cut to fit, so the old tag stays.
        ScriptedHost host({std::string(UnitPlayer::kDisplayNameMax + 1, 'x')});
        place_edit_set_unit_tag(&item);
        EXPECT_EQ(host.asked[0], "Tag=Old Tom") << "the current tag is the default";
    }
    EXPECT_STREQ(player->display_name, "Old Tom") << "a longer tag is refused";
    place_view.selected_unit = 0;
}

TEST_F(PlaceEditTest, LightCommandsWorkOnThePlaceViewsSelectedLight) {
    SceneLight* first = place->scene->add_light();
    SceneLight* second = place->scene->add_light();
    first->range = 10;
    second->range = 20;
    // An index counted from 0, so 1 is the second light and -1 means none, unlike the selected
    // unit, where 0 means none.
    place_view.selected_light = 1;
    item.value = 6;  // the radius
    {
        ScriptedHost host({"75"});
        place_edit_edit_light(&item);
        EXPECT_EQ(host.asked[0], "Enter radius=20.000000");
    }
    EXPECT_EQ(second->range, 75.0f);
    EXPECT_EQ(first->range, 10.0f);
    // Deleting also sets the selection to -1. Without that, the next delete would act on an index
    // whose light is gone.
    place_edit_delete_light(&item);
    ASSERT_EQ(place->scene->light_count(), 1);
    EXPECT_EQ(place->scene->get_light(0)->range, 10.0f) << "the selected one went";
    EXPECT_EQ(place_view.selected_light, -1);
    place_edit_delete_light(&item);
    EXPECT_EQ(place->scene->light_count(), 1) << "nothing selected, nothing deleted";
}

TEST_F(PlaceEditTest, FloorMapIsWrittenWholeOrTheOldFileKept) {
    place->set_cells(2, 3, 2, 3, Floor::WALL_CAN_SHARE);
    {
        ScriptedHost host({"(new file)", "ROOM"});
        place_edit_save_floor_map(&item);
    }
    std::string expected;
    {
        // Writes the same place straight through write_floor_map to get the reference bytes, so
        // the test need not spell out the map format. The file is closed before it is read back so
        // that everything written is on disk.
        File file;
        ASSERT_TRUE(file.create(dir.file("EXPECTED.FLM").c_str(), false, false));
        ASSERT_TRUE(place->write_floor_map(file));
        file.close();
        expected = TempDir::read(dir.file("EXPECTED.FLM"));
    }
    ASSERT_EQ(TempDir::read(dir.file("SCRIPT/RPG/ROOM.FLM")), expected);
    // A folder where the temporary file would go: the save ends with the
    // file error, and the map saved before stands as it was.
    place->set_cells(2, 3, 2, 3, Floor::OPEN);
    // Writing a file below this name makes ROOM.FLM.TMP a folder, so the command cannot create its
    // temporary file there. The cell changed just before makes a newly written map differ from the
    // expected one.
    dir.write("SCRIPT/RPG/ROOM.FLM.TMP/x", "");
    ScriptedHost host({"ROOM.FLM"});
    // The command ends the process, so gtest runs it in a child and checks the exit code and the
    // error output. The parent carries on and can look at the file the child left on disk.
    EXPECT_EXIT(place_edit_save_floor_map(&item), testing::ExitedWithCode(254), "Error creating file");
    EXPECT_EQ(TempDir::read(dir.file("SCRIPT/RPG/ROOM.FLM")), expected);
}

TEST_F(PlaceEditTest, ThePaintValueIsKeptWhole) {
    // The first value would lose its upper bytes in a narrower field and the second its sign in an
    // unsigned one. Ending on 0 leaves the view's paint value cleared for later tests.
    for (i32 value : {0x12345678, -5, 0}) {
        item.value = value;
        place_edit_set_paint_value(&item);
        EXPECT_EQ(place_view.paint_value, value);
    }
}

TEST_F(PlaceEditTest, CurveStateAndTintedDecorAreDroppedWithWhatTheyPointAt) {
    place_view.curve_point_count = 3;
    place_view.curve_dragging = 1;
    place_view.picked_curve = 4;
    place_edit_clear_curve_state(&item);
    EXPECT_EQ(place_view.curve_point_count + place_view.curve_dragging + place_view.picked_curve, 0);

    // The curve mode's value is the kind of curve the drawing mode makes.
    item.value = 1;
    place_edit_curve_mode(&item);
    EXPECT_EQ(place_view.curve_kind, 1);
    EXPECT_EQ(place_view.view_mode, PlaceView::MODE_DRAW_CURVES);
    item.value = 0;
    place_edit_curve_mode(&item);
    EXPECT_EQ(place_view.curve_kind, 0);
    place_view.set_mode(PlaceView::MODE_PLAY);

    // A real curve is picked this time, so deleting all curves must also clear the view's number
    // for it, which would otherwise name a curve that no longer exists.
    place_view.picked_curve = curve_array.add_straight({0, 0, 0}, {10, 0, 0}, 0, i16(place->id));
    ASSERT_EQ(place->curves.count, 1);
    // A host built without arguments says yes to the confirmation; passing false as its second
    // argument makes it say no.
    ScriptedHost yes;
    place_edit_delete_all_curves(&item);
    EXPECT_EQ(place->curves.count, 0);
    EXPECT_EQ(place_view.picked_curve, 0) << "the picked curve is gone";

    // No decor is made here, so the highlight has to be dropped even when the command finds
    // nothing marked to delete.
    place_view.highlighted_decor = 7;
    item.value = 1;  // the place
    city_edit_delete_marked_decors(&item);
    EXPECT_EQ(place_view.highlighted_decor, 0);
}

TEST_F(PlaceEditTest, ResizeAndNewFloorTakeTwoSizesAboveZeroWithinTheLimit) {
    struct Case {
        std::vector<std::string> answers;
        i32 width, height;
        const char* says;
    } cases[] = {
        {{"10", "8"}, 10, 8, "Floor resized to (10 x 8)."},
        {{"0"}, 10, 8, ""},
        {{"12", "0"}, 10, 8, ""},
        {{"257", "8"}, 10, 8, "beyond 256 x 200"},
        {{"20", "201"}, 10, 8, "beyond 256 x 200"},
        {{"9x", "8"}, 10, 8, "not a whole number"},
        {{"256", "200"}, 256, 200, "Floor resized to (256 x 200)."},
    };
    // The cases share one place and run in order, so each refused size must leave the 10 x 8 set
    // by the first. 257 and 201 are each one past a limit, while 256 x 200 is the largest size
    // taken. An empty text matches any status, so those rows check only the size.
    for (const Case& c : cases) {
        ScriptedHost host(c.answers);
        place_edit_resize_floor(&item);
        EXPECT_EQ(place->width, c.width) << c.answers[0];
        EXPECT_EQ(place->height, c.height) << c.answers[0];
        EXPECT_NE(std::string(host.status_text).find(c.says), std::string::npos) << host.status_text;
    }
    // A new floor starts empty: what stood in the place goes.
    curve_array.add_straight({0, 0, 0}, {10, 0, 0}, 0, i16(place->id));
    place->get_area(1)->add(Rect{1, 1, 3, 3});
    // The pointer is kept so that the last check can tell the same light left in place from an
    // equal one made anew.
    SceneLight* light = place->scene->add_light();
    ScriptedHost host({"12", "9"});
    place_edit_new_floor(&item);
    EXPECT_EQ(place->width, 12);
    EXPECT_EQ(place->height, 9);
    EXPECT_STREQ(host.status_text, "New floor created (12 x 9).");
    EXPECT_EQ(place->curves.count, 0);
    EXPECT_EQ(place->get_area(1)->size(), 0);
    ASSERT_EQ(place->scene->light_count(), 1) << "the lights stay";
    EXPECT_EQ(place->scene->get_light(0), light);
}

TEST_F(PlaceEditTest, ClearedMapIsOpenInsideAWallRing) {
    place->set_cells(3, 3, 5, 5, Floor::BLOCKED_UNIT);
    {
        // Answers no to the confirmation, so the blocked cells must still be there afterwards.
        ScriptedHost no({}, false);
        place_edit_clear_floor_map(&item);
        EXPECT_EQ(place->cell(4, 4)->type, Floor::BLOCKED_UNIT);
    }
    ScriptedHost yes;
    place_edit_clear_floor_map(&item);
    EXPECT_EQ(place->cell(4, 4)->type, Floor::OPEN);
    // One cell from the middle of each side and one corner. The place is 20 cells each way, so 19
    // is the last column and the last row.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 5}, {19, 5}, {5, 0}, {5, 19}, {0, 0}})
        EXPECT_EQ(place->cell(x, y)->type, Floor::WALL_CAN_SHARE) << x << "," << y;
}

TEST_F(PlaceEditTest, SmoothingMovesOnlySelectedJointsBetweenBezierCurves) {
    // q ends where r starts; s (straight) starts there too; t ends where q starts.
    const i32 q = curve_array.add_bezier({0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, 0, i16(place->id));
    const i32 r = curve_array.add_bezier({10, 0, 0}, {20, -10, 0}, {30, 0, 0}, {40, 0, 0}, 0, i16(place->id));
    const i32 s = curve_array.add_straight({10, 0, 0}, {10, 50, 0}, 0, i16(place->id));
    const i32 t = curve_array.add_bezier({-40, 0, 0}, {-30, 0, 0}, {-20, 6, 0}, {0, 0, 0}, 0, i16(place->id));
    BezierCurve* qc = curve_array.get_curve(q)->as_bezier();
    qc->end.selected = 1;  // q's start stays unselected: the joint with t stays
    // The new joint is a projection. From (10,10) the line runs by (10,-20) and the old joint lies
    // at (0,-10); their dot product 200 over the squared length 500 gives 0.4, and (10,10) + 0.4 *
    // (10,-20) is (14,2). Both curves must get this point or they would come apart.
    smooth_curve_joints(*place);
    // The joint: the point of the line from q's control 2 (10,10) to r's
    // control 1 (20,-10) nearest the old joint (10,0), at t = 0.4.
    const D3DVECTOR joint = {14, 2, 0};
    const BezierCurve* rc = curve_array.get_curve(r)->as_bezier();
    // The cast gives both pointers one type: qc is not const and rc is, and a braced list of mixed
    // pointer types would not compile.
    for (const D3DVECTOR* p : {static_cast<const D3DVECTOR*>(&qc->end.p), &rc->start.p}) {
        EXPECT_NEAR(p->x, joint.x, 1e-4);
        EXPECT_NEAR(p->y, joint.y, 1e-4);
    }
    EXPECT_FLOAT_EQ(curve_array.get_curve(s)->start.p.x, 10.0f) << "a straight neighbour is left alone";
    EXPECT_FLOAT_EQ(curve_array.get_curve(s)->start.p.y, 0.0f);
    EXPECT_FLOAT_EQ(qc->start.p.y, 0.0f) << "an unselected joint is left alone";
    EXPECT_FLOAT_EQ(curve_array.get_curve(t)->end.p.y, 0.0f);
}

}  // namespace

namespace {

// Adds a working place view with a known camera to the place fixture, for commands that read or
// move the camera.
class PlaceCameraTest : public PlaceEditTest {
protected:
    void SetUp() override {
        // The base comes first because enter_floor needs the place it makes. The actor list is
        // likewise created before the view is initialized and destroyed after the view is taken
        // down.
        PlaceEditTest::SetUp();
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);
        BaseView::create_actor_list();
        place_view.init();
        place_view.enter_floor(i16(place->id));
        // Zero-initialized, so the heading is 0 and the camera looks along +x. With the target at
        // x = 100 and distance 500, the eye is at x = -400, the figure the camera tests build on.
        CameraParams c{};
        c.target = {100, 200, 0};
        c.distance = 500;
        c.zoom = 1;
        place_view.view->set_camera(&c);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, leaving the base for last so that the view is down before its
        // place goes.
        place_view.deinit();
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        PlaceEditTest::TearDown();
    }
    DisplayMode saved_display{};
};

TEST_F(PlaceCameraTest, SavedCameraKeepsTheEyeAndTakesTheAskedDistance) {
    {
        ScriptedHost host({"250", "(new file)", "CAM"});
        place_edit_save_camera(&item);
        EXPECT_EQ(host.asked[0], "Distance=500.000000");
    }
    // The eye stays at x = -400 and the distance becomes 250, so the target moves to -400 + 250 =
    // -150.
    EXPECT_EQ(TempDir::read(dir.file("SCRIPT/RPG/CAM.TXT")),
              "CAMERA(\"cam_goto\", \"PLACE_VIEW\", XYZ(-150.00, 200.00, 0.00), 0.00, 0.00, 250.00, 2000, 0.0, "
              "0.2)\r\n");
    {
        // An answer not above 0 keeps the distance; the eye stays where it was.
        ScriptedHost host({"-3", "CAM.TXT"});
        place_edit_save_camera(&item);
    }
    // The distance kept is the 250 of the first save, not the 500 from SetUp.
    EXPECT_NE(TempDir::read(dir.file("SCRIPT/RPG/CAM.TXT")).find("XYZ(-150.00, 200.00, 0.00), 0.00, 0.00, 250.00"),
              std::string::npos);
    ScriptedHost refused({"2.5m"});
    place_edit_save_camera(&item);
    // next counts the answers used: the distance was asked, and "2.5m" ended the command before
    // any file was chosen.
    EXPECT_EQ(refused.next, 1u) << "no dialog after a refused number";
}

TEST_F(PlaceCameraTest, CameraOfTheMarkersIsSavedFromItsEyeAndTarget) {
    place_view.camera_eye = {0, -300, 400};
    place_view.camera_target = {60, 80, 0};
    // Selects the camera given by the two markers instead of the view's own.
    item.value = 1;
    ScriptedHost host({"500", "(new file)", "MARK"});
    place_edit_save_camera(&item);
    // The markers are about 555 apart, the root of 60² + 380² + 400², yet with 500 answered the
    // target is still expected exactly at its marker.
    EXPECT_NE(TempDir::read(dir.file("SCRIPT/RPG/MARK.TXT")).find("XYZ(60.00, 80.00, 0.00)"), std::string::npos)
        << TempDir::read(dir.file("SCRIPT/RPG/MARK.TXT"));
    CameraParams shown;
    place_view.view->get_camera(&shown);
    EXPECT_EQ(shown.target.x, 100.0f) << "the view keeps its camera";
}

TEST_F(PlaceCameraTest, TurnedCameraLooksBackFromTheSameEye) {
    place_edit_turn_camera(&item);
    // The command hands cam_man a destination to move to, so the result is read from there and not
    // from the view's present camera.
    const CameraParams& to = place_view.cam_man->to;
    // The eye stays at x = -400 and now looks along -x, so the target lies 500 further on, at
    // -900.
    EXPECT_NEAR(to.target.x, -900.0f, 1e-3);
    EXPECT_NEAR(to.target.y, 200.0f, 1e-3);
    // A half turn may come out as plus or minus pi, which is the same direction, so only the size
    // is compared.
    EXPECT_NEAR(std::fabs(to.heading), 3.14159265f, 1e-5);
    EXPECT_NEAR(to.distance, 500.0f, 1e-3);
    EXPECT_EQ(place_view.cam_man->duration, 1000);
}

}  // namespace
