// Lamps, screens and window lights: a lamp's radius from the tuned maximum
// by its type, the picture a screen shows by the clock and its id, and the
// window light's strength and glow over the day.
#include <gtest/gtest.h>

#include <string>

#include "game/res/game_play.h"
#include "engine/device/sys3d.h"
#include "engine/fx/video.h"
#include "game/interior/item_lights.h"

namespace {

TEST(ItemLightTest, WideLampsReachHalfTheTunedRadiusOthersAQuarter) {
    const std::string tuning = "{LIGHT}\n[MAXRADIU]600\n";
    game_play_res.parse_text(tuning.data(), i32(tuning.size()));
    const struct {
        i16 type;
        float radius;
    } cases[] = {{69, 300}, {71, 300}, {45, 150}, {70, 150}};
    for (const auto& c : cases) {
        ItemLight lamp;
        lamp.type = c.type;
        lamp.on_add();
        EXPECT_FLOAT_EQ(lamp.radius, c.radius) << c.type;
        EXPECT_FLOAT_EQ(lamp.intensity, 1.0f);
    }
    game_play_res.free();
}

TEST(ItemTVTest, AClosedRestaurantsScreenShowsTheBasePicture) {
    for (const float minute : {0.0f, 700.0f, 1439.0f}) EXPECT_EQ(ItemTV::picture_at(minute, 3, 10, 4, false), 0);
    // Without numbered pictures or a period an open screen shows the base one too.
    EXPECT_EQ(ItemTV::picture_at(700, 3, 10, 0, true), 0);
    EXPECT_EQ(ItemTV::picture_at(700, 3, 0, 4, true), 0);
    char name[32];
    ItemTV::picture_name(0, name, i32(sizeof name));
    EXPECT_STREQ(name, "BIG_SCREEN_A");
    ItemTV::picture_name(7, name, i32(sizeof name));
    EXPECT_STREQ(name, "BIG_SCREEN_A07");
}

TEST(ItemTVTest, ScreensOfNeighbouringIdsChange319MinutesApart) {
    // With a period of 10 and 4 pictures, screen 1 turns to its next picture
    // at minute 10 - 3.19 = 6.81, screen 2 at 10 - 6.38 = 3.62.
    auto change_after = [](i32 id, float from) {
        const i32 at_start = ItemTV::picture_at(from, id, 10, 4, true);
        for (float m = from; m < from + 20; m += 0.01f)
            if (ItemTV::picture_at(m, id, 10, 4, true) != at_start) return m;
        return -1.0f;
    };
    const float first = change_after(1, 0), second = change_after(2, 0);
    EXPECT_NEAR(first, 6.81f, 0.02f);
    EXPECT_NEAR(second, 3.62f, 0.02f);
    EXPECT_NEAR(first - second, 3.19f, 0.03f);
    // Pictures run 1..count and wrap.
    EXPECT_EQ(ItemTV::picture_at(0, 0, 10, 4, true), 1);
    EXPECT_EQ(ItemTV::picture_at(35, 0, 10, 4, true), 4);
    EXPECT_EQ(ItemTV::picture_at(41, 0, 10, 4, true), 1);
}

TEST(ItemTVTest, AScreenHoldsItsPlayerAndDeviceListenerUntilItGoes) {
    DeviceListener* const before = sys3d.listener_tail;
    {
        ItemTV tv;
        tv.on_add();
        ASSERT_NE(tv.movie, nullptr);
        EXPECT_EQ(tv.movie->open_flag, 0) << "the player is never opened";
        EXPECT_EQ(sys3d.listener_tail, &tv.device_listener);
        Video* const movie = tv.movie;
        tv.on_add();  // loading runs the add hook again
        EXPECT_EQ(tv.movie, movie);
        tv.on_delete();
        EXPECT_EQ(tv.movie, nullptr);
        EXPECT_EQ(sys3d.listener_tail, before);
        // A screen deleted without its delete hook lets go all the same.
        tv.on_add();
    }
    EXPECT_EQ(sys3d.listener_tail, before) << "no listener left behind on the device";
}

TEST(ItemWindowLightTest, StrengthAndGlowFollowTheFourMarks) {
    ItemWindowLight w;  // marks 360, 660, 900, 1200
    const struct {
        float minute, strength, glow;
    } cases[] = {
        {0, 0, 0},   {360, 0, 0}, {435, 0.25f, 0.5f}, {510, 0.5f, 1}, {660, 1, 0},
        {800, 1, 0}, {900, 1, 0}, {1050, 0.5f, 1},    {1200, 0, 0},   {1300, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(w.strength(c.minute), c.strength, 1e-4f) << c.minute;
        EXPECT_NEAR(w.glow(c.minute), c.glow, 1e-4f) << c.minute;
    }
}

}  // namespace
