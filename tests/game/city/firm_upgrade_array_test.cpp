// Buildings and their exterior upgrades: the default upgrades a new building
// receives by footprint, firm type and storeys, the records of the upgrade
// array and the building's list, and what is not a building.
#include <gtest/gtest.h>

#include "game/city/building.h"
#include "game/city/firm_upgrade_array.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/game/city/city_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

using Row = datagen::DbfRow;

Row upgrade_row(const char* code, const char* firm, const char* storey, const char* level, const char* w, const char* d,
                const char* replaces = "") {
    return {code, code, "An upgrade", "", firm, storey, "", level, "100", w, d, "0", replaces, "", "", "", "", ""};
}

Row firm_row(const char* code) {
    Row row(18);
    row[0] = code;
    return row;
}

class FirmUpgradeArrayTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        open_set(
            {{"CITY", datagen::kCityColumns, {city_row("Testville", "100000", "1.5", "TESTV")}},
             {"BUILDING",
              datagen::kBuildingColumns,
              {{"STEAK", "Steak house", "1", "24", "24", "3", "3"},
               {"FRENCH", "Bistro", "1", "24", "24", "3", "3"},
               {"STEAK", "Long steak house", "2", "24", "32", "3", "4"}}},
             {"FIRM", datagen::kFirmColumns, {firm_row("STEAK"), firm_row("FRENCH")}},
             {"FUPGRADE",
              datagen::kFirmUpgradeColumns,
              {upgrade_row("GROUND", "STEAK", "gf", "0", "3", "3"), upgrade_row("UPPER", "STEAK", "ff", "0", "3", "3"),
               upgrade_row("ROOF", "STEAK", "rf", "0", "3", "3"), upgrade_row("AWNING", "STEAK", "gf", "1", "3", "3"),
               upgrade_row("BISTRO", "FRENCH", "gf", "0", "3", "3"),
               upgrade_row("LONG", "STEAK", "gf", "0", "3", "4")}}});
        city_res.init();
        firm_res.init_code();
        building_res.init();
        firm_upgrade_item_res.init();
        city_id = i16(add_test_city(16, 16));
    }
    void TearDown() override {
        CityFixture::TearDown();
        firm_upgrade_array.deinit();
        firm_upgrade_item_res.deinit();
        firm_res.free();
    }
    Building* building(i32 id) const { return occupier_array.get_occupier(id)->as_building(); }
    // The upgrade codes a building carries, in its list's order.
    std::vector<std::string> codes(i32 id) const {
        std::vector<std::string> out;
        const Building* b = building(id);
        for (i32 n = 1; n <= b->upgrades.count; ++n)
            out.push_back(firm_upgrade_item_res.get(firm_upgrade_array.get(b->get_upgrade_item(n))->upgrade)->code);
        return out;
    }

    i16 city_id = 0;
};

TEST_F(FirmUpgradeArrayTest, NewBuildingsCarryTheDefaultsThatFitThem) {
    struct Case {
        i16 record;
        i16 storeys;
        std::vector<std::string> upgrades;
    } cases[] = {
        {1, 1, {"GROUND", "ROOF"}},           // one storey: no first-floor upgrade
        {1, 2, {"GROUND", "UPPER", "ROOF"}},  // level 1 (the awning) is never a default
        {2, 2, {"BISTRO"}},                   // the building's own firm type
        {3, 2, {"LONG"}},                     // its own footprint
    };
    float x = 384;
    for (const Case& c : cases) {
        const i32 id = occupier_array.add_building(city_id, x, 384, 0, 0, c.record, c.storeys, 0);
        x += 1024;
        EXPECT_EQ(codes(id), c.upgrades) << building_res.get(c.record)->name << ", " << c.storeys;
        const Building* b = building(id);
        ASSERT_NE(b->upgrade_actors, nullptr);
        for (i32 n = 1; n <= b->upgrades.count; ++n)
            EXPECT_EQ(firm_upgrade_array.get(b->get_upgrade_item(n))->building, id);
    }
}

TEST_F(FirmUpgradeArrayTest, RecordsComeAndGoWithTheirBuilding) {
    const i32 id = occupier_array.add_building(city_id, 384, 384, 0, 0, 1, 1, 0);
    ASSERT_EQ(building(id)->upgrades.count, 2);
    const i32 awning = firm_upgrade_array.add(id, firm_upgrade_item_res.find_by_code("AWNING"));
    ASSERT_GT(awning, 0);
    EXPECT_EQ(codes(id), (std::vector<std::string>{"GROUND", "ROOF", "AWNING"}));
    const FirmUpgradeEntry* entry = firm_upgrade_array.get(awning);
    EXPECT_EQ(entry->id, awning);
    EXPECT_EQ(entry->building, id);

    firm_upgrade_array.del(building(id)->get_upgrade_item(1));
    EXPECT_EQ(codes(id), (std::vector<std::string>{"ROOF", "AWNING"}));
    EXPECT_EQ(building(id)->upgrades.count, 2);

    // Nothing is added to what is not a building, nor an upgrade not in the table.
    const i32 plot = occupier_array.add_empty_space(city_id, 2048, 2048, 0, 0, 2, 2, 0);
    const i32 before = firm_upgrade_array.size();
    EXPECT_EQ(firm_upgrade_array.add(plot, 1), 0);
    EXPECT_EQ(firm_upgrade_array.add(999, 1), 0);
    EXPECT_EQ(firm_upgrade_array.add(id, 0), 0);
    EXPECT_EQ(firm_upgrade_array.add(id, 99), 0);
    EXPECT_EQ(firm_upgrade_array.size(), before);

    // The building's end frees its records.
    occupier_array.remove(id);
    EXPECT_EQ(firm_upgrade_array.get(awning), nullptr);
}

// A firm's new upgrade takes the place of the one it names as replaced.
class FirmUpgradeReplaceTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        // The fixture's tables again, with upgrades the building takes by hand
        // (level 1), two of which replace another.
        open_set({{"CITY", datagen::kCityColumns, {city_row("Testville", "100000", "1.5", "TESTV")}},
                  {"BUILDING", datagen::kBuildingColumns, {{"BISTRO", "Small house", "1", "12", "16", "2", "3"}}},
                  {"FUPGRADE",
                   datagen::kFirmUpgradeColumns,
                   {upgrade_row("SIGN", "", "gf", "1", "2", "3"), upgrade_row("AWNING", "", "gf", "1", "2", "3"),
                    upgrade_row("NEON", "", "gf", "1", "2", "3", "SIGN"),
                    upgrade_row("GLASS", "", "gf", "1", "2", "3", "NOSUCH")}}});
        firm_upgrade_item_res.init();
    }
    void TearDown() override {
        firm_upgrade_array.deinit();
        FirmFixture::TearDown();
        firm_upgrade_item_res.deinit();
    }
    std::vector<std::string> codes(const Building& b) const {
        std::vector<std::string> out;
        for (i32 n = 1; n <= b.upgrades.count; ++n)
            out.push_back(firm_upgrade_item_res.get(firm_upgrade_array.get(b.get_upgrade_item(n))->upgrade)->code);
        return out;
    }
    i32 add(i32 building, const char* code) {
        return firm_upgrade_array.add(building, firm_upgrade_item_res.find_by_code(code));
    }
};

TEST_F(FirmUpgradeReplaceTest, AFirmDropsItsLastUpgradeOfTheReplacedType) {
    Firm* f = add_firm(kPlayer);
    ASSERT_NE(f, nullptr);
    const i32 first_sign = add(f->id, "SIGN");
    add(f->id, "AWNING");
    add(f->id, "SIGN");
    ASSERT_EQ(codes(*f), (std::vector<std::string>{"SIGN", "AWNING", "SIGN"}));
    // The neon sign replaces the last sign only, whose record is freed.
    ASSERT_GT(add(f->id, "NEON"), 0);
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"SIGN", "AWNING", "NEON"}));
    EXPECT_NE(firm_upgrade_array.get(first_sign), nullptr);
    // The next one finds the first sign; then none is left to replace.
    add(f->id, "NEON");
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"AWNING", "NEON", "NEON"}));
    f->remove_upgrade_of_slot(firm_upgrade_item_res.find_by_code("NEON"));
    // A replaced model the table lacks names no type.
    add(f->id, "GLASS");
    EXPECT_EQ(codes(*f), (std::vector<std::string>{"AWNING", "NEON", "NEON", "GLASS"}));
}

TEST_F(FirmUpgradeReplaceTest, ABuildingThatIsNoFirmKeepsWhatANewUpgradeReplaces) {
    const i32 id = occupier_array.add_building(city_id, 3000, 3000, 0, 0, kHouseRecord, 1, 0);
    Building* b = occupier_array.get_occupier(id)->as_building();
    add(id, "SIGN");
    add(id, "NEON");
    EXPECT_EQ(codes(*b), (std::vector<std::string>{"SIGN", "NEON"}));
    // An upgrade number outside the table changes nothing.
    b->remove_upgrade_of_slot(99);
    EXPECT_EQ(b->upgrades.count, 2);
}

}  // namespace
