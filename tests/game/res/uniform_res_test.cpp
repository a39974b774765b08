/*
 * Checks uniforms that are put together from three tables: UNIFORM gives the names, UNIFTCLS links
 * cuisine classes to them and UNIFTMDL links body models. The links are made by name and the
 * bodies are those of model_res, so SetUp loads animations, models and uniforms in that order, and
 * TearDown releases them in reverse. The tests then look at the stored links, the choice by
 * gender, and the searches.
 */
#include "game/res/uniform_res.h"

#include <gtest/gtest.h>

#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

class UniformResTest : public SetFixture {
protected:
    void SetUp() override {
        for (const char* name : {"ManA", "WomanA", "ManB"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        // c2 to c5 only fill up M_CLASS so that Waitress is its sixth row: unit_model_gender gives
        // 2 for class 6 and 1 for class 5.
        open_set(
            {{"ANIMATE", datagen::kAnimateColumns, {}},
             {"M_CLASS",
              datagen::kModelClassColumns,
              {{"Waiter", "M", "", "", "", ""},
               {"c2", "M", "", "", "", ""},
               {"c3", "M", "", "", "", ""},
               {"c4", "M", "", "", "", ""},
               {"c5", "M", "", "", "", ""},
               {"Waitress", "F", "", "", "", ""}}},
             {"M_TEX", datagen::kModelTexColumns, {}},
             {"M_UNIQ", datagen::kModelUniqueColumns, {}},
             {"M_BODY",
              datagen::kModelBodyColumns,
              {{"Waiter", "", "ManA", "", "", "", "", ""},
               {"Waitress", "", "WomanA", "", "", "", "", ""},
               {"Waiter", "", "ManB", "", "", "", "", ""}}},
             {"M_HEAD", datagen::kModelHeadColumns, {}},
             {"UNIFORM", datagen::kUniformColumns, {{"Smart", "WAITER"}, {"Apron", "CHEF"}, {"smart", "CHEF"}}},
             {"UNIFTCLS", datagen::kUniformClassColumns, {{"Smart", "FR"}, {"Nobody", "IT"}}},
             {"UNIFTMDL",
              datagen::kUniformModelColumns,
              {{"Apron", "ManA"}, {"Apron", "WomanA"}, {"Apron", "ManB"}, {"Apron", "Ghost"}, {"Nobody", "ManA"}}}});
        animation_res.init();
        model_res.init();
        uniform_res.init();
    }
    void TearDown() override {
        uniform_res.deinit();
        model_res.deinit();
        animation_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(UniformResTest, ModelsByGenderInTableOrder) {
    ASSERT_EQ(uniform_res.count, 3);
    const Uniform* apron = uniform_res.get(2);
    EXPECT_STREQ(apron->name, "Apron");
    EXPECT_EQ(apron->number, 2);
    // Apron's rows are stored from the last one up: Ghost 1, ManB 2, WomanA 3, ManA 4. A body that
    // is not found keeps its place as 0.
    ASSERT_EQ(apron->models.count, 4);
    EXPECT_EQ(apron->model(1), 0);  // "Ghost", read first, is no body
    EXPECT_EQ(apron->model(4), model_res.find_body("ManA", 0));
    EXPECT_EQ(apron->model(5), 0);
    EXPECT_EQ(apron->model(0), 0);
    // ManA and ManB are both Waiter bodies. The one higher in the table wins, although it is
    // stored last.
    EXPECT_EQ(apron->model_for_gender(1), model_res.find_body("ManA", 0));
    EXPECT_EQ(apron->model_for_gender(2), model_res.find_body("WomanA", 0));
    // Smart has no model rows, so there is nothing to choose and the result is 0.
    EXPECT_EQ(uniform_res.get(1)->model_for_gender(1), 0);

    // The row of a uniform that UNIFORM lacks is stored nowhere.
    i32 links = 0;
    for (i32 n = 1; n <= uniform_res.count; ++n)
        links += uniform_res.get(n)->models.count + uniform_res.get(n)->cuisine_classes.count;
    // Four models of Apron and one cuisine class of Smart make 5; the two rows of Nobody add
    // nothing.
    EXPECT_EQ(links, 5);
}

TEST_F(UniformResTest, FindAndCollect) {
    // Names match in any case, so "Smart" and "smart" both fit.
    EXPECT_EQ(uniform_res.find("SMART"), 3);  // the higher of two
    EXPECT_EQ(uniform_res.find("Tux"), 0);

    DynArray list;
    list.init(sizeof(i16), 4, 0);
    // With both filters 0 every uniform is taken, the last one first.
    uniform_res.collect(list, 0, 0);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(*static_cast<i16*>(list.get(1)), 3);
    EXPECT_EQ(*static_cast<i16*>(list.get(3)), 1);
    // Emptied first, so that a count of 0 shows that the next call added nothing.
    list.clear(true);
    uniform_res.collect(list, 0, 7);  // no row names cuisine class 7
    EXPECT_EQ(list.count, 0);
}

TEST(UnitModelGender, ByClass) {
    for (auto [c, g] : {std::pair{1, 1}, {5, 1}, {11, 1}, {6, 2}, {10, 2}, {12, 2}, {0, 2}})
        EXPECT_EQ(unit_model_gender(c), g) << c;
}

}  // namespace
