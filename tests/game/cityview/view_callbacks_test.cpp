// The city view's drawing hooks: the sky colour from a scattering record,
// the shadow camera's coverage by detail level and camera distance, whether
// the shadow map is redrawn, and the animation stamp of a drawn actor.
#include "game/cityview/view_callbacks.h"

#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/device/scatter_params.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "game/res/animation_res.h"

namespace {

SkyScattering daylight() {
    SkyScattering s{};
    s.rayleigh = D3DVECTOR{0.0058f, 0.0135f, 0.0331f};
    s.mie = D3DVECTOR{0.004f, 0.004f, 0.004f};
    s.rayleigh_multiplier = 1.0f;
    s.mie_multiplier = 0.2f;
    s.phase_h = -0.3f;
    s.sun_colour = D3DVECTOR{1.0f, 1.0f, 1.0f};
    s.intensity = 0.5f;
    s.scale = 1.0f;
    s.extinction_factor = 1.0f;
    s.sun_direction = D3DVECTOR{1.0f, 0.0f, 0.0f};
    return s;
}

TEST(SkyColour, IsBrightestLookingAlongTheSun) {
    const SkyScattering s = daylight();
    const ColorRGBA along = sky_colour_from(s, D3DVECTOR{1, 0, 0});
    const ColorRGBA away = sky_colour_from(s, D3DVECTOR{-1, 0, 0});
    const ColorRGBA side = sky_colour_from(s, D3DVECTOR{0, 1, 0});
    EXPECT_EQ(along.a, 255);
    // The Mie term peaks towards the sun and is weakest away from it.
    EXPECT_GT(along.r, side.r);
    EXPECT_GT(along.g, side.g);
    EXPECT_GT(along.b, side.b);
    EXPECT_GT(side.r, 0);
    // Looking away, the Rayleigh term (1 + c squared) outweighs the weak Mie
    // term: brighter than sideways, darker than towards the sun.
    EXPECT_LT(away.r, along.r);
    // A phase value whose Mie denominator has no real power leaves the Mie
    // term out (the undefined-behaviour checks of the test build catch a
    // NaN turned into a byte): towards the sun it is then no brighter than
    // sideways.
    SkyScattering odd = s;
    odd.phase_h = -0.8f;
    const ColorRGBA no_mie = sky_colour_from(odd, D3DVECTOR{1, 0, 0});
    EXPECT_EQ(no_mie.a, 255);
    EXPECT_LE(no_mie.r, sky_colour_from(odd, D3DVECTOR{-1, 0, 0}).r);
    // Channels saturate at 255 instead of wrapping.
    SkyScattering bright = s;
    bright.intensity = 1000.0f;
    const ColorRGBA white = sky_colour_from(bright, D3DVECTOR{0, 1, 0});
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.b, 255);
}

TEST(ShadowCallbacks, CoverageRampsWithDistanceByDetailLevel) {
    camera_distance_limits[1] = 800.0f;
    camera_distance_limits[3] = 6000.0f;
    struct Case {
        i32 level;
        float distance, factor;
    } cases[] = {
        {0, 800, 0.0f},  {1, 800, 0.6f},  {1, 6000, 0.3f}, {1, 3400, 0.45f}, {4, 800, 1.0f},
        {4, 6000, 0.8f}, {3, 6000, 0.6f}, {2, 800, 0.7f},  {5, 800, 0.0f},  // no such level
    };
    for (const Case& c : cases)
        EXPECT_NEAR(city_shadow_factor(c.level, c.distance), c.factor, 1e-5f) << c.level << " at " << c.distance;

    // The map is redrawn for levels 1 to 4 only.
    const i32 saved = game_config.shadow_detail_threshold;
    for (i32 level : {-1, 0, 1, 4, 5}) {
        game_config.shadow_detail_threshold = level;
        EXPECT_EQ(shadow_update_callback(nullptr), level >= 1 && level <= 4) << level;
    }
    game_config.shadow_detail_threshold = saved;

    // In the place view the coverage is 0.4 of the camera's; elsewhere untouched.
    const i8 saved_mode = sys.game_mode;
    CameraParams shadow{};
    shadow.ortho_scale = 2.0f;
    sys.game_mode = GAME_MODE_PLACE;
    shadow_camera_callback(nullptr, nullptr, &shadow);
    EXPECT_FLOAT_EQ(shadow.ortho_scale, 0.8f);
    sys.game_mode = GAME_MODE_NONE;
    shadow_camera_callback(nullptr, nullptr, &shadow);
    EXPECT_FLOAT_EQ(shadow.ortho_scale, 0.8f);
    sys.game_mode = saved_mode;
}

}  // namespace

namespace {

TEST(SkyColour, ReadsTheLightSystemsScatteringConstantsByPosition) {
    ScatterParams p;
    p.reset();
    const SkyScattering s = sky_scattering_of(p);
    EXPECT_FLOAT_EQ(s.rayleigh.z, 2.44e-5f);
    EXPECT_FLOAT_EQ(s.mie.x, 2e-5f);
    EXPECT_FLOAT_EQ(s.rayleigh_multiplier, 0.2f);
    EXPECT_FLOAT_EQ(s.mie_multiplier, 0.01f);
    EXPECT_FLOAT_EQ(s.phase_h, 0.8f);
    EXPECT_FLOAT_EQ(s.sun_colour.y, 0.8328f);
    EXPECT_FLOAT_EQ(s.intensity, 100);
    EXPECT_FLOAT_EQ(s.scale, 0.3f);
    EXPECT_FLOAT_EQ(s.extinction_factor, 1);
    EXPECT_FLOAT_EQ(s.sun_direction.z, -0.998f);
    // The default day is a blue sky: blue above red, nothing saturated to black.
    const ColorRGBA c = sky_colour_from(s, D3DVECTOR{0, 1, 0});
    EXPECT_GT(c.b, c.r);
    EXPECT_GT(c.r, 0);
}

}  // namespace

namespace {

// A drawn actor stamps the animation file it plays in the animation table,
// so that the table's sweep keeps that file while it is in sight; a set the
// table does not hold is left alone, and only the drawn event stamps.
TEST(ActorCallback, ADrawnActorStampsTheAnimationFileItPlays) {
    constexpr u32 kNow = 777;
    constexpr i32 kDrawn = 1, kOther = 2;
    AnimDef table_set{}, loose_set{};
    table_set.id_number = 1;
    loose_set.id_number = 1;  // the same number, but not the record's set
    u32 stamps[3] = {};
    AnimationInfo record{};
    record.number = 1;
    record.name_count = 2;
    record.set = &table_set;
    record.use_stamps = stamps;
    animation_res.records = &record;
    animation_res.count = 1;
    const u32 saved_time = sys.last_tick_time;
    sys.last_tick_time = kNow;

    Actor actor{};
    actor.anim = &table_set;
    actor.anim_part = 2;
    actor_event_callback(&actor, nullptr, kOther, nullptr, nullptr, nullptr);
    EXPECT_EQ(stamps[2], 0u) << "only the drawn event stamps";
    actor_event_callback(&actor, nullptr, kDrawn, nullptr, nullptr, nullptr);
    EXPECT_EQ(stamps[2], kNow) << "the file the actor plays";
    EXPECT_EQ(stamps[0], 0u) << "not the main file";
    actor.anim = &loose_set;
    actor.anim_part = 0;
    actor_event_callback(&actor, nullptr, kDrawn, nullptr, nullptr, nullptr);
    EXPECT_EQ(stamps[0], 0u) << "a set from outside the table";

    sys.last_tick_time = saved_time;
    animation_res.records = nullptr;
    animation_res.count = 0;
}

}  // namespace
