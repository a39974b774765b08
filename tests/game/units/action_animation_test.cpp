// A person action's animation found by number: the same number and part the
// name search finds, and a fresh search once the set's names change (its
// parts, or the set made again in the same place with another order); and
// a person's animation whose name the set lacks started once, not again
// every frame the view asks for it; and a person's actor turned again only
// when its turn or anything the turn writes changed.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/scene/transform_node.h"
#include "game/res/animation_res.h"
#include "game/units/action_animation.h"
#include "game/units/unit.h"
#include "tests/support/static_model.h"

namespace {

const char* action_name(i32 code) { return get_action_anim_name(code, ACTION_KIND_UNIT, nullptr, nullptr); }

// A set holding animations of these names (no tracks), indexed as a load
// indexes them.
void make_set(AnimDef& set, std::initializer_list<const char*> names) {
    set.reset();
    set.anim_count = i32(names.size());
    set.anims = static_cast<AnimRecord*>(MEM_ALLOC_ZERO(i32(names.size() * sizeof(AnimRecord))));
    i32 i = 0;
    for (const char* name : names) std::strncpy(set.anims[i++].name, name, sizeof set.anims[0].name - 1);
    set.build_name_index();
}

struct Found {
    i16 index;
    u8 kind;
};

Found find(AnimDef* set, i32 code) {
    Found f{-1, 255};
    find_action_animation(set, code, &f.index, &f.kind);
    return f;
}

class ActionAnimationTest : public testing::Test {
protected:
    void TearDown() override { set.release(false); }
    AnimDef set{};
};

TEST_F(ActionAnimationTest, FindsWhatTheNameSearchFindsAndSearchesAgainAfterAChange) {
    // kNone's name is in neither set.
    constexpr i32 kIdle = ACTION_IDLE, kWalk = ACTION_WALK, kSit = ACTION_SIT_IDLE, kNone = ACTION_WALK + 1;
    const i32 codes[] = {kIdle, kWalk, kSit, kNone};
    for (i32 a : codes)
        for (i32 b : codes)
            if (a != b) {
                ASSERT_STRCASENE(action_name(a), action_name(b));
            }
    make_set(set, {action_name(kWalk), action_name(kIdle)});
    // The walk's name in a part of its own; the search's numbers are 1-based.
    AnimDef* part = static_cast<AnimDef*>(MEM_ALLOC_ZERO(sizeof(AnimDef)));
    make_set(*part, {"Other", action_name(kSit)});
    set.parts[set.part_count++] = part;
    note_anim_names_change();

    struct Case {
        i32 code;
        i16 index;
        u8 kind;
    } cases[] = {{kWalk, 1, 0}, {kIdle, 2, 0}, {kSit, 2, 1}, {kNone, 0, 0}};
    for (i32 pass = 0; pass < 2; ++pass) {  // the second pass is answered from what the first found
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " pass " << pass);
            const AnimDef::Found by_name = set.find_animation(action_name(c.code), 0, nullptr);
            const Found f = find(&set, c.code);
            EXPECT_EQ(f.index, c.index);
            EXPECT_EQ(f.kind, c.kind);
            EXPECT_EQ(f.index, by_name.number);
            EXPECT_EQ(f.kind, by_name.part);
        }
    }

    ASSERT_TRUE(set.remove_part(1));
    EXPECT_EQ(find(&set, kSit).index, 0) << "the part is gone";

    // The same set made again, in another order, where the first stood.
    set.release(false);
    make_set(set, {action_name(kSit), action_name(kIdle), action_name(kWalk)});
    EXPECT_EQ(find(&set, kWalk).index, 3);
    EXPECT_EQ(find(&set, kSit).index, 1);
    EXPECT_EQ(find(&set, kSit).kind, 0);

    const Found none = find(nullptr, kWalk);
    EXPECT_EQ(none.index, 0);
    EXPECT_EQ(none.kind, 0);
}

// The view asks a person's actor for its animation every frame. One whose
// name the actor's set lacks leaves the actor without an animation; it is
// started once, and again only once anything else started one on that
// actor, on another actor, or after another animation. The unit's saved
// record of what it played moves as a start would move it.
TEST_F(ActionAnimationTest, AnAnimationTheSetLacksIsStartedOnceWhileTheActorIsUntouched) {
    constexpr i32 kIdle = ACTION_IDLE, kWalk = ACTION_WALK;
    make_set(set, {action_name(kWalk)});
    ActorDef def;
    def.reset();
    attach_one_triangle(def, 4);
    Actor actor, other;
    for (Actor* a : {&actor, &other}) {
        a->init();
        a->def = &def;
        a->build();
        a->anim = &set;
    }
    Unit unit;
    unit.played_anim = unit.prev_played_anim = i16(kWalk);

    unit.set_animation(kIdle, 100, &actor);
    EXPECT_EQ(actor.anim_index, 0);
    EXPECT_EQ(actor.anim_start, 100) << "the first ask starts it";
    EXPECT_EQ(unit.played_anim, kIdle);
    EXPECT_EQ(unit.prev_played_anim, kWalk);
    unit.set_animation(kIdle, 200, &actor);
    EXPECT_EQ(actor.anim_start, 100) << "asked again of the untouched actor";
    EXPECT_EQ(unit.played_anim, kIdle);
    EXPECT_EQ(unit.prev_played_anim, kIdle) << "as a second start leaves the saved record";

    actor.play_animation(&set, "Elsewhere", 300, 1, 0, 0.0f);
    unit.set_animation(kIdle, 400, &actor);
    EXPECT_EQ(actor.anim_start, 400) << "another start on the actor came between";
    other.play_animation(&set, "Elsewhere", 440, 1, 0, 0.0f);
    unit.set_animation(kIdle, 450, &other);
    EXPECT_EQ(other.anim_start, 450) << "another actor without an animation";
    unit.set_animation(kIdle, 460, &actor);
    EXPECT_EQ(actor.anim_start, 460) << "the record followed the other actor";

    unit.set_animation(kWalk, 500, &actor);
    EXPECT_EQ(actor.anim_index, 1);
    EXPECT_EQ(actor.anim_start, 500);
    unit.set_animation(kWalk, 550, &actor);
    EXPECT_EQ(actor.anim_start, 500) << "a found animation plays on, as before";
    unit.set_animation(kIdle, 600, &actor);
    EXPECT_EQ(actor.anim_start, 600) << "after another animation";
    EXPECT_EQ(actor.anim_index, 0);

    for (Actor* a : {&actor, &other}) {
        a->anim = nullptr;
        a->free();
    }
    def.destroy();
}

// The view turns every shown person's actor every frame. Turned as the last
// turn left it, from the same rotation, the actor is left untouched (its
// pose not made due again); any change of the rotation, of the root's turn,
// of the actor's or the unit's angles, or another actor or owner is turned
// as set_orientation turns it.
TEST_F(ActionAnimationTest, AnActorTurnedAsItStandsIsLeftAndAnyChangeTurnsItAgain) {
    ActorDef def;
    def.reset();
    attach_one_triangle(def, 4);
    Actor actor, second;
    for (Actor* a : {&actor, &second}) {
        a->init();
        a->def = &def;
        a->build();
    }
    Unit unit, other;
    actor.owner = second.owner = &unit;
    D3DMATRIX first, turned;
    matrix_from_angles(&first, 0.5f, 0.0f, 0.0f);
    first._41 = 40.0f;  // the translation is not the turn's
    matrix_from_angles(&turned, 1.25f, 0.0f, 0.0f);
    // Turns `a` by the unit and tells whether the set ran, checking that the
    // actor then holds what set_orientation writes.
    auto turn = [&](Actor& a, const D3DMATRIX& m) {
        a.pose_due = 0;
        unit.turn_actor(&a, m);
        const D3DMATRIX& local = a.get_node()->local;
        for (i32 r = 0; r < 3; ++r)
            for (i32 c = 0; c < 3; ++c) EXPECT_EQ(local.m[r][c], m.m[r][c]) << r << ", " << c;
        float h, p, rl;
        matrix_to_angles(&m, &h, &p, &rl);
        EXPECT_EQ(a.heading, h);
        EXPECT_EQ(a.pitch, p);
        EXPECT_EQ(a.roll, rl);
        const Object& owner = *a.owner;
        EXPECT_EQ(owner.angle_x, h);
        EXPECT_EQ(owner.angle_y, p);
        EXPECT_EQ(owner.angle_z, rl);
        return a.pose_due != 0;
    };
    EXPECT_TRUE(turn(actor, first));
    EXPECT_FALSE(turn(actor, first)) << "turned as it stands";

    struct Case {
        const char* what;
        void (*change)(Actor&, Unit&, Unit&);
        const D3DMATRIX& m;
    };
    const Case cases[] = {
        {"another rotation", [](Actor&, Unit&, Unit&) {}, turned},
        {"the root turned by another call", [](Actor& a, Unit&, Unit&) { a.set_yaw(2.0f); }, first},
        {"the actor's angle written", [](Actor& a, Unit&, Unit&) { a.roll = 0.25f; }, first},
        {"the unit's angle written", [](Actor&, Unit& u, Unit&) { u.angle_x = 3.0f; }, first},
        {"another owner", [](Actor& a, Unit&, Unit& o) { a.owner = &o; }, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actor.owner = &unit;
        turn(actor, first);
        ASSERT_FALSE(turn(actor, first));
        c.change(actor, unit, other);
        EXPECT_TRUE(turn(actor, c.m));
    }
    actor.owner = &unit;
    turn(actor, first);
    EXPECT_TRUE(turn(second, first)) << "another actor";
    EXPECT_TRUE(turn(actor, first)) << "the unit turned another actor since";

    for (Actor* a : {&actor, &second}) {
        a->owner = nullptr;
        a->free();
    }
    def.destroy();
}

}  // namespace
