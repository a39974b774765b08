// The interior sections of a saved game on the furnished restaurant: the
// items (each made anew from its `ItemInfo` number), the floor with its
// cells and lists, the rooms and the table sets are saved, loaded and saved
// again to the same bytes; the floor's record is the 114-byte one, room
// textures the tables no longer have become 1, and an item number outside
// the item table fails the load. Stairs, reception desks, plates and drinks
// end their records in an empty block, and every item class writes the
// same 77-byte base block, checked against one laid out by hand, and then
// its own blocks and lists, laid out by hand as well. A place's 291-byte
// block and a place building's 15-byte block are checked the same way;
// damage to their parts fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/res/id_list.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_stage.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/interior/rect_list.h"
#include "game/interior/seating.h"
#include "game/res/texture_res.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SaveInteriorTest : public RestaurantFixture {
protected:
    using Step = bool (*)(File&);
    struct SectionPair {
        Step save;
        Step load;
    };
    // In the order the body keeps them.
    static constexpr SectionPair kSections[] = {
        {save_items, load_items},
        {save_floors, load_floors},
        {save_rooms, load_rooms},
        {save_item_sets, load_item_sets},
    };

    std::string path(const char* name) const { return dir.path() + "/" + name; }

    std::string save_all(const char* name, const std::vector<SectionPair>& sections) {
        File file;
        EXPECT_TRUE(file.create(path(name).c_str(), true, true));
        for (const SectionPair& s : sections) EXPECT_TRUE(s.save(file));
        file.close();
        return TempDir::read(path(name));
    }

    // A load reads into an emptied world, as a saved game's load does: a
    // floor emptied later would take the items just read with it.
    bool load_bytes(const std::string& bytes, const std::vector<SectionPair>& sections) {
        floor_array.deinit();
        room_array.deinit();
        item_set_array.clear();
        item_array.clear();
        item_array.init();
        dir.write("LOAD.BIN", bytes);
        File file;
        if (!file.open(path("LOAD.BIN").c_str(), false, true)) return false;
        bool ok = true;
        for (const SectionPair& s : sections) ok = ok && s.load(file);
        file.close();
        return ok;
    }

    std::vector<SectionPair> all() const { return {std::begin(kSections), std::end(kSections)}; }
};

TEST_F(SaveInteriorTest, FurnishedFloorComesBackAndSavesTheSame) {
    const i32 items = item_array.size(), sets = item_set_array.size(), rooms = room_array.count();
    ASSERT_GT(items, 0);
    const i32 cells = floor()->width * floor()->height;
    const std::string first = save_all("FIRST.BIN", all());
    ASSERT_TRUE(load_bytes(first, all()));
    const std::string second = save_all("SECOND.BIN", all());
    ASSERT_TRUE(load_bytes(second, all()));
    const std::string third = save_all("THIRD.BIN", all());
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(third == second) << "differs first at byte "
                                 << std::mismatch(second.begin(), second.end(), third.begin()).first - second.begin();

    EXPECT_EQ(item_array.size(), items);
    EXPECT_EQ(item_set_array.size(), sets);
    EXPECT_EQ(room_array.count(), rooms);
    ASSERT_NE(floor(), nullptr);
    EXPECT_EQ(floor()->width * floor()->height, cells);
    // Each item is of its class again, and the sets name their members.
    ASSERT_NE(table(0), nullptr);
    ASSERT_NE(chair(0, 0), nullptr);
    ASSERT_NE(chair(1, 3), nullptr);
    EXPECT_EQ(item_set_array.get(table_sets[1])->member_count, 1 + kChairsPerTable);
}

// The floors section by hand: the count's block, the slot's flag, the kind
// byte, then the 114-byte record whose byte 7 is the grid's slot and whose
// width and height sit at 11 and 13, the cells right after it.
TEST_F(SaveInteriorTest, FloorRecordIsTheHundredFourteenByteOne) {
    const std::string b = save_all("FLOORS.BIN", {{save_floors, load_floors}});
    const auto word = [&](size_t at) { return get16(reinterpret_cast<const u8*>(b.data()) + at); };
    ASSERT_GE(floor_array.count(), 1);
    EXPECT_EQ(word(0), 2);
    const size_t kind = 4 + 3 + 2, record = kind + 1 + 2;
    EXPECT_EQ(u8(b[kind]), Floor::KIND_FLOOR);
    EXPECT_EQ(word(record - 2), Floor::kSavedRecordBytes);
    EXPECT_EQ(Floor::kSavedRecordBytes, 114);
    EXPECT_EQ(word(record), floor_array.get(1)->id);
    EXPECT_EQ(get32(reinterpret_cast<const u8*>(b.data()) + record + 7), 1u);
    EXPECT_EQ(word(record + 11), u16(floor_array.get(1)->width));
    EXPECT_EQ(word(record + 13), u16(floor_array.get(1)->height));
    for (size_t i = 102; i < 114; ++i) EXPECT_EQ(u8(b[record + i]), 0) << "run-time byte " << i;
    EXPECT_EQ(word(record + 114), u16(2 * floor_array.get(1)->width * floor_array.get(1)->height));
}

// A room's texture numbers beyond the tables loaded now become 1; 0 and
// below stay. An item number of 0, or past the item table, fails.
TEST_F(SaveInteriorTest, RoomTexturesAreMendedAndBadItemNumbersFail) {
    const std::string items = save_all("ITEMS.BIN", {{save_items, load_items}});
    // The count's block (6 bytes), the first slot's flag (3), the number's block.
    const size_t number = 6 + 3 + 2;
    ASSERT_GT(items.size(), 200u);
    ASSERT_EQ(u8(items[6 + 2]), SAVE_SLOT_USED);
    Room* dining = room_array.get(dining_id);
    ASSERT_NE(dining, nullptr);
    dining->floor_texture = 40;
    dining->wall_texture = 0;
    ASSERT_LT(floor_texture_res.count, 40);
    const std::string rooms = save_all("ROOMS.BIN", {{save_rooms, load_rooms}});
    ASSERT_TRUE(load_bytes(rooms, {{save_rooms, load_rooms}}));
    EXPECT_EQ(room_array.get(dining_id)->floor_texture, 1);
    EXPECT_EQ(room_array.get(dining_id)->wall_texture, 0);

    ASSERT_TRUE(load_bytes(items, {{save_items, load_items}})) << "undamaged";
    const struct {
        const char* what;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"an ItemInfo of 0", [&](std::string& s) { s[number] = s[number + 1] = 0; }},
        {"an ItemInfo past the table", [&](std::string& s) { s[number] = s[number + 1] = char(0x7F); }},
        {"an id that is not its slot", [&](std::string& s) { s[number + 2 + 2 + 32 + 2 + 4] = 9; }},
    };
    for (const auto& d : damages) {
        std::string bytes = items;
        d.apply(bytes);
        EXPECT_FALSE(load_bytes(bytes, {{save_items, load_items}})) << d.what;
    }
}

}  // namespace

namespace {

constexpr i32 kAfterItem = 0x600D;

// A class without fields of its own still ends its save with an empty block
// (its length 0), and its load reads that block: without it every record
// after it would be read out of step.
template <class T>
void expect_empty_part(const char* what) {
    TempDir dir;
    const std::string path = dir.path() + "/ITEM.BIN";
    T saved;
    saved.id = 7;
    {
        File file;
        ASSERT_TRUE(file.create(path.c_str(), true, true));
        ASSERT_EQ(saved.save(file), 1) << what;
        ASSERT_TRUE(file.write_long(kAfterItem));
        file.close();
    }
    const std::string bytes = TempDir::read(path);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(bytes.size() - 6, 2), std::string(2, '\0')) << what << " ends in an empty block";
    T loaded;
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false, true));
    EXPECT_EQ(loaded.load(file), 1) << what;
    EXPECT_EQ(loaded.id, 7) << what;
    EXPECT_EQ(file.read_long(), kAfterItem) << what << " reads its empty block";
}

TEST(SaveItemParts, ClassesWithoutFieldsEndInAnEmptyBlock) {
    expect_empty_part<ItemStair>("a stair");
    expect_empty_part<ItemRecept>("a reception desk");
    expect_empty_part<ItemFood>("a plate of food");
    expect_empty_part<ItemBeverage>("a drink");
}

}  // namespace

namespace {

// The item every class is saved with, and the 77 bytes of its base block
// laid out by hand from the saved layout: 0 set id, 4 id, 8 floor, 10 room,
// 12 class, 14 type, 16 ItemInfo number, 18 direction, 19 the cell
// rectangle, 27 a spare word, 29 the ground height, 33 the actor (written
// 0: the item below has one, whose handle a next run cannot use), 37
// the mark, 41 a spare value, 45 alpha, 46 the carrier, 50 the flags, 51 the
// user slots' pointer slot, 55 their count, 57 the animation name.
constexpr i16 kItemUsers[] = {4, 0, 9};
// (The last zero of the name is the literal's own.)
constexpr char kItemBaseBlock[] =
    "\x04\x03\x02\x01"                  // set id
    "\x07\x00\x00\x00"                  // id
    "\x02\x00\x03\x00"                  // floor, room
    "\x12\x00\x7B\x00\x29\x00"          // class 18, type 123, ItemInfo number 41
    "\x04"                              // direction
    "\x05\x00\x06\x00\x07\x00\x09\x00"  // cell rectangle
    "\xFE\xFF"                          // spare word -2
    "\x00\x00\xC0\x3F"                  // ground height 1.5
    "\x00\x00\x00\x00"                  // actor
    "\x44\x33\x22\x11"                  // mark
    "\xD4\xC3\xB2\xA1"                  // spare value
    "\xC8"                              // alpha 200
    "\x0C\x00\x00\x00"                  // carrier 12
    "\x04"                              // flags: held
    "\x01\x00\x00\x00"                  // user slots follow
    "\x03\x00"                          // three of them
    "SIT_A"                             // animation name, zero-filled to 20 bytes
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof kItemBaseBlock == 77);

void fill_item(Item& item) {
    item.set_id = 0x01020304;
    item.id = 7;
    item.floor = 2;
    item.room = 3;
    item.item_class = 18;
    item.type = 123;
    item.info = 41;
    item.direction = 4;
    item.x1 = 5;
    item.y1 = 6;
    item.x2 = 7;
    item.y2 = 9;
    item.reserved_word = -2;
    item.ground_height = 1.5f;
    item.actor = 0x2A;
    item.mark = 0x11223344;
    item.reserved_value = 0xA1B2C3D4u;
    item.alpha = 200;
    item.carrier_id = 12;
    item.flags = Item::FLAG_HELD;
    item.user_slot_count = i16(std::size(kItemUsers));
    item.user_slots = static_cast<i16*>(MEM_ALLOC_ZERO(i32(sizeof kItemUsers)));
    for (size_t i = 0; i < std::size(kItemUsers); ++i) item.user_slots[i] = kItemUsers[i];
    std::snprintf(item.anim_name, sizeof item.anim_name, "%s", "SIT_A");
}

// Saves a filled item of class T; its bytes, the Object block's first.
template <class T>
std::string saved_item_bytes(const TempDir& dir, T& item) {
    const std::string path = dir.path() + "/ITEM.BIN";
    File file;
    EXPECT_TRUE(file.create(path.c_str(), true, true));
    EXPECT_EQ(item.save(file), 1);
    file.close();
    return TempDir::read(path);
}

// Every class writes the same base block, the user slots behind it, then
// the first block of its own part; loading it and saving again gives the
// same bytes.
template <class T>
void expect_item_record(const char* what, i32 own_block) {
    SCOPED_TRACE(what);
    TempDir dir;
    T saved;
    fill_item(saved);
    const std::string b = saved_item_bytes(dir, saved);
    const auto* u = reinterpret_cast<const u8*>(b.data());
    constexpr size_t kObjectBlock = 2 + 32, kBase = kObjectBlock + 2, kSlots = kBase + 77 + 2;
    constexpr size_t kOwn = kSlots + 2 * std::size(kItemUsers);
    ASSERT_GE(b.size(), kOwn + (own_block < 0 ? 0 : 2));
    EXPECT_EQ(get16(u), 32);
    EXPECT_EQ(get16(u + kBase - 2), 77);
    const auto* expected = reinterpret_cast<const u8*>(kItemBaseBlock);
    EXPECT_TRUE(std::equal(expected, expected + 77, u + kBase))
        << "differs first at byte " << std::mismatch(expected, expected + 77, u + kBase).first - expected;
    EXPECT_EQ(get16(u + kSlots - 2), 2 * std::size(kItemUsers));
    for (size_t i = 0; i < std::size(kItemUsers); ++i) EXPECT_EQ(i16(get16(u + kSlots + 2 * i)), kItemUsers[i]);
    if (own_block < 0)
        EXPECT_EQ(b.size(), kOwn) << "nothing after the base";
    else
        EXPECT_EQ(get16(u + kOwn), own_block) << "the class's first block";

    T loaded;
    const std::string path = dir.path() + "/ITEM.BIN";
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false, true));
    ASSERT_EQ(loaded.load(file), 1);
    file.close();
    EXPECT_EQ(loaded.id, 7);
    EXPECT_EQ(loaded.user_slot_count, i16(std::size(kItemUsers)));
    const std::string again = saved_item_bytes(dir, loaded);
    EXPECT_TRUE(again == b) << "differs first at byte "
                            << std::mismatch(b.begin(), b.end(), again.begin()).first - b.begin();
}

TEST(SaveItemParts, EveryClassWritesTheHandLaidBaseBlock) {
    expect_item_record<Item>("a plain item", -1);
    expect_item_record<ItemChair>("a chair", 12);
    expect_item_record<ItemDiningChair>("a dining chair", 12);
    expect_item_record<ItemDiningTable>("a dining table", 16);
    expect_item_record<ItemStair>("a stair", 0);
    expect_item_record<ItemFoodLift>("a food lift", 2);
    expect_item_record<ItemRestroomDoor>("a restroom door", 2);
    expect_item_record<ItemLobbyDoor>("a lobby door", 5);
    expect_item_record<ItemRecept>("a reception desk", 0);
    expect_item_record<ItemSeatItem>("a seat item", 4);
    expect_item_record<ItemFood>("a plate of food", 4);
    expect_item_record<ItemLight>("a lamp", 16);
    expect_item_record<ItemIconArrow>("an icon arrow", 4);
    expect_item_record<ItemTV>("a screen", 33);
    expect_item_record<ItemWindowLight>("a window light", 30);
    expect_item_record<ItemStage>("a stage", 4);
    expect_item_record<ItemPerform>("a performance prop", 8);
}

// A class's own part after the base block and the user slots, as a list of
// blocks: each laid out by hand from the saved layout, or an array record
// whose entry count and width are checked (its entries follow as a block of
// their own when there are any).
struct PartBlock {
    std::string bytes;
    i32 list_count = -1;
    i32 list_width = 0;
};
PartBlock block(std::string bytes) { return {std::move(bytes)}; }
PartBlock list_record(i32 count, i32 width) { return {{}, count, width}; }

// The blocks of `b` from `at` to its end: each a 16-bit length and its bytes.
std::vector<std::string> blocks_from(const std::string& b, size_t at) {
    std::vector<std::string> out;
    while (at + 2 <= b.size()) {
        const size_t n = get16(reinterpret_cast<const u8*>(b.data()) + at);
        if (at + 2 + n > b.size()) break;
        out.push_back(b.substr(at + 2, n));
        at += 2 + n;
    }
    EXPECT_EQ(at, b.size()) << "the part ends in whole blocks";
    return out;
}

void expect_part(const std::vector<std::string>& got, const std::vector<PartBlock>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "block " << i);
        if (want[i].list_count < 0) {
            EXPECT_TRUE(got[i] == want[i].bytes)
                << "length " << got[i].size() << " for " << want[i].bytes.size() << ", differs first at byte "
                << std::mismatch(want[i].bytes.begin(), want[i].bytes.end(), got[i].begin(), got[i].end()).first -
                       want[i].bytes.begin();
            continue;
        }
        ASSERT_EQ(got[i].size(), size_t(DynArray::kRecordBytes));
        const auto* r = reinterpret_cast<const u8*>(got[i].data());
        EXPECT_EQ(i32(get32(r + 12)), want[i].list_count) << "entries";
        EXPECT_EQ(i32(get32(r + 16)), want[i].list_width) << "entry width";
    }
}

// A filled item of class T saves the base part and then exactly the blocks
// given; loaded and saved again it writes `reloaded` (the same blocks unless
// the load clears some of its fields).
template <class T>
void expect_class_part(const char* what, const std::function<void(T&)>& fill, const std::vector<PartBlock>& want,
                       const std::vector<PartBlock>* reloaded = nullptr) {
    SCOPED_TRACE(what);
    TempDir dir;
    T saved;
    fill_item(saved);
    fill(saved);
    const std::string b = saved_item_bytes(dir, saved);
    constexpr size_t kOwn = 2 + 32 + 2 + 77 + 2 + 2 * std::size(kItemUsers);
    ASSERT_GE(b.size(), kOwn);
    expect_part(blocks_from(b, kOwn), want);

    T loaded;
    File file;
    ASSERT_TRUE(file.open((dir.path() + "/ITEM.BIN").c_str(), false, true));
    ASSERT_EQ(loaded.load(file), 1);
    file.close();
    const std::string again = saved_item_bytes(dir, loaded);
    expect_part(blocks_from(again, kOwn), reloaded ? *reloaded : want);
    // A file that ends inside the part fails the load.
    TempDir cut_dir;
    const std::string cut = cut_dir.write("CUT.BIN", b.substr(0, b.size() - 1));
    T partial;
    ASSERT_TRUE(file.open(cut.c_str(), false, true));
    EXPECT_EQ(partial.load(file), 0) << "a file cut short";
    file.close();
}

// The chair's 12 bytes are its three seat offsets (forward, side, turn, as
// 32-bit floats); a dining chair adds 46 bytes (0 its table, 4 the customer,
// 6 the order taker, 8 the server, 10 the eight place-setting items, 42 the
// dish waiting, 44 the drink) and the list of its other table items.
void fill_chair(ItemChair& c) {
    c.seat_forward = 1.5f;
    c.seat_side = -2.0f;
    c.seat_turn = 90.0f;
}
const std::string kChairBlock(
    "\x00\x00\xC0\x3F"
    "\x00\x00\x00\xC0"
    "\x00\x00\xB4\x42",
    12);

TEST(SaveItemParts, ClassPartsAreTheHandLaidBlocks) {
    expect_class_part<ItemChair>("a chair", fill_chair, {block(kChairBlock)});
    expect_class_part<ItemDiningChair>(
        "a dining chair",
        [](ItemDiningChair& c) {
            fill_chair(c);
            c.table_id = 0x010203;
            c.customer = 3;
            c.order_taker = 4;
            c.server = -5;
            for (i32 i = 0; i < ItemDiningChair::kTableSlots; ++i) c.table_slots[i] = 21 + i;
            c.pending_info = 0x0129;
            c.beverage = 7;
            id_list_append(c.extra_items, 31);
            id_list_append(c.extra_items, 0x0120);
        },
        {block(kChairBlock),
         block(std::string("\x03\x02\x01\x00"
                           "\x03\x00\x04\x00\xFB\xFF"
                           "\x15\x00\x00\x00\x16\x00\x00\x00\x17\x00\x00\x00\x18\x00\x00\x00"
                           "\x19\x00\x00\x00\x1A\x00\x00\x00\x1B\x00\x00\x00\x1C\x00\x00\x00"
                           "\x29\x01\x07\x00",
                           46)),
         list_record(2, 4), block(std::string("\x1F\x00\x00\x00\x20\x01\x00\x00", 8))});
    expect_class_part<ItemDiningTable>(
        "a dining table", [](ItemDiningTable& t) { t.chairs[0] = 11, t.chairs[1] = 0x0C0B, t.chairs[3] = 14; },
        {block(std::string("\x0B\x00\x00\x00\x0B\x0C\x00\x00\x00\x00\x00\x00\x0E\x00\x00\x00", 16))});
    expect_class_part<ItemSeatItem>("a seat item", [](ItemSeatItem& s) { s.chair_id = 0x0105; },
                                    {block(std::string("\x05\x01\x00\x00", 4))});
    expect_class_part<ItemBeverage>("a drink", [](ItemBeverage& s) { s.chair_id = 2; },
                                    {block(std::string("\x02\x00\x00\x00", 4)), block("")});
    expect_class_part<ItemFoodLift>("a food lift", [](ItemFoodLift& l) { l.food_lift_id = 0x0103; },
                                    {block(std::string("\x03\x01", 2))});
    expect_class_part<ItemRestroomDoor>("a restroom door", [](ItemRestroomDoor& d) { d.occupants = 2; },
                                        {block(std::string("\x02\x00", 2))});
    // The lobby door's state, then its state time as its age on the tick
    // clock at the save (the load puts it that far behind its own clock),
    // then the walkers it lets through.
    const u32 saved_tick = sys.last_tick_time;
    sys.last_tick_time = 100000;
    expect_class_part<ItemLobbyDoor>("a lobby door",
                                     [](ItemLobbyDoor& d) {
                                         d.state = ItemLobbyDoor::OPEN;
                                         d.state_time = 100000 - 0x1234;
                                         id_list_append(d.walkers, 5);
                                         id_list_append(d.walkers, 6);
                                     },
                                     {block(std::string("\x02\x34\x12\x00\x00", 5)), list_record(2, 4),
                                      block(std::string("\x05\x00\x00\x00\x06\x00\x00\x00", 8))});
    sys.last_tick_time = saved_tick;

    // A lamp: radius and intensity, then the view's two lights (run-time
    // references, written 0).
    expect_class_part<ItemLight>("a lamp",
                                 [](ItemLight& l) {
                                     l.radius = 8.0f;
                                     l.intensity = 0.5f;
                                 },
                                 {block(std::string("\x00\x00\x00\x41\x00\x00\x00\x3F", 8) + std::string(8, '\0'))});
    expect_class_part<ItemIconArrow>("an icon arrow",
                                     [](ItemIconArrow& a) {
                                         const u8 colour[4] = {1, 2, 3, 4};
                                         a.set_colour(colour);
                                     },
                                     {block("\x01\x02\x03\x04")});
    // A screen: 0 its picture, 1 the state word, 5 its player and 9 the
    // 24-byte device registration (run-time, written 0). The load sets the
    // screen up again, which starts the state word anew.
    const std::vector<PartBlock> screen_again = {block(std::string("\x03", 1) + std::string(32, '\0'))};
    expect_class_part<ItemTV>(
        "a screen",
        [](ItemTV& t) {
            t.picture = 3;
            t.state = 0x01020304;
        },
        {block(std::string("\x03\x04\x03\x02\x01", 5) + std::string(28, '\0'))}, &screen_again);
    // A window light: 0 its effect's actor (cleared by the load), 4 a spare
    // byte, 5 the colour, 9 the four minute marks, 25 a spare byte, 26 the
    // minute of the last update.
    const std::string marks("\x00\x00\xB4\x43\x00\x00\x25\x44\x00\x00\x61\x44\x00\x00\x96\x44", 16);
    const std::string window_tail = std::string("\x00", 1) + std::string("\x00\x00\x7A\x44", 4);
    const std::vector<PartBlock> window_again = {
        block(std::string("\x00\x00\x00\x00\x00\x09\x08\x07\x06", 9) + marks + window_tail)};
    expect_class_part<ItemWindowLight>(
        "a window light",
        [](ItemWindowLight& w) {
            w.effect_actor = 0x0155;
            const u8 colour[4] = {9, 8, 7, 6};
            std::copy(colour, colour + 4, w.colour);
            w.last_update = 1000.0f;
        },
        {block(std::string("\x55\x01\x00\x00\x00\x09\x08\x07\x06", 9) + marks + window_tail)}, &window_again);
    // A stage: its performance group, then the props it placed (16-bit ids).
    expect_class_part<ItemStage>(
        "a stage",
        [](ItemStage& s) {
            s.group = 0x0203;
            id_list_append(s.props, 5);
            id_list_append(s.props, 0x0107);
        },
        {block(std::string("\x03\x02\x00\x00", 4)), list_record(2, 2), block(std::string("\x05\x00\x07\x01", 4))});
    expect_class_part<ItemPerform>("a performance prop",
                                   [](ItemPerform& p) {
                                       p.stage_id = 9;
                                       p.row = 0x0104;
                                   },
                                   {block(std::string("\x09\x00\x00\x00\x04\x01\x00\x00", 8))});
}

}  // namespace

namespace {

// A place's part behind its floor's: the 291-byte block laid out by hand
// (0 the scene's slot, 4 the script name zero-filled to 261 bytes, 265 and
// 269 the running script's slots, 273 the area lists' slot, 277 the
// contest's slot, 281 the place name, 283 the owner, 285 the parent, 287 the
// player's unit, 289 access, 290 the reset flag), then its lists, an area
// list per kind and the contest state.
class SavePlaceTest : public ::testing::Test {
protected:
    static constexpr i8 kAreaKinds = 2;
    static constexpr char kScript[] = "SCRIPT\\Kitchen.TXT";

    void SetUp() override {
        saved_max_area = Place::max_area;
        Place::max_area = kAreaKinds;
        ASSERT_TRUE(place.init(7, 12, 10));
        place.set_script_name(kScript);
        place.place_name = 0x0102;
        place.parent = 5;
        place.player_unit = 0x0104;
        place.access = 1;
        place.reset = 0;
        place.get_area(2)->add(Rect{1, 2, 3, 4});
    }
    void TearDown() override {
        place.deinit();
        Place::max_area = saved_max_area;
    }

    std::string saved(Floor& floor, bool whole = true) {
        const std::string path = dir.file("PLACE.BIN");
        File file;
        EXPECT_TRUE(file.create(path.c_str(), true, true));
        EXPECT_TRUE(whole ? floor.save(file) : floor.Floor::save(file));
        file.close();
        return TempDir::read(path);
    }
    bool loads(Place& into, const std::string& bytes) {
        File file;
        if (!file.open(dir.write("LOAD.BIN", bytes).c_str(), false, true)) return false;
        return into.load(file);
    }

    static std::string hand_laid_block() {
        std::string b(291, '\0');
        b[0] = 1;
        b.replace(4, sizeof kScript - 1, kScript);
        b[273] = 1;
        b[281] = 2, b[282] = 1;
        b[283] = 7;
        b[285] = 5;
        b[287] = 4, b[288] = 1;
        b[289] = 1;
        return b;
    }

    TempDir dir;
    Place place;
    i8 saved_max_area = 0;
};

TEST_F(SavePlaceTest, TheBlockIsTheHandLaidOneAndComesBackToBeRebuilt) {
    const std::string b = saved(place);
    const size_t block = saved(place, false).size() + 2;
    ASSERT_GT(b.size(), block + 291);
    EXPECT_EQ(get16(reinterpret_cast<const u8*>(b.data()) + block - 2), 291);
    const std::string expected = hand_laid_block();
    EXPECT_TRUE(b.compare(block, 291, expected) == 0)
        << "differs first at byte "
        << std::mismatch(expected.begin(), expected.end(), b.begin() + block).first - expected.begin();

    Place back;
    ASSERT_TRUE(loads(back, b));
    EXPECT_STREQ(back.script_name, kScript);
    EXPECT_EQ(back.place_name, 0x0102);
    EXPECT_EQ(back.owner, 7);
    EXPECT_EQ(back.parent, 5);
    EXPECT_EQ(back.player_unit, 0x0104);
    EXPECT_EQ(back.access, 1);
    EXPECT_EQ(back.reset, 1) << "a loaded place is rebuilt by its script";
    EXPECT_NE(back.scene, nullptr);
    ASSERT_NE(back.get_area(2), nullptr);
    EXPECT_EQ(back.get_area(2)->size(), 1);
    back.reset = 0;
    EXPECT_TRUE(saved(back) == b);
    back.deinit();

    // Without a scene or area lists their slots are 0 and none is made.
    place.deinit();
    ASSERT_TRUE(place.init_plain(12, 10, nullptr, 0, Floor::LAYOUT_FRAME, nullptr));
    place.kind = Floor::KIND_PLACE;
    const std::string bare = saved(place);
    EXPECT_EQ(get32(reinterpret_cast<const u8*>(bare.data()) + block), 0u);
    EXPECT_EQ(get32(reinterpret_cast<const u8*>(bare.data()) + block + 273), 0u);
    Place plain;
    ASSERT_TRUE(loads(plain, bare));
    EXPECT_EQ(plain.scene, nullptr);
    EXPECT_EQ(plain.get_area(1), nullptr);
    plain.deinit();
}

// A damaged floor part or area list fails the place; so does a file that
// ends inside its block.
TEST_F(SavePlaceTest, DamageInAnyOfItsPartsFailsThePlace) {
    const std::string b = saved(place);
    const size_t block = saved(place, false).size() + 2;
    // The second area kind's list: a count of 1, then one rectangle's block.
    const size_t areas = b.find(std::string("\x04\x00\x01\x00\x00\x00\x08\x00", 8), block + 291);
    ASSERT_NE(areas, std::string::npos);
    const struct {
        const char* what;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"a floor grid of width -1", [](std::string& s) { s[2 + 11] = s[2 + 12] = char(0xFF); }},
        {"a file that ends in the place's block", [&](std::string& s) { s.resize(block + 100); }},
        {"an area list of more rectangles than the file holds", [&](std::string& s) { s[areas + 2 + 3] = 0x70; }},
    };
    {
        Place back;
        ASSERT_TRUE(loads(back, b)) << "undamaged";
        back.deinit();
    }
    for (const auto& d : damages) {
        std::string bytes = b;
        d.apply(bytes);
        Place back;
        EXPECT_FALSE(loads(back, bytes)) << d.what;
        back.deinit();
    }
}

}  // namespace

namespace {

// A place building's part: the directional occupier's three blocks (the
// Object block, the occupier's 13 bytes, the 64-byte matrix), then the
// building's 15 bytes laid out by hand (0 its row of the place table, 2 its
// place's floor id, 4 its actor, written 0, 8 the game mode, 9 the phases'
// pointer slot, 13 their count) and the phases themselves.
class SavePlaceBuildingTest : public ::testing::Test {
protected:
    void SetUp() override {
        building.place_type = 0x0102;
        building.place = 5;
        building.actor = 77;
        building.mode = 3;
        building.light_material_count = 2;
        building.light_phases = static_cast<i16*>(MEM_ALLOC(2 * i32(sizeof(i16))));
        building.light_phases[0] = 4;
        building.light_phases[1] = 0x0109;
    }

    std::string saved(PlaceBuilding& b) {
        const std::string path = dir.file("BUILDING.BIN");
        File file;
        EXPECT_TRUE(file.create(path.c_str(), true, true));
        EXPECT_EQ(b.save(file), 1);
        file.close();
        return TempDir::read(path);
    }
    bool loads(PlaceBuilding& into, const std::string& bytes) {
        File file;
        if (!file.open(dir.write("LOAD.BIN", bytes).c_str(), false, true)) return false;
        return into.load(file) == 1;
    }

    static constexpr size_t kBlock = 2 + 32 + 2 + 13 + 2 + 64 + 2;
    TempDir dir;
    PlaceBuilding building;
};

TEST_F(SavePlaceBuildingTest, TheBlockIsTheHandLaidOneAndThePhasesFollowIt) {
    const std::string b = saved(building);
    const std::vector<std::string> blocks = blocks_from(b, 0);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].size(), 32u);
    EXPECT_EQ(blocks[1].size(), 13u);
    EXPECT_EQ(blocks[2].size(), 64u);
    const std::string block15(
        "\x02\x01\x05\x00"
        "\x00\x00\x00\x00"
        "\x03"
        "\x01\x00\x00\x00"
        "\x02\x00",
        15);
    EXPECT_TRUE(blocks[3] == block15);
    EXPECT_TRUE(blocks[4] == std::string("\x04\x00\x09\x01", 4));

    PlaceBuilding back;
    back.actor = 9;
    ASSERT_TRUE(loads(back, b));
    EXPECT_EQ(back.place_type, 0x0102);
    EXPECT_EQ(back.place, 5);
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.actor, 0) << "the view makes the exterior anew";
    ASSERT_EQ(back.light_material_count, 2);
    ASSERT_NE(back.light_phases, nullptr);
    EXPECT_EQ(back.light_phases[1], 0x0109);
    EXPECT_TRUE(saved(back) == b);

    // Without phases (no lit materials) the slot is 0 and nothing follows.
    PlaceBuilding dark;
    dark.light_material_count = PlaceBuilding::kNoLitMaterials;
    const std::string none = saved(dark);
    ASSERT_EQ(none.size(), kBlock + 15);
    EXPECT_EQ(get32(reinterpret_cast<const u8*>(none.data()) + kBlock + 9), 0u);
    PlaceBuilding dark_back;
    ASSERT_TRUE(loads(dark_back, none));
    EXPECT_EQ(dark_back.light_phases, nullptr);
    EXPECT_EQ(dark_back.light_material_count, PlaceBuilding::kNoLitMaterials);
}

// A file cut in the block or the phases, or a phase count that no model has,
// fails the building.
TEST_F(SavePlaceBuildingTest, DamageFailsTheBuilding) {
    const std::string b = saved(building);
    const struct {
        const char* what;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"a file that ends in the block", [](std::string& s) { s.resize(kBlock + 7); }},
        {"a file that ends in the phases", [](std::string& s) { s.resize(s.size() - 1); }},
        {"phases that follow a count of 0", [](std::string& s) { s[kBlock + 13] = 0; }},
        {"more phases than a model holds", [](std::string& s) { s[kBlock + 14] = 0x40; }},
    };
    for (const auto& d : damages) {
        std::string bytes = b;
        d.apply(bytes);
        PlaceBuilding back;
        EXPECT_FALSE(loads(back, bytes)) << d.what;
    }
}

}  // namespace
