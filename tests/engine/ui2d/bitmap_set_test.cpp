#include "engine/ui2d/bitmap_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "engine/base/mem_file.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/interface_set_writer.h"

namespace {

namespace fs = std::filesystem;
using datagen::BitmapRow;

const std::vector<BitmapRow> kPopup = {
    {"popBg", "POPUPWIN", 0, 0, 255, 127, 0, 256, 128},
    {"popOk_u", "POPUPWIN", -1, -1, -1, -1, 1, 64, 32},
    {"popOk_d", "POPUPWIN2", 10, 200, 73, 231, 3, 32, 64},
};
// What a stale or foreign cache holds: different from the table.
const std::vector<BitmapRow> kOther = {{"cached", "ELSEWHERE", 1, 2, 3, 4, 0, 3, 3}};

// A working folder with RESOURCE\INTERFAC.SET (tables POPUPWIN, EMPTY and
// SHORT, whose records are too short for a bitmap) and RESOURCE\STD.SET,
// scanned into the global game-set list.
class BmpResTest : public testing::Test {
protected:
    void SetUp() override {
        datagen::write_set(dir.file("RESOURCE/INTERFAC.SET"), "INTERFAC", "Interface",
                           {datagen::bitmap_table("POPUPWIN", kPopup),
                            datagen::bitmap_table("EMPTY", {}),
                            {"SHORT", {{"NAME", 'C', 8, 0}}, {{"tiny"}}}});
        datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard", {});
        set_time("RESOURCE/INTERFAC.SET", 0);
        cwd = std::make_unique<ScopedCwd>(dir.path());
        game_set.init();
    }
    void TearDown() override {
        game_set.deinit();
        cwd.reset();
    }

    // Moves the file's last-write time to a fixed base plus `hours`.
    void set_time(const std::string& name, int hours) {
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(100);
        fs::last_write_time(dir.file(name), base + std::chrono::hours(hours));
    }
    std::string cache(const char* set) { return TempDir::read(dir.file(std::string("RESOURCE/BMP_") + set + ".BIN")); }
    void write_cache(const char* set, const std::vector<BitmapRow>& rows, int hours) {
        const std::string name = std::string("RESOURCE/BMP_") + set + ".BIN";
        dir.write(name, datagen::bitmap_cache_image(rows));
        set_time(name, hours);
    }

    static void expect_rows(BmpRes& res, const std::vector<BitmapRow>& rows) {
        EXPECT_EQ(res.loaded, 1);
        ASSERT_EQ(res.count, i32(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const BmpEntry& e = *res.entry(i32(i) + 1);
            const BitmapRow& r = rows[i];
            EXPECT_STREQ(e.name, r.name.c_str()) << i;
            EXPECT_STREQ(e.texture, r.texture.c_str()) << i;
            const int got[7] = {e.left, e.top, e.right, e.bottom, e.rotate, e.width, e.height};
            const int want[7] = {r.left, r.top, r.right, r.bottom, r.rotate, r.width, r.height};
            for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], want[k]) << i << " field " << k;
        }
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(BmpResTest, ReadsTheTableAndFindsNamesIgnoringCase) {
    game_set.open_set(game_set.find_set("STD"));
    BmpRes res;
    EXPECT_EQ(res.find_bitmap("popBg"), nullptr);  // not loaded

    res.load("POPUPWIN");
    expect_rows(res, kPopup);
    EXPECT_EQ(cache("POPUPWIN"), "");  // no GENBIN.SYS: no cache
    // The set that was open before is open again.
    EXPECT_TRUE(game_set.set_open);
    EXPECT_EQ(game_set.current_set, game_set.find_set("STD"));

    EXPECT_EQ(res.find_bitmap("POPOK_D"), res.entry(3));
    EXPECT_EQ(res.find_bitmap("popbg"), res.entry(1));
    EXPECT_EQ(res.find_bitmap("popOk"), nullptr);
    EXPECT_EQ(res.find_bitmap(nullptr), nullptr);

    res.free();
    EXPECT_EQ(res.loaded, 0);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.find_bitmap("popBg"), nullptr);
    res.load("POPUPWIN");  // a freed set loads again
    expect_rows(res, kPopup);
}

TEST_F(BmpResTest, GenbinWritesTheCacheAndTheNextLoadReadsIt) {
    dir.write("GENBIN.SYS", "");
    {
        BmpRes res;
        res.load("POPUPWIN");
        expect_rows(res, kPopup);
    }
    const std::string written = cache("POPUPWIN");
    ASSERT_EQ(written.size(), 9u + 56u * kPopup.size());
    EXPECT_EQ(written, datagen::bitmap_cache_image(kPopup));

    // A current cache is read instead of the table.
    write_cache("POPUPWIN", kOther, 10);
    BmpRes from_cache;
    from_cache.load("POPUPWIN");
    expect_rows(from_cache, kOther);

    // A newer INTERFAC.SET makes the table be read, and the cache rewritten.
    set_time("RESOURCE/INTERFAC.SET", 20);
    BmpRes again;
    again.load("POPUPWIN");
    expect_rows(again, kPopup);
    EXPECT_EQ(cache("POPUPWIN"), datagen::bitmap_cache_image(kPopup));
}

TEST_F(BmpResTest, CacheOfTheSameTimeCountsAsCurrentAndRegenbinIgnoresIt) {
    write_cache("POPUPWIN", kOther, 0);
    BmpRes res;
    EXPECT_TRUE(res.cache_is_current("POPUPWIN"));
    EXPECT_FALSE(res.cache_is_current("EMPTY"));  // no cache file

    dir.write("REGENBIN.SYS", "");
    EXPECT_FALSE(res.cache_is_current("POPUPWIN"));
    res.load("POPUPWIN");
    expect_rows(res, kPopup);
    EXPECT_EQ(cache("POPUPWIN"), datagen::bitmap_cache_image(kOther));  // no GENBIN: untouched
}

TEST_F(BmpResTest, EmptyTableLoadsWithNoEntriesAndANineByteCache) {
    dir.write("GENBIN.SYS", "");
    BmpRes res;
    res.load("EMPTY");
    EXPECT_EQ(res.loaded, 1);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.entries, nullptr);
    EXPECT_EQ(cache("EMPTY"), std::string("\1\0\0\0\0\0\0\0\0", 9));

    BmpRes cached;
    cached.load("EMPTY");
    EXPECT_EQ(cached.loaded, 1);
    EXPECT_EQ(cached.count, 0);
    EXPECT_EQ(cached.find_bitmap("x"), nullptr);
}

TEST_F(BmpResTest, LoadingAgainReplacesTheEntries) {
    write_cache("POPUPWIN", kOther, 10);
    BmpRes res;
    res.load("EMPTY");
    res.load("POPUPWIN");  // from the cache over a loaded set
    expect_rows(res, kOther);
    res.load("EMPTY");
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.find_bitmap("cached"), nullptr);
}

// A handle finds its name once and then by place; after the set is loaded
// with other entries, freed, or the handle is used on another set, it finds
// the name again rather than answer with a stale place.
TEST_F(BmpResTest, HandlesFindTheirNameOnceAndAgainAfterTheSetChanges) {
    write_cache("OTHER", kOther, 10);
    BmpRes res, other;
    BmpHandle handle;
    EXPECT_EQ(res.resolve(handle, "popOk_d"), nullptr) << "not loaded";
    res.load("POPUPWIN");
    EXPECT_EQ(res.resolve(handle, "popOk_d"), res.entry(3));
    EXPECT_EQ(handle.index, 3);
    // Found by place now: a changed name in the same entries is not looked at.
    std::strcpy(res.entry(3)->name, "renamed");
    EXPECT_EQ(res.resolve(handle, "popOk_d"), res.entry(3));
    res.load("POPUPWIN");  // read anew: the name counts again
    EXPECT_EQ(res.resolve(handle, "popOk_d"), res.entry(3));
    res.load("EMPTY");
    EXPECT_EQ(res.resolve(handle, "popOk_d"), nullptr);
    EXPECT_EQ(handle.index, 0);
    other.load("OTHER");
    EXPECT_EQ(other.resolve(handle, "cached"), other.entry(1)) << "another set";
    other.free();
    EXPECT_EQ(other.resolve(handle, "cached"), nullptr);
    BmpHandle missing;
    res.load("POPUPWIN");
    EXPECT_EQ(res.resolve(missing, "nothing"), nullptr);
    EXPECT_EQ(res.resolve(missing, "nothing"), nullptr);
}

TEST_F(BmpResTest, CacheMatchesComparesCountAndBytes) {
    BmpRes res;
    res.load("POPUPWIN");
    struct Case {
        std::vector<BitmapRow> rows;
        bool match;
    };
    std::vector<BitmapRow> changed = kPopup;
    changed[2].height = 65;
    const Case cases[] = {{kPopup, true}, {changed, false}, {kOther, false}, {{}, false}};
    for (const Case& c : cases) {
        const std::string image = datagen::bitmap_cache_image(c.rows);
        FileMem mem;
        mem.open_mem(image.data(), i32(image.size()), true, false);
        EXPECT_EQ(res.cache_matches(&mem), c.match) << c.rows.size();
    }
    BmpRes empty;
    empty.load("EMPTY");
    const std::string image = datagen::bitmap_cache_image({});
    FileMem mem;
    mem.open_mem(image.data(), i32(image.size()), true, false);
    EXPECT_TRUE(empty.cache_matches(&mem));
}

// The sample data's demo screen faces: 80 x 32 pictures of the "DEMO" texture.
TEST(BmpResSample, DemoSetHoldsTheSixButtonFaces) {
    TempDir out;
    datagen::sample_game_sets(sample_source_dir(), out.path());
    ScopedCwd cwd(out.path());
    game_set.init();
    BmpRes demo;
    demo.load("DEMO");
    game_set.deinit();
    ASSERT_EQ(demo.count, 6);
    const char* names[6] = {"demoNx_u", "demoNx_d", "demoNx_o", "demoCl_u", "demoCl_d", "demoCl_o"};
    for (int i = 0; i < 6; ++i) {
        const BmpEntry* e = demo.find_bitmap(names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_STREQ(e->texture, "DEMO");
        EXPECT_EQ(e->right - e->left + 1, e->width) << names[i];
        EXPECT_EQ(e->bottom - e->top + 1, e->height) << names[i];
        EXPECT_EQ(e->width, 80);
        EXPECT_EQ(e->height, 32);
        EXPECT_EQ(e->left, 80 * (i % 3));
        EXPECT_EQ(e->top, 32 * (i / 3));
    }
}

using BmpResDeathTest = BmpResTest;

TEST_F(BmpResDeathTest, DamagedOrMissingInputIsFatal) {
    // A cache that counts three entries but holds one.
    std::string cut = datagen::bitmap_cache_image(kPopup);
    cut.resize(9 + 56);
    dir.write("RESOURCE/BMP_POPUPWIN.BIN", cut);
    set_time("RESOURCE/BMP_POPUPWIN.BIN", 10);
    EXPECT_EXIT(BmpRes().load("POPUPWIN"), testing::ExitedWithCode(254), "Damaged bitmap cache .*BMP_POPUPWIN");

    EXPECT_EXIT(BmpRes().load("NOPE"), testing::ExitedWithCode(254), "Error Loading NOPE");
    EXPECT_EXIT(BmpRes().load("SHORT"), testing::ExitedWithCode(254), "Error Loading SHORT: records of 8 bytes");

    // A cache without its source set.
    fs::remove(dir.file("RESOURCE/INTERFAC.SET"));
    EXPECT_EXIT(BmpRes().load("POPUPWIN"), testing::ExitedWithCode(254), "Error opening file RESOURCE.INTERFAC.SET");
}

}  // namespace
