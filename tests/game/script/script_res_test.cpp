/*
 * Runs the global script_res against small archives written to a temporary directory, so each
 * expected name, count and size can be traced to the fixture's setup. The fixture opens the
 * archives before each of its tests and closes them afterwards, while the death test does without
 * it in order to start from an empty directory.
 */
#include "game/res/script_res.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

class ScriptResTest : public testing::Test {
protected:
    void SetUp() override {
        // Every archive gets an empty image first, because open() exits on a missing one; the
        // writes below then replace three of them.
        for (const char* archive : ScriptRes::kFileNames)
            dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
        dir.write("RESOURCE/SSCRIPT.RES", datagen::script_archive_image({{"intro", "say hello"}, {"Outro", "bye"}}));
        dir.write("RESOURCE/RANDCUST.RES", datagen::script_archive_image({{"Busy", "many"}}));
        dir.write("RESOURCE/CANIM.RES", datagen::script_archive_image({{"A", "Group A { }"}, {"B", "x"}}));
        script_res.open();
    }
    void TearDown() override { script_res.close(); }

    // Runs the call and gives what its message box said ("" for none).
    template <class Call>
    std::string box_of(Call call) {
        const int before = plat::message_box_count();
        testing::internal::CaptureStderr();
        call();
        const std::string said = testing::internal::GetCapturedStderr();
        // The box count decides, so stray stderr output without a box still gives "".
        return plat::message_box_count() == before ? "" : said;
    }

    // Must stay declared before cwd, whose initializer reads its path.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(ScriptResTest, NamesFoundInAnyCase) {
    EXPECT_STREQ(script_res.get_event_script("Intro"), std::string("say hello").c_str());
    i32 size = -1;
    EXPECT_STREQ(script_res.get_random_customer_script("busy", &size), "many");
    EXPECT_EQ(size, 5);  // with its terminator
    EXPECT_EQ(script_res.event_script_count(), 2);
    // Entries are numbered from 1, and the name written as "Outro" reads back in upper case.
    EXPECT_STREQ(reinterpret_cast<const char*>(script_res.event_script_entry(2)), "OUTRO");
    EXPECT_EQ(script_res.event_script_entry(3), nullptr);
    EXPECT_EQ(script_res.contest_script_count(), 0);
}

TEST_F(ScriptResTest, MissesReportAsTheirArchiveSays) {
    i32 size = 77;
    std::string box = box_of([&] { EXPECT_EQ(script_res.get_random_customer_script("lunch", &size), nullptr); });
    EXPECT_NE(box.find("Script file not found - RANDCUST.RES : lunch "), std::string::npos) << box;
    // This miss leaves the caller's size alone, while the tile game miss below zeroes it without a
    // box.
    EXPECT_EQ(size, 77);

    box = box_of([&] { EXPECT_EQ(script_res.get_tile_game_level("level9", &size), nullptr); });
    EXPECT_EQ(box, "");
    EXPECT_EQ(size, 0);

    // CANIM.RES holds two scripts, so 0 and 3 fall just outside the valid 1 to 2.
    for (i32 n : {0, 3}) {
        box = box_of([&] { EXPECT_EQ(script_res.get_sequence_script(n, &size), nullptr); });
        EXPECT_NE(box.find("Script file not found - CANIM.RES "), std::string::npos) << n;
    }
    ASSERT_NE(script_res.get_sequence_script(2, &size), nullptr);
    EXPECT_EQ(size, 2);
}

TEST_F(ScriptResTest, OpeningTwiceKeepsOneSet) {
    script_res.open();
    EXPECT_EQ(script_res.loaded, 1);
    EXPECT_EQ(script_res.sequence_script_count(), 2);
    // One close undoes both opens; TearDown then closes a second time.
    script_res.close();
    EXPECT_EQ(script_res.sequence_script_count(), 0);
}

TEST(ScriptResDeath, MissingArchiveIsFatal) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // The exit happens in a child process, and the unescaped dot after RESOURCE matches whichever
    // path separator is printed.
    EXPECT_EXIT(script_res.open(), testing::ExitedWithCode(254), "Error opening file RESOURCE.SSCRIPT\\.RES");
}

}  // namespace
