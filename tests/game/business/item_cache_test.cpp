// The item tables' binary cache on the sample tables: an image read back
// gives the same tables, when the cache is used or the tables read (and
// written again), and a cache cut short or counting more than it holds.
#include <gtest/gtest.h>

#include <utime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/business/restaurant_fixture.h"

class ItemCacheTest : public RestaurantFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        dir.write("RESOURCE/PSCRIPT.RES", "");
    }
    void stamp(const char* name, time_t when) {
        const std::string path = dir.file(name);
        utimbuf t{when, when};
        ASSERT_EQ(utime(path.c_str(), &t), 0) << path;
    }
    // Every source at `sources`, the cache at `cache`.
    void stamp_all(time_t sources, time_t cache) {
        for (const char* s : {"RESOURCE/STD.SET", "RESOURCE/ITEMLAYOUT.RES", "RESOURCE/PSCRIPT.RES"}) stamp(s, sources);
        stamp("RESOURCE/ITEM.BIN", cache);
    }
    std::string cache_bytes() const { return TempDir::read(dir.file("RESOURCE/ITEM.BIN")); }
};

TEST_F(ItemCacheTest, AnImageReadBackGivesTheSameTables) {
    const std::vector<u8> image = item_res.bin_image();
    const i32 infos = item_res.info_count;
    ASSERT_GT(infos, 0);
    ASSERT_TRUE(item_res.read_bin(image.data(), i32(image.size())));
    EXPECT_EQ(item_res.info_count, infos);
    EXPECT_EQ(item_res.bin_image(), image);
    const i16 lamp = item_res.find_info_by_name("CeilingLamp");
    ASSERT_NE(lamp, 0);
    EXPECT_EQ(item_res.get_info(lamp)->item_class, ITEM_CLASS_LIGHT);
    // Definitions without themes carry no list and no bytes for one.
    for (i32 i = 1; i <= item_res.info_count; ++i)
        if (item_res.get_info(i)->theme_count == 0) {
            EXPECT_EQ(item_res.get_info(i)->themes, nullptr);
        }
}

TEST_F(ItemCacheTest, ACacheCutShortOrOvercountedIsNotUsed) {
    item_res.load();  // as read from the tables, before any layout is used
    const std::vector<u8> image = item_res.bin_image();
    std::vector<u8> overcounted = image;
    overcounted[3] = 0x7F;  // the definition count
    const struct {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<u8>(image.begin(), image.begin() + 83)},
        {"cut in the last definition", std::vector<u8>(image.begin(), image.end() - 5)},
        {"overcounted", overcounted},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(item_res.read_bin(c.bytes.data(), i32(c.bytes.size()))) << c.name;
        EXPECT_EQ(item_res.info_count, 0) << c.name;
    }
    dir.write("RESOURCE/ITEM.BIN", std::string(image.begin(), image.end() - 5));
    stamp_all(1000000, 2000000);
    ASSERT_TRUE(ItemRes::is_bin_cache_valid());
    testing::internal::CaptureStderr();
    item_res.load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("RESOURCE\\ITEM.BIN"), std::string::npos) << said;
    EXPECT_EQ(item_res.bin_image(), image);
}

TEST_F(ItemCacheTest, TheCacheIsUsedWhenNoSourceIsNewer) {
    const i16 lamp = item_res.find_info_by_name("CeilingLamp");
    item_res.get_info(lamp)->price = 1234.0f;  // shows whether the cache was read
    ASSERT_TRUE(item_res.write_bin(ItemRes::kBinPath));
    const std::string written = cache_bytes();
    const struct {
        const char* name;
        time_t sources, cache;
        bool regen, gen, cached;
    } cases[] = {
        {"as new as the sources", 1000000, 1000000, false, false, true},
        {"a source newer", 2000000, 1000000, false, false, false},
        {"REGENBIN.SYS", 1000000, 2000000, true, false, false},
        {"GENBIN.SYS and a valid cache", 1000000, 2000000, false, true, true},
    };
    for (const auto& c : cases) {
        dir.write("RESOURCE/ITEM.BIN", written);
        stamp_all(c.sources, c.cache);
        if (c.regen) dir.write("REGENBIN.SYS", "");
        if (c.gen) dir.write("GENBIN.SYS", "");
        item_res.load();
        EXPECT_EQ(item_res.get_info(lamp)->price == 1234.0f, c.cached) << c.name;
        if (c.cached) {
            EXPECT_EQ(cache_bytes(), written) << c.name;
        }
        std::remove(dir.file("REGENBIN.SYS").c_str());
        std::remove(dir.file("GENBIN.SYS").c_str());
    }
    // REGENBIN.SYS with GENBIN.SYS reads the tables and writes the cache again.
    dir.write("REGENBIN.SYS", "");
    dir.write("GENBIN.SYS", "");
    item_res.load();
    const std::vector<u8> fresh = item_res.bin_image();
    EXPECT_EQ(cache_bytes(), std::string(fresh.begin(), fresh.end()));
    EXPECT_NE(item_res.get_info(lamp)->price, 1234.0f);
}

TEST_F(ItemCacheTest, ACacheMatchesTheTablesItWasWrittenFrom) {
    item_res.load();
    const std::vector<u8> image = item_res.bin_image();
    EXPECT_TRUE(item_res.matches_bin(image.data(), i32(image.size())));

    // What the comparison looks at: a definition's lists and size, the
    // types' bytes, and the image being readable at all.
    const i16 lamp = item_res.find_info_by_name("CeilingLamp");
    ASSERT_NE(lamp, 0);
    item_res.get_info(lamp)->add_theme(3);
    EXPECT_FALSE(item_res.matches_bin(image.data(), i32(image.size()))) << "a theme more";
    item_res.load();
    item_res.types[0].flags ^= 0x01;
    EXPECT_FALSE(item_res.matches_bin(image.data(), i32(image.size()))) << "a type's flags";
    item_res.types[0].flags ^= 0x01;
    EXPECT_TRUE(item_res.matches_bin(image.data(), i32(image.size())));
    EXPECT_FALSE(item_res.matches_bin(image.data(), i32(image.size()) - 5)) << "cut short";
    // A price is no list: the comparison leaves it out.
    item_res.get_info(lamp)->price += 1;
    EXPECT_TRUE(item_res.matches_bin(image.data(), i32(image.size())));
}

TEST_F(ItemCacheTest, GenbinRebuildsADamagedCacheFromTheTables) {
    item_res.load();
    const std::vector<u8> image = item_res.bin_image();
    dir.write("RESOURCE/ITEM.BIN", std::string(image.begin(), image.begin() + 100));
    stamp_all(1000000, 2000000);
    dir.write("GENBIN.SYS", "");
    testing::internal::CaptureStderr();
    item_res.load();
    testing::internal::GetCapturedStderr();
    std::remove(dir.file("GENBIN.SYS").c_str());
    const std::string rebuilt = cache_bytes();
    EXPECT_EQ(rebuilt, std::string(image.begin(), image.end()));
    EXPECT_TRUE(item_res.matches_bin(reinterpret_cast<const u8*>(rebuilt.data()), i32(rebuilt.size())));
}
