#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/scene/plane.h"
#include "tests/engine/model/model_fixture.h"
#include "tools/datagen/model_writer.h"

using datagen::AnimationSource;
using datagen::SourceKey;

namespace {

SourceKey at(float time, float x, float y = 0, float z = 0) {
    SourceKey k;
    k.time = time;
    k.translation = {x, y, z};
    return k;
}

class AnimDefTest : public model_test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        def.reset();
        part_blocks = 0;
    }
    void TearDown() override {
        def.release(false);
        mesh.free();
        ModelTest::TearDown();
    }
    void write_source(const char* name, const AnimationSource& source) {
        put(std::string("ANIM\\") + name + ".AM2", datagen::write_animation_source(source));
    }
    // A mesh with `bones` bone nodes and one material.
    void make_mesh(i32 bones) {
        mesh.alloc(0, 0, 1, bones);
        mesh.materials[0].init();
    }
    D3DVECTOR where(i32 bone) const {
        const D3DMATRIX& m = mesh.nodes[bone].local;
        return D3DVECTOR{m._41, m._42, m._43};
    }
    AnimDef def;
    Plane mesh{1, 0};
    i32 part_blocks;
};

TEST_F(AnimDefTest, LoopingWrapsAndClampingHoldsTheLastKey) {
    AnimationSource s;
    s.animations = {{"walk", 1, 1000, 2000}};
    s.tracks = {{at(1000, 0), at(2000, 10)}};
    write_source("WALK", s);
    def.load("ANIM\\", "WALK", false);
    ASSERT_EQ(def.state, AnimDef::STATE_LOADED);
    EXPECT_STREQ(def.name, "WALK");
    EXPECT_STREQ(def.folder, "ANIM\\");
    make_mesh(1);
    i32 n = def.find_animation_number("WALK", 0, nullptr);
    ASSERT_EQ(n, 1);
    // A captured pose far away shows whether a blend happened.
    AnimKey captured{};
    captured.rotation.w = 1;
    captured.translation = {-100, 0, 0};
    def.apply_to_mesh(&mesh, {.animation = n, .time = 2500, .loop = true, .blend_keys = &captured, .blend_time = 300});
    EXPECT_FLOAT_EQ(where(0).x, 5) << "2.5 durations loop to half way, without a blend";
    def.apply_to_mesh(&mesh, {.animation = n, .time = 2500});
    EXPECT_FLOAT_EQ(where(0).x, 10) << "past its end a one-shot animation holds the last key";
    EXPECT_EQ(mesh.nodes[0].dirty, 1);
}

TEST_F(AnimDefTest, StartsBlendOutOfTheCapturedPose) {
    AnimationSource s;
    s.animations = {{"wave", 0, 0, 1000}};
    s.tracks = {{at(0, 0), at(320, 32), at(1000, 100)}, {}};
    write_source("WAVE", s);
    def.load("ANIM\\", "WAVE", false);
    make_mesh(2);
    mesh.nodes[1].local._41 = 77;  // a track without keys leaves its bone alone
    AnimKey captured[2] = {};
    captured[0].rotation.w = 1;
    captured[0].translation = {-100, 0, 0};
    AnimDef* owner = nullptr;
    i32 hints[2] = {-1, -1};
    def.apply_to_mesh(
        &mesh,
        {.animation = 1, .time = 160, .blend_keys = captured, .blend_time = 300, .hint_owner = &owner, .hints = hints});
    EXPECT_FLOAT_EQ(where(0).x, -34) << "half way from the captured pose to the key after start + 300";
    EXPECT_EQ(owner, &def);
    EXPECT_EQ(hints[0], 0);
    def.apply_to_mesh(
        &mesh,
        {.animation = 1, .time = 320, .blend_keys = captured, .blend_time = 300, .hint_owner = &owner, .hints = hints});
    EXPECT_FLOAT_EQ(where(0).x, 32);
    def.apply_to_mesh(
        &mesh,
        {.animation = 1, .time = 660, .blend_keys = captured, .blend_time = 300, .hint_owner = &owner, .hints = hints});
    EXPECT_FLOAT_EQ(where(0).x, 66);
    EXPECT_EQ(hints[0], 1);
    EXPECT_FLOAT_EQ(mesh.nodes[1].local._41, 77);
}

TEST_F(AnimDefTest, BoneMapsRouteTracksAndSkipMissingBones) {
    AnimationSource s;
    s.animations = {{"idle", 0, 0, 100}};
    s.tracks = {{at(0, 1)}, {at(0, 2)}};
    write_source("IDLE", s);
    def.load("ANIM\\", "IDLE", false);
    make_mesh(2);
    mesh.nodes[0].local._41 = 9;
    const i32 map[2] = {BoneTree::kNone, 0};
    def.apply_to_mesh(&mesh, {.animation = 1, .bone_map = map});
    EXPECT_FLOAT_EQ(where(0).x, 2);
    EXPECT_FLOAT_EQ(mesh.nodes[1].local._41, 0);
}

// A track that stands still through an animation poses its bone as its
// first key and leaves a bone holding that key alone (not written, not
// dirty), until anything else writes the bone: another writer, a blend, an
// animation in which the track moves, or keys loaded again.
TEST_F(AnimDefTest, AStillTrackPosesItsKeyAndLeavesItsBoneUntilSomethingElseWritesIt) {
    AnimationSource s;
    s.animations = {{"stand", 0, 0, 1000}, {"step", 0, 1100, 2100}};
    // Track 0 stands (its middle key off by conversion-sized rounding), then
    // steps; track 1 moves off by a hundredth, which is motion.
    s.tracks = {{at(0, 3), at(500, 3.000003f), at(1000, 3), at(1100, 3), at(2100, 8)},
                {at(0, 1), at(1000, 1.01f), at(2100, 1.01f)}};
    write_source("STAND", s);
    def.load("ANIM\\", "STAND", false);
    make_mesh(2);
    auto pose = [&](i32 animation, float time, AnimKey* blend = nullptr) {
        def.apply_to_mesh(&mesh, {.animation = animation, .time = time, .blend_keys = blend, .blend_time = 300});
    };
    auto settle = [&] { TransformNode::update_array(mesh.nodes, mesh.node_count); };

    pose(1, 250);
    EXPECT_EQ(where(0).x, 3.0f);
    EXPECT_EQ(mesh.nodes[0].dirty, TransformNode::DIRTY_LOCAL);
    settle();
    pose(1, 700);
    EXPECT_EQ(where(0).x, 3.0f);
    EXPECT_EQ(mesh.nodes[0].dirty, 0) << "holding its key already, the bone is left alone";
    EXPECT_EQ(mesh.nodes[1].dirty, TransformNode::DIRTY_LOCAL) << "a hundredth is motion";
    EXPECT_FLOAT_EQ(where(1).x, 1.007f);

    D3DMATRIX elsewhere = mesh.nodes[0].local;
    elsewhere._41 = 50;
    mesh.nodes[0].set_local(&elsewhere);
    settle();
    pose(1, 800);
    EXPECT_EQ(where(0).x, 3.0f) << "written by another, the bone is posed again";

    AnimKey captured[2] = {};
    captured[0].rotation.w = captured[1].rotation.w = 1;
    captured[0].translation = {-100, 0, 0};
    pose(1, 150, captured);
    EXPECT_NEAR(where(0).x, -69.1f, 1e-3f) << "a blend poses every track: 0.3 of the way to the key at 500";
    pose(1, 900);
    EXPECT_EQ(where(0).x, 3.0f);

    pose(2, 500);
    EXPECT_FLOAT_EQ(where(0).x, 5.5f) << "where the track moves it is interpolated";
    pose(1, 100);
    EXPECT_EQ(where(0).x, 3.0f);

    // The same definition loaded again from other keys: the bone still
    // marked by the old ones is written again.
    settle();
    s.tracks[0] = {at(0, 4), at(1000, 4)};
    write_source("STAND", s);
    def.release(false);
    def.load("ANIM\\", "STAND", false);
    pose(1, 300);
    EXPECT_EQ(where(0).x, 4.0f);
}

// Posed again at the same time through the same memo, a moving bone is left
// as it is; and a still plan answers for the tracks without asking each. Neither
// may hold once what it was made from changed: another writer of the bone, a
// blend, another mesh posed through the memo between, the definition loaded
// again from other keys, one track's keys made still and prepared by itself.
TEST_F(AnimDefTest, APoseMadeAgainLeavesItsBonesOnlyWhileWhatItWasMadeFromHolds) {
    AnimationSource s;
    s.animations = {{"walk", 0, 0, 1000}};
    // Track 2 stands still throughout, so that the still plan covers the walk.
    s.tracks = {{at(0, 0), at(1000, 10)}, {at(0, 1), at(1000, 2)}, {at(0, 5), at(1000, 5)}};
    write_source("WALK", s);
    def.load("ANIM\\", "WALK", false);
    make_mesh(3);
    Plane other{1, 0};
    other.alloc(0, 0, 1, 2);
    other.materials[0].init();
    PoseMemo memo{};
    auto pose = [&](Plane* target, float time, AnimKey* blend = nullptr) {
        def.apply_to_mesh(target,
                          {.animation = 1, .time = time, .blend_keys = blend, .blend_time = 300, .memo = &memo});
    };
    auto settle = [&] { TransformNode::update_array(mesh.nodes, mesh.node_count); };

    pose(&mesh, 500);
    settle();
    pose(&mesh, 500);
    EXPECT_EQ(mesh.nodes[0].dirty, 0) << "the same pose again leaves the bone";
    EXPECT_FLOAT_EQ(where(0).x, 5);

    D3DMATRIX elsewhere = mesh.nodes[0].local;
    elsewhere._41 = 50;
    mesh.nodes[0].set_local(&elsewhere);
    pose(&mesh, 500);
    EXPECT_FLOAT_EQ(where(0).x, 5) << "written by another, the bone is posed again";

    pose(&other, 200);
    pose(&mesh, 200);
    EXPECT_FLOAT_EQ(where(0).x, 2) << "the memo held the other mesh's pose";

    AnimKey captured[3] = {};
    for (AnimKey& key : captured) {
        key.rotation.w = 1;
        key.translation = {-100, 0, 0};
    }
    pose(&mesh, 200, captured);
    EXPECT_NEAR(where(0).x, -78.0f, 1e-3f) << "a fifth of the way from the captured pose to the key at 1000";
    pose(&mesh, 200);
    EXPECT_FLOAT_EQ(where(0).x, 2) << "after a blend";

    settle();
    s.tracks[0] = {at(0, 20), at(1000, 30)};
    write_source("WALK", s);
    def.release(false);
    def.load("ANIM\\", "WALK", false);
    pose(&mesh, 200);
    EXPECT_FLOAT_EQ(where(0).x, 22) << "the same time in new keys";

    AnimTrack& track = def.tracks[1];
    for (i32 k = 1; k < track.count; k++) {
        track.keys[k].rotation = track.keys[0].rotation;
        track.keys[k].translation = track.keys[0].translation;
    }
    track.prepare_slerp();
    track.prepare_still(def.anims, def.anim_count);
    pose(&mesh, 200);
    EXPECT_EQ(where(1).x, 1.0f);
    settle();
    pose(&mesh, 700);
    EXPECT_EQ(mesh.nodes[1].dirty, 0) << "a track made still by itself poses its key, then leaves the bone";
    other.free();
}

// A looping animation wraps its time as fmod does, to the bit: the pose of a
// loop at a time is the one-shot pose at std::fmod of it. Over times before
// the first end, on and either side of whole lengths, at the top of the exact
// range and past it, and over lengths below 1 and with fractions, where the
// wrap must fall back to fmod.
TEST_F(AnimDefTest, ALoopsTimeIsFmodsToTheBit) {
    make_mesh(1);
    for (const float length : {1000.3f, 1.5f, 33.333f, 0.75f, 3.0f}) {
        AnimationSource s;
        s.animations = {{"spin", 0, 0, length}};
        // A translation that follows the time, so that a time one bit off shows.
        s.tracks = {{at(0, 0), at(length, length)}};
        write_source("SPIN", s);
        def.release(false);
        def.load("ANIM\\", "SPIN", false);
        const float times[] = {0.0f,
                               0.5f,
                               length * 0.5f,
                               length,
                               length * 7.0f,
                               std::nextafter(length * 7.0f, 0.0f),
                               std::nextafter(length * 7.0f, 1e9f),
                               123457.0f,
                               16777215.0f,
                               16777216.0f,
                               16777218.0f,
                               3.0e9f};
        for (const float time : times) {
            def.apply_to_mesh(&mesh, {.animation = 1, .time = time, .loop = true});
            const D3DMATRIX looped = mesh.nodes[0].local;
            def.apply_to_mesh(&mesh, {.animation = 1, .time = std::fmod(time, length)});
            EXPECT_EQ(std::memcmp(&looped, &mesh.nodes[0].local, sizeof(D3DMATRIX)), 0)
                << "length " << length << ", time " << time;
        }
    }
}

// A key's matrix is the maths module's rotation matrix of its quaternion
// with its translation in the last row, bit for bit, for turns about every
// axis and mixed, negative parts and zeros; and a pose between two keys is
// that matrix of the interpolated key (each element is its own formula, so
// a mixed-up element shows).
TEST_F(AnimDefTest, KeyMatricesAreTheRotationOfTheirQuaternionBitForBit) {
    const D3DXQUATERNION turns[] = {
        {0, 0, 0, 1},
        {0.3826834f, 0, 0, 0.9238795f},
        {0, -0.7071068f, 0, 0.7071068f},
        {0, 0, 0.9659258f, -0.258819f},
        {0.1825742f, -0.3651484f, 0.5477226f, 0.7302967f},
        {-0.5f, 0.5f, -0.5f, -0.5f},
        {0.8660254f, 0, -0.5f, 0},
    };
    const D3DVECTOR places[] = {{0, 0, 0}, {1.5f, -2.25f, 100.0f}, {-0.001f, 3e4f, -7.0f}};
    auto expected_of = [](const AnimKey& k) {
        D3DMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &k.rotation);
        m._41 = k.translation.x;
        m._42 = k.translation.y;
        m._43 = k.translation.z;
        return m;
    };
    for (const D3DXQUATERNION& q : turns)
        for (const D3DVECTOR& p : places) {
            AnimKey key{};
            key.rotation = q;
            key.translation = p;
            D3DMATRIX got;
            key.to_matrix(&got);
            const D3DMATRIX expected = expected_of(key);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof(D3DMATRIX)), 0)
                << "quaternion " << q.x << " " << q.y << " " << q.z << " " << q.w << ", place " << p.x;
        }

    // Two keys a wide turn apart and two close together, posed half way
    // and a fifth of the way.
    AnimationSource s;
    s.animations = {{"turn", 0, 0, 1000}};
    s.tracks = {{datagen::rotation_x_key(0, 0.2f, {1, 2, 3}), datagen::rotation_x_key(1000, 2.6f, {-4, 8, 0.5f})},
                {datagen::rotation_x_key(0, 1.0f, {0, 0, 0}), datagen::rotation_x_key(1000, 1.001f, {0, 1, 0})}};
    write_source("TURN", s);
    def.load("ANIM\\", "TURN", false);
    make_mesh(2);
    for (float time : {500.0f, 200.0f}) {
        def.apply_to_mesh(&mesh, {.animation = 1, .time = time});
        for (i32 i = 0; i < 2; i++) {
            const AnimKey pose = AnimKey::interpolate(def.tracks[i].keys[0], def.tracks[i].keys[1], time / 1000.0f);
            const D3DMATRIX expected = expected_of(pose);
            EXPECT_EQ(std::memcmp(&mesh.nodes[i].local, &expected, sizeof(D3DMATRIX)), 0)
                << "track " << i << " at " << time;
        }
    }
}

// Poses made through the keys an actor found last time must be the very
// floats a search from scratch gives, wherever the clock goes: forward by
// less than a key, onto a key, across several keys, back, round a loop, past
// the end, into another animation and back; over evenly and unevenly spaced
// keys, keys sharing a time, a single key, turns wide enough for the sines of
// the interpolation and turns past half a circle (the slerp goes the other
// way round).
TEST_F(AnimDefTest, PosesFromTheLastKeysFoundEqualTheSearchedOnes) {
    AnimationSource s;
    s.animations = {{"all", 0, 0, 1000}, {"late", 0, 600, 1000}};
    std::vector<SourceKey> even, uneven, shared;
    for (i32 i = 0; i <= 25; i++)
        even.push_back(datagen::rotation_x_key(float(i * 40), float(i % 3) * 1.9f, {float(i), float(i * i), 1}));
    for (float t : {0.0f, 5.0f, 10.0f, 400.0f, 410.0f, 1000.0f})
        uneven.push_back(datagen::rotation_x_key(t, t * 0.003f, {t, 0, -t}));
    const float shared_times[] = {0, 0, 200, 200, 200, 600, 1000, 1000};
    for (i32 i = 0; i < 8; i++)
        shared.push_back(datagen::rotation_x_key(shared_times[i], float(i) * 0.7f, {float(i), 2, 3}));
    s.tracks = {even, {at(0, 5)}, uneven, shared, {}};
    write_source("HINTS", s);
    def.load("ANIM\\", "HINTS", false);
    ASSERT_EQ(def.track_count, 5);
    make_mesh(5);
    Plane searched{1, 0};
    searched.alloc(0, 0, 1, 5);
    searched.materials[0].init();

    struct Step {
        i32 animation;
        float time;
        bool loop;
    };
    std::vector<Step> steps;
    for (float t = 0; t < 2600; t += 7) steps.push_back({1, t, true});  // less than a key a step, round two loops
    for (float t : {0.0f, 40.0f, 200.0f, 400.0f, 999.0f, 1000.0f, 1500.0f, 900.0f, 100.0f, 5.0f, 0.0f, 330.0f, 20.0f})
        steps.push_back({1, t, false});  // onto keys, past the end, jumps back and forward
    for (float t = 0; t < 700; t += 90) steps.push_back({2, t, true});
    for (float t : {650.0f, 30.0f, 410.0f}) steps.push_back({1, t, false});

    AnimDef* owner = nullptr;
    i32 hints[5] = {};
    for (const Step& step : steps) {
        def.apply_to_mesh(
            &mesh,
            {.animation = step.animation, .time = step.time, .loop = step.loop, .hint_owner = &owner, .hints = hints});
        def.apply_to_mesh(&searched, {.animation = step.animation, .time = step.time, .loop = step.loop});
        const AnimRecord* record = def.get_animation(step.animation, 0);
        const float duration = record->end - record->start;
        const float t = step.loop ? record->start + std::fmod(step.time, duration)
                                  : record->start + std::clamp(step.time, 0.0f, duration);
        for (i32 i = 0; i < 4; i++) {
            SCOPED_TRACE(testing::Message()
                         << "animation " << step.animation << " at " << step.time << ", track " << i);
            EXPECT_EQ(std::memcmp(&mesh.nodes[i].local, &searched.nodes[i].local, sizeof(D3DMATRIX)), 0);
            const KeySpan span = def.tracks[i].find_keys(t, nullptr);
            EXPECT_EQ(hints[i], span.k0);
            // And both are the interpolated key's matrix.
            const AnimKey& k0 = def.tracks[i].keys[span.k0];
            const AnimKey pose = span.k1 >= 0 ? AnimKey::interpolate(k0, def.tracks[i].keys[span.k1], span.f) : k0;
            D3DMATRIX expected;
            pose.to_matrix(&expected);
            EXPECT_EQ(std::memcmp(&expected, &searched.nodes[i].local, sizeof(D3DMATRIX)), 0);
        }
    }
    searched.free();
}

TEST_F(AnimDefTest, NamesAreFoundInTheDefinitionThenInItsParts) {
    AnimationSource main, first, second;
    main.animations = {{"idle", 0, 0, 10}, {"walk", 0, 10, 20}};
    first.animations = {{"sit", 0, 0, 10}};
    second.animations = {{"Walk", 0, 0, 10}, {"run", 0, 10, 20}};
    write_source("MAIN", main);
    write_source("PART1", first);
    write_source("PART2", second);
    def.load("ANIM\\", "MAIN", false);
    def.id_kind = 3;
    EXPECT_EQ(def.add_part("ANIM\\", "PART1", false), 1);
    EXPECT_EQ(def.add_part("ANIM\\", "PART2", false), 2);
    EXPECT_EQ(def.get_part(2)->id_kind, 3);
    EXPECT_EQ(def.get_part(2)->is_part, 1);
    struct Case {
        const char* name;
        i32 number, part;
    } cases[] = {{"WALK", 2, 0}, {"run", 2, 2}, {"Sit", 1, 1}, {"aaa", 0, 0}, {"zzz", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimDef::Found f = def.find_animation(c.name, 0, nullptr);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.part, c.part);
    }
    EXPECT_STREQ(def.get_animation(2, 2)->name, "run");
    EXPECT_FALSE(def.remove_part(3));
    EXPECT_TRUE(def.remove_part(1));
    EXPECT_EQ(def.find_animation("run", 0, nullptr).part, 1) << "later parts move down";
}

TEST_F(AnimDefTest, AnAlphaTrackMakesTheMaterialBlendedAndKeepsItWhite) {
    AnimationSource s;
    s.animations = {{"fade", 0, 0, 1000}};
    s.tracks = {{at(0, 0)}};
    s.materials = {{{}, {{0, 1}, {1000, 0}}}};
    write_source("FADE", s);
    def.load("ANIM\\", "FADE", false);
    make_mesh(1);
    mesh.materials[0].shade_mode = 0;
    mesh.materials[0].pass = 1;
    mesh.update_all_opaque();
    ASSERT_EQ(mesh.all_opaque, 1);
    def.apply_to_mesh(&mesh, {.animation = 1, .time = 500});
    EXPECT_EQ(mesh.all_opaque, 0) << "the fading material must be drawn by the translucent pass";
    const Material& m = mesh.materials[0];
    EXPECT_EQ(m.color.r, 255);
    EXPECT_EQ(m.color.g, 255);
    EXPECT_EQ(m.color.b, 255);
    EXPECT_EQ(m.color.a, 127);
    EXPECT_EQ(m.pass, 2);
    EXPECT_EQ(m.shade_mode, 10);
    EXPECT_EQ(m.flags & 0xF00, 0x100u);
    EXPECT_NE(mesh.flags_a & Plane::FLAG_A_TINT, 0);
}

TEST_F(AnimDefTest, KeysBecomeRelativeToTheirParentBones) {
    AnimationSource s;
    s.animations = {{"reach", 0, 0, 100}};
    // Parent turned a quarter about x and moved; the child one unit along
    // the parent's y axis, which the turn points along model z.
    SourceKey parent = datagen::rotation_x_key(0, float(M_PI / 2), {1, 0, 0});
    SourceKey child = datagen::rotation_x_key(0, float(M_PI / 2), {1, 0, 1});
    s.tracks = {{parent}, {child}};
    write_source("REACH", s);
    put("ANIM\\REACH.AM3", datagen::write_bone_data({{0, "bip01", {1}}, {1, "bip01 head", {}}}));
    def.load("ANIM\\", "REACH", false);
    ASSERT_NE(def.bones, nullptr);
    EXPECT_EQ(def.keys_relative, 1);
    const AnimKey& root = def.tracks[0].keys[0];
    const AnimKey& local = def.tracks[1].keys[0];
    EXPECT_FLOAT_EQ(root.translation.x, 1) << "top-level bones stay in model space";
    EXPECT_NEAR(local.translation.x, 0, 1e-5);
    EXPECT_NEAR(local.translation.y, 1, 1e-5);
    EXPECT_NEAR(local.translation.z, 0, 1e-5);
    EXPECT_NEAR(std::fabs(local.rotation.w), 1, 1e-5) << "no turn left relative to the parent";
}

TEST_F(AnimDefTest, ACurrentCacheIsReadAndANewerSourceOrBoneFileWins) {
    namespace fs = std::filesystem;
    AnimationSource source, cached;
    source.animations = {{"from source", 0, 0, 10}};
    source.tracks = {{at(0, 1)}};
    cached.animations = {{"from cache", 0, 0, 10}};
    cached.tracks = {{at(0, 2)}};
    write_source("C", cached);
    {
        AnimDef maker;
        maker.reset();
        maker.load("ANIM\\", "C", false);
        File out;
        ASSERT_TRUE(out.create("ANIM\\MAN.AMT", true, false));
        EXPECT_EQ(maker.write_amt(out), 1);
        out.close();
        maker.release(false);
    }
    write_source("MAN", source);
    put("ANIM\\MAN.AM3", datagen::write_bone_data({{0, "bip01", {}}}));
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time("ANIM/MAN.AM2", now - std::chrono::hours(2));
    fs::last_write_time("ANIM/MAN.AM3", now - std::chrono::hours(2));
    fs::last_write_time("ANIM/MAN.AMT", now - std::chrono::hours(1));

    def.load("ANIM\\", "MAN", false);
    EXPECT_EQ(def.find_by_name("from cache"), 1);
    EXPECT_NE(def.bones, nullptr) << "the bone data are read beside the cache";
    def.release(false);

    fs::last_write_time("ANIM/MAN.AM3", now);
    def.load("ANIM\\", "MAN", false);
    EXPECT_EQ(def.find_by_name("from source"), 1) << "bone data newer than the cache";
    def.release(false);

    fs::last_write_time("ANIM/MAN.AM3", now - std::chrono::hours(2));
    fs::last_write_time("ANIM/MAN.AM2", now);
    def.load("ANIM\\", "MAN", false);
    EXPECT_EQ(def.find_by_name("from source"), 1) << "a source newer than the cache";
    def.release(false);

    fs::last_write_time("ANIM/MAN.AM2", now - std::chrono::hours(2));
    fs::remove("ANIM/MAN.AM3");
    def.load("ANIM\\", "MAN", false);
    EXPECT_EQ(def.find_by_name("from cache"), 1) << "without bone data a newer cache still counts";
    EXPECT_EQ(def.bones, nullptr);
}

TEST_F(AnimDefTest, TheCacheHoldsWhatTheSourceLoadMade) {
    AnimationSource s;
    s.header = {1, 2, 3, 4, 5, 6, 7, 8};
    s.animations = {{"a", 1, 0, 500}, {"b", 0, 500, 900}};
    s.tracks = {{datagen::rotation_x_key(0, 0.5f, {1, 2, 3}), at(500, 4)}, {at(100, 5)}};
    s.materials = {{{{0, 1, 0.5f, 0.25f}}, {}}, {{}, {{0, 0.5f}}}};
    s.events = {{{9, 8, 7, 6}, -1, "step", 1}, {{1, 1, 1, 1}, 1, "land", 0}};
    write_source("FULL", s);
    def.load("ANIM\\", "FULL", false);
    ASSERT_NE(def.events, nullptr);
    EXPECT_EQ(def.events->events[0].bone, BoneTree::kNone) << "-1 in the file is none in memory";
    File out;
    ASSERT_TRUE(out.create("ANIM\\FULL.AMT", true, false));
    ASSERT_EQ(def.write_amt(out), 1);
    out.close();

    AnimDef back;
    back.reset();
    FileMem image;
    ASSERT_TRUE(image.open("ANIM\\FULL.AMT", true, false));
    ASSERT_EQ(back.read_amt(image), 1);
    ASSERT_EQ(back.track_count, 2);
    ASSERT_EQ(back.anim_count, 2);
    EXPECT_EQ(std::memcmp(back.header_extra, def.header_extra, 8), 0);
    for (i32 i = 0; i < 2; i++) {
        ASSERT_EQ(back.tracks[i].count, def.tracks[i].count);
        EXPECT_EQ(std::memcmp(back.tracks[i].keys, def.tracks[i].keys, size_t(def.tracks[i].count) * 32), 0);
        EXPECT_STREQ(back.anims[i].name, def.anims[i].name);
        EXPECT_EQ(back.anims[i].attribute, def.anims[i].attribute);
        EXPECT_EQ(back.anims[i].end, def.anims[i].end);
    }
    ASSERT_EQ(back.material_track_count, 2);
    EXPECT_EQ(back.color_tracks[0].count, 1);
    EXPECT_FLOAT_EQ(back.color_tracks[0].keys[0].green, 0.5f);
    EXPECT_EQ(back.color_tracks[1].count, 0);
    EXPECT_EQ(back.alpha_tracks[1].count, 1);
    ASSERT_NE(back.events, nullptr);
    EXPECT_EQ(back.events->events[0].bone, BoneTree::kNone);
    EXPECT_EQ(back.events->events[1].bone, 1);
    EXPECT_STREQ(back.events->events[1].name, "land");
    back.state = AnimDef::STATE_LOADED;
    back.release(false);
}

TEST_F(AnimDefTest, CutAndDamagedSourcesKeepWhatWasReadAndAreLogged) {
    AnimationSource s;
    s.animations = {{"a", 0, 0, 100}};
    s.tracks = {{at(0, 1), at(100, 2)}, {at(0, 3)}};
    const std::string whole = datagen::write_animation_source(s);
    std::string huge = whole;
    const size_t first_track = 16 + 62;
    huge[first_track + 3] = 0x7F;  // a key count far past the file
    struct Case {
        const char* what;
        std::string bytes;
        i32 keys0;
    } cases[] = {
        {"cut in the second track", whole.substr(0, whole.size() - 20), 2},
        {"key count past the end", huge, 0},
        {"cut in the header", whole.substr(0, 10), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimDef d;
        d.reset();
        model_test::Image img(c.bytes, "ANIM\\CUT.AM2");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(d.read_am2(img.file), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Animation file \"ANIM\\CUT.AM2\" is damaged or cut short\n");
        if (c.keys0 >= 0) {
            EXPECT_EQ(d.tracks[0].count, c.keys0);
        }
        d.state = AnimDef::STATE_LOADED;
        d.release(false);
    }
}

TEST_F(AnimDefTest, AMissingSourceIsFatal) {
    EXPECT_EXIT(def.load("ANIM\\", "NONE", false), ::testing::ExitedWithCode(254),
                "Error loading Animation : ANIM.NONE.AM2");
}

TEST_F(AnimDefTest, KeyReductionKeepsEndsAndTheWindow) {
    AnimTrack t{};
    const i32 n = 21;
    t.grow(n);
    for (i32 i = 0; i < n; i++) {
        t.keys[i].time = float(i * 50);
        t.keys[i].rotation = (i % 2) ? D3DXQUATERNION(0, 0, 0, -1) : D3DXQUATERNION(0, 0, 0, 1);
        t.keys[i].translation = {float(i), 0, 0};  // a straight line: every middle key is redundant
    }
    t.reduce();
    EXPECT_LT(t.count, n);
    EXPECT_EQ(t.keys[0].time, 0);
    EXPECT_EQ(t.keys[t.count - 1].time, 1000);
    for (i32 i = 1; i < t.count; i++) EXPECT_LE(t.keys[i].time - t.keys[i - 1].time, 250.1f);
    t.free();
}

}  // namespace
