// Restaurants: made and removed by the occupier array, their storeys from
// the floor files, their opening hours and per-tick processing, rebuilding
// and demolishing, on the sample tuning table (EOPEN 6, DCLOSE 23, DOPEN 11,
// KickCusT 60, AMBBRIGO 1.0, AMBBRIGC 0.3).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm_fixtures.h"
#include "game/city/city_file.h"
#include "game/city/visitor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "tests/game/business/firm_fixture.h"
#include "tools/datagen/texture_writer.h"

namespace {

// Takes restaurants through their life: made from floor files, run through the day, rebuilt,
// demolished, listed in the city's map file and shown by the camera. A test writes its floor files
// before add_firm(), because the storeys are read while the firm is made. It then sets
// game_clock.minute and calls process(), which moves the opening state, the lights and the
// processing mode on. FirmItemsTest adds item tables, so that lobby door, stairs and windows get
// placed. Firms, floors and walkers belong to global arrays and are looked up by id after a
// removal.
class FirmTest : public FirmFixture {};

// DynArray entries count from 1 up to and including count. They are read as i16, so the list must
// hold ids of that size.
bool listed(const DynArray& list, i16 id) {
    for (i32 i = 1; i <= list.count; ++i)
        if (*static_cast<const i16*>(list.get(i)) == id) return true;
    return false;
}

TEST_F(FirmTest, AddingAndRemovingAFirmKeepsEveryListInStep) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    // Kept apart because f must not be read once the occupier is removed; the floor id below is
    // kept for the same reason.
    const i16 id = f->id;
    City* c = city(city_id);
    EXPECT_EQ(i32(f->type), Occupier::FIRM);
    EXPECT_TRUE(listed(c->lists[City::BUILDINGS], id));
    EXPECT_TRUE(listed(c->lists[City::FIRMS], id));
    EXPECT_EQ(firm_array.get(1), f);
    EXPECT_EQ(group_array.get(kPlayer)->get_firm_id(1), id);
    EXPECT_EQ(*c->occupier_cell(f->cell_x, f->cell_y), id);
    EXPECT_STREQ(f->get_name(), "Chez Test");
    EXPECT_EQ(i32(f->footprint_w), 2);
    EXPECT_EQ(i32(f->footprint_h), 3);

    const i16 floor = f->get_floor_id(1);
    ASSERT_NE(floor_array.get(floor), nullptr);
    occupier_array.remove(id);
    EXPECT_FALSE(listed(c->lists[City::BUILDINGS], id));
    EXPECT_FALSE(listed(c->lists[City::FIRMS], id));
    EXPECT_EQ(firm_array.count(), 0);
    EXPECT_EQ(group_array.get(kPlayer)->firm_count(), 0);
    EXPECT_EQ(floor_array.get(floor), nullptr) << "the firm's storeys go with it";
    EXPECT_EQ(*c->occupier_cell(1, 1), 0);
}

TEST_F(FirmTest, ANewFirmTakesTheDefaultHoursClosedAndNeverOpened) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    // DOPEN 11 and DCLOSE 23 in minutes: 11 x 60 = 660 and 23 x 60 = 1380. The last admission
    // comes an hour before closing, at 1320, and the opening hours are (1380 - 660) / 60 = 12.
    EXPECT_FLOAT_EQ(f->open_time, 660);
    EXPECT_FLOAT_EQ(f->close_time, 1380);
    EXPECT_FLOAT_EQ(f->last_admission_time, 1320);
    EXPECT_FLOAT_EQ(f->next_close_time, 1380);
    EXPECT_EQ(i32(f->open_state), FIRM_CLOSED);
    EXPECT_EQ(i32(f->open_switch), FIRM_NEVER_OPENED);
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_QUOTA);
    EXPECT_EQ(i32(f->satisfaction_level), 1);
    EXPECT_FLOAT_EQ(f->light_level, 0.3f) << "closed at once";
    EXPECT_FLOAT_EQ(f->light_open, 1.0f);
    EXPECT_FLOAT_EQ(f->get_opening_hours(), 12.0f);
    // A computer company's firm is open from the start and stays so.
    write_flr("", {marked_storey(0, true)});
    // Placed well away from the first firm so that their cells do not overlap; a computer
    // company's firm reads the plain file even with one storey.
    Firm* rival = add_firm(kComputer, 1, 1, 3000, 3000);
    ASSERT_NE(rival, nullptr);
    EXPECT_TRUE(rival->is_ai_owned());
    EXPECT_EQ(i32(rival->open_state), FIRM_OPEN);
    game_clock.minute = 100;  // long after closing
    rival->process();
    EXPECT_EQ(i32(rival->open_state), FIRM_OPEN);
}

TEST_F(FirmTest, StoreysTakeTheirFramesFromTheStreetLevelUp) {
    // Player firms of more than one storey read the plain .FLR; the basement
    // (storey 1 of 2, one above the street) takes frame 1 and the street
    // storey frame 2; a one-frame file serves every storey.
    struct Case {
        const char* what;
        i16 storeys, above;
        std::vector<std::uint8_t> frames;  // the mark of each frame
        std::vector<u8> want;              // the cell type at (0, 0) of each storey
    };
    const Case cases[] = {
        {"two storeys, one a basement", 2, 1, {0, 1}, {Floor::OPEN, Floor::WALL_CAN_SHARE}},
        {"three storeys, one frame", 3, 3, {1}, {Floor::WALL_CAN_SHARE, Floor::WALL_CAN_SHARE, Floor::WALL_CAN_SHARE}},
        {"three storeys, a basement, two frames",
         3,
         2,
         {0, 1},
         {Floor::OPEN, Floor::WALL_CAN_SHARE, Floor::WALL_CAN_SHARE}},
    };
    for (const Case& c : cases) {
        std::vector<datagen::FloorLayout> frames;
        // The street flag goes to the first frame alone, the one made while the list is still
        // empty.
        for (std::uint8_t mark : c.frames) frames.push_back(marked_storey(mark, frames.empty()));
        write_flr("", frames);
        Firm* f = add_firm(kPlayer, c.storeys, c.above);
        ASSERT_NE(f, nullptr) << c.what;
        ASSERT_EQ(f->floor_count(), i32(c.want.size())) << c.what;
        // Storeys count from 1, the wanted types from 0. A mark of 0 in the file reads as open
        // floor, 1 as a wall; in the last case two frames serve three storeys, and the top one
        // takes the last frame again.
        for (i32 i = 1; i <= f->floor_count(); ++i) {
            EXPECT_EQ(f->get_floor(i)->cell_type(0, 0), c.want[size_t(i - 1)]) << c.what << ", storey " << i;
            EXPECT_EQ(f->get_floor(i)->level, i) << c.what;
            EXPECT_EQ(f->get_floor(i)->building_id, f->id) << c.what;
        }
        // The street storey follows the basements: 2 - 1 + 1 = 2 with one basement, 3 - 3 + 1 = 1
        // with none.
        EXPECT_EQ(f->get_main_floor_index(), c.storeys - c.above + 1) << c.what;
        occupier_array.remove(f->id);
    }
}

TEST_F(FirmTest, BitmapStoreysAreReadUntilOneIsMissing) {
    const std::string bitmap = datagen::bmp_file(datagen::solid_image(kGridW, kGridH, 0xFF000000u), 24);
    dir.write("FLX/Small house-21.BMR", bitmap);
    // Number 22 is left out. The third storey's bitmap is there, but reading stops at the gap, so
    // one storey remains.
    dir.write("FLX/Small house-23.BMR", bitmap);
    Firm* f = add_firm(kPlayer, 3, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->floor_count(), 1) << "the second storey's bitmap is missing";
    EXPECT_EQ(f->get_floor(1)->cell_type(3, 3), Floor::OPEN);
    // A one-storey player firm reads "-1", and its layout floor the same.
    dir.write("FLX/Small house-1.BMR", bitmap);
    Firm* one = add_firm(kPlayer, 1, 1, 3000, 3000);
    ASSERT_EQ(one->floor_count(), 1);
    ASSERT_NE(one->get_layout_floor(), nullptr);
    EXPECT_EQ(one->get_layout_floor()->level, Floor::kLayoutLevel);
    EXPECT_EQ(one->find_layout_floor(), one->get_layout_floor()) << "built once";
}

TEST_F(FirmTest, ABitmapOfAnotherDepthGivesNoStoreyAndSaysWhy) {
    // Right size, other depth: 32 bits a pixel where 24 are expected. The firm is still made,
    // without storeys.
    dir.write("FLX/Small house-1.BMR", datagen::bmp_file(datagen::solid_image(kGridW, kGridH, 0xFF000000u), 32));
    testing::internal::CaptureStderr();
    Firm* f = add_firm(kPlayer);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->floor_count(), 0);
    EXPECT_NE(said.find("The floor bitmap FLX\\Small house-1.BMR is not in 24bits format"), std::string::npos) << said;
}

TEST_F(FirmTest, AGridOverThePathFindersLimitIsRefusedNamingTheBuilding) {
    // The record is widened, not the file. The refusal costs the firm its storeys but not its
    // existence, so callers can meet a firm with floor_count() 0.
    building_res.get(kHouseRecord)->floor_width = 257;
    write_flr("O", {marked_storey(0, true)});
    testing::internal::CaptureStderr();
    Firm* f = add_firm(kPlayer);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->floor_count(), 0);
    EXPECT_NE(said.find("building Small house"), std::string::npos) << said;
}

TEST_F(FirmTest, OpeningHoursAreReadInTheFirmsDay) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    struct Case {
        float open, close, last, now;
        bool in_hours, in_last_hour;
    };
    const Case cases[] = {
        {660, 1380, 1320, 659, false, false},  {660, 1380, 1320, 660, true, false}, {660, 1380, 1320, 1320, true, true},
        {660, 1380, 1320, 1380, false, false}, {1080, 120, 60, 1439, true, false},  {1080, 120, 60, 30, true, false},
        {1080, 120, 60, 90, true, true},       {1080, 120, 60, 120, false, false},  {1080, 120, 60, 359, false, false},
        {1080, 120, 60, 360, false, false},
    };
    // Opening is inclusive and closing exclusive: 660 is in, 1380 is out. For hours past midnight,
    // count the small hours on from 1440: 1080 to 120 becomes 1080 to 1560, so 30 is 1470 and in,
    // 120 is 1560 and out. The last-admission hour starts on its own minute, 1320, and ends with
    // closing. Minutes 359 and 360 lie on either side of EOPEN, 6 x 60.
    for (const Case& c : cases) {
        f->open_time = c.open;
        f->close_time = c.close;
        f->last_admission_time = c.last;
        game_clock.minute = c.now;
        EXPECT_EQ(f->in_opening_hours(), c.in_hours) << c.open << "-" << c.close << " at " << c.now;
        EXPECT_EQ(f->in_last_admission_hour(), c.in_last_hour) << c.open << "-" << c.close << " at " << c.now;
    }
    f->open_time = 1080;
    f->close_time = 120;
    // 360 minutes to midnight and 120 after it make 480, or 8 hours.
    EXPECT_FLOAT_EQ(f->get_opening_hours(), 8.0f) << "18:00 to 02:00";
}

TEST_F(FirmTest, TheOpeningStateFollowsTheClockTheSwitchAndTheCustomers) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    // Sets the clock, runs one tick and gives the state after it. The checks below follow on from
    // one another, so their order matters.
    auto at = [&](float minute) {
        game_clock.minute = minute;
        f->process();
        return f->open_state;
    };
    EXPECT_EQ(at(700), FIRM_CLOSED) << "never switched on";
    f->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    EXPECT_EQ(at(700), FIRM_OPEN);
    EXPECT_FLOAT_EQ(f->light_level, 1.0f);
    EXPECT_EQ(at(1330), FIRM_OPEN) << "the last-admission hour changes nothing";
    // A bare id is enough to stand for a customer; no such unit is made.
    f->add_unit_id(7, false);
    EXPECT_EQ(at(1390), FIRM_LAST_CUSTOMERS) << "a customer inside at closing";
    EXPECT_EQ(at(1420), FIRM_LAST_CUSTOMERS) << "within KickCusT of closing";
    // Closing plus KickCusT is 1380 + 60 = 1440. Minute 1441 is past that and reads as 1 on a
    // clock that starts again at midnight.
    EXPECT_EQ(at(1441 - 1440), FIRM_CLOSED) << "KickCusT past closing";
    EXPECT_FLOAT_EQ(f->light_level, 0.3f);
    EXPECT_EQ(at(700), FIRM_OPEN) << "open again in the admission window";
    // Unit 7 is still on the firm's list after the forced closing, which is why this closing waits
    // again.
    EXPECT_EQ(at(1390), FIRM_LAST_CUSTOMERS);
    f->remove_unit_id(7, false);
    EXPECT_EQ(at(1395), FIRM_CLOSED) << "the last customer left";
    EXPECT_EQ(at(700), FIRM_OPEN);
    f->set_open_switch(FIRM_CLOSED_BY_PLAYER);
    EXPECT_EQ(at(705), FIRM_CLOSED) << "closed by the player in its hours";
}

TEST_F(FirmTest, AnInteriorNoLongerShownDropsToQuotaProcessingAfterFiveMinutes) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    f->set_interior_shown(true);
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_ALL);
    game_clock.minute = 600;
    f->set_interior_shown(false);
    EXPECT_FLOAT_EQ(f->interior_hidden_time, 600);
    game_clock.minute = 605;
    f->process();
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_ALL) << "five minutes are not more than five";
    game_clock.minute = 605.5f;
    f->process();
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_QUOTA);
    // Hidden just before midnight, the minutes count on past it.
    f->set_interior_shown(true);
    game_clock.minute = 1438;
    f->set_interior_shown(false);
    // 1440 - 1438 + 2 = 4 minutes hidden, still within five; minute 4 below makes it 6.
    game_clock.minute = 2;
    f->process();
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_ALL);
    game_clock.minute = 4;
    f->process();
    EXPECT_EQ(i32(f->process_mode), FIRM_PROCESS_QUOTA);
}

TEST_F(FirmTest, TheFirmArrayRunsFiftyFirmsATickInTurnAndTheShownFirmEveryTick) {
    write_flr("O", {marked_storey(0, true)});
    std::vector<Firm*> firms;
    // They share their cells: the city says so, which is no concern here.
    testing::internal::CaptureStderr();
    for (i32 i = 0; i < 60; ++i) {
        Firm* f = add_firm(kPlayer, 1, 1, 1024, 1024);
        ASSERT_NE(f, nullptr);
        // Switched on but not yet ticked, a firm stays closed. Its being open at minute 700
        // therefore shows that a tick reached it.
        f->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
        firms.push_back(f);
    }
    testing::internal::GetCapturedStderr();
    // Firm 58 of 60, outside the first fifty; the shown firm is the one selected in the view.
    city_view.selected_occupier = firms[57]->id;
    // Counts the open firms from one index up to, but without, the other. The vector's indexes
    // start at 0, while the firm array counts from 1.
    auto open_count = [&](i32 from, i32 to) {
        i32 n = 0;
        for (i32 i = from; i < to; ++i) n += firms[size_t(i)]->open_state == FIRM_OPEN;
        return n;
    };
    game_clock.minute = 700;
    firm_array.process();
    EXPECT_EQ(open_count(0, 50), 50);
    EXPECT_EQ(open_count(50, 60), 1) << "only the shown firm beyond the first fifty";
    EXPECT_EQ(i32(firms[57]->open_state), FIRM_OPEN);
    // The second tick starts at firm 51, so the last ten get their turn.
    firm_array.process();
    EXPECT_EQ(open_count(50, 60), 10) << "the cursor goes on where it stopped";

    // Removing firms below the cursor starts again at firm 1.
    for (i32 i = 59; i >= 3; --i) occupier_array.remove(firms[size_t(i)]->id);
    ASSERT_EQ(firm_array.count(), 3);
    city_view.selected_occupier = 0;
    for (i32 i = 0; i < 3; ++i) firms[size_t(i)]->open_state = FIRM_CLOSED;
    firm_array.process();
    EXPECT_EQ(open_count(0, 3), 3) << "each of three firms once";
    // One past the last firm; the quota of fifty does not send the tick round a short list twice.
    EXPECT_EQ(firm_array.cursor, 4);
}

TEST_F(FirmTest, RebuildingMovesTheFirmByHalfTheGrowthAlongItsHeading) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer, 1, 1, 1024, 1152);
    ASSERT_NE(f, nullptr);
    f->street = 3;
    const i16 id = f->id;
    FirmSettings s;
    s.storeys = s.storeys_above = 1;
    s.group_id = kComputer;  // the company is kept
    s.name = "Rebuilt";
    ASSERT_EQ(occupier_array.rebuild_firm(id, kHouseRecord, s), id);
    Firm* same = occupier_array.get_occupier(id)->as_firm();
    EXPECT_FLOAT_EQ(same->position.x, 1024);
    EXPECT_FLOAT_EQ(same->position.y, 1152);
    EXPECT_EQ(i32(same->group_id), kPlayer);
    EXPECT_EQ(i32(same->street), 3);
    EXPECT_STREQ(same->get_name(), "Rebuilt");
    EXPECT_EQ(firm_array.count(), 1) << "the id stays in every list";

    // Two cells wider (4 x 3): 256 units along x.
    building_res.get(2)->footprint_width = 4;
    building_res.get(2)->footprint_height = 3;
    ASSERT_EQ(occupier_array.rebuild_firm(id, 2, s), id);
    Firm* wider = occupier_array.get_occupier(id)->as_firm();
    // Half of the two added cells of 256 units each. Heading 0 puts the growth along x, and the
    // unchanged depth of 3 cells leaves y alone.
    EXPECT_FLOAT_EQ(wider->position.x, 1024 + 256);
    EXPECT_FLOAT_EQ(wider->position.y, 1152);
    EXPECT_EQ(i32(wider->footprint_w), 4);
    // The fourth column of the new footprint is entered in the city's grid as well.
    EXPECT_EQ(*city(city_id)->occupier_cell(wider->cell_x + 3, wider->cell_y), id);
}

TEST_F(FirmTest, DemolishingLeavesAnEmptyPlotOfTheFirmsOwnPlot) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer, 1, 1, 1024, 1152);
    f->street = 4;
    f->sale_state = Building::FOR_LEASE;
    // A plain building, to show that the calls meant for firms answer 0 or false for another kind
    // of occupier.
    const i32 house = occupier_array.add_building(city_id, 3000, 3000, 0, 0, kHouseRecord, 1, 0);
    EXPECT_EQ(occupier_array.demolish_to_empty_space(house), 0) << "not a firm";
    EXPECT_EQ(occupier_array.rebuild_firm(house, kHouseRecord, FirmSettings{}), 0) << "not a firm";
    EXPECT_FALSE(occupier_array.is_firm_removable(house));

    EXPECT_TRUE(occupier_array.is_firm_removable(f->id));
    // Gives the id of the new plot. Size, position, street and sale state are carried over from
    // the firm, which is gone by then and must not be read.
    const i32 plot = occupier_array.demolish_to_empty_space(f->id);
    ASSERT_NE(plot, 0);
    OccupierEmptySpace* e = occupier_array.get_occupier(plot)->as_empty_space();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(i32(e->plot_width), 2);
    EXPECT_EQ(i32(e->plot_height), 3);
    EXPECT_FLOAT_EQ(e->position.x, 1024);
    EXPECT_EQ(i32(e->street), 4);
    EXPECT_EQ(i32(e->sale_state), Building::FOR_LEASE);
    EXPECT_EQ(firm_array.count(), 0);
}

TEST_F(FirmTest, ANamedRestaurantCannotBeRemoved) {
    write_flr("O", {marked_storey(0, true)});
    Firm* f = add_firm(kPlayer);
    // Goals find a restaurant by this number, as in FirmGoalsTest; a firm without one, as in the
    // test above, may be removed.
    f->rest_name_id = 1;
    EXPECT_FALSE(occupier_array.is_firm_removable(f->id));
}

TEST_F(FirmTest, ARecordTheTableDoesNotHoldMakesNoFirm) {
    FirmSettings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(occupier_array.add_firm(city_id, 1024, 1024, 0, 0, 99, s), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(firm_array.count(), 0);
}

}  // namespace

namespace {

// The fixed items' definitions, in item tables built in memory.
class FirmItemsTest : public FirmFixture {
protected:
    // Must be at least the highest type defined below, 141, because define() writes entry type -
    // 1.
    static constexpr i32 kTypes = 150;
    static constexpr i16 kLobbyDoorClass = 11, kStairClass = 17, kWindowClass = 30;

    // The item table has to stand before a test adds a firm, because the fixed items are placed
    // while the firm is made.
    void SetUp() override {
        FirmFixture::SetUp();
        item_res.types = static_cast<ItemType*>(MEM_ALLOC_ZERO(i32(sizeof(ItemType)) * kTypes));
        item_res.type_count = kTypes;
        for (i32 i = 0; i < kTypes; ++i) {
            item_res.types[i].index = i16(i + 1);
            for (i16& room : item_res.types[i].rooms) room = ITEM_ROOM_ANY;
        }
        item_array.init();
        door = define(kLobbyDoorClass, 72, 'W', 2, 1);
        stairs = define(kStairClass, 121, 'G', 2, 4);
        // The highest storey takes this type, the ones below it type 121.
        top_stairs = define(kStairClass, 122, 'G', 2, 4);
        window = define(kWindowClass, 141, 'W', 2, 1);
    }
    // Users go before what they use: firms, walkers, visitors and floors, then the items, then the
    // definitions. The base teardown deinitialises occupiers and floors a second time, so their
    // deinit() has to bear being called twice.
    void TearDown() override {
        occupier_array.deinit();
        walker_array.deinit();
        visitor_array.deinit();
        floor_array.deinit();
        item_array.clear();
        item_res.deinit();
        FirmFixture::TearDown();
    }
    // Fills entry type - 1 and adds a definition of width x depth cells; the returned id is what a
    // placed item carries as its info.
    static i16 define(i16 item_class, i16 type, char placement, i16 width, i16 depth) {
        ItemType& t = item_res.types[type - 1];
        t.item_class = item_class;
        t.placement = u8(placement);
        const i16 info = item_res.add_info(item_class, type, "FIXED", width, depth, nullptr);
        item_res.get_info(info)->layout_tried = 1;
        return info;
    }

    i16 door = 0, stairs = 0, top_stairs = 0, window = 0;
};

TEST_F(FirmItemsTest, TheFixedItemsStandOnTheirMarks) {
    // The sample layout of 12 x 16 cells: the door on cells (5, 1)-(6, 1)
    // of the front wall, stairs at (7, 9), a window pair beside the door, a
    // run on the back wall and one on the east wall.
    write_flr("", {marked_storey(1, true), marked_storey(1, false)});
    Firm* f = add_firm(kPlayer, 2, 2);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->floor_count(), 2);

    Floor* street = f->get_floor(1);
    ItemPlacement p;
    street->get_item_placement(f->lobby_door_id, &p);
    ASSERT_NE(p.item, nullptr);
    EXPECT_EQ(i32(p.info), door);
    EXPECT_EQ(std::vector<i32>({p.x1, p.y1, i32(p.direction)}), std::vector<i32>({5, 1, FIXED_FACING_UP}));
    i32 x1, y1, x2, y2;
    // Counted from the door's cells (5, 1) to (6, 1): two columns more on each side give 3 to 8,
    // and three to six rows in front give 4 to 7.
    ASSERT_TRUE(f->get_door_waiting_area(&x1, &y1, &x2, &y2));
    EXPECT_EQ(std::vector<i32>({x1, y1, x2, y2}), std::vector<i32>({3, 4, 8, 7}));

    for (i32 i = 1; i <= 2; ++i) {
        Floor* floor = f->get_floor(i);
        floor->get_item_placement(floor->stair_item_id, &p);
        ASSERT_NE(p.item, nullptr) << "storey " << i;
        // With two storeys the upper is the top one and gets type 122.
        EXPECT_EQ(i32(p.info), i == 2 ? top_stairs : stairs) << "storey " << i;
        EXPECT_EQ(std::vector<i32>({p.x1, p.y1}), std::vector<i32>({7, 9})) << "storey " << i;
        EXPECT_EQ(f->get_floor_stair(i), p.item) << "storey " << i;
        EXPECT_EQ(floor->count_items(kWindowClass, 141), 3) << "storey " << i;
    }
    EXPECT_EQ(f->count_items(kLobbyDoorClass, 72), 1);
    // Type 0 counts the whole class: three windows on each of two storeys.
    EXPECT_EQ(f->count_items(kWindowClass, 0), 6);
}

TEST_F(FirmItemsTest, TheFirmsTickStepsItsLobbyDoor) {
    write_flr("O", {marked_storey(1, true)});
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    ItemLobbyDoor* lobby = item_array.get(f->lobby_door_id)->as_lobby_door();
    ASSERT_NE(lobby, nullptr);
    f->process();
    EXPECT_EQ(lobby->state, ItemLobbyDoor::CLOSED);
    // A walker at the door opens it over the firm's ticks; without an actor
    // each moving state ends at the next tick.
    const i32 walker = 3;
    // No walker 3 is made: the door goes by its list of walkers not being empty.
    lobby->walkers.append(&walker);
    f->process();
    EXPECT_EQ(lobby->state, ItemLobbyDoor::OPENING);
    f->process();
    EXPECT_EQ(lobby->state, ItemLobbyDoor::OPEN);
    lobby->walkers.clear(false);
    f->process();
    EXPECT_EQ(lobby->state, ItemLobbyDoor::CLOSING);
    // A computer company's firm is not simulated, its door neither.
    f->group_id = kComputer;
    // The door is left closing with a walker in its list, so a further step would change its
    // state; two ticks without change show that it is not stepped.
    lobby->walkers.append(&walker);
    f->process();
    f->process();
    EXPECT_EQ(lobby->state, ItemLobbyDoor::CLOSING);
}

TEST_F(FirmItemsTest, WalkersOfTheFirmGoAndOthersLoseItAsTheirTarget) {
    write_flr("O", {marked_storey(1, true)});
    Firm* f = add_firm(kPlayer);
    Firm* other = add_firm(kPlayer, 1, 1, 3000, 3000);
    ASSERT_TRUE(f && other);
    // A walker with its own visitor; the visitor heads for `target`.
    auto walker = [&](i16 turning_in, i16 came_from, i16 target) {
        // A walker can be tied to a firm by entering it, by having left it or by its visitor
        // aiming at it. Walker and visitor name each other, because detaching must clear the
        // visitor's side too. The id is returned rather than the walker, which may be freed.
        const i32 id = walker_array.add(city_id);
        const i32 v = visitor_array.add(city_id);
        Walker* w = walker_array.get(id);
        w->restaurant_firm_id = turning_in;
        w->origin_firm_id = came_from;
        w->visitor_id = v;
        visitor_array.get(v)->walker_id = id;
        visitor_array.get(v)->target_firm_id = target;
        return std::pair<i32, Visitor*>(id, visitor_array.get(v));
    };
    const auto turning_in = walker(f->id, 0, f->id);
    const auto departed = walker(0, f->id, 0);
    const auto heading = walker(0, 0, f->id);
    const auto elsewhere = walker(other->id, other->id, other->id);
    // Without the flag the entering walker goes and the heading one just loses its target, so
    // three of four remain.
    f->detach_walkers(false);
    EXPECT_EQ(walker_array.get(turning_in.first), nullptr);
    EXPECT_EQ(i32(turning_in.second->walker_id), 0) << "no id of a freed walker";
    EXPECT_NE(walker_array.get(departed.first), nullptr) << "those that left stay unless asked";
    ASSERT_NE(walker_array.get(heading.first), nullptr);
    EXPECT_EQ(i32(heading.second->target_firm_id), 0);
    EXPECT_EQ(i32(elsewhere.second->target_firm_id), i32(other->id));
    EXPECT_NE(walker_array.get(elsewhere.first), nullptr);
    EXPECT_EQ(city(city_id)->list_count(City::WALKERS), 3);

    // The firm's end takes those that left it as well.
    f->detach_walkers(true);
    EXPECT_EQ(walker_array.get(departed.first), nullptr);
    EXPECT_NE(walker_array.get(elsewhere.first), nullptr);
    // The heading walker and the other firm's are left.
    EXPECT_EQ(city(city_id)->list_count(City::WALKERS), 2);
}

TEST_F(FirmItemsTest, AWalkerHeadingForAFirmThatTakesWalkersStaysOnTheStreet) {
    write_flr("O", {marked_storey(1, true)});
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    const i32 id = walker_array.add(city_id);
    const i32 v = visitor_array.add(city_id);
    Walker* w = walker_array.get(id);
    w->visitor_id = v;
    // Just over the limit at which a walker may go, so the firm it heads for is what decides the
    // answers below.
    w->update_interval = WalkerArray::kRemovableInterval + 1;
    visitor_array.get(v)->target_firm_id = f->id;
    EXPECT_FALSE(f->accepts_walker());
    EXPECT_TRUE(walker_array.can_remove(id)) << "a closed firm keeps nobody";
    f->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    game_clock.minute = 700;
    f->process();
    ASSERT_TRUE(f->accepts_walker());
    EXPECT_FALSE(walker_array.can_remove(id));
    // No tick follows: the answer goes by the clock itself, and 1330 is past the last admission at
    // 1320.
    game_clock.minute = 1330;  // the last-admission hour takes nobody in
    EXPECT_TRUE(walker_array.can_remove(id));
}

TEST_F(FirmTest, AVisitorExpectsWhatTheFirmsRatingsPromise) {
    // UNITS QERAND1 30, QERAND2 15: a drawn expectation lies within -15..14
    // of the rating it is drawn around.
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    f->price_rating = 120;  // halved: 60
    f->food_rating = 70.9f;
    Visitor* v = visitor_array.get(visitor_array.add(city_id));
    bool price_kept = false, food_kept = false, halfway = false;
    // A fixed seed makes the sixty draws the same in each run.
    misc.set_random_seed(7);
    for (i32 i = 0; i < 60; ++i) {
        v->set_expectations(f->id);
        const i32 price = v->price_expectation, food = v->food_expectation;
        // Three outcomes: both at the middle, (60 + 70) / 2 = 65; price exact and food drawn; or
        // food exact and price drawn. A drawn price can be 65 by chance, so the middle is
        // recognised by both figures together.
        if (price == 65 && food == 65) {
            halfway = true;
        } else if (price == 60) {
            price_kept = true;
            // Food is drawn around the price figure here: 60 - 15 = 45 to 60 + 14 = 74.
            EXPECT_TRUE(food >= 45 && food <= 74) << food;
        } else {
            // 70.9 loses its fraction, and the price is drawn around 70: 55 to 84.
            EXPECT_EQ(food, 70);
            food_kept = true;
            EXPECT_TRUE(price >= 55 && price <= 84) << price;
        }
    }
    EXPECT_TRUE(price_kept && food_kept && halfway);
    // Near the ends a drawn one stays within 0..100; no firm clears both.
    f->price_rating = 0;
    f->food_rating = 100;
    for (i32 i = 0; i < 30; ++i) {
        v->set_expectations(f->id);
        EXPECT_TRUE(v->price_expectation >= 0 && v->price_expectation <= 100);
        EXPECT_LE(i32(v->food_expectation), 100);
    }
    // Firm 0 sets both to zero, so the unknown firm 999 after it finds zeros and leaves them.
    v->set_expectations(0);
    EXPECT_EQ(v->price_expectation + v->food_expectation, 0);
    v->set_expectations(999);
    EXPECT_EQ(v->price_expectation + v->food_expectation, 0) << "no such firm changes nothing";
    // FirmFixture::TearDown() does not name the visitor array, so the test empties it.
    visitor_array.deinit();
}

TEST_F(FirmTest, TheCityMapFileListsTheCitysFirms) {
    Firm* f = add_firm(kPlayer, 3, 2);
    ASSERT_NE(f, nullptr);
    f->view_rating = 70;
    f->firm_type = 2;
    f->cuisine_class = 5;
    f->second_class = 6;
    CityFile out{};
    std::snprintf(out.path, sizeof out.path, "CITY\\Firms.MAP");
    out.write(*city(city_id));
    const std::string bytes = datagen::read_file(dir.file("CITY/Firms.MAP"));
    const auto* b = reinterpret_cast<const u8*>(bytes.data());
    // Joins two bytes, low byte first; the 32-bit counts below are put together from two of these.
    auto i16_at = [&](size_t at) { return i16(b[at] | b[at + 1] << 8); };
    // No building, so the firm's record is the one place the BUILDING
    // record's name is written: five bytes into it.
    const size_t name_at = bytes.find(std::string("Small house\0", 12));
    ASSERT_NE(name_at, std::string::npos);
    // With a second hit the first might not lie in the firm's record, and the offsets below would
    // be wrong.
    ASSERT_EQ(bytes.find(std::string("Small house\0", 12), name_at + 1), std::string::npos);
    const size_t r = name_at - 5;
    EXPECT_EQ(i16_at(r - 4) | i16_at(r - 2) << 16, 1) << "the count of the city's firms";
    EXPECT_EQ(i16_at(r), f->cell_x);
    EXPECT_EQ(i16_at(r + 2), f->cell_y);
    EXPECT_EQ(i16_at(r + 38), 2);  // storeys from the street up
    EXPECT_EQ(i16_at(r + 40), kPlayer);
    EXPECT_EQ(i16_at(r + 42), 70);
    // Firm type, cuisine class and second class in one byte each, then a zero.
    const u8 keys[] = {2, 5, 6, 0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[r + 44 + i], keys[i]) << i;
    // A typed name has no record in the name table: zero bytes, like the
    // reserved block and the script name.
    for (size_t i = r + 48; i < r + 359; ++i) ASSERT_EQ(b[i], 0) << i - r;
    // The empty plots' count follows the 359-byte record.
    EXPECT_EQ(i16_at(r + 359) | i16_at(r + 361) << 16, 0);
}

TEST_F(FirmItemsTest, StaffAtTheDoorArePutInTheBandBeforeIt) {
    // The sample layout's door on cells (5, 1)-(6, 1) faces up: its band is
    // x 5, y 2 to 4.
    write_flr("O", {marked_storey(1, true)});
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    const Floor* street = f->get_floor(1);
    misc.set_random_seed(11);
    bool elsewhere = false;
    for (i32 i = 0; i < 20; ++i) {
        for (const i32 unit_type : {4, 11}) {
            i32 x = -1, y = -1;
            i16 room = -1;
            ASSERT_TRUE(street->find_spot_for_unit(unit_type, &x, &y, &room)) << unit_type;
            EXPECT_EQ(x, 5) << unit_type;
            EXPECT_TRUE(y >= 2 && y <= 4) << unit_type << ": " << y;
            EXPECT_EQ(room, 0);
        }
        // Others go anywhere open outside the rooms.
        i32 x = -1, y = -1;
        i16 room = -1;
        ASSERT_TRUE(street->find_spot_for_unit(1, &x, &y, &room));
        // One hit in twenty rounds is enough, since a free draw may also land in the band.
        elsewhere = elsewhere || x != 5 || y < 2 || y > 4;
    }
    EXPECT_TRUE(elsewhere);
    // With the band taken they still find a spot outside the rooms (the
    // third staff member at the door used to be left on the layout floor).
    Floor* full = f->get_floor(1);
    // Covers the whole band, x 5 and y 2 to 4, so the search has to look further.
    full->set_cells(5, 2, 6, 5, Floor::BLOCKED_ITEM);
    for (const i32 unit_type : {5, 7}) {
        i32 x = -1, y = -1;
        i16 room = -1;
        ASSERT_TRUE(full->find_spot_for_unit(unit_type, &x, &y, &room)) << unit_type;
        EXPECT_FALSE(x == 5 && y >= 2 && y <= 4) << unit_type;
        EXPECT_EQ(full->get_room_at(x, y), 0);
        EXPECT_EQ(room, 0);
    }
}

TEST_F(FirmItemsTest, TheFirmListsTheRoomsOfItsStoreys) {
    write_flr("", {marked_storey(1, true), marked_storey(1, false)});
    Firm* f = add_firm(kPlayer, 2, 2);
    ASSERT_NE(f, nullptr);
    Floor* upper = f->get_floor(2);
    // The upper storey's room is made before the street storey's: the firm lists rooms in the
    // order they were made, not by storey.
    const i16 first = upper->add_room(1, 2, 2, 5, 6);
    const i16 second = f->get_floor(1)->add_room(1, 2, 8, 6, 12);
    ASSERT_NE(first, 0);
    ASSERT_EQ(f->room_count(), 2);
    EXPECT_EQ(f->get_room_id(1), first);
    EXPECT_EQ(f->get_room_id(2), second);
    upper->remove_room(1);
    ASSERT_EQ(f->room_count(), 1);
    // The rest of the list moves up, so a place in it does not stay with its room.
    EXPECT_EQ(f->get_room_id(1), second);
}

TEST_F(FirmItemsTest, TheVisitorStepSendsAGroupToAPlayersFirmWithVisitorsOwed) {
    write_flr("O", {marked_storey(1, true)});
    Firm* f = add_firm(kPlayer);
    Firm* rival = add_firm(kComputer, 1, 1, 3000, 3000);
    ASSERT_TRUE(f && rival);
    ASSERT_GT(f->get_customer_capacity(), 0);
    // Two or more visitors owed always send a group; the computer's firm is
    // run by its script.
    f->visitor_accumulator = 4.5f;
    rival->visitor_accumulator = 4.5f;
    City* city = city_array.get_city(city_id);
    const i32 before = city->list_count(City::VISITORS);
    // Two intervals back, so that the step is due now.
    visitor_array.last_firm_run = game_clock.minute - 2 * visitor_array.tuning().firm_interval;
    // Worked out before the step, which adds the hour's rate to what is owed and then takes off
    // the visitors it made.
    const float owed =
        f->visitor_accumulator + visitor_array.firm_visitor_rate(f->get_customer_capacity(),
                                                                 RecipeRes::cuisine_class_group(f->cuisine_class),
                                                                 VisitorArray::hour_index(game_clock.minute));
    // count() still includes slots that were emptied, which is how a group made and dropped can be
    // noticed.
    const i32 slots_before = visitor_array.count();
    visitor_array.process_visitors_generate_walker();
    // The group was made (its visitors took new slots), but this city has
    // no street to walk it to the firm from: it is not kept.
    const i32 made = visitor_array.count() - slots_before;
    ASSERT_GE(made, 1);
    ASSERT_LE(made, VisitorGroup::kMaxMembers);
    EXPECT_EQ(city->list_count(City::VISITORS), before);
    for (i32 id = slots_before + 1; id <= visitor_array.count(); ++id) EXPECT_EQ(visitor_array.get(id), nullptr);
    // The visitors made are taken off what the firm is owed even though the group was not kept.
    EXPECT_FLOAT_EQ(f->visitor_accumulator, owed - float(made));
    EXPECT_FLOAT_EQ(rival->visitor_accumulator, 4.5f);
    // Within the interval nothing more leaves.
    visitor_array.process_visitors_generate_walker();
    EXPECT_EQ(visitor_array.count() - slots_before, made);
}

}  // namespace

namespace {

// While a restaurant is shown, the camera's target stays over its building:
// within its half footprint plus "scoffset" (128) in the building's frame,
// less whatever the eye lies beyond that (boundEye T).
TEST_F(FirmTest, TheCameraOnAShownRestaurantKeepsItsTargetOverTheBuilding) {
    write_flr("O", {marked_storey(0, true)});
    reset_city_camera_limits();
    struct Case {
        const char* what;
        float yaw;
        float target_x;
        float min_x, max_x;  // where the clamped target may end on x
    };
    // A 2 x 3 building at (1024, 1152): 384 across its x axis, 512 along y.
    const Case cases[] = {
        {"heading 0: beyond the side", 0.0f, 1024 + 450, 1024 + 200, 1024 + 384.01f},
        {"turned a quarter: its long side lies along x", 1.5707964f, 1024 + 450, 1024 + 449.9f, 1024 + 450.1f},
    };
    // At heading 0 half of 2 cells is 256, and 128 more makes 384, so a target 450 out is pulled
    // back; the lower bound of 200 leaves room for what the eye takes off. Turned by a quarter,
    // half of 3 cells plus 128 is 512, and 450 stays where it is.
    for (const Case& c : cases) {
        Firm* f = add_firm(kPlayer, 1, 1, 1024, 1152);
        // Turns the firm on its spot, as add_firm() places it at heading 0.
        f->place(city_id, 1024, 1152, 0, c.yaw);
        city_view.city_index = city_id;
        city_view.selected_occupier = f->id;
        CameraParams camera{};
        camera.target = {c.target_x, 1152, 0};
        camera.pitch = 1.57f;
        camera.distance = 400;
        city_view.clamp_camera(&camera);
        EXPECT_GE(camera.target.x, c.min_x) << c.what;
        EXPECT_LE(camera.target.x, c.max_x) << c.what;
        EXPECT_NEAR(camera.target.y, 1152, 1.0f) << c.what;
        occupier_array.remove(f->id);
    }
    city_view.city_index = 0;
    reset_city_camera_limits();
}

// Indoors the target stands at the height of the floor on show, whatever
// height it came with: a target left on the ground under an upper storey put
// the eye down on that storey.
TEST_F(FirmTest, TheCameraOnAShownFloorAimsAtThatFloorsHeight) {
    write_flr("", {marked_storey(0, true)});
    reset_city_camera_limits();
    Firm* f = add_firm(kPlayer, 2, 2, 1024, 1152);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->floor_count(), 2);
    city_view.city_index = city_id;
    city_view.selected_occupier = f->id;
    for (i32 storey : {1, 2}) {
        const Floor* floor = f->get_floor(storey);
        city_view.floor_id = i16(floor->id);
        CameraParams camera{};
        // Starts at height 0, so the height found afterwards was set by clamp_camera().
        camera.target = {1024, 1152, 0};
        camera.pitch = 0.8f;
        camera.distance = 600;
        city_view.clamp_camera(&camera);
        EXPECT_EQ(camera.target.z, floor->transform._43) << "storey " << storey;
    }
    // Without this, two floors at one height would pass the loop above and prove nothing about the
    // storey.
    EXPECT_GT(f->get_floor(2)->transform._43, f->get_floor(1)->transform._43) << "the upper storey stands higher";
    city_view.floor_id = 0;
    city_view.selected_occupier = 0;
    city_view.city_index = 0;
    occupier_array.remove(f->id);
    reset_city_camera_limits();
}

}  // namespace
