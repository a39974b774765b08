// Messages: the MESSAGE table's keywords, flags and values; the message
// array's records; and the message tick, whose clock flags decide which
// records go at the next pass of the city view.
#include "game/state/messages.h"

#include <gtest/gtest.h>

#include "engine/base/game_set.h"
#include "game/state/game_clock.h"
#include "tests/game/flow/flow_fixture.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

enum MessageRow : u16 { HOURLY = 1, MONTHLY, KEPT, ODD };

class MessagesTest : public SampleTuningTest {
protected:
    void SetUp() override {
        SampleTuningTest::SetUp();
        const std::vector<datagen::DbfRow> rows = {
            {"FIRM", "URGENT", "HOUR", "PERIOD", "CHEF", "CHEFQUIT", "A chef has quit", "", "Y", "y", "12", "34"},
            {"global", "normal", "month", "month", "", "NEWMONTH", "A new month", "", "", "", "0", "0"},
            {"FIRM", "MINOR", "SKIP", "SKIP", "", "KEEP", "Kept", "", "n", "", "", "1234567"},
            {"ALL", "", "DAILY", "WEEK", "", "ODD", "Odd", "", "", "", "7", "0"},
        };
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"MESSAGE", datagen::parse_dbf_columns(datagen::kMessageColumns), rows}});
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        message_res.init();
        message_array.clear();
        // The tick is a global: a game run by an earlier test may have left
        // expiry flags set.
        message_tick = MessageTick{};
    }
    void TearDown() override {
        message_array.clear();
        message_tick = MessageTick{};
        message_res.free();
        game_set.deinit();
        SampleTuningTest::TearDown();
    }
};

TEST_F(MessagesTest, RowsReadTheirKeywordsFlagsAndValues) {
    ASSERT_EQ(message_res.count, 4);
    struct Case {
        u16 row;
        i16 scope, priority, post, expiry;
        u8 flags;
        i32 value_a;
    };
    const Case cases[] = {
        {HOURLY, MESSAGE_FIRM, 1, MESSAGE_PERIOD, MESSAGE_PERIOD, 3, 12},
        {MONTHLY, MESSAGE_GLOBAL, 2, MESSAGE_MONTH, MESSAGE_MONTH, 0, 0},  // keywords in any case
        {KEPT, MESSAGE_FIRM, 3, MESSAGE_SKIP, MESSAGE_SKIP, 0, 1},         // a blank value a reads on into value b
        {ODD, 0, 0, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        const MessageInfo* m = message_res.get(c.row);
        EXPECT_EQ(m->id, i16(c.row));
        EXPECT_EQ(m->scope, c.scope) << c.row;
        EXPECT_EQ(m->priority, c.priority) << c.row;
        EXPECT_EQ(m->post_period, c.post) << c.row;
        EXPECT_EQ(m->expiry, c.expiry) << c.row;
        EXPECT_EQ(m->flags, c.flags) << c.row;
        EXPECT_EQ(m->value_a, c.value_a) << c.row;
    }
    EXPECT_STREQ(message_res.get(HOURLY)->code, "CHEFQUIT");
    EXPECT_STREQ(message_res.get(HOURLY)->title, "A chef has quit");
    EXPECT_EQ(message_res.get(KEPT)->value_b, 1234567);
}

TEST_F(MessagesTest, RecordsKeepTheirTextDayAndStateAndAreCountedPerFirmAndDay) {
    EXPECT_EQ(message_array.earliest_day(), 0);
    game_clock.day = 500;
    game_clock.minute = 610.7f;
    const i32 a = message_array.add(HOURLY, "Anna has quit.", 7);
    game_clock.day = 498;
    const i32 b = message_array.add(KEPT, nullptr, 9);
    const i32 c = message_array.add(MONTHLY, "New month", 7);
    ASSERT_EQ(message_array.live_count(), 3);
    EXPECT_STREQ(message_array.get(a)->text, "Anna has quit.");
    EXPECT_EQ(message_array.get(a)->posted_day, 500);
    EXPECT_EQ(message_array.get(a)->posted_minute, 610);
    EXPECT_EQ(message_array.get(b)->text, nullptr);
    EXPECT_EQ(message_array.get(c)->id, c);
    EXPECT_EQ(message_array.earliest_day(), 498);
    message_array.get(c)->state = 1;  // read
    i32 unread = 0;
    EXPECT_EQ(message_array.count_for(7, &unread, 0), 2);
    EXPECT_EQ(unread, 1);
    unread = 0;
    EXPECT_EQ(message_array.count_for(0, &unread, 498), 2);
    EXPECT_EQ(unread, 1);
    EXPECT_EQ(message_res.find_text("Anna has quit.", 7), a);
    EXPECT_EQ(message_res.find_text("Anna has quit.", 9), 0);
    message_array.remove(a);
    EXPECT_EQ(message_array.get(a), nullptr);
    EXPECT_EQ(message_array.live_count(), 2);
}

TEST_F(MessagesTest, TheTickRemovesWhatTheClockMarkedAtTheNextPass) {
    const i32 hourly = message_array.add(HOURLY, "a", 1);
    const i32 monthly = message_array.add(MONTHLY, "b", 1);
    const i32 kept = message_array.add(KEPT, "c", 1);
    const i32 odd = message_array.add(ODD, "d", 1);
    // A day change marks expiry 1; the pass waits for the city view.
    message_tick.mark_expire(MESSAGE_PERIOD);
    EXPECT_EQ(message_array.live_count(), 4);
    message_tick.process();
    EXPECT_EQ(message_array.get(hourly), nullptr);  // "PERIOD": gone at the next day change
    EXPECT_NE(message_array.get(monthly), nullptr);
    EXPECT_EQ(message_tick.expire_due[0], 0);  // the flag is used up
    // A record marked for removal goes at the next pass whatever its expiry.
    message_array.get(kept)->state = 2;
    message_tick.process();
    EXPECT_EQ(message_array.get(kept), nullptr);
    // The month's flags take the monthly ones; "SKIP" and unknown expiries stay.
    message_tick.mark_expire(MESSAGE_MONTH);
    message_tick.mark_expire(MESSAGE_SKIP);
    message_tick.process();
    EXPECT_EQ(message_array.get(monthly), nullptr);
    EXPECT_NE(message_array.get(odd), nullptr);
    EXPECT_EQ(message_array.live_count(), 1);
}

TEST_F(MessagesTest, TheClockMarksHoursDaysAndMonths) {
    game_clock.init(2002, 1, 31);
    game_clock.minute = 1439.0f;
    game_clock.process(60000, true);  // past midnight into February
    EXPECT_EQ(message_tick.generate_due[0], 1);
    EXPECT_EQ(message_tick.expire_due[0], 1);
    EXPECT_EQ(message_tick.generate_due[1], 1);
    EXPECT_EQ(message_tick.expire_due[1], 1);
    message_tick.process();
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(message_tick.generate_due[i] | message_tick.expire_due[i], 0);
}

}  // namespace
