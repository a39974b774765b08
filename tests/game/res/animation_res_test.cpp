#include "game/res/animation_res.h"

#include <gtest/gtest.h>

#include <string>

#include "game/res/head_body_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/head_body_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

datagen::DbfRow anim(const char* kind, const char* name, const char* custom, const char* keep,
                     std::vector<std::string> files) {
    datagen::DbfRow row = {kind, name, custom, keep, ""};
    files.resize(ANIM_FILE_COUNT);
    row.insert(row.end(), files.begin(), files.end());
    return row;
}

class AnimationResTest : public SetFixture {
protected:
    void load() {
        open_set({{"ANIMATE", datagen::kAnimateColumns,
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
    EXPECT_STREQ(stove->name, "STOVE12345678901234X");  // a set name keeps 20 characters
    EXPECT_STREQ(stove->file_names[1], "ABCDEFGHIJKLMNOPQRS");  // a file name its first 19
    EXPECT_EQ(animation_res.get(3)->kind, ANIM_SET_OTHER);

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
    EXPECT_EQ(animation_res.find_record("custom_a"), 0);  // not kept without the user's file
    EXPECT_EQ(animation_res.find_record(""), 0);
    EXPECT_EQ(animation_res.find_record(nullptr), 0);

    i16 record = 7, index = 9;
    EXPECT_EQ(animation_res.find("MAN_BASE", &record, &index, 0), nullptr);  // never loaded
    EXPECT_EQ(record, 7);
    EXPECT_EQ(index, 9);
}

TEST_F(AnimationResTest, RecordNumberOutsideTheTableIsFatal) {
    load();
    EXPECT_EXIT(animation_res(0), testing::ExitedWithCode(254), "AnimationRes::operator\\(\\)");
    EXPECT_EXIT(animation_res(animation_res.count + 1), testing::ExitedWithCode(254),
                "AnimationRes::operator\\(\\)");
}

TEST(ActionNames, ByKindAndCode) {
    struct Case {
        i32 code, kind;
        const char* expected;
    };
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
        AnimDef* some_set = reinterpret_cast<AnimDef*>(&animation_res);
        EXPECT_STREQ(get_action_anim_name(c.code, c.kind, nullptr, some_set), c.expected);
    }
    for (const char* name : person_action_names) EXPECT_LE(std::string(name).size(), 20u) << name;
}

}  // namespace
