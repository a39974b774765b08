#include "engine/base/mem.h"
#include "game/city/city_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fx/light_sys.h"
#include "engine/fx/water.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "game/city/city_map_array.h"
#include "game/city/decor.h"
#include "game/res/map_item_res.h"
#include "engine/app/sys.h"
#include "game/cityview/city_view.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "tools/datagen/road_lane_writer.h"
#include "platform/files.h"
#include "tests/game/city/city_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/map_item_writer.h"
#include "tools/datagen/map_text_writer.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/light_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/table_schemas.h"

namespace {

// The sample title map and map items, written by the sample generator, with a
// CITY table whose first row is the title city.
class CityMapTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        open_set({{"CITY",
                   datagen::kCityColumns,
                   {city_row("MainMenu1", "1000", "1.0", "MainMenu"), city_row("Small", "10", "1.0", "SMALL"),
                    city_row("Munich", "1000", "1.0", "MUNICH")}}});
        city_res.deinit();
        city_res.init();
        datagen::sample_map_items(sample_source_dir(), dir.path());
        datagen::sample_city_maps(sample_source_dir(), dir.path());
        datagen::sample_lights(sample_source_dir(), dir.path());
    }
    void TearDown() override {
        city_array.deinit();
        EXPECT_EQ(water_list.get(1), nullptr) << "a freed city leaves no water behind";
        water_list.clear();
        decor_array.clear();
        decor_info_array.deinit();
        map_item_array.clear();
        map_item_res.deinit();
        CityFixture::TearDown();
    }
    // map_item_res reads the containers present when it starts. The caches
    // a city writes go in place on threads of their own: the tests look at
    // them without the platform layer, which would wait for them.
    i32 add_title_city() {
        map_item_res.deinit();
        map_item_res.init();
        const i32 id = city_array.add_city_by_name("MainMenu1", CityArray::Missing::fatal);
        plat::finish_replacements();
        return id;
    }
    struct GroundCounts {
        i32 meshes = 0, vertices = 0, triangles = 0;
        bool operator==(const GroundCounts&) const = default;
    };
    static GroundCounts ground(const CityMap* map) {
        GroundCounts g;
        const CityMapSector* s = map->sector(1);
        for (i32 i = 1; i <= s->group_count; ++i) {
            const Plane* m = s->group(i)->mesh;
            if (m && m->owner_kind != WaterSurface::kMeshKind) {
                ++g.meshes;
                g.vertices += m->vertex_count;
                g.triangles += m->triangle_count;
            }
        }
        return g;
    }
    std::string pln() const { return dir.file("MAP/MAINMENU/S1.pln"); }
};

TEST_F(CityMapTest, TitleCityGoldenCounts) {
    const i32 id = add_title_city();
    ASSERT_NE(id, 0);
    City* c = city(id);
    ASSERT_NE(c->city_map, nullptr);
    const CityMap* map = c->city_map;
    EXPECT_EQ(map->get_cell_size(), 256);
    EXPECT_EQ(c->width, 28);
    EXPECT_EQ(c->height, 28);
    ASSERT_EQ(map->sector_count, 1);
    const CityMapSector* s = map->sector(1);
    EXPECT_STREQ(s->name, "S1");
    EXPECT_EQ(s->grid_columns, 28);
    EXPECT_EQ(s->material_count, 3);
    EXPECT_EQ(s->group_count, 5);
    EXPECT_EQ(c->get_scene()->group_count(), 5);
    EXPECT_STREQ(s->group_name(4), "Default scene sector");
    // The roads fill the sector's graph later; a read sector has it, empty.
    ASSERT_NE(s->path_graph, nullptr);
    EXPECT_EQ(s->path_graph->node_count(), 0);
    CityMap* m = c->city_map;
    EXPECT_EQ(m->find_path_node(kSpawnWalker, {4300, 4900, 0}), nullptr) << "no node yet";
    // Walkers are placed at the nearest walker node of the sector's graph,
    // whose positions are relative to the sector's origin.
    PathNode* car = s->path_graph->add_lane_point({4300.f - s->origin_x, 4900.f - s->origin_y, 0}, kSpawnCar, 1);
    PathNode* walker = s->path_graph->add_lane_point({4400.f - s->origin_x, 4900.f - s->origin_y, 0}, kSpawnWalker, 1);
    EXPECT_EQ(m->find_path_node(kSpawnWalker, {4300, 4900, 0}), walker);
    EXPECT_EQ(m->find_path_node(kSpawnCar, {4390, 4900, 0}), car);
    EXPECT_EQ(m->find_path_node(kSpawnWalker, {-99999, 0, 0}), nullptr) << "no sector there";
    // Only a node within 300 units of the point counts.
    EXPECT_EQ(m->find_path_node(kSpawnWalker, {4400, 4900 + 299, 0}), walker);
    EXPECT_EQ(m->find_path_node(kSpawnWalker, {4400, 4900 + 301, 0}), nullptr) << "beyond reach";
    EXPECT_EQ(m->find_path_node(kSpawnCar, {4300 - 2000, 4900, 0}), nullptr) << "far beyond reach";
    // The pond: a water surface of the sector in a group of its own.
    EXPECT_STREQ(s->group_name(5), "Water");
    ASSERT_EQ(water_list.count(), 1);
    const WaterSurface* pond = water_list.get(1);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->owner, s);
    EXPECT_EQ(pond->group, s->group(5));
    ASSERT_NE(pond->mesh(), nullptr);
    EXPECT_EQ(pond->mesh()->owner, pond);
    EXPECT_FLOAT_EQ(pond->box.min.x, 1200);
    EXPECT_FLOAT_EQ(pond->box.max.y, 5150);
    EXPECT_FLOAT_EQ(pond->box.min.z, 6);
    EXPECT_EQ(c->list_count(City::DECORS), 14);
    EXPECT_EQ(decor_info_array.count, 5);
    EXPECT_EQ(occupier_array.count(), 2);  // the town house and the intro's place building
    EXPECT_EQ(map_item_array.size(), 87);  // 16, the 57 road pieces and 14 lamps
    // Every light lives in the groups it reaches; "Main scene" nowhere.
    EXPECT_EQ(c->get_scene()->light_count(), 0);
    i32 group_lights = 0;
    for (i32 i = 1; i <= s->group_count; ++i) group_lights += s->group(i)->num_lights;
    EXPECT_EQ(group_lights, 4);
    // Ground in the three groups that have cells; the camera targets stand over it.
    EXPECT_EQ(ground(map).meshes, 3);
    for (D3DVECTOR target : {D3DVECTOR{4300, 4900, 0}, D3DVECTOR{5100, 5100, 0}, D3DVECTOR{5300, 4300, 0}}) {
        CityMapSector* sector = nullptr;
        SceneGroup* group = nullptr;
        EXPECT_EQ(m->find_group_at(&sector, &group, target), 2);
        ASSERT_NE(group, nullptr);
        EXPECT_NE(group->mesh, nullptr);
    }
    // The decors stand where their items are, a house with its building mesh.
    const Decor* house = nullptr;
    for (i32 n = 1; n <= c->list_count(City::DECORS); ++n) {
        const Decor* d = decor_array.get(c->list_id(City::DECORS, n));
        if (std::string(d->info->name) == "HOUSE1") house = d;
    }
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->x, 5100.0f);
    EXPECT_NE(house->info->get_model(), nullptr);

    // Unloading and building again makes every decor and occupier anew.
    c->unload_map_scene();
    EXPECT_EQ(c->list_count(City::DECORS), 0);
    EXPECT_EQ(occupier_array.get_occupier(1), nullptr);
    EXPECT_EQ(decor_info_array.count, 0);
    EXPECT_EQ(water_list.get(1), nullptr) << "the sector took its water with it";
    EXPECT_EQ(map->sector(1)->path_graph, nullptr) << "and deleted its graph";
    c->build_map_scene(-1);
    ASSERT_NE(map->sector(1)->path_graph, nullptr);
    EXPECT_EQ(map->sector(1)->path_graph->node_count(), 0);
    EXPECT_EQ(c->list_count(City::DECORS), 14);
    EXPECT_EQ(c->get_scene()->group_count(), 5);
    EXPECT_NE(water_list.get(1), nullptr);
}

TEST_F(CityMapTest, GroundMeshCache) {
    ASSERT_NE(add_title_city(), 0);
    ASSERT_TRUE(std::filesystem::exists(pln()));
    const GroundCounts built = ground(city_array.get_city(1)->city_map);
    EXPECT_EQ(built.meshes, 3);
    city_array.deinit();

    // Read back from the cache (which is not written again): equal meshes.
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    std::filesystem::last_write_time(pln(), later);
    ASSERT_NE(add_title_city(), 0);
    EXPECT_EQ(ground(city_array.get_city(1)->city_map), built);
    EXPECT_EQ(std::filesystem::last_write_time(pln()), later);
    city_array.deinit();

    // Built with the other light-map setting: built again and written again.
    std::string bytes = TempDir::read(pln());
    bytes[0] = 1;
    dir.write("MAP/MAINMENU/S1.pln", bytes);
    std::filesystem::last_write_time(pln(), std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    ASSERT_NE(add_title_city(), 0);
    EXPECT_EQ(ground(city_array.get_city(1)->city_map), built);
    EXPECT_EQ(TempDir::read(pln())[0], 0);
    city_array.deinit();

    // A folder that takes no new file: the ground is built and no cache made.
    std::filesystem::remove(pln());
    std::filesystem::create_directories(pln() + ".TMP");
    ASSERT_NE(add_title_city(), 0);
    EXPECT_EQ(ground(city_array.get_city(1)->city_map), built);
    EXPECT_FALSE(std::filesystem::exists(pln()));
}

// A one-sector map of the second CITY row with the given objects.
void write_small_map(const TempDir& dir, const std::vector<datagen::MapObjectText>& objects) {
    datagen::StageText eleven{1, 1, 0, {}, {}, {}, {}};  // no "Width": cell size 128
    dir.write("MAP/SMALL/SMALL_11.res", datagen::res_lx_image({{"11.STG", datagen::stage_text(eleven)}}));
    dir.write("MAP/SMALL/SMALL_SMALL.res",
              datagen::res_lx_image({{"SMALL.WOR", datagen::world_text(2, 2, {{"A", 4, 4, 0, 8, 8}})}}));
    datagen::StageText stage{2, 2, 0, {{"Yard", 0, 256, 0, 256, 0, 100}}, {}, objects, {}};
    dir.write("MAP/SMALL/SMALL_A.res", datagen::res_lx_image({{"A.STG", datagen::stage_text(stage)}}));
}

// The map SMALL with a world file of these sectors, each with an empty stage.
void write_small_world(const TempDir& dir, const std::vector<datagen::MapNodeText>& nodes) {
    write_small_map(dir, {});
    dir.write("MAP/SMALL/SMALL_SMALL.res", datagen::res_lx_image({{"SMALL.WOR", datagen::world_text(2, 2, nodes)}}));
    for (const auto& n : nodes)
        dir.write("MAP/SMALL/SMALL_" + n.name + ".res",
                  datagen::res_lx_image({{n.name + ".STG", datagen::stage_text({2, 2, 0, {}, {}, {}, {}})}}));
}

datagen::MapObjectText object(const char* folder, const char* name) {
    datagen::MapObjectText o;
    o.folder = folder;
    o.name = name;
    o.x = o.y = 100;
    return o;
}

TEST_F(CityMapTest, UnknownObjectsAndMissingDecorModelsAreLeftOut) {
    write_small_map(dir, {object("DECOR\\", "NOPE"), object("DECOR\\", "GHOST"), object("DECOR\\", "ESCAPE"),
                          object("DECOR\\", "TREE")});
    const auto terrain = [](const char* name, const char* model) {
        return datagen::map_item_text(
            {20, name, "Normal Terrain Object", std::string("DECOR\\") + name, model, "x", {}});
    };
    dir.write("ITEM/OBJECT/EXTRA_pro.res",
              datagen::res_lx_image({{"GHOST", terrain("GHOST", "ITEM\\DECOR\\GHOST.SMO")},
                                     {"ESCAPE", terrain("ESCAPE", "ITEM\\..\\..\\ESCAPE.SMO")}}));
    map_item_res.deinit();
    map_item_res.init();
    testing::internal::CaptureStderr();
    const i32 id = city_array.add_city_by_name("Small", CityArray::Missing::fatal);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(id, 0);
    EXPECT_EQ(city(id)->city_map->get_cell_size(), 128);  // "Width" missing
    EXPECT_NE(said.find("object DECOR\\NOPE not found!"), std::string::npos) << said;
    EXPECT_NE(said.find("Map SMALL: the decor model ITEM\\DECOR\\GHOST is found nowhere"), std::string::npos) << said;
    EXPECT_NE(said.find("..\\..\\ESCAPE.SMO"), std::string::npos) << said;
    // NOPE makes no map item; GHOST and ESCAPE make items but no decor.
    EXPECT_EQ(map_item_array.size(), 3);
    EXPECT_EQ(city(id)->list_count(City::DECORS), 1);
    EXPECT_EQ(decor_info_array.count, 1);
}

TEST_F(CityMapTest, SectorTreeQueries) {
    // Four sectors in a row along x, the second and third sharing a face, and
    // two more sharing one centre.
    std::vector<datagen::MapNodeText> nodes = {
        {"A", 4, 4, 0, 8, 8},  {"B", 12, 4, 0, 8, 8},  {"C", 20, 4, 0, 8, 8},
        {"D", 28, 4, 0, 8, 8}, {"E", 40, 40, 0, 4, 4}, {"F", 40, 40, 0, 2, 2},
    };
    write_small_world(dir, nodes);
    CityMap map;
    map.load(0, "SMALL", nullptr, nullptr);
    ASSERT_EQ(map.sector_count, 6);
    // B spans x 256..512, C 512..768: the shared face belongs to the first in tree order.
    CityMapSector* at_face = map.find_sector_at(D3DVECTOR{512, 128, 0});
    ASSERT_NE(at_face, nullptr);
    EXPECT_TRUE(at_face == map.sector(2) || at_face == map.sector(3));
    i32 n = 0;
    CityMapSector** both = map.query_sectors(Box3{{512, 128, 0}, {512, 128, 0}}, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(at_face, both[0]);
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{100, 100, 0}), map.sector(1));
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{5000, 5000, 0}), nullptr);
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{100, 100, 20000}), nullptr);
    // E and F share a centre: split by index, each a leaf of its own.
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{1220, 1220, 0}), map.sector(5));
    map.query_sectors(Box3{{1280, 1280, 0}, {1280, 1280, 0}}, &n);
    EXPECT_EQ(n, 2);
    EXPECT_NE(map.sector(5)->leaf, map.sector(6)->leaf);
    // Out-of-range sectors are nothing; a removed sector leaves the tree.
    EXPECT_EQ(map.sector(0), nullptr);
    EXPECT_EQ(map.sector(7), nullptr);
    map.remove_sector(1);
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{100, 100, 0}), nullptr);
}

// Sector trees over awkward centres: every sector stays a leaf inside the
// tree's 2n - 1 nodes and is found again at its own centre, however deep the
// tree grows. Centres one float step apart put the middle on the lower one,
// which left a half empty; centres doubling each time make a chain a hundred
// levels deep, deeper than a fixed query stack.
TEST_F(CityMapTest, SectorTreesOverAwkwardCentres) {
    struct Case {
        const char* name;
        std::vector<float> xs;
    };
    std::vector<float> doubling, one_step{1.0f, std::nextafter(1.0f, 2.0f)}, equal(5, 64.0f);
    for (int i = 0; i < 100; ++i) doubling.push_back(std::ldexp(1.0f, i));
    std::vector<float> mixed = equal;
    mixed.insert(mixed.end(), one_step.begin(), one_step.end());
    const Case cases[] = {{"one float step apart", one_step},
                          {"equal", equal},
                          {"equal and one step", mixed},
                          {"100 doubling", doubling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityMap map;
        const i32 n = i32(c.xs.size());
        map.add_sectors(n);
        for (i32 i = 1; i <= n; ++i) {
            const D3DVECTOR at{c.xs[size_t(i - 1)], 0, 0};
            map.sector(i)->box = Box3{at, at};
        }
        for (i32 i = 1; i <= n; ++i) {
            const D3DVECTOR at = map.sector(i)->box.min;
            i32 found = 0;
            CityMapSector** hits = map.query_sectors(Box3{at, at}, &found);
            const i32 same = i32(std::count(c.xs.begin(), c.xs.end(), at.x));
            ASSERT_EQ(found, same) << "sector " << i;
            EXPECT_NE(std::find(hits, hits + found, map.sector(i)), hits + found) << "sector " << i;
            const SectorTreeNode* leaf = map.sector(i)->leaf;
            ASSERT_NE(leaf, nullptr);
            EXPECT_TRUE(leaf >= map.tree && leaf < map.tree + 2 * n - 1) << "sector " << i;
        }
    }
}

// A world file's "nan" or "inf" is a number to the reader; such a sector is
// left out with a message naming the file, and the others load.
TEST_F(CityMapTest, ASectorWithoutAFiniteCentreIsLeftOut) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    std::vector<datagen::MapNodeText> nodes = {{"A", 4, 4, 0, 8, 8},
                                               {"N", nan, 4, 0, 8, 8},
                                               {"I", 4, inf, 0, 8, 8},
                                               {"W", 12, 4, 0, inf, 8},
                                               {"B", 12, 4, 0, 8, 8}};
    write_small_world(dir, nodes);
    CityMap map;
    testing::internal::CaptureStderr();
    map.load(0, "SMALL", nullptr, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(map.sector_count, 2);
    EXPECT_STREQ(map.sector(1)->name, "A");
    EXPECT_STREQ(map.sector(2)->name, "B");
    for (const char* name : {"\"N\"", "\"I\"", "\"W\""}) EXPECT_NE(said.find(name), std::string::npos) << said;
    EXPECT_NE(said.find("SMALL.wor"), std::string::npos) << said;
    EXPECT_EQ(map.find_sector_at(D3DVECTOR{128, 128, 0}), map.sector(1));
}

// The current map of a map array is lit by its own day table and shows its
// sky; leaving it lets the light system go of its scene.
TEST_F(CityMapTest, TheCurrentMapOfAnArrayTakesItsLightsAndSky) {
    CityMapArray array;
    for (i32 i = 1; i <= 2; ++i) {
        ASSERT_EQ(array.add(), i);
        array.get(i)->load(0, "MAINMENU", nullptr, nullptr);
    }
    array.set_current(1);
    Scene* scene = array.get(1)->scene;
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(light_sys.sky_model(), "sky01.smo");
    EXPECT_NE(scene->sky_mesh, nullptr);
    ASSERT_EQ(scene->light_count(), 2) << "the day set's ambient light and sun";
    EXPECT_EQ(light_sys.scene_light(0), scene->get_light(0));
    array.set_current(2);
    EXPECT_EQ(array.get(1)->scene, nullptr);
    EXPECT_EQ(light_sys.scene_light(0), array.get(2)->scene->get_light(0));
    array.deinit();
    EXPECT_EQ(light_sys.scene_light(0), nullptr);
}

TEST_F(CityMapTest, NoSkyForNone) {
    CityMap map;
    Scene scene;
    scene.reset();
    scene.init();
    scene.set_mesh(mem_new<SkyPlane>());
    for (const char* none : {"NONE", "none", ""}) {
        map.set_sky(none, &scene);
        EXPECT_EQ(scene.sky_mesh, nullptr) << none;
    }
    scene.free();
}

// One textured triangle: enough of a model for the sky set-up to dress.
std::string triangle_model() {
    datagen::MeshV50 mesh;
    datagen::MeshV50Material m;
    m.triangles = {0, 1, 2};
    for (float x : {0.0f, 1.0f, 0.0f}) m.vertices.push_back({{x, x, 1}, {0, 0, 1}, {x, 0}});
    mesh.materials.push_back(m);
    return datagen::write_mesh_v50(mesh);
}

TEST_F(CityMapTest, SkyIsABuiltBoxOrTheNamedModelWithItsNightLayer) {
    CityMap map;
    Scene scene;
    scene.reset();
    scene.init();
    struct Restore {
        ~Restore() { sky_model_switch = 0; }
    } restore;

    // The model switch off: the six-face box, one unlit material per face;
    // without a night model there is no second layer.
    map.set_sky("sky01.smo", &scene);
    ASSERT_NE(scene.sky_mesh, nullptr);
    EXPECT_EQ(scene.sky_mesh->material_count, 6);
    EXPECT_EQ(scene.sky_mesh->triangle_count, 12);
    for (i32 m = 0; m < 6; ++m) EXPECT_EQ(scene.sky_mesh->materials[m].shade_mode, 2) << m;
    EXPECT_EQ(scene.sky_layer_mesh, nullptr);

    // The model switch on: the model itself with stage mode 23, and its "a"
    // model as the tinted night layer.
    datagen::write_file(dir.file("sky01.smo"), triangle_model());
    datagen::write_file(dir.file("sky01a.smo"), triangle_model());
    // With the night model there but the switch off, the night layer is a
    // box like the sky, tinted to fade: not an empty mesh that fades nothing.
    map.set_sky("sky01.smo", &scene);
    ASSERT_NE(scene.sky_layer_mesh, nullptr);
    EXPECT_EQ(scene.sky_layer_mesh->material_count, 6);
    EXPECT_EQ(scene.sky_layer_mesh->triangle_count, 12);
    EXPECT_EQ(scene.sky_layer_mesh->materials[0].stage_mode, 0x20022);
    EXPECT_TRUE(scene.sky_layer_mesh->flags_a & Plane::FLAG_A_TINT);
    EXPECT_EQ(scene.sky_layer_mesh->color.a, 128);
    sky_model_switch = 1;
    map.set_sky("sky01.smo", &scene);
    ASSERT_NE(scene.sky_mesh, nullptr);
    ASSERT_EQ(scene.sky_mesh->material_count, 1);
    EXPECT_EQ(scene.sky_mesh->materials[0].stage_mode, 23);
    EXPECT_EQ(scene.sky_mesh->materials[0].shade_mode, 2);
    EXPECT_TRUE(scene.sky_mesh->flags_a & 0x08);
    const Plane* layer = scene.sky_layer_mesh;
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->material_count, 1);
    EXPECT_EQ(layer->materials[0].stage_mode, 0x20022);
    EXPECT_EQ(layer->materials[0].shade_mode, 9);
    EXPECT_TRUE(layer->flags_a & Plane::FLAG_A_TINT);
    EXPECT_EQ(layer->color.a, 128);

    // A name without ".smo" has no night layer; a missing model no sky.
    datagen::write_file(dir.file("plain.x"), triangle_model());
    map.set_sky("plain.x", &scene);
    EXPECT_NE(scene.sky_mesh, nullptr);
    EXPECT_EQ(scene.sky_layer_mesh, nullptr);
    map.set_sky("missing.smo", &scene);
    EXPECT_EQ(scene.sky_mesh, nullptr);
    scene.free();
}

// What a city's roads made: counts, and the graph as positions and links.
struct RoadsSeen {
    i32 pieces = 0, nodes = 0, links = 0, junctions = 0, lights = 0, lamps = 0, road_occupiers = 0;
    std::vector<float> node_xy;
    std::vector<i32> link_ends;
    std::vector<i32> set_lights;

    static RoadsSeen of(const City& c) {
        RoadsSeen r;
        const PathNodes& g = *c.road_network->graph;
        r.pieces = c.get_road_count();
        r.nodes = g.node_count();
        r.links = g.link_count();
        r.junctions = c.junctions.count;
        r.lights = c.list_count(City::TRAFFIC_LIGHTS);
        r.lamps = c.list_count(City::STREET_LIGHTS);
        r.road_occupiers = road_occupier_array.count();
        for (i32 n = 1; n <= r.nodes; ++n) {
            r.node_xy.push_back(g.get_node(n)->position.x);
            r.node_xy.push_back(g.get_node(n)->position.y);
        }
        for (i32 n = 1; n <= r.links; ++n) {
            const PathLink* l = g.get_link(n);
            r.link_ends.insert(r.link_ends.end(), {l->node_a->id, l->node_b->id, l->light_group, l->pass_state});
        }
        RoadIntersectList list(const_cast<DynArrayB&>(c.junctions));
        for (i32 j = 1; j <= list.count(); ++j)
            for (i32 k = 0; k < list.get(j)->set_count; ++k)
                r.set_lights.push_back(list.get(j)->sets[k].light_count * 100 + list.get(j)->sets[k].set_number);
        return r;
    }
};

TEST_F(CityMapTest, SampleCitiesBuildTheirRoadsAndCacheThem) {
    datagen::sample_road_lanes(sample_source_dir(), dir.path());
    road_res_2.init();
    map_item_res.deinit();
    map_item_res.init();
    struct Case {
        const char* city;
        const char* cache;
        const char* reference;
        i32 pieces, nodes, links, lamps;
        i32 road_occupiers;  // the title's roads take none
    } cases[] = {
        // A ring of 5 x 17 cells whose far end lies past the title camera's
        // view: 516 lane points meeting at 60 edges.
        {"MainMenu1", "MAP/MAINMENU/S1.ctr", "MAP/MAINMENU/MAINMENU_S1.res", 57, 276, 448, 14, 0},
        // A ring of 5 x 5 cells: 228 lane points meeting at 24 edges.
        {"Munich", "MAP/MUNICH/S1.ctr", "MAP/MUNICH/MUNICH_S1.res", 21, 132, 232, 8, 21},
    };
    auto add = [](const char* name) {
        City* c = city_array.get_city(city_array.add_city_by_name(name, CityArray::Missing::fatal));
        plat::finish_replacements();  // the road cache, looked at below
        EXPECT_NE(c, nullptr);
        return c ? RoadsSeen::of(*c) : RoadsSeen{};
    };
    auto drop_all = [] {
        city_array.deinit();
        traffic_light_array.clear();
        street_light_array.clear();
        road_occupier_array.deinit();
        decor_array.clear();
        map_item_array.clear();
    };
    namespace fs = std::filesystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city);
        // Built from the map: the pieces round one four-way junction with 8
        // lights; a node where lane points of touching pieces meet.
        const RoadsSeen built = add(c.city);
        EXPECT_EQ(built.pieces, c.pieces);
        EXPECT_EQ(built.nodes, c.nodes);
        EXPECT_EQ(built.links, c.links);
        EXPECT_EQ(built.junctions, 1);
        EXPECT_EQ(built.lights, 8);
        EXPECT_EQ(built.lamps, c.lamps);
        EXPECT_EQ(built.road_occupiers, c.road_occupiers);
        EXPECT_EQ(built.set_lights, (std::vector<i32>{401, 402}));
        ASSERT_TRUE(fs::exists(dir.file(c.cache)));
        EXPECT_FALSE(fs::exists(dir.file(std::string(c.cache) + ".TMP")));
        const auto written = fs::last_write_time(dir.file(c.cache));
        drop_all();

        // Read from the cache: the same graph, light sets and occupiers, the
        // cache left as it was.
        const RoadsSeen read = add(c.city);
        EXPECT_EQ(read.node_xy, built.node_xy);
        EXPECT_EQ(read.link_ends, built.link_ends);
        EXPECT_EQ(read.set_lights, built.set_lights);
        EXPECT_EQ(read.lights, 8);
        EXPECT_EQ(read.road_occupiers, c.road_occupiers);
        EXPECT_EQ(fs::last_write_time(dir.file(c.cache)), written);
        drop_all();

        // A cache older than the map is built again and rewritten.
        fs::last_write_time(dir.file(c.cache), fs::last_write_time(dir.file(c.reference)) - std::chrono::hours(1));
        const RoadsSeen rebuilt = add(c.city);
        EXPECT_EQ(rebuilt.link_ends, built.link_ends);
        EXPECT_GT(fs::last_write_time(dir.file(c.cache)), fs::last_write_time(dir.file(c.reference)));
        drop_all();

        // A damaged cache is built again from the map too.
        dir.write(c.cache, "damaged");
        fs::last_write_time(dir.file(c.cache), fs::last_write_time(dir.file(c.reference)) + std::chrono::hours(1));
        EXPECT_EQ(add(c.city).link_ends, built.link_ends);
        drop_all();
    }
    road_res_2.deinit();
}

TEST_F(CityMapTest, TitleJunctionRunsThroughItsSetsInOrder) {
    datagen::sample_road_lanes(sample_source_dir(), dir.path());
    road_res_2.init();
    map_item_res.deinit();
    map_item_res.init();
    City* c = city(add_title_city());
    ASSERT_NE(c, nullptr);
    RoadIntersectList junctions(c->junctions);
    ASSERT_EQ(junctions.count(), 1);
    const RoadIntersect* j = junctions.get(1);
    ASSERT_EQ(j->set_count, 2);
    // The city's lists name its 8 traffic lights and 8 lamps, 1-based.
    EXPECT_EQ(c->get_traffic_light(8), traffic_light_array.get(c->list_id(City::TRAFFIC_LIGHTS, 8)));
    EXPECT_NE(c->get_traffic_light(8), nullptr);
    EXPECT_EQ(c->get_traffic_light(9), nullptr);
    EXPECT_NE(c->get_street_light(14), nullptr);
    EXPECT_EQ(c->get_street_light(0), nullptr);
    // A fixed tick of game time, as a headless run steps it: every opening
    // takes the next set, and its lights turn green while the other set's
    // are red.
    constexpr u32 kTick = 40, kRun = 45000;
    std::vector<i32> opened;
    const u32 kept = sys.game_time_ms;
    for (u32 now = 0; now <= kRun; now += kTick) {
        sys.game_time_ms = now;
        const u8 before = j->phase_state;
        CityView::step_roads();
        if (before == RoadIntersect::PHASE_OPEN || j->phase_state != RoadIntersect::PHASE_OPEN) continue;
        const RoadLightSet& open = j->sets[j->phase];
        opened.push_back(open.set_number);
        for (i32 k = 0; k < j->set_count; ++k)
            for (i32 l = 0; l < j->sets[k].light_count; ++l)
                EXPECT_EQ(traffic_light_array.get(j->sets[k].light_ids[l])->state,
                          k == j->phase ? RoadIntersect::LIGHT_GREEN : RoadIntersect::LIGHT_RED);
    }
    sys.game_time_ms = kept;
    // 10 s a cycle: set 2 opens at 10 s, set 1 at 20 s, and so on.
    EXPECT_EQ(opened, (std::vector<i32>{2, 1, 2, 1}));
    city_array.deinit();
    traffic_light_array.clear();
    street_light_array.clear();
    road_occupier_array.deinit();
    road_res_2.deinit();
}

}  // namespace
