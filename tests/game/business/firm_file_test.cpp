// Firm layout files: finding a file by name, the three header versions, a
// layout applied onto a restaurant's storeys (skipped storeys, the depth
// shift, food lifts, pieces off the grid), damaged files, and a restaurant
// saved into a layout and furnished again from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/business/firm_file.h"
#include "game/res/room_res.h"
#include "game/res/texture_res.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/firm_layout_writer.h"

namespace {

using datagen::FirmLayout;
using datagen::FirmLayoutPiece;
using datagen::FirmLayoutRoom;
using datagen::FirmLayoutStorey;

// What a firm's storey holds, to compare two firms.
struct RoomSeen {
    // No room id is kept, because rooms of two firms have different ids and could then never
    // compare equal.
    i16 type, x1, y1, x2, y2, floor_texture, wall_texture;
    bool operator==(const RoomSeen&) const = default;
};
struct PieceSeen {
    // The definition is a set's definition when sets_of fills it and an item's info when
    // loose_items_of does, so lists from the two must not be compared with each other.
    i32 definition, direction, x1, y1, x2, y2;
    bool operator==(const PieceSeen&) const = default;
};

}  // namespace

// Adds the room and texture tables and the layout list to the furnished restaurant. A test changes
// a FirmLayout, write_layout puts it on disk and returns its index, new_firm makes an empty
// restaurant and apply_layout_file furnishes it. The static readers then turn a storey into plain
// values that can be compared.
class FirmFileTest : public RestaurantFixture {
protected:
    static constexpr i16 kCounterType = 4;  // the open room type: no walls

    // Layouts refer to rooms and textures by name, so these tables must be filled before a test
    // looks a name up or applies a layout.
    void load_tables() override {
        RestaurantFixture::load_tables();
        room_res.init();
        floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\");
        wall_texture_res.init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\");
    }
    // The tables are released last, in the reverse of their setup order, so they are still there
    // while the base fixture cleans up.
    void TearDown() override {
        firm_file_array.deinit();
        RestaurantFixture::TearDown();
        wall_texture_res.deinit();
        floor_texture_res.deinit();
        room_res.deinit();
    }

    // A dining room with a table for four and a lamp on level 1, and a
    // kitchen with a food lift on level 2, for a building of the hall's
    // size; each test changes what it looks at.
    static FirmLayout two_storeys() {
        FirmLayout l;
        l.model = "Dining hall";
        l.size_a = 3;
        l.size_b = 3;
        l.storeys.resize(2);
        // A room carries its own level, here 1 and 2, whereas sets and items belong to a storey by
        // position: storeys[0] is level 1.
        l.rooms.push_back({"DINING", 1, 2, 3, 14, 12, {"F_OAK", 2, 2}, {"W_BRICK", 2, 2}, true});
        l.rooms.push_back({"KITCHEN", 2, 2, 3, 12, 12, {"F_TILE", 2, 2}, {"W_PLASTER", 2, 2}, true});
        for (FirmLayoutStorey& s : l.storeys) {
            s.floor = {"F_MARBLE", 4, 4};
            s.wall = {"W_PLASTER", 2, 2};
        }
        l.storeys[0].sets.push_back({"TABLE4", 0, 4, 5});
        l.storeys[0].items.push_back({"CeilingLamp", 0, 10, 6});
        // The ground level has a lift too, so a firm of one storey has something to leave out on
        // the level it does furnish.
        l.storeys[0].items.push_back({"FoodLift", 0, 10, 10});
        l.storeys[1].items.push_back({"FoodLift", 0, 4, 5});
        return l;
    }

    // FIRM\<name>.FRM with those bytes, the list scanned again; its index.
    i16 write_layout(const std::string& name, const std::string& bytes) {
        dir.write("FIRM/" + name + ".FRM", bytes);
        firm_file_array.load();
        // The result is 0 when the list holds no file of that name, which is why some tests assert
        // on the index first.
        return firm_file_array.find_file(name.c_str());
    }

    // A new unfurnished restaurant of the player on the hall's building.
    Firm* new_firm(i16 storeys = 1) {
        FirmSettings s;
        s.group_id = kPlayer;
        // Both counts get the same value, so no storey lies below the ground.
        s.storeys = s.storeys_above = storeys;
        s.firm_type = u8(firm_res.find_by_name("FRENCH"));
        s.name = "Layout Test";
        const datagen::FloorLayout hall = datagen::sample_floor_layout(kHallW, kHallH, true);
        // The building file holds the same plan twice, which covers the one or two storeys the
        // tests ask for.
        dir.write("FLX/Dining hall.FLR", datagen::floor_flr_file(kHallW, kHallH, {hall, hall}));
        // The position is fixed, so firms made in one test all stand on the same spot.
        const i32 id = occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, s);
        Occupier* o = occupier_array.get_occupier(id);
        return o ? o->as_firm() : nullptr;
    }

    static std::vector<RoomSeen> rooms_of(const Firm& f, i32 level) {
        std::vector<RoomSeen> seen;
        const Floor* floor = f.get_floor(level);
        // List positions start at 1, hence the loop up to and including the count. A level the
        // firm lacks ends the loop at once and gives an empty vector, and an id without a room is
        // passed over.
        for (i32 i = 1; floor && i <= floor->rooms.count; ++i)
            if (const Room* r = room_array.get(id_list_at(floor->rooms, i)))
                seen.push_back({r->room_type, r->x1, r->y1, r->x2, r->y2, r->floor_texture, r->wall_texture});
        return seen;
    }
    static std::vector<PieceSeen> sets_of(const Firm& f, i32 level) {
        std::vector<PieceSeen> seen;
        const Floor* floor = f.get_floor(level);
        for (i32 i = 1; floor && i <= floor->all_item_sets.count; ++i)
            if (const ItemSet* s = item_set_array.get(id_list_at(floor->all_item_sets, i)))
                seen.push_back({s->definition, s->direction, s->x1, s->y1, s->x2, s->y2});
        return seen;
    }
    // The items that are not members of a set, nor the building's own
    // fixtures (door, windows, stairs).
    static std::vector<PieceSeen> loose_items_of(const Firm& f, i32 level) {
        std::vector<PieceSeen> seen;
        const Floor* floor = f.get_floor(level);
        for (i32 i = 1; floor && i <= floor->all_items.count; ++i) {
            const Item* it = item_array.get(id_list_at(floor->all_items, i));
            // Tables and chairs of a set carry its set_id. Without this test they would show up
            // here as well as through sets_of.
            if (!it || it->set_id || !(it->type_flags() & ITEM_FLAG_PLACEABLE)) continue;
            seen.push_back({it->info, it->direction, it->x1, it->y1, it->x2, it->y2});
        }
        return seen;
    }
    static i32 count_class(const Firm& f, i32 level, i32 item_class) {
        const Floor* floor = f.get_floor(level);
        // A missing level counts as 0, the same as a storey without such items.
        return floor ? floor->count_items(item_class, 0) : 0;
    }
};

TEST_F(FirmFileTest, FindFileComparesBaseNamesWithoutCaseFromTheLast) {
    // Entries are added by name alone, with directory and extension. Neither takes part in the
    // comparison, so BISTRO.TXT finds the .FRM entry, but the whole base name must match and Bistr
    // finds nothing.
    const i16 bistro = firm_file_array.add(nullptr, "FIRM\\BISTRO.FRM");
    firm_file_array.add(nullptr, "FIRM\\Other.frm");
    const struct {
        const char* name;
        i16 want;
    } cases[] = {
        {"C:\\X\\FIRM\\Bistro.frm", bistro}, {"bistro", bistro}, {"BISTRO.TXT", bistro}, {"Bistr", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(firm_file_array.find_file(c.name), c.want) << c.name;
    // Now two entries share a base name apart from case. The search starts at the end, so it must
    // return this one and not the first.
    const i16 second = firm_file_array.add(nullptr, "FIRM\\Bistro.frm");
    EXPECT_EQ(firm_file_array.find_file("BISTRO"), second);
}

TEST_F(FirmFileTest, HeaderFieldsFollowTheVersion) {
    for (const i32 version : {1, 2, 3}) {
        FirmLayout l = two_storeys();
        l.version = version;
        l.main_floor = 2;
        l.model = "TOWNHOUSE";
        l.size_a = 2;
        l.size_b = 3;
        const std::string bytes = datagen::firm_layout_file(l);
        // Version 1 has no main floor: the model name follows the floor count.
        EXPECT_EQ(bytes.compare(version == 1 ? 10 : 12, 9, "TOWNHOUSE"), 0) << version;
        // Starting from zeros means that a field which a version lacks reads 0 below and not
        // leftover memory.
        FirmFile f{};
        const i32 used = f.read_header_image(reinterpret_cast<const u8*>(bytes.data()), i32(bytes.size()));
        // Version 2 puts two bytes of main floor before the name, and version 3 adds four more
        // bytes behind it: 43, 45 and 49. The returned length is where the body begins, so a wrong
        // value would misread everything after it.
        EXPECT_EQ(used, version == 1 ? 43 : version == 2 ? 45 : 49);
        EXPECT_EQ(f.version, version);
        EXPECT_EQ(f.has_body, 1);
        EXPECT_EQ(f.floor_count, 2);
        EXPECT_STREQ(f.model_name, "TOWNHOUSE");
        EXPECT_EQ(f.main_floor_index, version >= 2 ? 2 : 0);
        EXPECT_EQ(f.model_size_b, version == 3 ? 3 : 0);
    }
}

// Outside the fixture, whose restaurant would outlive the program's end.
TEST(FirmFileHeaderTest, AFileNotBeginningWithFirmEndsTheProgram) {
    TempDir dir;
    // The explicit length of 8 is needed because the text contains zero bytes; without it the
    // string would end after the \3.
    dir.write("FIRM/BAD.FRM", std::string("Frim\3\0\1\0", 8));
    // The list is loaded from a FIRM folder relative to the working directory, so the test has to
    // move there first.
    ScopedCwd cwd(dir.path());
    // The expected message is a regular expression, in which the dot after FIRM also matches the
    // backslash of the path.
    EXPECT_EXIT(firm_file_array.load(), testing::ExitedWithCode(254), "Invalid FirmFile: \"FIRM.BAD.FRM\"");
}

TEST_F(FirmFileTest, ALayoutFurnishesOnlyTheFirmsStoreysAndLiftsOnlyWithSeveral) {
    const i16 index = write_layout("TwoUp", datagen::firm_layout_file(two_storeys()));
    ASSERT_NE(index, 0);
    Firm* one = new_firm(1);
    ASSERT_NE(one, nullptr);
    ASSERT_TRUE(one->apply_layout_file(index));
    const std::vector<RoomSeen> rooms = rooms_of(*one, 1);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].type, room_res.find("DINING"));
    EXPECT_EQ(rooms[0].floor_texture, floor_texture_res.find("F_OAK"));
    EXPECT_EQ(rooms[0].wall_texture, wall_texture_res.find("W_BRICK"));
    // The storey's own texture is separate from the room's: marble outside the rooms, oak inside
    // the dining room.
    EXPECT_EQ(one->get_floor(1)->floor_texture, floor_texture_res.find("F_MARBLE"));
    EXPECT_EQ(sets_of(*one, 1).size(), 1u);
    EXPECT_EQ(count_class(*one, 1, ITEM_CLASS_LIGHT), 1);
    // One storey: the kitchen above and every food lift stay out.
    EXPECT_EQ(count_class(*one, 1, ITEM_CLASS_FOOD_LIFT), 0);
    EXPECT_EQ(one->room_count(), 1);

    // The same file is applied to a taller firm, so only the storey count can explain the kitchen
    // and the lifts appearing.
    Firm* two = new_firm(2);
    ASSERT_NE(two, nullptr);
    two->apply_layout_file(index);
    EXPECT_EQ(rooms_of(*two, 2).size(), 1u);
    EXPECT_GT(count_class(*two, 1, ITEM_CLASS_FOOD_LIFT), 0);
}

TEST_F(FirmFileTest, TexturesFallBackToTheFirstThatFitsTheRoom) {
    FirmLayout l = two_storeys();
    l.rooms.resize(1);
    // F_TILE is not offered for dining rooms; no texture is called NOPE.
    l.rooms[0].floor = {"F_TILE", 2, 2};
    l.rooms[0].wall = {"NOPE", 2, 2};
    l.rooms.push_back({"COUNTER", 1, 3, 14, 10, 20, {"F_MARBLE", 4, 4}, {}, false});
    Firm* f = new_firm(1);
    f->apply_layout_file(write_layout("Fallback", datagen::firm_layout_file(l)));
    const std::vector<RoomSeen> rooms = rooms_of(*f, 1);
    ASSERT_EQ(rooms.size(), 2u);
    const i32 dining = room_res.find("DINING");
    // The expected texture is asked of the table for the same room and firm type, so the test does
    // not depend on which texture comes first in the sample data.
    EXPECT_EQ(rooms[0].floor_texture, floor_texture_res.next_allowed(dining, f->firm_type, 1));
    EXPECT_EQ(rooms[0].wall_texture, wall_texture_res.next_allowed(dining, f->firm_type, 1));
    EXPECT_EQ(rooms[1].type, kCounterType);
    EXPECT_EQ(rooms[1].floor_texture, floor_texture_res.find("F_MARBLE"));
    // An open room has no walls, so 0 is expected here and not a fallback texture.
    EXPECT_EQ(rooms[1].wall_texture, 0);
}

TEST_F(FirmFileTest, ALayoutForAShallowerBuildingMovesDownEightCellsAStep) {
    FirmLayout l = two_storeys();
    l.size_b = 2;  // the hall's building is 3 deep
    l.rooms.resize(1);
    l.rooms[0].y1 = 1;
    l.rooms[0].y2 = 10;
    // The table set is removed and a single lamp put in, so one room and one item show the shift.
    l.storeys[0].sets.clear();
    l.storeys[0].items = {{"CeilingLamp", 0, 8, 4}};
    Firm* f = new_firm(1);
    f->apply_layout_file(write_layout("Shallow", datagen::firm_layout_file(l)));
    const std::vector<RoomSeen> rooms = rooms_of(*f, 1);
    ASSERT_EQ(rooms.size(), 1u);
    // One step of missing depth moves everything by (3 - 2) x 8 = 8 cells: the room from 1..10 to
    // 9..18, and the lamp from 4 to 12.
    EXPECT_EQ(rooms[0].y1, 9);
    EXPECT_EQ(rooms[0].y2, 18);
    const std::vector<PieceSeen> items = loose_items_of(*f, 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].y1, 12);
    // A deeper building's layout is not moved up.
    l.size_b = 4;
    Firm* g = new_firm(1);
    g->apply_layout_file(write_layout("Deep", datagen::firm_layout_file(l)));
    // Shifting by the plain difference would give 1 - 8 = -7; the row must stay at 1. Using at()
    // makes a missing room fail with an exception instead of reading past the end.
    EXPECT_EQ(rooms_of(*g, 1).at(0).y1, 1);
}

TEST_F(FirmFileTest, PiecesOffTheGridOrBelowTheGroundAreSkippedNamingTheFile) {
    FirmLayout l = two_storeys();
    // The first room fits and must survive. Each of the others breaks one rule: level 0 is below
    // the ground, row 40 is past the grid, and column -3 is before it.
    l.rooms = {
        {"DINING", 1, 2, 3, 14, 12, {"F_OAK", 2, 2}, {"W_BRICK", 2, 2}, true},
        {"KITCHEN", 0, 2, 14, 12, 20, {"F_TILE", 2, 2}, {"W_PLASTER", 2, 2}, true},
        {"KITCHEN", 1, 2, 14, 12, 40, {"F_TILE", 2, 2}, {"W_PLASTER", 2, 2}, true},
        {"KITCHEN", 1, -3, 14, 12, 20, {"F_TILE", 2, 2}, {"W_PLASTER", 2, 2}, true},
    };
    // Each good piece is paired with a bad one, the set at column 18 and the lamp at row 300, so
    // the counts of 1 show that a bad piece does not stop the good ones.
    l.storeys[0].sets = {{"TABLE4", 0, 4, 5}, {"TABLE4", 0, 18, 5}};
    l.storeys[0].items = {{"CeilingLamp", 0, 10, 6}, {"CeilingLamp", 0, 10, 300}};
    Firm* f = new_firm(1);
    // Capture has to begin before the layout is applied and end before the checks, or the message
    // naming the file would be missed.
    testing::internal::CaptureStderr();
    f->apply_layout_file(write_layout("OffGrid", datagen::firm_layout_file(l)));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rooms_of(*f, 1).size(), 1u);
    EXPECT_EQ(sets_of(*f, 1).size(), 1u);
    EXPECT_EQ(count_class(*f, 1, ITEM_CLASS_LIGHT), 1);
    EXPECT_NE(said.find("FIRM\\OffGrid.FRM"), std::string::npos) << said;
}

TEST_F(FirmFileTest, ADamagedBodyAppliesWhatComesBeforeTheDamage) {
    FirmLayout l = two_storeys();
    // One storey and one room keep the offset of the set count fixed.
    l.storeys.resize(1);
    l.rooms.resize(1);
    const std::string whole = datagen::firm_layout_file(l);
    // The set count of level 1 lies after the header (49), the room count
    // (2), one room (9 + 2 + 8 + 2 x 37) and the storey's textures (74).
    const size_t set_count_at = 49 + 2 + 93 + 74;
    std::string huge = whole;
    // Read low byte first this is 2147483647, the largest i32. It is positive, so a reader that
    // only refused negative counts would go on past the end of the file.
    huge.replace(set_count_at, 4, std::string("\xff\xff\xff\x7f", 4));
    // Each cut leaves just what was complete before it. CutInRoom ends 40 bytes into the 93 of the
    // room, so nothing is furnished; CutInSets has only 20 bytes after the set count, so the room
    // stands without its table; CutInItems loses the last 3 bytes, after the set was read.
    // HeaderOnly stops inside the 49-byte header.
    const struct {
        const char* name;
        std::string bytes;
        size_t rooms;
        size_t sets;
    } cases[] = {
        {"Whole", whole, 1, 1},
        {"CutInRoom", whole.substr(0, 49 + 2 + 40), 0, 0},
        {"CutInSets", whole.substr(0, set_count_at + 4 + 20), 1, 0},
        {"CutInItems", whole.substr(0, whole.size() - 3), 1, 1},
        {"HugeSetCount", huge, 1, 0},
        {"HeaderOnly", whole.substr(0, 20), 0, 0},
    };
    for (const auto& c : cases) {
        Firm* f = new_firm(1);
        testing::internal::CaptureStderr();
        f->apply_layout_file(write_layout(c.name, c.bytes));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rooms_of(*f, 1).size(), c.rooms) << c.name;
        EXPECT_EQ(sets_of(*f, 1).size(), c.sets) << c.name;
        // Only the undamaged file may go without a message. HugeSetCount has the same length as
        // the whole file, so the contents must be compared as well.
        if (c.bytes.size() != whole.size() || c.bytes != whole) {
            EXPECT_NE(said.find(std::string("FIRM\\") + c.name + ".FRM"), std::string::npos) << c.name << said;
        }
        // The firm is removed so that the next case does not build on the same spot beside it.
        occupier_array.remove(f->id);
    }
}

TEST_F(FirmFileTest, ASavedRestaurantFurnishesAnotherAlike) {
    // The fixture's restaurant, with a lamp and a table set on the floor
    // outside the rooms besides its two rooms and their tables.
    Floor* f = floor();
    ASSERT_NE(f, nullptr);
    // The lamp and the set stand outside the rooms, so saving must also cover pieces that no room
    // holds.
    f->add_item(item_res.find_info_by_name("CeilingLamp"), 2, 14, 16, false, true);
    f->add_item_set(item_set_res.find_set("TABLE2"), 2, 16, 15, false, true);
    for (i32 i = 1; i <= f->rooms.count; ++i) {
        Room* r = room_array.get(id_list_at(f->rooms, i));
        // Every room gets textures known to be in the tables, since a layout stores them by name
        // and must find them again.
        r->floor_texture = i16(floor_texture_res.find("F_MARBLE"));
        r->wall_texture = i16(wall_texture_res.find("W_PLASTER"));
    }
    FirmFile* saved = firm_file_array.get(firm_file_array.add(nullptr, "FIRM\\SAVED.FRM"));
    ASSERT_TRUE(saved->save_from_firm(*firm));
    // Loading again makes the copy come from the written file and not from the entry in memory,
    // and the index is looked up afresh for the same reason.
    firm_file_array.load();
    const i16 index = firm_file_array.find_file("SAVED");
    ASSERT_NE(index, 0);
    Firm* copy = new_firm(1);
    copy->apply_layout_file(index);

    std::vector<RoomSeen> want = rooms_of(*firm, 1), got = rooms_of(*copy, 1);
    std::reverse(got.begin(), got.end());  // rooms are written from the last
    EXPECT_EQ(got, want);
    std::vector<PieceSeen> want_sets = sets_of(*firm, 1), got_sets = sets_of(*copy, 1);
    // Sets may come back in another order, so both lists are sorted by column and then row: cell
    // 16, 15 gives 1615. The key keeps that order while rows stay below 100.
    std::sort(want_sets.begin(), want_sets.end(),
              [](auto& a, auto& b) { return a.x1 * 100 + a.y1 < b.x1 * 100 + b.y1; });
    std::sort(got_sets.begin(), got_sets.end(), [](auto& a, auto& b) { return a.x1 * 100 + a.y1 < b.x1 * 100 + b.y1; });
    EXPECT_EQ(got_sets, want_sets);
    // Two sets stand in the rooms and one outside. The count matters because two empty lists would
    // also compare equal.
    EXPECT_EQ(want_sets.size(), 3u);
    std::vector<PieceSeen> want_items = loose_items_of(*firm, 1), got_items = loose_items_of(*copy, 1);
    EXPECT_EQ(got_items, want_items);
    // Only the added lamp is loose; the chairs and tables belong to their sets. With a single item
    // no sorting is needed.
    EXPECT_EQ(want_items.size(), 1u);
}
