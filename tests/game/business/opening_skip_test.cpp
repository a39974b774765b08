// The game clock's skip over the hours when every restaurant of the player
// is closed: with the earliest opening at 7:00 (RESTATT EOPEN), one
// restaurant open 10:00 to 22:00 and margins of an hour, the night after
// closing ends at midnight and the night and morning jump to 9:00, while
// business hours, an open restaurant or no restaurant keep the clock.
#include <gtest/gtest.h>

#include "tests/game/business/firm_fixture.h"

namespace {

class OpeningSkipTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        set_tuning("RESTATT", "EOPEN", "7");
        load_firm_rating_constants();
        game_clock.skip_enabled = 1;
        game_clock.opening_margin = game_clock.closing_margin = 60;
    }

    Firm* restaurant(i16 group = kPlayer, float x = 1024) {
        write_flr("O", {marked_storey(0, true)});
        Firm* f = add_firm(group, 1, 1, x, 1024);
        if (!f) return nullptr;
        f->open_time = 600;
        f->close_time = 1320;
        f->open_state = FIRM_CLOSED;
        return f;
    }

    // Where a skip from `minute` leaves the clock, and whether it moved it.
    std::pair<float, bool> skip_from(float minute) {
        game_clock.minute = minute;
        const bool moved = game_clock.skip_to_opening();
        return {game_clock.minute, moved};
    }
};

TEST_F(OpeningSkipTest, ClosedHoursJumpToMidnightOrToTheOpeningLessItsMargin) {
    ASSERT_NE(restaurant(), nullptr);
    // A computer company's restaurant, open all night, has no say.
    Firm* rival = restaurant(kComputer, 2560);
    ASSERT_NE(rival, nullptr);
    rival->open_state = FIRM_OPEN;
    struct Case {
        float from, to;
        bool moved;
    };
    const Case cases[] = {
        {1400, 1440, true},   // after closing and its margin: on to midnight
        {100, 540, true},     // the small hours count as the day before
        {500, 540, true},     // before the opening less its margin
        {700, 700, false},    // business hours
        {540, 540, false},    // the margin before opening is business hours
        {1380, 1380, false},  // and so is the margin after closing
    };
    for (const Case& c : cases) {
        const auto [to, moved] = skip_from(c.from);
        EXPECT_FLOAT_EQ(to, c.to) << "from " << c.from;
        EXPECT_EQ(moved, c.moved) << "from " << c.from;
    }
}

TEST_F(OpeningSkipTest, AnOpenRestaurantNoRestaurantOrTheSwitchKeepTheClock) {
    EXPECT_EQ(skip_from(100), std::make_pair(100.0f, false)) << "no restaurant";
    Firm* f = restaurant();
    ASSERT_NE(f, nullptr);
    f->open_state = FIRM_LAST_CUSTOMERS;
    EXPECT_EQ(skip_from(100), std::make_pair(100.0f, false)) << "people still inside";
    f->open_state = FIRM_CLOSED;
    game_clock.skip_enabled = 0;
    EXPECT_EQ(skip_from(100), std::make_pair(100.0f, false)) << "skipping switched off";
    game_clock.skip_enabled = 1;
    EXPECT_EQ(skip_from(100), std::make_pair(540.0f, true));
}

}  // namespace
