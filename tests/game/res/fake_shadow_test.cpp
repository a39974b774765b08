// Fake shadows: quads built into a scene's shadow mesh over the headless
// device, with the shadow texture present or missing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/game_set.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "game/res/game_play.h"
#include "game/res/shadow_res.h"
#include "platform/d3dx9math.h"
#include "tests/engine/device/texture_fixture.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/texture_writer.h"

namespace {

struct ShadowVertex {
    float x, y, z;
    u8 colour[4];
    float u, v;
};
static_assert(sizeof(ShadowVertex) == 24);

constexpr u32 kShadowColour = 0x80102030u;
constexpr u32 kStageMode = 0x20002u;
constexpr i16 kSquare = 2;  // the 64 x 64 texels at (64, 0) of a 128 x 64 texture

class FakeShadowTest : public texture_test::DeviceTest {
protected:
    // The tables, the tuning and, when asked, the shadow texture; then the
    // texture manager and a fresh scene.
    void start(bool with_texture) {
        if (with_texture)
            tmp.write("TEXTURE/FAKESHADOW.TGA", datagen::tga_file(datagen::solid_image(128, 64, ~0u), 32, false));
        read_tables("64");
        const char tuning[] = "{SHADOW}\n[maxDist]3000\n[minDist]1000\n[minAlpha]16\n";
        game_play_res.parse_text(tuning, i32(std::strlen(tuning)));
        shadow_res.tuning_read = 0;
        game_config.texture_quality = 1;
        texture_directory.init();
        texture_manager.init();
        texture_manager.caching = 0;
        scene.reset();
        scene.init();
    }
    // The game set with the SHADOW table, the square's left edge at `square_left`,
    // opened and read.
    void read_tables(const char* square_left) {
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"SHADOW",
                             datagen::parse_dbf_columns(datagen::kShadowColumns),
                             {{"ROUND_C", "", "0", "0", "64", "64", "1", "1", "1"},
                              {"SQUARE_R", "", square_left, "0", "128", "64", "1", "1", "1"}}}});
        game_set.deinit();
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        shadow_res.init();
    }
    void TearDown() override {
        scene.free();
        texture_manager.caching = 1;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        shadow_res.deinit();
        game_set.deinit();
        game_play_res.free();
        DeviceTest::TearDown();
    }
    const ShadowVertex* vertices() {
        return static_cast<const ShadowVertex*>(scene.shadow_mesh->get_vertices(nullptr));
    }
    Scene scene;
};

TEST_F(FakeShadowTest, QuadTakesTheRecordsRectangleWithCornersInOrder) {
    start(true);
    // Either order of the corners gives the same quad; the caller's corners
    // come back ordered.
    D3DVECTOR a{0, 0, 5}, b{10, 20, 5};
    shadow_res.make_fake_shadow(&scene, 123.0f, kSquare, &a, &b, kShadowColour, kStageMode);
    EXPECT_EQ(a.x, 10.0f);
    EXPECT_EQ(a.y, 20.0f);
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.y, 0.0f);
    D3DVECTOR c{10, 20, 5}, d{0, 0, 5};
    shadow_res.make_fake_shadow(&scene, 0.0f, kSquare, &c, &d, kShadowColour, kStageMode);

    Plane* mesh = scene.shadow_mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->kind, 4);
    ASSERT_EQ(mesh->vertex_count, 8);
    ASSERT_EQ(mesh->triangle_count, 4);
    ASSERT_EQ(mesh->material_count, 1) << "every quad shares the one shadow material";

    struct Expected {
        float x, y, u, v;
    };
    const Expected corners[4] = {{10, 20, 0.5f, 0.0f}, {0, 20, 0.5f, 1.0f}, {10, 0, 1.0f, 0.0f}, {0, 0, 1.0f, 1.0f}};
    for (i32 quad = 0; quad < 2; ++quad) {
        for (i32 i = 0; i < 4; ++i) {
            const ShadowVertex& v = vertices()[quad * 4 + i];
            SCOPED_TRACE(testing::Message() << "quad " << quad << " vertex " << i);
            EXPECT_EQ(v.x, corners[i].x);
            EXPECT_EQ(v.y, corners[i].y);
            EXPECT_EQ(v.z, 5.0f);
            EXPECT_FLOAT_EQ(v.u, corners[i].u);
            EXPECT_FLOAT_EQ(v.v, corners[i].v);
            u32 colour;
            std::memcpy(&colour, v.colour, 4);
            EXPECT_EQ(colour, kShadowColour) << "the colour as the device reads it";
        }
    }
    const u16 expected_indices[] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (i32 i = 0; i < 12; ++i) EXPECT_EQ(mesh->indices[i], expected_indices[i]) << "index " << i;
    for (i32 t = 0; t < 4; ++t) EXPECT_EQ(mesh->triangle_materials[t], 0);

    const Material& m = mesh->materials[0];
    ASSERT_NE(m.textures[0], nullptr);
    EXPECT_STREQ(m.textures[0]->name, "FakeShadow");
    EXPECT_EQ(texture_manager.add_ref(m.textures[0]), 2) << "the material holds the only other reference";
    texture_manager.release(m.textures[0]);
    EXPECT_EQ(m.stage_mode, i32(kStageMode));
    EXPECT_EQ(m.shade_mode, 29);
    EXPECT_EQ(m.filter_mode, 0);
    EXPECT_EQ(m.pass, 2);
    EXPECT_EQ(m.flags & 0xF0u, 0x20u);
}

TEST_F(FakeShadowTest, MissingTextureGivesTheWholeRange) {
    start(false);
    D3DVECTOR a{1, 1, 0}, b{0, 0, 0};
    shadow_res.make_fake_shadow(&scene, 0.0f, kSquare, &a, &b, kShadowColour, kStageMode);
    ASSERT_NE(scene.shadow_mesh, nullptr);
    EXPECT_EQ(scene.shadow_mesh->materials[0].textures[0], nullptr);
    EXPECT_EQ(vertices()[0].u, 0.0f);
    EXPECT_EQ(vertices()[0].v, 0.0f);
    EXPECT_EQ(vertices()[3].u, 1.0f);
    EXPECT_EQ(vertices()[3].v, 1.0f);
}

TEST_F(FakeShadowTest, FaintColourAddsNothingAndTuningIsReadOnce) {
    start(true);
    D3DVECTOR a{1, 1, 0}, b{0, 0, 0};
    shadow_res.make_fake_shadow(&scene, 0.0f, kSquare, &a, &b, 0x0FFFFFFFu, kStageMode);
    EXPECT_EQ(scene.shadow_mesh, nullptr) << "no mesh or material for a shadow below the minimum alpha";
    EXPECT_EQ(shadow_res.min_alpha, 16);
    EXPECT_FLOAT_EQ(shadow_res.max_dist, 3000.0f);
    EXPECT_FLOAT_EQ(shadow_res.min_dist, 1000.0f);

    game_play_res.free();  // the tuning stays as first read
    shadow_res.make_fake_shadow(&scene, 0.0f, kSquare, &a, &b, 0x10FFFFFFu, kStageMode);
    ASSERT_NE(scene.shadow_mesh, nullptr);
    EXPECT_EQ(scene.shadow_mesh->vertex_count, 4);
}

// People ask for their round shadow by name every frame: the number is kept
// until the table is emptied or loaded again.
TEST_F(FakeShadowTest, AKeptNameFollowsTheTablesLoads) {
    start(true);
    EXPECT_EQ(shadow_res.find_kept("round_c"), 1);
    EXPECT_EQ(shadow_res.find_kept("square_r"), 2);
    EXPECT_EQ(shadow_res.find_kept("square_r"), 2);
    shadow_res.deinit();
    EXPECT_EQ(shadow_res.find_kept("square_r"), 0) << "an emptied table names nothing";
    shadow_res.init();
    EXPECT_EQ(shadow_res.find_kept("square_r"), 2);
    EXPECT_EQ(shadow_res.find_kept("none_such"), 0);
}

// The views lay their shadows every frame: a frame that lays what the last
// one laid leaves the mesh as it is (not marked changed), a quad that moved
// or faded is written where it stands, and quads no longer laid are dropped.
TEST_F(FakeShadowTest, AFrameChangesTheMeshOnlyWhereItsQuadsDiffer) {
    start(true);
    struct Quad {
        float x0, y0, x1, y1;
        u32 colour;
    };
    auto lay = [&](std::initializer_list<Quad> quads) {
        shadow_res.begin_fake_shadows(&scene);
        for (const Quad& q : quads) {
            D3DVECTOR a{q.x0, q.y0, 5}, b{q.x1, q.y1, 5};
            shadow_res.make_fake_shadow(&scene, 0.0f, kSquare, &a, &b, q.colour, kStageMode);
        }
        shadow_res.end_fake_shadows(&scene);
        Plane* mesh = scene.shadow_mesh;
        const bool changed = mesh->dirty != 0;
        mesh->dirty = 0;  // as the draw leaves it
        return changed;
    };
    const Quad table{0, 0, 10, 20, kShadowColour}, chair{30, 0, 40, 10, kShadowColour};
    EXPECT_TRUE(lay({table, chair}));
    Plane* mesh = scene.shadow_mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(lay({table, chair})) << "the same quads again change nothing";
    EXPECT_EQ(mesh->vertex_count, 8);
    EXPECT_EQ(mesh->triangle_count, 4);

    struct Case {
        const char* what;
        std::initializer_list<Quad> quads;
        i32 laid;
        i32 chair_slot;  // where the chair's quad lies, -1 none
        float chair_x;
    };
    const Quad moved{50, 0, 60, 10, kShadowColour}, faded{30, 0, 40, 10, 0x40FFFFFFu};
    const Case cases[] = {
        {"the chair moved", {table, moved}, 2, 1, 60},
        {"the chair faded", {table, faded}, 2, 1, 40},
        {"the chair gone", {table}, 1, -1, 0},
        {"the chair back", {table, chair}, 2, 1, 40},
        {"a faint quad takes no place", {{0, 0, 1, 1, 0x0FFFFFFFu}, chair}, 1, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(lay(c.quads));
        ASSERT_EQ(mesh->vertex_count, 4 * c.laid);
        ASSERT_EQ(mesh->triangle_count, 2 * c.laid);
        if (c.chair_slot < 0) continue;
        const ShadowVertex& corner = vertices()[4 * c.chair_slot];
        EXPECT_EQ(corner.x, c.chair_x);
        u32 colour;
        std::memcpy(&colour, corner.colour, 4);
        EXPECT_EQ(colour, c.quads.begin()[c.quads.size() - 1].colour);
        const u16 first = u16(4 * c.chair_slot);
        const u16 expected[6] = {first, u16(first + 1), u16(first + 2), u16(first + 2), u16(first + 1), u16(first + 3)};
        for (i32 i = 0; i < 6; ++i) EXPECT_EQ(mesh->indices[6 * c.chair_slot + i], expected[i]) << "index " << i;
    }
    EXPECT_FALSE(lay({{0, 0, 1, 1, 0x0FFFFFFFu}, chair})) << "and the same again changes nothing";
}

// A place whose kept quad a frame found in the mesh is not compared again
// while nothing wrote the mesh outside the frames' places. Each case writes
// the mesh another way between two frames of the same quads; the second
// frame must leave the mesh as the settled frames left it.
TEST_F(FakeShadowTest, AHeldPlaceIsComparedAgainAfterAnyOtherWrite) {
    start(true);
    const D3DVECTOR table[2] = {{0, 0, 5}, {10, 20, 5}}, chair[2] = {{30, 0, 5}, {40, 10, 5}};
    auto frame = [&] {
        shadow_res.begin_fake_shadows(&scene);
        for (const D3DVECTOR* q : {table, chair})
            shadow_res.lay_fake_shadow(&scene, kSquare, nullptr, q[0], q[1], kShadowColour, kStageMode);
        shadow_res.end_fake_shadows(&scene);
    };
    // A stray quad where the table's lies, added as a caller outside a frame would.
    auto stray = [&] {
        D3DVECTOR a{200, 200, 5}, b{220, 220, 5};
        shadow_res.make_fake_shadow(&scene, 0.0f, 1, &a, &b, 0xFF000000u, kStageMode);
    };
    frame();
    frame();
    Plane* mesh = scene.shadow_mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertex_count, 8);
    const std::vector<ShadowVertex> settled(vertices(), vertices() + 8);
    const std::vector<u16> settled_indices(mesh->indices, mesh->indices + 12);
    mesh->dirty = 0;
    frame();
    EXPECT_EQ(mesh->dirty, 0u) << "a frame of the same quads writes nothing";

    auto emptied = [&] {
        ShadowRes::clear_fake_shadows(&scene);
        stray();
    };
    auto laid_in_frame = [&] {
        shadow_res.begin_fake_shadows(&scene);
        stray();
        shadow_res.end_fake_shadows(&scene);
    };
    auto cut_short = [&] {
        shadow_res.begin_fake_shadows(&scene);
        shadow_res.lay_fake_shadow(&scene, kSquare, nullptr, table[0], table[1], kShadowColour, kStageMode);
        shadow_res.end_fake_shadows(&scene);
        stray();
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"emptied, then a quad added", emptied},
        {"another quad laid in the place", laid_in_frame},
        {"cut short, then a quad added after", cut_short},
    };
    for (const auto& [what, write] : cases) {
        SCOPED_TRACE(what);
        frame();
        frame();
        write();
        frame();
        ASSERT_EQ(mesh->vertex_count, 8);
        ASSERT_EQ(mesh->triangle_count, 4);
        EXPECT_EQ(std::memcmp(vertices(), settled.data(), 8 * sizeof(ShadowVertex)), 0);
        EXPECT_EQ(std::memcmp(mesh->indices, settled_indices.data(), 12 * sizeof(u16)), 0);
    }
}

// A caller's key lays its place's kept quad again without the inputs, but
// only while that quad was built from inputs given with that key and what
// the key does not tell (the table's load, the texture, the tuning) stands.
// Each case changes one of those between two frames; the keyed lay must
// then refuse, and the caller lays the quad from its inputs.
TEST_F(FakeShadowTest, ACallersKeyLaysItsPlacesQuadOnlyWhileItWasBuiltUnderIt) {
    start(true);
    const D3DVECTOR table[2] = {{0, 0, 5}, {10, 20, 5}}, chair[2] = {{30, 0, 5}, {40, 10, 5}};
    const ShadowLayKey table_key{{1, 2, 3}}, chair_key{{4, 5, 6}};
    auto lay = [&](const D3DVECTOR* q, const ShadowLayKey* key) {
        shadow_res.lay_fake_shadow(&scene, kSquare, nullptr, q[0], q[1], kShadowColour, kStageMode, key);
    };
    // A frame as a view lays it: a keyed lay first, the inputs when it refuses.
    auto frame = [&](const D3DVECTOR* first, const ShadowLayKey* first_key) {
        i32 again = 0;
        shadow_res.begin_fake_shadows(&scene);
        if (first_key && shadow_res.lay_again(&scene, *first_key))
            ++again;
        else
            lay(first, first_key);
        if (shadow_res.lay_again(&scene, chair_key))
            ++again;
        else
            lay(chair, &chair_key);
        shadow_res.end_fake_shadows(&scene);
        return again;
    };
    EXPECT_EQ(frame(table, &table_key), 0) << "nothing kept yet";
    EXPECT_EQ(frame(table, &table_key), 2);
    Plane* mesh = scene.shadow_mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertex_count, 8);
    const std::vector<ShadowVertex> settled(vertices(), vertices() + 8);

    const ShadowLayKey other_key{{1, 2, 4}};
    EXPECT_FALSE(shadow_res.lay_again(&scene, table_key)) << "outside a frame";
    struct Case {
        const char* what;
        std::function<void()> between;  // after a settled frame
        i32 again;                      // keyed lays the next frame takes
    };
    const Case cases[] = {
        {"nothing", [] {}, 2},
        {"the same inputs laid without a key (the kept quad stands)", [&] { frame(table, nullptr); }, 2},
        {"another quad laid in the place without a key", [&] { frame(chair, nullptr); }, 1},
        {"another key laid in the place", [&] { frame(chair, &other_key); }, 1},
        {"the mesh emptied (taken again, written from the kept quad)", [&] { ShadowRes::clear_fake_shadows(&scene); },
         2},
        {"the table read again", [&] { read_tables("64"); }, 0},
        {"the texture gone", [&] { mesh->materials[0].set_texture(0, nullptr); }, 0},
        {"a higher least alpha", [&] { shadow_res.min_alpha = 0x81; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(table, &table_key);
        frame(table, &table_key);
        c.between();
        EXPECT_EQ(frame(table, &table_key), c.again);
        if (shadow_res.min_alpha > 0x80) {
            EXPECT_EQ(mesh->vertex_count, 0) << "too faint: laid neither way";
            shadow_res.min_alpha = 16;
            continue;
        }
        // Whichever way each quad was laid, the mesh holds what the inputs build.
        ASSERT_EQ(mesh->vertex_count, 8);
        D3DVECTOR a = table[0], b = table[1];
        Scene fresh;
        fresh.reset();
        fresh.init();
        shadow_res.make_fake_shadow(&fresh, 0.0f, kSquare, &a, &b, kShadowColour, kStageMode);
        fresh.shadow_mesh->materials[0].set_texture(0, mesh->materials[0].textures[0]);
        ShadowRes::clear_fake_shadows(&fresh);
        a = table[0], b = table[1];
        shadow_res.make_fake_shadow(&fresh, 0.0f, kSquare, &a, &b, kShadowColour, kStageMode);
        EXPECT_EQ(std::memcmp(vertices(), fresh.shadow_mesh->get_vertices(nullptr), 4 * sizeof(ShadowVertex)), 0);
        fresh.free();
        if (mesh->materials[0].textures[0]) {
            EXPECT_EQ(std::memcmp(vertices(), settled.data(), 8 * sizeof(ShadowVertex)), 0);
        }
    }
}

// The views lay their quads from corners on a floor: a quad taken as the
// last frame laid it must follow every input it is built from. Each case
// lays a frame with one input changed; the quad must be the one a fresh
// build of those inputs makes (make_fake_shadow of the turned corners).
TEST_F(FakeShadowTest, ALaidQuadFollowsEveryInputItIsBuiltFrom) {
    start(true);
    D3DMATRIX floor{};
    floor._11 = floor._22 = floor._33 = floor._44 = 1.0f;
    floor._41 = 100.0f;
    struct Inputs {
        i16 record;
        D3DMATRIX floor;
        bool on_floor;
        D3DVECTOR a, b;
        u32 colour;
    };
    const Inputs first{kSquare, floor, true, {0, 0, 5}, {10, 20, 5}, kShadowColour};
    // The quad make_fake_shadow builds for the inputs, as laid in a frame.
    auto expected = [&](const Inputs& in, bool textured) {
        Scene fresh;
        fresh.reset();
        fresh.init();
        if (!textured) {
            D3DVECTOR a{1, 1, 0}, b{0, 0, 0};
            shadow_res.make_fake_shadow(&fresh, 0.0f, in.record, &a, &b, in.colour, kStageMode);
            fresh.shadow_mesh->materials[0].set_texture(0, nullptr);
            ShadowRes::clear_fake_shadows(&fresh);
        }
        D3DVECTOR a = in.a, b = in.b;
        if (in.on_floor) {
            D3DXVec3TransformCoord(&a, &in.a, &in.floor);
            D3DXVec3TransformCoord(&b, &in.b, &in.floor);
        }
        shadow_res.make_fake_shadow(&fresh, 0.0f, in.record, &a, &b, in.colour, kStageMode);
        std::vector<ShadowVertex> quad(4);
        std::memcpy(quad.data(), fresh.shadow_mesh->get_vertices(nullptr), 4 * sizeof(ShadowVertex));
        fresh.free();
        return quad;
    };
    // A frame that lays the inputs, then one that lays them again: the second
    // takes the quad the first built, so that only a quad kept for other
    // inputs could leave the mesh as it was.
    auto lay = [&](const Inputs& in) {
        for (i32 frame = 0; frame < 2; ++frame) {
            shadow_res.begin_fake_shadows(&scene);
            shadow_res.lay_fake_shadow(&scene, in.record, in.on_floor ? &in.floor : nullptr, in.a, in.b, in.colour,
                                       kStageMode);
            shadow_res.end_fake_shadows(&scene);
        }
    };
    auto check = [&](const Inputs& in, bool textured = true) {
        const std::vector<ShadowVertex> want = expected(in, textured);
        ASSERT_EQ(scene.shadow_mesh->vertex_count, 4);
        EXPECT_EQ(std::memcmp(vertices(), want.data(), 4 * sizeof(ShadowVertex)), 0);
    };
    lay(first);
    check(first);
    EXPECT_EQ(vertices()[0].x, 110.0f) << "turned onto the floor";

    Inputs moved_floor = first;
    moved_floor.floor._42 = 50.0f;
    Inputs no_floor = first;
    no_floor.on_floor = false;
    Inputs corner = first;
    corner.b.x = 30.0f;
    Inputs faded = first;
    faded.colour = 0x40FFFFFFu;
    Inputs round = first;
    round.record = 1;
    struct Case {
        const char* what;
        const Inputs& in;
    };
    const Case cases[] = {{"the floor moved", moved_floor}, {"no floor", no_floor},
                          {"a corner moved", corner},       {"faded", faded},
                          {"another record", round},        {"back as it was", first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the first inputs, so that only the one input differs.
        lay(first);
        lay(c.in);
        check(c.in);
    }

    // The record's rectangle is read again with the table, and the texture
    // coordinates follow the texture: a table of other rectangles and a
    // texture gone both give other quads for the same inputs.
    read_tables("96");
    lay(first);
    {
        SCOPED_TRACE("the table read again");
        check(first);
    }
    EXPECT_FLOAT_EQ(vertices()[0].u, 0.75f) << "the new table's rectangle";
    scene.shadow_mesh->materials[0].set_texture(0, nullptr);
    lay(first);
    check(first, false);
    EXPECT_EQ(vertices()[2].u, 1.0f) << "without a texture, the whole range";
}

}  // namespace
