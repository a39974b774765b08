// Water surfaces on the headless device: the grid of a water rectangle, the
// names a surface keeps, its material under each water option, the
// reflection targets shared by height, the fade near the camera, and the
// list that holds the surfaces.
#include "engine/fx/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/async_file.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/view.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/support/effect_scripts.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

// The city view's camera as the engine asks for it.
class CameraHooks : public TickHooks {
public:
    // Set by the tests before update_all(), which gets the position through camera_position().
    float camera[3] = {0, 0, 0};
    // The empty overrides from here on keep drawing, input and game steps out of these tests; only
    // the camera matters.
    void draw_view(i32) override {}
    void draw_stage() override {}
    void render_scene_step(i32) override {}
    void view_input(i32) override {}
    void game_keys(i32) override {}
    void clock_step() override {}
    void script_and_view_step(i32) override {}
    void panels_and_tickers(i32) override {}
    void cues_and_transitions(i32) override {}
    void leave_mode(i32) override {}
    void enter_mode(i32) override {}
    void save_clock() override {}
    bool restore_clock() override { return false; }
    void end_loading_screen() override {}
    void release_game() override {}
    bool camera_position(float out[3]) override {
        for (i32 i = 0; i < 3; ++i) out[i] = camera[i];
        return true;
    }
};

class WaterTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        // The files are written before the init calls below, so that they exist by the time the
        // texture directory and the effect resource are set up.
        for (const char* name : {"waterpool", "spheremap", "ripple"})
            tmp.write(std::string("TEXTURE/") + name + ".TGA",
                      datagen::tga_file(datagen::solid_image(4, 4, 0xFF3060A0u), 32, false));
        // The names ending in R are the variants with a mirror stage. WaterNormal has none, and
        // s_Pond exists only as s_PondR, which gives the material test both situations. The order
        // of stages differs as well: WaterBumpR has the ripple first, s_PondR the mirror first.
        tmp.write("RESOURCE/texteff.res",
                  datagen::res_lx_image({{"A", effect_script_text("WaterNormal", {{"waterpool"}})},
                                         {"B", effect_script_text("WaterBump", {{"ripple"}})},
                                         {"C", effect_script_text("WaterBumpR", {{"ripple"}, {"mirror", true}})},
                                         {"D", effect_script_text("s_PondR", {{"mirror", true}, {"ripple"}})}}));
        texture_directory.init();
        texture_manager.init();
        texture_manager.caching = 0;
        tex_effect_res.init();
        // These settings are global to the process, and the tests change them freely; TearDown
        // puts them back.
        saved_config = game_config;
        saved_cube_maps = sys3d.cube_maps;
        saved_bump_env = sys3d.bump_env_usable;
        saved_mode = sys.game_mode;
        saved_hooks = tick_hooks;
        scene.reset();
        scene.init();
    }
    void TearDown() override {
        // The surfaces refer to groups of the scene and to textures of the manager, so they go
        // before either of those is taken down.
        water_list.clear();
        scene.free();
        tick_hooks = saved_hooks;
        sys.game_mode = saved_mode;
        sys3d.cube_maps = saved_cube_maps;
        sys3d.bump_env_usable = saved_bump_env;
        game_config = saved_config;
        tex_effect_res.deinit();
        texture_manager.caching = 1;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }

    // Sets the values that a surface reads while it is being built, without applying anything. It
    // must therefore be called before add() or rebuild(); a surface already built stays as it is.
    void options(u8 water_mode, u8 effects) {
        game_config.reflection_level = water_mode;
        game_config.water_effects = effects;
    }
    // A water of the box's size in a group of its own, at the scene offset.
    WaterSurface* add(Box3 box, const char* bump = "Ripples", const char* environment = "Sky", i32 repeat = 256,
                      float ox = 0, float oy = 0) {
        // The group gets the same box as the water.
        SceneGroup* group = scene.add_group();
        group->init(&box);
        // The list takes the environment name before the bump name, the reverse of this helper's
        // parameters, and one repeat serves for both directions. What add() returns is the slot
        // number, which get() turns into the surface.
        return water_list.get(water_list.add({box, group, ox, oy, environment, bump, repeat, repeat}));
    }
    static const Plane::Vertex2* vertices(const WaterSurface* w) {
        // The cast holds for meshes of kind 2, the kind that the first test below expects of
        // water.
        return static_cast<const Plane::Vertex2*>(w->mesh()->get_vertices(nullptr));
    }
    // Alpha is the top byte of the colour: 0xFF415033 gives 255.
    static u8 alpha(const WaterSurface* w, i32 i) { return u8(vertices(w)[i].colour >> 24); }

    Scene scene;
    GameConfig saved_config;
    u32 saved_cube_maps = 0, saved_bump_env = 0;
    i8 saved_mode = 0;
    TickHooks* saved_hooks = nullptr;
};

TEST_F(WaterTest, A1000By600WaterIsAThreeByThreeGridAtTheOffset) {
    // Cells are at most 512 units wide, so 1000 and 600 both need two, of 500 and 300 units. That
    // makes 3 x 3 vertices and 2 x 2 x 2 = 8 triangles.
    WaterSurface* w = add({{0, 0, 50}, {1000, 600, 50}}, "Ripples", "Sky", 256, 300, 400);
    Plane* mesh = w->mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->kind, 2);
    EXPECT_EQ(mesh->owner_kind, WaterSurface::kMeshKind);
    // The owner and its kind lead from the mesh back to the surface.
    EXPECT_EQ(mesh->owner, w);
    ASSERT_EQ(mesh->vertex_count, 9);
    ASSERT_EQ(mesh->triangle_count, 8);
    // The mesh stands at the middle of the box plus the offset: 500 + 300 = 800 and 300 + 400 =
    // 700.
    EXPECT_FLOAT_EQ(mesh->position.x, 800);
    EXPECT_FLOAT_EQ(mesh->position.y, 700);
    const Plane::Vertex2* v = vertices(w);
    // Corners and the middle: the offset in x and y, the water's height in z,
    // and with the standard repeat of 1024 the texture runs to 0.977 x 0.586.
    const struct {
        // Row times 3 plus column, so 6 is the first vertex of the last row.
        i32 index;
        float x, y, u, v;
    } expected[] = {{0, 300, 400, 0, 0},
                    {2, 1300, 400, 0.9765625f, 0},
                    {4, 800, 700, 0.48828125f, 0.29296875f},
                    {6, 300, 1000, 0, 0.5859375f},
                    {8, 1300, 1000, 0.9765625f, 0.5859375f}};
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(v[e.index].position.x, e.x) << e.index;
        EXPECT_FLOAT_EQ(v[e.index].position.y, e.y) << e.index;
        EXPECT_FLOAT_EQ(v[e.index].position.z, 50) << e.index;
        EXPECT_FLOAT_EQ(v[e.index].normal.z, 1) << e.index;
        EXPECT_NEAR(v[e.index].tex[0][0], e.u, 1e-6) << e.index;
        EXPECT_NEAR(v[e.index].tex[0][1], e.v, 1e-6) << e.index;
    }
    // Cell (1, 0): triangles 2 and 3 over vertices 1, 2, 4, 5.
    const u16* t = mesh->indices + 2 * 3;
    // Both triangles share the diagonal from 2 to 4 and turn the same way round, so that the cell
    // faces one side as a whole.
    EXPECT_EQ((std::array<u16, 6>{t[0], t[1], t[2], t[3], t[4], t[5]}), (std::array<u16, 6>{1, 2, 4, 2, 5, 4}));
    for (i32 i = 0; i < mesh->triangle_count; ++i) EXPECT_EQ(mesh->triangle_materials[i], w->material_index);
}

TEST_F(WaterTest, HugeOrDegenerateWaterStaysWithinSixteenBitVertexIndices) {
    // A vertex every 512 units would need 391 x 391 vertices here: the cells
    // grow instead, so that every index still names its own vertex.
    WaterSurface* huge = add({{0, 0, 0}, {200000, 200000, 0}});
    const Plane* mesh = huge->mesh();
    // 255 x 255 is 65025 vertices, whose last index, 65024, still fits in 16 bits. The 254 cells
    // each way are then about 787 units wide.
    ASSERT_EQ(mesh->vertex_count, 255 * 255);
    u16 highest = 0;
    for (i32 i = 0; i < 3 * mesh->triangle_count; ++i) highest = std::max(highest, mesh->indices[i]);
    // An index that had wrapped round would leave the highest one short of the last vertex.
    EXPECT_EQ(highest, 255 * 255 - 1);
    // The larger cells must still reach the far corner of the box.
    EXPECT_FLOAT_EQ(vertices(huge)[255 * 255 - 1].position.x, 200000);
    // No width and no depth: one cell of four vertices in one place, and
    // the fade near the camera stays inside them.
    options(0, 0);
    WaterSurface* flat = add({{50, 50, 0}, {50, 50, 0}});
    ASSERT_EQ(flat->mesh()->vertex_count, 4);
    CameraHooks hooks;
    // The camera stands exactly on the four vertices, so the distance is 0 and they get the lowest
    // alpha, which is 160 for water that does not reflect.
    hooks.camera[0] = hooks.camera[1] = 50;
    tick_hooks = &hooks;
    sys.game_mode = GAME_MODE_CITY;
    water_list.update_all();
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(alpha(flat, i), 160) << i;
}

TEST_F(WaterTest, ASurfaceKeepsTwoParticleEffectsAtMost) {
    WaterSurface* w = add({{0, 0, 0}, {100, 100, 0}});
    // "Mist" and "Spray" take the two slots.
    for (const char* name : {"Mist", "", "Spray", "Foam"}) w->add_particles(name);
    EXPECT_EQ(w->particle_count, 2) << "an empty name takes no slot and a third is left out";
}

TEST_F(WaterTest, OnlyNoneAndEffectScriptNamesKeepTheNamesGiven) {
    const struct {
        const char* bump;
        const char* kept_bump;
        const char* kept_environment;
        // "none" and the prefix "s_" are recognised in either case, and the underscore is needed:
        // "sPond" is treated like an ordinary name. Ordinary and empty names are replaced by the
        // standard pair, and the repeat of 256 then becomes 1024 with them.
        i32 repeat;
    } cases[] = {{"Ripples", "WaterBump", "spheremap", 1024},
                 {"none", "none", "Sky", 256},
                 {"NONE", "NONE", "Sky", 256},
                 {"s_Pond", "s_Pond", "Sky", 256},
                 {"S_Pond", "S_Pond", "Sky", 256},
                 {"sPond", "WaterBump", "spheremap", 1024},
                 {"", "WaterBump", "spheremap", 1024}};
    for (const auto& c : cases) {
        WaterSurface* w = add({{0, 0, 0}, {100, 100, 0}}, c.bump, "Sky", 256);
        EXPECT_STREQ(w->bump_name, c.kept_bump) << c.bump;
        EXPECT_STREQ(w->environment_name, c.kept_environment) << c.bump;
        EXPECT_EQ(w->repeat_width, c.repeat) << c.bump;
        EXPECT_EQ(w->repeat_depth, c.repeat) << c.bump;
    }
}

TEST_F(WaterTest, TheMaterialFollowsTheWaterOptions) {
    // The stage modes are worked out from the loaded scripts, so the table below does not depend
    // on the order in which the effects are stored.
    const u32 normal = TexEffect::stage_mode(0, tex_effect_res.find("WaterNormal"));
    const u32 bump = TexEffect::stage_mode(0, tex_effect_res.find("WaterBump"));
    const u32 bump_r = TexEffect::stage_mode(0, tex_effect_res.find("WaterBumpR"));
    const u32 pond_r = TexEffect::stage_mode(0, tex_effect_res.find("s_PondR"));
    ASSERT_NE(normal, TexEffect::kStageModeBase);
    enum Stage { NONE, POOL, SKY, RIPPLE, TARGET };
    // The vertex colour is the tint for modes 0 and 1 and white for 2 and 3, whether or not the
    // water ends up reflecting. The surface mode is 2 exactly in the rows that use a bump effect.
    // Where a script's reflection variant is used, the target sits in the stage where the script
    // has its mirror: stage 1 for WaterBumpR, stage 0 for s_PondR.
    const struct {
        const char* what;
        u8 mode, effects, cube_maps;
        const char* bump;
        u32 stage_mode;
        i32 shade;
        Stage stage0, stage1;
        bool reflects;
        u32 surface_mode;
        u32 vertex_colour;
    } cases[] = {
        {"plain", 0, 0, 1, "Ripples", normal, 10, POOL, NONE, false, 0, 0xFF415033u},
        {"plain with effects on", 0, 1, 1, "Ripples", normal, 10, POOL, NONE, false, 0, 0xFF415033u},
        {"environment map, effects off", 1, 0, 1, "Ripples", normal, 10, POOL, NONE, false, 0, 0xFF415033u},
        {"environment map, effects on", 1, 1, 1, "Ripples", bump, 10, NONE, SKY, false, 2, 0xFF415033u},
        {"environment map without cube maps", 1, 1, 0, "Ripples", normal, 10, POOL, SKY, false, 0, 0xFF415033u},
        {"reflection, effects off", 2, 0, 1, "Ripples", 0x20010, 15, TARGET, NONE, true, 0, 0xFFFFFFFFu},
        {"reflection RH without a variant, effects off", 3, 0, 1, "Ripples", normal, 10, POOL, NONE, false, 0,
         0xFFFFFFFFu},
        {"reflection RH without a variant, effects on", 3, 1, 1, "Ripples", bump, 10, NONE, SKY, false, 2, 0xFFFFFFFFu},
        {"reflection, effects on", 2, 1, 1, "Ripples", bump_r, 15, RIPPLE, TARGET, true, 2, 0xFFFFFFFFu},
        {"an effect script's reflection variant", 2, 0, 1, "s_Pond", pond_r, 10, TARGET, RIPPLE, true, 0, 0xFFFFFFFFu},
    };
    // Bump mapping stays available for the whole table; of the two device abilities only cube maps
    // change from row to row.
    sys3d.bump_env_usable = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options(c.mode, c.effects);
        sys3d.cube_maps = c.cube_maps;
        WaterSurface* w = add({{0, 0, 20}, {600, 600, 20}}, c.bump, "spheremap");
        const Material& m = w->mesh()->materials[w->material_index];
        EXPECT_EQ(u32(m.stage_mode), c.stage_mode);
        EXPECT_EQ(m.shade_mode, c.shade);
        EXPECT_EQ(m.pass, 2);
        EXPECT_EQ(m.flags & TexEffect::kMaterialFlag, TexEffect::kMaterialFlag);
        // The target has to be the very texture that the surface holds, not just some render
        // target.
        const auto shows = [&](const TextureBase* t, Stage s) {
            switch (s) {
            case NONE: return t == nullptr;
            case POOL: return t && std::string(t->name) == "waterpool";
            case SKY: return t && std::string(t->name) == "spheremap";
            case RIPPLE: return t && std::string(t->name) == "ripple";
            case TARGET: return t && t == w->reflection && t->kind_code == TEXTURE_KIND_RENDER_TARGET;
            }
            return false;
        };
        EXPECT_TRUE(shows(m.textures[0], c.stage0)) << "stage 0";
        EXPECT_TRUE(shows(m.textures[1], c.stage1)) << "stage 1";
        EXPECT_EQ(m.reflection_amount > 0, c.reflects);
        EXPECT_EQ(w->mesh()->is_reflector != 0, c.reflects);
        EXPECT_EQ(w->reflection != nullptr, c.reflects);
        EXPECT_EQ(w->mesh()->surface_mode, c.surface_mode);
        // Vertex 4 is the middle of the 3 x 3 grid.
        EXPECT_EQ(vertices(w)[4].colour, c.vertex_colour);
        // Taking the water away after each row also leaves the first target slot empty for the
        // next one.
        water_list.remove(w->list_index);
        EXPECT_EQ(water_list.target(0), nullptr) << "the last user gave the target back";
    }
}

TEST_F(WaterTest, RebuildingForOtherOptionsGivesTheReflectionBack) {
    // Mode 2 with effects off gives the surface a reflection target, which the rebuild then has to
    // hand back.
    options(2, 0);
    WaterSurface* w = add({{0, 0, 20}, {600, 600, 20}});
    ASSERT_NE(water_list.target(0), nullptr);
    options(0, 0);
    // Changing the options alone does nothing to a finished surface; the rebuild reads them again.
    w->rebuild();
    EXPECT_EQ(water_list.target(0), nullptr);
    EXPECT_EQ(w->reflection, nullptr);
    const Material& m = w->mesh()->materials[w->material_index];
    EXPECT_STREQ(m.textures[0]->name, "waterpool");
    EXPECT_EQ(vertices(w)[0].colour, 0xFF415033u);
}

// The options applied with the city view's view: every surface is set up
// again for them (water option 0 takes the reflection away) and the city
// refreshes its terrain; without water nothing is refreshed.
TEST_F(WaterTest, ApplyingTheOptionsSetsUpEveryWaterAgainAndRefreshesTheCity) {
    // Adds to the camera hooks a view for the options to work with and a record of how often, and
    // with which flags, the city was refreshed.
    struct Hooks : CameraHooks {
        View* view = nullptr;
        i32 refreshes = 0;
        u16 flags = 0;
        View* config_view() override { return view; }
        void refresh_city(u16 f) override {
            ++refreshes;
            flags = f;
        }
    } hooks;
    View view;
    view.reset();
    hooks.view = &view;
    tick_hooks = &hooks;

    // The first apply runs with an empty water list, so no refresh may be counted.
    game_config.water_option = 0;
    game_config.apply();
    EXPECT_EQ(hooks.refreshes, 0);

    // Sets the reflection directly for the build. The change back then goes through water_option
    // and apply(), which has to carry it to the existing surface without a call to rebuild() here.
    options(2, 0);
    WaterSurface* w = add({{0, 0, 20}, {600, 600, 20}});
    ASSERT_NE(w->reflection, nullptr);
    game_config.water_option = 0;
    game_config.apply();
    EXPECT_EQ(w->reflection, nullptr);
    EXPECT_EQ(water_list.target(0), nullptr);
    EXPECT_EQ(hooks.refreshes, 1);
    EXPECT_EQ(hooks.flags, 0x10);
    // The hooks are a local and point to the view, so the global pointer lets go of them before
    // the view is freed.
    tick_hooks = nullptr;
    view.free();
}

TEST_F(WaterTest, WaterWithinTenUnitsSharesOneReflectionTargetClearedBlack) {
    // Forgets the device calls made during set-up, so that the count below covers only the new
    // target.
    plat::d3d_reset_log();
    TextureBase* a = water_list.get_reflection_target(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, ReflectionTarget::kSize);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), 1u) << "a new target is cleared once";
    IDirect3DSurface9* current = nullptr;
    sys3d.device->GetRenderTarget(0, &current);
    EXPECT_EQ(current, sys3d.back_buffer) << "the render target is restored";
    // GetRenderTarget adds a reference to the surface it returns, which has to be given back.
    if (current) current->Release();

    // Exactly ten units away still shares, on both sides; 110.5 is 10.5 away and gets a target of
    // its own.
    EXPECT_EQ(water_list.get_reflection_target(110), a);
    EXPECT_EQ(water_list.get_reflection_target(90), a);
    TextureBase* b = water_list.get_reflection_target(110.5f);
    EXPECT_NE(b, a);
    // Each request counts as a user and holds a reference to the texture, so each needs a release
    // of its own.
    EXPECT_EQ(water_list.target(0)->users, 3);
    EXPECT_EQ(a->ref_count, 3);
    EXPECT_EQ(water_list.target(1)->users, 1);

    // Releasing goes by nearness too and does not need the height that was asked for. 105 lies
    // within ten units of both 100 and 110.5, and it must count against the first slot: the second
    // still has its one user afterwards.
    for (float h : {100.0f, 105.0f, 95.0f}) water_list.release_reflection_target(h);
    EXPECT_EQ(water_list.target(0), nullptr);
    EXPECT_NE(water_list.target(1), nullptr);
    // A freed slot is taken first by the next new height.
    TextureBase* c = water_list.get_reflection_target(500);
    EXPECT_EQ(water_list.target(0)->texture, c);
    water_list.release_reflection_target(500);
    water_list.release_reflection_target(110.5f);
    EXPECT_EQ(water_list.target(1), nullptr);
}

TEST_F(WaterTest, VerticesNearTheCameraFadeAndComeBackWhenItLeaves) {
    // 10000 units square: 20 cells of 500 each way, vertices 21 x 21.
    options(2, 0);
    // 10000 / 512 is about 19.5, rounded up to 20 cells.
    WaterSurface* w = add({{0, 0, 100}, {10000, 10000, 100}});
    ASSERT_EQ(w->mesh()->vertex_count, 21 * 21);
    CameraHooks hooks;
    tick_hooks = &hooks;
    sys.game_mode = GAME_MODE_CITY;
    // Vertices are numbered row by row, with 21 to a row.
    const auto at = [](i32 column, i32 row) { return row * 21 + column; };

    // 200 above the water the fade reaches 3000 units; the base alpha of
    // reflecting water is 112.
    hooks.camera[0] = hooks.camera[1] = 5000;
    hooks.camera[2] = 300;
    water_list.update_all();
    // Distance is measured level, without the height. Up to 1000 units the alpha stays at 112,
    // then it rises evenly to 255 at 3000. Column 13 is 1500 away: 112 + 500 x 143 / 2000 =
    // 147.75, cut to 147. Vertex (12, 12) lies on the diagonal, about 1414 away, which gives 141.
    const struct {
        i32 column, row;
        u8 alpha;
    } near[] = {{10, 10, 112}, {12, 10, 112}, {13, 10, 147}, {14, 10, 183}, {15, 10, 219},
                {12, 12, 141}, {16, 10, 255}, {19, 10, 255}, {0, 0, 255}};
    for (const auto& v : near) EXPECT_EQ(alpha(w, at(v.column, v.row)), v.alpha) << v.column << ", " << v.row;
    EXPECT_EQ(alpha(w, at(14, 10)), 183) << "2000 units away: A + 1000 x (255 - A) / 2000";

    // Below the water the fade ends at 2000 units.
    hooks.camera[2] = 50;
    water_list.update_all();
    EXPECT_EQ(alpha(w, at(14, 10)), 255);
    // The rise now takes only the 1000 units from 1000 to 2000: 112 + 500 x 143 / 1000 = 183.5,
    // cut to 183.
    EXPECT_EQ(alpha(w, at(13, 10)), 183);

    // Far away nothing is lowered, and the last patch is opaque again.
    hooks.camera[0] = hooks.camera[1] = 30000;
    water_list.update_all();
    for (i32 i = 0; i < 21 * 21; ++i) ASSERT_EQ(alpha(w, i), 255) << i;
}

TEST_F(WaterTest, TheListFindsRemovesAndReusesSlots) {
    WaterSurface* a = add({{0, 0, 0}, {1000, 1000, 0}});
    WaterSurface* b = add({{2000, 0, 0}, {3000, 1000, 0}});
    // Slots are numbered from 1, which leaves 0 free to mean that nothing was found.
    EXPECT_EQ(a->list_index, 1);
    EXPECT_EQ(b->list_index, 2);
    EXPECT_EQ(water_list.find_at({1500, 500, 0}, 0), nullptr);
    // The point is 500 units from both waters, so a margin of 600 reaches either one and the
    // search order decides.
    EXPECT_EQ(water_list.find_at({1500, 500, 0}, 600), b) << "the last index is searched first";
    EXPECT_EQ(water_list.find_at({500, 500, 0}, 0), a);
    EXPECT_EQ(water_list.index_of(b), 2);
    water_list.remove(1);
    EXPECT_EQ(water_list.get(1), nullptr);
    EXPECT_EQ(water_list.index_of(a), 0) << "a removed surface is not found by its old address";
    // An emptied slot, index 0 and an index past the end must all be ignored.
    water_list.remove(1);
    water_list.remove(0);
    water_list.remove(9);
    // The second water still holds slot 2, so the new one can show that the gap before it is
    // filled first.
    WaterSurface* c = add({{0, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(c->list_index, 1) << "the freed slot is used again";
    water_list.clear();
    EXPECT_EQ(water_list.count(), 0);
}

}  // namespace
