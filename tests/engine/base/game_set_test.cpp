/*
 * Checks how sets of tables are found in a RESOURCE directory, opened by number and read, and
 * which mistakes end the program. The fixture writes small sets to a temporary directory. Each
 * test makes that directory current before init(), because the scan uses relative paths, then
 * opens a set by its number and after that its tables. Fatal cases run as exit tests: the failing
 * call happens in a child process, so the parent's GameSet stays usable.
 */
#include "engine/base/game_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/set_writer.h"

namespace {

using datagen::SetTable;

const SetTable kRoads = {
    "ROADNAME", {{"CODE", 'C', 8, 0}, {"NAME", 'C', 64, 0}}, {{"MAIN", "Main Street"}, {"HARBOUR", "Harbour Road"}}};
const SetTable kPics = {"PICTURE", {{"NAME", 'C', 12, 0}}, {{"logo.bmp"}}};

// Three sets, one of them with a lower-case file name: listed in name order
// without regard to case, and opened by code through the case-blind paths.
class GameSetTest : public testing::Test {
protected:
    void SetUp() override {
        datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game", {kRoads});
        datagen::write_set(dir.file("RESOURCE/INTERFAC.SET"), "INTERFAC", "Interface pictures", {kPics});
        datagen::write_set(dir.file("RESOURCE/mini.set"), "MINI", "", {});
    }
    TempDir dir;
};

// Cuts a fixed-width field out of a record without trimming, so the blanks that pad it stay in the
// result.
std::string field(const char* record, size_t at, size_t width) { return std::string(record + at, width); }

TEST_F(GameSetTest, ScanListsSetsWithTrimmedCodes) {
    ScopedCwd cwd(dir.path());
    GameSet sets;
    sets.init();
    EXPECT_TRUE(sets.initialized);
    EXPECT_FALSE(sets.set_open);
    ASSERT_EQ(sets.set_count, 3);
    EXPECT_STREQ(sets.sets[0].code, "INTERFAC");
    EXPECT_STREQ(sets.sets[0].description, "Interface pictures");
    EXPECT_STREQ(sets.sets[1].code, "MINI");
    EXPECT_STREQ(sets.sets[1].description, "");
    EXPECT_STREQ(sets.sets[2].code, "STD");
    EXPECT_STREQ(sets.sets[2].description, "Standard game");
    // Set numbers start at 1, so set n is sets[n - 1] and 0 is free to mean "not found".
    EXPECT_EQ(sets.find_set("STD"), 3);
    EXPECT_EQ(sets.find_set("MINI"), 2);
    // Codes must match exactly: other case, a trailing blank, a shorter prefix and a longer name
    // all fail.
    for (const char* absent : {"std", "STD ", "", "ST", "INTERFACE"}) EXPECT_EQ(sets.find_set(absent), 0) << absent;
    sets.deinit();
    EXPECT_EQ(sets.set_count, 0);
    EXPECT_EQ(sets.sets, nullptr);
}

TEST_F(GameSetTest, TablesOfTheOpenSet) {
    ScopedCwd cwd(dir.path());
    GameSet sets;
    sets.init();
    sets.open_set(sets.find_set("STD"));
    EXPECT_TRUE(sets.set_open);
    EXPECT_EQ(sets.current_set, 3);

    DataBase* roads = sets.open_db("ROADNAME");
    ASSERT_EQ(roads, sets.get_db());
    ASSERT_EQ(roads->record_count(), 2);
    EXPECT_EQ(field(roads->read(2), 0, 8), "HARBOUR ");
    EXPECT_EQ(field(roads->read(2), 8, 12), "Harbour Road");
    DataBase* header = sets.open_db("HEADER");
    // The code is padded to 8 bytes, so the description starts at offset 8.
    EXPECT_EQ(field(header->read(1), 0, 16), "STD     Standard");

    // Switching to another set and back, as the interface's picture reader does.
    const i32 remembered = sets.current_set;
    sets.open_set(sets.find_set("INTERFAC"));
    EXPECT_EQ(field(sets.open_db("PICTURE")->read(1), 0, 8), "logo.bmp");
    sets.close_set();
    EXPECT_FALSE(sets.set_open);
    // get_db() still returns an object once the set is closed, but reading from it gives null.
    EXPECT_EQ(sets.get_db()->read(1), nullptr);
    sets.open_set(remembered);
    EXPECT_EQ(field(sets.open_db("ROADNAME")->read(1), 8, 11), "Main Street");

    sets.open_set(sets.find_set("MINI"));
    EXPECT_EQ(sets.open_db("HEADER")->record_count(), 1);
}

TEST_F(GameSetTest, ShortHeaderRecordReadsAsBlankRest) {
    // The record is 5 bytes long and ends before any description, which must then read as empty.
    std::string header = datagen::dbf_image({{"CODE", 'C', 5, 0}}, {{"TINY"}});
    datagen::write_res_x(dir.file("RESOURCE/TINY.SET"), {{"HEADER", header}});
    ScopedCwd cwd(dir.path());
    GameSet sets;
    sets.init();
    i32 n = sets.find_set("TINY");
    ASSERT_NE(n, 0);
    EXPECT_STREQ(sets.sets[n - 1].description, "");
}

TEST_F(GameSetTest, FatalTexts) {
    ScopedCwd cwd(dir.path());
    GameSet sets;
    sets.init();
    sets.open_set(sets.find_set("STD"));
    EXPECT_EXIT(sets.open_db("MISSING"), testing::ExitedWithCode(254), "Vantrello 2: Error Loading MISSING\n");
    // Table names are matched with case, unlike the file names of the sets.
    EXPECT_EXIT(sets.open_db("roadname"), testing::ExitedWithCode(254), "Error Loading roadname\n");
    EXPECT_EXIT(sets.open_db("RELEASE"), testing::ExitedWithCode(254),
                "Vantrello 2: Open Beta Version Resource Incompatible !\n");
    // Numbers 1 to 3 exist, so 0 and 4 are the nearest wrong ones; 0 is also what find_set()
    // returns for an unknown code.
    EXPECT_EXIT(sets.open_set(0), testing::ExitedWithCode(254), "Game set 0 does not exist");
    EXPECT_EXIT(sets.open_set(4), testing::ExitedWithCode(254), "Game set 4 does not exist");
}

TEST_F(GameSetTest, DamagedSetsAreFatal) {
    // A table whose header promises a record more than the item holds.
    std::string roads = datagen::dbf_image(kRoads.columns, kRoads.rows);
    // Byte 4 is the low byte of the table's record count: it now says 3 while the data holds 2
    // rows. Opening the set still works, and the damage is found when the table is opened.
    roads[4] = 3;
    datagen::write_res_x(dir.file("RESOURCE/STD.SET"),
                         {{"HEADER", datagen::set_header_image("STD", "Standard game")}, {"ROADNAME", roads}});
    ScopedCwd cwd(dir.path());
    GameSet sets;
    sets.init();
    sets.open_set(sets.find_set("STD"));
    EXPECT_EXIT(sets.open_db("ROADNAME"), testing::ExitedWithCode(254),
                "Damaged table ROADNAME in RESOURCE.STD.SET\\.");

    // A set without a HEADER table already stops the scan in init(). The dots in the expected path
    // match whichever separator is printed.
    datagen::write_res_x(dir.file("RESOURCE/NOHEAD.SET"), {{"ROADNAME", roads}});
    GameSet again;
    EXPECT_EXIT(again.init(), testing::ExitedWithCode(254), "Error Loading HEADER of RESOURCE.NOHEAD.SET");
}

}  // namespace
