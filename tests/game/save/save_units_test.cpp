// The units and staff records sections of a saved game on the furnished
// restaurant of the customer tests: customers mid-visit with staff of every
// class come back and save to the same bytes; each class's part ends as its
// layout says; damaged unit records (a type without a class, an id not its
// slot, a floor that does not exist, a work list fuller than its room, a cut
// file) fail the load; staff table records keep the table's fields but
// their employer, candidates come back whole, and counts and flags that do
// not match the table (or a player company's candidate flags) fail; the
// visitors of a group share one group record again after loading; a
// guest's script that ran before the save does not run its opening again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "game/business/group.h"
#include "game/res/id_list.h"
#include "game/res/model_res.h"
#include "game/save/save_sections.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/res/script_res.h"
#include "game/state/event_registry.h"
#include "platform/clock.h"
#include "tests/game/units/customer_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

// Offsets in a units section that holds one unit in slot 1: the type's
// value, then the unit's 1,027-byte block after its object block.
constexpr size_t kTypeAt = 4 + 3 + 2;
constexpr size_t kUnitAt = kTypeAt + 2 + 2 + 32 + 2;
constexpr size_t kStaffBlockBytes = 2 + 39;
// The bytes after the last unit's record: an empty free list.
constexpr size_t kFreeListBytes = 4;

class SaveUnitsTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        load_staff_tuning();
        // The records the tests append stand in for a loaded table and go
        // with it.
        staff_res.loaded = 1;
    }
    void TearDown() override {
        staff_res.free();
        CustomerFixture::TearDown();
    }

    template <class T>
    T* hire(i16 type, i16 x, i16 y) {
        const i16 id = unit_array.add_unit(type);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(type, i16(floor()->id), x, y, look, 0, 0, 0);
        floor()->attach_unit(id, false);
        firm->add_unit_id(id, true);
        unit->update_room();
        return static_cast<T*>(unit);
    }

    // Two event scripts in the story archive: one that gives once in its
    // opening INIT and then ticks on every step, and another that greets.
    void open_gift_scripts() {
        for (const char* archive : ScriptRes::kFileNames)
            dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
        dir.write(
            "RESOURCE/SSCRIPT.RES",
            datagen::script_archive_image({{"GIFT.TXT", "\"gift\" { INIT { FUNC(\"give\", 1) } FUNC(\"tick\", 2) }"},
                                           {"OTHER.TXT", "\"other\" { INIT { FUNC(\"greet\", 3) } }"}}));
        script_res.open();
        event_registry.init();
    }

    std::string save(bool (*step)(File&), const char* name = "SAVE.BIN") {
        const std::string path = dir.path() + "/" + name;
        File file;
        EXPECT_TRUE(file.create(path.c_str(), true, true));
        EXPECT_TRUE(step(file));
        file.close();
        return TempDir::read(path);
    }

    bool load(bool (*step)(File&), const std::string& bytes) {
        dir.write("LOAD.BIN", bytes);
        File file;
        if (!file.open((dir.path() + "/LOAD.BIN").c_str(), false, true)) return false;
        const bool ok = step(file);
        file.close();
        return ok;
    }

    // A single unit of the type alone in the array, saved; its section.
    std::string lone_unit(i16 type) {
        unit_array.clear();
        Unit* unit = hire<Unit>(type, 15, 5);
        EXPECT_EQ(unit_array.units.free_count(), 0) << "the section ends in an empty free list";
        if (UnitServer* server = unit->as_server()) {
            server->set_capacity(3);
            server->add_delivery(1, 10.0f);
            server->add_delivery(2, 11.0f);
        }
        return save(save_units);
    }
};

TEST_F(SaveUnitsTest, StaffedRestaurantWithGuestsComesBackAndSavesTheSame) {
    misc.set_random_seed(3);
    hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5)->assigned_floor = 1;
    hire<UnitServer>(UNIT_SERVER, 15, 6);
    hire<UnitRecept>(UNIT_RECEPT, 14, 5);
    hire<UnitPorter>(UNIT_PORTER, 14, 6);
    UnitChef* chef = hire<UnitChef>(UNIT_CHEF, 13, 5);
    chef->add_recipe(3, 40.0f);
    chef->add_recipe(1, 25.5f);
    chef->add_title("Best soup of the harbour");
    chef->add_title("Golden ladle");
    hire<UnitPerform>(UNIT_PERFORM, 13, 6)->member_record = 4;
    UnitPlayer* player = hire<UnitPlayer>(UNIT_PLAYER, 12, 5);
    player->set_display_name("Mara");
    player->team = 2;
    add_party(3);
    add_party(1);
    for (i32 i = 0; i < 12; ++i) tick(false, true);
    ASSERT_GE(customers_inside(), 3) << "the guests are still inside when the game is saved";
    staff_res.append();
    staff_res.table_count = 1;
    staff_res.append();
    staff_res.get(1)->employer = i16(chef->id);
    std::snprintf(staff_res.get(2)->full_name, StaffInfo::kNameLen, "Ida Vell");
    staff_res.get(2)->salary = 1200;

    const i32 units = unit_array.live_count();
    const i32 chef_id = chef->id, player_id = player->id;
    const std::string units_first = save(save_units, "U1.BIN"), staff_first = save(save_staff_records, "S1.BIN");
    std::vector<std::pair<float, float>> places;
    for (i32 id = 1; id <= unit_array.size(); ++id)
        if (Unit* u = unit_array.get(id)) places.push_back({u->pos_x, u->task.state});

    ASSERT_TRUE(load(load_units, units_first));
    ASSERT_TRUE(load(load_staff_records, staff_first));
    EXPECT_EQ(unit_array.live_count(), units);
    std::vector<std::pair<float, float>> loaded;
    for (i32 id = 1; id <= unit_array.size(); ++id)
        if (Unit* u = unit_array.get(id)) loaded.push_back({u->pos_x, u->task.state});
    EXPECT_EQ(loaded, places);
    UnitChef* back = unit_array.get(chef_id)->as_chef();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->recipe_count(), 2);
    ASSERT_GT(back->find_recipe(3), 0);
    EXPECT_FLOAT_EQ(back->get_recipe(back->find_recipe(3))->skill, 40.0f);
    EXPECT_STREQ(back->get_title(1), "Golden ladle");
    EXPECT_STREQ(back->get_title(2), "Best soup of the harbour");
    EXPECT_STREQ(unit_array.get(player_id)->as_player()->display_name, "Mara");
    EXPECT_EQ(i32(staff_res.get(1)->employer), i32(back->id));
    EXPECT_STREQ(staff_res.get(2)->full_name, "Ida Vell");

    EXPECT_TRUE(save(save_units, "U2.BIN") == units_first);
    EXPECT_TRUE(save(save_staff_records, "S2.BIN") == staff_first);
    // The loaded restaurant goes on working.
    for (i32 i = 0; i < 20; ++i) tick(false, true);
}

// The firm's staff list is not saved: after its unit list is loaded, the
// ratings read the staff that list names, in its order, whatever the firm
// held before; and after the units are loaded again, a staff member at an
// id the list holds is found too.
TEST_F(SaveUnitsTest, TheStaffListFollowsALoadedUnitList) {
    hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5)->skill = 37.3f;
    add_party(2);
    UnitServer* server = hire<UnitServer>(UNIT_SERVER, 15, 6);
    server->skill = 71.9f;
    add_party(1);
    hire<UnitServer>(UNIT_SERVER, 14, 5)->skill = 12.6f;
    hire<UnitRecept>(UNIT_RECEPT, 14, 6)->skill = 55.5f;
    const std::vector<i32> staff = staff_by_scan(*firm);
    ASSERT_EQ(staff.size(), 4u);
    ASSERT_EQ(staff_by_list(*firm), staff);
    firm->update_staff_rating();
    const float rating = firm->service_rating;

    const std::string path = dir.path() + "/FIRM.BIN";
    {
        File file;
        ASSERT_TRUE(file.create(path.c_str(), true, true));
        ASSERT_EQ(firm->save(file), 1);
    }
    const std::string units_saved = save(save_units, "UNITS.BIN");
    // The server leaves the firm but stays a unit; the firm then loads the
    // list that still names it.
    firm->remove_unit_id(i16(server->id), true);
    firm->update_staff_rating();
    ASSERT_NE(firm->service_rating, rating);
    {
        File file;
        ASSERT_TRUE(file.open(path.c_str(), false, true));
        ASSERT_EQ(firm->load(file), 1);
    }
    EXPECT_EQ(staff_by_list(*firm), staff);
    firm->update_staff_rating();
    EXPECT_EQ(firm->service_rating, rating) << "the same sums in the same order";

    // The server leaves for good; its id stays on the list as a guest's
    // would, and the units saved before come back with it a server again.
    const i16 server_id = i16(server->id);
    floor()->remove_unit(id_list_find(floor()->units, server_id));
    firm->add_unit_id(server_id, false);
    const std::vector<i32> without = staff_by_list(*firm);
    EXPECT_EQ(std::count(without.begin(), without.end(), i32(server_id)), 0);
    ASSERT_TRUE(load(load_units, units_saved));
    ASSERT_NE(unit_array.get(server_id), nullptr);
    EXPECT_EQ(staff_by_list(*firm), staff_by_scan(*firm));
    const std::vector<i32> with = staff_by_list(*firm);
    EXPECT_EQ(std::count(with.begin(), with.end(), i32(server_id)), 1);
}

// What each class writes after the staff part, before the free list.
// A chef that comes back from a saved game has the room a hired one has
// for every company recipe it may learn while cooking.
TEST_F(SaveUnitsTest, ALoadedChefLearnsWithoutAllocating) {
    unit_array.clear();
    const i32 chef_id = hire<UnitChef>(UNIT_CHEF, 13, 5)->id;
    ASSERT_TRUE(load(load_units, save(save_units)));
    UnitChef* chef = unit_array.get(chef_id)->as_chef();
    ASSERT_NE(chef, nullptr);
    i32 learned = 0;
    HeapAllocations heap;
    for (i32 id = 1; id <= recipe_array.size(); ++id) {
        const Recipe* r = recipe_array.get(id);
        if (r && !chef->find_recipe(r->definition) && chef->add_recipe(r->definition, 10.0f)) ++learned;
    }
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_GT(learned, 0);
}

TEST_F(SaveUnitsTest, EachClassEndsItsRecordAsItsLayoutSays) {
    const size_t tail = kFreeListBytes;
    struct Row {
        i16 type;
        std::vector<u8> end;
    };
    const std::vector<Row> rows = {
        {UNIT_RECEPT, {0x00, 0x00}},
        {UNIT_CAPTAIN, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {UNIT_PORTER,
         [] {
             std::vector<u8> v = {27, 0};
             v.resize(2 + 27, 0);
             return v;
         }()},
    };
    for (const Row& row : rows) {
        const std::string bytes = lone_unit(row.type);
        ASSERT_GT(bytes.size(), tail + row.end.size() + kStaffBlockBytes);
        const std::string end = bytes.substr(bytes.size() - tail - row.end.size(), row.end.size());
        EXPECT_EQ(std::vector<u8>(end.begin(), end.end()), row.end) << "type " << row.type;
        const std::string staff = bytes.substr(bytes.size() - tail - row.end.size() - kStaffBlockBytes, 2);
        EXPECT_EQ(u8(staff[0]), 39) << "the staff part is one 39-byte block, type " << row.type;
        ASSERT_TRUE(load(load_units, bytes)) << "type " << row.type;
    }

    // A captain whose presence word is 0 has no block behind it.
    std::string captain = lone_unit(UNIT_CAPTAIN);
    captain.erase(captain.size() - tail - 4, 4);
    captain[captain.size() - tail - 2] = 0;
    EXPECT_TRUE(load(load_units, captain));
}

// A porter's own fields and the dishes it carries to a lift come back.
TEST_F(SaveUnitsTest, APortersWorkListAndFieldsComeBack) {
    unit_array.clear();
    UnitPorter* porter = hire<UnitPorter>(UNIT_PORTER, 14, 6);
    porter->set_capacity(3);
    porter->add_delivery(4, 12.5f);
    porter->add_delivery(7, 13.0f);
    porter->dishes_in_hand = 2;
    porter->washing_item = 31;
    porter->assignment = UnitPorter::LIFT_ONLY;
    porter->assignment_time = 123456;
    const i32 id = porter->id;
    const std::string first = save(save_units);
    ASSERT_TRUE(load(load_units, first));
    UnitPorter* back = unit_array.get(id)->as_porter();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->delivery_count, 2);
    EXPECT_EQ(back->capacity, 3);
    EXPECT_EQ(back->deliveries[1].food_order, 7);
    EXPECT_EQ(back->dishes_in_hand, 2);
    EXPECT_EQ(back->washing_item, 31);
    EXPECT_EQ(back->assignment, UnitPorter::LIFT_ONLY);
    EXPECT_EQ(back->assignment_time, 123456);
    EXPECT_TRUE(save(save_units, "U2.BIN") == first);
    // More entries than room fails the load.
    std::string damaged = first;
    // The porter's block and the list's, each behind its 2-byte length.
    const size_t head = first.size() - kFreeListBytes - (2 + 2 * 10) - 27;
    ASSERT_EQ(u8(first[head - 2]), 27);
    ASSERT_EQ(u8(first[head + 4]), 2);
    damaged[head + 4] = 5;  // count 5 against room for 3
    EXPECT_FALSE(load(load_units, damaged));
}

// A unit's times are on the game-time clock, which a loaded game sets from
// its saved speed state before the people come back: they travel as their
// ages, so an action under way ends after the rest of its clip, and the ages
// are the 4 bytes that the program-clock times of earlier saves were.
TEST_F(SaveUnitsTest, GameTimesComeBackAsTheirAgesOnTheLoadedGamesClock) {
    unit_array.clear();
    sys.game_time_ms = 50000000;
    UnitPorter* porter = hire<UnitPorter>(UNIT_PORTER, 14, 6);
    const u32 then = Unit::action_clock();
    porter->action_start = then - 400;
    porter->idle_stamp = then - 700;
    porter->task.start_time = then - 900;
    porter->last_task.start_time = 0;          // never: stays 0
    porter->saved_tasks[0].start_time = then;  // this very millisecond: not "never"
    porter->used_items[0] = UsedItem{31, 2, then - 300};
    porter->assignment_time = i32(then - 1000);
    const i32 id = porter->id;
    const std::string first = save(save_units);
    const u8* block = reinterpret_cast<const u8*>(first.data()) + kUnitAt;
    EXPECT_EQ(get32(block + 879), 401u) << "the action's age, one up so that 0 stays \"never\"";

    // The loaded game's clock stands elsewhere, and the program's too.
    sys.game_time_ms = 8000;
    plat::set_virtual_time(123456);
    ASSERT_TRUE(load(load_units, first));
    UnitPorter* back = unit_array.get(id)->as_porter();
    ASSERT_NE(back, nullptr);
    const u32 now = Unit::action_clock();
    EXPECT_EQ(now - back->action_start, 400u);
    EXPECT_EQ(now - back->idle_stamp, 700u);
    EXPECT_EQ(now - back->task.start_time, 900u);
    EXPECT_EQ(u32{back->last_task.start_time}, 0u);
    EXPECT_EQ(u32{back->saved_tasks[0].start_time}, now);
    EXPECT_EQ(now - back->used_items[0].start, 300u);
    EXPECT_EQ(u32{back->used_items[1].start}, 0u);
    EXPECT_EQ(now - u32(back->assignment_time), 1000u);
    // Saved again at once, the ages are the same bytes.
    EXPECT_TRUE(save(save_units, "U2.BIN") == first);

    // The action has the rest of its clip to run, in game time only.
    const u32 rest = back->action_length_ms() - 400;
    plat::advance_virtual_clock(rest * 10);
    EXPECT_FALSE(back->animation_done()) << "the program's clock alone ends no action";
    sys.game_time_ms += rest - 1;
    EXPECT_FALSE(back->animation_done());
    sys.game_time_ms += 1;
    EXPECT_TRUE(back->animation_done());
}

TEST_F(SaveUnitsTest, UnitBlockHoldsItsFieldsWhereTheLayoutPutsThem) {
    unit_array.clear();
    Unit* unit = hire<Unit>(UNIT_CAPTAIN, 15, 5);
    unit->look.model_class = 7;
    unit->look.head_model = 0;
    unit->pos_z = 2.5f;
    unit->partner = 9;
    const std::string bytes = save(save_units);
    const u8* b = reinterpret_cast<const u8*>(bytes.data());
    EXPECT_EQ(get16(b + kTypeAt), UNIT_CAPTAIN);
    EXPECT_EQ(get16(b + kUnitAt - 2), 1027) << "the unit's block length";
    const u8* u = b + kUnitAt;
    EXPECT_EQ(get16(u + 0), unit->id);
    EXPECT_EQ(get16(u + 2), UNIT_CAPTAIN);
    EXPECT_EQ(get16(u + 6), floor()->id);
    EXPECT_EQ(u[10], Unit::kInitialised);
    EXPECT_EQ(get16(u + 13), 7) << "the model class";
    EXPECT_EQ(get_f32(u + 511), 2.5f);
    EXPECT_EQ(get16(u + 487), 9);
    EXPECT_EQ(get32(u + 35), 0u) << "the actor is the view's";
    EXPECT_EQ(get32(u + 996), 1u) << "the path's slot";
    EXPECT_EQ(get16(u + 1000), Unit::kPathCapacity);
    EXPECT_EQ(get16(u + 1027), Unit::kPathCapacity * 4) << "the path follows the block";
}

// The unit's walking path and its clip counters follow its block, each one
// block, laid out here by hand: the path's room whole, its waypoints first
// and zeros behind them, then per counter its block and the repeats left.
TEST_F(SaveUnitsTest, APathAndClipCountersAreTheHandLaidLists) {
    unit_array.clear();
    Unit* unit = hire<Unit>(UNIT_RECEPT, 15, 5);
    ASSERT_EQ(unit->path_capacity, Unit::kPathCapacity);
    unit->path[0] = Waypoint{15, 6};
    unit->path[1] = Waypoint{16, 7};
    unit->path[2] = Waypoint{300, 0xFFFE};
    unit->path[3] = Waypoint{9, 9};  // room behind the path, not written
    unit->path_length = 3;
    unit->path_step = 1;
    unit->free_clip_counters();
    unit->clip_counters = static_cast<ClipCounter*>(MEM_ALLOC(2 * sizeof(ClipCounter)));
    unit->clip_counters[0] = ClipCounter{41, 3};
    unit->clip_counters[1] = ClipCounter{-2, 0x1234};
    unit->clip_counter_count = 2;
    const std::string bytes = save(save_units);

    std::vector<u8> want(2 + 4 * Unit::kPathCapacity + 2 + 8, 0);
    put16(want.data(), u16(4 * Unit::kPathCapacity));
    const u16 waypoints[] = {15, 6, 16, 7, 300, 0xFFFE};
    for (size_t i = 0; i < 6; ++i) put16(want.data() + 2 + 2 * i, waypoints[i]);
    u8* clips = want.data() + 2 + 4 * Unit::kPathCapacity;
    put16(clips, 8);
    const u16 counters[] = {41, 3, 0xFFFE, 0x1234};
    for (size_t i = 0; i < 4; ++i) put16(clips + 2 + 2 * i, counters[i]);
    const size_t at = kUnitAt + 1027;
    ASSERT_GE(bytes.size(), at + want.size());
    EXPECT_EQ(std::vector<u8>(bytes.begin() + i64(at), bytes.begin() + i64(at + want.size())), want);

    const i32 id = unit->id;
    ASSERT_TRUE(load(load_units, bytes));
    const Unit* back = unit_array.get(id);
    ASSERT_EQ(back->clip_counter_count, 2);
    EXPECT_EQ(back->clip_counters[1].block, -2);
    EXPECT_EQ(back->path[2].y, 0xFFFE);
    EXPECT_EQ(back->path[3].x, 0);
    EXPECT_TRUE(save(save_units, "U2.BIN") == bytes);
}

TEST_F(SaveUnitsTest, DamagedUnitRecordsFailTheLoad) {
    const size_t tail = kFreeListBytes;
    struct Row {
        const char* what;
        i16 type;
        void (*damage)(std::string& bytes, size_t tail);
    };
    const Row rows[] = {
        {"type 3", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 3; }},
        {"type 4", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 4; }},
        {"type 6", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 6; }},
        {"type 8", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 8; }},
        {"type 10", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 10; }},
        {"type 15", UNIT_CHEF, [](std::string& b, size_t) { b[kTypeAt] = 15; }},
        {"an id not its slot", UNIT_RECEPT, [](std::string& b, size_t) { b[kUnitAt] = 2; }},
        {"a floor that does not exist", UNIT_RECEPT, [](std::string& b, size_t) { b[kUnitAt + 6] = 99; }},
        {"a path step past its end", UNIT_RECEPT,
         [](std::string& b, size_t) { put32(reinterpret_cast<u8*>(&b[kUnitAt + 1002]), 50); }},
        // The server's block: slot, n = 2, capacity 3, level; then one block of two entries.
        {"a work list fuller than its room", UNIT_SERVER,
         [](std::string& b, size_t tail) { b[b.size() - tail - (2 + 2 * 10) - 10 + 6] = 1; }},
        {"a cut file", UNIT_SERVER, [](std::string& b, size_t tail) { b.resize(b.size() - tail - 5); }},
    };
    for (const Row& row : rows) {
        std::string bytes = lone_unit(row.type);
        ASSERT_TRUE(load(load_units, bytes)) << row.what << ": the undamaged record loads";
        row.damage(bytes, tail);
        EXPECT_FALSE(load(load_units, bytes)) << row.what;
    }

    // A chef with more than ten titles.
    std::string chef = lone_unit(UNIT_CHEF);
    const size_t block = chef.size() - tail - 4 - 462;  // then no recipes and no titles
    ASSERT_EQ(get16(reinterpret_cast<const u8*>(&chef[block - 2])), 462);
    chef[block + 11] = 11;
    EXPECT_FALSE(load(load_units, chef));
}

TEST_F(SaveUnitsTest, StaffTableRecordsTakeOnlyTheirEmployerAndCandidatesComeBackWhole) {
    staff_res.append();
    staff_res.append();
    staff_res.table_count = 2;
    staff_res.get(1)->skill = 40;
    staff_res.get(1)->employer = 7;
    staff_res.append();
    StaffInfo& candidate = *staff_res.get(3);
    candidate.job = UNIT_SERVER;
    candidate.gender = 'M';
    candidate.salary = 900;
    candidate.recipes[2] = StaffRecipe{12, 33.5f};
    const std::string bytes = save(save_staff_records);
    // 2 and 3, then per record its flag and its employer or its whole record.
    EXPECT_EQ(bytes.size(), size_t(8 + 2 * (6 + 4) + (6 + 2 + 160)));

    staff_res.get(1)->skill = 55;  // the table changed since the save
    staff_res.get(1)->employer = 0;
    staff_res.get(3)->salary = 0;
    ASSERT_TRUE(load(load_staff_records, bytes));
    EXPECT_EQ(staff_res.count, 3);
    EXPECT_EQ(i32(staff_res.get(1)->skill), 55) << "a table record keeps the table's fields";
    EXPECT_EQ(i32(staff_res.get(1)->employer), 7);
    EXPECT_EQ(i32(staff_res.get(3)->salary), 900);
    EXPECT_EQ(i32(staff_res.get(3)->recipes[2].recipe), 12);
    EXPECT_FLOAT_EQ(float(staff_res.get(3)->recipes[2].skill), 33.5f);

    struct Row {
        const char* what;
        void (*damage)(std::string& bytes);
    };
    const Row rows[] = {
        {"a table count unlike the table's", [](std::string& b) { b[0] = 3; }},
        {"fewer records than the table", [](std::string& b) { b[4] = 1; }},
        {"a table record flagged as a candidate", [](std::string& b) { b[8 + 2] = 0; }},
        {"a candidate flagged as a table record", [](std::string& b) { b[8 + 20 + 2] = 1; }},
        {"a candidate whose id is not its number", [](std::string& b) { b[8 + 20 + 6 + 2] = 9; }},
        {"a cut file", [](std::string& b) { b.resize(b.size() - 3); }},
    };
    for (const Row& row : rows) {
        std::string damaged = bytes;
        row.damage(damaged);
        EXPECT_FALSE(load(load_staff_records, damaged)) << row.what;
    }

    // The player company's candidate flags must cover the table's records.
    const u8 colour[4] = {};
    Group* player = static_cast<Group*>(group_array.get(group_array.add(GROUP_CLASS_PLAYER, "Co", "C", colour)));
    ASSERT_NE(player, nullptr);
    player->deinit_class_data();
    player->staff_flags = static_cast<u8*>(MEM_ALLOC_ZERO(3));
    player->staff_flag_count = 2;
    EXPECT_TRUE(load(load_staff_records, bytes));
    player->staff_flag_count = 3;
    EXPECT_FALSE(load(load_staff_records, bytes)) << "flags for three records, a table of two";
    player->staff_flag_count = 2;
    group_array.clear();
}

// A party's visitors each store the group; loaded, they share the
// leader's record again. A visitor without a group stores its 355 bytes
// alone, and model numbers the tables no longer have are repaired.
// A file whose customer holds its 16-byte buffer (a set slot and the value
// after it) loads with the buffer empty and every field around it as saved,
// and is written back with both as zeros.
TEST_F(SaveUnitsTest, ACustomersBufferLoadsAsZeros) {
    unit_array.clear();
    UnitCustomer* guest = add_party(1)[0];
    guest->repeat_dish = 6;
    guest->repeat_price = 12.5f;
    guest->visit_start = 700.0f;
    const i32 id = guest->id;
    const i16 first_member = guest->party[0], members = guest->party_count;
    const std::string bytes = save(save_units);
    // The customer's block, then its empty opinion list (one 32-byte record).
    constexpr size_t kCustomerBlock = 621, kEmptyList = 2 + 32, kBufferAt = 579;
    const size_t at = bytes.size() - kFreeListBytes - kEmptyList - kCustomerBlock;
    ASSERT_EQ(get16(reinterpret_cast<const u8*>(bytes.data()) + at - 2), kCustomerBlock);
    std::string with_buffer = bytes;
    const char buffer[] = {0x44, 0x33, 0x22, 0x11, 0x77, 0x77};
    with_buffer.replace(at + kBufferAt, sizeof buffer, buffer, sizeof buffer);

    ASSERT_TRUE(load(load_units, with_buffer));
    const UnitCustomer* back = unit_array.get(id)->as_customer();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->repeat_dish, 6);
    EXPECT_FLOAT_EQ(back->repeat_price, 12.5f);
    EXPECT_EQ(back->party[0], first_member);
    EXPECT_EQ(back->party_count, members);
    EXPECT_FLOAT_EQ(back->visit_start, 700.0f);
    EXPECT_TRUE(save(save_units, "AGAIN.BIN") == bytes);
}

// The compiled script of a guest is not saved: the step after a load
// compiles it again. A guest whose script had run gives and says nothing of
// its opening INIT again and goes on with the rest; a guest given its
// script but saved before its first step, or given a new one after the
// load, starts the script from its top.
TEST_F(SaveUnitsTest, AGuestsScriptThatRanBeforeTheSaveDoesNotRunItsOpeningAgain) {
    open_gift_scripts();
    RecordingVocabulary calls;
    struct Case {
        const char* what;
        bool ran_before_save;
        const char* given_after_load;
        std::vector<std::string> after_load;
    };
    const Case cases[] = {
        {"ran before the save", true, nullptr, {"tick:2"}},
        {"saved before its first step", false, nullptr, {"give:1", "tick:2"}},
        {"given another script after the load", true, "OTHER.TXT", {"greet:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit_array.clear();
        UnitCustomer* guest = add_party(1)[0];
        const i32 id = guest->id;
        guest->get_visitor()->set_script_file("GIFT.TXT");
        calls.calls.clear();
        if (c.ran_before_save) guest->run_script();
        EXPECT_EQ(calls.calls,
                  (c.ran_before_save ? std::vector<std::string>{"give:1", "tick:2"} : std::vector<std::string>{}));
        const std::string bytes = save(save_units);

        ASSERT_TRUE(load(load_units, bytes));
        UnitCustomer* back = unit_array.get(id)->as_customer();
        ASSERT_NE(back, nullptr);
        if (c.given_after_load) back->get_visitor()->set_script_file(c.given_after_load);
        calls.calls.clear();
        back->run_script();
        EXPECT_EQ(calls.calls, c.after_load);
        back->free_script();
    }
    unit_array.clear();
    event_registry.deinit();
    script_res.close();
}

// A story unit's compiled script is not saved either, only its name: the
// unit's first step after a load compiles it again and goes on as the
// unit never saved goes on, past its opening INIT; a script its place
// gives it after the load starts from its top.
TEST_F(SaveUnitsTest, AStoryUnitsScriptGoesOnAfterALoad) {
    open_gift_scripts();
    RecordingVocabulary calls;
    struct Case {
        const char* what;
        const char* given_after_load;
        std::vector<std::string> after_load;
    };
    const Case cases[] = {
        {"its own script, compiled again", nullptr, {"tick:2", "tick:2"}},
        {"another script given by its place", "OTHER.TXT", {"greet:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit_array.clear();
        UnitPlayer* player = hire<UnitPlayer>(UNIT_PLAYER, 12, 5);
        const i32 id = player->id;
        player->load_script("GIFT.TXT");
        calls.calls.clear();
        player->start_default_task();
        EXPECT_EQ(calls.calls, (std::vector<std::string>{"give:1", "tick:2"}));
        const std::string bytes = save(save_units);

        ASSERT_TRUE(load(load_units, bytes));
        UnitPlayer* back = unit_array.get(id)->as_player();
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->script_name, "GIFT.TXT");
        if (c.given_after_load) {
            back->release_script();
            back->load_script(c.given_after_load);
        }
        calls.calls.clear();
        back->start_default_task();
        back->start_default_task();
        EXPECT_EQ(calls.calls, c.after_load);
        if (!c.given_after_load) {
            EXPECT_TRUE(save(save_units, "AGAIN.BIN") == bytes) << "the same unit saves the same";
        }
        back->release_script();
    }
    unit_array.clear();
    event_registry.deinit();
    script_res.close();
}

TEST_F(SaveUnitsTest, VisitorsOfAGroupShareOneRecordAfterLoading) {
    unit_array.clear();
    visitor_array.deinit();
    const std::vector<UnitCustomer*> party = add_party(3);
    const i32 leader_id = party[0]->visitor_index;
    visitor_array.get(leader_id)->group->group_flags = 0x0102;
    Visitor* solo = visitor_array.get(add_party(1)[0]->visitor_index);
    solo->appearance.model_class = 2;
    solo->appearance.body_model = 0;
    solo->appearance.head_model = i16(model_res.head_count + 4);
    std::snprintf(solo->name, sizeof solo->name, "Oda Pell");
    unit_array.clear();
    const i32 solo_id = i32(solo->id);

    const std::string bytes = save(save_visitors);
    // The count, then per visitor its flag, its record and the group's copy.
    EXPECT_EQ(bytes.size(), size_t(6 + 4 * (3 + 357) + 3 * 29 + 4));
    const u8* first = reinterpret_cast<const u8*>(bytes.data()) + 6 + 3 + 2;
    EXPECT_EQ(get32(first), u32(leader_id));
    EXPECT_EQ(get32(first + 324), 1u) << "the group slot";

    ASSERT_TRUE(load(load_visitors, bytes));
    ASSERT_EQ(visitor_array.count(), 4);
    const VisitorGroup* shared = visitor_array.get(leader_id)->group;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(u16(shared->group_flags), 0x0102);
    EXPECT_EQ(i32(shared->member_count), 3);
    for (i32 id = 1; id <= 3; ++id) EXPECT_EQ(visitor_array.get(id)->group, shared) << "visitor " << id;
    const Visitor* back = visitor_array.get(solo_id);
    EXPECT_EQ(back->group, nullptr);
    EXPECT_STREQ(back->name, "Oda Pell");
    EXPECT_EQ(i32(back->appearance.body_model), 0) << "no body stays no body";
    EXPECT_EQ(i32(back->appearance.head_model), 1) << "a head the tables lost, with none of its class";
    EXPECT_TRUE(save(save_visitors, "AGAIN.BIN") != bytes) << "the repaired head is saved as it is now";
    visitor_array.get(solo_id)->appearance.head_model = i16(model_res.head_count + 4);
    EXPECT_TRUE(save(save_visitors, "AGAIN.BIN") == bytes);

    // A follower whose copy of the group differs from its leader's, and a
    // visitor whose id is not its slot.
    std::string differs = bytes;
    const size_t third_group = 6 + 2 * (3 + 357 + 29) + 3 + 357 + 2;
    ASSERT_EQ(u8(differs[third_group]), 3) << "the third visitor's group copy";
    differs[third_group + 25] ^= 1;
    EXPECT_FALSE(load(load_visitors, differs));
    std::string moved = bytes;
    moved[6 + 3 + 2] = 2;
    EXPECT_FALSE(load(load_visitors, moved));

    // The guests sent after a load take kept records (the slots' room aside).
    ASSERT_TRUE(load(load_visitors, bytes));
    visitor_array.visitors.set_capacity(visitor_array.count() + VisitorArray::kMaxSpares);
    {
        HeapAllocations heap;
        for (i32 i = 0; i < VisitorArray::kMaxSpares; ++i) visitor_array.add(visitor_array.get(leader_id)->city_id);
        EXPECT_EQ(heap.made(), 0u);
    }
    visitor_array.deinit();
}

}  // namespace
