// Exterior upgrades: what FUPGRADE gives each record (scores, storeys,
// links), the UPITEM.BIN cache byte for byte and when it is trusted, and
// what a cache that does not fit does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/base/byte_order.h"
#include "game/res/game_play.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/table_schemas.h"

namespace {

using Row = datagen::DbfRow;

// One FUPGRADE row in the text form the table stores. The tests fill it by position, so the order
// of the fields matters; a test that stops early gets the defaults, which describe a ground floor
// item of firm STEAK worth nothing.
struct Upgrade {
    const char* code;
    const char* model;
    const char* description = "";
    const char* firm = "STEAK";
    const char* storey = "gf";
    const char* level = "0";
    const char* value = "0";
    const char* score = "0";
    const char* replaces = "";
};

// Lays the fields out over 18 columns by position. The replaces name goes in twice, as column 13
// and as column 18: the first comes back as replaced, the last as links[4]. The fixed 3 and 4 come
// back as the two building codes.
Row upgrade_row(const Upgrade& u) {
    return {u.code, u.model, u.description, "",         u.firm, u.storey, "", u.level, u.value,
            "3",    "4",     u.score,       u.replaces, "",     "",       "", "",      u.replaces};
}

// Only the code and the name are filled; the other 16 cells stay empty but must be there for the
// row to match the FIRM columns.
Row firm_row(const char* code) {
    Row row(18);
    row[0] = code;
    row[1] = "A restaurant";
    return row;
}

// A maintenance factor of 0.5, which turns a value of 300 into an upkeep of 150.
constexpr char kUpkeep[] = "{MAINTAIN}\n[MAINCON2]0.5\n~";

class FirmUpgradeResTest : public SetFixture {
protected:
    // The tables are globals shared by the tests, so they are emptied here, before the base
    // fixture takes its own part down.
    void TearDown() override {
        firm_upgrade_item_res.deinit();
        firm_res.free();
        game_play_res.free();
        SetFixture::TearDown();
    }
    // Writes both tables into a set and reads them in. Firm codes are loaded before the upgrades,
    // whose firm column is resolved against them: with the default list STEAK is type 0 and FRENCH
    // type 1.
    void load(const std::vector<Upgrade>& upgrades, std::vector<const char*> firms = {"STEAK", "FRENCH"}) {
        std::vector<Row> rows, firm_rows;
        for (const Upgrade& u : upgrades) rows.push_back(upgrade_row(u));
        for (const char* f : firms) firm_rows.push_back(firm_row(f));
        open_set({{"FIRM", datagen::kFirmColumns, firm_rows}, {"FUPGRADE", datagen::kFirmUpgradeColumns, rows}});
        firm_res.init_code();
        firm_upgrade_item_res.init();
    }
    std::string bin() const { return datagen::read_file(dir.file("RESOURCE/UPITEM.BIN")); }
};

TEST_F(FirmUpgradeResTest, ScoresStoreysAndLinks) {
    // The dearest record, 300, sets the scale for the scores. The other rows bring one special
    // case each: a shared code with no description, a firm that FIRM does not hold, and a storey
    // code that is not known.
    load({{"SIGN", "SignBig", "A big sign", "STEAK", "gf", "0", "300"},
          {"SIGN", "SignSmall", "", "french", "ff", "1", "100", "0", "SignBig"},
          {"ROOF", "Roof", "A roof", "NOBODY", "rf", "2", "50"},
          {"FLAG", "Flag", "", "FRENCH", "xx", "0", "0"}});
    ASSERT_EQ(firm_upgrade_item_res.count, 4);
    const FirmUpgradeItemInfo* big = firm_upgrade_item_res.get(1);
    const FirmUpgradeItemInfo* small = firm_upgrade_item_res.get(2);
    EXPECT_EQ(big->score, 100) << "the dearest";
    EXPECT_EQ(small->score, 33) << "a third of the dearest";
    // 50 of 300 is 16.67 percent; the fraction is dropped, not rounded.
    EXPECT_EQ(firm_upgrade_item_res.get(3)->score, 16);
    EXPECT_STREQ(small->description, "A big sign") << "lent by the first record of its code";
    // FLAG shares its code with no other record, so there is no description to borrow.
    EXPECT_STREQ(firm_upgrade_item_res.get(4)->description, "");
    EXPECT_EQ(big->firm_type, 0);
    EXPECT_EQ(small->firm_type, 1) << "firm codes ignore case";
    EXPECT_EQ(firm_upgrade_item_res.get(3)->firm_type, -1);
    // In record order: gf, ff, rf, and the unknown xx, which falls to the catch-all kind.
    const i16 storeys[] = {UPGRADE_GROUND, UPGRADE_FIRST_FLOOR, UPGRADE_ROOF, UPGRADE_STOREY_OTHER};
    for (i32 n = 1; n <= 4; ++n) EXPECT_EQ(firm_upgrade_item_res.get(n)->storey_kind, storeys[n - 1]) << n;
    EXPECT_EQ(small->default_level, 1);
    EXPECT_EQ(small->building_code1, 3);
    EXPECT_EQ(small->building_code2, 4);
    // The model name SignBig is turned into the number of its record. Numbers start at 1, so 0 is
    // free to mean that nothing is replaced.
    EXPECT_EQ(small->replaced, 1);
    EXPECT_EQ(small->links[4], 1);
    EXPECT_EQ(big->replaced, 0);
    // Totals per firm type: the roof of no firm type counts nowhere.
    ASSERT_EQ(firm_upgrade_item_res.total_count, 2);
    EXPECT_EQ(firm_upgrade_item_res.totals[0], 100);
    // The small sign's 33 plus the flag's 0; both belong to FRENCH.
    EXPECT_EQ(firm_upgrade_item_res.totals[1], 33);
    // Two records carry this code; the first one is returned.
    EXPECT_EQ(firm_upgrade_item_res.find_by_code("sign"), 1);
    EXPECT_EQ(firm_upgrade_item_res.find_by_model("SIGNSMALL"), 2);
    EXPECT_EQ(firm_upgrade_item_res.find_by_model(""), 0);
    EXPECT_EQ(firm_upgrade_item_res.get(1)->get_model(), nullptr) << "no model file: no model";

    // The length leaves out the closing zero of the array. The text is read after the upgrades, so
    // the factor cannot have been worked into them at init.
    game_play_res.parse_text(kUpkeep, i32(sizeof kUpkeep - 1));
    EXPECT_FLOAT_EQ(big->get_upkeep(), 150.0f);
}

TEST_F(FirmUpgradeResTest, AllValuesZeroKeepTheTableScores) {
    // With no value above zero there is no dearest record to scale by, so the score column stands
    // as written.
    load({{"A", "ModelA", "", "STEAK", "gf", "0", "0", "42"}, {"B", "ModelB", "", "FRENCH", "gf", "0", "0", "7"}});
    EXPECT_EQ(firm_upgrade_item_res.get(1)->score, 42);
    EXPECT_EQ(firm_upgrade_item_res.get(2)->score, 7);
    // The totals stay 0 although the records keep scores of 42 and 7.
    EXPECT_EQ(firm_upgrade_item_res.totals[0], 0);
    EXPECT_EQ(firm_upgrade_item_res.totals[1], 0);
}

TEST_F(FirmUpgradeResTest, CacheByteForByteAndWhenItIsTrusted) {
    // While this file is there, init writes the cache after reading the tables.
    dir.write("GENBIN.SYS", "");
    load({{"SIGN", "SignBig", "A big sign", "FRENCH", "rf", "0", "300"}});
    const std::string image = bin();
    // A header of 19 bytes, one record of 130, the number of firm types in 4, and one 4-byte total
    // for each of the two types: 161 bytes.
    ASSERT_EQ(image.size(), 19u + 130u + 4u + 2 * 4u);
    const auto* b = reinterpret_cast<const u8*>(image.data());
    EXPECT_EQ(get32(b), 0u) << "the records pointer is not written";
    EXPECT_EQ(get16(b + 4), 1u);
    EXPECT_EQ(b[10], 1) << "loaded";
    const u8* r = b + 19;
    EXPECT_EQ(get16(r), 1u);
    // The texts end in a zero byte, so building a string from the pointer stops at the end of the
    // name and not at the end of the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 2)), "SIGN");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 15)), "SignBig");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 36)), "A big sign");
    // FRENCH is the second firm, counted from 0.
    EXPECT_EQ(get16(r + 85), 1u) << "firm type";
    EXPECT_EQ(get16(r + 87), u32(UPGRADE_ROOF));
    EXPECT_EQ(get32(r + 92), 0x43960000u) << "300.0f";
    EXPECT_EQ(get16(r + 96), 3u);
    EXPECT_EQ(get16(r + 98), 4u);
    EXPECT_EQ(get16(r + 100), 100u) << "score";
    EXPECT_EQ(get32(r + 118), 0u) << "no model pointer";
    // The totals follow the last record: 19 + 130 = 149 for their number, then 153 and 157 for the
    // two values.
    EXPECT_EQ(get32(b + 149), 2u) << "firm types";
    EXPECT_EQ(get32(b + 153), 0u);
    EXPECT_EQ(get32(b + 157), 100u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("RESOURCE/UPITEM.BIN.TMP")));

    // The next start reads the cache: a table changed behind it is not seen.
    std::filesystem::remove(dir.file("GENBIN.SYS"));
    ASSERT_TRUE(firm_upgrade_item_res.is_bin_valid());
    // Called again without a deinit; the count of 1 below shows that the record replaces the old
    // one and is not added to it.
    firm_upgrade_item_res.init();
    ASSERT_EQ(firm_upgrade_item_res.count, 1);
    EXPECT_STREQ(firm_upgrade_item_res.get(1)->model_name, "SignBig");
    EXPECT_FLOAT_EQ(firm_upgrade_item_res.get(1)->value, 300.0f);
    EXPECT_EQ(firm_upgrade_item_res.totals[1], 100);

    // REGENBIN.SYS, or a set newer than the cache, sends it back to the tables.
    dir.write("REGENBIN.SYS", "");
    EXPECT_FALSE(firm_upgrade_item_res.is_bin_valid());
    // Removed so that the next check depends on the file times alone.
    std::filesystem::remove(dir.file("REGENBIN.SYS"));
    // Five seconds are enough to show even where the file system keeps coarse times.
    std::filesystem::last_write_time(
        dir.file("RESOURCE/STD.SET"),
        std::filesystem::last_write_time(dir.file("RESOURCE/UPITEM.BIN")) + std::chrono::seconds(5));
    EXPECT_FALSE(firm_upgrade_item_res.is_bin_valid());
}

TEST_F(FirmUpgradeResTest, AFolderThatTakesNoTemporaryFileKeepsItsCache) {
    dir.write("GENBIN.SYS", "");
    load({{"SIGN", "SignBig", "", "FRENCH", "rf", "0", "300"}});
    const std::string before = bin();
    // Changed in memory only, so that a write that got through would alter the bytes of the file.
    firm_upgrade_item_res.get(1)->value = 10;
    firm_upgrade_item_res.get(1)->id = 7;

    // The temporary file's name taken by a folder: nothing is written.
    std::filesystem::create_directory(dir.file("RESOURCE/UPITEM.BIN.TMP"));
    firm_upgrade_item_res.write_bin();
    EXPECT_EQ(bin(), before);
    // Out of the way again, so that the next case fails for its permissions and not for this
    // folder.
    std::filesystem::remove(dir.file("RESOURCE/UPITEM.BIN.TMP"));

    // A folder without write permission (the superuser writes anyway).
    if (geteuid() != 0) {
        namespace fs = std::filesystem;
        fs::permissions(dir.file("RESOURCE"), fs::perms::owner_write, fs::perm_options::remove);
        firm_upgrade_item_res.write_bin();
        // Given back before the check, because the last write below needs the folder writable.
        fs::permissions(dir.file("RESOURCE"), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(bin(), before);
    }
    // The same call now succeeds and the file differs, which shows that the equal bytes above came
    // from the refused writes and not from unchanged data.
    firm_upgrade_item_res.write_bin();
    EXPECT_NE(bin(), before) << "a writable folder takes the new cache";
}

using FirmUpgradeResDeath = FirmUpgradeResTest;

TEST_F(FirmUpgradeResDeath, ACacheThatDoesNotFitEndsTheProgram) {
    dir.write("GENBIN.SYS", "");
    load({{"SIGN", "SignBig", "", "FRENCH", "rf", "0", "300"}});
    // Without it init reads the cache and does not write a new one over the damaged image.
    std::filesystem::remove(dir.file("GENBIN.SYS"));
    const std::string good = bin();
    // The good image has 161 bytes. Cutting at 100 ends inside the record (19 to 148), and
    // dropping 2 ends inside the last total. Nine records would need 1170 bytes. The last case
    // adds 4 bytes along with the third firm type, so the length agrees and only the number of
    // types is wrong.
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"cut inside a record", good.substr(0, 100)},
        {"cut inside the totals", good.substr(0, good.size() - 2)},
        {"a longer file", good + "xx"},
        {"a count beyond the file",
         [&] {
             std::string s = good;
             s[4] = 9;
             return s;
         }()},
        {"another number of firm types",
         [&] {
             std::string s = good;
             s[149] = 3;
             return s + std::string(4, '\0');
         }()},
    };
    for (const Case& c : cases) {
        dir.write("RESOURCE/UPITEM.BIN", c.image);
        // The cache must be newer than the set, or init would pass it over for the tables and
        // never meet the damage.
        std::filesystem::last_write_time(
            dir.file("RESOURCE/UPITEM.BIN"),
            std::filesystem::last_write_time(dir.file("RESOURCE/STD.SET")) + std::chrono::seconds(5));
        // The exit happens in a child process, so the loop goes on here with its own state
        // unchanged.
        EXPECT_EXIT(firm_upgrade_item_res.init(), testing::ExitedWithCode(254),
                    "FIRM UPGRADE BIN ERROR: RESOURCE.UPITEM.BIN")
            << c.what;
    }
    // A FIRM table with 2 columns in place of the full layout.
    open_set({{"FIRM", "CODE:C:8,NAME:C:32", {{"STEAK", "Steak"}}}});
    EXPECT_EXIT(firm_res.init_code(), testing::ExitedWithCode(254), "Table FIRM is damaged");
}

}  // namespace
