// The item detail panel over the one-restaurant game's furnished Rome
// restaurant: a chair opens its table with the whole set in the preview;
// an amenity costs what the cells take, refused one unit short of it; a
// cell where the new amenity cannot stand keeps the old one and its money;
// lights open within the tuned maximum and fixed candles never change; the
// actions wrap; a vanished item leaves an empty panel whose confirm does
// nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/business/group.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_set.h"
#include "game/res/item_res.h"
#include "game/res/unit_constants.h"
#include "interface/interior/item_detail_panel.h"
#include "tests/support/one_restaurant.h"

namespace {

ItemDetailPanel& detail = item_detail_panel;

class ItemDetailPanelTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        for (i32 i = 1; i <= floor->all_items.count && !table; ++i) {
            Item* it = floor->get_item(i);
            if (it && it->type == ITEM_TYPE_DINING_TABLE && item_set_array.get(it->set_id)) table = it;
        }
        ASSERT_NE(table, nullptr) << "the restaurant has a table of a set";
        flowers = item_res.find_info_by_name("TableFlowers");
        candle = item_res.find_info_by_name("TableCandle");
        ASSERT_GT(flowers, 0);
        ASSERT_GT(candle, 0);
        player = group_array.player();
    }
    void TearDown() override {
        if (detail.visible) detail.close();
        OneRestaurantTest::TearDown();
    }
    // The table's detail panel with the amenity of that info chosen.
    void open_on_table(i32 info) {
        panels().open_item_panel(ItemDetailPanel::MODE_TABLE, table->id);
        ASSERT_TRUE(detail.visible);
        detail.amenity_sel = 0;
        for (i32 e = 1; e <= detail.amenities.count; ++e)
            if (static_cast<ItemDetailPanel::Amenity*>(detail.amenities.get(e))->info == info)
                detail.amenity_sel = i8(e - 1);
        ASSERT_TRUE(info < 0 || detail.amenity_sel > 0) << "the amenity is offered";
    }
    // The info of the top item at each amenity cell of the table, 0 none;
    // with `free_only` only the cells no tableware takes.
    std::vector<i32> cell_contents(bool free_only = true) {
        i32 cells[2][2];
        const i32 n = ItemDetailPanel::amenity_cells(*table, cells);
        std::vector<i32> out;
        for (i32 c = 0; c < n; ++c) {
            const Item* it = item_array.get(floor->find_any_item_at(cells[c][0], cells[c][1], OVERLAP_UPPER));
            if (free_only && it && it->info != flowers && it->info != candle) continue;
            out.push_back(it ? it->info : 0);
        }
        return out;
    }

    Floor* floor = nullptr;
    Item* table = nullptr;
    i32 flowers = 0, candle = 0;
    GroupBase* player = nullptr;
};

TEST_F(ItemDetailPanelTest, AChairOpensItsTableWithTheWholeSetInThePreview) {
    const ItemSet* set = item_set_array.get(table->set_id);
    Item* chair = nullptr;
    for (i32 m = 1; m <= set->member_count && !chair; ++m)
        if (Item* it = item_array.get(set->get_member(m)); it && it->item_class == ITEM_CLASS_CHAIR) chair = it;
    ASSERT_NE(chair, nullptr);
    panels().open_item_panel(ItemDetailPanel::MODE_TABLE, chair->id);
    ASSERT_TRUE(detail.visible);
    EXPECT_EQ(detail.mode, ItemDetailPanel::MODE_TABLE);
    EXPECT_EQ(detail.item_id, table->id);
    EXPECT_EQ(detail.preview.count, set->member_count) << "every member of the set turns in the preview";
    frame();
    // Three actions without a franchise, wrapping both ways.
    EXPECT_EQ(detail.action_count(), 3);
    detail.action = ItemDetailPanel::WHOLE_RESTAURANT;
    detail.step_action(1);
    EXPECT_EQ(detail.action, ItemDetailPanel::THIS_ONE);
    detail.step_action(-1);
    EXPECT_EQ(detail.action, ItemDetailPanel::WHOLE_RESTAURANT);
}

TEST_F(ItemDetailPanelTest, AnAmenityCostsWhatItsCellsTakeAndOneUnitShortChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(open_on_table(flowers));
    const std::vector<i32> before = cell_contents();
    ASSERT_FALSE(before.empty());
    i32 empty = 0;
    for (i32 info : before) empty += info == 0;
    ASSERT_EQ(empty, i32(before.size())) << "the sample's tables start bare";
    const std::vector<i32> with_tableware = cell_contents(false);
    const float cost = float(before.size()) * item_res.get_info(flowers)->price;

    player->add_cash(cost - 1.0f - player->get_cash());
    EXPECT_FALSE(detail.apply_amenity());
    EXPECT_TRUE(detail.message.is_shown()) << "the cash does not suffice";
    EXPECT_EQ(cell_contents(), before);
    EXPECT_FLOAT_EQ(player->get_cash(), cost - 1.0f);
    frame();
    click(current_display_mode.width / 2, current_display_mode.height / 2);  // the pop-up's OK or anywhere: answered
    detail.message.hide();

    player->add_cash(cost - player->get_cash());
    EXPECT_TRUE(detail.apply_amenity());
    for (i32 info : cell_contents()) EXPECT_EQ(info, flowers);
    EXPECT_NEAR(player->get_cash(), 0.0f, 0.01f) << "the cash is exactly enough";
    // A cell the table's tableware takes keeps it.
    const std::vector<i32> after = cell_contents(false);
    for (size_t c = 0; c < after.size(); ++c)
        if (with_tableware[c]) {
            EXPECT_EQ(after[c], with_tableware[c]);
        }
}

TEST_F(ItemDetailPanelTest, ACellWhereTheNewAmenityCannotStandKeepsTheOldOne) {
    ASSERT_NO_FATAL_FAILURE(open_on_table(flowers));
    player->add_cash(10000.0f);
    ASSERT_TRUE(detail.apply_amenity());
    ASSERT_EQ(cell_contents()[0], flowers);
    // The candle is allowed nowhere the table stands.
    ItemType* type = item_res.get_type(item_res.get_info(candle)->type);
    ItemType kept = *type;
    for (i16& room : type->rooms) room = 0;
    type->rooms[0] = 99;
    ASSERT_NO_FATAL_FAILURE(open_on_table(candle));
    const float cash = player->get_cash();
    EXPECT_TRUE(detail.apply_amenity());
    *type = kept;
    for (i32 info : cell_contents()) EXPECT_EQ(info, flowers) << "the flowers stay";
    EXPECT_FLOAT_EQ(player->get_cash(), cash) << "nothing sold, nothing bought";

    // With the candle allowed again it replaces them, the flowers sold back.
    ASSERT_NO_FATAL_FAILURE(open_on_table(candle));
    EXPECT_TRUE(detail.apply_amenity());
    for (i32 info : cell_contents()) EXPECT_EQ(info, candle);
    // None: the amenities go and nothing is placed.
    ASSERT_NO_FATAL_FAILURE(open_on_table(-1));
    EXPECT_TRUE(detail.apply_amenity());
    for (i32 info : cell_contents()) EXPECT_EQ(info, 0);
}

TEST_F(ItemDetailPanelTest, LightsOpenWithinTheMaximumAndCandlesNeverChange) {
    const i32 lamp_info = item_res.find_info_by_name("CeilingLamp");
    ASSERT_GT(lamp_info, 0);
    // A lamp and a candle on free cells of the floor.
    i32 x = 0, y = 0;
    ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &x, &y, 0, 60, true));
    const i32 lamp_id = floor->add_item(lamp_info, 0, x, y, false, true);
    ASSERT_GT(lamp_id, 0);
    ItemLight* lamp = item_array.get(lamp_id)->as_light();
    ASSERT_NE(lamp, nullptr);
    i32 cells[2][2];
    ASSERT_GT(ItemDetailPanel::amenity_cells(*table, cells), 0);
    ASSERT_GT(floor->find_any_item_at(cells[0][0], cells[0][1], OVERLAP_UPPER), -1);
    const i32 candle_id = floor->add_item(candle, 0, cells[0][0], cells[0][1], false, true);
    ASSERT_GT(candle_id, 0);
    ItemLight* fixed = item_array.get(candle_id)->as_light();
    ASSERT_NE(fixed, nullptr) << "the candle is a light";
    fixed->intensity = 0.2f;
    fixed->radius = 10.0f;

    const float max_intensity = unit_constants.light_max_intensity;
    lamp->intensity = max_intensity / 100.0f + 1.0f;
    panels().open_item_panel(ItemDetailPanel::MODE_LIGHT, lamp_id);
    ASSERT_TRUE(detail.visible);
    EXPECT_EQ(detail.intensity_slider.value, i32(max_intensity));
    detail.radius_slider.set_value(30);
    detail.action = ItemDetailPanel::WHOLE_RESTAURANT;
    detail.apply_light();
    EXPECT_FLOAT_EQ(lamp->intensity, float(i32(max_intensity)) / 100.0f);
    EXPECT_FLOAT_EQ(lamp->radius, 30.0f);
    EXPECT_FLOAT_EQ(fixed->intensity, 0.2f) << "type 68 keeps its light";
    EXPECT_FLOAT_EQ(fixed->radius, 10.0f);
}

TEST_F(ItemDetailPanelTest, AVanishedItemLeavesAnEmptyPanelWhoseConfirmDoesNothing) {
    const float cash = player->get_cash();
    panels().open_item_panel(ItemDetailPanel::MODE_TABLE, 32000);
    ASSERT_TRUE(detail.visible);
    EXPECT_EQ(detail.preview.count, 0);
    frame();
    EXPECT_TRUE(detail.apply_amenity());
    EXPECT_FLOAT_EQ(player->get_cash(), cash);
    key(27);
    EXPECT_FALSE(detail.visible) << "Escape closes it";
}

}  // namespace
