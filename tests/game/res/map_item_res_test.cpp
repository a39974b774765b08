/*
 * Builds small resource sets in a temporary directory and checks how map_item_res turns item
 * containers into records, and how placed items and road models use those records. The fixture
 * loads the name tables first, because map_item_res.init() replaces names in the item texts with
 * record numbers from those tables. An item text gives type, path and model; for firms, buildings
 * and places, the last part of the path then picks the entry with the remaining fields in a
 * RESOURCE/MAP_*.RES container. Since the resources are globals, teardown must release them before
 * the next test.
 */
#include "game/res/map_item_res.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "game/city/building.h"
#include "game/res/name_tables.h"
#include "game/res/road_lane_res.h"
#include "game/res/road_name_res.h"
#include "game/res/street_light_res.h"
#include "platform/msgbox.h"
#include "tests/game/res/set_fixture.h"
#include "tests/support/static_model.h"
#include "tools/datagen/map_item_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/road_lane_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

using datagen::MapItemText;

// The number, name and note are the same for all items built here, so tests tell items apart by
// their position in the container, their path and their type. Options are added as extra key and
// value pairs.
std::string item(const std::string& type, const std::string& path, const std::string& model,
                 std::vector<std::pair<std::string, std::string>> options = {}) {
    return datagen::map_item_text({1, "X", type, path, model, "a note", options});
}

class MapItemResTest : public SetFixture {
protected:
    void SetUp() override {
        // Row order matters, since the tests expect record numbers counted from 1: CORNER is
        // building 1 and TOWNHOUSE 2, MAIN is road name 1 and PARK 2.
        open_set(
            {{"RESTNAME", datagen::kRestNameColumns, {{"Le Petit Four", ""}}},
             {"ROADNAME", datagen::kRoadNameColumns, {{"MAIN", "Main Street"}, {"PARK", "Park Avenue"}}},
             {"SLIGHT", datagen::kStreetLightColumns, {{"LampTall", "", "", "", "", "", "", "", ""}}},
             {"BUILDING",
              datagen::kBuildingColumns,
              {{"REST", "CORNER", "1", "16", "16", "2", "2"}, {"HOUSE", "TOWNHOUSE", "2", "16", "24", "2", "3"}}}});
        restaurant_name_res.init();
        building_res.init();
        road_name_res.init();
        write_one_triangle_model(dir, "MODEL/EXTERIOR/SLIGHT/LAMPTALL.SMO");
        street_light_res.init();
        // Supplies a single lane record, number 1, for road items to claim by name. road_res_2 has
        // to be loaded before map_item_res.init(), which writes the claiming item's number into
        // that record.
        dir.write("RESOURCE/ROADLANE.RES", datagen::res_lx_image({{"ROAD_CROSS.TXT", datagen::road_lane_text({})}}));
        road_res_2.init();
    }
    // Writes the four type containers, leaving just the firms to the caller. Call it before
    // map_item_res.init(), because a container that cannot be opened ends the process.
    void write_containers(const std::vector<datagen::ResItem>& firms) {
        dir.write("RESOURCE/MAP_FIRM.RES", datagen::res_lx_image(firms));
        dir.write("RESOURCE/MAP_BUILD.RES",
                  datagen::res_lx_image({{"HOUSE", datagen::key_value_text({{"Building", "TOWNHOUSE"},
                                                                            {"Style", "x"},
                                                                            {"RoadName", "PARK"},
                                                                            {"Sale", "FOR_LEASE"},
                                                                            {"Floors", "3"},
                                                                            {"ViewRating", "70"},
                                                                            {"Scale", "1.5"}})}}));
        // Holds no entries but must exist: init() exits with code 254 when this file is absent, as
        // EmptyFolderAndMissingTypeContainer shows.
        dir.write("RESOURCE/MAP_SPACE.RES", datagen::res_lx_image({}));
        // "Odd" is a key that no check reads back; it shows that an additional key does not stop
        // the entry from loading.
        dir.write("RESOURCE/MAP_PLACE.RES",
                  datagen::res_lx_image(
                      {{"MARKET", datagen::key_value_text(
                                      {{"BuildType", "SANDBOX"}, {"ScriptFileName", "MARKET.SCR"}, {"Odd", "1"}})}}));
    }
    void TearDown() override {
        // Release runs from the dependent data down to what it refers to: placed items, then item
        // records, then the tables whose numbers those records hold. The base class comes last,
        // after the globals are released.
        map_item_array.clear();
        map_item_res.deinit();
        road_res_2.deinit();
        street_light_res.deinit();
        road_name_res.deinit();
        restaurant_name_res.deinit();
        building_res.deinit();
        SetFixture::TearDown();
    }
};

// Seven items in two containers cover the type-specific records, an unknown type and a firm
// without an entry. Items are numbered in reading order, 1 to 4 from the outer folder and 5 to 7
// from PARK.
TEST_F(MapItemResTest, RecordsOfEveryFolderWithTheirTypes) {
    write_containers({{"BISTRO", datagen::key_value_text({{"Owner", "GROUP_AI_RECNO"},
                                                          {"Building", "CORNER"},
                                                          {"Cuisine", "FR"},
                                                          {"RestaurantName", "Le Petit Four"},
                                                          {"RoadName", "MAIN"},
                                                          {"GameModes", "SANDBOX"},
                                                          {"Value1", "4"},
                                                          {"Value2", "-2"},
                                                          {"Level", "LOW"},
                                                          {"LayoutFile", "LAYOUT\\BISTRO.FRM"},
                                                          {"Script", "NONE"}})}});
    // Type names, option keys and paths are written in mixed case on purpose: "building" and
    // "loadlod" must work like "Firm" and "LoadLod", and "City\Bistro" must find the BISTRO entry.
    dir.write("ITEM/OBJECT/city_pro.res",
              datagen::res_lx_image({{"1", item("Firm", "City\\Bistro", "ITEM\\OBJECT\\CITY\\BISTRO.SMO",
                                                {{"LoadLod", "23S"}, {"EnlargeSceneSector", "1"}})},
                                     {"2", item("building", "City\\House", "HOUSE.AM1", {{"loadlod", "ALL"}})},
                                     {"3", item("Road", "ROADS\\road_cross", "ROAD_CROSS.SMO")},
                                     {"4", item("Street Light", "LIGHTS\\LAMPTALL", "LampTall.smo",
                                                {{"HasEmitter", "1"},
                                                 {"EmitterName", "Glow Spark"},
                                                 {"A", "1.5"},
                                                 {"B", "2"},
                                                 {"C", "3"},
                                                 {"D", "4"},
                                                 {"E", "7"},
                                                 {"F", "x"},
                                                 {"ShadowMapCastingLevel", "2"}})}}));
    dir.write("ITEM/OBJECT/PARK/a_pro.res",
              datagen::res_lx_image({{"1", item("Place Building", "PARK\\MARKET", "M.SMO")},
                                     {"2", item("Spaceship", "city\\bistro", "S.SMO", {{"LoadLod", "none"}})},
                                     {"3", item("Firm", "City\\Unknown", "U.SMO")}}));
    // Lies beside a_pro.res, so the count of 7 also proves that a file which is no container is
    // passed over.
    dir.write("ITEM/OBJECT/PARK/readme.txt", "not a container");
    // A firm takes its firm type from its BUILDING record.
    building_res.get(1)->firm_type = 3;
    map_item_res.init();
    ASSERT_EQ(map_item_res.count, 7);

    MapItemInfo* bistro = map_item_res.item(1);
    EXPECT_EQ(bistro->record, 1);
    // The stored path is upper case. object_name() gives its last part, and model_name drops both
    // folder and extension, so "ITEM\OBJECT\CITY\BISTRO.SMO" becomes "BISTRO". The extension
    // survives as model_kind: 0 here for .SMO, 1 for the .AM1 of the house.
    EXPECT_STREQ(bistro->item_path, "CITY\\BISTRO");
    EXPECT_STREQ(bistro->object_name(), "BISTRO");
    EXPECT_STREQ(bistro->model_name, "BISTRO");
    EXPECT_EQ(bistro->model_kind, 0);
    // "23S" names three levels and the mask has three bits set: 0x103 is 0x100 + 0x2 + 0x1.
    EXPECT_EQ(bistro->lod_mask, 0x103);
    EXPECT_EQ(bistro->enlarge_sector, 1);
    // The as_ functions act as checked casts: the one matching the item's type returns the record,
    // while as_building() on a firm returns null.
    const MapItemInfoFirm* firm = bistro->as_firm();
    ASSERT_NE(firm, nullptr);
    EXPECT_EQ(bistro->as_building(), nullptr);
    EXPECT_EQ(firm->owner, 2);
    EXPECT_EQ(firm->building, 1);  // CORNER
    EXPECT_EQ(firm->firm_type, 3);
    EXPECT_EQ(firm->restaurant_name, 1);
    EXPECT_EQ(firm->road_name, 1);
    EXPECT_EQ(firm->game_modes, MODE_SANDBOX);
    EXPECT_EQ(firm->value_b, -2);
    EXPECT_EQ(firm->level, 2);
    EXPECT_STREQ(firm->layout_file, "LAYOUT\\BISTRO.FRM");
    // The word NONE in the Script field is stored as an empty name, not as the text "NONE".
    EXPECT_STREQ(firm->script_name, "");

    MapItemInfo* house = map_item_res.item(2);
    EXPECT_EQ(house->type, MAP_ITEM_BUILDING);
    EXPECT_EQ(house->model_kind, 1);
    EXPECT_EQ(house->lod_mask, LOD_ALL);
    ASSERT_NE(house->as_building(), nullptr);
    EXPECT_EQ(house->as_building()->road_name, 2);
    EXPECT_EQ(house->as_building()->building, 2);  // TOWNHOUSE
    EXPECT_EQ(house->as_building()->sale_state, SALE_FOR_LEASE);
    EXPECT_EQ(house->as_building()->view_rating, 70);
    EXPECT_FLOAT_EQ(house->as_building()->value_c, 1.5f);

    ASSERT_NE(map_item_res.item(3)->as_road(), nullptr);
    EXPECT_EQ(map_item_res.item(3)->as_road()->road_lane, 1);
    // The link runs both ways: the item holds lane record 1, and the lane record holds item 3, the
    // third entry of city_pro.res.
    EXPECT_EQ(road_res_2.get(1)->map_item, 3);
    MapItemInfo* lamp = map_item_res.item(4);
    EXPECT_EQ(lamp->as_street_light()->light_kind, 1);
    EXPECT_STREQ(lamp->emitter.name, "Glow Spark");
    // Options A to D fill values[0] to values[3] in order, and E goes to the separate whole
    // number.
    EXPECT_FLOAT_EQ(lamp->emitter.values[0], 1.5f);
    EXPECT_FLOAT_EQ(lamp->emitter.values[3], 4.0f);
    EXPECT_EQ(lamp->emitter.number, 7);
    EXPECT_EQ(lamp->shadow_cast_level, 2);

    // The sub-folder's container follows the folder's own.
    const MapItemInfoPlace* market = map_item_res.item(5)->as_place();
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(market->build_type, MODE_SANDBOX);
    EXPECT_STREQ(market->script_file, "MARKET.SCR");
    // An unknown type such as "Spaceship" still takes up a record. Dropping it would shift the
    // numbers of all later items, here item 7.
    EXPECT_EQ(map_item_res.item(6)->type, MAP_ITEM_NONE);
    EXPECT_EQ(map_item_res.item(6)->lod_mask, 0);
    // A firm whose object the type container lacks keeps its common fields.
    ASSERT_NE(map_item_res.item(7)->as_firm(), nullptr);
    EXPECT_EQ(map_item_res.item(7)->as_firm()->owner, 0);

    // Items 1 and 6 both have the path CITY\BISTRO once case is ignored, and the higher number
    // wins even though item 6 has no type.
    EXPECT_EQ(map_item_res.find("city\\BISTRO"), 6);  // the later of two
    EXPECT_EQ(map_item_res.find("park\\market"), 5);
    // The whole path has to match; a leading folder alone gives 0, the result for not found.
    EXPECT_EQ(map_item_res.find("PARK"), 0);
    EXPECT_EQ(MapItemRes::type_by_name("STREET LIGHT"), MAP_ITEM_STREET_LIGHT);
    EXPECT_EQ(MapItemRes::type_by_name("None"), MAP_ITEM_NONE);
}

TEST_F(MapItemResTest, RoadModelComesFromTheClaimingItemsFolder) {
    write_containers({});
    // The model field names ITEM\OBJECT while the item path starts with ROADS, and the mesh is
    // written to ITEM/ROADS. The load can therefore succeed only if the folder is taken from the
    // item path.
    dir.write("ITEM/OBJECT/city_pro.res",
              datagen::res_lx_image({{"1", item("Road", "ROADS\\road_cross", "ITEM\\OBJECT\\ROAD_CROSS.SMO")}}));
    write_one_triangle_model(dir, "ITEM/ROADS/ROAD_CROSS.SMO");
    map_item_res.init();
    RoadLaneRecord* road = road_res_2.get(1);
    ASSERT_EQ(road->map_item, 1);

    // Taken before the first acquire, so that the comparison after the last release covers
    // everything the load allocated.
    const i32 blocks = mem.block_count();
    ActorDef* model = road->acquire_model();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->model, nullptr);
    EXPECT_STREQ(model->model->name, "ROAD_CROSS");
    EXPECT_EQ(road->acquire_model(), model) << "loaded once, shared by every piece";
    EXPECT_EQ(road->model_users, 2);
    // Two acquires need two releases. The first lowers the count from 2 to 1 and must leave the
    // model in place; the second reaches 0 and frees it.
    road->release_model();
    EXPECT_EQ(road->model, model);
    road->release_model();
    EXPECT_EQ(road->model, nullptr);
    EXPECT_EQ(mem.block_count(), blocks) << "the last user frees the model";

    // Freeing a record that still holds its model reports it and frees it.
    road->acquire_model();
    // Message boxes are counted rather than shown to a user, so one more than before means that
    // deinit() reported the model still in use.
    const int boxes = plat::message_box_count();
    road->deinit();
    EXPECT_EQ(plat::message_box_count(), boxes + 1);
    EXPECT_EQ(road->model, nullptr);
}

TEST_F(MapItemResTest, EmptyFolderAndMissingTypeContainer) {
    write_containers({});
    // A subfolder without a container adds no items and is no error.
    std::filesystem::create_directories(dir.file("ITEM/OBJECT/EMPTY"));
    map_item_res.init();
    EXPECT_EQ(map_item_res.count, 0);
    // TearDown() calls deinit() again after this, so it has to tolerate a second call.
    map_item_res.deinit();
    std::filesystem::remove(dir.file("RESOURCE/MAP_SPACE.RES"));
    // The exit check runs init() in a child process, so this process keeps its released state. In
    // the pattern, the plain dot after RESOURCE matches whichever path separator the message uses.
    EXPECT_EXIT(map_item_res.init(), testing::ExitedWithCode(254), "Error opening file RESOURCE.MAP_SPACE\\.RES");
}

TEST_F(MapItemResTest, PlacedItemsReuseTheLatestFreedSlot) {
    write_containers({});
    dir.write("ITEM/OBJECT/a_pro.res", datagen::res_lx_image({{"1", item("Normal Terrain Object", "TREE", "TREE.SMO")},
                                                              {"2", item("Road", "ROAD_CROSS", "R.SMO")}}));
    map_item_res.init();
    // add() takes the number of an item record and returns a slot number, counted from 1. Records
    // 1, 2 and 1 give slots 1, 2 and 3, so one record can be placed several times.
    const i32 a = map_item_array.add(1), b = map_item_array.add(2), c = map_item_array.add(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(map_item_array.get(b)->type, MAP_ITEM_ROAD);
    EXPECT_EQ(map_item_array.get(b)->id, 2);
    // Freed slots come back last in, first out: after removing 1 and then 2, the next two adds
    // return 2 and then 1.
    map_item_array.remove(1);
    map_item_array.remove(2);
    EXPECT_TRUE(map_item_array.is_empty(2));
    // Slot 0 and slot 4, one past the last used, count as empty, so is_empty() can be asked about
    // numbers outside the range.
    EXPECT_TRUE(map_item_array.is_empty(0));
    EXPECT_TRUE(map_item_array.is_empty(4));
    EXPECT_EQ(map_item_array.add(1), 2);
    EXPECT_EQ(map_item_array.add(1), 1);
    map_item_array.get(1)->set_owner(5);
    EXPECT_EQ(map_item_array.get(1)->owner, 5);
}

}  // namespace
