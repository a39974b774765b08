#pragma once
// Restaurants in a city of the city tests' set, on the sample tuning table:
// the BUILDING record 1 ("Small house", a 12 x 16 floor grid on 2 x 3 city
// cells) with floor files written by the project's floor-file writer, the
// player's company (1) and a computer company (2). Firms are emptied after
// each test.
#include <cstdio>
#include <string>
#include <vector>

#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "tests/game/city/city_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/floor_file_writer.h"

class FirmFixture : public CityFixture {
protected:
    static constexpr i16 kHouseRecord = 1;  // "Small house"
    static constexpr i32 kGridW = 12, kGridH = 16;
    static constexpr i16 kPlayer = 1, kComputer = 2;

    void SetUp() override {
        CityFixture::SetUp();
        const std::string dir = sample_source_dir() + "/gameplay/";
        for (const char* name : {"GAMEPLAY.txt", "UNITS.txt"}) {
            const std::string text = datagen::read_file(dir + name);
            game_play_res.parse_text(text.data(), i32(text.size()));
        }
        load_firm_rating_constants();
        load_tables();
        const u8 colour[4] = {200, 0, 0, 255};
        group_array.add(GROUP_CLASS_PLAYER, "Player", "P", colour);
        group_array.add(GROUP_CLASS_AI, "Rival", "R", colour);
        game_clock.clear();
        game_clock.minute = 600;
        firm_array.init();
        city_id = i16(add_test_city(16, 16));
    }
    void TearDown() override {
        city_view.selected_occupier = 0;
        city_view.floor_id = 0;
        franchise_array.clear();
        city_array.deinit();
        occupier_array.deinit();
        firm_array.clear();
        floor_array.deinit();
        group_array.clear();
        game_clock.clear();
        CityFixture::TearDown();
    }

    // Tables a fixture reads before the companies are made, which take in
    // what the ingredient table offers them.
    virtual void load_tables() {}

    // FLX\Small house[O].FLR of the given storeys' layouts.
    void write_flr(const char* suffix, const std::vector<datagen::FloorLayout>& storeys) {
        dir.write(std::string("FLX/Small house") + suffix + ".FLR", datagen::floor_flr_file(kGridW, kGridH, storeys));
    }
    // A storey whose cell (0, 0) is `mark` (as a floor-file code), to tell
    // frames apart.
    static datagen::FloorLayout marked_storey(std::uint8_t mark, bool street) {
        datagen::FloorLayout l = datagen::sample_floor_layout(kGridW, kGridH, street);
        l[0] = mark;
        return l;
    }

    Firm* add_firm(i16 group, i16 storeys = 1, i16 above = 1, float x = 1024, float y = 1024) {
        FirmSettings s;
        s.storeys = storeys;
        s.storeys_above = above;
        s.group_id = group;
        s.name = "Chez Test";
        const i32 id = occupier_array.add_firm(city_id, x, y, 0, 0, kHouseRecord, s);
        Occupier* o = occupier_array.get_occupier(id);
        return o ? o->as_firm() : nullptr;
    }

    // A field of the packed firm record, read by value: GoogleTest's checks
    // take references, which a packed field cannot give.
    template <class T>
    static T val(T v) {
        return v;
    }

    // Sets a key of the loaded tuning table for one test; the key must be
    // there.
    static void set_tuning(const char* section, const char* key, const char* value) {
        GamePlaySection* s = game_play_res.find_section(section);
        GamePlayKey* k = s ? game_play_res.find_key(s, key) : nullptr;
        ASSERT_NE(k, nullptr) << section << " " << key;
        std::snprintf(k->value, sizeof k->value, "%s", value);
        // Values converted once per table are read again.
        ++game_play_res.generation;
    }

    i16 city_id = 0;
};
