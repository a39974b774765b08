// The item tables: classes, types and definitions by row number, themes,
// recipe food items, level variants, and the footprint layouts turned with
// an item's direction; a damaged table or layout ends the program by name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/firm_res.h"
#include "game/res/item_res.h"
#include "game/res/room_res.h"
#include "game/res/shadow_res.h"
#include "tests/game/res/set_fixture.h"
#include "tests/support/static_model.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/item_layout_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

using Row = datagen::DbfRow;

// Fills the row up with empty cells, so a test table can name only its first columns.
Row padded(Row row, size_t columns) {
    row.resize(columns);
    return row;
}

// Builds the 19 columns of an ITEMTYPE row: five of text, seven flags, six rooms and the wall
// mark. Flags are given as digits, so "147" puts Y in the first, fourth and seventh flag column.
Row type_row(const char* item_class, const char* name, char placement, const char* flags,
             std::vector<const char*> rooms, const char* against_wall = "") {
    Row row = {item_class, name, std::string(name) + " type", "", std::string(1, placement)};
    // Flag columns 0x01 .. 0x40, "Y" where `flags` has a digit 1..7.
    for (char bit = '1'; bit <= '7'; ++bit) row.push_back(std::string(flags).find(bit) != std::string::npos ? "Y" : "");
    // The six room columns must all be there; those beyond the given codes stay empty.
    for (size_t i = 0; i < 6; ++i) row.push_back(i < rooms.size() ? rooms[i] : "");
    row.push_back(against_wall);
    return row;
}

// The values of an ITEM row that the tests vary, filled by position. Texts are held as pointers,
// so the strings behind them must live until load has built the rows.
struct ItemFields {
    const char* item_class;
    const char* type;
    const char* name;
    int width = 1, depth = 1;
    std::vector<const char*> dirs = {};
    int decoration = 0;
    const char* shadow = "";
    const char* shadow_kind = "";
};

// Builds the 40 columns of an ITEM row in table order; what ItemFields does not hold gets a fixed
// value, such as the price of 12.50.
Row item_row(const ItemFields& f) {
    Row row = {f.item_class,
               f.type,
               f.name,
               std::string("A ") + f.name,
               "",
               "",
               "1",
               std::to_string(f.decoration),
               "0",
               "0",
               "12.50",
               std::to_string(f.width),
               std::to_string(f.depth),
               "40",
               "0",
               "2"};
    // Eight numbers for the use positions; the single 1 in second place comes back as use_y[0].
    for (int i = 0; i < 8; ++i) row.push_back(i == 1 ? "1" : "0");
    for (size_t i = 0; i < 4; ++i) row.push_back(i < f.dirs.size() ? f.dirs[i] : "");
    // The closing 5 comes back as upkeep_percent.
    for (const char* v : {"Y", "", "", "", "0", "0", "0", "5"}) row.push_back(v);
    row.push_back(f.shadow);
    row.push_back(f.shadow_kind);
    row.push_back("1");
    row.push_back("2");
    return row;
}

// Loads the item tables along with the rooms, shadows and firms they refer to. All of them are
// globals, so TearDown empties them after each test.
class ItemResTest : public SetFixture {
protected:
    void TearDown() override {
        item_res.deinit();
        firm_res.free();
        shadow_res.deinit();
        room_res.deinit();
        SetFixture::TearDown();
    }

    // Classes CHAIR (1), TABLE (2), PLANT (3); types at the numbers below;
    // the items given, each with a model file; the layouts given.
    void load(std::vector<ItemFields> items, std::vector<Row> themes = {},
              std::vector<datagen::ItemLayout> layouts = {}, bool models = true) {
        std::vector<Row> rows;
        for (const ItemFields& f : items) {
            rows.push_back(item_row(f));
            // Loading ends the program for an item without a model file, so a small one is written
            // for each; passing false for models brings that error about.
            if (models) write_one_triangle_model(dir, std::string("MODEL/INTERIOR/ITEM/") + f.name + ".SMO");
        }
        // The row order gives the numbers used throughout: rooms KITCHEN 1 and DINING 2, firms
        // STEAK 0, FRENCH 1 and MUSIC 2, types Chair 1, Table 2, Nowhere 3, Grown 4, Potted 5 and
        // Painting 6.
        open_set(
            {{"ROOM",
              datagen::kRoomColumns,
              {{"KITCHEN", "Kitchen", "", "9", "3", "80", "1"}, {"DINING", "Dining Room", "", "9", "3", "80", "2"}}},
             {"SHADOW",
              datagen::kShadowColumns,
              {{"SQUARE_R", "", "0", "0", "8", "8", "", "1", "1"}, {"WIDE_R", "", "0", "0", "8", "4", "", "2", "1"}}},
             {"FIRM",
              datagen::kFirmColumns,
              {padded({"STEAK", "Steak House"}, 18), padded({"FRENCH", "French"}, 18), padded({"MUSIC", "Music"}, 18)}},
             {"ITEMCLAS", datagen::kItemClassColumns, {{"CHAIR", "Chair"}, {"TABLE", "Table"}, {"PLANT", "Plant"}}},
             {"ITEMTYPE",
              datagen::kItemTypeColumns,
              {type_row("CHAIR", "Chair", 'G', "147", {"DINING", "FLOOR"}),
               type_row("TABLE", "Table", 'G', "34", {"ANY"}, "1"), type_row("PLANT", "Nowhere", 'G', "", {}),
               type_row("PLANT", "Grown", 'G', "", {"KITCHEN", "CELLAR"}),
               type_row("PLANT", "Potted", 'G', "", {"GROUND"}), type_row("PLANT", "Painting", 'W', "4", {"DINING"})}},
             {"ITEM", datagen::kItemColumns, rows},
             {"ITEMTHM", datagen::kItemThemeColumns, themes}});
        datagen::write_item_layouts(dir.file("RESOURCE/ITEMLAYOUT.RES"), layouts);
        // Rooms, shadows and firm codes come first, because the item tables name them by code and
        // those codes are resolved to numbers while item_res loads.
        room_res.init();
        shadow_res.init();
        firm_res.init_code();
        item_res.load();
    }
    ItemInfo* info(const char* name) { return item_res.get_info(item_res.find_info_by_name(name)); }
};

TEST_F(ItemResTest, TypesByRowWithFlagsRoomsAndPlacement) {
    // No items are needed: classes and types load on their own.
    load({});
    ASSERT_EQ(item_res.type_count, 6);
    const ItemType* chair = item_res.get_type(1);
    EXPECT_EQ(chair->item_class, 1);
    EXPECT_EQ(chair->placement, 'G');
    // The digits 1, 4 and 7 stand for the bits 0x01, 0x08 and 0x40, together 0x49.
    EXPECT_EQ(chair->flags, ITEM_FLAG_USABLE | ITEM_FLAG_PLACEABLE | ITEM_FLAG_CATALOGUE);
    EXPECT_EQ(item_res.get_type(2)->against_wall, 1);
    EXPECT_EQ(item_res.find_type_by_name("painting"), 6) << "names are found ignoring case";
    EXPECT_EQ(item_res.find_class_by_name("Plant"), 3);
    // Numbers run from 1 to 6, and the one past the end gives null.
    EXPECT_EQ(item_res.get_type(7), nullptr);

    struct Case {
        i32 type, room;
        bool allowed;
    } cases[] = {
        {1, 2, true},
        {1, ITEM_ROOM_FLOOR, true},
        {1, 1, false},  // DINING and FLOOR
        {2, 1, true},
        {2, ITEM_ROOM_FLOOR, true},  // ANY
        {3, ITEM_ROOM_FLOOR, false},
        {3, 1, false},
        {3, ITEM_ROOM_ANY, true},  // no rooms at all
        {4, 1, true},
        {4, 0, true},  // an unknown room code is 0, which only asks for 0
        {5, ITEM_ROOM_GROUND, true},
        {5, ITEM_ROOM_FLOOR, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item_res.get_type(c.type)->allows_room(c.room), c.allowed) << c.type << " in " << c.room;
}

TEST_F(ItemResTest, DefinitionsWithUseDirectionsShadowsAndThemes) {
    // The rows mix valid, blank and unknown directions, and shadows that are named, left to their
    // kind, or turned off.
    load({{"CHAIR", "Chair", "Stool", 1, 1, {"N", "", "SW", "X"}, 0, "", "R"},
          {"TABLE", "Table", "LongTable", 2, 1, {"E", "W", "NE", "S"}, 3, "SQUARE_R", "R"},
          {"PLANT", "Grown", "Palm", 1, 1, {}, 4, "", "n"},
          {"PLANT", "Potted", "Rose", 1, 1, {}, 2}},
         {{"Palm", "MUSIC"}, {"Palm", "steak"}, {"Palm", "MUSIC"}, {"Rose", "SEAFOOD"}, {"Nothing", "STEAK"}});
    ASSERT_EQ(item_res.info_count, 4);

    const ItemInfo* stool = info("Stool");
    EXPECT_EQ(stool->index, 1);
    EXPECT_EQ(stool->item_class, 1);
    EXPECT_EQ(stool->type, 1);
    // N is 0 and SW is 5, counted in eighths of a turn. The blank and the unknown X are 0 as well,
    // so a 0 alone does not tell north from nothing; use_side_count, here 2, counts the valid ones
    // only.
    const u8 dirs[] = {0, 0, 5, 0};
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(stool->use_dir[i], dirs[i]) << i;
    EXPECT_EQ(stool->use_side_count, 2);
    EXPECT_EQ(stool->use_y[0], 1);
    EXPECT_EQ(stool->user_capacity, 2);
    EXPECT_FLOAT_EQ(stool->price, 12.5f);
    EXPECT_EQ(stool->side2_use, 1);
    EXPECT_EQ(stool->upkeep_percent, 5);
    EXPECT_EQ(stool->shadow, shadow_res.find("SQUARE_R")) << "the nearest shape of its kind";
    EXPECT_EQ(stool->shadow_value2, 2);

    const ItemInfo* table = info("longtable");
    EXPECT_EQ(table->use_side_count, 4);
    // The table is 2 wide and 1 deep. A quarter turn, direction 2 or 6, swaps the two sides; a
    // half turn leaves them as they are.
    EXPECT_EQ(table->get_width(2), 1);
    EXPECT_EQ(table->get_depth(6), 2);
    EXPECT_EQ(table->get_width(4), 2);
    // A shape given by name is taken as it is, though WIDE_R has the proportions of a 2 by 1
    // table.
    EXPECT_EQ(table->shadow, shadow_res.find("SQUARE_R"));
    // The kind n means no shadow, so no nearest shape is looked for and the number stays 0.
    EXPECT_EQ(info("Palm")->shadow_kind, ITEM_SHADOW_NONE);
    EXPECT_EQ(info("Palm")->shadow, 0);

    // Themes: a doubled row counts twice; an unknown firm code is -1.
    const ItemInfo* palm = info("Palm");
    // Three of the five theme rows name the palm. MUSIC is firm 2 and steak, in any case, is firm
    // 0.
    ASSERT_EQ(palm->theme_count, 3);
    EXPECT_EQ(palm->get_theme(1), 2);
    EXPECT_EQ(palm->get_theme(2), 0);
    EXPECT_TRUE(palm->has_theme(2));
    // Asking for -1 is met by the palm although its list holds only 2 and 0.
    EXPECT_TRUE(palm->has_theme(-1));
    EXPECT_FALSE(palm->has_theme(1));
    EXPECT_TRUE(stool->has_theme(1)) << "an item without themes fits every firm type";
    // The unknown firm is kept as -1 in an unsigned 16-bit field, so it reads as 65535.
    EXPECT_EQ(info("Rose")->get_theme(1), u16(-1));
    // Counts decorative items and does not add up their decoration: the palm has 4 but counts 2
    // here, once for each of its two MUSIC rows.
    EXPECT_EQ(item_res.decoration_per_theme[2], 2);
    EXPECT_EQ(item_res.decoration_per_theme[0], 1);
    // The stool has no theme either, but with a decoration of 0 it is not counted.
    EXPECT_EQ(item_res.untheme_decoration_count, 1) << "the table; the rose's theme is outside 0..15";
    // Both conditions must hold: room 1 is on the palm's list and theme 0 is too. In room 2 the
    // theme still fits but the room does not.
    EXPECT_TRUE(palm->fits_room_and_theme(1, 0));
    EXPECT_FALSE(palm->fits_room_and_theme(2, 0));
}

TEST_F(ItemResTest, RecipeItemsVariantsAndRandomPicks) {
    std::vector<ItemFields> items = {{"PLANT", "Potted", "Fern"},
                                     {"PLANT", "Grown", "Fern-L1"},
                                     {"PLANT", "Grown", "Fern-L2"},
                                     {"PLANT", "Painting", "Sunset"},
                                     {"PLANT", "Potted", "FernSmall"}};
    // The names are put in later, once the strings they point into exist.
    for (int i = 0; i < 12; ++i) items.push_back({"CHAIR", "Chair", nullptr});
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("Chair" + std::to_string(i));
    // Taken only after the last push_back: a growing vector moves its strings, and pointers taken
    // earlier would be left hanging.
    for (int i = 0; i < 12; ++i) items[size_t(5 + i)].name = names[size_t(i)].c_str();
    load(items);

    // Level variants: the type 4 relatives of a type 4 or 5 item.
    const i32 fern = item_res.find_info_by_name("Fern");
    // The table rows are Fern 1, Fern-L1 2, Fern-L2 3, Sunset 4, FernSmall 5 and the chairs 6 to
    // 17. A level of -1 gives the L1 item here, and a variant leads to its sibling just as the
    // base item does.
    EXPECT_EQ(item_res.find_level_variant(fern, 2), item_res.find_info_by_name("Fern-L2"));
    EXPECT_EQ(item_res.find_level_variant(fern, -1), item_res.find_info_by_name("Fern-L1"));
    EXPECT_EQ(item_res.find_level_variant(item_res.find_info_by_name("Fern-L1"), 2),
              item_res.find_info_by_name("Fern-L2"));
    // There is no Fern-L3, and 0 is the number that stands for no item.
    EXPECT_EQ(item_res.find_level_variant(fern, 3), 0);
    EXPECT_EQ(item_res.find_level_variant(item_res.find_info_by_name("Sunset"), 1), 0) << "type 6";
    // Works from the name alone: Big in FernBig is replaced by Small and the result is looked up
    // within type 5. No item called FernBig is in the table.
    EXPECT_EQ(item_res.find_info_variant(5, "FernBig", "Small", "Big"), item_res.find_info_by_name("FernSmall"));

    // Food items follow the table rows; entry 3r + s - 4 holds recipe r's stage s.
    EXPECT_EQ(item_res.get_recipe_item(1, -1), 0) << "an empty food-item table";
    // A class of 0 is refused and adds nothing, so the numbers below still start right after the
    // table rows.
    EXPECT_EQ(item_res.add_info(0, ITEM_FOOD_TYPE, "SOUP", 1, 1, nullptr), 0);
    // Three definitions are appended behind the 17 rows, as numbers 18, 19 and 20, and entered as
    // stages 1 to 3 of recipe 1. By the formula above they take the entries 0, 1 and 2.
    for (i32 stage = 1; stage <= 3; ++stage)
        item_res.add_recipe_item(1, stage, item_res.add_info(ITEM_FOOD_CLASS, ITEM_FOOD_TYPE, "SOUP", 1, 1, nullptr));
    const i32 rows = 5 + 12;
    // A stage of -1 gives the first stage, item 18.
    EXPECT_EQ(item_res.get_recipe_item(1, -1), rows + 1);
    EXPECT_EQ(item_res.get_recipe_item(1, 3), rows + 3);
    EXPECT_EQ(item_res.get_recipe_item(2, 1), 0);
    EXPECT_EQ(item_res.get_recipe_of_item(rows + 2), 1);
    EXPECT_FALSE(item_res.is_recipe_item(rows));
    // The stage already has item 19, so 99 is ignored and the old number stays.
    item_res.add_recipe_item(1, 2, 99);
    EXPECT_EQ(item_res.get_recipe_item(1, 2), rows + 2) << "a stage is added once";
    // A food item's entry follows the table as it changes after a lookup:
    // a removed stage is no food item, the entries behind it moved up.
    item_res.remove_recipe_item(1, 2);
    EXPECT_FALSE(item_res.is_recipe_item(rows + 2));
    ASSERT_NE(item_res.find_recipe_item_entry(rows + 3), nullptr);
    EXPECT_EQ(item_res.find_recipe_item_entry(rows + 3)->stage, 3);
    // The number freed by the removal can serve another recipe, and the lookup must then answer 2
    // and not the former 1.
    item_res.add_recipe_item(2, 1, rows + 2);
    EXPECT_EQ(item_res.get_recipe_of_item(rows + 2), 2);
    EXPECT_EQ(item_res.find_recipe_item_entry(rows + 100), nullptr);

    // Random picks among the last ten chairs, never a food item.
    misc.set_random_seed(7);
    std::set<i32> picked;
    for (int i = 0; i < 200; ++i) picked.insert(item_res.pick_random_info(1, "Chair", "Chair1"));
    std::set<i32> expected;
    // Rebuilds the candidates from the end of the table. Leaving out names that contain Chair1
    // drops Chair1, Chair10 and Chair11, so nine numbers remain, 6 and 8 to 15, and the draws must
    // hit all of them and nothing else.
    for (i32 n = rows; n > 5 && expected.size() < 10; --n)
        if (std::string(item_res.get_info(n)->name).find("Chair1") == std::string::npos) expected.insert(n);
    EXPECT_EQ(picked, expected);
    // Asked for by type, the food items are found; their numbers lie behind the table rows.
    EXPECT_GT(item_res.pick_random_info(ITEM_FOOD_TYPE, nullptr, nullptr), rows);
    // No item of type 3 was loaded, so there is nothing to pick from.
    EXPECT_EQ(item_res.pick_random_info(3, nullptr, nullptr), 0);

    // Freeing the food items asks the recipe index, which must not outlive
    // the table: a load and a deinit leave the blocks as they found them.
    item_res.deinit();
    // Counted with the item tables empty. The rooms, shadows and firms are still loaded, so their
    // blocks are in both counts and cancel out.
    const i32 blocks = mem.block_count();
    item_res.load();
    for (i32 stage = 1; stage <= 3; ++stage)
        item_res.add_recipe_item(1, stage, item_res.add_info(ITEM_FOOD_CLASS, ITEM_FOOD_TYPE, "SOUP", 1, 1, nullptr));
    // The lookup comes before the deinit on purpose, so the block count below also covers what a
    // lookup may have set up.
    EXPECT_TRUE(item_res.is_recipe_item(rows + 1));
    item_res.deinit();
    EXPECT_EQ(mem.block_count(), blocks);
    // After the deinit the old number must not be answered from what an earlier lookup found.
    EXPECT_FALSE(item_res.is_recipe_item(rows + 1));
}

TEST_F(ItemResTest, LayoutsTurnWithTheDirection) {
    // Bench, Board and Tray get a layout, Plain gets none. Layout names match in any case: BOARD
    // in the file serves the item Board.
    load({{"TABLE", "Table", "Bench", 3, 1},
          {"TABLE", "Table", "Board", 3, 2},
          {"TABLE", "Table", "Tray", 1, 1},
          {"TABLE", "Table", "Plain", 2, 2}},
         {}, {{"Bench", {"OX+"}}, {"BOARD", {"AV+", "<>X"}}, {"tray", {"A"}}});

    ItemInfo* bench = info("Bench");
    // Stored mirrored: column 0 the surface, column 1 solid, column 2 free.
    const bool at0[] = {true, true, false};
    // At direction 4 the row is turned end for end, so the free cell moves from column 2 to column
    // 0.
    const bool at4[] = {false, true, true};
    for (i32 x = 0; x < 3; ++x) {
        EXPECT_EQ(bench->is_cell_occupied(0, x, 0), at0[x]) << x;
        EXPECT_EQ(bench->is_cell_occupied(4, x, 0), at4[x]) << x;
    }
    // The + surface takes an upper item at any of the directions tried here, and the solid X below
    // gives 0.
    EXPECT_EQ(bench->get_cell_access(0, 0, 0, 6), 1);
    EXPECT_EQ(bench->get_cell_access(0, 1, 0, 0), 0);
    // Cells outside the footprint are not occupied and do no harm to ask for.
    EXPECT_FALSE(bench->is_cell_occupied(0, 3, 0));
    // At direction 2 the 3 x 1 bench stands 1 wide and 3 deep.
    EXPECT_TRUE(bench->is_cell_occupied(2, 0, 0));
    EXPECT_TRUE(bench->is_cell_occupied(2, 0, 1));
    EXPECT_FALSE(bench->is_cell_occupied(2, 0, 2));
    EXPECT_FALSE(bench->is_cell_occupied(2, 1, 0));

    // Arrows take an upper item turned their way; anything else on them is 2.
    ItemInfo* board = info("Board");
    // Rows are read mirrored, so "AV+" has + in column 0, V in 1 and A in 2, and "<>X" has X, >
    // and <. Directions wrap at 8: for > the upper item needs 0 - 2 = 6, for < it needs 0 - 6 = 2.
    // At direction 2 the board stands 2 wide and 3 deep, and its A cell moves from (2,0) to (1,2);
    // at direction 4 it lies at (0,1).
    struct Case {
        i32 direction, x, y, upper, access;
    } cases[] = {
        {0, 2, 0, 0, 1},  // 'A' (row 0 read right to left)
        {0, 2, 0, 2, 2},  // 'A' with the upper item turned 2 steps
        {0, 0, 0, 4, 1},  // '+'
        {0, 1, 0, 4, 1},  // 'V': 4 steps
        {0, 0, 1, 2, 0},  // 'X' solid
        {0, 1, 1, 6, 1},  // '>': upper = this - 2
        {0, 2, 1, 2, 1},  // '<': upper = this - 6
        {2, 1, 2, 2, 1},  // the 'A' cell seen at direction 2, upper turned along
        {4, 0, 1, 4, 1},  // the 'A' cell seen at direction 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(board->get_cell_access(c.direction, c.x, c.y, c.upper), c.access)
            << c.direction << " (" << c.x << "," << c.y << ") upper " << c.upper;

    ItemInfo* plain = info("Plain");
    EXPECT_TRUE(plain->is_cell_occupied(0, 1, 1)) << "no layout: every cell occupied";
    // Without a layout the cells also take an upper item, here one turned to direction 2 on a base
    // at 6.
    EXPECT_EQ(plain->get_cell_access(6, 1, 0, 2), 1);
    EXPECT_EQ(plain->layout, nullptr);
    // The search is marked as done although it found nothing, so a null layout alone does not mean
    // that it is still to come.
    EXPECT_EQ(plain->layout_tried, 1);

    // Area tests on the bench at (10, 5): cells 10 and 11 occupied.
    EXPECT_TRUE(bench->covers_area(0, 10, 5, 12, 5, 11, 0, 20, 9));
    EXPECT_FALSE(bench->covers_area(0, 10, 5, 12, 5, 12, 0, 20, 9));
    // The left edge, 20, lies beyond the right edge, 11, so the area holds no cells.
    EXPECT_FALSE(bench->covers_area(0, 10, 5, 12, 5, 20, 0, 11, 9)) << "an empty area";
    // Only occupied cells have to lie inside: the free cell at column 12 may stick out. In the
    // next check the occupied cell at 10 lies outside, so it fails.
    EXPECT_TRUE(bench->lies_within(0, 10, 5, 12, 5, 10, 5, 11, 5));
    EXPECT_FALSE(bench->lies_within(0, 10, 5, 12, 5, 11, 5, 12, 5));
    // The tray stands on the bench's free cell, so the rectangles meet but no occupied cells do.
    // One column to the left it hits the solid cell.
    EXPECT_FALSE(bench->overlaps(0, 10, 5, 12, 5, *info("Tray"), 0, 12, 5, 12, 5));
    EXPECT_TRUE(bench->overlaps(0, 10, 5, 12, 5, *info("Tray"), 0, 11, 5, 11, 5));

    // Standing on: the tray on the bench's surface fits; on its solid cell
    // not; off the bench not; on the 'A' cell of the board turned, 2.
    ItemInfo* tray = info("Tray");
    EXPECT_EQ(tray->fits_on(0, 10, 5, 10, 5, *bench, 0, 10, 5, 12, 5), 1);
    EXPECT_EQ(tray->fits_on(0, 11, 5, 11, 5, *bench, 0, 10, 5, 12, 5), 0);
    EXPECT_EQ(tray->fits_on(0, 9, 5, 9, 5, *bench, 0, 10, 5, 12, 5), 0);
    EXPECT_EQ(tray->fits_on(2, 2, 0, 2, 0, *board, 0, 0, 0, 2, 1), 2);
    // Plain covers the cells +, V, X and >. The surface alone would give 1, but a single solid
    // cell decides the result for the whole item.
    EXPECT_EQ(plain->fits_on(0, 0, 0, 1, 1, *board, 0, 0, 0, 2, 1), 0) << "one cell on the solid X";
}

using ItemResDeath = ItemResTest;

TEST_F(ItemResDeath, DamagedRowsAndLayoutsEndTheProgramByName) {
    // The type Chair exists but belongs to the class CHAIR. In the next case no type of that name
    // exists at all, which gives the other message.
    EXPECT_EXIT(load({{"TABLE", "Chair", "Odd"}}), testing::ExitedWithCode(254), "Unmatched class and type for item!!");
    EXPECT_EXIT(load({{"TABLE", "Sofa", "Odd"}}), testing::ExitedWithCode(254),
                "Cannot find class and type for item!!");
    // The last argument keeps the model file from being written; the row itself is in order.
    EXPECT_EXIT(load({{"TABLE", "Table", "Ghost"}}, {}, {}, false), testing::ExitedWithCode(254),
                "Cannot find Item : Ghost");
    // This load succeeds with both layouts wrong: they are compared with the size of the item only
    // when a cell is first asked for, which is why the checks below go through is_cell_occupied.
    // Deep has the right width but three rows for a depth of 2, and Wide has one row of three
    // cells for a width of 2, so each meets only its own message.
    load({{"TABLE", "Table", "Deep", 2, 2}, {"TABLE", "Table", "Wide", 2, 1}}, {},
         {{"Deep", {"++", "++", "++"}}, {"Wide", {"+++"}}});
    EXPECT_EXIT(info("Deep")->is_cell_occupied(0, 0, 0), testing::ExitedWithCode(254),
                "Item Layout height not matching with Item height : Deep");
    EXPECT_EXIT(info("Wide")->is_cell_occupied(0, 0, 0), testing::ExitedWithCode(254),
                "Item Layout width not matching with Item width : Wide");
    // Replaces the set by one whose ITEMCLAS has a single column, so reading it again ends with
    // the name of that table.
    open_set({{"ITEMCLAS", "NAME:C:8", {{"CHAIR"}}}});
    EXPECT_EXIT(item_res.load(), testing::ExitedWithCode(254), "Table ITEMCLAS is damaged");
}

}  // namespace
