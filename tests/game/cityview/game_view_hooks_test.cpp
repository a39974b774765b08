#include "game/city/game_view_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/cityview/cam_man.h"
#include "game/contest/contest_view_hooks.h"
#include "game/interior/placement_hooks.h"
#include "game/placeview/place_view.h"
#include "tests/support/hook_tables.h"

namespace {

TEST(GameViewHooksTest, EveryHookOfTheThreeTablesIsFilledIn) {
    expect_every_hook_filled(game_views, "game_views");
    expect_every_hook_filled(placement_hooks, "placement_hooks");
    expect_every_hook_filled(contest_view_hooks, "contest_view_hooks");
}

// A contest's camera glides with the place view's camera manager; without
// one the glide is refused (the contest then sets the camera at once) and
// counts as arrived.
TEST(GameViewHooksTest, TheContestGlideFollowsThePlaceViewsCameraManager) {
    CamMan* const saved = place_view.cam_man;
    CameraParams from{}, to{};
    from.init();
    to.init();
    to.target = D3DVECTOR{400.0f, 0.0f, 0.0f};

    place_view.cam_man = nullptr;
    EXPECT_FALSE(contest_view_hooks.glide(from, to, 900));
    EXPECT_TRUE(contest_view_hooks.glide_arrived());
    contest_view_hooks.end_glide();

    CamMan man;
    man.init();
    man.no_fading = 1;
    place_view.cam_man = &man;
    man.progress = 0.5f;
    EXPECT_FALSE(contest_view_hooks.glide_arrived());
    contest_view_hooks.end_glide();
    EXPECT_TRUE(contest_view_hooks.glide_arrived());
    EXPECT_TRUE(contest_view_hooks.glide(from, to, 900));
    EXPECT_EQ(std::memcmp(&man.to, &to, sizeof to), 0);

    man.deinit();
    place_view.cam_man = saved;
}

}  // namespace
