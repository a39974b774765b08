/*
 * Feeds world and stage texts, some from the datagen writers and some typed by hand, to the map
 * text readers and checks what comes out. A Text opens a string as a FileTxt, a reader walks it
 * and calls a MapTextHandler for each thing found, and Recorder keeps what it was handed in lists,
 * in order of arrival. The cell size, the bounds and the grid's columns and rows come back
 * directly instead, through the return value or pointers. One Text can serve several reads, as the
 * stage tests do with groups first and commands after.
 */
#include "game/city/map_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "tools/datagen/map_text_writer.h"

namespace {

// Keeps copies, so the lists stay readable once the reader has returned. They are never cleared: a
// second read with the same Recorder adds to the first, which is why checks of another read use a
// fresh one.
struct Recorder : MapTextHandler {
    std::vector<MapNode> nodes;
    std::vector<MapSceneSector> groups;
    std::vector<MapLight> lights;
    std::vector<MapObject> objects;
    std::vector<MapWater> waters;
    void on_node(const MapNode& n) override { nodes.push_back(n); }
    void on_scene_sector(const MapSceneSector& s) override { groups.push_back(s); }
    void on_light(const MapLight& l) override { lights.push_back(l); }
    void on_object(const MapObject& o) override { objects.push_back(o); }
    void on_water(const MapWater& w) override { waters.push_back(w); }
};

struct Text {
    explicit Text(const std::string& s) { text.open_mem(s.data(), i32(s.size())); }
    FileTxt text;
};

constexpr float kDeg = 0.017453292f;

TEST(MapText, CellSizeFromTheStageFileOfSector11) {
    // The key is matched whatever its case, as the hand-written "width" shows, and a missing key
    // or an empty text gives 128. The writer's third value is the width.
    struct Case {
        std::string text;
        i32 cell;
    };
    const Case cases[] = {
        {datagen::stage_text({25, 25, 256, {}, {}, {}, {}}), 256},
        {"Stage Grid Columns = 4\r\nRows = 4\r\nwidth = 300\r\nSpare = 0\r\n", 300},
        {datagen::stage_text({25, 25, 0, {}, {}, {}, {}}), 128},  // "Width" missing
        {"", 128},
    };
    for (const Case& c : cases) {
        Text t(c.text);
        EXPECT_EQ(read_cell_size(t.text), c.cell) << c.text;
    }
}

TEST(MapText, WorldFileBoundsAndRotatedNodes) {
    // A node is given as name, centre x and y, angle in degrees, width and depth, all lengths in
    // units of 32.
    Text t(datagen::world_text(25, 20, {{"S1", 100, 50, 0, 40, 20}, {"S2", 10, 10, 90, 4, 2}}));
    Recorder r;
    Box3 bounds;
    read_world_file(t.text, 256, &bounds, r);
    // 25 x 32 x 256 = 204800 and 20 x 32 x 256 = 163840: the 256 is the cell size passed in, so
    // the bounds grow with it while the nodes' boxes do not.
    EXPECT_EQ(bounds.max.x, 25.0f * 32 * 256);
    EXPECT_EQ(bounds.max.y, 20.0f * 32 * 256);
    EXPECT_EQ(bounds.min.z, -5000.0f);
    ASSERT_EQ(r.nodes.size(), 2u);
    EXPECT_STREQ(r.nodes[0].name, "S1");
    // Centre 100 x 32 = 3200, half the width 40 x 32 / 2 = 640, so the box starts at 2560, which
    // is also the integer origin checked below.
    EXPECT_FLOAT_EQ(r.nodes[0].box.min.x, 3200.0f - 640.0f);
    EXPECT_FLOAT_EQ(r.nodes[0].box.max.y, 1600.0f + 320.0f);
    EXPECT_EQ(r.nodes[0].box.max.z, 10000.0f);
    EXPECT_EQ(r.nodes[0].origin_x, 2560);
    // Turned by 90 degrees: width and depth change places.
    EXPECT_NEAR(r.nodes[1].box.min.x, 320.0f - 32.0f, 0.01f);
    // Node S2 has half sizes 64 and 32 before the turn. The tolerance takes up the rounding of the
    // rotation.
    EXPECT_NEAR(r.nodes[1].box.max.y, 320.0f + 64.0f, 0.01f);
}

// A damaged world file: corners beyond the 32-bit range, or not numbers at
// all, give saturated or zero origins (the conversion itself would be
// undefined).
TEST(MapText, NodeOriginsOutsideTheIntegerRangeSaturate) {
    // 7e10 x 32 is about 2.2e12, far over the 2.1e9 an i32 holds, and a half size of 16 changes
    // nothing. Both signs are tried because each end of the range has its own limit.
    Text t(datagen::world_text(25, 20, {{"FAR", 7e10, 7e10, 0, 1, 1}, {"NEAR", -7e10, -7e10, 0, 1, 1}}));
    Recorder r;
    Box3 bounds;
    read_world_file(t.text, 256, &bounds, r);
    ASSERT_EQ(r.nodes.size(), 2u);
    EXPECT_EQ(r.nodes[0].origin_x, INT32_MAX);
    EXPECT_EQ(r.nodes[0].origin_y, INT32_MAX);
    EXPECT_EQ(r.nodes[1].origin_x, INT32_MIN);
    // The same node written with "nan" for its width: its box is not a
    // number, its origin 0.
    std::string text = datagen::world_text(25, 20, {{"NAN", 0, 0, 0, 1, 1}});
    const size_t at = text.find("Width = 1");
    // Stops here if the writer's wording changes: replace() at npos would throw instead of failing
    // with a clear message.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 9, "Width = nan");
    Text damaged(text);
    Recorder nan_nodes;
    read_world_file(damaged.text, 256, &bounds, nan_nodes);
    ASSERT_EQ(nan_nodes.nodes.size(), 1u);
    EXPECT_EQ(nan_nodes.nodes[0].origin_x, 0);
}

// Written by hand, as a map author would: lower-case commands, radians for
// the first object, no "V"/"R" entries, a command whose flag is clear.
const char* kStage =
    "Stage Grid Columns = 12\r\n"
    "Rows = 8\r\n"
    "Commands\r\n"
    "createscenesector Group 1\r\n"
    "Street;\r\n"
    "X0 = 0\r\nX1 = 1024\r\nY0 = 16\r\nY1 = 2048\r\nZ0 = -10\r\nZ1 = 400\r\n"
    "a\r\nb\r\nc\r\nd\r\ne\r\n}\r\n"
    "CreateLight Light 2\r\n"
    "Main scene;\r\n"
    "Light\r\n"
    "Type = 2\r\nRed = 10\r\nGreen = 20\r\nBlue = 30\r\nAlpha = 40\r\n"
    "HD = 90\r\nV = 0.5\r\nX = 1\r\nY = 2\r\nZ = 3\r\nA0 = 1\r\nA1 = 0.5\r\nA2 = 0.25\r\nRange = 700\r\n"
    "Comment = sun;\r\nGroup = 3\r\nModifyRate = 2\r\n}\r\n"
    "CREATEOBJECT Object 3\r\n"
    "Tree;\r\nId = 3;\r\nName = TREE;\r\nFolder = CITY\\DECOR\\;\r\n"
    "X = 10\r\nY = 20\r\nZ = 0\r\nH = 1.5\r\nSX = 100\r\nSY = 300\r\nSZ = 200\r\n"
    "Note = none;\r\nOwner = x\r\nOther\r\nScale = 2\r\nInitState = 1\r\n}\r\n"
    "CreateObject Object 4\r\n"
    "Bench;\r\nId = 4;\r\nName = BENCH;\r\nFolder = CITY\\;\r\n"
    "X = 1\r\nY = 2\r\nZ = 3\r\nHD = 180\r\nVD = 90\r\nRD = 45\r\nSX = -5\r\nSY = -1\r\nSZ = 0\r\n"
    "Note = none;\r\nOwner = x\r\nTreasureLevel = 5\r\n}\r\n"
    "CreateTrigger Trigger 5\r\nCreateObject\r\n";

TEST(MapText, StageGroupsAndCommandsByFlag) {
    Text t(kStage);
    Recorder r;
    i16 columns = 0, rows = 0;
    // Groups have a read of their own: the light and object blocks in the same text leave no trace
    // in this call, and the command read below is not asked for groups.
    read_stage_groups(t.text, &columns, &rows, r);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(rows, 8);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_STREQ(r.groups[0].name, "Street");
    EXPECT_EQ(r.groups[0].y0, 16);
    EXPECT_EQ(r.groups[0].z0, -10);
    EXPECT_EQ(r.groups[0].z1, 400);

    // The flags choose which commands reach the handler. "CreateTrigger" is not among them, so its
    // line must be passed over without losing the object command behind it.
    read_stage_commands(t.text, SECTOR_LIGHTS | SECTOR_OBJECTS, r);
    ASSERT_EQ(r.lights.size(), 1u);
    const MapLight& l = r.lights[0];
    EXPECT_STREQ(l.name, "Main scene");
    EXPECT_EQ(l.kind_code, 2);
    EXPECT_EQ(l.color[3], 40);
    // "HD" is in degrees and is converted, 90 becoming about 1.5708, while "V" is already in
    // radians and is taken as it stands.
    EXPECT_FLOAT_EQ(l.angle1, 90 * kDeg);
    EXPECT_FLOAT_EQ(l.angle2, 0.5f);
    EXPECT_EQ(l.position.z, 3.0f);
    EXPECT_EQ(l.attenuation[2], 0.25f);
    EXPECT_EQ(l.range, 700.0f);

    // The third "CreateObject" has nothing behind it: read as an empty block.
    ASSERT_EQ(r.objects.size(), 3u);
    const MapObject& tree = r.objects[0];
    EXPECT_STREQ(tree.name, "TREE");
    EXPECT_STREQ(tree.folder, "CITY\\DECOR\\");
    EXPECT_FLOAT_EQ(tree.angles[0], 1.5f);
    EXPECT_EQ(tree.angles[1], 0.0f);
    // The extent is the largest of SX, SY and SZ: 300 of 100, 300 and 200 here, and 0 of -5, -1
    // and 0 for the bench.
    EXPECT_EQ(tree.extent, 300);
    EXPECT_TRUE(tree.scaled);
    EXPECT_EQ(tree.scale, 2.0f);
    const MapObject& bench = r.objects[1];
    EXPECT_FLOAT_EQ(bench.angles[0], 180 * kDeg);
    EXPECT_FLOAT_EQ(bench.angles[1], 90 * kDeg);
    EXPECT_FLOAT_EQ(bench.angles[2], 45 * kDeg);
    EXPECT_EQ(bench.extent, 0);
    // Without a "Scale" entry the factor is 1, so it can be multiplied in without asking whether
    // one was given.
    EXPECT_EQ(bench.scale, 1.0f);
    EXPECT_STREQ(r.objects[2].name, "");

    // Flag 8 clear: the objects' blocks are passed over token by token.
    Recorder lights_only;
    // The same text is read again without being reopened, and the light is found again: the result
    // does not hang on where the last read stopped.
    read_stage_commands(t.text, SECTOR_LIGHTS, lights_only);
    EXPECT_EQ(lights_only.lights.size(), 1u);
    EXPECT_TRUE(lights_only.objects.empty());
}

TEST(MapText, WriterRoundTrip) {
    datagen::StageText stage{4, 3, 0, {{"Park", 0, 512, 0, 512, 0, 100}}, {}, {}, {}};
    datagen::MapLightText lamp;
    lamp.name = "Lamp";
    lamp.range = 500;
    lamp.x = 40;
    stage.lights = {lamp};
    datagen::MapObjectText o;
    o.name = "BENCH";
    o.folder = "CITY\\";
    o.heading = 90;
    o.pitch_roll = true;
    o.roll = 10;
    o.sx = 120;
    o.scale = 1.5;
    // Two equal objects in a row: the second is the one checked below, so a reader that lost its
    // place at the end of the first block would be caught.
    stage.objects = {o, o};
    datagen::MapWaterText w;
    w.name = "Pond";
    w.second_name = "Clear";
    w.width = 300;
    w.length = 200;
    w.flag = true;
    // Only the second effect is named. The first must come back empty rather than the name moving
    // up into its slot.
    w.effects[1] = "Ripple";
    stage.waters = {w};
    Text t(datagen::stage_text(stage));
    Recorder r;
    i16 c, rows;
    read_stage_groups(t.text, &c, &rows, r);
    read_stage_commands(t.text, SECTOR_LIGHTS | SECTOR_OBJECTS | SECTOR_WATER, r);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].x1, 512);
    ASSERT_EQ(r.lights.size(), 1u);
    EXPECT_EQ(r.lights[0].position.x, 40.0f);
    ASSERT_EQ(r.objects.size(), 2u);
    EXPECT_FLOAT_EQ(r.objects[1].angles[2], 10 * kDeg);
    EXPECT_EQ(r.objects[1].scale, 1.5f);
    ASSERT_EQ(r.waters.size(), 1u);
    EXPECT_STREQ(r.waters[0].second_name, "Clear");
    EXPECT_STREQ(r.waters[0].effects[0], "");
    EXPECT_STREQ(r.waters[0].effects[1], "Ripple");
    EXPECT_TRUE(r.waters[0].flag);
    EXPECT_EQ(r.waters[0].length, 200.0f);
}

}  // namespace
