#pragma once
// A game set with the CITY and BUILDING tables, the game-play keys the city
// code reads and an empty scene of each city's map folder, opened in a
// fresh folder; the city arrays are emptied after each test.
#include <string>
#include <vector>

#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/res/city_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/walker_emitter.h"
#include "game/res/game_play.h"
#include "tests/game/res/set_fixture.h"

// Every game-play key the cities, occupiers and buildings read, without the
// end mark, for fixtures that add their own.
extern const char kCityGamePlayKeys[];

// A CITY row of the fixture's game set.
datagen::DbfRow city_row(const char* name, const char* population, const char* land_price, const char* map);

class CityFixture : public SetFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The tables of the fixture's game set; a fixture that needs more adds
    // its own to these.
    virtual std::vector<TableRows> set_tables();
    // A city of the first CITY record ("Testville", land-price factor 1.5).
    i32 add_test_city(i16 width, i16 height);
    // A map folder without sectors whose bounds give a city of that size.
    void write_map(const std::string& map, i16 width, i16 height);
    City* city(i32 id) const { return city_array.get_city(id); }
};
