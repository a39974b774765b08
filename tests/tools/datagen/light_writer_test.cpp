// The light files' writers against hand-written texts: a disabled light of a
// common file is its switch alone, a special file writes every field, and
// the day record carries its four unused numbers and two unused lines.
#include "tools/datagen/light_writer.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// The second light is disabled but has its own colour values, so the tests can tell whether they
// were written or left out.
datagen::LightSetText sample() {
    datagen::LightSetText s;
    s.name = "Late Day";
    s.lights = {{true, 1, {255, 200, 100, 255}, 30, 45.5}, {false, 0, {1, 2, 3, 4}, 0, 0}};
    s.sun_angle = 95;
    return s;
}

TEST(LightWriter, WritesLabelledValuesLineByLine) {
    EXPECT_EQ(datagen::light_file({sample()}, false),
              "Lights = 2\r\nSets = 1\r\n"
              "Enabled = 1\r\nName = Late Day\r\nKind = 1\r\nRed = 255\r\nGreen = 200\r\nBlue = 100\r\nAlpha = 255\r\n"
              "Heading = 30\r\nPitch = 45.5\r\n"
              "Enabled = 0\r\n");
    // The third argument sets the count written in the head, 12 here, although the set holds two
    // lights.
    const std::string special = datagen::light_file({sample()}, true, 12);
    EXPECT_EQ(special.substr(0, 12), "Lights = 12\r");
    // With the second argument true, the disabled light is still followed by its name, kind and
    // colours.
    EXPECT_NE(special.find("Enabled = 0\r\nName = Late Day\r\nKind = 0\r\nRed = 1\r\n"), std::string::npos);
    // The sample sets only the sun angle, so the other numbers here are the defaults of
    // `LightSetText`; a changed default has to be changed here too.
    EXPECT_EQ(datagen::scatter_file({sample()}),
              "Set = Late Day\r\nBeta1Scale = 0.2\r\nBeta2Scale = 0.01\r\nInscatterScale = 0.3\r\nPhaseG = 0.8\r\n"
              "ScatterScale = 1\r\nSunRed = 0.8764\r\nSunGreen = 0.8328\r\nSunBlue = 0.7375\r\n"
              "SunX = 0\r\nSunY = 0\r\nSunZ = -1\r\nSunAngle = 95\r\n");
    // One set gives one entry: its name, then its start and blend values, after the fog, weather
    // and sky lines that come once.
    EXPECT_EQ(datagen::day_record("sky01.smo", {{"Dawn", 330, 60}}),
              "Entries = 1\r\nFogStart = 0\r\nFogEnd = 0\r\nWind = 0\r\nRain = 0\r\nSky = sky01.smo\r\n"
              "Clouds = none\r\nStars = none\r\nSet = Dawn\r\nStart = 330\r\nBlend = 60\r\n");
    // Sets of one file share one light count.
    datagen::LightSetText short_set = sample();
    // Leaves one light against the two of the other set. The head has a single "Lights" line, so
    // the writer refuses sets that differ.
    short_set.lights.pop_back();
    EXPECT_THROW(datagen::light_file({sample(), short_set}, false), std::invalid_argument);
}

// A light line gives its switch, its kind, four colour values and two angles; "sun" is read as
// kind 1. A scatter line gives eight scales and then the sun angle, so index 4 is the fifth
// number, 0.5.
TEST(LightWriter, ReadsTheReadableSource) {
    TempDir dir;
    const std::string path =
        dir.write("sets.txt",
                  "# two sets\nset Day\nlight on sun 1 2 3 4 10 20\n"
                  "scatter 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 90\nset Night\nlight off ambient 0 0 0 0 0 0\n");
    const auto sets = datagen::read_light_sets(path);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].lights[0].kind, 1);
    EXPECT_EQ(sets[0].lights[0].rgba[3], 4);
    EXPECT_DOUBLE_EQ(sets[0].scales[4], 0.5);
    EXPECT_DOUBLE_EQ(sets[0].sun_angle, 90);
    EXPECT_FALSE(sets[1].lights[0].enabled);
    // A light needs a "set" line before it to belong to, so this text is refused.
    const std::string bad = dir.write("bad.txt", "light on sun 1 2 3 4 10 20\n");
    EXPECT_THROW(datagen::read_light_sets(bad), std::invalid_argument);
}

}  // namespace
