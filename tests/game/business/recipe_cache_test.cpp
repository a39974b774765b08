// The recipe table's binary cache on the sample tables: an image read back
// gives the same table (lists left empty stay null), when the cache is used
// or the tables read, and a cache cut short or counting more than it holds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/business/restaurant_fixture.h"

class RecipeCacheTest : public RestaurantFixture {
protected:
    void SetUp() override { FirmFixture::SetUp(); }

    // Sets a file's modification time, in seconds since 1970.
    void stamp(const char* name, time_t when) {
        const std::string path = dir.file(name);
        utimbuf t{when, when};
        ASSERT_EQ(utime(path.c_str(), &t), 0) << path;
    }
    std::string cache_bytes() const { return TempDir::read(dir.file("RESOURCE/RECIPE.BIN")); }
};

TEST_F(RecipeCacheTest, AnImageReadBackGivesTheSameTable) {
    // A recipe without class rows keeps no class list.
    RecipeInfo* r = recipe_res.get_recipe(1);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->ingredient_count, 0);
    MEM_DEL(r->classes);
    r->classes = nullptr;
    r->class_count = 0;
    r->ingredients[0].computed_importance = 0.375f;
    const std::vector<u8> image = recipe_res.bin_image();
    const i16 recipes = recipe_res.count;
    ASSERT_GT(recipes, 0);
    ASSERT_TRUE(recipe_res.read_bin(image.data(), i32(image.size())));
    EXPECT_EQ(recipe_res.count, recipes);
    EXPECT_EQ(recipe_res.bin_image(), image);
    EXPECT_EQ(recipe_res.get_recipe(1)->classes, nullptr);
    EXPECT_EQ(recipe_res.get_recipe(1)->class_count, 0);
    // Computed importances travel with the cache.
    EXPECT_FLOAT_EQ(recipe_res.get_recipe(1)->ingredients[0].computed_importance, 0.375f);
    EXPECT_NE(recipe_res.find_recipe("STEAK"), 0);
}

TEST_F(RecipeCacheTest, ACacheCutShortOrOvercountedIsNotUsed) {
    const std::vector<u8> image = recipe_res.bin_image();
    std::vector<u8> overcounted = image;
    overcounted[12] = 0xFF;  // the recipe count
    overcounted[13] = 0x7F;
    const struct {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", std::vector<u8>(image.begin(), image.begin() + 20)},
        {"cut in the last recipe's lists", std::vector<u8>(image.begin(), image.end() - 3)},
        {"overcounted", overcounted},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(recipe_res.read_bin(c.bytes.data(), i32(c.bytes.size()))) << c.name;
        EXPECT_EQ(recipe_res.count, 0) << c.name;
    }
    // Loading over such a cache names it and reads the tables.
    dir.write("RESOURCE/RECIPE.BIN", std::string(image.begin(), image.end() - 3));
    stamp("RESOURCE/STD.SET", 1000000);
    stamp("RESOURCE/RECIPE.BIN", 2000000);
    ASSERT_TRUE(RecipeRes::is_bin_valid());
    testing::internal::CaptureStderr();
    recipe_res.load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("RESOURCE\\RECIPE.BIN"), std::string::npos) << said;
    EXPECT_EQ(recipe_res.bin_image(), image);
}

TEST_F(RecipeCacheTest, TheCacheIsUsedWhenNotOlderThanTheGameSet) {
    // A cache whose first recipe is renamed shows whether it was read.
    const i16 steak = recipe_res.find_recipe("STEAK");
    std::strcpy(recipe_res.get_recipe(steak)->name, "Cached Steak");
    ASSERT_TRUE(recipe_res.write_bin(RecipeRes::kBinPath));
    const std::string written = cache_bytes();
    const struct {
        const char* name;
        time_t set_time, bin_time;
        bool regen, gen, cached;
    } cases[] = {
        {"as new as the set", 1000000, 1000000, false, false, true},
        {"newer than the set", 1000000, 2000000, false, false, true},
        {"older than the set", 2000000, 1000000, false, false, false},
        {"REGENBIN.SYS", 1000000, 2000000, true, false, false},
        {"GENBIN.SYS and a valid cache", 1000000, 2000000, false, true, true},
    };
    for (const auto& c : cases) {
        dir.write("RESOURCE/RECIPE.BIN", written);
        stamp("RESOURCE/STD.SET", c.set_time);
        stamp("RESOURCE/RECIPE.BIN", c.bin_time);
        if (c.regen) dir.write("REGENBIN.SYS", "");
        if (c.gen) dir.write("GENBIN.SYS", "");
        recipe_res.load();
        EXPECT_EQ(std::string(recipe_res.get_recipe(steak)->name) == "Cached Steak", c.cached) << c.name;
        // A cache that was read is not written again.
        if (c.cached) {
            EXPECT_EQ(cache_bytes(), written) << c.name;
        }
        std::remove(dir.file("REGENBIN.SYS").c_str());
        std::remove(dir.file("GENBIN.SYS").c_str());
    }
}

TEST_F(RecipeCacheTest, GenbinMakesTheCacheAfterTheTablesAndRegenbinRemakesIt) {
    std::remove(dir.file("RESOURCE/RECIPE.BIN").c_str());
    recipe_res.load();
    EXPECT_TRUE(cache_bytes().empty()) << "without GENBIN.SYS no cache is made";
    dir.write("GENBIN.SYS", "");
    recipe_res.load();
    const std::vector<u8> image = recipe_res.bin_image();
    EXPECT_EQ(cache_bytes(), std::string(image.begin(), image.end()));
    dir.write("RESOURCE/RECIPE.BIN", "stale");
    dir.write("REGENBIN.SYS", "");
    recipe_res.load();
    EXPECT_EQ(cache_bytes(), std::string(image.begin(), image.end()));
}
