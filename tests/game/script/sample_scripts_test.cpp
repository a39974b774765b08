// The sample event scripts through the script tools, in a working folder of
// the sample archives, the loose scripts and the extracted dialogue texts:
// every script compiles, the extracted table holds every line they show, and
// every encounter the sample files offer finds its script.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "game/state/random_customer.h"
#include "game/res/script_res.h"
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

    // 1 when the lookup found its script without a message box.
    template <class Lookup>
    int run_quietly(Lookup lookup) {
        const int before = plat::message_box_count();
        testing::internal::CaptureStderr();
        const bool found = lookup();
        testing::internal::GetCapturedStderr();
        return found && plat::message_box_count() == before ? 1 : 0;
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
    EXPECT_EQ(TempDir::read(dir.file("Extracted Script.log")), "25 txt file(s) in the directory.\r\n");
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

// A guest who brings an encounter runs the event script named by its kind
// and a script number: every name the sample encounter files can give is in
// the archive (a missing one would stop the game with a message box).
TEST_F(SampleScriptsTest, EveryEncounterOfTheSampleFilesHasItsScript) {
    script_res.open();
    for (const char* file : {"RandCust0.txt", "RandCust1.txt", "RandCust2.txt"}) {
        i32 size = 0;
        const char* text = script_res.get_random_customer_script(file, &size);
        ASSERT_NE(text, nullptr) << file;
        random_customer_system.clear();
        random_customer_system.parse(text, size, 0);
        for (i32 kind = 1; kind <= RandomCustomerSystem::kScriptKinds; ++kind)
            for (i32 n = 1; n <= random_customer_system.dialogue_script_totals[kind - 1]; ++n) {
                const std::string name = std::string(encounter_kind_name(kind)) + "_" + std::to_string(n) + ".TXT";
                EXPECT_EQ(run_quietly([&] { return script_res.get_event_script(name.c_str()) != nullptr; }), 1)
                    << file << ": " << name;
            }
        for (i32 id = 1; id <= random_customer_system.encounter_count(); ++id) {
            const Encounter* e = random_customer_system.get(id);
            if (!e->script) continue;
            const std::string name =
                std::string(encounter_kind_name(e->kind)) + "_" + std::to_string(e->script) + ".TXT";
            EXPECT_EQ(run_quietly([&] { return script_res.get_event_script(name.c_str()) != nullptr; }), 1)
                << file << ": " << name;
        }
    }
    random_customer_system.clear();
    script_res.close();
}

}  // namespace
