/*
 * Builds road lane items as text, packs them into a resource image in a temporary folder and
 * checks what road_res_2 makes of them. Each test goes through the fixture's load, which writes
 * the image before init reads it. The tests then look at the parsed records, at the text written
 * back from them, at refused input and at edits made in place. Points, lights, sets and records
 * are numbered from 1, while the arrays holding them are indexed from 0.
 */
#include "game/res/road_lane_res.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/text_file.h"
#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/road_lane_writer.h"

namespace {

using datagen::RoadLaneText;

// Names and types come in mixed case and the model has a folder and an extension, so reading has
// something to normalise. Each link is from, to and value; the first set is tied to lights 1 and
// 2, the second is always on.
const RoadLaneText kBigCrossing = {
    "ITEM\\ROAD\\BIG_CROSSING.SMO",
    {{"CAR", -10, 2, 0}, {"car", 10, 2, 0}, {"WALKER", -10, 6, 0}, {"Walker", 10, 6, 0.25f}},
    true,
    {{"CAR", -8, 4, 0, 90}, {"WALKER", 4, -8, 1, 0}},
    {{false, {1, 2}, {{1, 2, 0}, {3, 4, 1.5f}}}, {true, {}, {{2, 1, 0}}}},
};

class RoadLaneTest : public testing::Test {
protected:
    void load(const std::vector<datagen::ResItem>& items) {
        dir.write("RESOURCE/ROADLANE.RES", datagen::res_lx_image(items));
        road_res_2.init();
    }
    // Also runs after the fatal cases, whose loads happen only in child processes, so deinit is
    // then called without an init in this process.
    void TearDown() override { road_res_2.deinit(); }
    // Must stay declared before cwd, whose initialiser uses its path.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(RoadLaneTest, ReadsPointsLightsAndSets) {
    RoadLaneText plain = kBigCrossing;
    plain.model.clear();
    plain.with_lights = false;
    plain.lights.clear();
    // The set's light numbers go together with the lights, so that no set names a light the item
    // lacks.
    plain.sets[0].lights.clear();
    load({{"ITEM\\ROAD\\CROSS.TXT", datagen::road_lane_text(kBigCrossing)},
          {"A_VERY_LONG_ROAD_ITEM_NAME.TXT", datagen::road_lane_text(plain)}});
    ASSERT_EQ(road_res_2.count, 2);

    const RoadLaneRecord* cross = road_res_2.get(1);
    EXPECT_STREQ(cross->item_name, "CROSS");
    EXPECT_STREQ(cross->model_name, "BIG_CROSSING");
    EXPECT_EQ(cross->number, 1);
    ASSERT_EQ(cross->point_count, 4);
    EXPECT_EQ(cross->points[1].type, ROAD_POINT_CAR);  // type names in any case
    EXPECT_EQ(cross->points[3].type, ROAD_POINT_WALKER);
    EXPECT_FLOAT_EQ(cross->points[3].z, 0.25f);
    ASSERT_EQ(cross->light_count, 2);
    EXPECT_NEAR(cross->lights[0].heading, 1.5707963f, 1e-6f);
    ASSERT_EQ(cross->set_count, 2);
    // A set's id is its place counted from 1, unless the set is always on and carries the marker
    // instead.
    EXPECT_EQ(cross->sets[0].id, 1);
    ASSERT_EQ(cross->sets[0].light_count, 2);
    EXPECT_EQ(cross->sets[0].lights[1], 2);
    EXPECT_EQ(cross->sets[0].to[1], 4);
    EXPECT_FLOAT_EQ(cross->sets[0].value[1], 1.5f);
    EXPECT_EQ(cross->sets[1].id, ROAD_SET_ALWAYS_ON);

    const RoadLaneRecord* plain_record = road_res_2.get(2);
    EXPECT_STREQ(plain_record->model_name, "A_VERY_LONG_ROAD");  // the item name cut to 16
    EXPECT_EQ(plain_record->light_count, 0);
    EXPECT_EQ(plain_record->set_count, 2);
    EXPECT_EQ(plain_record->sets[0].light_count, 0);

    EXPECT_EQ(road_res_2.get(0), nullptr);
    EXPECT_EQ(road_res_2.get(3), nullptr);
    // Lookup ignores case but needs the whole name, and 0 means not found. The answers must be the
    // same before and after build_index.
    EXPECT_EQ(road_res_2.find("cross"), 1);
    EXPECT_EQ(road_res_2.find("CROSSING"), 0);
    road_res_2.build_index();
    EXPECT_EQ(road_res_2.find("a_very_long_road_item_name"), 2);
    EXPECT_EQ(road_res_2.find("Cross"), 1);
    EXPECT_EQ(road_res_2.get_by_name("nothing"), nullptr);
}

TEST_F(RoadLaneTest, WritesWhatItReads) {
    load({{"CROSS.TXT", datagen::road_lane_text(kBigCrossing)}});
    const std::string written = road_lane_write_text(*road_res_2.get(1));
    // Reading drops the model's folder and extension and the case of type names, so the source is
    // brought to that form before the texts are compared.
    RoadLaneText expected = kBigCrossing;
    expected.model = "BIG_CROSSING";
    for (auto& p : expected.points) p.type = p.type == "car" ? "CAR" : p.type == "Walker" ? "WALKER" : p.type;
    expected.sets[1].lights.clear();
    EXPECT_EQ(written, datagen::road_lane_text(expected));
    // The heading is held in radians but written in degrees, so 90 must come back as 90.00.
    EXPECT_NE(written.find("CAR : ( -8.00, 4.00, 0.00, 90.00 )\r\n"), std::string::npos);

    road_lane_res_save("OUT");
    EXPECT_EQ(TempDir::read(dir.file("OUT/CROSS.TXT")), written);
}

TEST_F(RoadLaneTest, OptionalKeysAndZeroCounts) {
    const std::string text =
        "RoadLanePointCount : 1\r\nBUS : ( 1, 2, 3 )\r\nroadlanetrafficlightcount : 0\r\nRoadLaneSetCount : 2\r\n"
        "RoadLaneSetAlwaysOn : 0\r\nRoadLaneSetTrafficLightCount : 0\r\nRoadLaneCount : 0\r\n"
        "ROADLANESETALWAYSON : 1\r\nRoadLaneCount : 0\r\n";
    // Capture has to start before load, since the warning is printed while the item is parsed. The
    // unknown type BUS only warns: its point is kept with type ROAD_POINT_NONE and its
    // coordinates.
    testing::internal::CaptureStderr();
    load({{"ODD.TXT", text}});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown road point type"), std::string::npos);
    const RoadLaneRecord* r = road_res_2.get(1);
    EXPECT_EQ(r->points[0].type, ROAD_POINT_NONE);
    EXPECT_FLOAT_EQ(r->points[0].z, 3.0f);
    EXPECT_EQ(r->light_count, 0);
    EXPECT_EQ(r->sets[0].id, 1);
    EXPECT_EQ(r->sets[1].id, ROAD_SET_ALWAYS_ON);
}

TEST_F(RoadLaneTest, NumbersOutsideTheirTablesAreFatal) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Numbers are checked against the item's own counts: with two points, a link from 1 to 3 is
    // refused for its 3.
    const Case cases[] = {
        {"RoadLanePointCount : 2\r\nCAR : ( 0, 0, 0 )\r\nCAR : ( 1, 0, 0 )\r\nRoadLaneSetCount : 1\r\n"
         "RoadLaneCount : 1\r\n( 1, 3 ) : 0\r\n",
         "ROADLANE.RES item BAD: lane point number 3 outside 1..2"},
        {"RoadLanePointCount : 0\r\nRoadLaneTrafficLightCount : 1\r\nCAR : ( 0, 0, 0, 0 )\r\nRoadLaneSetCount : 1\r\n"
         "RoadLaneSetTrafficLightCount : 1\r\n( 2 )\r\nRoadLaneCount : 0\r\n",
         "ROADLANE.RES item BAD: traffic light number 2 outside 1..1"},
        {"RoadLanePointCount : -4\r\n", "ROADLANE.RES item BAD: lane point count -4 out of range"},
        {"RoadLanePointCount : 0\r\nRoadLaneSetCount : 99999999\r\n", "lane set count 99999999 out of range"},
    };
    // EXPECT_EXIT runs load in a child process, so one case's exit does not end the others. The
    // message is matched as a pattern anywhere in stderr.
    for (const Case& c : cases) EXPECT_EXIT(load({{"BAD.TXT", c.text}}), testing::ExitedWithCode(254), c.message);
}

TEST_F(RoadLaneTest, EditingKeepsNumbersConsistent) {
    load({{"CROSS.TXT", datagen::road_lane_text(kBigCrossing)}});
    RoadLaneRecord& r = *road_res_2.get(1);
    // The box count keeps running, so it is compared with its value before the three refused
    // edits, each of which shows one box.
    const int boxes = plat::message_box_count();
    testing::internal::CaptureStderr();
    const i32 empty = r.add_set();
    EXPECT_EQ(empty, 3);
    r.add_lane(empty, 1, 3, 0);  // CAR to WALKER
    r.add_lane(1, 1, 2, 0);      // already there
    // Direction matters: set 1 holds 1 to 2, which does not count as 2 to 1.
    r.remove_lane(1, 2, 1);      // not there
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat::message_box_count(), boxes + 3);
    EXPECT_NE(said.find("Lane Node Type not match"), std::string::npos);
    EXPECT_NE(said.find("Lane Link already exist"), std::string::npos);
    EXPECT_NE(said.find("Lane Link not found"), std::string::npos);
    EXPECT_EQ(r.sets[2].link_count, 0);
    EXPECT_EQ(r.sets[0].link_count, 2);

    r.add_lane(empty, 3, 4, 2.0f);
    // Set 1 loses 1 to 2 and its 3 to 4 becomes 2 to 3; set 2 loses its only link but stays as an
    // empty set.
    r.remove_point(2);  // drops the links that touch point 2, renumbers 3 and 4
    EXPECT_EQ(r.point_count, 3);
    ASSERT_EQ(r.sets[0].link_count, 1);
    EXPECT_EQ(r.sets[0].from[0], 2);
    EXPECT_EQ(r.sets[0].to[0], 3);
    EXPECT_EQ(r.sets[1].link_count, 0);
    EXPECT_EQ(r.sets[2].from[0], 2);

    EXPECT_EQ(r.add_light(empty, 0, 0, 0, 0, ROAD_POINT_CAR), 3);
    // Set 1 named lights 1 and 2 and keeps the old 2 as 1; the light just added to set 3 moves
    // from 3 to 2.
    r.remove_light(1);
    EXPECT_EQ(r.light_count, 2);
    ASSERT_EQ(r.sets[0].light_count, 1);
    EXPECT_EQ(r.sets[0].lights[0], 1);
    EXPECT_EQ(r.sets[2].lights[0], 2);
    // Later sets move down and are renumbered, so the set with id 3 becomes 2, while the always-on
    // set keeps its marker.
    r.remove_set(1);
    EXPECT_EQ(r.set_count, 2);
    EXPECT_EQ(r.sets[0].id, ROAD_SET_ALWAYS_ON);
    EXPECT_EQ(r.sets[1].id, 2);

    r.acquire_model();
    r.acquire_model();
    r.release_model();
    EXPECT_EQ(r.model_users, 1);
    r.release_model();
    EXPECT_EQ(r.model_users, 0);
}

}  // namespace
