// The car models table: records read from CAR with their running weights,
// one more copy of the list per "CAR_GROUPED<n>" texture from 2 up, exact
// name lookup, an empty table, and the definitions: a record sharing its
// base's mesh with texture A swapped (the base's texture matched ignoring
// case), and bases that lead back to the record being loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/game_set.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "tests/engine/device/texture_fixture.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/texture_writer.h"

namespace {

// Fills the columns in table order: model, base, texture A, one left blank, weight, and then the
// numbers 0 to 26 for the points. As each number is also its position, a point read from the wrong
// column shows at once.
datagen::DbfRow car_row(const char* model, const char* base, const char* texture_a, const char* weight) {
    datagen::DbfRow row = {model, base, texture_a, "", weight};
    for (i32 i = 0; i < 27; ++i) row.push_back(std::to_string(i));
    return row;
}

// A triangle wearing one texture.
std::string textured_triangle(const char* texture) {
    datagen::MeshV500 m;
    datagen::MeshStripMaterial material;
    // An index into the mesh's texture list, whose only entry is added at the end.
    material.texture = 0;
    material.part.strip = {0, 1, 2};
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, 3.0f}}) {
        datagen::MeshVertex v;
        v.position = {x, y, 0};
        v.normal = {0, 0, 1};
        material.part.vertices.push_back(v);
    }
    m.materials.push_back(material);
    m.textures.push_back({texture, ""});
    return datagen::write_mesh_v500(m);
}

class CarResTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        game_config.texture_quality = 1;
    }
    // The order matters: the car definitions point to textures, so they go while the texture
    // manager still exists, and the device underneath goes last. GroupTexturesCopyTheTable also
    // calls this between its cases.
    void TearDown() override {
        car_res.deinit();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        game_set.deinit();
        DeviceTest::TearDown();
    }
    // Writes the group textures and the CAR table before anything is loaded, since car_res.init
    // settles the number of copies from them. The set and both texture services have to be ready
    // by then.
    void open(const std::vector<datagen::DbfRow>& rows, std::vector<int> groups) {
        for (int n : groups)
            tmp.write("TEXTURE/CAR_GROUPED" + std::to_string(n) + ".TGA",
                      datagen::tga_file(datagen::solid_image(4, 4, 0xFF808080u), 24, false));
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"CAR", datagen::parse_dbf_columns(datagen::kCarColumns), rows}});
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        texture_directory.init();
        texture_manager.init();
        car_res.init();
    }
    // Asks for the definition, which loads it if needed, and gives the name of the first texture
    // of the first material. Any missing part on the way gives "", so a failed load shows as a
    // wrong name and not as a crash.
    const char* stage_texture(CarModel* model) {
        ActorDef* def = model->get_def();
        const Plane* mesh = def && def->model ? def->model->mesh : nullptr;
        const TextureBase* t = mesh && mesh->material_count > 0 ? mesh->materials[0].textures[0] : nullptr;
        return t ? t->name : "";
    }
};

TEST_F(CarResTest, GroupTexturesCopyTheTable) {
    struct Case {
        // The groups are counted from 2 up to the first gap. {3} alone therefore adds no copy and
        // leaves 5, and {2, 3, 5} stops after 3, giving 5 x 3 = 15.
        std::vector<int> groups;
        i32 count;
    } cases[] = {{{}, 5}, {{2}, 10}, {{2, 3}, 15}, {{3}, 5}, {{2, 3, 5}, 15}};
    const std::vector<datagen::DbfRow> rows = {car_row("A", "", "", "1"), car_row("B", "", "", "1"),
                                               car_row("C", "", "", "1"), car_row("D", "", "", "1"),
                                               car_row("E", "", "", "1")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        open(rows, c.groups);
        ASSERT_EQ(car_res.count, c.count);
        EXPECT_EQ(car_res.base_count, 5);
        for (i32 n = 1; n <= car_res.count; ++n) {
            // Copies are numbered on through the whole list and do not keep the index of their
            // original.
            EXPECT_EQ(car_res.get(n)->index, n);
            // Leads a copy back to its original: for n = 7, 6 % 5 + 1 = 2, which is B.
            EXPECT_STREQ(car_res.get(n)->model_name, car_res.get((n - 1) % 5 + 1)->model_name);
        }
        // Each case needs a fresh start. The textures are deleted too, or the groups of one case
        // would count in the next, and SetUp runs again so that the final TearDown has something
        // to release.
        TearDown();
        std::filesystem::remove_all(tmp.file("TEXTURE"));
        SetUp();
    }
}

TEST_F(CarResTest, RecordsAndWeights) {
    open({car_row("SEDAN", "", "CarRed", "10"), car_row("VAN", "SEDAN", "", "20"), car_row("BUS", "", "", "30")}, {2});
    ASSERT_EQ(car_res.count, 6);
    // Step 60 / 3 + 1 = 21 from the last sum.
    const i32 sums[] = {10, 30, 60, 81, 102, 123};
    // The first three add their own weights: 10, 10 + 20, 30 + 30. The copies all add the same 21
    // and not the weight of their original. The sums keep rising.
    for (i32 n = 1; n <= 6; ++n) EXPECT_EQ(car_res.get(n)->weight_sum, sums[n - 1]) << n;
    const CarModel* van = car_res.get(2);
    EXPECT_STREQ(van->base_name, "SEDAN");
    EXPECT_EQ(van->points[0][0], 0);
    EXPECT_EQ(van->points[1][0], 1);
    // The first index runs fastest: [1][0] holds number 1, and [2][8] holds 2 + 3 x 8 = 26.
    EXPECT_EQ(van->points[2][8], 26);
    EXPECT_STREQ(car_res.get(1)->texture_a, "CarRed");
    // Names are looked up exactly.
    EXPECT_EQ(car_res.find("VAN"), van);
    EXPECT_EQ(car_res.find("van"), nullptr);
    // Cars are numbered from 1 to the count, here 6. Numbers outside that give null and do not end
    // the process, as a room number would.
    EXPECT_EQ(car_res.get(0), nullptr);
    EXPECT_EQ(car_res.get(7), nullptr);
}

TEST_F(CarResTest, AnEmptyTableMakesNoCopiesAndNoCar) {
    open({}, {2, 3});
    // Both group textures are there, but without records there is nothing to copy.
    EXPECT_EQ(car_res.count, 0);
    EXPECT_EQ(car_array.spawn(nullptr), 0);
}

TEST_F(CarResTest, ASharedMeshWearsItsOwnTexture) {
    for (const char* name : {"CarRed", "CarBlue"})
        tmp.write(std::string("TEXTURE/") + name + ".TGA",
                  datagen::tga_file(datagen::solid_image(4, 4, 0xFF2040C0u), 24, false));
    // Only SEDAN has a mesh file; the other two can get theirs only through their base.
    tmp.write("ITEM/OBJECT/CAR/SEDAN.SMO", textured_triangle("CarRed"));
    // The base's texture A differs from the mesh's texture only in case.
    open({car_row("SEDAN", "", "CARRED", "1"), car_row("SEDANB", "SEDAN", "CarBlue", "1"),
          car_row("SEDANX", "SEDAN", "NoSuchPaint", "1")},
         {});
    // The derived car is asked for before its base, so its texture swap must not reach the mesh
    // that SEDAN shows on the next line.
    EXPECT_STREQ(stage_texture(car_res.get(2)), "CarBlue");
    EXPECT_STREQ(stage_texture(car_res.get(1)), "CarRed");  // the base keeps its own
    // A second call gives the same definition and does not build another.
    EXPECT_EQ(car_res.get(2)->get_def(), car_res.get(2)->get_def());
    // A texture that cannot be loaded leaves the stage as it was.
    EXPECT_STREQ(stage_texture(car_res.get(3)), "CarRed");
}

TEST_F(CarResTest, BasesLeadingBackLoadAlone) {
    tmp.write("ITEM/OBJECT/CAR/LOOPA.SMO", textured_triangle("CarRed"));
    tmp.write("ITEM/OBJECT/CAR/LOOPB.SMO", textured_triangle("CarRed"));
    tmp.write("TEXTURE/CarRed.TGA", datagen::tga_file(datagen::solid_image(4, 4, 0xFFC02020u), 24, false));
    // LOOPA and LOOPB name each other as base and SELF names itself. Following the bases without a
    // stop would never end.
    open({car_row("LOOPA", "LOOPB", "", "1"), car_row("LOOPB", "LOOPA", "", "1"), car_row("SELF", "SELF", "", "1")},
         {});
    // Written after the table was loaded: the mesh is read only when the definition is first asked
    // for.
    tmp.write("ITEM/OBJECT/CAR/SELF.SMO", textured_triangle("CarRed"));
    for (i32 n = 1; n <= 3; ++n) {
        ActorDef* def = car_res.get(n)->get_def();
        ASSERT_NE(def, nullptr);
        // Each car falls back on the mesh of its own name and still counts as loaded.
        EXPECT_EQ(def->loaded, 1) << n;
    }
}

}  // namespace
