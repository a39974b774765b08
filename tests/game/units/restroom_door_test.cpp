// A guest of the furnished restaurant goes through the sample set's restroom
// door: the door's use points decide where the guest waits to pass it (the
// side of the room it stands in) and where it comes out (the other side),
// so a point that reads as the door's own wall cell strands the guest.
#include <gtest/gtest.h>

#include "game/interior/item_doors.h"
#include "tests/game/units/customer_fixture.h"

namespace {

class SampleRestroomDoorTest : public CustomerFixture {
protected:
    static constexpr i16 kRestroomType = 2;  // ROOM row "MENSWC"
    // Above the dining room, between the hall's front wall and the dining
    // room's wall at y 4, clear of the lobby door.
    static constexpr i16 kRestroom[4] = {11, 1, 17, 4};
    static constexpr i16 kDoorAt[2] = {14, 4};
    static constexpr i16 kInside[2] = {12, 2};
    static constexpr i32 kDoorFacing = 0;
    static constexpr i32 kTicks = 400;
};

TEST_F(SampleRestroomDoorTest, AGuestInTheDiningRoomPassesTheDoorIntoTheRestroomAndBack) {
    Floor* f = floor();
    const i16 restroom = f->add_room(kRestroomType, kRestroom[0], kRestroom[1], kRestroom[2], kRestroom[3]);
    ASSERT_NE(restroom, 0);
    // The dining room's own door leads into the kitchen: a guest asks its
    // own room's door first, then the door of the room it goes to.
    ASSERT_NE(f->add_room_item(dining_id, item_res.find_info_by_name("Door"), 4, 4, kDiningRoom[3]), 0);
    for (const char* name : {"MensDoor", "LadiesDoor"}) {
        SCOPED_TRACE(name);
        const i32 info = item_res.find_info_by_name(name);
        ASSERT_GT(info, 0);
        const i32 door = f->add_room_item(restroom, info, kDoorFacing, kDoorAt[0], kDoorAt[1]);
        ASSERT_NE(door, 0);
        ItemRestroomDoor* restroom_door = item_array.get(door)->as_restroom_door();
        ASSERT_NE(restroom_door, nullptr);

        UnitCustomer* guest = add_customer(0);
        ASSERT_NE(guest, nullptr);
        guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_MOVE, 0, kInside[0], kInside[1], 0)), 0);
        EXPECT_EQ(+guest->order.id, ORDER_PASS_DOOR);
        EXPECT_EQ(+guest->pending_order.id, ORDER_MOVE);
        for (i32 i = 0; i < kTicks && !(guest->order.id == ORDER_SIT_IDLE || guest->order.id == ORDER_STOP); ++i) {
            tick(false, false);
            if (guest->cell_x() == kInside[0] && guest->cell_y() == kInside[1]) break;
        }
        guest->update_room();
        EXPECT_EQ(guest->room_id, restroom) << "came out behind the door";
        EXPECT_EQ(guest->cell_x(), kInside[0]);
        EXPECT_EQ(guest->cell_y(), kInside[1]);
        EXPECT_EQ(restroom_door->occupants, 0) << "counted in and out";

        // Back out to the dining room's middle.
        ASSERT_GT(guest->issue_order(UnitOrder::set(ORDER_MOVE, 0, kArrival[0], kArrival[1], 0)), 0);
        EXPECT_EQ(+guest->order.id, ORDER_PASS_DOOR);
        for (i32 i = 0; i < kTicks; ++i) {
            tick(false, false);
            if (guest->cell_x() == kArrival[0] && guest->cell_y() == kArrival[1]) break;
        }
        guest->update_room();
        EXPECT_EQ(guest->room_id, dining_id);
        EXPECT_EQ(guest->cell_x(), kArrival[0]);

        for (i32 i = f->units.count; i >= 1; --i) f->remove_unit(i);
        f->remove_item_by_id(door, false, true);
    }
}

}  // namespace
