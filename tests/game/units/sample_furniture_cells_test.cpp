// The sample set's furniture takes up the floor cells it stands on: a second
// table cannot be put on top of the first, and people walk round a table
// rather than through it (over the chairs, which leave their cells open for
// the guests who sit on them).
#include <gtest/gtest.h>

#include "game/cityview/city_view.h"
#include "tests/game/units/customer_fixture.h"
#include "tests/support/inter_texts.h"

namespace {

class SampleFurnitureCellsTest : public CustomerFixture {
protected:
    // The first table for four: its 2 x 2 table, a chair on each side.
    static constexpr i16 kTable[2] = {5, 7};
};

TEST_F(SampleFurnitureCellsTest, ATableCannotStandOnAnotherAndAWalkGoesRoundIt) {
    TempDir texts;
    load_inter_texts(texts);
    Floor* f = floor();
    const i16 table = item_res.find_info_by_name("DiningTable");
    ASSERT_GT(table, 0);
    EXPECT_EQ(f->cell(kTable[0], kTable[1])->type, Floor::BLOCKED_ITEM);
    EXPECT_EQ(f->cell(kTable[0], kTable[1] - 1)->type, Floor::OPEN) << "the chair's cell";
    // These tests load no room-type table, so the type's rooms are opened up
    // for the room rule to pass on to the cells.
    item_res.get_type(item_res.get_info(table)->type)->rooms[0] = ITEM_ROOM_ANY;
    city_view.place_error_recording = 1;
    const auto verdict = [&](i32 x, i32 y) {
        city_view.clear_place_error();
        f->can_place_item(table, 0, x, y);
        return std::string(city_view.place_error_text.c_str());
    };
    const std::string taken = inter_text("ITEM", 24);
    EXPECT_EQ(verdict(kTable[0], kTable[1]), taken) << "on top of the first";
    EXPECT_NE(verdict(kTable[0] + 1, kTable[1] + 4), taken) << "clear of it";
    city_view.place_error_recording = 0;
    city_view.clear_place_error();

    // From below the table to above it: the straight way leads through it.
    UnitCustomer* guest = add_customer(0);
    ASSERT_NE(guest, nullptr);
    guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
    guest->set_cell(f->id, kTable[0], 11);
    ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_MOVE, 0, kTable[0], 5, 0)), 0);
    for (i32 i = 0; i < 200 && guest->order.id == ORDER_MOVE; ++i) {
        tick(false, false);
        const i32 x = guest->footprint_x / i32(Unit::kCell), y = guest->footprint_y / i32(Unit::kCell);
        const bool over_table = x + 1 >= kTable[0] && x <= kTable[0] + 1 && y + 1 >= kTable[1] && y <= kTable[1] + 1;
        ASSERT_FALSE(over_table) << "at " << x << "," << y;
    }
    EXPECT_EQ(guest->cell_x(), kTable[0]);
    EXPECT_EQ(guest->cell_y(), 5) << "arrived above the table";
    unload_inter_texts();
}

}  // namespace
