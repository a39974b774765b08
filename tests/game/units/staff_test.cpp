// The staff base (morale, salary, working hours, upkeep, age), the STAFF
// table reader and the job market of generated candidates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/uniform_res.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/res/unit_res.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/game/res/set_fixture.h"

namespace {

// A member with the figures set by hand: no record, no firm.
class StaffRulesTest : public testing::Test {
protected:
    // The tuning is one global that other tests use too, so it is copied whole before single
    // figures are overwritten. The round figures keep the expected values below easy to work out
    // by hand.
    void SetUp() override {
        saved = staff_tuning;
        staff_tuning.raise_change = 0.05f;
        staff_tuning.cut_change = 0.1f;
        staff_tuning.month_loaded = 1;
        staff_tuning.month_bound = 10;
        staff_tuning.month_rate = 0.001f;
        staff_tuning.chef_skill_base = 50;
        staff_tuning.chef_skill_divisor = 2;
        staff_tuning.resign_morale = 40;
        member = mem_new<UnitChef>();
        // With a factor of 1 the salary's morale floor comes out as salary / 100 in the tests
        // below, so 4000 gives 40.
        member->morale_factor = 1;
    }
    void TearDown() override {
        mem_delete(member);
        staff_tuning = saved;
    }
    StaffTuning saved{};
    // Owned by the fixture: made with mem_new in SetUp and given back with mem_delete in TearDown.
    UnitChef* member = nullptr;
};

TEST_F(StaffRulesTest, BoundedMoraleHasTheSalaryAsItsFloor) {
    struct Case {
        i32 salary;
        float morale, bounded;
    };
    // With salary 4000 the floor is 40: morale 10 is lifted to it, 55 lies above it and stays, 130
    // is cut to 100. With no salary the floor is 0, which still lifts -20. A salary of 20000 would
    // put the floor at 200, but the upper limit of 100 wins.
    const Case cases[] = {{4000, 10, 40}, {4000, 55, 55}, {4000, 130, 100}, {0, -20, 0}, {20000, 30, 100}};
    for (const Case& c : cases) {
        member->salary = c.salary;
        member->morale = c.morale;
        EXPECT_FLOAT_EQ(member->get_morale(true), c.bounded) << c.salary << " " << c.morale;
        // Without the bound the stored morale comes back untouched, even below 0 or above 100.
        EXPECT_FLOAT_EQ(member->get_morale(false), c.morale);
    }
}

TEST_F(StaffRulesTest, SalaryChangesMoveMoraleAndTargetAtOnce) {
    member->salary = 2000;
    member->morale = member->target_morale = 50;
    // The call compares the new pay with member->salary and does not store it, so salary stays
    // 2000 throughout this test. That is why 1900 further down counts as a cut of 100 and not of
    // 200: 55 - 100 x 0.1 = 45.
    member->apply_salary_change(2100);
    EXPECT_FLOAT_EQ(member->morale, 55) << "a raise of 100 at 0.05";
    EXPECT_FLOAT_EQ(member->target_morale, 55);
    member->apply_salary_change(1900);
    EXPECT_FLOAT_EQ(member->morale, 45) << "a cut of 100 at 0.1";
    member->apply_salary_change(2000);
    EXPECT_FLOAT_EQ(member->morale, 45) << "no change, no effect";
    // Pay of 0 skips the cut rate: 2000 x 0.1 would have taken 200 off both figures, yet only the
    // target drops and the present morale stays.
    member->apply_salary_change(0);
    EXPECT_FLOAT_EQ(member->target_morale, 0) << "no pay: the target falls to 0";
    EXPECT_FLOAT_EQ(member->morale, 45);
}

TEST_F(StaffRulesTest, TargetChangesAreBoundedButTheMonthlyResultIsNot) {
    struct Case {
        float target, change, after;
    };
    // A change stops at 0 or 100, as 3 - 10 and 95 + 10 show. A target already outside the range
    // is neither pushed further out nor pulled back in: -5 stays -5 and 120 stays 120.
    const Case cases[] = {{3, -10, 0}, {-5, -10, -5}, {95, 10, 100}, {120, 10, 120}, {50, -10, 40}};
    for (const Case& c : cases) {
        member->target_morale = c.target;
        member->change_target_bounded(c.change);
        EXPECT_FLOAT_EQ(member->target_morale, c.after) << c.target << " " << c.change;
    }
    member->target_morale = 95;
    // 50000 x 0.001 is 50, which month_bound cuts to 10, so 95 becomes 105. The loss that follows
    // is within the bound: -2000 x 0.001 = -2 gives 103.
    member->apply_month_result(50000);
    EXPECT_FLOAT_EQ(member->target_morale, 105) << "the month's result is capped at MMORAPRO, not at 100";
    member->apply_month_result(-2000);
    EXPECT_FLOAT_EQ(member->target_morale, 103);
}

TEST_F(StaffRulesTest, EffectiveSkillResignationAndAge) {
    // No salary means a floor of 0, so the morale values set below count as they are.
    member->salary = 0;
    member->morale = 60;
    EXPECT_EQ(member->effective_skill(80), 64) << "80 x (50 + 60 / 2) / 100";
    EXPECT_EQ(member->effective_skill(100), 80);
    member->morale = 30;
    // The argument is weighed against morale: 35 lies above the morale of 30 and the member goes,
    // 29 lies below it and the member stays.
    EXPECT_TRUE(member->resigns(35));
    EXPECT_FALSE(member->resigns(29));
    member->morale = 40;
    EXPECT_FALSE(member->resigns(39)) << "morale at RESMORAL never resigns";

    // From March 2002 to June 2004 two full years pass, so 40 becomes 42 while the age at hiring
    // stays 40.
    member->hire_date = date_info.julian_date(2002, 3, 1);
    game_clock.day = date_info.julian_date(2004, 6, 1);
    member->base_age = 40;
    EXPECT_EQ(member->get_age(false), 40);
    EXPECT_EQ(member->get_age(true), 42);
    // 98 + 2 would be 100; the limit of 99 applies to the years added, not to a base age that is
    // already higher.
    member->base_age = 98;
    EXPECT_EQ(member->get_age(true), 99) << "never past 99";
    member->base_age = 120;
    EXPECT_EQ(member->get_age(true), 120) << "unless hired older";
    // The clock is global and TearDown does not restore it, so the day is put back here for the
    // tests that follow.
    game_clock.day = 0;
}

TEST(StaffTuningTest, AZeroDivisorIsFatalNamingSectionAndKey) {
    const std::string text = "{CHEF}\n[MINAGE]20\n[MAXAGE]0\n{CHEFSKIL}\n[FOODCONS]2\n[COURDIVI]0\n~";
    // Sections left by an earlier test are freed first, so the readers can only find the short
    // text above.
    game_play_res.free();
    game_play_res.parse_text(text.data(), i32(text.size()));
    const StaffTuning saved = staff_tuning;
    // Both loaded marks are cleared so that neither reader can take its keys as already read.
    staff_tuning.chef_loaded = staff_tuning.learn_loaded = 0;
    // EXPECT_EXIT runs the call in a child process, so the fatal exit leaves this process alive
    // and the second reader can be tested as well. The last argument is matched against what the
    // child writes to stderr.
    EXPECT_EXIT(staff_tuning.read_chef_keys(), testing::ExitedWithCode(254), "section CHEF key MAXAGE is 0");
    EXPECT_EXIT(staff_tuning.read_learn_keys(), testing::ExitedWithCode(254), "section CHEFSKIL key COURDIVI is 0");
    staff_tuning = saved;
    game_play_res.free();
}

TEST(StaffPoseTest, StandingIdlesTakeTheMembersPose) {
    // The pose is drawn for one frame; the action's own animation is held
    // for the next step.
    struct Case {
        char gender;
        u8 variant;
        i16 anim, drawn;
    };
    // Only the standing animations 0 and 18 are replaced by the pose: a man's variant is drawn as
    // its own number, a woman's as variant + 3, so F with 2 gives 5. Animation 11 becomes 12 for a
    // woman whatever standing pose she has been given here. Variant 0 leaves animation 0 alone,
    // and 130 is no standing idle and stays.
    const Case cases[] = {{'M', 2, 0, 2},   {'M', 3, 18, 3},  {'F', 2, 0, 5}, {'F', 1, 18, 4},
                          {'F', 1, 11, 12}, {'M', 1, 11, 11}, {'M', 0, 0, 0}, {'M', 2, 130, 130}};
    for (const Case& c : cases) {
        UnitCaptain* member = mem_new<UnitCaptain>();
        // Staff ids start at 1, so this points at the single record put into the table below;
        // choose_pose needs it for the gender.
        member->staff_id = 1;
        const i32 saved = staff_res.count;
        StaffInfo record{};
        record.gender = c.gender;
        // The table's own pointer is kept while the table borrows a record on the stack.
        StaffInfo* kept = staff_res.records;
        staff_res.records = &record;
        staff_res.count = 1;
        member->pose_variant = c.variant;
        member->anim_id = c.anim;
        member->choose_pose();
        EXPECT_EQ(member->anim_id, c.drawn) << c.gender << int(c.variant) << " " << c.anim;
        EXPECT_EQ(member->held_anim_id, c.anim) << c.gender << int(c.variant) << " " << c.anim;
        // The pointer and the count go back before the record leaves scope; otherwise the global
        // table would point at dead stack memory.
        staff_res.records = kept;
        staff_res.count = saved;
        mem_delete(member);
    }
}

// ---- the STAFF table ---------------------------------------------------------

constexpr const char* kStaffColumns =
    "JOB:C:8,HEAD:C:20,BODY:C:20,FIRST:C:15,LAST:C:15,LISTED:C:1,AGE:N:3,GENDER:C:1,SALARY:N:6,SKILL:N:3,"
    "SPECIAL:C:1,REPUT:N:3,INSTINCT:N:3,RECIPE1:C:8,SKILL1:N:3,RECIPE2:C:8,SKILL2:N:3,RECIPE3:C:8,SKILL3:N:3,"
    "RECIPE4:C:8,SKILL4:N:3,RECIPE5:C:8,SKILL5:N:3,RECIPE6:C:8,SKILL6:N:3,RECIPE7:C:8,SKILL7:N:3,RECIPE8:C:8,"
    "SKILL8:N:3,RECIPE9:C:8,SKILL9:N:3,RECIPE10:C:8,SKILL10:N:3,RECIPE11:C:8,SKILL11:N:3,RECIPE12:C:8,SKILL12:N:3,"
    "RECIPE13:C:8,SKILL13:N:3,RECIPE14:C:8,SKILL14:N:3,RECIPE15:C:8,SKILL15:N:3";

// Builds one STAFF row in the order of kStaffColumns: 13 fields of the person, then 15 pairs of
// recipe and skill. The first pair names a recipe code that does not exist, and the rest is padded
// with empty text to 43 values, one for each column.
datagen::DbfRow person(const char* job, const char* head, const char* body, const char* first, const char* last,
                       const char* listed, const char* special) {
    datagen::DbfRow row = {job, head, body, first, last, listed, "33", "M", "2500", "60", special, "20", "30"};
    row.push_back("NOSUCH");
    row.push_back("50");
    while (row.size() < 13 + 30) row.push_back("");
    return row;
}

class StaffTableTest : public SetFixture {
protected:
    // Ids are row numbers counted from 1: CHEF is unit 2, ANNA is name 1 and BERG is name 2. The
    // assertions of this fixture rest on that order, so adding rows in front would shift them.
    void SetUp() override {
        open_set({{"UNIT",
                   "CODE:C:8,NAME:C:20,NOTE:C:40,LIMIT_A:N:3,LIMIT_B:N:3,LIMIT_C:N:3",
                   {{"CUSTOMER", "Customer", "", "0", "0", "0"}, {"CHEF", "Chef", "", "1", "2", "3"}}},
                  {"NAME",
                   "CODE:C:15,NAME:C:15,GIVEN:C:1,COUNTRY:C:7,SEX:C:1,KIND:C:1,RESERVED:C:1",
                   {{"ANNA", "Anna", "Y", "", "F", "S", ""}, {"BERG", "Berg", "", "", "", "S", ""}}},
                  {"STAFF",
                   kStaffColumns,
                   {person("CHEF", "", "Nobody", "ANNA", "BERG", "y", "1"),
                    person("CHEF", "", "", "ANNA", "BERG", "N", "0"), person("PILOT", "", "", "", "", "", "0")}}});
        // Units and names load before the staff, because the STAFF rows refer to both by code and
        // a code that is not found turns into 0.
        unit_res.load();
        unit_name_res.init();
        staff_res.load();
    }
    void TearDown() override {
        staff_res.free();
        unit_name_res.deinit();
        unit_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(StaffTableTest, RecordsTakeTheirFieldsAndUnknownCodesGiveZero) {
    ASSERT_EQ(staff_res.count, 3);
    EXPECT_EQ(staff_res.table_count, 3);
    const StaffInfo* a = staff_res.get(1);
    // The unary plus hands gtest a promoted copy instead of a reference to the field, so small
    // fields compare and print as numbers.
    EXPECT_EQ(+a->id, 1);
    EXPECT_EQ(+a->job, 2);
    EXPECT_EQ(+a->listed, 'y') << "the lower-case flag is kept as it is";
    EXPECT_STREQ(a->full_name, "Anna Berg");
    EXPECT_EQ(+a->age, 33);
    EXPECT_EQ(+a->gender, 'M');
    EXPECT_EQ(+a->salary, 2500);
    EXPECT_EQ(+a->skill, 60);
    EXPECT_EQ(+a->special, 1);
    EXPECT_EQ(+a->reputation, 20);
    EXPECT_EQ(+a->instinct, 30);
    EXPECT_EQ(+a->body_model, 0) << "a model the tables lack";
    EXPECT_EQ(+a->recipes[0].recipe, 0) << "a recipe code the tables lack";
    EXPECT_FLOAT_EQ(+a->recipes[0].skill, 50);
    EXPECT_EQ(+a->active, 1);
    EXPECT_EQ(+staff_res.get(2)->listed, 0) << "\"N\" is not listed";
    EXPECT_EQ(+staff_res.get(3)->job, 0) << "a job the UNIT table lacks";
    EXPECT_EQ(+staff_res.get(3)->first_name, 0);

    // Both chefs have no head model: their name pair is a unique chef's.
    EXPECT_EQ(staff_res.unique_name_count, 2);
    // The pair is ordered, first name then last name: Anna Berg is taken, while the same two names
    // the other way round are free.
    EXPECT_FALSE(staff_res.is_name_free(1, 2));
    EXPECT_TRUE(staff_res.is_name_free(2, 1));
    EXPECT_EQ(staff_res.find_by_name(1, 2), 1) << "the lower id of a shared pair";
    EXPECT_EQ(staff_res.find_by_name(2, 2), 0);
    // Records 1 and 2 are both chefs, unit 2; the lookup returns the first of them. A unit id that
    // no record has, such as 7 below, ends the program.
    EXPECT_EQ(staff_res.get_staff_info_from_unit_id(2), staff_res.get(1));
    EXPECT_EXIT(staff_res.get_staff_info_from_unit_id(7), testing::ExitedWithCode(254),
                "StaffRes::get_staff_info_from_unit_id");
}

TEST_F(StaffTableTest, ResetKeepsExactlyTheTablesPeopleNobodyEmployed) {
    // Employing a person of the table and appending a fourth record gives reset both things to
    // undo: it clears the employer and drops the appended record, but leaves the names and the
    // table's three records in place.
    staff_res.get(1)->employer = 5;
    const i32 added = staff_res.append();
    EXPECT_EQ(added, 4);
    EXPECT_EQ(+staff_res.get(4)->id, 4);
    EXPECT_TRUE(staff_res.get(4)->is_generated());
    staff_res.reset();
    EXPECT_EQ(staff_res.count, 3);
    EXPECT_EQ(staff_res.get(4), nullptr);
    for (i32 k = 1; k <= 3; ++k) EXPECT_EQ(+staff_res.get(k)->employer, 0) << k;
    EXPECT_STREQ(staff_res.get(1)->full_name, "Anna Berg");
}

TEST_F(StaffTableTest, ARecordTooShortForItsFieldsIsFatalNamingTableAndRecord) {
    // This STAFF table has only the first two columns, so its record ends long before the fields
    // that load reads.
    open_set({{"STAFF", "JOB:C:8,HEAD:C:20", {{"CHEF", ""}}}});
    EXPECT_EXIT(staff_res.load(), testing::ExitedWithCode(254), "Table STAFF, record 1");
}

// ---- the job market -----------------------------------------------------------

class CandidateTest : public RestaurantFixture {
protected:
    // The model files are written before model_res.init, and units, models and names are ready
    // before staff_res.load, whose records refer to them. The fixed seed makes the candidates'
    // random draws repeat from run to run.
    void SetUp() override {
        RestaurantFixture::SetUp();
        for (const char* name : {"ChefMarc", "ChefRosa", "BodyMan", "BodyWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        for (const char* name : {"HeadMan", "HeadWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".SMO", "m");
        unit_res.load();
        model_res.init();
        uniform_res.init();
        unit_name_res.init();
        staff_res.load();
        load_staff_tuning();
        misc.set_random_seed(3);
        french = firm->cuisine_class;
        italian = i16(recipe_res.find_cuisine_class("IT"));
    }
    void TearDown() override {
        // The campaign test sets these on the global game, so they are cleared for every test that
        // follows.
        game.game_type = 0;
        game.scenario_number = 0;
        staff_res.free();
        unit_name_res.deinit();
        uniform_res.deinit();
        model_res.deinit();
        unit_res.deinit();
        RestaurantFixture::TearDown();
    }
    // Counts the candidates of a job in the fixture's city for one cuisine class; hired people
    // drop out of the count.
    i32 available(i32 job, i16 cuisine_class) const {
        return staff_res.count_available(i16(job), city_id, cuisine_class);
    }
    i16 french = 0, italian = 0;
};

TEST_F(CandidateTest, ARefreshFillsEachJobToItsTargetWhereThePlayerHasARestaurantOfTheClass) {
    staff_res.refresh_candidates(true);
    for (i32 j = 0; j < 5; ++j) {
        // The targets are stored in the order of kStaffJobs, so one index serves both.
        EXPECT_EQ(available(kStaffJobs[j], french), staff_tuning.targets[j]) << kStaffJobs[j];
        EXPECT_EQ(available(kStaffJobs[j], italian), 0) << "no Italian restaurant in the city";
    }
    const i16 rosa = i16(model_res.find_unique("ChefRosa", 0));
    // Generated people follow the table's own, so their ids begin at table_count + 1.
    for (i32 k = staff_res.table_count + 1; k <= staff_res.count; ++k) {
        const StaffInfo* s = staff_res.get(k);
        EXPECT_EQ(+s->listed, 1);
        EXPECT_TRUE(s->full_name[0]) << k;
        EXPECT_TRUE(staff_res.is_name_free(s->first_name, s->last_name)) << "never a unique chef's name";
        EXPECT_LE(+s->generated_at, game_clock.day * 1440.0f + game_clock.minute);
        // A chef is one whole figure without a separate head, hence head model 0; the other jobs
        // combine a body with a head.
        if (s->job == UNIT_CHEF) {
            EXPECT_EQ(+s->head_model, 0);
            EXPECT_NE(+s->body_model, rosa) << "the special chef's model is not offered";
            EXPECT_GT(+s->recipes[0].recipe, 0) << "a chef brings recipes";
        } else {
            EXPECT_NE(+s->head_model, 0) << k;
        }
    }

    // A hired candidate leaves the market; an unforced refresh within
    // STAFPOIN minutes does nothing, the next one fills the gap.
    const i32 hired = staff_res.table_count + 1;
    const i16 job = staff_res.get(hired)->job;
    // Any employer other than 0 takes the candidate off the market; 99 need not be a real firm.
    staff_res.get(hired)->employer = 99;
    game_clock.minute += 30;
    staff_res.refresh_candidates(false);
    EXPECT_EQ(available(job, french), staff_tuning.targets[staff_job_index(job)] - 1);
    // Now 61 minutes have passed since the forced refresh. The call after 30 minutes did nothing
    // and did not restart the wait.
    game_clock.minute += 31;
    staff_res.refresh_candidates(false);
    EXPECT_EQ(available(job, french), staff_tuning.targets[staff_job_index(job)]);
    const i32 total = staff_res.count;
    staff_res.panels_open = 1;
    // A second candidate is hired and two hours pass, so there is a gap and the wait is over: only
    // the open panel can be what stops the refill.
    staff_res.get(hired + 1)->employer = 98;
    game_clock.minute += 120;
    staff_res.refresh_candidates(false);
    EXPECT_EQ(staff_res.count, total) << "an open panel holds the market still";
    staff_res.panels_open = 0;

    staff_res.reset();
    EXPECT_EQ(staff_res.count, staff_res.table_count);
}

TEST_F(CandidateTest, NoGeneratedChefInACampaignAndStaffScaledByTheStage) {
    // Game type 2 is the campaign. Chefs are left out of the market there, while the other staff
    // are still filled up to their targets.
    game.game_type = 2;
    game.scenario_number = 1;
    staff_res.refresh_candidates(true);
    EXPECT_EQ(available(UNIT_CHEF, french), 0);
    EXPECT_EQ(available(UNIT_SERVER, french), staff_tuning.targets[staff_job_index(UNIT_SERVER)]);

    // A fixed age and no spread: the figures follow from the keys alone.
    GamePlaySection* waiter = game_play_res.find_section("WAITER");
    // The values are overwritten in the loaded sections themselves, so both generate and the
    // read_job_tuning call below see them. Equal age limits fix the age at 30, and a spread of 0
    // removes the random part of skill and salary.
    for (const char* key : {"MINAGE", "MAXAGE"}) std::strcpy(game_play_res.find_key(waiter, key)->value, "30");
    for (const char* key : {"SKILRAND", "SALARAND"}) std::strcpy(game_play_res.find_key(waiter, key)->value, "0");
    game.scenario_number = 3;
    StaffInfo s;
    s.generate(UNIT_SERVER, city_id, french, 77);
    const JobTuning t = read_job_tuning("WAITER");
    // This is a division of whole numbers: 7 / 4 gives 1 at stage 3, and stage 4 would be the
    // first to give 2.
    const i32 scale = (3 + 4) / 4;  // SCENAEFF 4
    EXPECT_EQ(+s.age, 30);
    // The product is cut to a whole number before it is scaled; the expected value has to round in
    // the same order as the code. Skill is also held to 100.
    EXPECT_EQ(+s.salary, i32(30 * t.age_salary) * scale);
    EXPECT_EQ(+s.skill, std::min(100, i32(30 * t.age_skill) * scale));
    EXPECT_EQ(+s.id, 77);
    EXPECT_EQ(+s.job, UNIT_SERVER);
}

TEST_F(CandidateTest, AChefOfTheHighestAgeBringsFifteenRecipes) {
    // The keys are read before the copy is taken, so the restored tuning holds the loaded figures
    // and not those of an earlier state.
    staff_tuning.read_chef_keys();
    const StaffTuning saved = staff_tuning;
    // With both limits equal the drawn age can only be the highest one. Several seeds are tried
    // because the recipes themselves are drawn at random.
    staff_tuning.min_age = staff_tuning.max_age;
    for (i32 seed : {1, 2, 3, 4, 5}) {
        misc.set_random_seed(seed);
        StaffInfo s;
        s.generate(UNIT_CHEF, city_id, french, 88);
        ASSERT_EQ(+s.age, staff_tuning.max_age);
        i32 recipes = 0;
        // An empty slot has recipe 0, so this counts the filled ones; 15 is also the number of
        // recipe pairs in a STAFF row.
        for (const auto& slot : s.recipes) recipes += slot.recipe > 0;
        EXPECT_EQ(recipes, 15) << "seed " << seed;
    }
    staff_tuning = saved;
}

TEST_F(CandidateTest, SandboxChefsAndUniformsOfTheMarket) {
    const i16 rosa = i16(model_res.find_unique("ChefRosa", 0));
    const i16 marc = i16(model_res.find_unique("ChefMarc", 0));
    // No candidate has been generated yet, so the added chef takes the first id after the table's
    // people.
    const i32 id = staff_res.add_chef(rosa, french, "Rosa Vignal");
    const StaffInfo* s = staff_res.get(id);
    EXPECT_EQ(id, staff_res.table_count + 1);
    EXPECT_STREQ(s->full_name, "Rosa Vignal");
    EXPECT_EQ(+s->special, 1);
    EXPECT_EQ(+s->salary, -1);
    EXPECT_EQ(+s->age, 50) << "the age of the table's person on the same model";
    EXPECT_GT(+s->recipes[0].recipe, 0);
    // The table's Marc Duval, the tutorial's chef of the player's own, wears Marc's model.
    EXPECT_EQ(+staff_res.get(staff_res.add_chef(marc, french, "Marc"))->age, 31);

    staff_res.refresh_candidates(true);
    const i16 apron = uniform_res.find("Black Apron");
    ASSERT_TRUE(firm->set_uniform(UNIT_SERVER, apron));
    // Giving the firm a uniform and dressing the market are separate steps: set_uniform records
    // the choice, and this call changes the bodies of the available candidates to match.
    staff_res.apply_uniforms(*firm);
    i32 dressed = 0;
    for (i32 k = staff_res.table_count + 1; k <= staff_res.count; ++k) {
        const StaffInfo* c = staff_res.get(k);
        if (c->job != UNIT_SERVER || !c->is_available()) continue;
        // The gender is read from the class of the body now worn, and the uniform's model for that
        // gender must be that same body.
        const i32 gender = unit_model_gender(model_res.body(c->body_model)->model_class);
        EXPECT_EQ(+c->body_model, uniform_res.get(apron)->model_for_gender(gender));
        ++dressed;
    }
    // Without this count the loop would also pass if it had found no server to check.
    EXPECT_EQ(dressed, staff_tuning.targets[staff_job_index(UNIT_SERVER)]);
}

TEST_F(CandidateTest, ACandidateWithoutAnAllowedLookIsLeftOut) {
    const i32 heads = model_res.head_count;
    // Setting the count to 0 hides all heads without freeing them, so no look can be put together
    // for a porter.
    model_res.head_count = 0;
    StaffInfo s;
    s.generate(UNIT_PORTER, city_id, french, 50);
    EXPECT_EQ(+s.active, 0) << "no head of the job: skipped after its draws";
    staff_res.adjust_candidates(UNIT_PORTER, city_id, french, 2, true);
    // A candidate left inactive must not take up a record, so the table keeps its length even
    // though the market is short of porters.
    EXPECT_EQ(staff_res.count, staff_res.table_count) << "nothing appended";
    // The true count returns before TearDown releases the models.
    model_res.head_count = heads;
}

}  // namespace

namespace {

// Records appended to a table that was never loaded (a saved game's extra
// people) are freed with the table, not left behind.
TEST(StaffRecordsTest, FreeReleasesAppendedRecordsOfAnUnloadedTable) {
    // The test only means something while no table is loaded, so it relies on earlier tests having
    // freed theirs.
    ASSERT_EQ(staff_res.loaded, 0);
    const i32 blocks = mem.block_count();
    staff_res.append();
    staff_res.append();
    // Shows that append really took memory; otherwise the equal block counts at the end would
    // prove nothing.
    ASSERT_GT(mem.block_count(), blocks);
    staff_res.free();
    EXPECT_EQ(staff_res.records, nullptr);
    EXPECT_EQ(staff_res.count, 0);
    // Back at the starting number, neither the array nor anything the two records brought with
    // them is left allocated.
    EXPECT_EQ(mem.block_count(), blocks);
}

}  // namespace
