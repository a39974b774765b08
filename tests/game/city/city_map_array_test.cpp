// Maps kept side by side: indices, lookup by name, one current map with
// its scene, and removal.
#include "game/city/city_map_array.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/base/mem.h"
#include "game/city/city_map.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/light_writer.h"
#include "tools/datagen/sample.h"

namespace {

void name_map(CityMap* map, const char* name) { std::snprintf(map->name, sizeof map->name, "%s", name); }

TEST(CityMapArray, KeepsMapsByIndexWithOneCurrentScene) {
    // The current map takes its lights and sky from the sample maps.
    TempDir dir;
    datagen::sample_lights(sample_source_dir(), dir.path());
    datagen::sample_city_maps(sample_source_dir(), dir.path());
    ScopedCwd cwd(dir.path());
    const i32 blocks = mem.block_count();
    {
        CityMapArray array;
        const char* names[] = {"Mainmenu", "munich", "MAINMENU"};
        for (i32 i = 1; i <= 3; ++i) {
            ASSERT_EQ(array.add(), i);
            EXPECT_EQ(array.get(i)->index, i);
            name_map(array.get(i), names[i - 1]);
        }
        // The last map of a name, whatever its case.
        EXPECT_EQ(array.find("mainmenu"), 3);
        EXPECT_EQ(array.find("MUNICH"), 2);
        EXPECT_EQ(array.find("Market"), 0);
        EXPECT_EQ(array.get(0), nullptr);
        EXPECT_EQ(array.get(4), nullptr);

        // Only the current map has a scene.
        array.set_current(2);
        EXPECT_EQ(array.current, array.get(2));
        ASSERT_NE(array.get(2)->scene, nullptr);
        array.set_current(3);
        EXPECT_EQ(array.get(2)->scene, nullptr);
        ASSERT_NE(array.get(3)->scene, nullptr);
        EXPECT_EQ(array.current_index, 3);

        // Removing the current map leaves it first; the name finds the other.
        array.remove(3);
        EXPECT_EQ(array.current, nullptr);
        EXPECT_EQ(array.current_index, 0);
        EXPECT_EQ(array.get(3), nullptr);
        EXPECT_EQ(array.find("mainmenu"), 1);
        EXPECT_EXIT(array.remove(3), ::testing::ExitedWithCode(254), "CityMapArray\\[\\]");
        array.set_current(1);
        ASSERT_NE(array.get(1)->scene, nullptr);
    }
    // Going away, the array leaves its current map and deletes every map.
    EXPECT_EQ(mem.block_count(), blocks);
}

}  // namespace
