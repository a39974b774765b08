/*
 * Checks how decor models are found on disk, how decors share one loaded type, how a decor's
 * texture overrides are kept, and when decors glow. The fixture works in a temporary folder made
 * the current directory, so the relative MODEL paths lead to files each test writes. Decors and
 * types live in two global arrays tied together by a use count. The glow and lit-kind tests need
 * no files and run without the fixture.
 */
#include "game/city/decor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/bdm_writer.h"

namespace {

class DecorTest : public testing::Test {
protected:
    void TearDown() override {
        // Decors go first because each one counts as a user of its type, and the types are freed
        // after them.
        decor_array.clear();
        decor_info_array.deinit();
    }
    TempDir dir;
    // Declared after dir, so it is constructed once the folder exists and destroyed before dir is.
    ScopedCwd cwd{dir.path()};
};

TEST_F(DecorTest, ModelFilesAreFoundByFolderNameAndSubFolder) {
    dir.write("MODEL/EXTERIOR/DECOR/BOX.BDM", datagen::bdm_image({}));
    dir.write("MODEL/EXTERIOR/DECOR/TREE.SMO", "x");
    dir.write("MODEL/EXTERIOR/DECOR/PARK/OAK.SMO", "x");
    dir.write("MODEL/EXTERIOR/DECOR/PARK/DEEP/ELM.SMO", "x");
    struct Case {
        const char* name;
        const char* folder;
        i32 sub_folders;
        const char* found_name;
        const char* found_folder;
    };
    // With 0 for sub_folders only the given folder is searched, so OAK is missed. With 1 the
    // search descends more than one level and finds ELM two folders down. A null or empty folder
    // means the default decor folder.
    const Case cases[] = {
        {"BOX", nullptr, 0, "BOX", "MODEL\\EXTERIOR\\DECOR\\"},
        {"TREE", "", 0, "TREE", "MODEL\\EXTERIOR\\DECOR\\"},
        // A name with a folder and an extension is tried again bare.
        {"OTHER\\TREE.SMO", "MODEL\\EXTERIOR\\DECOR\\", 0, "TREE", "MODEL\\EXTERIOR\\DECOR\\"},
        {"OAK", nullptr, 0, nullptr, nullptr},
        {"OAK", nullptr, 1, "OAK", "MODEL\\EXTERIOR\\DECOR\\PARK\\"},
        {"ELM", nullptr, 1, "ELM", "MODEL\\EXTERIOR\\DECOR\\PARK\\DEEP\\"},
        {"", nullptr, 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        DecorInfo* info = decor_info_array.find_or_load(c.name, c.folder, c.sub_folders);
        if (!c.found_name) {
            EXPECT_EQ(info, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_STREQ(info->name, c.found_name);
        EXPECT_STREQ(info->folder, c.found_folder);
        EXPECT_EQ(decor_info_array.find(c.found_name, c.found_folder), info);
        // The folder is given in lower case to show that case does not matter. It must match in
        // full, though: ELM, found in PARK\DEEP, is not listed under PARK.
        EXPECT_EQ(decor_info_array.find_index(c.found_name, "model\\exterior\\decor\\park\\") != 0,
                  std::string(c.found_folder) == "MODEL\\EXTERIOR\\DECOR\\PARK\\");
    }
}

TEST_F(DecorTest, TypesLiveWhileDecorsUseThem) {
    dir.write("MODEL/EXTERIOR/DECOR/BOX.BDM",
              datagen::bdm_image({datagen::bdm_upright_wall(0, 0, 100, 0, 0, 300, 1, 1, 1, 1, 0)}));
    DecorInfo* box = decor_info_array.find_or_load("BOX", nullptr, 0);
    ASSERT_NE(box, nullptr);
    const i32 a = decor_array.add(0, 0, box), b = decor_array.add(0, 0, box);
    EXPECT_EQ(box->use_count, 2);
    EXPECT_NE(box->get_model(), nullptr);
    decor_array.remove(a);
    EXPECT_EQ(decor_info_array.count, 1);
    EXPECT_EQ(decor_array.get(a), nullptr);
    decor_array.remove(b);
    // The type leaves the array with its last decor, so box must not be used from here on.
    EXPECT_EQ(decor_info_array.count, 0);
}

TEST_F(DecorTest, TextureOverrides) {
    Decor d;
    d.init(0, 0, nullptr, 0);
    d.set_texture_override("Wall", "BRICK");
    d.set_texture_override("Roof", "TILE");
    d.set_texture_override("Door", "OAK");
    // Materials match without regard to case, so this rewrites entry 2.
    d.set_texture_override("roof", "SLATE");  // same material: texture changes, count stays
    EXPECT_EQ(d.override_count, 3);
    EXPECT_STREQ(d.get_texture_override(2)->texture, "SLATE");
    d.remove_texture_override(2);
    EXPECT_EQ(d.override_count, 2);
    // The later entry closes the gap, so positions after a removed one shift down by one.
    EXPECT_STREQ(d.get_texture_override(2)->material, "Door");
    EXPECT_STREQ(d.get_texture_override(2)->texture, "OAK");
    d.remove_texture_override_by_material("WALL");
    EXPECT_EQ(d.override_count, 1);
    EXPECT_STREQ(d.get_texture_override(1)->material, "Door");
    d.deinit();
}

TEST(DecorGlow, ByMinuteOfTheDay) {
    // The values fit a straight fade between 0 at 18:00 and 255 at midnight, and back to 0 by
    // 6:00. Minute 1260 is halfway, 255 / 2 cut to 127. Midnight counts as both 0 and 1440.
    const std::pair<i32, i32> cases[] = {{1260, 127}, {180, 127}, {720, 0}, {1080, 0}, {1440, 255}, {0, 255}, {361, 0}};
    for (auto [minute, glow] : cases) EXPECT_EQ(decor_glow(minute), glow) << minute;
}

TEST(DecorKinds, LitKindsByModelName) {
    DecorInfo info;
    Decor d;
    d.init(0, 0, &info, 0);
    for (auto [name, lit] : {std::pair{"city-xg2", true}, {"OldCinema", true}, {"TREE", false}, {"offic", false}}) {
        // The name is changed in place after init, so is_lit_kind has to read it through the
        // decor's type at each call.
        std::snprintf(info.name, sizeof info.name, "%s", name);
        EXPECT_EQ(d.is_lit_kind(), lit) << name;
    }
}

}  // namespace
