// Scripts acting on the place shown: tiny scripts of the FUNC, CAMERA and
// ACTION keywords run on a place with a grid, an item definition and a
// walking character. Cells and areas by script coordinates stay on the
// grid, items face the compass letter or are not added, an OBJECT keeps
// its item, lights are kept by handles that never run out, decor turns or
// is set, goods join and leave a character's inventory, the camera is
// placed at once, and an order's WAIT lasts until the character has walked
// there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/clock.h"
#include "game/state/panel_hooks.h"
#include "game/city/decor.h"
#include "game/contest/cook_contest.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/placeview/place_view.h"
#include "game/res/ingredient_array.h"
#include "game/res/script_res.h"
#include "game/script/func_vocabulary.h"
#include "game/units/unit_names.h"
#include "game/units/unit_player.h"
#include "tests/game/script/script_test_support.h"
#include "tests/game/units/unit_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

// A story character that walks and has nothing else to do.
const TaskHandlers kIdleTask[1] = {};
class Walker : public UnitPlayer {
public:
    TaskTable task_table() const override { return TaskTable{21, 1, kIdleTask}; }
};

class ScriptPlaceTest : public UnitTest {
protected:
    static constexpr i32 kGrid = 20;

    void SetUp() override {
        UnitTest::SetUp();
        saved_max_area = Place::max_area;
        Place::max_area = 4;
        saved_display = current_display_mode;
        current_display_mode = *get_display_mode(0);
        BaseView::create_actor_list();
        place_view.init();
        place = mem_new<Place>();
        floor_array.add(place);
        ASSERT_TRUE(place->init(1, kGrid, kGrid));
        place_view.enter_floor(i16(place->id));
        walker = place_as<Walker>(place, 2, 2);
        walker->task.id = 21;
    }
    void TearDown() override {
        unit_array.clear();
        place_view.current_place = 0;
        place_view.deinit();
        BaseView::destroy_actor_list();
        current_display_mode = saved_display;
        Place::max_area = saved_max_area;
        UnitTest::TearDown();
    }

    // Runs the script once with the walker as its holder.
    i32 run(ScriptRoot& script) { return script->execute(SHK_PLAYER, static_cast<Unit*>(walker)); }

    // Runs a script whose body is `body`; its result.
    ScriptRoot run_body(const std::string& body, i32* result = nullptr) {
        ScriptRoot script = compile_script("\"t\" { " + body + " EXIT }");
        EXPECT_TRUE(script);
        const i32 r = run(script);
        if (result) *result = r;
        return script;
    }

    // The int the script's first call left in its statement.
    static i32 first_result(ScriptStatement* s) {
        if (ScriptStatementFunctionCode* code = s->as_function_code()) {
            i32 v = -12345;
            code->value_bits(&v);
            return v;
        }
        for (i32 n = 1; n <= s->child_count(); ++n)
            if (const i32 v = first_result(s->child(n)); v != -12345) return v;
        return -12345;
    }

    Place* place = nullptr;
    Walker* walker = nullptr;
    DisplayMode saved_display{};
    i8 saved_max_area = 0;
};

TEST_F(ScriptPlaceTest, CellsAreSetByTypeNameAndOnlyOnTheGrid) {
    run_body("FUNC(\"set_floor_loc\", 3, 4, \"door\")");
    EXPECT_EQ(place->cell_type(3, 4), Floor::DOOR);
    run_body("FUNC(\"set_floor_loc\", 5, 5, 6, 6, \"Stage\")");
    for (const auto& [x, y] : {std::pair{5, 5}, {6, 5}, {5, 6}, {6, 6}})
        EXPECT_EQ(place->cell_type(x, y), Floor::STAGE);
    EXPECT_EQ(place->cell_type(7, 6), Floor::OPEN);
    // Past every edge: what lies on the grid is set, nothing outside it.
    run_body("FUNC(\"set_floor_loc\", -100, -100, 1, 0, \"STAIR\")");
    run_body("FUNC(\"set_floor_loc\", 18, 19, 100000, 100000, \"STAIR\")");
    EXPECT_EQ(place->cell_type(0, 0), Floor::STAIR);
    EXPECT_EQ(place->cell_type(1, 0), Floor::STAIR);
    EXPECT_EQ(place->cell_type(19, 19), Floor::STAIR);
    EXPECT_EQ(place->cell_type(2, 0), Floor::WALL_CAN_SHARE) << "the border wall beyond the rectangle";
    // Forms the row does not have change nothing.
    run_body("FUNC(\"set_floor_loc\", 8, 8, 9, \"door\")");
    run_body("FUNC(\"set_floor_loc\", 8, 8, \"door\", 9, 9)");
    EXPECT_EQ(place->cell_type(8, 8), Floor::OPEN);
}

TEST_F(ScriptPlaceTest, AreasAreClippedToTheGridAndTheAreaKinds) {
    RectList* area = place->get_area(2);
    ASSERT_NE(area, nullptr);
    // 65540 would wrap to the 16-bit cell 4 if it were not clipped first.
    run_body("FUNC(\"add_area\", 2, 65540, 0, 65541, 1)");
    EXPECT_EQ(place_view.point_is_in_area(4 * 16, 0, 2), 0);
    run_body("FUNC(\"add_area\", 2, -5, -5, 1, 1)");
    EXPECT_EQ(place_view.point_is_in_area(0, 0, 2), 1);
    run_body("FUNC(\"add_area\", 2, 18, 18, 70000, 70000)");
    EXPECT_EQ(place_view.point_is_in_area(18 * 16, 18 * 16, 2), 1);
    ASSERT_EQ(area->size(), 2);
    for (i32 i = 1; i <= area->size(); ++i) {
        const Rect& r = area->get(i);
        EXPECT_GE(r.x1, 0);
        EXPECT_GE(r.y1, 0);
        EXPECT_LT(r.x2, kGrid);
        EXPECT_LT(r.y2, kGrid);
    }
    // Kinds outside 1..max_area are no area.
    run_body("FUNC(\"add_area\", 0, 1, 1, 3, 3) FUNC(\"add_area\", 5, 1, 1, 3, 3)");
    EXPECT_EQ(place->get_area(0), nullptr);
    // The walker's 2 x 2 cells from (2, 2) lie in an area once it covers them.
    ScriptRoot inside = run_body("FUNC(\"unit_is_in_area\", 0, 3)");
    EXPECT_EQ(first_result(inside.get()), 0);
    run_body("FUNC(\"add_area\", 3, 2, 2, 3, 3)");
    inside = run_body("FUNC(\"unit_is_in_area\", 0, 3)");
    EXPECT_EQ(first_result(inside.get()), 1);
    run_body("FUNC(\"del_area\", 3, 3, 3, 3, 3)");
    inside = run_body("FUNC(\"unit_is_in_area\", 0, 3)");
    EXPECT_EQ(first_result(inside.get()), 0);
}

TEST_F(ScriptPlaceTest, ItemsFaceTheCompassLetterOrAreNotAdded) {
    define({1, 5, 'G'});
    const struct {
        const char* facing;
        bool added;
        i32 direction;
    } cases[] = {{"North", true, 0}, {"W", true, 6}, {"Xanadu", false, 0}, {"n", false, 0}};
    i32 x = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        const i32 before = place->all_items.count;
        ScriptRoot s =
            run_body("FUNC(\"add_item\", \"ITEM\", \"" + std::string(c.facing) + "\", " + std::to_string(x) + ", 10)");
        const i32 id = first_result(s.get());
        if (c.added) {
            ASSERT_NE(id, 0);
            EXPECT_EQ(place->all_items.count, before + 1);
            EXPECT_EQ(item_array.get(id)->direction, c.direction);
            // Without a press this tick nothing is clicked.
            ScriptRoot clicked = run_body("FUNC(\"item_is_clicked\", " + std::to_string(id) + ")");
            EXPECT_EQ(first_result(clicked.get()), 0);
            run_body("FUNC(\"del_item\", " + std::to_string(id) + ")");
            EXPECT_EQ(place->all_items.count, before);
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(place->all_items.count, before);
        }
        x += 3;
    }
}

TEST_F(ScriptPlaceTest, AnObjectStatementKeepsItsItemIndex) {
    const i16 info = define({1, 5, 'G'});
    ScriptRoot script = compile_script("\"t\" { OBJECT : \"item\" OBJECT : \"Nothing\" }");
    ASSERT_EQ(script->child_count(), 2) << script->status.c_str();
    EXPECT_EQ(static_cast<ScriptStatementNamed*>(script->child(1))->record_index, info) << "any case";
    EXPECT_EQ(static_cast<ScriptStatementNamed*>(script->child(2))->record_index, 0);
}

TEST_F(ScriptPlaceTest, LightsAreKeptByHandlesThatOutliveTheirScenesLights) {
    SceneGroup* group = place_view.room_group(0);
    ASSERT_NE(group, nullptr);
    auto lights = [group] {
        i32 n = 0;
        while (group->get_light(n)) ++n;
        return n;
    };
    const std::string add =
        "FUNC(\"add_light\", \"point\", XYZ(1.0, 2.0, 3.0), 0.0, 0.0, 100.0, 1.0, XYZ(255.0, 0.0, 0.0))";
    const i32 before = lights();
    ScriptRoot first = run_body(add);
    const i32 handle = first_result(first.get());
    ASSERT_GT(handle, 0);
    EXPECT_EQ(lights(), before + 1);
    run_body("FUNC(\"del_light\", " + std::to_string(handle) + ")");
    EXPECT_EQ(lights(), before);
    run_body("FUNC(\"del_light\", " + std::to_string(handle) + ")");
    EXPECT_EQ(lights(), before) << "a handle deleted twice removes nothing more";
    // A place entered again has lost the lights its script added; its
    // script adds them again, as often as it is entered.
    for (i32 visit = 0; visit < 100; ++visit) {
        group->clear_lights();
        ScriptRoot again = run_body(add);
        ASSERT_GT(first_result(again.get()), 0) << "visit " << visit;
    }
}

TEST_F(ScriptPlaceTest, ACharacterIsAddedOnTheCellFacingItsDirectionAndMovedByScript) {
    const struct {
        const char* head;
        i16 type;
    } cases[] = {{"HeadMan", UNIT_PLAYER}, {"", UNIT_PLAYER_UNIQUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ScriptRoot added = run_body("FUNC(\"add_unit\", \"Chef\", \"BodyMan\", \"" + std::string(c.head) +
                                    "\", 6, 9, 2, \"\", \"Old Marcel\")");
        Unit* unit = unit_array.get(first_result(added.get()));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->unit_type, c.type);
        EXPECT_EQ(unit->floor_id, place->id);
        EXPECT_EQ(unit->cell_x(), 6);
        EXPECT_EQ(unit->cell_y(), 9);
        EXPECT_EQ(unit->facing.get(), 64) << "direction 2, 32 steps each";
        ASSERT_NE(unit->as_player(), nullptr);
        EXPECT_STREQ(unit->as_player()->display_name, "Old Marcel") << "no name table: as written";
        run_body("FUNC(\"set_player_unit\", " + std::to_string(unit->id) + ") FUNC(\"set_unit\", -1, 12, 3, 4)");
        EXPECT_EQ(unit->cell_x(), 12);
        EXPECT_EQ(unit->cell_y(), 3);
        EXPECT_EQ(unit->facing.get(), 128);
        run_body("FUNC(\"del_unit\", -1)");
        EXPECT_EQ(unit_array.get(first_result(added.get())), nullptr);
    }
}

TEST_F(ScriptPlaceTest, ADecorTypesShadowSettingsTakeTheLowBytesAndAnUnknownTypeIsLeftAlone) {
    DecorInfo* tree = decor_info_array.create("TREE", "PARK");
    ASSERT_NE(tree, nullptr);
    run_body("FUNC(\"decorinfo_set_shadow\", \"park\", \"tree\", 4611, 7)");
    EXPECT_EQ(tree->actor_byte_a, 3);
    EXPECT_EQ(tree->actor_byte_b, 7);
    const i32 types = decor_info_array.count;
    run_body("FUNC(\"decorinfo_set_shadow\", \"park\", \"NO SUCH\", 1, 1)");
    EXPECT_EQ(decor_info_array.count, types) << "no file: no type is made";
    EXPECT_EQ(tree->actor_byte_a, 3);
    decor_info_array.remove(decor_info_array.find_index("TREE", "PARK"), false);
}

TEST_F(ScriptPlaceTest, DecorTurnsFurtherOrIsSetAndMovesTheSameWay) {
    DecorInfo info;
    const i32 id = decor_array.add(0, i16(place->id), &info);
    Decor* decor = decor_array.get(id);
    ASSERT_NE(decor, nullptr);
    decor->set_angle_x(1.0f);
    decor->set_position(10, 20, 30);
    const std::string d = std::to_string(id);
    run_body("FUNC(\"adjust_decor\", " + d + ", 1.5)");
    EXPECT_FLOAT_EQ(decor->get_angle_x(), 2.5f);
    run_body("FUNC(\"adjust_decor\", " + d + ", 1.5, 0)");
    EXPECT_FLOAT_EQ(decor->get_angle_x(), 1.5f);
    run_body("FUNC(\"adjust_decor\", " + d + ", XYZ(1.0, 2.0, 3.0))");
    ObjectPoint at{};
    decor->get_position(&at);
    EXPECT_FLOAT_EQ(at.x, 11);
    EXPECT_FLOAT_EQ(at.z, 33);
    run_body("FUNC(\"adjust_decor\", " + d + ", XYZ(1.0, 2.0, 3.0), 0)");
    decor->get_position(&at);
    EXPECT_FLOAT_EQ(at.y, 2);
    decor_array.remove(id);
}

// A place script sets a decor type's two shadow bytes (their low bytes),
// finding or loading the type as a decor's addition does: in the folder
// named, else in the default one; a model found nowhere makes no type.
TEST_F(ScriptPlaceTest, ADecorTypeTakesItsShadowBytesFromTheScript) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("MODEL/EXTERIOR/DECOR/LAMP.SMO", "x");
    dir.write("MODEL/PARK/BENCH.SMO", "x");
    struct Case {
        const char* folder;
        const char* name;
        const char* found_in;
    };
    const Case cases[] = {
        {"MODEL/PARK/", "BENCH", "MODEL/PARK/"},
        {"MODEL/NOWHERE/", "LAMP", DecorInfo::kDefaultFolder},
        {"MODEL/PARK/", "BENCH", "MODEL/PARK/"},  // found again, not loaded twice
    };
    i32 shadow = 258;
    for (const Case& c : cases) {
        run_body(std::string("FUNC(\"decorinfo_set_shadow\", \"") + c.folder + "\", \"" + c.name + "\", " +
                 std::to_string(shadow) + ", 7)");
        const DecorInfo* info = decor_info_array.find(c.name, c.found_in);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->actor_byte_a, u8(shadow)) << c.name << ": the low byte";
        EXPECT_EQ(info->actor_byte_b, 7) << c.name;
        ++shadow;
    }
    EXPECT_EQ(decor_info_array.count, 2);
    run_body("FUNC(\"decorinfo_set_shadow\", \"MODEL/PARK/\", \"NOSUCH\", 1, 1)");
    EXPECT_EQ(decor_info_array.count, 2);
    decor_info_array.deinit();
}

TEST_F(ScriptPlaceTest, GoodsJoinTheirEntryAndLeaveByIdOrName) {
    define({1, 5, 'G'});
    ScriptRoot first = run_body("FUNC(\"add_inventory\", 0, 0, \"ITEM\", 4, 70, 2.0)");
    const i32 entry = first_result(first.get());
    ASSERT_NE(entry, 0);
    // The same thing and quality joins the entry at the mean price.
    ScriptRoot again = run_body("FUNC(\"add_inventory\", 0, 0, \"ITEM\", 12, 70, 4.0)");
    EXPECT_EQ(first_result(again.get()), entry);
    const InventoryEntry* e = inventory_array.get(entry);
    EXPECT_FLOAT_EQ(e->quantity, 16);
    EXPECT_FLOAT_EQ(e->mean_value, 3.5f);
    // Another quality is another entry; using takes from the one named.
    ScriptRoot other = run_body("FUNC(\"add_inventory\", 0, 0, \"ITEM\", 1, 20, 1.0)");
    EXPECT_NE(first_result(other.get()), entry);
    EXPECT_EQ(walker->inventory.count, 2);
    run_body("FUNC(\"use_inventory\", 0, " + std::to_string(entry) + ", 6)");
    EXPECT_FLOAT_EQ(e->quantity, 10);
    ScriptRoot counted = run_body("FUNC(\"count_inventory\", 0, 0, \"ITEM\")");
    float count = 0;
    const i32 bits = first_result(counted.get());
    std::memcpy(&count, &bits, sizeof count);
    EXPECT_FLOAT_EQ(count, 1) << "the last entry of the thing, whatever its quality";
    run_body("FUNC(\"del_inventory\", 0, " + std::to_string(entry) + ")");
    EXPECT_EQ(walker->inventory.count, 1);
    EXPECT_EQ(inventory_array.get(entry), nullptr);
    // An unknown name adds nothing; a WAIT on the buying panel lasts while
    // the panel is up and then empties the seller.
    run_body("FUNC(\"add_inventory\", 0, 0, \"NO SUCH\", 1, 20, 1.0)");
    EXPECT_EQ(walker->inventory.count, 1);
    ScriptRoot shop = run_body("WAIT { FUNC(\"open_ingredients_panel\", 0) }");
    EXPECT_TRUE(panels().ingredients_shown());
    EXPECT_EQ(walker->inventory.count, 1);
    panels().close_ingredients();
    run(shop);
    EXPECT_EQ(walker->inventory.count, 0);
}

// The buying panel's wait ends at its time-out too, closing the panel first;
// without a start it waits for the player however long that takes.
TEST_F(ScriptPlaceTest, TheBuyingPanelsWaitTimesOutAfterItsStartAndClosesThePanel) {
    define({1, 5, 'G'});
    plat::use_virtual_clock(true);
    const struct {
        const char* arguments;  // after the seller
        u32 wait_ms;
        bool closed;
    } cases[] = {{", NOW, 5000", 4900, false},
                 {", NOW, 5000", 5000, true},
                 {", NOW", 59999, false},
                 {", NOW", 60000, true},
                 {", 0, 10", 70000, false}};
    for (const auto& c : cases) {
        std::string arguments = c.arguments;
        if (const size_t at = arguments.find("NOW"); at != std::string::npos)
            arguments.replace(at, 3, std::to_string(misc.get_time_ms()));
        SCOPED_TRACE(arguments + " after " + std::to_string(c.wait_ms));
        run_body("FUNC(\"add_inventory\", 0, 0, \"ITEM\", 4, 70, 2.0)");
        ScriptRoot shop = run_body("WAIT { FUNC(\"open_ingredients_panel\", 0" + arguments + ") }");
        ASSERT_TRUE(panels().ingredients_shown());
        plat::advance_virtual_clock(c.wait_ms);
        EXPECT_EQ(run(shop) != SR_WAIT, c.closed);
        EXPECT_EQ(panels().ingredients_shown(), !c.closed);
        EXPECT_EQ(walker->inventory.count, c.closed ? 0 : 1) << "the seller's goods go when the wait ends";
        panels().close_ingredients();
        run(shop);
    }
    plat::use_virtual_clock(false);
}

TEST_F(ScriptPlaceTest, CamGotoWithNoDurationPlacesTheCameraAndItsWaitEndsAtOnce) {
    // The city view's camera, as its start-up makes it.
    city_view.view = static_cast<View*>(MEM_ALLOC(sizeof(View)));
    city_view.view->reset();
    city_view.view->init();
    city_view.cam_man = new (MEM_ALLOC(sizeof(CamMan))) CamMan();
    city_view.cam_man->init();
    const struct {
        const char* name;
        BaseView* view;
    } views[] = {{"CITY_VIEW", &city_view}, {"place_view", &place_view}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        const std::string name = std::string("\"") + v.name + "\"";
        i32 r = 0;
        run_body("WAIT { CAMERA(\"cam_goto\", " + name + ", XYZ(100.0, 200.0, 0.0), 0.5, 0.8, 300.0, 0, 0.0, 0.0) }",
                 &r);
        EXPECT_EQ(r, SR_EXIT) << "finished on the first poll";
        CameraParams camera;
        v.view->view->get_camera(&camera);
        EXPECT_FLOAT_EQ(camera.target.x, 100);
        EXPECT_FLOAT_EQ(camera.target.y, 200);
        EXPECT_FLOAT_EQ(camera.heading, 0.5f);
        EXPECT_FLOAT_EQ(camera.pitch, 0.8f);
        EXPECT_FLOAT_EQ(camera.distance, 300);
        EXPECT_FALSE(v.view->camera_moving());
        // With a duration the move runs, and a WAIT on it lasts while it does.
        ScriptRoot timed = compile_script("\"t\" { WAIT { CAMERA(\"cam_goto\", " + name +
                                          ", XYZ(0.0, 0.0, 0.0), 1.0, 0.5, 200.0, 1000, 0.0, 0.0) } EXIT }");
        EXPECT_EQ(run(timed), SR_WAIT);
        EXPECT_TRUE(v.view->camera_moving());
        ScriptRoot moving = run_body("CAMERA(\"cam_is_moving\", " + name + ")");
        EXPECT_EQ(first_result(moving.get()), 1);
    }
    // Another view name moves nothing and is waited on not at all.
    i32 r = 0;
    run_body("WAIT { CAMERA(\"cam_goto\", \"MAP_VIEW\", XYZ(1.0, 1.0, 1.0), 0.1, 0.1, 10.0, 5000, 0.0, 0.0) }", &r);
    EXPECT_EQ(r, SR_EXIT);
    city_view.free_view_and_camera();
}

TEST_F(ScriptPlaceTest, GiveOrderWalksTheHolderToTheCellAndItsWaitLastsUntilThen) {
    ScriptRoot script = compile_script("\"t\" { WAIT { ACTION(\"give_order\", 0, \"ORDER_MOVE\", 0, 5, 7) } EXIT }");
    ASSERT_TRUE(script);
    ASSERT_EQ(run(script), SR_WAIT);
    i32 ticks = 0;
    i32 state = SR_WAIT;
    while (state == SR_WAIT && ticks++ < 200) {
        tick(walker);
        state = run(script);
    }
    EXPECT_EQ(state, SR_EXIT);
    EXPECT_GT(ticks, 1) << "the walk took time";
    EXPECT_EQ(walker->cell_x(), 5);
    EXPECT_EQ(walker->cell_y(), 7);
    // A name in any case; what is missing is 0, so this walks to (0, 0)'s
    // nearest reachable cell; a name that is no order is refused.
    ScriptRoot refused = run_body("ACTION(\"give_order\", 0, \"ORDER_FLY\")");
    EXPECT_EQ(first_result(refused.get()), ORDER_REFUSED);
}

// A cut-scene order given by a script line starts its scene's animation on
// the unit at once, and the next one when that has played through.
TEST_F(ScriptPlaceTest, ACutSceneOrderFromAScriptPlaysItsAnimation) {
    const struct {
        const char* order;
        i32 first, second;
    } cases[] = {
        {"ORDER_SC14_SNEAK", 362, 363},
        {"ORDER_SC14_KISS_TOVIK", 378, 379},
        {"ORDER_INTRO_FLIP", 335, 336},
        {"ORDER_ENDING_10_TOVIK_TALK", 401, 402},
    };
    for (const auto& c : cases) {
        ScriptRoot given = run_body(std::string("ACTION(\"give_order\", 0, \"") + c.order + "\")");
        EXPECT_NE(first_result(given.get()), ORDER_REFUSED) << c.order;
        EXPECT_EQ(+walker->order.id, order_name_to_id(c.order)) << c.order;
        EXPECT_EQ(+walker->action.id, c.first) << c.order;
        for (i32 t = 0; t < 400 && walker->action.id == c.first; ++t) tick(walker);
        EXPECT_EQ(+walker->action.id, c.second) << c.order << ": the scene's second animation";
        walker->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
        tick(walker);
    }
}

// "pause" rests the walker where it stands, keeping its walk, and "resume"
// takes the walk up again; in the task state that may not be broken off the
// pause is refused and the walk goes on.
TEST_F(ScriptPlaceTest, PauseHoldsAWalkThatResumeTakesUp) {
    constexpr i16 kGoal = 15;
    auto at_goal = [this] { return walker->cell_x() == kGoal && walker->cell_y() == kGoal; };
    ASSERT_NE(walker->issue_order(UnitOrder::set(ORDER_MOVE, 0, kGoal, kGoal, 0)), ORDER_REFUSED);
    for (i32 t = 0; t < 3; ++t) tick(walker);
    ScriptRoot paused = run_body("ACTION(\"pause\", 0)");
    EXPECT_NE(first_result(paused.get()), ORDER_REFUSED);
    EXPECT_TRUE(walker->flags & Unit::FLAG_SCRIPT);
    EXPECT_EQ(i32(walker->saved_order.id), ORDER_MOVE);
    for (i32 t = 0; t < 20; ++t) tick(walker);
    const i32 held_x = walker->cell_x(), held_y = walker->cell_y();
    for (i32 t = 0; t < 100; ++t) tick(walker);
    EXPECT_EQ(walker->cell_x(), held_x);
    EXPECT_EQ(walker->cell_y(), held_y);
    EXPECT_FALSE(at_goal());

    run_body("ACTION(\"resume\", 0)");
    EXPECT_FALSE(walker->flags & Unit::FLAG_SCRIPT);
    for (i32 t = 0; t < 600 && !at_goal(); ++t) tick(walker);
    EXPECT_TRUE(at_goal()) << walker->cell_x() << "," << walker->cell_y();

    ASSERT_NE(walker->issue_order(UnitOrder::set(ORDER_MOVE, 0, 2, 2, 0)), ORDER_REFUSED);
    walker->task.state = Unit::kTaskStateUnbroken;
    ScriptRoot refused = run_body("ACTION(\"pause\", 0)");
    EXPECT_EQ(first_result(refused.get()), ORDER_REFUSED);
    EXPECT_FALSE(walker->flags & Unit::FLAG_SCRIPT);
    EXPECT_EQ(i32(walker->order.id), ORDER_MOVE);
}

}  // namespace

namespace {

// The contest functions act on the contest of the place on show: a file
// name gets ".TXT" as long as the whole fits a contest's 260 characters,
// and a contest counts as started from its first dish choice on.
TEST_F(ScriptPlaceTest, TheContestFunctionsActOnTheShownPlacesContest) {
    run_body("FUNC(\"set_cook_cont_file_name\", \"Spring\")");
    EXPECT_STREQ(place->contest->definition_name, "Spring.TXT");
    run_body("FUNC(\"set_cook_cont_file_name\", \"" + std::string(257, 'n') + "\")");
    EXPECT_STREQ(place->contest->definition_name, "Spring.TXT") << "261 characters change nothing";
    run_body("FUNC(\"set_cook_cont_file_name\", \"" + std::string(256, 'n') + "\")");
    EXPECT_EQ(std::string(place->contest->definition_name), std::string(256, 'n') + ".TXT");

    const struct { i32 phase, started, ended; } phases[] = {{0, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 1}};
    for (const auto& p : phases) {
        place->contest->phase = p.phase;
        ScriptRoot started = run_body("FUNC(\"cook_cont_has_started\")");
        ScriptRoot ended = run_body("FUNC(\"cook_cont_has_ended\")");
        EXPECT_EQ(first_result(started.get()), p.started) << "phase " << p.phase;
        EXPECT_EQ(first_result(ended.get()), p.ended) << "phase " << p.phase;
    }
}

// A place's contents are rebuilt by its script each time the view shows it:
// loading a game marks the place for that, the view clears it on entry and
// the script starts again from its top. Its INIT block, which marks an area
// once, has run before a save made while the place stood shown with that
// area; after the load and the entry the place holds the area once, not the
// saved one and a second from the script.
TEST_F(ScriptPlaceTest, APlacesInitBlockBuildsItOnceAgainAfterALoad) {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    dir.write("RESOURCE/SSCRIPT.RES", datagen::script_archive_image(
                                          {{"Stall.txt", "\"stall\" { INIT { FUNC(\"add_area\", 2, 3, 3, 5, 5) } }"}}));
    script_res.open();
    const i32 id = place->id;
    ASSERT_TRUE(place->set_script_name("Stall.txt"));
    place_view.enter_floor(i16(id));
    for (i32 tick = 0; tick < 3; ++tick) place->run_script();
    ASSERT_EQ(place->get_area(2)->size(), 1) << "the INIT block ran once";

    const std::string path = dir.file("PLACES.SAV");
    {
        File file;
        ASSERT_TRUE(file.create(path.c_str(), false, true));
        ASSERT_TRUE(floor_array.save(file));
    }
    unit_array.clear();
    place_view.current_place = 0;
    floor_array.deinit();
    {
        File file;
        ASSERT_TRUE(file.open(path.c_str(), false, true));
        ASSERT_TRUE(floor_array.load(file));
    }
    place = floor_array.get(id) ? floor_array.get(id)->as_place() : nullptr;
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->get_area(2)->size(), 1) << "the saved area";
    place_view.enter_floor(i16(id));
    for (i32 tick = 0; tick < 3; ++tick) place->run_script();
    EXPECT_EQ(place->get_area(2)->size(), 1) << "built once by the script started again";
    EXPECT_EQ(place->get_area(2)->total_area(), 9);
    script_res.close();
}

}  // namespace
