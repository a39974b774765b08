/*
 * Checks the table of body and head model pairs against file images written into a temporary
 * folder that is also the working directory. The tests share one global table: load writes an
 * image and reads it in, the editing calls change the entries, save writes them back, and TearDown
 * empties the table for the next test. A test that reads a second file calls deinit in between.
 * Numbers start at 1 and close up again when entries are dropped or removed.
 */
#include "game/res/head_body_res.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/head_body_writer.h"

namespace {

using datagen::HeadBodyRow;

// Relative, so it depends on the working directory that the fixture sets.
const char* kFile = "USERDATA/HEADBODY/HEADBODY.RES";

class HeadBodyTest : public testing::Test {
protected:
    void TearDown() override { model_head_body_res.deinit(); }
    // Does not empty the table first; a caller that loads more than once does that itself.
    void load(const std::string& bytes) {
        dir.write(kFile, bytes);
        model_head_body_res.init();
    }
    // Must stand before cwd, which is built from its path. Members are destroyed in reverse order,
    // so cwd goes before the folder object does.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

// In order: body, head, job code, gender, person, campaign flag, free play flag. The two entries
// differ in all of them, so a mixed-up field shows.
const std::vector<HeadBodyRow> kTwo = {
    {"BodyAnna", "HeadAnna", "WAITER", 'F', "Anna Lindqvist", 1, 0},
    {"BodyMarco", "HeadMarco", "CHEF", 'M', "Marco Bellandi", 0, 1},
};

TEST_F(HeadBodyTest, EmptyFileHasNoEntriesButExists) {
    EXPECT_FALSE(ModelHeadBodyRes::exists());
    // A header without entries still counts as a loaded file, so loaded is 1 with a count of 0.
    load(datagen::head_body_image({}));
    EXPECT_TRUE(ModelHeadBodyRes::exists());
    EXPECT_EQ(model_head_body_res.count, 0);
    EXPECT_EQ(model_head_body_res.loaded, 1);
}

TEST_F(HeadBodyTest, FolderOfThatNameIsNoFile) {
    // Makes a folder at the path of the file itself, not just its parents.
    std::filesystem::create_directories(dir.file(kFile));
    EXPECT_FALSE(ModelHeadBodyRes::exists());
    model_head_body_res.init();
    EXPECT_EQ(model_head_body_res.count, 0);
}

TEST_F(HeadBodyTest, TwoEntriesRoundTrip) {
    const std::string image = datagen::head_body_image(kTwo);
    load(image);
    ASSERT_EQ(model_head_body_res.count, 2);
    const HeadBodyEntry* anna = model_head_body_res.get(1);
    EXPECT_EQ(anna->number, 1);
    EXPECT_STREQ(anna->body_name, "BodyAnna");
    EXPECT_STREQ(anna->head_name, "HeadAnna");
    EXPECT_STREQ(anna->job_code, "WAITER");
    EXPECT_EQ(anna->gender, 'F');
    EXPECT_STREQ(anna->person_name, "Anna Lindqvist");
    EXPECT_EQ(anna->campaign_flag, 1);
    EXPECT_EQ(anna->free_play_flag, 0);
    EXPECT_EQ(model_head_body_res.get(2)->number, 2);
    EXPECT_EQ(model_head_body_res.get(3), nullptr);

    // With the file gone, the bytes compared below can only come from save.
    std::filesystem::remove(dir.file(kFile));
    ASSERT_TRUE(model_head_body_res.save());
    EXPECT_EQ(TempDir::read(dir.file(kFile)), image);
    EXPECT_FALSE(std::filesystem::exists(dir.file(std::string(kFile) + ".tmp")));
}

TEST_F(HeadBodyTest, LongNamesComeBackCut) {
    model_head_body_res.init();
    // The body name has 24 characters and is cut to 20, the head name has exactly 20 and stays
    // whole, and the person's 40 are cut to 31.
    model_head_body_res.add("B23456789012345678901234", "H2345678901234567890", std::string(40, 'p').c_str(), 1, 1, 1,
                            'M');
    ASSERT_TRUE(model_head_body_res.save());
    model_head_body_res.deinit();
    model_head_body_res.init();
    ASSERT_EQ(model_head_body_res.count, 1);
    EXPECT_STREQ(model_head_body_res.get(1)->body_name, "B2345678901234567890");
    EXPECT_STREQ(model_head_body_res.get(1)->head_name, "H2345678901234567890");
    EXPECT_EQ(std::string(model_head_body_res.get(1)->person_name), std::string(31, 'p'));
}

// A header takes 8 bytes and an entry 82. Entries that are complete are kept: the cut image of 130
// bytes ends 40 bytes into the second entry, so one remains. A count of 65533 is -3 as a signed
// 16-bit number and gives none.
TEST_F(HeadBodyTest, DamagedFilesLoseNothingAndReadNoFurther) {
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    };
    std::string magic = datagen::head_body_image(kTwo);
    magic[0] = 'X';
    const Case cases[] = {
        {"count beyond the entries present", datagen::head_body_image(kTwo, 500), 2},
        {"count past a cut entry", datagen::head_body_image(kTwo).substr(0, 8 + 82 + 40), 1},
        {"negative count", datagen::head_body_image(kTwo, -3 & 0xFFFF), 0},
        {"wrong magic", magic, 0},
        {"other version", datagen::head_body_image(kTwo, -1, 2), 0},
        {"shorter than its header", "MHBR\x01", 0},
    };
    for (const Case& c : cases) {
        model_head_body_res.deinit();
        load(c.bytes);
        EXPECT_EQ(model_head_body_res.count, c.expected) << c.what;
    }
}

// A slash, a backslash or two dots in either model name drops the whole entry, even for Head..C,
// which has no separator. The entry that is left is numbered 1, not 4.
TEST_F(HeadBodyTest, ModelNamesThatLeaveTheFolderAreDropped) {
    load(datagen::head_body_image({
        {"..\\..\\SAVE", "HeadA", "CHEF", 'M', "Escaper", 0, 0},
        {"BodyB", "sub/HeadB", "CHEF", 'M', "Escaper", 0, 0},
        {"BodyC", "Head..C", "CHEF", 'M', "Dots", 0, 0},
        {"BodyD", "HeadD", "CHEF", 'F', "Kept", 0, 0},
    }));
    ASSERT_EQ(model_head_body_res.count, 1);
    EXPECT_STREQ(model_head_body_res.get(1)->body_name, "BodyD");
    EXPECT_EQ(model_head_body_res.get(1)->number, 1);
}

TEST_F(HeadBodyTest, EditingOperations) {
    load(datagen::head_body_image(kTwo));
    model_head_body_res.add("BodyNew", "HeadNew", "New Cook", 2, 1, 1, 'M');
    ASSERT_EQ(model_head_body_res.count, 3);
    EXPECT_EQ(model_head_body_res.get(3)->campaign_flag, 0);  // job 2 is never offered in a campaign
    // Names match in any case, but the number must agree too: the entry was added with 2, so 3
    // does not find it.
    EXPECT_TRUE(model_head_body_res.contains("bodynew", "HEADNEW", 2));
    EXPECT_FALSE(model_head_body_res.contains("bodynew", "HEADNEW", 3));
    EXPECT_TRUE(model_head_body_res.name_in_use(1, 1, "headmarco"));
    EXPECT_FALSE(model_head_body_res.name_in_use(2, 1, "headmarco"));
    EXPECT_TRUE(model_head_body_res.name_in_use(0, 2, "BODYANNA"));
    EXPECT_FALSE(model_head_body_res.name_in_use(0, 3, "BodyAnna"));

    // The entries behind the removed one move up and take new numbers: Marco becomes 1 and the
    // added cook 2.
    model_head_body_res.remove(1);
    ASSERT_EQ(model_head_body_res.count, 2);
    EXPECT_STREQ(model_head_body_res.get(1)->body_name, "BodyMarco");
    EXPECT_EQ(model_head_body_res.get(2)->number, 2);
    model_head_body_res.remove(1);
    EXPECT_TRUE(std::filesystem::exists(dir.file(kFile)));
    // Removing the last entry deletes the file as well, where the removal before it left the file
    // in place.
    model_head_body_res.remove(1);
    EXPECT_EQ(model_head_body_res.count, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file(kFile)));
}

}  // namespace
