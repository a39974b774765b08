// The T_BASIC accessors that choose their text: which section, number and
// arguments each choice lands on (against a table whose texts name themselves),
// and that the sample table holds a text for every choice they can make.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"
#include "generated/texts/t_basic.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

// Every text shows its key, its number and the arguments it receives, without
// separators so that large values read plainly.
const char* const kSelfNamingTexts[][3] = {
    {"DATE", "3", "DATE 3: %1,4d"},
    {"DATE", "4", "DATE 4: %1,4d"},
    {"DATE", "5", "DATE 5: %1,4d"},
    {"DATE", "6", "DATE 6: %1,4d"},
    {"DATE", "7", "DATE 7: %1,4d"},
    {"DATE", "8", "DATE 8: %1,4d"},
    {"T", "1", "T 1: %1,4d %2,4d"},
    {"T-A", "1", "T-A 1: %1,4d %2,4d"},
    {"TS", "1", "TS 1: %1,4d %2,4d %3,4d"},
    {"TS", "2", "TS 2: %1,4d %2,4d"},
    {"TS", "3", "TS 3: %1,4d %2,4d"},
    {"TSA", "1", "TSA 1: %1,4d %2,4d %3,4d"},
    {"TSA", "2", "TSA 2: %1,4d %2,4d %3,4d"},
    {"TSA", "3", "TSA 3: %1,4d %2,4d"},
    {"TSA", "4", "TSA 4: %1,4d"},
    {"D", "1", "D 1: %1,4d %2,4d %3,4d"},
    {"D-A", "1", "D-A 1: %1,4d %2,4d %3,4d"},
    {"DS", "1", "DS 1: %1,4d %2,4d %3,4d"},
    {"DS", "2", "DS 2: %1,4d %2,4d %3,4d"},
    {"DS", "3", "DS 3: %1,4d %2,4d %3,4d"},
    {"DSA", "1", "DSA 1: %1,4d %2,4d %3,4d"},
    {"DSA", "2", "DSA 2: %1,4d %2,4d %3,4d"},
    {"DSA", "3", "DSA 3: %1,4d %2,4d %3,4d"},
};

class BasicSpecial : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<datagen::TxrEntry> entries;
        int id = 1;
        for (const auto& t : kSelfNamingTexts) entries.push_back({id++, t[0], std::stoi(t[1]), t[2]});
        datagen::write_txr(dir.file("T_BASIC.TXR"), entries, "T_BASIC");
        text_basic.load(dir.file("T_BASIC.TXR").c_str());
    }
    void TearDown() override { text_basic.deinit(); }

    TempDir dir;
};

// Day numbers of the calendar, counted from 1 January 2002 (2452276).
constexpr int kJan1st2002 = 2452276;
constexpr int k31Jan2002 = kJan1st2002 + 30;
constexpr int k1Mar2002 = kJan1st2002 + 31 + 28;
constexpr int k15Mar2002 = kJan1st2002 + 31 + 28 + 14;
constexpr int k10Mar2003 = kJan1st2002 + 365 + 31 + 28 + 9;
constexpr int k20Dec2002 = kJan1st2002 + 334 + 19;
constexpr int k5Jan2003 = kJan1st2002 + 365 + 4;
constexpr int k29Feb2004 = kJan1st2002 + 365 + 365 + 31 + 28;
constexpr int k28Mar2004 = k29Feb2004 + 28;

}  // namespace

TEST_F(BasicSpecial, DateFormatPicksTheMonthTextByItsFlags) {
    struct Case {
        u8 first, second;
        const char* want;
    } cases[] = {
        {0, 0, "DATE 4: 3"}, {1, 1, "DATE 7: 3"}, {1, 0, "DATE 3: 3"}, {0, 1, "DATE 8: 3"}, {2, 255, "DATE 7: 3"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(t_basic_date_format(3, c.first, c.second), c.want) << int(c.first) << "," << int(c.second);
}

TEST_F(BasicSpecial, WeekdayTextIsFiveWithTheFlagAndSixWithout) {
    EXPECT_STREQ(t_basic_date_5_or_6(2, 1), "DATE 5: 2");
    EXPECT_STREQ(t_basic_date_5_or_6(7, 0x80), "DATE 5: 7");
    EXPECT_STREQ(t_basic_date_5_or_6(7, 0), "DATE 6: 7");
}

TEST_F(BasicSpecial, TimeSpanChoosesSectionNumberAndArguments) {
    struct Case {
        i32 h, m, s;
        u8 graded, family, no_seconds;
        const char* want;
    } cases[] = {
        // Not graded: text 1, the seconds only when asked for.
        {2, 5, 45, 0, 0, 1, "T-A 1: 2 5"},
        {2, 5, 45, 0, 1, 1, "T 1: 2 5"},
        // Graded with seconds: by the largest unit above zero.
        {0, 0, 45, 1, 1, 0, "TS 1: 0 0 45"},
        {0, 5, 45, 1, 1, 0, "TS 2: 0 5"},
        {2, 0, 0, 1, 1, 0, "TS 3: 2 0"},
        {0, 0, 45, 1, 0, 0, "TSA 1: 0 0 45"},
        {0, 5, 45, 1, 0, 0, "TSA 2: 0 5 45"},
        {1, 0, 0, 1, 0, 0, "TSA 3: 1 0"},
        {-3, -1, 9, 1, 0, 0, "TSA 1: (3) (1) 9"},
        // Graded without seconds: "TS" keeps hours and minutes, "TSA" 4 the minutes alone.
        {0, 5, 45, 1, 1, 1, "TS 2: 0 5"},
        {0, 0, 45, 1, 1, 1, "TS 2: 0 0"},
        {2, 5, 45, 1, 1, 1, "TS 3: 2 5"},
        {0, 5, 45, 1, 0, 1, "TSA 4: 5"},
        {2, 5, 45, 1, 0, 1, "TSA 3: 2 5"},
        // Any non-zero flag counts as set.
        {0, 5, 45, 7, 0, 200, "TSA 4: 5"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(t_basic_time_span(c.h, c.m, c.s, c.graded, c.family, c.no_seconds), c.want)
            << c.h << " " << c.m << " " << c.s << " flags " << int(c.graded) << int(c.family) << int(c.no_seconds);
}

TEST_F(BasicSpecial, DaySpanAlwaysPassesYearsMonthsDays) {
    struct Case {
        i32 d, m, y;
        u8 graded, family;
        const char* want;
    } cases[] = {
        {10, 0, 0, 1, 0, "DSA 1: 0 0 10"}, {10, 2, 0, 1, 0, "DSA 2: 0 2 10"}, {10, 2, 1, 1, 0, "DSA 3: 1 2 10"},
        {10, 2, 1, 0, 1, "D 1: 1 2 10"},   {10, 2, 1, 0, 0, "D-A 1: 1 2 10"}, {3, 0, 0, 1, 1, "DS 1: 0 0 3"},
        {3, 1, 0, 1, 1, "DS 2: 0 1 3"},    {0, 0, 4, 1, 1, "DS 3: 4 0 0"},    {3, -1, -1, 1, 1, "DS 1: (1) (1) 3"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(t_basic_day_span(c.d, c.m, c.y, c.graded, c.family), c.want) << c.d << " " << c.m << " " << c.y;
}

TEST_F(BasicSpecial, DateDiffCountsCalendarYearsMonthsAndDays) {
    struct Case {
        i32 a, b;
        const char* want;
    } cases[] = {
        // March has 31 days: 15 March to 10 March of the next year.
        {k15Mar2002, k10Mar2003, "D-A 1: 0 11 26"},
        {k31Jan2002, k1Mar2002, "D-A 1: 0 1 1"},
        {kJan1st2002, kJan1st2002, "D-A 1: 0 0 0"},
        // The borrowed month after December is January of the next year.
        {k20Dec2002, k5Jan2003, "D-A 1: 0 0 16"},
        // A leap February lends 29 days.
        {k29Feb2004, k28Mar2004, "D-A 1: 0 0 28"},
        {kJan1st2002, k28Mar2004, "D-A 1: 2 2 27"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(t_basic_date_diff(c.a, c.b, 0, 0), c.want) << c.a << " " << c.b;
        EXPECT_STREQ(t_basic_date_diff(c.b, c.a, 0, 0), c.want) << c.b << " " << c.a;
    }
    EXPECT_STREQ(t_basic_date_diff(k15Mar2002, k10Mar2003, 1, 0), "DSA 2: 0 11 26");
    EXPECT_STREQ(t_basic_date_diff(k15Mar2002, k10Mar2003, 1, 1), "DS 2: 0 11 26");
    // Day numbers outside the calendar have every part -1: no distance.
    EXPECT_STREQ(t_basic_date_diff(0, -5, 0, 0), "D-A 1: 0 0 0");
}

TEST_F(BasicSpecial, ElapsedTimeSplitsMinutesIntoHoursMinutesSeconds) {
    struct Case {
        double a, b;
        u8 graded, family, no_seconds;
        const char* want;
    } cases[] = {
        {59.5, 0.0, 1, 0, 1, "TSA 4: 59"},     {61.0, 0.0, 1, 0, 1, "TSA 3: 1 1"},
        {0.0, 1.25, 1, 0, 0, "TSA 2: 0 1 15"}, {1.25, 0.0, 1, 0, 0, "TSA 2: 0 1 15"},
        {0.0, 1.25, 1, 1, 0, "TS 2: 0 1"},     {0.75, 0.0, 1, 1, 0, "TS 1: 0 0 45"},
        {125.5, 0.0, 0, 1, 0, "T 1: 2 5"},     {1500.0, 60.0, 1, 1, 1, "TS 3: 24 0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(t_basic_elapsed_time(c.a, c.b, c.graded, c.family, c.no_seconds), c.want) << c.a << " " << c.b;
}

// A distance beyond what a 32-bit count holds would make the conversions
// undefined; it shows as the largest distance that fits, and no distance at
// all when it is not a number.
TEST_F(BasicSpecial, ElapsedTimeBeyondThirtyTwoBitsIsCapped) {
    EXPECT_STREQ(t_basic_elapsed_time(1e300, 0.0, 0, 0, 0), "T-A 1: 35791394 7");
    EXPECT_STREQ(t_basic_elapsed_time(0.0, std::numeric_limits<double>::infinity(), 0, 0, 0), "T-A 1: 35791394 7");
    EXPECT_STREQ(t_basic_elapsed_time(std::nan(""), 0.0, 0, 0, 0), "T-A 1: 0 0");
}

namespace {

class BasicSpecialSample : public ::testing::Test {
protected:
    void SetUp() override {
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_basic.load(dir.file("RESOURCE/T_BASIC.TXR").c_str());
    }
    void TearDown() override { text_basic.deinit(); }

    TempDir dir;
};

}  // namespace

// A choice that lands on a text the list lacks would show nothing.
TEST_F(BasicSpecialSample, EveryChoiceFindsItsText) {
    for (u8 a = 0; a < 2; ++a)
        for (u8 b = 0; b < 2; ++b) {
            EXPECT_STRNE(t_basic_date_format(5, a, b), "") << int(a) << int(b);
            for (u8 c = 0; c < 2; ++c)
                for (i32 size = 0; size < 3; ++size) {
                    i32 big = size == 2 ? 1 : 0, mid = size >= 1 ? 1 : 0;
                    EXPECT_STRNE(t_basic_time_span(big, mid, 30, a, b, c), "") << size << int(a) << int(b) << int(c);
                    EXPECT_STRNE(t_basic_day_span(30, mid, big, a, b), "") << size << int(a) << int(b);
                }
        }
    EXPECT_STRNE(t_basic_date_5_or_6(3, 0), "");
    EXPECT_STRNE(t_basic_date_5_or_6(3, 1), "");
}

TEST_F(BasicSpecialSample, SampleWordingReadsAsDatesAndDurations) {
    EXPECT_STREQ(t_basic_date_format(3, 0, 0), "Mar");
    EXPECT_STREQ(t_basic_date_format(3, 0, 1), "March");
    EXPECT_STREQ(t_basic_date_format(12, 1, 1), "DECEMBER");
    EXPECT_STREQ(t_basic_date_5_or_6(2, 1), "Tuesday");
    EXPECT_STREQ(t_basic_date_5_or_6(7, 0), "Sun");
    // As the goal page shows its time texts.
    EXPECT_STREQ(t_basic_date_diff(k15Mar2002, k10Mar2003, 1, 0), "11 m 26 d");
    EXPECT_STREQ(t_basic_date_diff(kJan1st2002, k28Mar2004, 1, 1), "2 years, 2 months and 27 days");
    EXPECT_STREQ(t_basic_date_diff(k31Jan2002, k1Mar2002, 1, 1), "1 month and 1 day");
    EXPECT_STREQ(t_basic_elapsed_time(59.5, 0.0, 1, 0, 1), "59 min");
    EXPECT_STREQ(t_basic_elapsed_time(61.0, 0.0, 1, 0, 1), "1 h 1 min");
    EXPECT_STREQ(t_basic_elapsed_time(0.0, 1.25, 1, 1, 0), "1 minute");
    EXPECT_STREQ(t_basic_time_span(0, 0, 0, 1, 1, 0), "0 seconds");
    EXPECT_STREQ(t_basic_time_span(1, 1, 0, 0, 1, 0), "1 hour and 1 minute");
    // Years are written without a thousands separator.
    EXPECT_STREQ(t_basic_date_1(5, 3, 2002), "March 5, 2002");
    // The main menu uses this text as a format of its own, filling in the version.
    EXPECT_STREQ(t_basic_mainmenu_10(), "Version %s");
}
