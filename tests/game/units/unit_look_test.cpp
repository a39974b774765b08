// A unit's look: the head and body a new unit gets for its unit type and
// model class, and the body a uniform puts on it by gender.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "game/flow/game.h"
#include "game/res/animation_res.h"
#include "game/res/head_body_res.h"
#include "game/res/model_res.h"
#include "game/res/uniform_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/res/unit_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/model_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Model classes 1 and 2 are male, 6 female, whatever their letters say.
constexpr i16 kWaiterClass = 1, kGuestClass = 2, kWaitressClass = 6;
// Body rows in table order.
constexpr i16 kGuestWaiterBody = 1, kGuestChefBody = 2, kWaiterBody = 3, kPlainGuestWaiterBody = 4, kWaitressBody = 5;
// Texture numbers are the M_TEX rows counted from one: Shirt is 1, the two trousers are 2 and 3,
// Face is 4.
constexpr i16 kShirtTexture = 1, kFaceTexture = 4;

class UnitLookTest : public SetFixture {
protected:
    void SetUp() override {
        for (const char* name : {"BodyA", "BodyB", "BodyC", "BodyD", "BodyE"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        // Column 2 of a unique row is the model's name, so a row added by a derived fixture gets
        // its file without further work.
        for (const datagen::DbfRow& row : uniques) dir.write("MODEL/INTERIOR/UNIT/" + row[2] + ".AM1", "m");
        dir.write("MODEL/INTERIOR/UNIT/HeadA.SMO", "m");
        // Row order matters throughout. The classes c3 to c5 only fill places so that Waitress
        // becomes class 6. Apron lists the female BodyE before the male BodyC, so taking the first
        // row would dress a man wrongly; Tux has the female body alone, which leaves a man without
        // a match.
        open_set(
            {{"UNIT",
              datagen::kUnitColumns,
              {{"CUSTOMER", "Customer", "", "0", "0", "0"},
               {"CHEF", "Chef", "", "1", "1", "1"},
               {"APPRENT", "Apprentice", "", "1", "1", "1"},
               {"BARTEND", "Bartender", "", "1", "1", "1"},
               {"MANAGER", "Captain", "", "1", "1", "1"},
               {"CASHIER", "Cashier", "", "1", "1", "1"},
               {"WAITER", "Server", "", "1", "1", "1"}}},
             {"ANIMATE", datagen::kAnimateColumns, animations},
             {"M_CLASS",
              datagen::kModelClassColumns,
              {{"Waiter", "M", "", "", "", ""},
               {"Guest", "M", "", "", "", ""},
               {"c3", "M", "", "", "", ""},
               {"c4", "M", "", "", "", ""},
               {"c5", "M", "", "", "", ""},
               {"Waitress", "F", "", "", "", ""}}},
             {"M_TEX",
              datagen::kModelTexColumns,
              {{"Shirt", "U_BODY", "SHIRT", "s"},
               {"TrousersA", "L_BODY", "TROUSERS", "ta"},
               {"TrousersB", "L_BODY", "TROUSERS", "tb"},
               {"Face", "HEAD_N", "FACE", "f"}}},
             {"M_UNIQ", datagen::kModelUniqueColumns, uniques},
             {"M_BODY",
              datagen::kModelBodyColumns,
              {{"Guest", "WAITER", "BodyA", "", "Y", "SHIRT", "TROUSERS", ""},
               {"Guest", "CHEF", "BodyB", "", "Y", "SHIRT", "", ""},
               {"Waiter", "WAITER", "BodyC", "", "", "", "", ""},
               {"Guest", "WAITER", "BodyD", "", "N", "SHIRT", "TROUSERS", ""},
               {"Waitress", "WAITER", "BodyE", "", "", "", "", ""}}},
             {"M_HEAD", datagen::kModelHeadColumns, {{"Guest", "WAITER", "HeadA", "", "Y", "FACE"}}},
             {"UNIFORM", datagen::kUniformColumns, {{"Apron", "WAITER"}, {"Tux", "WAITER"}}},
             {"UNIFTCLS", datagen::kUniformClassColumns, {}},
             {"UNIFTMDL", datagen::kUniformModelColumns, {{"Apron", "BodyE"}, {"Apron", "BodyC"}, {"Tux", "BodyE"}}}});
        unit_res.load();
        animation_res.init();
        model_res.init();
        uniform_res.init();
        // New units draw their body and textures at random; a fixed seed makes each run draw the
        // same ones.
        misc.set_random_seed(5);
    }
    void TearDown() override {
        // Units go first, while the tables their looks index are still loaded; the tables then go
        // in the reverse of their loading order.
        unit_array.clear();
        uniform_res.deinit();
        model_res.deinit();
        animation_res.deinit();
        unit_res.free();
        SetFixture::TearDown();
    }

    // A unit of the type, off any floor, with the given look.
    static Unit* make(i16 type, const UnitAppearance& look) {
        // The array keeps the unit until TearDown clears it, so a test can hold several at once
        // and never frees one itself.
        Unit* unit = unit_array.get(unit_array.add_unit(type));
        unit->init(type, 0, 0, 0, look, 0, 0, 0);
        return unit;
    }
    // Unique models and animation sets the tables hold.
    std::vector<datagen::DbfRow> uniques = {{"Guest", "CHEF", "Marc", "P", "N", "", "", "0", ""}};
    // Empty here, so ANIMATE has no rows unless a derived fixture fills it before the base SetUp.
    std::vector<datagen::DbfRow> animations;

    // Zero stands for "none given" in each field, including the heads and textures that stay
    // zeroed; init then chooses what it can.
    static UnitAppearance look_of(i16 model_class, i16 unique = 0, i16 body = 0) {
        UnitAppearance look{};
        look.model_class = model_class;
        look.unique_model = unique;
        look.body_model = body;
        return look;
    }
};

// The server cases are drawn repeatedly because the choice is random; the later cases have at most
// one matching row, so a single unit is enough.
TEST_F(UnitLookTest, NewUnitsGetAHeadAndBodyOfTheirTypeAndClass) {
    std::set<i32> bodies, trousers;
    // Two bodies and two trousers are possible, and the sets checked after the loop need each of
    // them to turn up at least once in the 40 draws.
    for (i32 i = 0; i < 40; ++i) {
        const Unit* u = make(UNIT_SERVER, look_of(0));
        ASSERT_EQ(i32{u->look.model_class}, kGuestClass) << "no class becomes the customer's";
        ASSERT_EQ(i32{u->look.head_model}, 1);
        ASSERT_EQ(i32{u->look.head_texture}, kFaceTexture);
        bodies.insert(u->look.body_model);
        // BodyA has its texture flag set and names the sets SHIRT and TROUSERS. SHIRT holds one
        // row, so the first texture is fixed, while the second may be row 2 or 3. BodyD names the
        // same sets but has the flag off, which the other branch checks.
        if (u->look.body_model == kGuestWaiterBody) {
            ASSERT_EQ(i32{u->look.body_texture_a}, kShirtTexture);
            trousers.insert(u->look.body_texture_b);
            ASSERT_EQ(i32{u->look.body_texture_c}, 0) << "an empty set leaves the texture alone";
        } else {
            ASSERT_EQ(i32{u->look.body_texture_a}, 0) << "a body without its texture flag keeps no textures";
            ASSERT_EQ(i32{u->look.body_texture_b}, 0);
        }
    }
    // Only the guest-class waiter bodies, never the chef's or another class's.
    EXPECT_EQ(bodies, (std::set<i32>{kGuestWaiterBody, kPlainGuestWaiterBody}));
    EXPECT_EQ(trousers, (std::set<i32>{2, 3}));

    // Only body row 5 pairs Waitress with WAITER, so one draw settles it. The one head row belongs
    // to Guest, hence no head.
    const Unit* waitress = make(UNIT_SERVER, look_of(kWaitressClass));
    EXPECT_EQ(i32{waitress->look.model_class}, kWaitressClass);
    EXPECT_EQ(i32{waitress->look.body_model}, kWaitressBody);
    EXPECT_EQ(i32{waitress->look.head_model}, 0) << "the class has no head of the type";

    // Unique model 1 is Marc. The same model on a server, tried below, does not count as a unique
    // chef: the unit type matters too.
    const Unit* chef = make(UNIT_CHEF, look_of(kGuestClass, 1));
    EXPECT_EQ(i32{chef->look.unique_model}, 1);
    EXPECT_EQ(i32{chef->look.body_model}, 0) << "a unique model needs no body";
    EXPECT_EQ(i32{chef->look.head_model}, 0);
    EXPECT_TRUE(chef->is_unique_model_chef());
    EXPECT_FALSE(make(UNIT_SERVER, look_of(kGuestClass, 1))->is_unique_model_chef());

    // M_BODY has rows for WAITER and CHEF only, so a customer finds none; a chef of the same class
    // finds row 2, BodyB.
    const Unit* guest = make(UNIT_CUSTOMER, look_of(0));
    EXPECT_EQ(i32{guest->look.body_model}, 0) << "no body of the type: none";
    EXPECT_EQ(i32{make(UNIT_CHEF, look_of(0))->look.body_model}, kGuestChefBody);
}

TEST_F(UnitLookTest, AUniformGivesTheBodyOfTheWearersGender) {
    const i16 apron = uniform_res.find("Apron"), tux = uniform_res.find("Tux");
    struct Case {
        i16 model_class, body, uniform, worn;
        const char* what;
    };
    // Example: the third case wears BodyA, a Guest and so male body, on a Waitress look. Apron
    // offers BodyE and BodyC; the male BodyC, row 3, is put on although the look's class is
    // female.
    for (const Case& c : {
             Case{kWaitressClass, kWaitressBody, apron, kWaitressBody, "female body, female model"},
             Case{kGuestClass, kGuestWaiterBody, apron, kWaiterBody, "male body, male model"},
             Case{kWaitressClass, kGuestWaiterBody, apron, kWaiterBody, "the body's class decides, not the look's"},
             Case{kGuestClass, kGuestWaiterBody, tux, kGuestWaiterBody, "no model of the gender: unchanged"},
             Case{kGuestClass, kGuestWaiterBody, 0, kGuestWaiterBody, "no uniform"},
             Case{kGuestClass, kGuestWaiterBody, 9, kGuestWaiterBody, "a uniform past the table"},
             Case{kWaiterClass, 0, apron, kWaiterBody, "no body: the look's class"},
         }) {
        Unit* u = make(UNIT_SERVER, look_of(c.model_class, 0, c.body));
        // Set again after make, because init fills in a missing body. In the last case init would
        // already have chosen row 3, the expected answer, and the fallback to the look's class
        // would go untested.
        u->look.body_model = c.body;
        u->wear_uniform(c.uniform);
        EXPECT_EQ(i32{u->look.body_model}, c.worn) << c.what;
    }
}

// Story characters and special chefs wear unique models named after them,
// and play from an extra animation set besides the person's.
class UnitExtraAnimationsTest : public UnitLookTest {
protected:
    // The set's name goes in the second column; the row is then padded with one empty column for
    // each animation file, to fill the table's width.
    static datagen::DbfRow anim_row(const char* name) {
        datagen::DbfRow row = {"UNIT", name, "", "", ""};
        row.resize(row.size() + ANIM_FILE_COUNT);
        return row;
    }
    void SetUp() override {
        // Appended after Marc, so Uncle becomes unique model 2 and chef-003 becomes 3. This and
        // the animation rows must come before the base SetUp, which writes them out and loads
        // them.
        uniques.push_back({"Guest", "CHEF", "Uncle", "P", "N", "", "", "0", ""});
        uniques.push_back({"Guest", "CHEF", "chef-003", "P", "N", "", "", "0", ""});
        animations = {anim_row("UNCLE"), anim_row("ChefSpec")};
        bone_name_res.init_fixed();
        for (const char* name : {"UNCLE", "ChefSpec"}) {
            datagen::AnimationSource source;
            // Each set holds one animation with a single track of two keys, at 0 and 100, just
            // enough to load.
            source.animations = {{name, 1, 0, 100}};
            source.tracks = {{datagen::rotation_x_key(0, 0, {0, 0, 0}), datagen::rotation_x_key(100, 0.5f, {0, 0, 0})}};
            dir.write(std::string("ANIM/") + name + ".AM2", datagen::write_animation_source(source));
        }
        UnitLookTest::SetUp();
        sys.last_tick_time = kTickTime;
    }
    void TearDown() override {
        // Done before the base teardown, while the animation records behind the listed models are
        // still loaded.
        game.remove_animated_model(1, nullptr, 0);
        sys.last_tick_time = 0;
        UnitLookTest::TearDown();
        bone_name_res.deinit();
    }
    static std::vector<std::string> animated_models() {
        std::vector<std::string> names;
        // The list counts from one, and get returns the address of the slot, which itself holds an
        // AnimDef pointer; hence the cast and the extra dereference.
        for (i32 i = 1; i <= game.animated_models.count; ++i)
            names.push_back(static_cast<AnimDef**>(game.animated_models.get(i))[0]->name);
        return names;
    }
    // Any nonzero time would do: it tells a fresh stamp from a zeroed one.
    static constexpr u32 kTickTime = 4321;
};

TEST_F(UnitExtraAnimationsTest, AStoryCharacterAndASpecialChefKeepTheirSetsWhileDrawn) {
    Unit* uncle = make(UNIT_PLAYER_UNIQUE, look_of(kGuestClass, 2));
    Unit* chef = make(UNIT_CHEF, look_of(kGuestClass, 3));
    // Marc has no animation set named after him, so this chef is the control: it must add nothing
    // to the list.
    Unit* plain = make(UNIT_CHEF, look_of(kGuestClass, 1));
    ASSERT_EQ(uncle->get_story_character(), 2);
    ASSERT_TRUE(chef->is_special_chef_model());

    // Without actors nothing is drawn and nothing is loaded.
    for (Unit* u : {uncle, chef, plain}) u->process();
    EXPECT_TRUE(animated_models().empty());
    EXPECT_EQ(animation_res.get(1)->set, nullptr);

    // No actor is created; a nonzero id is enough for process to treat the unit as drawn.
    for (Unit* u : {uncle, chef, plain}) u->actor_id = 1;
    for (Unit* u : {uncle, chef, plain}) u->process();
    // The names come in the order the units were processed, the story character first.
    EXPECT_EQ(animated_models(), (std::vector<std::string>{"UNCLE", "ChefSpec"}));
    for (i32 record : {1, 2}) {
        ASSERT_NE(animation_res.get(record)->use_stamps, nullptr);
        EXPECT_EQ(animation_res.get(record)->use_stamps[0], kTickTime) << "marked as used this tick";
    }
    // Drawn again, a set is stamped anew but listed once.
    sys.last_tick_time = kTickTime + 250;
    // Only the first unit runs again, so a size still at 2 shows that its set was found in the
    // list, not added a second time.
    uncle->process();
    EXPECT_EQ(animated_models().size(), 2u);
    EXPECT_EQ(animation_res.get(1)->use_stamps[0], kTickTime + 250);
}

// A unique model draws its own poses: its idle for the standing animations
// (its idle letter "A" names pose 6), its walk (the third action) for both
// walks, and a heavy build's variants of the seated idles and of the chef's
// talk; the action's own animation is held for the next step. A guest's
// walk keeps the model's walk rather than the woman's.
class UniquePoseTest : public UnitLookTest {
protected:
    void SetUp() override {
        // Replaces the base rows, so the constants below are these rows' numbers. Posed has the
        // idle letter "A" and a third action, Heavy has the "Y" of a heavy build, and Marc has
        // neither.
        uniques = {{"Guest", "CHEF", "Marc", "P", "N", "", "", "0", ""},
                   {"Guest", "CHEF", "Posed", "A", "N", "", "", "0", "StandWFood"},
                   {"Guest", "CHEF", "Heavy", "P", "Y", "", "", "0", ""}};
        UnitLookTest::SetUp();
    }
    static constexpr i16 kPlain = 1, kPosed = 2, kHeavy = 3;
};

TEST_F(UniquePoseTest, AUniqueModelDrawsItsOwnPosesAndAHeavyBuildItsHeavyClips) {
    constexpr i16 kSetupIdleA = 6, kStandWithFood = 10;
    struct Case {
        i16 unique, anim, drawn;
    };
    // Example: Posed asked for kPoseWalk draws 10, its StandWFood, and holds kPoseWalk. Heavy
    // asked for the same walk keeps it, as a heavy build changes only the seated idles and the
    // chef's talk. The last row has no unique model and keeps its seated idle.
    const Case cases[] = {
        {kPlain, kPoseStandIdle, kPoseStandIdle},  {kPlain, kPoseWalk, kPoseWalk},
        {kPlain, kPoseSitIdle, kPoseSitIdle},      {kPosed, kPoseStandIdle, kSetupIdleA},
        {kPosed, kPoseStandStop, kSetupIdleA},     {kPosed, kPoseWalk, kStandWithFood},
        {kPosed, kPoseWalk2, kStandWithFood},      {kPosed, kPoseSitIdle, kPoseSitIdle},
        {kHeavy, kPoseSitIdle, kPoseSitIdleHeavy}, {kHeavy, kPoseSitIdle2, kPoseSitIdleHeavy},
        {kHeavy, kPoseChefTalk, kPoseTalkHeavy},   {kHeavy, kPoseWalk, kPoseWalk},
        {0, kPoseSitIdle, kPoseSitIdle},
    };
    for (const Case& c : cases) {
        // A new unit for each case, so no held animation carries over from the one before.
        Unit* guest = make(UNIT_CUSTOMER, look_of(kGuestClass, c.unique));
        ASSERT_NE(guest, nullptr);
        guest->anim_id = c.anim;
        guest->choose_pose();
        EXPECT_EQ(guest->anim_id, c.drawn) << "model " << c.unique << ", animation " << c.anim;
        // choose_pose overwrites anim_id in place and keeps the requested animation in
        // held_anim_id; -1 means nothing was replaced.
        EXPECT_EQ(guest->held_anim_id, c.drawn != c.anim ? c.anim : -1) << "model " << c.unique << ", " << c.anim;
    }
}

// A custom head on a custom body is called by the name the player gave the
// pair; a pair without a name, or a body of the tables, by the person's
// first and last names.
TEST_F(UnitLookTest, ACustomHeadAndBodyPairGoesByItsOwnName) {
    constexpr i16 kBody = 2, kHead = 1;
    HeadBodyEntry pairs[2] = {};
    pairs[0].body_model = kBody;
    pairs[0].head_model = kHead;
    std::snprintf(pairs[0].person_name, sizeof pairs[0].person_name, "%s", "Ada Quill");
    // The second entry has the same body and head but an empty name. It is seen only when the
    // count is 2, and then the later match wins over "Ada Quill".
    pairs[1] = pairs[0];
    pairs[1].person_name[0] = 0;
    model_head_body_res.entries = pairs;
    struct Case {
        i16 pair_count;
        u8 source;
        i16 head;
        const char* name;
    };
    // The expected " " is an empty first name, the space between and an empty last name. Each
    // fallback case changes one thing from the first: the pair count, the body's source or the
    // head.
    const Case cases[] = {
        {1, MODEL_FROM_CUSTOM, kHead, "Ada Quill"},
        {2, MODEL_FROM_CUSTOM, kHead, " "},  // the last pair of that head and body has no name
        {1, MODEL_FROM_SET, kHead, " "},
        {1, MODEL_FROM_CUSTOM, 0, " "},
    };
    for (const Case& c : cases) {
        model_head_body_res.count = c.pair_count;
        model_res.body(kBody)->source = c.source;
        UnitAppearance look = look_of(kGuestClass, 0, kBody);
        look.head_model = c.head;
        Unit* guest = make(UNIT_CUSTOMER, look);
        ASSERT_NE(guest->as_customer(), nullptr);
        // Assigned again after init, which may alter a look, so that get_name sees exactly this
        // head and body.
        guest->look = look;
        EXPECT_STREQ(guest->as_customer()->get_name(), c.name) << c.pair_count << " " << int(c.source) << " " << c.head;
    }
    // The entries point at a local array and the resource is global, so the pointer and count are
    // reset before the array goes out of scope.
    model_head_body_res.entries = nullptr;
    model_head_body_res.count = 0;
    model_res.body(kBody)->source = MODEL_FROM_SET;
}

}  // namespace
