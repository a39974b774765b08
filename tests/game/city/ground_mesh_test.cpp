#include "game/city/ground_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <chrono>

#include "engine/app/config.h"
#include "engine/base/text_file.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "game/city/city_map.h"
#include "game/city/map_text.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/ground_grid_writer.h"
#include "tools/datagen/map_text_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

using Record = std::array<std::uint8_t, 32>;

// The light system's sky, as a day table naming it would set it.
void set_sky(const char* name) {
    const std::string day =
        std::string("Entries = 0\r\nA = 0\r\nB = 0\r\nC = 0\r\nD = 0\r\nSky = ") + name + "\r\nE = -\r\nF = -\r\n";
    FileTxt text;
    text.open_mem(day.data(), i32(day.size()));
    light_sys.read_day_text(text);
}

// A map of one 3 x 2 cell sector "A" with the groups Yard and Lane, cells of
// 256, under no sky unless a test names one.
class GroundMeshTest : public testing::Test {
protected:
    void SetUp() override { set_sky("none"); }
    void TearDown() override { set_sky("none"); }
    void write(const datagen::GroundGridImage& grid) {
        datagen::StageText eleven{1, 1, 256, {}, {}, {}, {}};
        dir.write("MAP/G/G_11.res", datagen::res_lx_image({{"11.STG", datagen::stage_text(eleven)}}));
        dir.write("MAP/G/G_G.res",
                  datagen::res_lx_image({{"G.WOR", datagen::world_text(1, 1, {{"A", 12, 8, 0, 24, 16}})}}));
        datagen::StageText stage{3,  2,  0, {{"Yard", 0, 512, 0, 512, 0, 100}, {"Lane", 512, 768, 0, 512, 0, 100}},
                                 {}, {}, {}};
        dir.write("MAP/G/G_A.res", datagen::res_lx_image({{"A.STG", datagen::stage_text(stage)},
                                                          {"A.GR2", datagen::ground_grid_image(grid)}}));
    }
    static datagen::GroundGridImage grid() {
        datagen::GroundGridImage g;
        g.columns = 3;
        g.rows = 2;
        g.groups = {"Yard", "Lane"};
        g.materials = {"GRASS", "SAND", "STONE"};
        g.records.assign(12, Record{});
        for (Record& r : g.records) r[19] = 255;
        return g;
    }
    static Record& at(datagen::GroundGridImage& g, int x, int y) { return g.records[size_t(x * 3 + y)]; }
    static void ground(Record& r, int group, int material) {
        r[0] = 1;
        r[9] = std::uint8_t(group);
        r[11] = std::uint8_t(material);
    }
    CityMapSector* load() {
        map.load(0, "G", nullptr, nullptr);
        map.build_scene();
        map.sector(1)->load(nullptr, 0, SECTOR_GROUND | SECTOR_SCRIPT);
        plat::finish_replacements();  // the ground cache, which the tests look at
        return map.sector(1);
    }
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    CityMap map;
};

TEST_F(GroundMeshTest, CellsOfOneLookShareAMaterial) {
    datagen::GroundGridImage g = grid();
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) ground(at(g, x, y), 1, 1);
    ground(at(g, 2, 0), 2, 2);
    at(g, 1, 1)[7] = 100;  // a raised corner
    write(g);
    CityMapSector* s = load();
    const Plane* yard = s->find_group("Yard")->mesh;
    const Plane* lane = s->find_group("Lane")->mesh;
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(yard->material_count, 1);
    EXPECT_EQ(yard->triangle_count, 8);
    EXPECT_EQ(yard->vertex_count, 9);  // the shared 3 x 3 grid
    EXPECT_EQ(yard->materials[0].stage_mode, 0x20000);
    EXPECT_EQ(lane->triangle_count, 2);
    // The raised corner's vertex stands 100 higher, in world units.
    bool raised = false;
    i32 stride = 0;
    const auto* v = static_cast<const u8*>(const_cast<Plane*>(yard)->get_vertices(&stride));
    for (i32 i = 0; i < yard->vertex_count; ++i) {
        float p[3];
        std::memcpy(p, v + size_t(i) * size_t(stride), sizeof p);
        if (p[0] == 256 && p[1] == 256) raised = p[2] == 100;
    }
    EXPECT_TRUE(raised);
    EXPECT_TRUE(std::filesystem::exists(dir.file("MAP/G/A.pln")));
}

// Cells whose looks alternate put their materials' triangles in turns. The
// built mesh groups them, so that each material's run holds its own
// triangles only, and the mesh read back from the cache draws the same runs.
TEST_F(GroundMeshTest, InterleavedLooksDrawOneRunPerMaterialBuiltOrCached) {
    datagen::GroundGridImage g = grid();
    // Plain cells and cells with a second layer, like a chessboard.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            ground(at(g, x, y), 1, 1);
            if ((x + y) & 1) at(g, x, y)[13] = 2;
        }
    write(g);
    const auto runs = [](const Plane* mesh) {
        std::vector<i32> order;
        for (i32 t = 0; t < mesh->triangle_count; ++t) order.push_back(mesh->triangle_materials[t]);
        return order;
    };
    const Plane* built = load()->find_group("Yard")->mesh;
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->material_count, 2);
    ASSERT_EQ(built->triangle_count, 8);
    ASSERT_NE(built->material_ends, nullptr);
    i32 start = 0;
    for (i32 m = 0; m < built->material_count; ++m) {
        const i32 end = built->material_ends[m];
        EXPECT_EQ(end - start, 4) << m;
        for (i32 t = start; t < end; ++t) EXPECT_EQ(built->triangle_materials[t], m) << t;
        start = end;
    }
    const std::vector<i32> built_order = runs(built);
    map.unload();
    std::filesystem::last_write_time(dir.file("MAP/G/A.pln"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    const Plane* cached = load()->find_group("Yard")->mesh;
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(runs(cached), built_order);
}

TEST_F(GroundMeshTest, SecondLayerAndOverlays) {
    datagen::GroundGridImage g = grid();
    Record& r = at(g, 0, 0);
    ground(r, 1, 1);
    r[13] = 2;  // layer 2
    for (int c = 0; c < 4; ++c) r[19 + c] = 255 - 100;
    r[15] = 3;  // layer 3, half opaque
    for (int c = 0; c < 4; ++c) r[23 + c] = 128;
    write(g);
    const Plane* yard = load()->find_group("Yard")->mesh;
    ASSERT_NE(yard, nullptr);
    ASSERT_EQ(yard->material_count, 2);
    i32 overlays = 0;
    for (i32 m = 0; m < 2; ++m) {
        if (yard->materials[m].flags & 0x100) {
            ++overlays;
            EXPECT_EQ(yard->materials[m].shade_mode, 10);
        } else {
            EXPECT_EQ(yard->materials[m].stage_mode, 24);
        }
    }
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(yard->triangle_count, 4);
    // Corners needing alphas other than the shared vertices' get copies.
    EXPECT_GT(yard->vertex_count, 4);
}

TEST_F(GroundMeshTest, NoGroundNoCacheAndStageModes) {
    write(grid());
    CityMapSector* s = load();
    EXPECT_EQ(s->find_group("Yard")->mesh, nullptr);
    EXPECT_EQ(s->material_count, 3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("MAP/G/A.pln")));

    const std::pair<i32, std::pair<i32, i32>> modes[] = {{24, {27, 24}}, {28, {28, 25}}, {26, {29, 26}},
                                                         {36, {36, 34}}, {35, {37, 35}}, {0x20000, {22, 0x20000}}};
    for (auto [mode, want] : modes) {
        EXPECT_EQ(ground_stage_mode(mode, true), want.first) << mode;
        EXPECT_EQ(ground_stage_mode(mode, false), want.second) << mode;
    }
}

// The light system's sky name, as a map's day record gives it.
TEST_F(GroundMeshTest, UnderASkyTheGroundTakesItsShadowedModes) {
    const u8 saved_switch = game_config.city_map_effect;
    datagen::GroundGridImage g = grid();
    ground(at(g, 0, 0), 1, 1);
    write(g);
    struct Case {
        const char* sky;
        u8 ground_switch;
        bool from_cache;
        i32 mode;
        float power;
    } cases[] = {
        {"none", 1, false, 0x20000, 32},      // no sky: plain, whatever the switch
        {"sky01.smo", 0, false, 22, 20},      // a format 2 build under a sky, switch or not
        {"sky01.smo", 0, true, 0x20000, 20},  // its cache read with the switch off: plain modes
        {"sky01.smo", 1, true, 22, 20},       // and with it on: shadowed
    };
    for (const Case& c : cases) {
        set_sky(c.sky);
        game_config.city_map_effect = c.ground_switch;
        if (c.from_cache) {
            std::filesystem::last_write_time(dir.file("MAP/G/A.pln"),
                                             std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        } else {
            std::filesystem::remove(dir.file("MAP/G/A.pln"));
        }
        map.unload();
        const Plane* yard = load()->find_group("Yard")->mesh;
        ASSERT_NE(yard, nullptr) << c.sky;
        EXPECT_EQ(yard->materials[0].stage_mode, c.mode) << c.sky << " " << int(c.ground_switch);
        EXPECT_EQ((yard->flags_a & 0x40) != 0, c.mode == 22);
        EXPECT_EQ(yard->materials[0].power, c.power);
    }
    set_sky("none");
    game_config.city_map_effect = saved_switch;
}

TEST_F(GroundMeshTest, AGroupTheStageFileLacksGivesNoGround) {
    datagen::GroundGridImage g = grid();
    ground(at(g, 0, 0), 0, 1);  // the default group, which this stage file has not
    write(g);
    testing::internal::CaptureStderr();
    CityMapSector* s = load();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Default scene sector"), std::string::npos);
    EXPECT_EQ(s->find_group("Yard")->mesh, nullptr);
}

TEST_F(GroundMeshTest, ASubdividedCellIsAPartOfItsOwnWithTheFlatMaterial) {
    datagen::GroundGridImage g = grid();
    ground(at(g, 0, 0), 1, 1);
    ground(at(g, 1, 0), 1, 1);
    at(g, 1, 0)[31] = 1;  // n = 2: a 3 x 3 part of eight triangles
    g.subdivisions.push_back(std::vector<std::array<std::uint8_t, 5>>(9, {10, 20, 30, 0, 0}));
    write(g);
    const Plane* yard = load()->find_group("Yard")->mesh;
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->material_count, 1);
    EXPECT_EQ(yard->triangle_count, 2 + 8);
    // The flat part's grid spans both cells' columns (3 x 2), the part its own 3 x 3.
    EXPECT_EQ(yard->vertex_count, 6 + 9);
}

TEST_F(GroundMeshTest, CachedMeshesFindTheirGroupsByNameWhenTheNumbersMoved) {
    datagen::GroundGridImage g = grid();
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) ground(at(g, x, y), 1, 1);
    ground(at(g, 2, 0), 2, 2);
    write(g);
    load();
    map.unload();
    ASSERT_TRUE(std::filesystem::exists(dir.file("MAP/G/A.pln")));
    // The stage file now lists the groups the other way round, one of them
    // in capitals, and then without the lane; the cache stays the newer.
    struct Case {
        std::vector<datagen::MapGroupText> groups;
        i32 lane_triangles;  // -1: no such group
    };
    const Case cases[] = {
        {{{"LANE", 512, 768, 0, 512, 0, 100}, {"Yard", 0, 512, 0, 512, 0, 100}}, 2},
        {{{"Yard", 0, 512, 0, 512, 0, 100}}, -1},
    };
    for (const Case& c : cases) {
        datagen::StageText stage{3, 2, 0, c.groups, {}, {}, {}};
        dir.write("MAP/G/G_A.res", datagen::res_lx_image({{"A.STG", datagen::stage_text(stage)},
                                                          {"A.GR2", datagen::ground_grid_image(g)}}));
        std::filesystem::last_write_time(dir.file("MAP/G/A.pln"),
                                         std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        CityMapSector* s = load();
        ASSERT_NE(s->find_group("Yard")->mesh, nullptr);
        EXPECT_EQ(s->find_group("Yard")->mesh->triangle_count, 8);
        SceneGroup* lane = s->find_group("Lane");
        ASSERT_EQ(lane != nullptr, c.lane_triangles >= 0);
        if (lane) {
            ASSERT_NE(lane->mesh, nullptr);
            EXPECT_EQ(lane->mesh->triangle_count, c.lane_triangles);
        }
        map.unload();
    }
}

}  // namespace
