#pragma once
// The placement tests: the interior tests' item tables with the interior
// texts loaded as their section and number, the status line recording, and
// the verdict of each check read back (and cleared) as that text.
#include <string>

#include "game/cityview/city_view.h"
#include "tests/game/interior/item_fixture.h"
#include "tests/support/inter_texts.h"
#include "tests/support/temp_dir.h"

class PlacementTest : public ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        load_inter_texts(texts);
        city_view.place_error_recording = 1;
    }
    void TearDown() override {
        city_view.place_error_recording = 0;
        city_view.clear_place_error();
        city_view.pending_set_active = 0;
        unload_inter_texts();
        ItemTablesTest::TearDown();
    }

    // The last verdict, cleared for the next check.
    static std::string verdict() {
        const std::string text = city_view.place_error_text.c_str();
        city_view.clear_place_error();
        return text;
    }

    // A definition of known heights (no model is loaded for them).
    static i16 define_sized(const ItemRow& spec, float low = 0, float high = 10) {
        const i16 info = define(spec);
        ItemInfo* def = item_res.get_info(info);
        def->height_range_known = 1;
        def->lowest = low;
        def->highest = high;
        return info;
    }

    // Type t may stand only in rooms of these types (none: nowhere).
    static void allow_rooms(i16 type, std::initializer_list<i16> rooms) {
        ItemType& t = item_res.types[type - 1];
        for (i16& r : t.rooms) r = 0;
        i32 k = 0;
        for (i16 r : rooms) t.rooms[k++] = r;
    }

    TempDir texts;
};
