// The item base: the factory's classes, the array's ids, user slots and the
// busy rule, the fade, and the saved form byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/scene/view.h"
#include "game/interior/item_doors.h"
#include "tests/game/interior/item_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class ItemTest : public ItemTablesTest {
protected:
    void TearDown() override {
        sys.speed = 0;
        sys.draw_base = 0;
        sys.elapsed_ms = 0;
        ItemTablesTest::TearDown();
    }

    // A placed item of a new type with `users` slots; its id.
    i32 place(i16 users, i16 type = 50) {
        Item tmpl;
        tmpl.setup(define({13, type, 'G', ITEM_FLAG_USABLE, 1, 1, 0, users}), 0, 3, 4);
        return item_array.add(tmpl);
    }
};

TEST_F(ItemTest, FactoryBuildsTheClassOfClassAndType) {
    enum Kind { PLAIN, LOBBY, RESTROOM, STAIR, LIFT, RECEPT };
    struct Case {
        i16 item_class, type;
        Kind kind;
    } cases[] = {
        {6, 59, RESTROOM}, {6, 60, RESTROOM}, {6, 58, PLAIN},    {11, 90, LOBBY},  {17, 120, STAIR},
        {9, 66, LIFT},     {9, 67, LIFT},     {15, 100, RECEPT}, {21, 135, PLAIN}, {2, 5, PLAIN},
    };
    for (const Case& c : cases) {
        Item* item = ItemArray::create_item(define({c.item_class, c.type}));
        SCOPED_TRACE(testing::Message() << "class " << c.item_class << " type " << c.type);
        EXPECT_EQ(item->as_lobby_door() != nullptr, c.kind == LOBBY);
        EXPECT_EQ(item->as_restroom_door() != nullptr, c.kind == RESTROOM);
        EXPECT_EQ(item->as_stair() != nullptr, c.kind == STAIR);
        EXPECT_EQ(item->as_food_lift() != nullptr, c.kind == LIFT);
        EXPECT_EQ(item->as_recept() != nullptr, c.kind == RECEPT);
        EXPECT_EQ(item->as_chair(), nullptr);
        // Constructed, not set up: nothing of the definition is in it yet.
        EXPECT_EQ(item->info, 0);
        EXPECT_EQ(item->alpha, Item::kAlphaShown);
        mem_delete(item);
    }
    // An index outside the table gives a plain item too.
    Item* none = ItemArray::create_item(999);
    EXPECT_EQ(none->as_lobby_door(), nullptr);
    mem_delete(none);
}

TEST_F(ItemTest, AddSetsUpACopyOfTheTemplateUnderANewId) {
    const i16 info = define({11, 90, 'G', 0, 3, 1, 0, 2});
    Item tmpl;
    tmpl.setup(info, 0, 0, 0);
    tmpl.direction = 2;  // set up again by add at this direction
    tmpl.x1 = 5;
    tmpl.y1 = 6;
    tmpl.floor = 3;
    tmpl.set_id = 8;
    tmpl.actor = 44;
    tmpl.set_anim_name("wave");
    const i32 id = item_array.add(tmpl);
    Item* item = item_array.get(id);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->as_lobby_door(), nullptr);
    EXPECT_EQ(item->id, id);
    EXPECT_EQ(item->floor, 3);
    EXPECT_EQ(item->set_id, 8);
    EXPECT_EQ(item->actor, 0);
    EXPECT_STREQ(item->anim_name, "wave");
    // Turned a quarter, the 3 x 1 item runs along y.
    EXPECT_EQ(item->x1, 5);
    EXPECT_EQ(item->x2, 5);
    EXPECT_EQ(item->y1, 6);
    EXPECT_EQ(item->y2, 8);
    EXPECT_EQ(item->mark, -1);
    EXPECT_EQ(item->user_slot_count, 2);
    EXPECT_NE(item->user_slots, tmpl.user_slots);

    // A deleted id names nothing and comes back for the next item.
    item_array.del(id);
    EXPECT_EQ(item_array.get(id), nullptr);
    EXPECT_EQ(item_array.add(tmpl), id);
    EXPECT_EQ(item_array.get(0), nullptr);
    EXPECT_EQ(item_array.get(item_array.size() + 1), nullptr);
}

TEST_F(ItemTest, ItemsWithoutUserSlotsTakeNoUser) {
    Item* item = item_array.get(place(0));
    EXPECT_EQ(item->assign_user(5, -1), -1);
    EXPECT_EQ(item->assign_user(5, 0), -1);
    EXPECT_EQ(item->find_user_slot(5), -1);
    EXPECT_FALSE(item->is_in_use(-1));
    EXPECT_FALSE(item->is_in_use(0));
}

TEST_F(ItemTest, UserSlotsAndTheBusyRule) {
    Item* item = item_array.get(place(4));
    EXPECT_EQ(item->assign_user(7, 2), 2);
    EXPECT_EQ(item->assign_user(9, 2), 2);  // overwrites whoever held it
    EXPECT_EQ(item->find_user_slot(7), -1);
    EXPECT_EQ(item->find_user_slot(9), 2);
    EXPECT_TRUE(item->is_in_use(2));
    EXPECT_FALSE(item->is_in_use(1));
    EXPECT_TRUE(item->is_in_use(-1));
    EXPECT_EQ(item->assign_user(3, 7), -1);  // no such slot
    item->release_user(9);
    EXPECT_FALSE(item->is_in_use(-1));
    item->release_user(9);  // not there any more: nothing happens
    EXPECT_FALSE(item->is_in_use(-1));

    // Marked for removal, it is busy whatever slot is asked.
    item->flags |= Item::FLAG_REMOVING;
    for (i32 slot : {-1, 0, 1, 3}) EXPECT_TRUE(item->is_in_use(slot)) << slot;
}

TEST_F(ItemTest, ARandomUserTakesOnlyAFreeSlot) {
    Item* item = item_array.get(place(4));
    std::set<i32> chosen;
    for (i32 round = 0; round < 40; ++round) {
        item->user_slots[0] = 11;
        item->user_slots[2] = 12;
        item->user_slots[1] = item->user_slots[3] = 0;
        const i32 slot = item->assign_user(20, -1);
        ASSERT_TRUE(slot == 1 || slot == 3) << slot;
        EXPECT_EQ(item->user_slots[slot], 20);
        chosen.insert(slot);
    }
    EXPECT_EQ(chosen.size(), 2u);
    item->user_slots[1] = item->user_slots[3] = 5;
    EXPECT_EQ(item->assign_user(20, -1), -1);
}

TEST_F(ItemTest, FadeJumpsWhileTheClockRunsAndStepsWhilePaused) {
    Item* item = item_array.get(place(0));
    sys.speed = 1;
    sys.draw_base = 1;
    item->alpha = 1;
    item->update_fade();
    EXPECT_EQ(item->alpha, 255);
    item->alpha = 253;
    item->flags |= Item::FLAG_REMOVING;
    item->update_fade();
    EXPECT_EQ(item->alpha, 0);

    // Paused at 33 ms a tick: 8 a call, held at 254, then shown.
    sys.speed = 0;
    sys.elapsed_ms = 33;
    item->flags = 0;
    item->alpha = 0;
    for (i32 call = 1; call <= 31; ++call) item->update_fade();
    EXPECT_EQ(item->alpha, 248);
    item->update_fade();
    EXPECT_EQ(item->alpha, 254);
    item->update_fade();
    EXPECT_EQ(item->alpha, 255);
    item->update_fade();
    EXPECT_EQ(item->alpha, 255);

    // A removing item fades down and stops at 0.
    item->flags |= Item::FLAG_REMOVING;
    item->alpha = Item::kAlphaRemoving;
    item->update_fade();
    EXPECT_EQ(item->alpha, 245);
    item->alpha = 3;
    item->update_fade();
    EXPECT_EQ(item->alpha, 0);
}

TEST_F(ItemTest, OnlyFullyShownItemsCastShadows) {
    Item* item = item_array.get(place(0));
    View view;
    view.shadow_pass = 0;
    item->alpha = 10;
    EXPECT_TRUE(item->draw_in_pass(&view, 1));  // drawn in every other pass
    view.shadow_pass = 1;
    EXPECT_FALSE(item->draw_in_pass(&view, 1));
    item->alpha = Item::kAlphaShown;
    EXPECT_TRUE(item->draw_in_pass(&view, 1));
    // Doors and stairs too, while no restaurant is shown cut open.
    item->item_class = ITEM_CLASS_STAIR;
    EXPECT_TRUE(item->draw_in_pass(&view, 1));
}

TEST_F(ItemTest, SavedFormIsTheObjectBlockThe77BytesAndTheSlots) {
    TempDir dir;
    const std::string path = dir.file("ITEM.SAV");
    const i32 id = place(2);
    Item* item = item_array.get(id);
    item->assign_user(300, 1);
    item->room = 4;
    item->alpha = 200;
    item->flags = Item::FLAG_HELD;
    item->ground_height = 1.5f;
    item->actor = 77;
    item->set_anim_name("dance");
    {
        File file;
        file.create(path.c_str(), true, false);
        ASSERT_EQ(item->save(file), 1);
        file.close();
    }
    const std::string bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), size_t(Object::SAVE_BLOCK_SIZE + Item::kSaveBlockSize + 2 * 2));
    const u8* b = reinterpret_cast<const u8*>(bytes.data()) + Object::SAVE_BLOCK_SIZE;
    EXPECT_EQ(get32(b + 4), u32(id));
    EXPECT_EQ(get16(b + 10), 4u);       // room
    EXPECT_EQ(get16(b + 19), 3u);       // x1
    EXPECT_EQ(get16(b + 21), 4u);       // y1
    EXPECT_EQ(get32(b + 37), u32(-1));  // mark
    EXPECT_EQ(b[45], 200);              // alpha
    EXPECT_EQ(b[50], Item::FLAG_HELD);
    EXPECT_EQ(get16(b + 55), 2u);  // slot count
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 57), "dance");
    EXPECT_EQ(get16(b + Item::kSaveBlockSize + 2), 300u);

    Item copy;
    {
        File file;
        file.open(path.c_str(), true, false);
        ASSERT_EQ(copy.load(file), 1);
        file.close();
    }
    EXPECT_EQ(copy.id, id);
    EXPECT_EQ(copy.room, 4);
    EXPECT_EQ(copy.alpha, 200);
    EXPECT_FLOAT_EQ(copy.ground_height, 1.5f);
    EXPECT_EQ(copy.actor, 0);  // transient
    ASSERT_EQ(copy.user_slot_count, 2);
    EXPECT_EQ(copy.user_slots[1], 300);
    EXPECT_STREQ(copy.anim_name, "dance");

    // Cut inside the slots, the load fails and builds no slots.
    dir.write("CUT.SAV", bytes.substr(0, bytes.size() - 1));
    Item cut;
    File file;
    file.open(dir.file("CUT.SAV").c_str(), true, false);
    EXPECT_EQ(cut.load(file), 0);
    file.close();
    EXPECT_EQ(cut.user_slots, nullptr);
}

}  // namespace
