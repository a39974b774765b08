/*
 * Looks up texture names in an index built from registered folders and .res containers, using
 * small files in a temporary working folder. Extensions, groups and folders are registered first,
 * build() then scans the disk, and find() answers from that scan; only folders registered as lazy
 * are read at the time of the request. The order of registration matters throughout, because it
 * ranks both folders and extensions.
 */
#include "engine/device/texture_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"

namespace {

class TexDirTest : public ::testing::Test {
protected:
    // The order of these members matters: cwd is initialised from tmp, and members are destroyed
    // in reverse, so the folder outlives the ScopedCwd that uses it.
    TempDir tmp;
    ScopedCwd cwd{tmp.path()};
    TextureDirectory dir;

    void SetUp() override {
        dir.init();
        // This order is the preference among files of the same name, .DDS first and .JPG last.
        for (const char* e : {".DDS", ".TGA", ".BMP", ".JPG"}) dir.add_extension(e);
    }
    void TearDown() override { dir.deinit(); }

    // The content is a single letter and no image, so these lookups rest on file names alone.
    void touch(const std::string& name) { tmp.write(name, "x"); }
    std::string find(const char* name, bool lazy = false) {
        const char* p = dir.find(name, nullptr, nullptr, lazy);
        // A std::string cannot be built from a null pointer, so a miss becomes a text that can be
        // compared.
        return p ? p : "(null)";
    }
};

}  // namespace

TEST_F(TexDirTest, ExtensionsAndGroups) {
    // Adding a known extension in another case returns its existing index and makes no second
    // entry.
    EXPECT_EQ(dir.add_extension(".dds"), 0);
    // The mask is one bit per index: 1 << 2 = 4.
    EXPECT_EQ(dir.extensions[2].mask, 4);
    // The first added group gets index 1, because group 0 holds the folders registered without a
    // group name.
    EXPECT_EQ(dir.add_group("INTERFACE"), 1);
    EXPECT_EQ(dir.add_group("interface"), 1);
    EXPECT_EQ(dir.find_group("Interface"), 1);
    EXPECT_EQ(dir.find_group("nope"), -1);
    EXPECT_EQ(dir.add_folder("A\\", false, nullptr, false), 0);
    EXPECT_STREQ(dir.groups[0].folders[0].path, "A");
    // Without its trailing backslash and ignoring case, this is the folder already at index 0, so
    // the call only switches its recursion on.
    EXPECT_EQ(dir.add_folder("a", true, nullptr, false), 0);
    EXPECT_EQ(dir.groups[0].folders[0].recurse, 1);
}

TEST_F(TexDirTest, FolderRankBeforeExtensionOrder) {
    touch("TEXTURE/ITEM/WALL.TGA");
    touch("TEXTUREL/wall.dds");
    touch("TEXTURE/ITEM/both.bmp");
    touch("TEXTURE/ITEM/BOTH.DDS");
    touch("TEXTURE/ITEM/notes.txt");
    touch("TEXTURE/ITEM/" + std::string(65, 'L') + ".DDS");
    dir.add_folder("TEXTURE\\ITEM\\", false, nullptr, false);
    dir.add_folder("TEXTURE\\", true, nullptr, false);
    dir.add_folder("TEXTUREL\\", true, nullptr, false);
    dir.build(true);
    // The .TGA wins although a .DDS exists, because its folder was registered before TEXTUREL;
    // extensions are compared only within one folder.
    EXPECT_EQ(find("WALL"), "TEXTURE\\ITEM\\WALL.TGA");
    EXPECT_EQ(find("wall.tga"), "TEXTURE\\ITEM\\WALL.TGA");
    EXPECT_EQ(find("both"), "TEXTURE\\ITEM\\both.DDS");
    EXPECT_EQ(find("notes"), "(null)");
    EXPECT_EQ(find(std::string(65, 'L').c_str()), "(null)");
    // TEXTURE\ITEM was registered first and keeps its rank when found again below TEXTURE.
    EXPECT_EQ(dir.groups[0].folder_count, 3);
}

// The reverse of the test above: TEXTUREL is registered first, so its file wins.
TEST_F(TexDirTest, LowerQualityFirstPicksItsFolder) {
    touch("TEXTURE/ITEM/WALL.TGA");
    touch("TEXTUREL/WALL.DDS");
    dir.add_folder("TEXTUREL\\", true, nullptr, false);
    dir.add_folder("TEXTURE\\ITEM\\", false, nullptr, false);
    dir.add_folder("TEXTURE\\", true, nullptr, false);
    dir.build(true);
    EXPECT_EQ(find("wall"), "TEXTUREL\\WALL.DDS");
}

TEST_F(TexDirTest, ContainerRecordWinsOverLooseFiles) {
    touch("TEXTURE/ITEM/WALL.TGA");
    datagen::write_res_lx(tmp.file("TEXTUREH/PACK/tex.res"),
                          {{"wall.tga", "AAAA"}, {"wall.dds", "BBBB"}, {"readme.txt", "C"}});
    datagen::write_res_lx(tmp.file("TEXTUREH/none.res"), {{"readme.txt", "C"}});
    dir.add_folder("TEXTURE\\ITEM\\", false, nullptr, false);
    dir.add_folder("TEXTUREH\\", true, nullptr, false);
    dir.build(true);
    i32 record = 0;
    ResLX* container = nullptr;
    // For a container hit the returned path is that of the .res file; the record number and the
    // open container come back through the two pointers.
    const char* p = dir.find("WALL", &record, &container, false);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "TEXTUREH\\PACK\\tex.res");
    // Records are numbered from 1.
    EXPECT_EQ(record, 2);  // the .DDS record: the earlier extension wins in one container
    EXPECT_NE(container, nullptr);
    // The container without texture records was closed and holds nothing.
    for (i32 f = 0; f < dir.groups[0].folder_count; f++) {
        if (std::string(dir.groups[0].folders[f].path).find("none.res") != std::string::npos) {
            EXPECT_EQ(dir.groups[0].folders[f].container, nullptr);
        }
    }
}

TEST_F(TexDirTest, GroupByFolderPart) {
    touch("INT6X4/INTERFACE/SUB/BUTTON.TGA");
    touch("TEXTURE/BUTTON.BMP");
    dir.add_group("INTERFACE");
    dir.add_folder("INT6X4\\INTERFACE\\", true, "INTERFACE", false);
    dir.add_folder("TEXTURE\\", true, nullptr, false);
    dir.build(true);
    // The part before the backslash selects the group, not a real folder, so the file is found in
    // SUB although the request does not mention it.
    EXPECT_EQ(find("INTERFACE\\button"), "INT6X4\\INTERFACE\\SUB\\BUTTON.TGA");
    EXPECT_EQ(find("button"), "TEXTURE\\BUTTON.BMP");
    // An unknown group is a miss, with no fallback to the default group's BUTTON.BMP.
    EXPECT_EQ(find("OTHER\\button"), "(null)");
}

TEST_F(TexDirTest, LazyFolderSearchedOnlyOnRequest) {
    touch("SAVE/GAME1.BMP");
    touch("SAVE/OLD/GAME2.TGA");
    touch("SAVE/OLD/GAME2.BMP");
    dir.add_folder("SAVE\\", true, nullptr, true);
    dir.build(true);
    // build() leaves lazy folders out, so a normal lookup misses a file that does exist.
    EXPECT_EQ(find("GAME1"), "(null)");
    EXPECT_EQ(find("GAME1", true), "SAVE\\GAME1.BMP");
    EXPECT_EQ(find("GAME2", true), "SAVE\\OLD\\GAME2.TGA");
    // Lazy folders see files added later.
    touch("SAVE/GAME3.JPG");
    EXPECT_EQ(find("GAME3", true), "SAVE\\GAME3.JPG");
}

// The index is a snapshot: a file added after build() stays unknown until the next build().
TEST_F(TexDirTest, IndexIsNotRefreshed) {
    touch("TEXTURE/A.TGA");
    dir.add_folder("TEXTURE\\", true, nullptr, false);
    dir.build(true);
    touch("TEXTURE/B.TGA");
    EXPECT_EQ(find("A"), "TEXTURE\\A.TGA");
    EXPECT_EQ(find("B"), "(null)");
    dir.build(true);
    EXPECT_EQ(find("B"), "TEXTURE\\B.TGA");
}

TEST(TexDirCompare, NameThenRecord) {
    TexDirFile e = {};
    std::snprintf(e.name, sizeof(e.name), "%s", "wall");
    e.record = 5;
    TexDirKey low{"WALL", 3}, high{"wall", 7}, other{"aaa", 9};
    // With equal names, a key record of 3 below the entry's 5 gives 1, while 7 gives 0 and counts
    // as a match. A different name decides before the records are looked at, so "aaa" sorts before
    // "wall" despite its 9.
    EXPECT_EQ(TextureDirectory::compare_name_and_record(&low, &e), 1);
    EXPECT_EQ(TextureDirectory::compare_name_and_record(&high, &e), 0);
    EXPECT_LT(TextureDirectory::compare_name_and_record(&other, &e), 0);
}
