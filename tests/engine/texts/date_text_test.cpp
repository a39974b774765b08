// The worded date and time texts, with the wording of the sample T_BASIC.
#include "engine/texts/date_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"
#include "generated/texts/t_basic.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

// The date and time texts come from T_BASIC of the sample set.
class DateTexts : public testing::Test {
protected:
    // The sample data is found from this source file's own path, three folders up. The tables are
    // written before the working folder changes, since a relative __FILE__ would otherwise resolve
    // against the temporary folder.
    static void SetUpTestSuite() {
        dir = new TempDir;
        const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / "../../..";
        datagen::sample_text_tables((root / "data/src").string(), dir->path());
        ScopedCwd cwd(dir->path());
        t_basic_open();
    }
    static void TearDownTestSuite() {
        text_basic.deinit();
        delete dir;
    }
    static TempDir* dir;
};
TempDir* DateTexts::dir = nullptr;

TEST_F(DateTexts, DatesWithAndWithoutWeekday) {
    // Kept as string copies, so later accessor calls cannot change the expected wording.
    const std::string long_form = t_basic_date_1(1, 1, 2002);
    const std::string short_form = t_basic_date_2(1, 1, 2002);
    ASSERT_FALSE(long_form.empty());
    EXPECT_NE(long_form.find("2002"), std::string::npos);
    // Day number 2452276 is 1 January 2002, a Tuesday, hence the weekday argument 2 below.
    EXPECT_EQ(date_text(2452276, 0, 0), long_form);
    EXPECT_EQ(date_text(2452276, 1, 0), short_form);
    // Weekday form 1 asks for text 6, any other non-zero form for text 5.
    EXPECT_EQ(date_text(2452276, 0, 1), long_form + " (" + t_basic_date_5_or_6(2, 0) + ")");
    EXPECT_EQ(date_text(2452276, 1, 2), short_form + " (" + t_basic_date_5_or_6(2, 1) + ")");
    // Day numbers outside the calendar give an empty text even when a weekday is asked for;
    // 5373485 is one day past 31 December 9999.
    EXPECT_STREQ(date_text(0, 0, 1), "");
    EXPECT_STREQ(date_text(5373485, 0, 0), "");
    EXPECT_EQ(date_text(DateInfo::kLastDay, 0, 0), std::string(t_basic_date_1(31, 12, 9999)));
}

TEST_F(DateTexts, TimesOfDay) {
    const std::string am = t_basic_ampm_1();
    const std::string pm = t_basic_ampm_2();
    ASSERT_FALSE(am.empty());
    // If both texts were equal, the twelve-hour cases could not tell morning from afternoon.
    ASSERT_NE(am, pm);
    struct Case {
        float minutes;
        bool seconds, twelve;
        std::string expected;
    };
    // Minutes count from midnight: 750.5 is 12 hours, 30 minutes and 30 seconds. Minute 30 reads
    // 12:30 on the twelve-hour clock but 0:30 on the other, and 780 wraps to 1:00.
    const Case cases[] = {
        {750.5f, true, true, "12:30:30 " + pm}, {30.0f, false, true, "12:30 " + am},
        {30.0f, false, false, "0:30"},          {61.5f, true, false, "1:01:30"},
        {719.0f, false, true, "11:59 " + am},   {780.0f, false, true, "1:00 " + pm},
        {1439.0f, true, false, "23:59:00"},
    };
    char buffer[kTimeTextSize];
    for (const Case& c : cases) EXPECT_EQ(time_text(buffer, c.minutes, c.seconds, c.twelve), c.expected);
}

}  // namespace
