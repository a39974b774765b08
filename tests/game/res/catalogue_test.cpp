/*
 * Loads a small hand-written set of rooms, item sets and floor textures and checks the numbers and
 * permissions the loaders make of them. Helper functions lay out table rows cell by cell, the
 * fixture writes them into a game set and loads the global tables from it, and the tests read the
 * records back. Records are numbered from 1 in row order, so the expected numbers depend on the
 * order of the rows in SetUp. Placing an item of a turned set is plain arithmetic and needs no
 * tables.
 */
#include <gtest/gtest.h>

#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "game/res/texture_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

using datagen::DbfRow;

DbfRow set_row(const char* code, const char* type, std::vector<std::vector<std::string>> items, const char* width,
               const char* depth) {
    DbfRow row = {"TABLES", type, code, std::string("Set ") + code, "", width, depth};
    // The table has a fixed number of item slots of five cells each, the direction last, so a
    // short list is padded with blank slots. The resize would also cut a list longer than
    // SET_ITEM_MAX.
    items.resize(SET_ITEM_MAX, {"", "", "", "", ""});
    for (const auto& item : items) row.insert(row.end(), item.begin(), item.end());
    return row;
}

DbfRow texture_row(const char* code, const char* w, const char* h, std::vector<std::string> rooms) {
    DbfRow row = {code, std::string("Tex ") + code, "", w, h};
    // Rooms not given become blank cells, which keeps the cells behind them in their columns.
    rooms.resize(ALLOWED_ROOM_COUNT);
    row.insert(row.end(), rooms.begin(), rooms.end());
    row.push_back("5");
    return row;
}

class CatalogueTest : public SetFixture {
protected:
    void SetUp() override {
        open_set({{"ROOM",
                   datagen::kRoomColumns,
                   {{"KITCHEN", "Kitchen", "", "", "", "", ""}, {"DINING", "Dining", "", "", "", "", ""}}},
                  {"SETCLASS", datagen::kSetClassColumns, {{"TABLES", "Tables"}, {"DECOR", "Decor"}}},
                  {"SETTYPE",
                   datagen::kSetTypeColumns,
                   {{"tables", "DINNER", "Dinner table", "", "t", "DINING", "any", "", "", "", ""},
                    {"DECOR", "ANYWHERE", "Anywhere", "", "", "ANY", "", "", "", "", ""},
                    {"DECOR", "NOWHERE", "Nowhere", "", "", "", "", "", "", "", ""}}},
                  {"SET",
                   datagen::kSetColumns,
                   {set_row("FOUR", "dinner",
                            {{"Table", "1", "1", "0", "N"},
                             {"Chair", "0", "1", "0", "E"},
                             {"Chair", "2", "1", "0", "W"},
                             {"Chair", "1", "0", "0", "S"},
                             {"Chair", "1", "2", "0", "N"},
                             {"Vase", "1", "1", "0", "x"},
                             {"Lamp", "0", "0", "0", "N"},
                             {"Lamp", "2", "2", "0", "N"}},
                            "3", "2"),
                    set_row("EMPTY", "NOWHERE", {{"", "1", "1", "0", "N"}, {"Ghost", "0", "0", "0", "N"}}, "1", "1")}},
                  {"SETTHM", datagen::kSetThemeColumns, {{"four", "BISTRO"}, {"NONE", "CAFE"}}},
                  {"FLOOR_T",
                   datagen::kTextureColumns,
                   {texture_row("OAK", "2", "2", {"DINING"}), texture_row("oak", "4", "2", {"DINING"}),
                    texture_row("TILE", "2", "2", {"KITCHEN"}), texture_row("STONE", "1", "1", {"ANY"})}},
                  {"FLOORTHM", datagen::kTextureThemeColumns, {{"TILE", "BISTRO"}}}});
        // Rooms load first: set types and textures name rooms by code but are checked by room
        // number, so those codes must already be known.
        room_res.init();
        item_set_res.init();
        floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\");
    }
    void TearDown() override {
        floor_texture_res.deinit();
        item_set_res.deinit();
        room_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(CatalogueTest, ItemSetsResolveClassesTypesAndRooms) {
    ASSERT_EQ(item_set_res.set_count, 2);
    const SetTypeInfo* dinner = item_set_res.get_type(1);
    EXPECT_EQ(dinner->set_class, 1);  // "tables" finds TABLES
    EXPECT_EQ(dinner->kind, 't');
    EXPECT_EQ(dinner->rooms[0], 2);
    EXPECT_EQ(dinner->rooms[1], 0);  // "any" is no code: ANY counts only in capitals
    EXPECT_TRUE(dinner->allows_room(2));
    EXPECT_FALSE(dinner->allows_room(1));
    EXPECT_TRUE(dinner->allows_room(ROOM_ANY));
    EXPECT_TRUE(item_set_res.get_type(2)->allows_room(1));
    EXPECT_TRUE(item_set_res.get_type(3)->allows_room(0));  // all blank: only room 0
    EXPECT_FALSE(item_set_res.get_type(3)->allows_room(1));

    const SetInfo* four = item_set_res.get_set(1);
    EXPECT_EQ(four->type, 1);
    EXPECT_EQ(four->set_class, 1);
    ASSERT_EQ(four->item_count, 8);
    EXPECT_STREQ(four->items[7].code, "Lamp");
    EXPECT_EQ(four->items[1].direction, 2);
    EXPECT_EQ(four->items[3].direction, 4);
    EXPECT_EQ(four->items[2].direction, 6);
    EXPECT_EQ(four->items[5].direction, 0);
    // The item list ends at the first blank code, so Ghost in the second slot is not counted.
    EXPECT_EQ(item_set_res.get_set(2)->item_count, 0);  // the first code is blank
    EXPECT_EQ(four->width_for_dir(0), 3);
    EXPECT_EQ(four->width_for_dir(4), 3);
    // The set is 3 wide and 2 deep. Directions 2 and 6 are quarter turns and swap the two; 0 and 4
    // leave them as they are.
    EXPECT_EQ(four->width_for_dir(2), 2);
    EXPECT_EQ(four->depth_for_dir(6), 3);

    // SETTHM: an unknown firm code still fills the list (with -1).
    ASSERT_EQ(four->firm_types.count, 1);
    EXPECT_TRUE(four->allows_firm_type(-1));
    EXPECT_TRUE(item_set_res.get_set(2)->allows_firm_type(7));  // no themes: every firm type
    EXPECT_TRUE(four->allows(2, -1));
    EXPECT_FALSE(four->allows(1, -1));
    EXPECT_EQ(item_set_res.find_set("Four"), 1);
    EXPECT_EQ(item_set_res.find_type("nowhere"), 3);
    EXPECT_EQ(item_set_res.find_class("Chairs"), 0);
}

TEST(SetItemPlacement, TurnsWithTheSet) {
    struct Case {
        i32 d, x, y;
    };
    const SetItem item{0, "", 2, 1, 0, 2};  // offsets (2, 1), facing east
    // The set stands at (10, 20). Unturned, the offsets simply add up to (12, 21). At 2, x takes
    // the negated y offset and y the x offset, and a negated offset comes out one lower: 10 - 1 -
    // 1 = 8 and 20 + 2 = 22. At 4 both are negated: 10 - 2 - 1 = 7 and 20 - 1 - 1 = 18.
    const Case expected[] = {{0, 12, 21}, {2, 8, 22}, {4, 7, 18}, {6, 11, 17}};
    for (const Case& c : expected) {
        i32 x, y, dir;
        set_item_placement(c.d, 10, 20, item, 2, 2, &x, &y, &dir);
        EXPECT_EQ(x, c.x) << c.d;
        EXPECT_EQ(y, c.y) << c.d;
        EXPECT_EQ(dir, (c.d + 2) % 8);
    }
}

TEST_F(CatalogueTest, TexturesBySizeRoomAndFirm) {
    ASSERT_EQ(floor_texture_res.count, 4);  // the user folder does not exist
    EXPECT_EQ(floor_texture_res.find("OAK"), 1);
    EXPECT_EQ(floor_texture_res.find_best("oak", 4, 2, true), 2);
    // With false the same shape is enough: 2 by 2 matches 4 by 4, while the 4 by 2 record does
    // not. With true the size itself must match, so the next line finds nothing.
    EXPECT_EQ(floor_texture_res.find_best("OAK", 4, 4, false), 1);  // ratio 1
    EXPECT_EQ(floor_texture_res.find_best("OAK", 4, 4, true), 0);
    EXPECT_EQ(floor_texture_res.find_best("PINE", 2, 2, false), 0);
    EXPECT_STREQ(TextureInfo::side_texture_name(floor_texture_res.get(3)), "TILE-s");
    EXPECT_EQ(floor_texture_res.get(1)->value, 5);

    const TextureInfo* tile = floor_texture_res.get(3);
    ASSERT_EQ(tile->firm_types.count, 1);
    // The theme row makes the list non-empty, so type 3, which is not on it, is refused. Texture 1
    // has an empty list and admits the same type.
    EXPECT_FALSE(tile->allows(1, 3));
    EXPECT_TRUE(tile->allows(1, -1));
    EXPECT_TRUE(floor_texture_res.get(1)->allows(2, 3));  // no themes
    EXPECT_FALSE(floor_texture_res.get(1)->allows(1, 3));

    // From the last texture the search wraps to the first.
    EXPECT_EQ(floor_texture_res.next_allowed(2, 3, 4), 4);
    EXPECT_EQ(floor_texture_res.next_allowed(1, 3, 4), 4);
    EXPECT_EQ(floor_texture_res.next_allowed(2, 3, 3), 4);
    // Texture 2 is passed over because it serves only the dining room; texture 3 serves room 1 and
    // admits -1.
    EXPECT_EQ(floor_texture_res.next_allowed(1, -1, 1), 3);
}

}  // namespace
