/*
 * Checks how fields of fixed width in a table record become texts, numbers and flags, and then how
 * the ROOM table is loaded and searched with them. The room tests write a set into a temporary
 * folder, make that the working folder, open the set and only then call room_res.init, since each
 * step relies on the one before. room_res and game_set are shared by the whole program, so
 * TearDown releases both after each test. Broken tables end the process, which is why those cases
 * run as exit tests.
 */
#include "game/res/table_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "game/res/room_res.h"
#include "tests/support/sample_set.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

using datagen::DbfRow;

// The field conversions, reached through a reader of no table.
struct Fields : TableReader {
    using TableReader::flag_field;
    using TableReader::float_field;
    using TableReader::int_field;
    using TableReader::shown_text_field;
    using TableReader::text_field;
};

// Converts the field that starts at byte 2, through shown_text_field when `shown` is set. The
// buffer limits the width to 63 characters and the closing zero.
std::string text(const char* source, int width, bool shown = false) {
    char out[64];
    if (shown)
        Fields::shown_text_field(out, source, 2, width);
    else
        Fields::text_field(out, source, 2, width);
    return out;
}

TEST(TableFields, TextsNumbersAndFlags) {
    // Each source starts two bytes before the field, to check the offset.
    EXPECT_EQ(text("xx  abc  yy", 7), "  abc");
    // Trailing spaces are cut and leading ones kept, so a field of nothing but spaces ends up
    // empty.
    EXPECT_EQ(text("xx       yy", 7), "");
    EXPECT_EQ(text("xxCaf\x82 yy", 5, true), "Caf\xE9");  // code page 850 to 1252
    EXPECT_EQ(text("xxCaf\x82 yy", 5), "Caf\x82");        // codes stay as stored

    // Reading stops at the first character that is not part of the number; a blank field gives 0.
    EXPECT_EQ(Fields::int_field("xx12ab", 2, 4), 12);
    EXPECT_EQ(Fields::int_field("xx    ", 2, 4), 0);
    EXPECT_EQ(Fields::int_field("xx  -7", 2, 4), -7);
    EXPECT_EQ(Fields::int_field("xx12345", 2, 3), 123);  // no further than the width
    EXPECT_FLOAT_EQ(Fields::float_field("xx 1.5", 2, 4), 1.5f);
    EXPECT_FLOAT_EQ(Fields::float_field("xx    ", 2, 4), 0.0f);

    EXPECT_EQ(Fields::flag_field("xxY", 2), 1);
    // Only a capital Y sets the flag.
    EXPECT_EQ(Fields::flag_field("xxy", 2), 0);
    EXPECT_EQ(Fields::flag_field("xxN", 2), 0);
}

class RoomResTest : public testing::Test {
protected:
    // Other columns than the ROOM schema can be passed, to write records shorter than the reader
    // expects.
    void write_rooms(const std::vector<DbfRow>& rows, const char* columns = datagen::kRoomColumns) {
        datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"ROOM", datagen::parse_dbf_columns(columns), rows}});
    }
    // Needs the set file written and the working folder changed to `dir`, because the set is
    // looked up by name and not by path.
    void open_set() {
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
    }
    void TearDown() override {
        room_res.deinit();
        game_set.deinit();
    }
    TempDir dir;
};

// The rows hold a code used twice, a name with leading spaces and an accent in UTF-8, a negative
// number and a blank one.
const std::vector<DbfRow> kRooms = {
    {"KITCHEN", "Kitchen", "Where the chefs cook", "9", "3", "80", "2"},
    {"CAFE", "  Caf\xC3\xA9", "", "-12", "", "7", "99"},
    {"KITCHEN", "Second kitchen", "", "1", "1", "1", "1"},
};

TEST_F(RoomResTest, LoadsEveryRecordAndFindsByExactCode) {
    write_rooms(kRooms);
    ScopedCwd cwd(dir.path());
    open_set();
    room_res.init();
    ASSERT_EQ(room_res.loaded, 1);
    ASSERT_EQ(room_res.count, 3);

    const RoomRecord* kitchen = room_res.get(1);
    EXPECT_EQ(kitchen->number, 1);
    EXPECT_STREQ(kitchen->code, "KITCHEN");
    EXPECT_STREQ(kitchen->name, "Kitchen");
    EXPECT_EQ(kitchen->value_a, 9);
    EXPECT_EQ(kitchen->value_b, 3);
    EXPECT_EQ(kitchen->value_c, 80);
    EXPECT_EQ(kitchen->value_d, 2);

    const RoomRecord* cafe = room_res.get(2);
    EXPECT_EQ(cafe->number, 2);
    EXPECT_STREQ(cafe->name, "  Caf\xE9");  // leading spaces kept, code page 1252
    EXPECT_EQ(cafe->value_a, -12);
    // The blank field is read as 0.
    EXPECT_EQ(cafe->value_b, 0);
    EXPECT_EQ(cafe->value_d, 99);

    EXPECT_EQ(room_res.find("CAFE"), 2);
    EXPECT_EQ(room_res.find("KITCHEN"), 1);  // the first of two
    // Case and length both have to match: neither the shorter KITCHE nor the longer KITCHENS finds
    // KITCHEN. A miss can be 0 because records are numbered from 1.
    for (const char* absent : {"kitchen", "Cafe", "KITCHE", "KITCHENS", "", "STORE"})
        EXPECT_EQ(room_res.find(absent), 0) << absent;
    EXPECT_EQ(room_res.find(nullptr), 0);
}

TEST_F(RoomResTest, ReloadKeepsOneCopyAndDeinitFreesIt) {
    write_rooms(kRooms);
    ScopedCwd cwd(dir.path());
    open_set();
    // The first load leaves the set's own buffers behind; count from there.
    room_res.init();
    room_res.deinit();
    const i32 before = mem.block_count();
    room_res.init();
    const i32 loaded = mem.block_count();
    // All the records share a single block of memory.
    EXPECT_EQ(loaded, before + 1);
    // A second init without a deinit must not leak: the block count stays the same, and so does
    // the number of records.
    room_res.init();
    EXPECT_EQ(mem.block_count(), loaded);
    EXPECT_EQ(room_res.count, 3);
    room_res.deinit();
    EXPECT_EQ(mem.block_count(), before);
    EXPECT_EQ(room_res.loaded, 0);
    EXPECT_EQ(room_res.count, 0);
    room_res.deinit();  // a second deinit finds nothing to free
}

TEST_F(RoomResTest, EmptyTable) {
    write_rooms({});
    ScopedCwd cwd(dir.path());
    open_set();
    room_res.init();
    // A table without rows counts as loaded. Only a table that is absent from the set is an error.
    EXPECT_EQ(room_res.loaded, 1);
    EXPECT_EQ(room_res.count, 0);
    EXPECT_EQ(room_res.find("KITCHEN"), 0);
    EXPECT_EQ(room_res.find(""), 0);
}

TEST_F(RoomResTest, SampleSetHoldsTheRoomKinds) {
    const std::string csv = datagen::read_file(sample_source_dir() + "/sets/STD/ROOM.csv");
    // The first line of the sample's CSV is its column list and must equal the schema, or the
    // sample would be written with fields in other places than the reader takes them from.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), datagen::kRoomColumns);
    write_sample_set(dir.path());
    ScopedCwd cwd(dir.path());
    open_set();
    room_res.init();
    ASSERT_GT(room_res.count, 0);
    const i32 kitchen = room_res.find("KITCHEN");
    ASSERT_GT(kitchen, 0);
    EXPECT_STREQ(room_res.get(kitchen)->name, "Kitchen");
}

using RoomResDeath = RoomResTest;

TEST_F(RoomResDeath, MissingShortAndOutOfRange) {
    ScopedCwd cwd(dir.path());
    datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game", {});
    // EXPECT_EXIT runs its block in a child process, so the set opened there is not open in this
    // one. This set has no ROOM table at all.
    EXPECT_EXIT(
        {
            open_set();
            room_res.init();
        },
        testing::ExitedWithCode(254), "Error Loading ROOM");

    // Records that end before the last field the reader takes.
    write_rooms({{"KITCHEN", "Kitchen", "", "1"}}, "CODE:C:8,NAME:C:25,NOTE:C:50,VALUE_A:N:5");
    // The four columns take 8 + 25 + 50 + 5 = 88 bytes, 12 short of the 100 that the reader needs.
    EXPECT_EXIT(
        {
            open_set();
            room_res.init();
        },
        testing::ExitedWithCode(254), "Table ROOM is damaged: its records hold 88 bytes, 100 expected");

    // Opened and loaded in this process now, so that the children below start with three records.
    write_rooms(kRooms);
    open_set();
    room_res.init();
    // Valid numbers run from 1 to the count, so 0 and 4 are both fatal. The brackets are escaped
    // because the message is matched as a regular expression.
    EXPECT_EXIT(room_res.get(0), testing::ExitedWithCode(254), "Table ROOM has no record 0 \\(it holds 3\\)");
    EXPECT_EXIT(room_res.get(4), testing::ExitedWithCode(254), "Table ROOM has no record 4");
    EXPECT_EQ(room_res.get(3)->value_a, 1);
}

}  // namespace
