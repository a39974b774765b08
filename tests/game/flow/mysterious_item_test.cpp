// Mysterious items: MYSITEM's rows as the sample set holds them (the flags,
// the target, the class bonuses in their stored order) and the player's
// held items (counts, code order, removal).
#include "game/state/mysterious_item.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/game_set.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"

namespace {

// The tables and the held items are globals, so each test opens the sample set afresh in its own
// folder and gives everything back afterwards.
class MysteriousItemTest : public testing::Test {
protected:
    void SetUp() override {
        write_sample_set(tmp.path());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        mysterious_item_res.init();
    }
    // The held items go before the table they point into, and the set closes last. The first test
    // has already released the table in its body, so deinit has to stand a second call.
    void TearDown() override {
        mysterious_item_array.clear();
        mysterious_item_res.deinit();
        game_set.deinit();
    }
    // A held entry stores the item's number, not its code, so the code is looked up in the table.
    // There is no null check: index must lie within 1 to size().
    std::string code_at(i32 index) const {
        return mysterious_item_res.get_item(mysterious_item_array.get(index)->item)->code;
    }
    TempDir tmp;
    // Must stay below tmp, because its initializer reads tmp's path; destruction runs in reverse,
    // so the working directory is let go before the folder.
    ScopedCwd cwd{tmp.path()};
};

TEST_F(MysteriousItemTest, RowsTakeTheirFlagsTargetsAndClassBonuses) {
    ASSERT_EQ(mysterious_item_res.count, 6);
    // The lookup ignores case and answers the item's number. Numbers start at 1, which leaves 0 to
    // mean not found.
    const i32 ladle = mysterious_item_res.find_by_name("goldLadle");
    ASSERT_NE(ladle, 0);
    const MysteriousItemInfo& l = *mysterious_item_res.get_item(ladle);
    EXPECT_STREQ(l.code, "GOLDLADLE");
    EXPECT_STREQ(l.name, "Golden Ladle");
    EXPECT_STREQ(l.text, "Gives a chef new skill");
    EXPECT_STREQ(l.extra, "LADLE");
    EXPECT_FLOAT_EQ(l.value, 500.0f);
    EXPECT_EQ(l.all_staff, 0);
    EXPECT_EQ(l.target, MYSTERIOUS_CHEFS);
    EXPECT_FLOAT_EQ(l.skill_bonus, 10.0f);
    EXPECT_FLOAT_EQ(l.morale_bonus, 5.0f);
    EXPECT_EQ(l.number, ladle);
    // The first stored bonus is class 2's.
    EXPECT_FLOAT_EQ(l.class_bonus[1], 15.0f);
    // The array is indexed by class less one, and a class without a stored bonus reads as 0.
    EXPECT_FLOAT_EQ(l.class_bonus[0], 0.0f);

    const MysteriousItemInfo& spice = *mysterious_item_res.get_item(mysterious_item_res.find_by_name("SPICEBOX"));
    EXPECT_EQ(spice.all_staff, 1);
    EXPECT_FLOAT_EQ(spice.class_bonus[2], 12.0f);  // stored second: class 3
    EXPECT_FLOAT_EQ(spice.class_bonus[0], 8.0f);   // stored third: class 1
    EXPECT_EQ(mysterious_item_res.get_item(mysterious_item_res.find_by_name("TEABOX"))->target, MYSTERIOUS_ANY_STAFF);
    EXPECT_EQ(mysterious_item_res.get_item(mysterious_item_res.find_by_name("SERVBOOK"))->target, MYSTERIOUS_NOT_CHEFS);
    EXPECT_EQ(mysterious_item_res.get_item(mysterious_item_res.find_by_name("GLOVES"))->target, MYSTERIOUS_NOT_CHEFS);
    EXPECT_EQ(mysterious_item_res.get_item(mysterious_item_res.find_by_name("LUCKCOIN"))->target, MYSTERIOUS_ANY_STAFF);

    // Each item's picture is the piece of ITEMPREV its extra column names.
    game_set.open_set(game_set.find_set("INTERFAC"));
    // The pictures lie in another set, so the set is switched first; the item rows read from STD
    // stay usable after the switch.
    mysterious_item_preview_res.load("ITEMPREV");
    for (i32 n = 1; n <= mysterious_item_res.count; ++n) {
        const BmpEntry* picture = mysterious_item_preview_res.find_bitmap(mysterious_item_res.get(n)->extra);
        ASSERT_NE(picture, nullptr) << mysterious_item_res.get(n)->code;
        EXPECT_STREQ(picture->texture, "ITEMPREV");
        EXPECT_EQ(picture->width, 60);
    }
    mysterious_item_preview_res.free();

    EXPECT_EQ(mysterious_item_res.find_by_name("NOSUCH"), 0);
    EXPECT_EQ(mysterious_item_res.get_item(0), nullptr);
    EXPECT_EQ(mysterious_item_res.get_item(7), nullptr);
    // After the release, lookups answer as for an empty table, even for a name and a number that
    // were found before.
    mysterious_item_res.deinit();
    EXPECT_EQ(mysterious_item_res.find_by_name("GOLDLADLE"), 0);
    EXPECT_EQ(mysterious_item_res.get_item(1), nullptr);
}

TEST_F(MysteriousItemTest, HeldItemsCountUpStayInCodeOrderAndGo) {
    EXPECT_EQ(mysterious_item_array.add_by_name("TEABOX", 2), 1);
    // The same item in another case joins the entry already held: 2 + 3 = 5 in one entry.
    EXPECT_EQ(mysterious_item_array.add_by_name("teabox", 3), 1);
    ASSERT_EQ(mysterious_item_array.size(), 1);
    EXPECT_EQ(mysterious_item_array.get(1)->count, 5);

    // Sorted on each addition: the ladle goes before the tea.
    EXPECT_EQ(mysterious_item_array.add_by_name("GOLDLADLE", 1), 1);
    // The tea box moved from 1 to 2, so an index does not survive an addition.
    EXPECT_EQ(code_at(2), "TEABOX");
    EXPECT_EQ(mysterious_item_array.add_by_name("NOSUCH", 1), 0);
    EXPECT_EQ(mysterious_item_array.size(), 2);

    mysterious_item_array.give_all(1);
    ASSERT_EQ(mysterious_item_array.size(), 6);
    const char* order[] = {"GLOVES", "GOLDLADLE", "LUCKCOIN", "SERVBOOK", "SPICEBOX", "TEABOX"};
    for (i32 i = 0; i < 6; ++i) EXPECT_EQ(code_at(i + 1), order[i]);
    // One of each is added to what was held: the ladle goes from 1 to 2, the tea box from 5 to 6.
    EXPECT_EQ(mysterious_item_array.get(2)->count, 2);
    EXPECT_EQ(mysterious_item_array.get(6)->count, 6);

    // The argument is a place in the held list, not an item number. Place 4 is SERVBOOK, and
    // SPICEBOX moves up from 5.
    mysterious_item_array.remove(4);
    ASSERT_EQ(mysterious_item_array.size(), 5);
    EXPECT_EQ(code_at(4), "SPICEBOX");
    mysterious_item_array.remove(9);
    EXPECT_EQ(mysterious_item_array.size(), 5);
    EXPECT_EQ(mysterious_item_array.get(0), nullptr);
    mysterious_item_array.clear();
    EXPECT_EQ(mysterious_item_array.size(), 0);
}

}  // namespace
