/*
 * Checks the table of animation sets, animation_res, and the choice of an animation name for an
 * action code. The fixture opens a table of four records, init() turns them into numbered
 * AnimationInfo records, and lookups then load animation files into the AnimDef a record holds.
 * find() searches loaded sets only when its last argument is 0 and may load when it is 1;
 * operator() takes a record number and loads what is missing. The action name tests need neither
 * the table nor the files.
 */
#include "game/res/animation_res.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/world_object.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "game/interior/item.h"
#include "game/res/head_body_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/head_body_writer.h"
#include "tools/datagen/model_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Builds one row of the ANIMATE table. The file list is padded with empty strings to
// ANIM_FILE_COUNT so that the rows have equal width; the record counts only the filled names,
// which is why MAN_BASE has a name_count of 2.
datagen::DbfRow anim(const char* kind, const char* name, const char* custom, const char* keep,
                     std::vector<std::string> files) {
    datagen::DbfRow row = {kind, name, custom, keep, ""};
    files.resize(ANIM_FILE_COUNT);
    row.insert(row.end(), files.begin(), files.end());
    return row;
}

class AnimationResTest : public SetFixture {
protected:
    // The second row is marked custom, so it is dropped while the user's file is absent and the
    // rows after it move up one place. Kind words are accepted in either case, and PROP ends up as
    // ANIM_SET_OTHER.
    void load() {
        open_set({{"ANIMATE",
                   datagen::kAnimateColumns,
                   {anim("UNIT", "MAN_BASE", "", "Y", {"walk_a", "Sit_B"}),
                    anim("general", "CUSTOM_ONLY", "y", "", {"custom_a"}),
                    anim("Item", "STOVE12345678901234X", "", "n", {"ABCDEFGHIJKLMNOPQRST", "", ""}),
                    anim("PROP", "PLAIN", "", "", {})}}});
        animation_res.init();
    }
    void TearDown() override {
        animation_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(AnimationResTest, CustomRecordsNeedTheUsersFile) {
    load();
    ASSERT_EQ(animation_res.count, 3);
    const AnimationInfo* man = animation_res.get(1);
    EXPECT_EQ(man->kind, ANIM_SET_UNIT);
    EXPECT_STREQ(man->name, "MAN_BASE");
    EXPECT_EQ(man->keep_loaded, 1);
    EXPECT_EQ(man->name_count, 2);
    EXPECT_STREQ(man->file_names[1], "walk_a");
    EXPECT_STREQ(man->file_names[2], "Sit_B");
    EXPECT_EQ(man->file_names[3], nullptr);
    EXPECT_EQ(man->set, nullptr);

    // The third table record takes place 2.
    const AnimationInfo* stove = animation_res.get(2);
    EXPECT_EQ(stove->number, 2);
    EXPECT_EQ(stove->kind, ANIM_SET_ITEM);
    EXPECT_EQ(stove->keep_loaded, 0);
    EXPECT_STREQ(stove->name, "STOVE12345678901234X");          // a set name keeps 20 characters
    EXPECT_STREQ(stove->file_names[1], "ABCDEFGHIJKLMNOPQRS");  // a file name its first 19
    EXPECT_EQ(animation_res.get(3)->kind, ANIM_SET_OTHER);

    // The user's file is looked for in init(), so the table has to be read again. Its presence is
    // enough, even with no entries in it: CUSTOM_ONLY now takes place 2 and the stove moves from 2
    // to 3.
    animation_res.deinit();
    dir.write("USERDATA/HEADBODY/HEADBODY.RES", datagen::head_body_image({}));
    animation_res.init();
    ASSERT_EQ(animation_res.count, 4);
    EXPECT_EQ(animation_res.get(2)->kind, ANIM_SET_GENERAL);
    EXPECT_EQ(animation_res.get(3)->number, 3);
}

TEST_F(AnimationResTest, FindRecordBySetOrFileNameIgnoringCase) {
    load();
    EXPECT_EQ(animation_res.find_record("man_base"), 1);
    EXPECT_EQ(animation_res.find_record("SIT_b"), 1);
    EXPECT_EQ(animation_res.find_record("abcdefghijklmnopqrs"), 2);
    EXPECT_EQ(animation_res.find_record("ABCDEFGHIJKLMNOPQRST"), 0);  // stored cut
    EXPECT_EQ(animation_res.find_record("custom_a"), 0);              // not kept without the user's file
    EXPECT_EQ(animation_res.find_record(""), 0);
    EXPECT_EQ(animation_res.find_record(nullptr), 0);

    // The starting values 7 and 9 show that a failed find() leaves both outputs alone, so a caller
    // must test the result before using them.
    i16 record = 7, index = 9;
    EXPECT_EQ(animation_res.find("MAN_BASE", &record, &index, 0), nullptr);  // never loaded
    EXPECT_EQ(record, 7);
    EXPECT_EQ(index, 9);
}

// One animation named like its file, one bone track.
void write_anim(TempDir& dir, const std::string& name) {
    datagen::AnimationSource source;
    source.animations = {{name, 1, 0, 100}};
    source.tracks = {{datagen::rotation_x_key(0, 0, {0, 0, 0}), datagen::rotation_x_key(100, 0.5f, {0, 0, 0})}};
    dir.write("ANIM/" + name + ".AM2", datagen::write_animation_source(source));
}

TEST_F(AnimationResTest, SetsLoadOnFirstUseWithTheirFurtherFiles) {
    bone_name_res.init_fixed();
    // The last name has 19 letters because the table stores the 20-letter file name cut, and
    // loading asks for the stored form.
    for (const char* name : {"MAN_BASE", "walk_a", "Sit_B", "STOVE12345678901234X", "ABCDEFGHIJKLMNOPQRS"})
        write_anim(dir, name);
    load();

    // Searching loaded sets only finds nothing; loading a further file by
    // name brings the main file with it, but not the other further file.
    i16 record = 0, index = 0;
    EXPECT_EQ(animation_res.find("sit_b", &record, &index, 0), nullptr);
    // The index is the part's place in the order of loading, not its column in the table: Sit_B is
    // second in the row but is loaded first and gets 1, and walk_a, added later, gets 2. Index 0
    // means the main file.
    AnimDef* man = animation_res.find("SIT_B", &record, &index, 1);
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(record, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(man->part_count, 1);
    EXPECT_EQ(man->id_kind, ANIM_SET_UNIT);
    EXPECT_EQ(man->id_number, 1);
    EXPECT_STREQ(man->name, "MAN_BASE");

    // By number the missing file is added; a second call adds nothing.
    EXPECT_EQ(animation_res(1), man);
    ASSERT_EQ(man->part_count, 2);
    EXPECT_STREQ(man->get_part(2)->name, "walk_a");
    EXPECT_EQ(animation_res(1)->part_count, 2);
    EXPECT_EQ(animation_res.find("Walk_A", &record, &index, 0), man);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(animation_res.find("man_base", &record, &index, 0), man);
    EXPECT_EQ(index, 0);

    // A set name loads the whole set.
    AnimDef* stove = animation_res.find("stove12345678901234x", &record, &index, 1);
    ASSERT_NE(stove, nullptr);
    EXPECT_EQ(record, 2);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(stove->part_count, 1);
    EXPECT_EQ(animation_res.get(2)->get_set(1), stove->get_part(1));
    EXPECT_EQ(animation_res.get(2)->get_set(2), nullptr);

    // Release spares the kept main set but frees a part's data.
    AnimationInfo* info = animation_res.get(1);
    info->release_set(0);
    EXPECT_EQ(man->state, AnimDef::STATE_LOADED);
    info->release_set(2);
    EXPECT_EQ(man->get_part(2)->state, AnimDef::STATE_EMPTY);
    // Record 2 was written with keep "n", so release_set(0) empties its main definition, unlike
    // that of record 1 with "Y". The AnimDef object itself stays, so its state can still be read
    // through the old pointer.
    animation_res.get(2)->release_set(0);
    EXPECT_EQ(stove->state, AnimDef::STATE_EMPTY);
    EXPECT_EQ(animation_res.get(2)->set, stove) << "the record keeps its definition";

    EXPECT_EQ(animation_res.find("nothing", &record, &index, 1), nullptr);
    animation_res.deinit();
    bone_name_res.deinit();
}

TEST_F(AnimationResTest, RecordNumberOutsideTheTableIsFatal) {
    load();
    // Valid numbers run from 1 to count, and either neighbour is fatal, whereas a name unknown to
    // find() only gives null. The backslashes keep the parentheses literal in the message pattern.
    EXPECT_EXIT(animation_res(0), testing::ExitedWithCode(254), "AnimationRes::operator\\(\\)");
    EXPECT_EXIT(animation_res(animation_res.count + 1), testing::ExitedWithCode(254), "AnimationRes::operator\\(\\)");
}

TEST(ActionNames, ByKindAndCode) {
    struct Case {
        i32 code, kind;
        const char* expected;
    };
    // The same code means different things by kind: 5 is Server_IdleE for a unit but idle for an
    // item. Unit codes -1, 507 and 508 give "idle" while 506 still has its own name; a
    // pedestrian's code 5 gives an empty string instead.
    const Case cases[] = {
        {100, ACTION_KIND_ITEM, "SitLisTalk3"},  // person rows past the item rows
        {600, ACTION_KIND_ITEM, "idle"},
        {5, ACTION_KIND_ITEM, "idle"},
        {2, ACTION_KIND_ITEM, "dopening"},
        {40, ACTION_KIND_ITEM_PREVIEW, "put_out"},
        {5, ACTION_KIND_PEDESTRIAN, ""},
        {1, ACTION_KIND_PEDESTRIAN, "walk1"},
        {3, 7, "idle"},
        {1, ACTION_KIND_MENU_B, "Menu_M"},
        {2, ACTION_KIND_MENU_A, "idle"},
        {6, ACTION_KIND_LOOSE, "Server_IdleE"},
        {3, ACTION_KIND_NONE, "BigHeadIdle"},
        {0, ACTION_KIND_UNIT, "idle"},
        {5, ACTION_KIND_UNIT, "Server_IdleE"},
        {83, ACTION_KIND_UNIT, "DrinkSoup5"},
        {177, ACTION_KIND_PERSON_A, "SuperHeat"},
        {226, ACTION_KIND_PERSON_B, "DumbwaiterOut2"},
        {508, ACTION_KIND_UNIT, "idle"},
        {507, ACTION_KIND_UNIT, "idle"},
        {506, ACTION_KIND_UNIT, "walk1"},
        {-1, ACTION_KIND_UNIT, "idle"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(get_action_anim_name(c.code, c.kind, nullptr, nullptr), c.expected) << c.code << " " << c.kind;
        // This is only a non-null address, not a real AnimDef. The name must come out the same as
        // with nullptr, and the call must not read through the pointer.
        AnimDef* some_set = reinterpret_cast<AnimDef*>(&animation_res);
        EXPECT_STREQ(get_action_anim_name(c.code, c.kind, nullptr, some_set), c.expected);
    }
    for (const char* name : person_action_names) EXPECT_LE(std::string(name).size(), 20u) << name;
}

// The tables include nothing of items: a placed item's own animation name
// reaches the action names through the game's hook, and without an item
// behind the actor the code plays the plain row.
TEST(ActionNames, AnItemsOwnAnimationComesThroughTheGamesHook) {
    Item item;
    item.kind = OWNER_ITEM;
    item.set_anim_name("Wave");
    Actor actor{};
    actor.owner = &item;
    EXPECT_STREQ(get_action_anim_name(ITEM_OWN_ANIMATION_ACTION, ACTION_KIND_ITEM, &actor, nullptr), "Wave");
    // The owner's kind decides, not the stored name: the same object still holds "Wave", but as
    // OWNER_UNIT it no longer counts as an item and the plain row is used.
    item.kind = OWNER_UNIT;
    EXPECT_STREQ(get_action_anim_name(ITEM_OWN_ANIMATION_ACTION, ACTION_KIND_ITEM, &actor, nullptr), "idle");
    actor.owner = nullptr;
}

}  // namespace
