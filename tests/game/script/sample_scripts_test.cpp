// The sample event scripts through the script tools, in a working folder of
// the sample archives, the loose scripts and the extracted dialogue texts:
// every script compiles, and the extracted table holds every line they show.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "game/script/script_res.h"
#include "game/script/script_tools.h"
#include "platform/msgbox.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

class SampleScriptsTest : public testing::Test {
protected:
    void SetUp() override { datagen::sample_script_archives(sample_source_dir(), dir.path()); }

    // Runs the tool and gives the number of boxes it showed.
    int run(const char* tool) {
        const int before = plat::message_box_count();
        testing::internal::CaptureStderr();
        script_tools.run(tool);
        boxes = testing::internal::GetCapturedStderr();
        return plat::message_box_count() - before;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
    std::string boxes;
};

TEST_F(SampleScriptsTest, ArchivesKeepWholeNamesAndLooseCopies) {
    script_res.open();
    EXPECT_NE(script_res.get_event_script("PARIS01.txt"), nullptr);
    EXPECT_NE(script_res.get_event_script("part.txt"), nullptr);
    script_res.close();
    for (const char* loose : {"PARIS01.txt", "ROME01.txt", "LA01.txt", "part.txt"})
        EXPECT_TRUE(misc.file_exists((std::string("SCRIPT\\RPG\\") + loose).c_str())) << loose;
}

TEST_F(SampleScriptsTest, EverySampleCompilesAndIsTranslated) {
    EXPECT_EQ(run("TESTSCRIPT"), 0) << boxes;
    EXPECT_EQ(run("CHECKLOCALIZE"), 1);
    EXPECT_NE(boxes.find("Checking Completed~!"), std::string::npos);
    EXPECT_EQ(TempDir::read(dir.file("localized script.log")), "");
}

TEST_F(SampleScriptsTest, CheckLogsTheOneLineATableLacks) {
    const std::string path = dir.file("SCRIPT/EXTRACTED/extracted_script.res");
    std::string table = TempDir::read(path);
    const std::string record =
        "002\r\nFill its tables and it will soon be the talk of the city.\r\n"
        "Fill its tables, and soon all of Paris will talk about it.\r\n~\r\n";
    const size_t at = table.find(record);
    ASSERT_NE(at, std::string::npos);
    table.erase(at, record.size());
    dir.write("SCRIPT/EXTRACTED/extracted_script.res", table);
    run("CHECKLOCALIZE");
    EXPECT_EQ(TempDir::read(dir.file("localized script.log")),
              "Fill its tables and it will soon be the talk of the city.\r\n~\r\n");
}

TEST_F(SampleScriptsTest, ExtractionCountsTheScripts) {
    EXPECT_EQ(run("SCRIPT"), 1);
    EXPECT_NE(boxes.find("Extraction Completed~!"), std::string::npos);
    EXPECT_EQ(TempDir::read(dir.file("Extracted Script.log")), "5 txt file(s) in the directory.\r\n");
    EXPECT_TRUE(misc.file_exists("SCRIPT\\EXTRACTED\\temp.res"));
    // SCRIPT_DIFF ends silently without its two tables.
    EXPECT_EQ(run("SCRIPT_DIFF"), 0);
}

TEST(ScriptTools, NothingHappensWithoutTheScriptFolder) {
    TempDir empty;
    ScopedCwd cwd(empty.path());
    const int before = plat::message_box_count();
    script_tools.run("CHECKLOCALIZE");
    script_tools.run("SCRIPT");
    EXPECT_EQ(plat::message_box_count(), before);
    EXPECT_FALSE(misc.file_exists("Extracted Script.log"));
}

}  // namespace
