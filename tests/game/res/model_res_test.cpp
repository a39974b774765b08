/*
 * Checks how model_res builds its class, texture, body, head and unique-model records from small
 * database tables, an extra body table and custom appearances. A test writes its model files,
 * calls open() to write the tables and load the animations, and then runs model_res.init(), which
 * resolves names to record numbers starting at 1. Lookups that find nothing give 0, while unknown
 * actions give -1. Meshes are loaded later, when a record is asked for its actor definition.
 */
#include "game/res/model_res.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/config.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "game/res/animation_res.h"
#include "game/res/head_body_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/head_body_writer.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

using datagen::DbfRow;

class ModelResTest : public SetFixture {
protected:
    // The content is no real mesh. That is enough for tests that stop at init(), which needs the
    // file to exist; a test calling get_actor_def() must write a mesh from static_model() instead.
    void model_file(const std::string& name) { dir.write("MODEL/INTERIOR/UNIT/" + name, "model"); }

    // Rows passed in fill the body, head and unique tables, while classes and textures are fixed:
    // WaiterMale is 1, WaiterFemale 2 and Chef 3. The caller runs model_res.init() itself, so it
    // can prepare more files or expect a failure.
    void open(std::vector<DbfRow> bodies, std::vector<DbfRow> heads = {}, std::vector<DbfRow> uniques = {}) {
        // The animation row needs a cell for each of the ANIM_FILE_COUNT file columns, so the
        // unused ones are padded with empty strings.
        std::vector<std::string> files(ANIM_FILE_COUNT);
        files[0] = "waiter_extra";
        DbfRow anim = {"UNIT", "WAITER_BASE", "", "", ""};
        anim.insert(anim.end(), files.begin(), files.end());
        open_set({{"ANIMATE", datagen::kAnimateColumns, {anim}},
                  {"M_CLASS",
                   datagen::kModelClassColumns,
                   {{"WaiterMale", "M", "a", "b", "waiter_extra", "nothing"},
                    {"WaiterFemale", "F", "", "", "", ""},
                    {"Chef", "M", "", "", "WAITER_BASE", "WAITER_BASE"}}},
                  {"M_TEX",
                   datagen::kModelTexColumns,
                   {{"Skin1", "skin", "tex_skin1", "ab"},
                    {"Shirt", "U_BODY", "Shirt_Red", "r1"},
                    {"Odd", "HAT", "hat", ""}}},
                  {"M_UNIQ", datagen::kModelUniqueColumns, uniques},
                  {"M_BODY", datagen::kModelBodyColumns, bodies},
                  {"M_HEAD", datagen::kModelHeadColumns, heads}});
        // Must come before model_res.init(), which looks up the animation names of the classes in
        // this resource.
        animation_res.init();
    }
    void TearDown() override {
        model_res.deinit();
        model_head_body_res.deinit();
        animation_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(ModelResTest, ClassesTexturesAndTheirLookups) {
    open({});
    model_res.init();
    ASSERT_EQ(model_res.class_count, 3);
    const ModelClass* waiter = model_res.model_class(1);
    EXPECT_EQ(waiter->gender, 'M');
    EXPECT_EQ(waiter->letters[0], 'a');
    EXPECT_EQ(waiter->anim_record, 1);  // by a further file's name
    // "nothing" matches no animation, which leaves 0 and does not stop the load.
    EXPECT_EQ(waiter->custom_anim_record, 0);
    EXPECT_EQ(model_res.model_class(3)->anim_record, 1);
    EXPECT_EQ(model_res.find_class("chef"), 3);
    EXPECT_EQ(model_res.find_class("Cook"), 0);

    ASSERT_EQ(model_res.texture_count, 3);
    EXPECT_EQ(model_res.texture(1)->part, TEX_PART_SKIN);
    EXPECT_STREQ(model_res.texture(1)->texture_file, "TEX_SKIN1");
    EXPECT_STREQ(model_res.texture(1)->code, "AB");
    EXPECT_EQ(model_res.texture(2)->part, TEX_PART_U_BODY);
    // "HAT" is not a known part, yet the row is kept with TEX_PART_NONE, so the count stays 3.
    EXPECT_EQ(model_res.texture(3)->part, TEX_PART_NONE);
    // The search goes by the texture file column and ignores case. The row's own name, "Shirt", is
    // therefore not found.
    EXPECT_EQ(model_res.find_texture("shirt_red"), 2);
    EXPECT_EQ(model_res.find_texture("Shirt"), 0);

    for (auto [text, level] : {std::pair{"low", 1}, {"Medium", 2}, {"HIGH", 3}, {"", 0}, {"ULTRA", 0}})
        EXPECT_EQ(ModelRes::texture_level(text), level) << text;
}

// A static model of `triangles` triangles, so that each file tells itself apart.
std::string static_model(int triangles) {
    datagen::MeshV500 mesh;
    datagen::MeshStripMaterial material;
    material.texture = -1;
    for (int i = 0; i < triangles + 2; ++i) {
        datagen::MeshVertex v;
        v.position = {float(i), float(i % 2), 0};
        material.part.vertices.push_back(v);
        material.part.strip.push_back(std::uint16_t(i));
    }
    mesh.materials = {material};
    return datagen::write_mesh_v500(mesh);
}

TEST_F(ModelResTest, HeadsPickTheirDetailVariantFromPlainFiles) {
    // Head1 has only a "#2" variant, Head2 none; a pack cannot offer one.
    dir.write("MODEL/INTERIOR/UNIT/Head1.SMO", static_model(1));
    dir.write("MODEL/INTERIOR/UNIT/Head1#2.SMO", static_model(2));
    dir.write("MODEL/INTERIOR/UNIT/Head2.SMO", static_model(3));
    // The detail setting is global, so it is put back after the loop for the sake of later tests.
    const i32 saved = game_config.model_detail;
    struct Case {
        i32 detail;
        i32 head;
        i32 triangles;
    } cases[] = {{2, 1, 2}, {1, 1, 2}, {0, 1, 1}, {2, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << " head " << c.head);
        game_config.model_detail = c.detail;
        open({}, {{"WaiterFemale", "WAITER", "Head1", "", "", ""}, {"WaiterFemale", "WAITER", "Head2", "", "", ""}});
        model_res.init();
        ActorDef* def = model_res.head(c.head)->get_actor_def();
        ASSERT_NE(def, nullptr);
        ASSERT_NE(def->model, nullptr);
        EXPECT_EQ(def->model->mesh->triangle_count, c.triangles);
        EXPECT_EQ(model_res.head(c.head)->get_actor_def(), def);
        // One release is enough after two get_actor_def() calls, since the second call returned
        // the definition already held and did not count another user.
        model_res.head(c.head)->release_actor_def();
        EXPECT_EQ(model_res.head(c.head)->use.definition, nullptr);
        // The next round calls open() again, which reloads the animations, so both resources are
        // released here first.
        model_res.deinit();
        animation_res.deinit();
    }
    game_config.model_detail = saved;
}

TEST_F(ModelResTest, ExtraTableBodiesFollowTheSetsOwn) {
    std::vector<DbfRow> bodies;
    // Odd numbers go to class 1 and even ones to class 2, which the class filter below relies on.
    for (int i = 1; i <= 40; ++i) {
        const std::string name = "Body" + std::to_string(i);
        model_file(name + ".AM1");
        bodies.push_back({i % 2 ? "WaiterMale" : "WaiterFemale", "WAITER", name, "high", "", "", "", ""});
    }
    for (const char* name : {"Extra1", "Extra2", "Body1"}) model_file(std::string(name) + ".AM1");
    // The extra table adds three rows to the 40 of the set, which makes 43. Its Body1 repeats a
    // name from the set under another class.
    datagen::write_dbf(dir.file("TEXTURE/M_BODYx.DBF"), datagen::parse_dbf_columns(datagen::kModelBodyColumns),
                       {{"Chef", "CHEF", "Extra1", "LOW", "Y", "t1", "t2", "t3"},
                        {"Chef", "CHEF", "Extra2", "", "n", "t1", "", ""},
                        {"Chef", "CHEF", "Body1", "", "", "", "", ""}});
    model_file("Head1.SMO");
    open(bodies, {{"WaiterMale", "WAITER", "Head1", "Medium", "Y", "face"}});
    model_res.init();

    ASSERT_EQ(model_res.body_count, 43);
    EXPECT_EQ(model_res.body(40)->source, MODEL_FROM_SET);
    EXPECT_EQ(model_res.body(1)->texture_level, 3);
    EXPECT_STREQ(model_res.body(1)->folder, "MODEL\\INTERIOR\\UNIT\\");
    for (int n = 41; n <= 43; ++n) {
        EXPECT_EQ(model_res.body(n)->source, MODEL_FROM_EXTRA) << n;
        // Numbering carries on from the set's bodies instead of starting again at 1.
        EXPECT_EQ(model_res.body(n)->number, n);
    }
    const ModelBody* extra = model_res.body(41);
    EXPECT_EQ(extra->extra_textures, 1);
    EXPECT_STREQ(extra->texture_names[2], "t3");
    EXPECT_EQ(model_res.body(42)->extra_textures, 0);
    EXPECT_STREQ(model_res.body(42)->texture_names[0], "");  // read only behind the flag

    // Class 0 matches any class, so the first Body1 is returned, the one from the set. With class
    // 3 the search skips it and reaches the extra row.
    EXPECT_EQ(model_res.find_body("body1", 0), 1);
    EXPECT_EQ(model_res.find_body("Body1", 3), 43);  // only the one of class 3
    // Body2 exists but belongs to class 2, and a name with the wrong class counts as not found.
    EXPECT_EQ(model_res.find_body("Body2", 1), 0);

    ASSERT_EQ(model_res.head_count, 1);
    EXPECT_EQ(model_res.head(1)->texture_level, 2);
    EXPECT_STREQ(model_res.head(1)->texture_names[0], "face");
}

TEST_F(ModelResTest, MissingModelFileIsFatal) {
    open({{"Chef", "CHEF", "Ghost", "", "", "", "", ""}});
    // Runs in a child process, because init() ends the program with code 254 when a listed body
    // has no model file.
    EXPECT_EXIT(model_res.init(), testing::ExitedWithCode(254), "Cannot find Item : Ghost");
}

TEST_F(ModelResTest, UniqueModels) {
    model_file("Host.AM1");
    model_file("Boss.AM1");
    // Class and action names ignore case: "chef" finds class 3 and "WALK1" the same action as
    // "walk1". The time column is in seconds, so 12 is stored as 12000 ms.
    open({}, {},
         {{"Chef", "CHEF", "Host", "A", "y", "walk1", "", "12", "SitIdle"},
          {"chef", "", "Boss", "P", "", "nonsense", "WALK1", "", ""}});
    model_res.init();
    ASSERT_EQ(model_res.unique_count, 2);
    const ModelUnique* host = model_res.unique(1);
    EXPECT_EQ(host->model_class, 3);
    EXPECT_EQ(host->heavy, 1);
    EXPECT_EQ(host->first_action, 11);  // the first row named "walk1"
    EXPECT_EQ(host->idle_action, 11);
    EXPECT_EQ(host->third_action, 30);
    EXPECT_EQ(host->time_ms, 12000);
    const ModelUnique* boss = model_res.unique(2);
    // An action name that matches nothing becomes -1 and the row still loads.
    EXPECT_EQ(boss->first_action, -1);
    EXPECT_EQ(boss->second_action, 11);
    EXPECT_EQ(boss->idle_action, 306);  // "Boss" is story character 12, with its own idle row
    EXPECT_EQ(model_res.find_unique("BOSS", 0), 2);

    struct Case {
        char letter;
        i32 character;
        i16 first, expected;
    };
    // A first action, where given, replaces the default idle of P with character 2: 254 becomes
    // 40. Characters 1 and 10 keep their own idle, 9 and 297, despite the 40. Unknown letters give
    // -1 even with a first action, and the lower-case p is one of them.
    const Case cases[] = {
        {'P', 2, -1, 254}, {'P', 2, 40, 40}, {'P', 1, 40, 9},  {'P', 10, 40, 297}, {'B', 0, -1, 7},
        {'F', 0, -1, 8},   {'x', 3, 40, -1}, {'p', 0, -1, -1}, {'A', 13, -1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelRes::unique_idle_action(c.letter, c.character, c.first), c.expected)
            << c.letter << c.character << " " << c.first;
}

TEST_F(ModelResTest, CustomAppearancesShareRecords) {
    // The first two appearances differ in body name by case alone and share one body record, but
    // have different heads. That gives one body and two heads.
    dir.write("USERDATA/HEADBODY/HEADBODY.RES",
              datagen::head_body_image({{"MyBody", "MyHead", "WAITER", 'F', "Ann", 1, 1},
                                        {"mybody", "OtherHead", "WAITER", 'F', "Bea", 1, 1},
                                        {"MyBody", "MyHead", "WAITER", 'F', "Cid", 1, 1}}));
    model_head_body_res.init();
    // Job numbers come from the job table; set them as it would.
    model_head_body_res.get(1)->job = 1;
    model_head_body_res.get(2)->job = 1;
    model_head_body_res.get(3)->job = 14;
    open({});
    // Has to follow the job numbers set above, because init() uses them and writes the resulting
    // body and head numbers back into the appearances.
    model_res.init();
    ASSERT_EQ(model_res.body_count, 1);
    ASSERT_EQ(model_res.head_count, 2);
    const ModelBody* body = model_res.body(1);
    EXPECT_EQ(body->source, MODEL_FROM_CUSTOM);
    // Class 7 lies beyond the three rows of the class table, so this number is not a row found
    // there by name.
    EXPECT_EQ(body->model_class, 7);
    EXPECT_EQ(body->texture_level, 1);
    EXPECT_STREQ(body->folder, "USERDATA\\HEADBODY\\");
    EXPECT_EQ(model_head_body_res.get(1)->body_model, 1);
    EXPECT_EQ(model_head_body_res.get(2)->body_model, 1);
    EXPECT_EQ(model_head_body_res.get(2)->head_model, 2);
    // With job 14 the third appearance gets neither model, although its names equal those of the
    // first. Having the same names is not enough to share a record.
    EXPECT_EQ(model_head_body_res.get(3)->body_model, 0);
    EXPECT_EQ(model_head_body_res.get(3)->head_model, 0);
}

}  // namespace
