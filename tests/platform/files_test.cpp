/*
 * Checks a file layer that accepts backslashes and any letter case on a case-sensitive POSIX file
 * system. Most tests fill a temporary folder directly, make it the working folder, call the layer
 * with differently spelled names, and then look at the disk by other means, so a stale answer from
 * the layer can't confirm itself. Path resolution underlies the opening, searching, copying and
 * renaming tested here. It remembers folder listings between calls, so in the listing tests the
 * order of lookups and changes is part of what is tested.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Names actually present in a folder.
std::set<std::string> names_in(const std::string& folder) {
    // Reads the disk directly instead of asking the layer, so it shows the true spelling even if a
    // remembered listing is wrong.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(PlatFiles, ResolvesEachComponentIgnoringCase) {
    TempDir dir;
    dir.write("Resource/T_Basic.txr", "x");
    dir.write("Resource/Sub/deep.DAT", "y");
    // Two names that differ only in case, which needs a case-sensitive file system under the
    // temporary folder.
    dir.write("both/data.bin", "lower");
    dir.write("both/DATA.BIN", "upper");
    ScopedCwd cwd(dir.path());

    // Upper-case letters sort before lower-case ones by bytes, so "Data.Bin", which matches
    // neither file exactly, resolves to DATA.BIN. Resolution also turns backslashes into slashes
    // and drops a leading ".\".
    struct Case {
        const char* asked;
        const char* real;
    } cases[] = {
        {"RESOURCE\\T_BASIC.TXR", "Resource/T_Basic.txr"},
        {"resource/sub\\DEEP.dat", "Resource/Sub/deep.DAT"},
        {"Resource/T_Basic.txr", "Resource/T_Basic.txr"},
        // An exact match wins over other spellings; otherwise the first by bytes.
        {"both\\data.bin", "both/data.bin"},
        {"BOTH\\DATA.BIN", "both/DATA.BIN"},
        {"Both\\Data.Bin", "both/DATA.BIN"},
        // A missing last name is kept as given, below the real folders.
        {"RESOURCE\\New.Txt", "Resource/New.Txt"},
        // Below a missing folder everything stays as given.
        {"NOPE\\Sub\\x.dat", "NOPE/Sub/x.dat"},
        {".\\resource\\t_basic.txr", "Resource/T_Basic.txr"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::resolve_path(c.asked), c.real) << c.asked;

    std::string absolute = dir.path() + "\\RESOURCE\\t_basic.TXR";
    EXPECT_EQ(plat::resolve_path(absolute.c_str()), dir.path() + "/Resource/T_Basic.txr");
    EXPECT_EQ(plat::resolve_path(""), "");
}

TEST(PlatFiles, ListingsFollowChangesMadeHereAndElsewhere) {
    TempDir dir;
    dir.write("Foo.txt", "old");
    ScopedCwd cwd(dir.path());
    // This lookup makes the layer remember a listing that contains "Foo.txt". The steps below
    // depend on that entry being dropped when the file is deleted.
    ASSERT_EQ(plat::resolve_path("FOO.TXT"), "Foo.txt");

    // Deleted and created again through this layer: the new file takes the
    // spelling asked for, not the cached one of the deleted file.
    ASSERT_TRUE(plat::delete_file("FOO.TXT"));
    plat::FileHandle h = plat::open_file("FOO.TXT", plat::FileMode::create);
    ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
    plat::close_file(h);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"FOO.TXT"}));
    EXPECT_EQ(plat::resolve_path("foo.txt"), "FOO.TXT");

    // A rename to another spelling of the same name takes the new spelling.
    ASSERT_TRUE(plat::rename_file("foo.txt", "Foo.Txt"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"Foo.Txt"}));
    EXPECT_EQ(plat::resolve_path("FOO.TXT"), "Foo.Txt");

    // Made by other means right after the folder was listed.
    ASSERT_TRUE(plat::create_folder("Sub"));
    // Looking up a missing name makes the layer list the still empty folder. The file written next
    // may fall within the same tick of the folder's modification time, so an unchanged time is no
    // proof that the listing is current.
    ASSERT_EQ(plat::resolve_path("SUB\\a.dat"), "Sub/a.dat");
    dir.write("Sub/Late.Dat", "z");
    EXPECT_EQ(plat::resolve_path("SUB\\LATE.DAT"), "Sub/Late.Dat");

    // A renamed folder: the names below resolve under its new name.
    ASSERT_TRUE(plat::rename_file("SUB", "Moved"));
    EXPECT_EQ(plat::resolve_path("MOVED\\late.dat"), "Moved/Late.Dat");
    // No folder called SUB is left, so the whole path stays as asked for, with only the separator
    // changed.
    EXPECT_EQ(plat::resolve_path("SUB\\late.dat"), "SUB/late.dat");
}

// Sets a folder's modification time, as an archive tool restoring it does.
void set_folder_time(const std::string& folder, time_t seconds) {
    // Access and modification time get the same value. Creating a file moves a folder's
    // modification time to now, so this has to be called after the write it is meant to hide.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST(PlatFiles, MissingNamesRereadOnlyAFolderThatMayHaveChangedUnseen) {
    TempDir dir;
    dir.write("Old/a.dat", "a");
    ScopedCwd cwd(dir.path());
    const std::string old_folder = dir.path() + "/Old";
    const time_t an_hour_ago = ::time(nullptr) - 3600;
    set_folder_time(old_folder, an_hour_ago);
    // Loads the listing while the folder's time is well in the past, which is what lets the layer
    // rely on it for missing names.
    ASSERT_EQ(plat::resolve_path("OLD\\A.DAT"), "Old/a.dat");

    // A folder last changed an hour before it was listed is trusted for a
    // missing name: a file slipped in behind a restored time stays unseen
    // until the folder's time moves.
    dir.write("Old/Late.Dat", "z");
    set_folder_time(old_folder, an_hour_ago);
    EXPECT_EQ(plat::resolve_path("OLD\\LATE.DAT"), "Old/LATE.DAT");
    // The new time is still almost an hour before the listing was made. The layer must therefore
    // notice that the time differs from the one it remembered, not that it is later than the
    // listing.
    set_folder_time(old_folder, an_hour_ago + 1);
    EXPECT_EQ(plat::resolve_path("OLD\\LATE.DAT"), "Old/Late.Dat");
}

TEST(PlatFiles, WildcardsIgnoreCase) {
    // The rules follow Windows more than a POSIX shell: "*.*" matches a name without a dot, and
    // "a.*" matches plain "a". A "?" needs exactly one character, so "?.MAP" rejects ".map".
    // Patterns cover the whole name: "*a*b" fails on "xxaYYbc" because the c is left over.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.x", true},
        {"*.SET", "std.set", true},
        {"*.SET", "std.set.bak", false},
        {"*.set", "STD.SET", true},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"a.*", "a", true},
        {"a.*", "ab", false},
        {"?.MAP", "x.map", true},
        {"?.MAP", ".map", false},
        {"?.MAP", "xy.map", false},
        {"T_*.TXR", "t_basic.txr", true},
        {"T_*.TXR", "basic.txr", false},
        {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},
        {"**x", "x", true},
        {"exact", "EXACT", true},
        {"exact", "exact2", false},
        {"", "", true},
        {"", "a", false},
        {"*.SAV", "game.AUT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(PlatFiles, FindListsMatchesInNameOrder) {
    TempDir dir;
    dir.write("Resource/b.set", "12345");
    dir.write("Resource/A.SET", "");
    dir.write("Resource/c.txt", "1");
    fs::create_directory(dir.file("Resource/D.Set"));
    // 2001-09-09 01:46:40 UTC is 10^9 s after 1970.
    timespec times[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("Resource/b.set").c_str(), times, 0), 0);
    ScopedCwd cwd(dir.path());

    plat::FindData data{};
    plat::FindHandle* search = plat::find_first("RESOURCE\\*.SET", &data);
    // find_first already delivers the first match in data, so it goes into the list before
    // find_next is called. A loop that began with find_next would lose it.
    ASSERT_NE(search, nullptr);
    std::vector<plat::FindData> found{data};
    while (plat::find_next(search, &data)) found.push_back(data);
    plat::find_close(search);

    ASSERT_EQ(found.size(), 3u);
    // The order ignores case. By bytes D.Set would come before b.set, since capitals sort first.
    EXPECT_STREQ(found[0].name, "A.SET");
    EXPECT_STREQ(found[1].name, "b.set");
    EXPECT_STREQ(found[2].name, "D.Set");
    EXPECT_FALSE(found[0].is_folder);
    EXPECT_TRUE(found[2].is_folder);
    EXPECT_EQ(found[0].size, 0u);
    EXPECT_EQ(found[1].size, 5u);
    // Windows file time counts 100 ns steps from 1601, and 11644473600 is the number of seconds
    // from then to 1970. The 500 ns set above add the final 5.
    EXPECT_EQ(found[1].write_time, (11644473600ull + 1000000000ull) * 10000000ull + 5);

    // No match, a missing folder and an empty pattern all give null, so there is no search to
    // close.
    EXPECT_EQ(plat::find_first("RESOURCE\\*.MAP", &data), nullptr);
    EXPECT_EQ(plat::find_first("MISSING\\*", &data), nullptr);
    EXPECT_EQ(plat::find_first("RESOURCE\\", &data), nullptr);

    // A pattern without a folder searches the working folder; "." and ".." never appear.
    search = plat::find_first("*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(data.name, "Resource");
    EXPECT_FALSE(plat::find_next(search, &data));
    plat::find_close(search);
}

TEST(PlatFiles, ReadWriteSeekAndModes) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(plat::open_file("MISSING.DAT", plat::FileMode::read), plat::INVALID_HANDLE_VALUE);
    EXPECT_EQ(plat::open_file("MISSING.DAT", plat::FileMode::read_write), plat::INVALID_HANDLE_VALUE);
    fs::create_directory("Folder");
    EXPECT_EQ(plat::open_file("FOLDER", plat::FileMode::read), plat::INVALID_HANDLE_VALUE);

    plat::FileHandle h = plat::open_file("Out.Dat", plat::FileMode::create);
    ASSERT_NE(h, plat::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(plat::write_file(h, "abcdef", 6));
    EXPECT_EQ(plat::tell_file(h), 6);
    EXPECT_EQ(plat::file_size(h), 6);
    plat::close_file(h);

    h = plat::open_file("OUT.DAT", plat::FileMode::append);
    EXPECT_EQ(plat::tell_file(h), 6);
    EXPECT_TRUE(plat::write_file(h, "gh", 2));
    plat::close_file(h);

    h = plat::open_file("out.dat", plat::FileMode::read);
    char buf[16] = {};
    // Starts at a wrong value so that the 8 below must have come from read_file. Asking for more
    // than the file holds succeeds with a short count.
    std::uint32_t got = 99;
    EXPECT_TRUE(plat::read_file(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 8u);
    EXPECT_STREQ(buf, "abcdefgh");
    // The file has 8 bytes: 3 back from the end is 5, and one further is 6. A seek to before the
    // start returns -1 and leaves the position at 6, so the read of 4 below gets the last 2 bytes.
    EXPECT_EQ(plat::seek_file(h, -3, plat::FILE_END), 5);
    EXPECT_EQ(plat::seek_file(h, 1, plat::FILE_CURRENT), 6);
    EXPECT_EQ(plat::seek_file(h, -1, plat::FILE_BEGIN), -1);
    EXPECT_EQ(plat::tell_file(h), 6);
    EXPECT_TRUE(plat::read_file(h, buf, 4, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_FALSE(plat::write_file(h, "x", 1));  // opened for reading only
    plat::close_file(h);

    // Unlike create, read_write keeps the contents and starts at 0. Reading and writing share one
    // position, so after two bytes are written the read continues with "cd".
    h = plat::open_file("Out.Dat", plat::FileMode::read_write);
    EXPECT_TRUE(plat::write_file(h, "XY", 2));
    EXPECT_TRUE(plat::read_file(h, buf, 2, &got));
    EXPECT_EQ(std::string(buf, 2), "cd");
    plat::close_file(h);
    EXPECT_EQ(TempDir::read(dir.file("Out.Dat")), "XYcdefgh");

    h = plat::open_file("Out.Dat", plat::FileMode::create);
    EXPECT_EQ(plat::file_size(h), 0);
    plat::close_file(h);

    // Bad handles fail quietly, and the standard streams are never touched.
    EXPECT_FALSE(plat::read_file(plat::INVALID_HANDLE_VALUE, buf, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(plat::write_file(1, "x", 1));
    EXPECT_EQ(plat::file_size(0), -1);
}

TEST(PlatFilesDeath, HandlesAvoidTheStandardStreams) {
    TempDir dir;
    std::string path = dir.write("x.dat", "1");
    // Even with standard input closed a new handle is not descriptor 0.
    EXPECT_EXIT(
        {
            ::close(0);
            plat::FileHandle h = plat::open_file(path.c_str(), plat::FileMode::read);
            std::_Exit(h > 2 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(PlatFiles, FolderAndFileOperations) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Src.Txt", "payload");
    // A time far in the past, so the copy's time check below can't pass by chance with the current
    // time.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("Src.Txt").c_str(), times, 0), 0);

    EXPECT_TRUE(plat::file_exists("SRC.TXT"));
    EXPECT_FALSE(plat::file_exists("none.txt"));
    EXPECT_FALSE(plat::is_folder("SRC.TXT"));

    EXPECT_TRUE(plat::create_folder("Save"));
    EXPECT_FALSE(plat::create_folder("SAVE"));  // exists, in another spelling
    EXPECT_TRUE(plat::is_folder("save\\"));
    EXPECT_FALSE(plat::file_exists("SAVE"));

    // The last argument means fail if the target exists. With false, the copy further down
    // overwrites the file, which keeps its existing spelling Copy.Txt.
    EXPECT_TRUE(plat::copy_file("src.txt", "SAVE\\Copy.Txt", true));
    EXPECT_EQ(TempDir::read(dir.file("Save/Copy.Txt")), "payload");
    struct stat st;
    ASSERT_EQ(stat(dir.file("Save/Copy.Txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);  // the copy keeps the time of last write
    EXPECT_FALSE(plat::copy_file("src.txt", "save\\COPY.TXT", true));
    dir.write("Other.txt", "other");
    EXPECT_TRUE(plat::copy_file("OTHER.TXT", "save\\COPY.TXT", false));
    EXPECT_EQ(TempDir::read(dir.file("Save/Copy.Txt")), "other");
    EXPECT_FALSE(plat::copy_file("missing", "x", false));
    EXPECT_FALSE(plat::copy_file("SAVE", "x", false));

    EXPECT_FALSE(plat::rename_file("OTHER.TXT", "src.txt"));  // the target exists
    // The flag here has the opposite sense to copy_file's: true allows replacing, and leaving it
    // out refuses. The replaced file keeps the spelling Src.Txt, not the "src.txt" that was
    // passed.
    EXPECT_TRUE(plat::rename_file("OTHER.TXT", "src.txt", true));
    EXPECT_EQ(TempDir::read(dir.file("Src.Txt")), "other");
    EXPECT_FALSE(plat::file_exists("Other.txt"));
    EXPECT_FALSE(plat::rename_file("missing", "x"));

    EXPECT_FALSE(plat::remove_folder("SAVE"));  // not empty
    // Files and folders have separate delete calls and neither does the other's work. The folder
    // goes only once its last file has been deleted.
    EXPECT_FALSE(plat::delete_file("SAVE"));    // a folder is not a file
    EXPECT_TRUE(plat::delete_file("save\\copy.txt"));
    EXPECT_FALSE(plat::delete_file("save\\copy.txt"));
    EXPECT_TRUE(plat::remove_folder("SAVE"));
    EXPECT_FALSE(plat::is_folder("Save"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"Src.Txt"}));
}

}  // namespace
