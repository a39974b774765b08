// Hand-computed fixtures of the writers of map-item texts, scenario texts
// and script archives.
#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/map_item_writer.h"
#include "tools/datagen/scenario_writer.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

// The extra pair is written after the "End" line, behind the fixed fields; the order of the lines
// is part of the check.
TEST(GameTextWriters, MapItemText) {
    EXPECT_EQ(
        datagen::map_item_text({3, "Chair", "Normal Terrain Object", "F\\CHAIR", "CHAIR.SMO", "x", {{"LoadLod", "2"}}}),
        "ID : 3\r\nName : Chair\r\nType : Normal Terrain Object\r\nItemPath : F\\CHAIR\r\nModelFile : CHAIR.SMO\r\n"
        "Comment : x\r\nEnd\r\nLoadLod : 2\r\n");
}

TEST(GameTextWriters, ScenarioText) {
    // Only a few fields are set, so the expected head also fixes the defaults: a start on 1
    // January at 8:00, twelve months, an empty script and no visitors.
    datagen::ScenarioText s;
    s.title = "T";
    s.year = 2026;
    s.description = {"D"};
    s.sections[0] = {{"Paris", "PARIS"}};
    s.win = {"X=1"};
    const std::string text = datagen::scenario_text(s);
    const std::string head =
        "Title: T\r\nStart: 2026, 1, 1, 8, 0\r\nMonths: 12\r\nScript: \r\nVisitors: "
        "0\r\n\r\nDescription:\r\nD\r\n<end>\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\r\nCities:\r\nParis = PARIS\r\n<end>\r\n"), std::string::npos);
    // An empty section still gets its heading and its "<end>" line.
    EXPECT_NE(text.find("\r\nWin:\r\nX=1\r\n<end>\r\n\r\nLose:\r\n<end>\r\n"), std::string::npos);
    EXPECT_EQ(datagen::scenario_record_name(999), "SCENARIO999");
    // From a thousand on, the number in a record name has a comma between its digit groups, so a
    // lookup must build the name the same way.
    EXPECT_EQ(datagen::scenario_record_name(1000), "SCENARIO1,000");
}

// The index ends at 4 + 2 x 38 = 80, or 0x50, where the first record starts. Names are put in
// upper case but the data is not, and the terminating zero makes "xy" three bytes long.
TEST(GameTextWriters, ScriptArchiveNamesUpperCaseAndTerminatesRecords) {
    const std::string image = datagen::script_archive_image({{"ab", "xy"}});
    // u32 count 1, two 38-byte index records (name 34 + u32 offset), then the data.
    ASSERT_EQ(image.size(), 4u + 2 * 38 + 3);
    EXPECT_EQ(image.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(image.substr(4, 3), std::string("AB\0", 3));
    EXPECT_EQ(image.substr(4 + 34, 4), std::string("\x50\x00\x00\x00", 4));  // data at 80
    EXPECT_EQ(image.substr(80), std::string("xy\0", 3));
}

}  // namespace
