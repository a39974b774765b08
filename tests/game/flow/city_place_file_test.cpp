// Paris of campaign 1 on the whole sample data set, written as a city map
// file the way the city editor writes one: its place buildings (the covered
// market with its place, script and name) are in the file, record by
// record, and the file still reads back whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/byte_order.h"
#include "game/city/city.h"
#include "game/city/city_file.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "interface/frontend/main_menu.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/campaign_scenario.h"

namespace {

// A place building's record: cells, direction, place byte, place code and
// the has-place flag; with a place its script, name flag (and name) and
// arena flag follow.
constexpr size_t kFixedBytes = 2 + 2 + 1 + 1 + 33 + 1;
constexpr size_t kScriptBytes = 261, kNameBytes = 33;
constexpr size_t kPlaneBytes = 16;

class CityPlaceFileTest : public TitleGameTest {};

TEST_F(CityPlaceFileTest, AWrittenCityKeepsItsPlaceBuildings) {
    main_menu.hide();
    ASSERT_TRUE(begin_campaign_at(1, kParisScenarioTitle));
    City* paris = city_view.current_city();
    ASSERT_NE(paris, nullptr);
    const i32 count = paris->list_count(City::PLACE_BUILDINGS);
    ASSERT_GT(count, 0);
    PlaceBuilding* market = nullptr;
    for (i32 n = 1; n <= count; ++n)
        if (PlaceBuilding* b = paris->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "MARKET"))
            market = b;
    ASSERT_NE(market, nullptr);
    ASSERT_NE(market->get_place(), nullptr);
    market->get_place()->set_script_name("MARKET.TXT");

    CityFile file{};
    const std::string path = tmp.path() + "/PARIS2.MAP";
    std::snprintf(file.path, sizeof file.path, "%s", path.c_str());
    file.write(*paris);
    const std::string bytes = TempDir::read(path);
    const u8* b = reinterpret_cast<const u8*>(bytes.data());

    // The records lie between their count and the bound planes, which end
    // the file; the last place building of the city's list comes first.
    const size_t planes = size_t(paris->list_count(City::CAMERA_PLANES));
    size_t end = bytes.size() - 2 - planes * kPlaneBytes;
    ASSERT_EQ(get16(b + end), planes) << "the bound planes end the file";
    size_t records = 0;
    for (i32 n = 1; n <= count; ++n) {
        const PlaceBuilding* p = paris->get_place_building(n);
        const Place* place = p->get_place();
        records += kFixedBytes;
        if (place) records += kScriptBytes + 1 + (place->place_name ? kNameBytes : 0) + 1;
    }
    const size_t start = end - records;
    ASSERT_EQ(i32(get16(b + start - 2)), count) << "the section's count";
    size_t at = start;
    bool market_found = false;
    for (i32 n = count; n >= 1; --n) {
        const PlaceBuilding* p = paris->get_place_building(n);
        EXPECT_EQ(i32(i16(get16(b + at))), p->cell_x);
        EXPECT_EQ(i32(i16(get16(b + at + 2))), p->cell_y);
        EXPECT_EQ(b[at + 5], p->mode);
        EXPECT_STREQ(reinterpret_cast<const char*>(b + at + 6), p->info()->name);
        const Place* place = p->get_place();
        ASSERT_EQ(b[at + 39], place ? 1 : 0);
        at += kFixedBytes;
        if (!place) continue;
        EXPECT_STREQ(reinterpret_cast<const char*>(b + at), place->script_name);
        at += kScriptBytes;
        ASSERT_EQ(b[at], place->place_name ? 1 : 0);
        ++at;
        if (place->place_name) {
            EXPECT_STREQ(reinterpret_cast<const char*>(b + at), place_name_res.get(place->place_name)->name);
            at += kNameBytes;
        }
        EXPECT_EQ(b[at], 0) << "no arenas";
        ++at;
        market_found |= p == market;
    }
    EXPECT_EQ(at, end);
    EXPECT_TRUE(market_found);
    EXPECT_NE(bytes.find("MARKET.TXT"), std::string::npos);

    // The reader takes the whole file, the place buildings' records with
    // it, applying nothing.
    CityFile again = file;
    EXPECT_EQ(again.read_image(b, i32(bytes.size()), *paris, 0), i32(bytes.size()));
}

}  // namespace
