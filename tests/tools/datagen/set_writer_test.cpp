/*
 * Checks the game set writer from both ends: header limits are tried directly, and the sample sets
 * are built, compared and opened with the engine's own reader. The engine part depends on order,
 * as a set must be found and opened before one of its databases.
 */
#include "tools/datagen/set_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/base/game_set.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"

namespace {

// A code has 1 to 8 characters and a description at most 60. A database named HEADER is refused
// too.
TEST(SetWriter, HeaderLimits) {
    EXPECT_NO_THROW(datagen::set_header_image("ABCDEFGH", std::string(60, 'd')));
    EXPECT_THROW(datagen::set_header_image("", "none"), std::invalid_argument);
    EXPECT_THROW(datagen::set_header_image("ABCDEFGHI", "nine"), std::invalid_argument);
    EXPECT_THROW(datagen::set_header_image("STD", std::string(61, 'd')), std::invalid_argument);
    EXPECT_THROW(datagen::set_image("STD", "", {{"HEADER", {{"A", 'C', 1, 0}}, {}}}), std::invalid_argument);
}

// The sample sets come out the same every time and load in the engine.
TEST(SampleSets, BuildAndLoad) {
    TempDir a, b;
    datagen::sample_game_sets(sample_source_dir(), a.path());
    datagen::sample_game_sets(sample_source_dir(), b.path());
    for (const char* name : {"RESOURCE/STD.SET", "RESOURCE/INTERFAC.SET"}) {
        std::string bytes = TempDir::read(a.file(name));
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, TempDir::read(b.file(name))) << name;
    }

    // init() takes no path, so the working directory has to be the generated folder before it
    // runs.
    ScopedCwd cwd(a.path());
    GameSet sets;
    sets.init();
    ASSERT_EQ(sets.set_count, 2);
    EXPECT_STREQ(sets.sets[0].code, "INTERFAC");
    EXPECT_STREQ(sets.sets[1].code, "STD");
    EXPECT_GT(std::string(sets.sets[1].description).size(), 10u);
    sets.open_set(sets.find_set("STD"));
    DataBase* roads = sets.open_db("ROADNAME");
    ASSERT_GT(roads->record_count(), 0);
    // The record is 72 bytes of space-padded text: 8 for the code, then the name, 11 + 53 = 64.
    // The length is passed explicitly so that the padding is compared as well.
    EXPECT_EQ(std::string(roads->read(1), 72), "MAIN    Main Street" + std::string(53, ' '));
    sets.deinit();
}

}  // namespace
