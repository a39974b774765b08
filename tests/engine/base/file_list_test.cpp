/*
 * Runs wildcard scans over a temporary folder and checks which entries the list gains, in what
 * order, and with what size and write time. Each scan adds to the same list and returns its total
 * count, not the number of new matches. The name comparison is also tested by itself, without any
 * files.
 */
#include "engine/base/file_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Entries are numbered from 1, so the loop runs up to and including count.
std::vector<std::string> names(const FileList& list) {
    std::vector<std::string> out;
    for (i32 i = 1; i <= list.count; ++i) out.emplace_back(list.entry(i)->name);
    return out;
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("Save/b.sav", "bb");
        dir.write("Save/A.SAV", "a");
        dir.write("Save/c.SAV", "");
        dir.write("Save/_x.sav", "xxxx");
        dir.write("Save/other.txt", "t");
        std::filesystem::create_directory(dir.file("Save/D.sav"));
        // 10^9 s after 1970, plus 300 ns.
        timespec times[2] = {{1000000000, 300}, {1000000000, 300}};
        // The time is set after the write, since writing the file would replace it.
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file("Save/b.sav").c_str(), times, 0), 0);
        list.init();
    }
    TempDir dir;
    FileList list;
};

TEST_F(FileListTest, ScanListsMatchesWithSizeAndTime) {
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(list.scan("SAVE\\*.SAV", true), 5);
    EXPECT_EQ(names(list), (std::vector<std::string>{"_x.sav", "A.SAV", "b.sav", "c.SAV", "D.sav"}));
    EXPECT_EQ(list.elem_size, 273);
    EXPECT_EQ(list.grow_step, 20);
    EXPECT_EQ(u32(list.entry(1)->size), 4u);
    EXPECT_EQ(u32(list.entry(3)->size), 2u);
    // Write times count 100 ns steps from 1601: 11644473600 s lead up to 1970, and the extra 300
    // ns make the final 3.
    EXPECT_EQ(u64(list.entry(3)->write_time), (11644473600ull + 1000000000ull) * 10000000ull + 3);
    // A folder is listed like a file.
    EXPECT_EQ(u32(list.entry(5)->size), 0u);

    // Nothing matches: the list stays as it was.
    EXPECT_EQ(list.scan("SAVE\\*.MAP", true), 5);
    EXPECT_EQ(list.scan("NOWHERE\\*", false), 5);
}

TEST_F(FileListTest, ScansAppendAndSortTheWholeList) {
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(list.scan("save/*.txt", false), 1);
    // The ? stands for exactly one character, so A, b, c and D match but _x does not; the earlier
    // other.txt makes five.
    EXPECT_EQ(list.scan("save/?.sav", false), 1 + 4);
    EXPECT_EQ(names(list), (std::vector<std::string>{"other.txt", "A.SAV", "b.sav", "c.SAV", "D.sav"}));
    EXPECT_EQ(list.scan("save/_*", true), 5 + 1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"_x.sav", "A.SAV", "b.sav", "c.SAV", "D.sav", "other.txt"}));
}

TEST(FileList, CompareNamesFoldsLetterCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"A", "b", -1}, {"b", "A", 1}, {"_x", "a", -1}, {"a", "ab", -1}, {"Z", "[", 1},
    };
    // Only the sign is compared. The pairs with _ and [ pin folding to lower case: Z becomes z
    // (122), which sorts after [ (91), whereas upper-case Z (90) would sort before it.
    for (const Case& c : cases) {
        FileListEntry a{}, b{};
        std::strcpy(a.name, c.a);
        std::strcpy(b.name, c.b);
        int r = FileList::compare_names(&a, &b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
