// The light system: its readers (a light file declaring more lights than a
// set holds is cut to the set), choosing the slot and blending on load, the
// per-tick blend and slot change, the sun's turn through 360, the sky's
// night tint, and the sun and moon billboards.
#include "engine/base/mem.h"
#include "engine/fx/light_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/light_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

using datagen::DayEntryText;
using datagen::LightSetText;
using datagen::LightText;

// A set of two lights (ambient, sun) whose colours are all `level`.
LightSetText set_of(const std::string& name, int level, double angle) {
    LightSetText s;
    s.name = name;
    LightText ambient{true, 0, {level, level, level, 255}, 0, 0};
    LightText sun{true, 1, {level, level, level, 255}, 90, 45};
    s.lights = {ambient, sun};
    s.scales = {0.2, 0.01, 0.3, 0.8, 1.0};
    s.sun_angle = angle;
    return s;
}

FileTxt* text(FileTxt* f, const std::string& s) {
    f->open_mem(s.data(), i32(s.size()));
    return f;
}

class LightSysTest : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        UncachedTextureTest::SetUp();
        if (HasFatalFailure()) return;
        scene.reset();
        scene.init();
        write_common({set_of("Morning", 0, 350), set_of("Evening", 120, 10)});
        write_special({set_of("Storm", 30, 0)});
    }
    void TearDown() override {
        lights.clear(&scene);
        scene.free();
        UncachedTextureTest::TearDown();
    }
    void write_common(const std::vector<LightSetText>& sets) {
        tmp.write("MAP/common.lgt", datagen::light_file(sets, false));
        tmp.write("MAP/common.sca", datagen::scatter_file(sets));
    }
    void write_special(const std::vector<LightSetText>& sets) {
        tmp.write("MAP/special.lgt", datagen::light_file(sets, true));
        tmp.write("MAP/special.sca", datagen::scatter_file(sets));
    }
    void write_day(const std::vector<DayEntryText>& entries, const std::string& sky = "sky01.smo") {
        datagen::write_res_lx(tmp.file("MAP/TEST/TEST_TEST.res"), {{"TEST.DAY", datagen::day_record(sky, entries)}});
    }
    float red(i32 light) const { return lights.current_set().lights[light].red; }

    // The files go into the device fixture's working folder, `tmp`.
    Scene scene;
    LightSys lights;
};

TEST_F(LightSysTest, ALightFileDeclaringMoreLightsThanASetHoldsIsCutToTheSet) {
    std::vector<LightSetText> sets = {set_of("First", 10, 0), set_of("Second", 20, 90)};
    for (LightSetText& s : sets) s.lights.resize(12, s.lights[1]);
    FileTxt lgt, sca;
    LightSet* read = nullptr;
    i16 light_count = 0;
    const i32 n = LightSys::read_sets(*text(&lgt, datagen::light_file(sets, false)),
                                      *text(&sca, datagen::scatter_file(sets)), false, &read, &light_count);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(light_count, LightSet::kMaxLights);
    // The lights past the ninth are read past: the second set still reads right.
    EXPECT_EQ(read[0].light_count, 9);
    EXPECT_STREQ(read[1].name, "Second");
    EXPECT_FLOAT_EQ(read[1].lights[8].red, 20);
    EXPECT_EQ(read[1].lights[0].kind, 0);
    EXPECT_EQ(read[1].lights[1].kind, 1);
    EXPECT_NEAR(read[1].lights[1].heading, 90 * 0.0174533f, 1e-5f);
    EXPECT_FLOAT_EQ(read[1].sun_angle, 90);
    EXPECT_NEAR(read[1].scatter.values()[12], 1.0f, 1e-6f);
    EXPECT_NEAR(read[1].scatter.values()[14], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(read[1].scatter.values()[ScatterParams::SUN_INTENSITY], 100);
    EXPECT_FLOAT_EQ(read[1].scatter.values()[ScatterParams::BETA1_SCALE], 0.2f);
    LightSys::free_sets(read);

    // A set count far beyond what the text holds is held to it; a disabled
    // light of a common file keeps zeroes.
    sets = {set_of("Only", 50, 0)};
    sets[0].lights[0].enabled = false;
    std::string lgt_text = datagen::light_file(sets, false);
    lgt_text.replace(lgt_text.find("Sets = 1"), 8, "Sets = 99999");
    FileTxt lgt2, sca2;
    const i32 m = LightSys::read_sets(*text(&lgt2, lgt_text), *text(&sca2, datagen::scatter_file(sets)), false, &read,
                                      &light_count);
    EXPECT_LT(m, 99999);
    EXPECT_EQ(read[0].lights[0].enabled, 0);
    EXPECT_FLOAT_EQ(read[0].lights[0].red, 0);
    EXPECT_STREQ(read[0].name, "Only");
    LightSys::free_sets(read);

    // A light count far beyond the text is read past only while text is left
    // (two billion passes over nothing took minutes).
    lgt_text = datagen::light_file(sets, false);
    const size_t at = lgt_text.find("Lights = ") + 9;
    lgt_text.replace(at, lgt_text.find_first_of("\r\n", at) - at, "2000000000");
    FileTxt lgt3, sca3;
    const i32 k = LightSys::read_sets(*text(&lgt3, lgt_text), *text(&sca3, datagen::scatter_file(sets)), false, &read,
                                      &light_count);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(light_count, LightSet::kMaxLights);
    EXPECT_STREQ(read[0].name, "Only");
    LightSys::free_sets(read);
}

TEST_F(LightSysTest, LoadStartsFromThePreviousSlotAndBlendsBySinceItsStart) {
    write_day({{"morning", 360, 120}, {"Evening", 1080, 60}});
    // At 400 the lighting starts from the last entry's set and is 40/120 of
    // the way toward entry 1's.
    lights.load("TEST", &scene, nullptr, 400);
    EXPECT_STREQ(lights.sky_model(), "sky01.smo");
    EXPECT_EQ(lights.current_slot(), 1);
    EXPECT_EQ(lights.day_entry(0).set, 1) << "the set name is matched without regard to case";
    EXPECT_FLOAT_EQ(red(0), 120 - 120 * 40.0f / 120);
    ASSERT_EQ(scene.light_count(), 2);
    EXPECT_EQ(scene.get_light(0)->kind, u32(SceneLight::KIND_AMBIENT));
    EXPECT_EQ(scene.get_light(1)->kind, u32(SceneLight::KIND_DIRECTIONAL));
    // The scene's lights start from the base set; the blend reaches them
    // with the first update.
    EXPECT_EQ(scene.get_light(0)->color.r, 120);

    // Game speed 0: no minutes pass, the lights stay but are copied again.
    scene.get_light(0)->changed = 0;
    lights.update(400);
    EXPECT_FLOAT_EQ(red(0), 80);
    EXPECT_EQ(scene.get_light(0)->color.r, 80);
    EXPECT_EQ(scene.get_light(0)->changed, 1);
    EXPECT_FLOAT_EQ(scene.get_light(1)->intensity, 1.8f) << "the sun's intensity comes with the update";

    // The other 80 minutes run with the clock; more than remain apply only the rest.
    lights.update(440);
    EXPECT_NEAR(red(0), 40, 1e-3f);
    lights.update(700);
    EXPECT_NEAR(red(0), 0, 1e-3f);
    EXPECT_EQ(scene.get_light(0)->color.r, 0);
    // Passing entry 2's start starts its blend, which moves from the next tick.
    lights.update(1090);
    EXPECT_EQ(lights.current_slot(), 2);
    EXPECT_NEAR(red(0), 0, 1e-3f);
    lights.update(1100);
    EXPECT_NEAR(red(0), 20, 1e-3f);
}

TEST_F(LightSysTest, BeforeTheFirstEntryTheBlendArrivesAtOnce) {
    write_day({{"Morning", 360, 120}, {"Evening", 1080, 60}});
    // At 100, entry 1 counts as started 1180 minutes ago.
    lights.load("TEST", &scene, nullptr, 100);
    EXPECT_EQ(lights.current_slot(), 1);
    EXPECT_FLOAT_EQ(red(0), 0);
    // Until 360 nothing else is due.
    lights.update(300);
    EXPECT_EQ(lights.current_slot(), 1);
}

TEST_F(LightSysTest, ABlendOfNoMinutesArrivesAtOnce) {
    // A zero duration would divide by zero: the set is reached in one step.
    write_day({{"Morning", 0, 0}, {"Evening", 600, 0}});
    lights.load("TEST", &scene, nullptr, 10);
    EXPECT_FLOAT_EQ(red(0), 0);
    EXPECT_FLOAT_EQ(lights.current_set().sun_angle, 350);
    lights.update(600);
    EXPECT_FLOAT_EQ(red(0), 120);
    EXPECT_FLOAT_EQ(lights.current_set().sun_angle, 0) << "past 360 it drops to 0";
    lights.update(700);
    EXPECT_FLOAT_EQ(red(0), 120);
}

TEST_F(LightSysTest, TheSunTurnsForwardThrough360) {
    // From the evening set (10 degrees) toward the morning set (350): forward
    // through 360 at 340/20 degrees a minute.
    write_common({set_of("Morning", 0, 10), set_of("Evening", 0, 350)});
    write_day({{"Evening", 0, 20}, {"Morning", 600, 20}});
    lights.load("TEST", &scene, nullptr, 0);
    // Slot 1 (Evening) started now from the last set (Morning, 10 degrees):
    // 350 - 10 = 340 degrees forward over 20 minutes.
    const float* v = lights.current_set().scatter.values();
    const float& angle = lights.current_set().sun_angle;
    EXPECT_FLOAT_EQ(angle, 10);
    lights.update(10);
    EXPECT_NEAR(angle, 180, 1e-3f);
    EXPECT_NEAR(v[12], 0.0f, 1e-5f);
    EXPECT_NEAR(v[14], 1.0f, 1e-5f);
    lights.update(20);
    EXPECT_NEAR(angle, 350, 1e-3f);

    // From 350 to 10 over 20 minutes: one degree a minute, and the step past
    // 360 drops to 0, so the blend ends short of 10.
    lights.update(600);
    lights.update(609);
    EXPECT_NEAR(angle, 359, 1e-3f);
    lights.update(611);
    EXPECT_FLOAT_EQ(angle, 0);
    lights.update(640);
    EXPECT_NEAR(angle, 9, 1e-3f);
}

TEST_F(LightSysTest, FindsSetsIgnoringCase) {
    write_day({{"Morning", 360, 120}, {"Nowhere", 1080, 60}});
    lights.load("TEST", &scene, nullptr, 500);
    EXPECT_EQ(lights.find_set("EVENING"), 2);
    EXPECT_EQ(lights.find_set("dusk"), 0);
    EXPECT_EQ(lights.find_special_set("storm"), 1);
    EXPECT_EQ(lights.find_special_set("dusk"), -1);
    EXPECT_EQ(lights.day_entry(1).set, 0);
    // A slot whose set was not found blends toward darkness, reading nothing
    // outside the tables.
    lights.update(1100);
    lights.update(1200);
    EXPECT_FLOAT_EQ(red(0), 0);
    EXPECT_EQ(scene.get_light(0)->on, 0);
}

TEST_F(LightSysTest, SunAndMoonStandInTheSkyAndTheNightLayerFades) {
    write_common({set_of("Morning", 0, 0), set_of("Evening", 120, 0)});
    write_day({{"Morning", 0, 1}});
    View view;
    view.reset();
    view.init();
    const scene_test::CameraBasis camera = scene_test::aim_view(&view, &scene, {100, 200, 0}, 0.3f, 0.8f, 500);
    Plane* night = mem_new<SkyPlane>();
    scene.set_sky_layer(night);

    struct Case {
        float angle;
        i32 alpha;  // -1: left as it was
    } cases[] = {{100, 255}, {270, 255}, {275, 127}, {280, 0}, {300, 0}, {91, 25}, {90, -1}, {30, -1}};
    for (const Case& c : cases) {
        lights.load("TEST", &scene, nullptr, 10);
        const_cast<LightSet&>(lights.current_set()).sun_angle = c.angle;
        night->color.a = 77;
        lights.place_sun_moon(&view);
        EXPECT_EQ(night->color.a, c.alpha < 0 ? 77 : c.alpha) << c.angle;
    }
    // Sun straight above (angle 0): the moon below, both 1500 from the eye.
    lights.load("TEST", &scene, nullptr, 10);
    lights.place_sun_moon(&view);
    ASSERT_EQ(scene.billboard_count, 2);
    Billboard* moon = scene.billboards[0];
    Billboard* sun = scene.billboards[1];
    EXPECT_EQ(moon->layer, Billboard::kSkyLayer);
    // Made with their device buffers, before either is first in view.
    EXPECT_NE(moon->plane()->vertex_buffer, nullptr);
    EXPECT_NE(sun->plane()->index_buffer, nullptr);
    EXPECT_FLOAT_EQ(sun->get_width(), 400);
    EXPECT_FLOAT_EQ(moon->get_width(), 200);
    EXPECT_NEAR(sun->get_position().z, camera.eye.z + 1500, 0.01f);
    EXPECT_NEAR(moon->get_position().z, camera.eye.z - 1500, 0.01f);
    EXPECT_NEAR(sun->get_position().x, camera.eye.x, 0.01f);
    // Placed again, they are only moved.
    lights.place_sun_moon(&view);
    EXPECT_EQ(scene.billboard_count, 2);
    // Cleared, they leave the scene; the scene keeps its lights.
    const i32 lit = scene.light_count();
    lights.clear(&scene);
    EXPECT_EQ(scene.billboard_count, 0);
    EXPECT_EQ(scene.light_count(), lit);
    view.free();
}

TEST_F(LightSysTest, PlacingTheSunHandsTheScatteringToTheVertexShaderSet) {
    write_common({set_of("Morning", 0, 40)});
    write_day({{"Morning", 0, 1}});
    View view;
    view.reset();
    view.init();
    scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.3f, 0.8f, 500);
    // Without a vertex-shader set there is nobody to hand them to.
    ASSERT_EQ(sys3d.vertex_shader_set, nullptr);
    lights.load("TEST", &scene, nullptr, 10);
    lights.place_sun_moon(&view);

    VertexShaderSet set;
    set.changed_bits = 0;
    for (i32 i = 0; i < ScatterParams::kCount; ++i) set.scatter.values()[i] = -99.0f;
    sys3d.vertex_shader_set = &set;
    lights.place_sun_moon(&view);
    sys3d.vertex_shader_set = nullptr;
    EXPECT_NE(set.changed_bits & VSCHANGE_SCATTER, 0u);
    const float* sent = set.scatter.values();
    const float* held = lights.current_set().scatter.values();
    for (i32 i = 0; i < ScatterParams::kCount; ++i) EXPECT_FLOAT_EQ(sent[i], held[i]) << i;
    lights.clear(&scene);
    view.free();
}

TEST_F(LightSysTest, ColoursBeyondAByteAreHeldToIt) {
    write_common({set_of("Morning", 300, 0), set_of("Evening", -20, 0)});
    write_day({{"Morning", 0, 10}, {"Evening", 600, 10}});
    lights.load("TEST", &scene, nullptr, 100);
    lights.update(101);
    EXPECT_FLOAT_EQ(red(0), 300) << "the set keeps its value";
    EXPECT_EQ(scene.get_light(0)->color.r, 255);
    lights.update(700);
    lights.update(720);
    EXPECT_FLOAT_EQ(red(0), -20);
    EXPECT_EQ(scene.get_light(0)->color.r, 0);
}

// The daylight that tints the unlit outdoor models: the ambient light plus
// the sun by its height (the sun's intensity of 1.8 comes with an update),
// each channel capped; a sun under the horizon adds nothing.
TEST_F(LightSysTest, TheDaylightIsAmbientPlusTheSunByItsHeightCapped) {
    struct Case {
        const char* name;
        int ambient[3], sun[3];
        double pitch;
        u8 expected[3];  // red, green, blue
    };
    // 1.8 x sin(30 degrees) = 0.9 of the sun's colour.
    const Case cases[] = {{"Noon", {110, 110, 110}, {255, 245, 230}, 50, {255, 255, 255}},
                          {"Night", {40, 45, 70}, {60, 70, 110}, 30, {94, 108, 169}},
                          {"Under", {40, 45, 70}, {60, 70, 110}, -30, {40, 45, 70}}};
    std::vector<LightSetText> sets;
    for (const Case& c : cases) {
        LightSetText set = set_of(c.name, 0, 0);
        set.lights[0].rgba = {c.ambient[0], c.ambient[1], c.ambient[2], 255};
        set.lights[1].rgba = {c.sun[0], c.sun[1], c.sun[2], 255};
        set.lights[1].pitch = c.pitch;
        sets.push_back(set);
    }
    write_common(sets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_day({{c.name, 0, 0}});
        lights.load("TEST", &scene, nullptr, 100);
        lights.update(101);
        const ColorBGRA d = lights.daylight();
        EXPECT_NEAR(d.r, c.expected[0], 1);
        EXPECT_NEAR(d.g, c.expected[1], 1);
        EXPECT_NEAR(d.b, c.expected[2], 1);
        EXPECT_EQ(d.a, 255);
        lights.clear(&scene);
        scene.clear_lights();
    }
    // Without lights the models keep their colours.
    datagen::write_res_lx(tmp.file("MAP/TEST/TEST_TEST.res"), {{"OTHER.TXT", "x"}});
    lights.load("TEST", &scene, nullptr, 100);
    const ColorBGRA none = lights.daylight();
    EXPECT_EQ(none.r + none.g + none.b, 3 * 255);
}

TEST_F(LightSysTest, AMapWithoutADayRecordKeepsItsLights) {
    datagen::write_res_lx(tmp.file("MAP/TEST/TEST_TEST.res"), {{"OTHER.TXT", "x"}});
    lights.load("TEST", &scene, nullptr, 100);
    EXPECT_EQ(lights.day_entry_count(), 0);
    EXPECT_EQ(lights.current_slot(), 0);
    EXPECT_EQ(scene.light_count(), 0);
    EXPECT_EQ(lights.common_set_count(), 2) << "the shared sets are still read";
    lights.update(200);
    EXPECT_EQ(scene.light_count(), 0);
}

TEST_F(LightSysTest, ASceneGoingAwayWithTheSunAndMoonIsLetGoFirst) {
    write_day({{"Morning", 0, 1}});
    View view;
    view.reset();
    view.init();
    scene_test::aim_view(&view, &scene, {0, 0, 0}, 0, 0.5f, 300);
    lights.load("TEST", &scene, nullptr, 10);
    lights.place_sun_moon(&view);
    ASSERT_EQ(scene.billboard_count, 2);
    Scene other;
    other.reset();
    other.init();
    lights.scene_going(&other);
    EXPECT_EQ(scene.billboard_count, 2) << "another scene holds nothing of the light system";
    lights.scene_going(&scene);
    EXPECT_EQ(scene.billboard_count, 0);
    EXPECT_EQ(lights.common_set_count(), 0);
    other.free();
    view.free();
}

// A large actor drawn by its bones stands between the camera and a point by
// its collision shape, taken in its model coordinates (scale included).
TEST_F(LightSysTest, BoneDrawnActorsBlockTheLineOfSightByTheirCollisionShape) {
    View view;
    view.reset();
    view.init();
    const scene_test::CameraBasis basis = scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.4f, 0.6f, 1000);
    SceneGroup* group = scene.add_group();
    const Box3 everywhere = {{-5000, -5000, -5000}, {5000, 5000, 5000}};
    group->init(&everywhere);
    scene.build_index();
    // Radius 300: past the 200 below which actors never block.
    Model3d model;
    model.reset();
    model.radius = 300;
    ActorDef def;
    def.reset();
    def.model = &model;
    Plane skinned(7, 0);
    Actor actor;
    actor.init();
    actor.build();
    actor.def = &def;
    actor.mesh = &skinned;
    group->add_actor(&actor);

    struct Case {
        CollisionShape shape;
        float side;  // from the line of sight, across the view
        float scale;
        bool visible;
    } cases[] = {
        {{SHAPE_NONE, {}}, 800, 1, false},  // no shape: always in the way
        {{SHAPE_SPHERE, {0, 0, 0, 50}}, 0, 1, false},
        {{SHAPE_SPHERE, {0, 0, 0, 50}}, 80, 1, true},
        {{SHAPE_SPHERE, {0, 0, 0, 50}}, 80, 2, false},  // twice the size reaches the line
        {{SHAPE_BOX, {-50, -50, -50, 50, 50, 50}}, 0, 1, false},
        {{SHAPE_BOX, {-50, -50, -50, 50, 50, 50}}, 200, 1, true},
        {{SHAPE_CYLINDER, {0, 0, 0, 50, 100}}, 0, 1, false},
        {{SHAPE_CYLINDER, {0, 0, 0, 50, 100}}, 200, 1, true},
        {{7, {0, 0, 0, 50, 100}}, 0, 1, true},  // an unknown kind meets nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape.kind) << " at " << c.side << " scale " << c.scale);
        actor.shape = c.shape;
        actor.set_scale(c.scale);
        actor.set_position(basis.ahead(500, c.side));
        EXPECT_EQ(lights.is_point_visible(&view, 0, 0, 0), c.visible);
    }
    actor.visible = 0;
    actor.shape.kind = SHAPE_NONE;
    EXPECT_TRUE(lights.is_point_visible(&view, 0, 0, 0)) << "a hidden actor blocks nothing";

    group->remove_actor(&actor);
    actor.mesh = nullptr;
    actor.def = nullptr;
    actor.free();
    view.free();
}

}  // namespace
