// Merging marked decors of the city shown: one decor does nothing; two make
// the first free automatic name, then the next, and a decor of the new
// model at their box's lowest corner; a model that cannot be written keeps
// both decors; the file reads back as a model with their triangles.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "game/city/decor.h"
#include "game/editor/city_edit.h"
#include "game/editor/decor_merge.h"
#include "tests/game/editor/editor_view_fixture.h"
#include "tests/game/editor/scripted_host.h"
#include "tests/support/static_model.h"

namespace {

class DecorMergeTest : public EditorCityViewTest {
protected:
    void SetUp() override {
        EditorCityViewTest::SetUp();
        write_one_triangle_model(dir, "MODEL/EXTERIOR/DECOR/ROCK.SMO");
        ASSERT_NE(decor_info_array.find_or_load("ROCK", DecorInfo::kDefaultFolder, 1), nullptr);
    }
    void TearDown() override {
        decor_array.clear();
        decor_info_array.deinit();
        EditorCityViewTest::TearDown();
    }
    // A marked decor of the rock at (x, y, z) with its actor. The type goes
    // with its last decor, so it is looked up again each time.
    Decor* add_rock(float x, float y, float z) {
        rock = decor_info_array.find("ROCK", DecorInfo::kDefaultFolder);
        if (!rock) rock = decor_info_array.find_or_load("ROCK", DecorInfo::kDefaultFolder, 1);
        Decor* d = decor_array.get(decor_array.add(i16(city_id), 0, rock));
        d->set_position(x, y, z);
        d->marker = 1;
        city_view.apply_decor_appearance(d);
        EXPECT_NE(CityView::world_actor(d->actor_index), nullptr);
        return d;
    }
    i32 city_decors() { return city(city_id)->list_count(City::DECORS); }

    DecorInfo* rock = nullptr;
    EditMenuItem item;
};

TEST_F(DecorMergeTest, TwoMarkedDecorsBecomeOneModelNamedInTurn) {
    ScriptedHost host;
    add_rock(1000, 1000, 10);
    city_edit_merge_decors(&item);
    EXPECT_EQ(city_decors(), 1) << "one decor merges nothing";
    EXPECT_FALSE(misc.file_exists("MODEL\\EXTERIOR\\DECOR\\0000000s.SMO"));

    add_rock(1100, 900, 20);
    city_edit_merge_decors(&item);
    EXPECT_STREQ(host.status_text, "File MODEL\\EXTERIOR\\DECOR\\0000000s.SMO saved");
    ASSERT_EQ(city_decors(), 1);
    const Decor* merged = decor_array.get(city(city_id)->list_id(City::DECORS, 1));
    ASSERT_NE(merged->info, nullptr);
    EXPECT_STREQ(merged->info->name, "0000000S");
    EXPECT_EQ(merged->marker, 1);
    // The rock's triangle runs from (0,0) to (4,0) and (0,3): the box of
    // both starts at the second rock's x and the first one's y.
    EXPECT_FLOAT_EQ(merged->x, 1000.0f);
    EXPECT_FLOAT_EQ(merged->y, 900.0f);
    EXPECT_FLOAT_EQ(merged->z, 10.0f);

    // The file is a model of both triangles, in the model's own space.
    Plane mesh(1, 0);
    const std::string bytes = TempDir::read(dir.file("MODEL/EXTERIOR/DECOR/0000000s.SMO"));
    FileMem file;
    file.open_mem(bytes.data(), i32(bytes.size()), true, false);
    ASSERT_EQ(mesh.read(file, 0), 1);
    EXPECT_EQ(mesh.triangle_count, 2);
    EXPECT_EQ(mesh.material_count, 1) << "equal materials join";
    EXPECT_EQ(mesh.vertex_count, 6);

    add_rock(0, 0, 0);
    city_edit_merge_decors(&item);
    EXPECT_STREQ(host.status_text, "File MODEL\\EXTERIOR\\DECOR\\0000001s.SMO saved");
}

TEST_F(DecorMergeTest, AModelThatCannotBeWrittenKeepsTheDecors) {
    ScriptedHost host;
    add_rock(1000, 1000, 10);
    add_rock(1100, 900, 20);
    // A folder where the temporary file would go.
    dir.write("MODEL/EXTERIOR/DECOR/0000000s.SMO.TMP/x", "");
    testing::internal::CaptureStderr();
    city_edit_merge_decors(&item);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error writing file: \"MODEL\\EXTERIOR\\DECOR\\0000000s.SMO\""), std::string::npos) << said;
    EXPECT_EQ(city_decors(), 2);
    for (i32 n = 1; n <= 2; ++n)
        EXPECT_STREQ(decor_array.get(city(city_id)->list_id(City::DECORS, n))->info->name, "ROCK");
}

}  // namespace
