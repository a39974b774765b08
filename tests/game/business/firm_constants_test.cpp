// The restaurant rules' tuning keys, read from the sample tuning table
// (RESTATT EOPEN 6, LCLOSE 2, DOPEN 11, DCLOSE 23) and from tables that lack
// one of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/business/firm_constants.h"
#include "game/res/game_play.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/bytes.h"

namespace {

using FirmConstantsTest = SampleTuningTest;

TEST_F(FirmConstantsTest, HoursAreKeptInMinutesAndTheFirmsDayStartsAtTheEarliestOpening) {
    EXPECT_EQ(load_firm_rating_constants(), 20) << "MCOUNTER";
    const FirmRatingConstants& c = firm_constants;
    EXPECT_FLOAT_EQ(c.earliest_open, 360);
    EXPECT_FLOAT_EQ(c.latest_close, 120);
    EXPECT_FLOAT_EQ(c.default_open, 660);
    EXPECT_FLOAT_EQ(c.default_close, 1380);
    EXPECT_FLOAT_EQ(c.default_last_admission, 1320);
    EXPECT_FLOAT_EQ(c.default_opening_hours, 12);
    EXPECT_FLOAT_EQ(c.longest_opening_hours, 20) << "6:00 to 2:00 crosses midnight";
    EXPECT_FLOAT_EQ(c.write_off, c.write_off_copy);
    EXPECT_EQ(c.order[2], 40) << "ORDER LSouNApp";
    // Times from 0:00 to 6:00 are the end of the day before.
    EXPECT_FLOAT_EQ(firm_day_time(0), 1440);
    EXPECT_FLOAT_EQ(firm_day_time(359), 1799);
    EXPECT_FLOAT_EQ(firm_day_time(360), 360);
}

TEST_F(FirmConstantsTest, AMissingKeyEndsTheProgramNamingIt) {
    const std::string dir = sample_source_dir() + "/gameplay/";
    // One key of the first, a middle and the last section read.
    for (const char* key : {"[FOOD]", "[DCLOSE]", "[MCOUNTER]"}) {
        game_play_res.free();
        for (const char* file : {"GAMEPLAY.txt", "UNITS.txt"}) {
            std::string text = datagen::read_file(dir + file);
            const size_t at = text.find(key);
            if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
            game_play_res.parse_text(text.data(), i32(text.size()));
        }
        const std::string name(key + 1, std::strlen(key) - 2);
        EXPECT_EXIT(load_firm_rating_constants(), testing::ExitedWithCode(254), "key " + name + " is missing") << key;
    }
}

}  // namespace
