// The message panel's counts read the player's restaurants only: a computer
// company's restaurant may hold messages (a broadcast reaches it too), but
// they count for no restaurant, no day and no unread total, and do not set
// the earliest day.
#include <gtest/gtest.h>

#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "tests/game/business/firm_fixture.h"

namespace {

class PlayerMessagesTest : public FirmFixture {
protected:
    void TearDown() override {
        message_array.clear();
        FirmFixture::TearDown();
    }
    i32 post(const Firm* firm, i32 day) {
        game_clock.day = day;
        return message_array.add(1, "News", u16(firm->id));
    }
};

TEST_F(PlayerMessagesTest, AComputerCompanysRestaurantsMessagesAreNotCounted) {
    const Firm* own = add_firm(kPlayer, 1, 1, 1024, 1024);
    const Firm* rival = add_firm(kComputer, 1, 1, 1400, 1024);
    ASSERT_TRUE(own && rival);
    ASSERT_TRUE(rival->is_ai_owned());
    post(rival, 40);
    post(own, 41);
    message_array.get(post(own, 42))->state = 1;
    post(rival, 42);
    const struct {
        i16 firm;
        i32 day;
        i32 count, unread;
    } cases[] = {
        {0, 0, 2, 1}, {i16(own->id), 0, 2, 1}, {i16(rival->id), 0, 0, 0}, {0, 42, 1, 0}, {0, 40, 0, 0},
    };
    for (const auto& c : cases) {
        i32 unread = 0;
        EXPECT_EQ(message_array.count_for(c.firm, &unread, c.day), c.count) << c.firm << " " << c.day;
        EXPECT_EQ(unread, c.unread) << c.firm << " " << c.day;
    }
    EXPECT_EQ(message_array.earliest_day(), 41) << "the rival's older message does not count";
}

}  // namespace
