// The interior sections of a saved game on the furnished restaurant: the
// items (each made anew from its `ItemInfo` number), the floor with its
// cells and lists, the rooms and the table sets are saved, loaded and saved
// again to the same bytes; the floor's record is the 114-byte one, room
// textures the tables no longer have become 1, and an item number outside
// the item table fails the load. Stairs, reception desks, plates and drinks
// end their records in an empty block, and every item class writes the
// same 77-byte base block, checked against one laid out by hand. A place's
// 291-byte block is checked the same way; damage to its floor part, its
// block or its area lists fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/item_doors.h"
#include "game/interior/place.h"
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
// rectangle, 27 a spare word, 29 the ground height, 33 the actor (none), 37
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
