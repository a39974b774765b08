// Saved people whose model numbers the current model tables no longer have:
// a unit, a visitor and a walker take the first model of their model class
// (1 when the class has none, and a number of 0 stays); a staff candidate
// takes the first body of its job and of the model kind its sex gives.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/visitor.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "game/save/save_sections.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/res/unit_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Both tests damage records in the live arrays, push them through a save section and back, and
// check what the load put in place of the lost numbers. The expected values rest on the small
// tables that SetUp builds, so a changed row there changes them too.
class SaveModelRepairTest : public SetFixture {
protected:
    void SetUp() override {
        // The names match the model columns of M_BODY and M_HEAD below; one byte of content is
        // enough for these tests.
        for (const char* name : {"BodyA", "BodyB", "BodyC", "BodyD"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        dir.write("MODEL/INTERIOR/UNIT/HeadA.SMO", "m");
        // Row order matters, because model numbers count rows from 1: BodyA is 1, BodyB 2, BodyC 3
        // and BodyD 4. Classes count the same way, so Waiter is 1, Guest 2 and c5 is 5. Inserting
        // or reordering rows shifts the numbers the tests expect.
        open_set({{"UNIT",
                   datagen::kUnitColumns,
                   {{"CUSTOMER", "Customer", "", "0", "0", "0"},
                    {"CHEF", "Chef", "", "1", "1", "1"},
                    {"APPRENT", "Apprentice", "", "1", "1", "1"},
                    {"BARTEND", "Bartender", "", "1", "1", "1"},
                    {"MANAGER", "Captain", "", "1", "1", "1"},
                    {"CASHIER", "Cashier", "", "1", "1", "1"},
                    {"WAITER", "Server", "", "1", "1", "1"}}},
                  {"ANIMATE", datagen::kAnimateColumns, {}},
                  {"M_CLASS",
                   datagen::kModelClassColumns,
                   {{"Waiter", "M", "", "", "", ""},
                    {"Guest", "M", "", "", "", ""},
                    {"c3", "M", "", "", "", ""},
                    {"c4", "M", "", "", "", ""},
                    {"c5", "M", "", "", "", ""}}},
                  {"M_TEX", datagen::kModelTexColumns, {{"Face", "HEAD_N", "FACE", "f"}}},
                  {"M_UNIQ", datagen::kModelUniqueColumns, {}},
                  {"M_BODY",
                   datagen::kModelBodyColumns,
                   {{"Guest", "WAITER", "BodyA", "", "", "", "", ""},
                    {"c5", "CHEF", "BodyB", "", "", "", "", ""},
                    {"Waiter", "WAITER", "BodyC", "", "", "", "", ""},
                    {"c5", "WAITER", "BodyD", "", "", "", "", ""}}},
                  {"M_HEAD", datagen::kModelHeadColumns, {{"Guest", "WAITER", "HeadA", "", "", "FACE"}}}});
        unit_res.load();
        animation_res.init();
        model_res.init();
        // The tests use 7, 9 and 12 as lost numbers, which holds only while the tables stay this
        // short. A fatal failure here keeps the test body from running on half-loaded tables.
        ASSERT_EQ(model_res.body_count, 4);
        ASSERT_EQ(model_res.head_count, 1);
    }
    void TearDown() override {
        unit_array.clear();
        visitor_array.deinit();
        // The staff records come from append() and not from a table load, so the flag is set by
        // hand before free().
        staff_res.loaded = 1;
        staff_res.free();
        model_res.deinit();
        animation_res.deinit();
        unit_res.free();
        SetFixture::TearDown();
    }

    // Writes one section to a scratch file and reads it back through the matching loader. The
    // output is closed before the file is opened again, so the loader sees everything written.
    // Each call reuses the same file name.
    std::string round_trip(bool (*save)(File&), bool (*load)(File&)) {
        const std::string path = dir.path() + "/SECTION.BIN";
        File out;
        EXPECT_TRUE(out.create(path.c_str(), true, true));
        EXPECT_TRUE(save(out));
        out.close();
        File in;
        EXPECT_TRUE(in.open(path.c_str(), false, true));
        EXPECT_TRUE(load(in));
        in.close();
        return path;
    }
};

TEST_F(SaveModelRepairTest, LostModelsBecomeTheFirstOfTheirClass) {
    struct Row {
        i16 model_class;
        i16 body, head;
        i16 body_after, head_after;
    };
    // In the second row body 4 belongs to c5, not to Guest, yet it stays: a number is replaced
    // when the table lacks it, not when its class differs. Head 7 is past the single head, so it
    // becomes Guest's first, 1.
    const Row rows[] = {
        {1, 9, 0, 3, 0},  // the Waiter class's first body; no head stays none
        {2, 4, 7, 4, 1},  // a body the tables still have stays
        {3, 9, 9, 1, 1},  // a class without bodies or heads
    };
    for (const Row& row : rows) {
        // Both arrays are emptied on each pass so that the new unit and visitor are number 1
        // again, which the lookups after loading rely on.
        unit_array.clear();
        Unit* unit = unit_array.get(unit_array.add_unit(UNIT_RECEPT));
        unit->look.model_class = row.model_class;
        unit->look.body_model = row.body;
        unit->look.head_model = row.head;
        visitor_array.deinit();
        // The raw allocation runs no constructor, so clear() has to set the fields before any are
        // used. The array takes the pointer, and the index it returns becomes the visitor's id.
        Visitor* v = static_cast<Visitor*>(MEM_ALLOC(i32(sizeof(Visitor))));
        v->clear();
        v->id = u32(visitor_array.visitors.add(&v));
        v->appearance = unit->look;

        round_trip(save_units, load_units);
        round_trip(save_visitors, load_visitors);
        // Looked up afresh after the load, since loading may replace the objects that unit and v
        // point to.
        const UnitAppearance& unit_look = unit_array.get(1)->look;
        const UnitAppearance& visitor_look = visitor_array.get(1)->appearance;
        for (const UnitAppearance* look : {&unit_look, &visitor_look}) {
            EXPECT_EQ(i32(look->body_model), row.body_after) << "class " << row.model_class;
            EXPECT_EQ(i32(look->head_model), row.head_after) << "class " << row.model_class;
        }
    }
}

TEST_F(SaveModelRepairTest, StaffCandidatesTakeTheFirstBodyOfTheirJobAndKind) {
    staff_res.loaded = 1;
    struct Row {
        char gender;
        i16 job;
        i16 body_after;
    };
    // Job and kind must both match: BodyC has the server's job but class Waiter, so the first row
    // passes over it and gets BodyD, 4. The chef gets BodyB, 2. With only five classes, kind 10
    // finds nothing and falls back to 1.
    const Row rows[] = {
        {'M', UNIT_SERVER, 4},  // kind 5 ("c5") and the server's job
        {'M', UNIT_CHEF, 2},
        {'F', UNIT_SERVER, 1},  // no body of kind 10
    };
    for (const Row& row : rows) {
        StaffInfo& s = *staff_res.get(staff_res.append());
        s.gender = row.gender;
        s.job = row.job;
        // 12 is past the four bodies, so every candidate needs a replacement, while head 0 must
        // come back unchanged.
        s.body_model = 12;
        s.head_model = 0;
    }
    round_trip(save_staff_records, load_staff_records);
    // Staff numbers start at 1 and rows at 0, hence the offset; the bound must follow the number
    // of rows.
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(i32(staff_res.get(i + 1)->body_model), rows[i].body_after) << "candidate " << i + 1;
        EXPECT_EQ(i32(staff_res.get(i + 1)->head_model), 0) << "a whole-body record keeps no head";
    }
}

}  // namespace
