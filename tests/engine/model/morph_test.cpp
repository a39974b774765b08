// Morph data and animations read from files made by the datagen writers: the
// shape after loading, timed transitions (halfway and the snap at the end),
// weighted blends, looping animations, writing into a mesh once per clock
// value, and the refusals of bad files.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/model/morph.h"
#include "engine/scene/plane.h"
#include "tests/engine/model/model_fixture.h"
#include "tools/datagen/morph_writer.h"

namespace {

using datagen::MorphBaseVertex;
using model_test::ModelTest;

// Kind-1 vertices: position, then the normal at byte 12.
D3DVECTOR vertex_position(Plane& mesh, i32 v) {
    // get_vertices() reports the size of one vertex, used here as the step to vertex v. Only the
    // leading position is copied out.
    i32 size = 0;
    auto* bytes = static_cast<u8*>(mesh.get_vertices(&size));
    D3DVECTOR p;
    std::memcpy(&p, bytes + v * size, sizeof(p));
    return p;
}

class MorphTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Transitions and animations are measured against this global clock; starting at 1000
        // gives the tests below their round times.
        sys.game_time_ms = 1000;
        // One mesh of four vertices; vertices 1 and 3 are morphable.
        const MorphBaseVertex v1{1, {1, 0, 0}, {0, 0, 1}};
        const MorphBaseVertex v3{3, {3, 0, 0}, {0, 0, 1}};
        datagen::MorphDataFile file;
        file.meshes = {{4, {v1, v3}}};
        // Each target lists its moved vertices per mesh. Rest moves none and so keeps the base
        // shape, Smile moves both morphable vertices, and Frown moves only vertex 3.
        file.targets = {
            {"Rest", {{}}},
            {"Smile",
             {{datagen::morph_entry(v1, {1, 10, 0}, {0, 1, 0}), datagen::morph_entry(v3, {3, 20, 0}, {0, 1, 0})}}},
            {"Frown", {{datagen::morph_entry(v3, {3, -20, 0}, {0, 0, 1})}}},
        };
        put("MORPH\\FACE.MDA", datagen::write_morph_data(file));
        morph.reset();
        mesh.alloc(4, 1, 1, 1);
        mesh.set_triangle(0, 0, 0, 1, 2);
        i32 size = 0;
        void* vertices = mesh.get_vertices(&size);
        // Cleared so that a vertex the morph never writes reads back as 0.
        std::memset(vertices, 0, size_t(4 * size));
    }
    void TearDown() override {
        // The morph and the mesh are released before the base class counts the heap blocks, and
        // the global clock goes back to 0 for tests that follow.
        morph.destroy();
        mesh.free();
        sys.game_time_ms = 0;
        ModelTest::TearDown();
    }
    void load() { morph.load("face", "MORPH\\", "FACE", nullptr); }
    // Applies at `now` and returns the position of mesh vertex 3.
    D3DVECTOR apply_at(u32 now) {
        // The mesh is written once per clock value, so a caller that expects a new shape has to
        // pass a new time.
        sys.game_time_ms = now;
        morph.apply_to_mesh(&mesh, nullptr);
        return vertex_position(mesh, 3);
    }

    MorphData morph;
    Plane mesh{1, 0};
};

TEST_F(MorphTest, LoadingSetsTheFirstTargetAndWritesOnlyMorphableVertices) {
    load();
    ASSERT_EQ(morph.target_count, 3);
    // Target numbers count from 1 in file order, Rest being 1, and 0 means none. The targets and
    // weights arrays count from 0, so Smile is number 2 but element 1.
    EXPECT_EQ(morph.current_target, 1);
    EXPECT_EQ(morph.find_target("SMILE"), 2) << "names compare without case";
    EXPECT_EQ(morph.find_target("wink"), 0);
    morph.set_target("Smile");
    EXPECT_FLOAT_EQ(apply_at(1000).y, 20.0f);
    EXPECT_FLOAT_EQ(vertex_position(mesh, 1).y, 10.0f);
    EXPECT_FLOAT_EQ(vertex_position(mesh, 2).y, 0.0f) << "a vertex that is not morphable is left alone";

    morph.set_target("wink");
    EXPECT_EQ(morph.current_target, 2) << "an unknown name changes nothing";
}

TEST_F(MorphTest, TimedTransitionIsHalfwayAtHalfTimeAndExactAtTheEnd) {
    load();
    morph.set_target_over("Smile", 500);
    // Between two shapes no target is current; the goal waits in pending_target until the last
    // step.
    EXPECT_EQ(morph.current_target, 0);
    EXPECT_EQ(morph.pending_target, 2);
    // 100 of 500 ms is a fifth of the way from y = 0 to y = 20.
    EXPECT_NEAR(apply_at(1100).y, 4.0f, 1e-4);
    EXPECT_NEAR(apply_at(1250).y, 10.0f, 1e-4) << "halfway, built from incremental steps";
    EXPECT_FLOAT_EQ(apply_at(1500).y, 20.0f) << "the last step snaps to the target";
    EXPECT_EQ(morph.current_target, 2);
    EXPECT_FLOAT_EQ(apply_at(1700).y, 20.0f);
}

TEST_F(MorphTest, ApplyWritesTheMeshOncePerClockValue) {
    load();
    morph.set_target("Smile");
    apply_at(2000);
    i32 size = 0;
    auto* bytes = static_cast<u8*>(mesh.get_vertices(&size));
    const float scribble = -99.0f;
    // Vertex 3 starts at 3 * size, and y follows the four bytes of x. The value written by hand
    // survives only if the second apply leaves the mesh alone.
    std::memcpy(bytes + 3 * size + 4, &scribble, 4);
    EXPECT_FLOAT_EQ(apply_at(2000).y, -99.0f) << "a second apply in the same clock value does nothing";
}

TEST_F(MorphTest, WeightsBlendTheDeltasAndZeroWeightsAddNothing) {
    load();
    const float weights[3] = {0.0f, 0.5f, 0.25f};
    morph.set_weights(weights);
    EXPECT_EQ(morph.current_target, 0);
    // 10 from Smile and -5 from Frown add up to 5 on a base of y = 0. Vertex 1 also comes to 5,
    // but from half of Smile's 10 alone.
    EXPECT_FLOAT_EQ(apply_at(1001).y, 0.5f * 20.0f + 0.25f * -20.0f);
    EXPECT_FLOAT_EQ(vertex_position(mesh, 1).y, 5.0f) << "Frown has no entry for vertex 1";
}

TEST_F(MorphTest, RestartingATransitionCatchesUpWithTheOldDuration) {
    load();
    morph.set_target("Rest");
    morph.set_target_over_at("Smile", 1000, 1000);
    apply_at(1200);  // 0.2 of the way: y = 4
    sys.game_time_ms = 1300;
    // The mesh was last applied at 1200, so the old transition must first be carried on to 1300.
    // Starting from y = 4 instead of 6 would miss the value expected at 1350, which is -7.
    morph.set_target_over_at("Frown", 1300, 100);
    // 1200..1300 of the old transition is 0.1 of it: the new one starts at
    // y = 6 and runs to -20 over 100 ms.
    EXPECT_NEAR(apply_at(1350).y, 6.0f + 0.5f * (-20.0f - 6.0f), 1e-3);
    EXPECT_FLOAT_EQ(apply_at(1400).y, -20.0f);
}

TEST_F(MorphTest, AnimationLoopsAndGivesKeylessTracksZero) {
    load();
    put("MORPH\\FACE.MA",
        datagen::write_morph_animation(2000, {{"smile", {{0, 0}, {1000, 1}}}, {"Unknown", {{0, 1}}}, {"Frown", {}}}));
    // The test never frees this. It is handed to morph below, and the block count at teardown
    // holds only if morph.destroy() gives it back.
    MorphAnimation* anim = static_cast<MorphAnimation*>(MEM_ALLOC_ZERO(i32(sizeof(MorphAnimation))));
    anim->load("MORPH\\", "FACE", &morph);
    morph.animation = anim;
    morph.animating = 1;
    morph.anim_start = 1000;
    EXPECT_NEAR(apply_at(3500).y, 10.0f, 1e-4) << "2500 ms into a 2000 ms loop is 500: smile weight 0.5";
    // Tracks follow the targets' order, not the file's: 0 is Rest, 1 Smile and 2 Frown. Rest has
    // no keys in the file, so its track stays empty.
    EXPECT_EQ(anim->tracks[0].key_count, 0) << "the unknown name's keys went to no target";

    const MorphAnimation::Track frown = anim->tracks[2];
    EXPECT_EQ(frown.key_count, 0);
    EXPECT_FLOAT_EQ(MorphAnimation::weight_at(frown, 100.0f), 0.0f);
    sys.game_time_ms = 4000;
    anim->apply(&morph, 2500, false);
    // positions counts morphable vertices only, so element 1 is mesh vertex 3. Smile's last key
    // has weight 1, which gives its full height of 20.
    EXPECT_FLOAT_EQ(morph.positions[1].y, 20.0f) << "past the end without loop: the last key's weight";
}

TEST_F(MorphTest, CopyTakesTheShapesAndTransformsThem) {
    load();
    D3DMATRIX move{};
    move._11 = move._22 = move._33 = move._44 = 1.0f;
    // The translation sits in the fourth row, as Direct3D's row vectors need it. Vertex 3 moves
    // from x = 3 to 103, while a delta, being a direction, ignores this row.
    move._41 = 100.0f;
    MorphData copy;
    copy.reset();
    copy.copy_from(&morph, &move);
    EXPECT_EQ(copy.target_count, 3);
    EXPECT_FLOAT_EQ(copy.targets[1].positions[1].x, 103.0f) << "positions move as points";
    EXPECT_FLOAT_EQ(copy.targets[1].delta_positions[1].y, 20.0f) << "deltas turn as directions";
    // The fixture knows only morph, so the copy has to give back its blocks here, before the
    // teardown count.
    copy.destroy();
}

TEST_F(MorphTest, WriterBytesMatchTheLayout) {
    datagen::MorphDataFile file;
    file.meshes = {{2, {{1, {1, 2, 3}, {0, 0, 1}}}}};
    file.targets = {{"A", {{}}}};
    const std::string bytes = datagen::write_morph_data(file);
    // The mesh count takes 4 bytes, the vertex and morphable counts 8, and one vertex 28: its
    // index, position and normal. Then come the target count with 4, a name field of 50, and the
    // empty entry list's count with 4.
    ASSERT_EQ(bytes.size(), 4u + 8 + 28 + 4 + 50 + 4);
    // The explicit length is needed because the bytes contain zeros, at which a plain string
    // literal would end.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\1\0\0\0\2\0\0\0\1\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\1\0\0\0", 4)) << "the vertex index";
    EXPECT_EQ(bytes.substr(16, 4), std::string("\0\0\x80\x3F", 4)) << "1.0f";
    EXPECT_EQ(bytes.substr(40, 5), std::string("\1\0\0\0A", 5));
}

using MorphDeathTest = MorphTest;

TEST_F(MorphDeathTest, BadFilesAreRefusedNamingThem) {
    EXPECT_EXIT(morph.load("x", "MORPH\\", "NONE", nullptr), ::testing::ExitedWithCode(254),
                "Error loading Morph Data : MORPH.NONE.MDA");

    const MorphBaseVertex v1{1, {1, 0, 0}, {0, 0, 1}};
    datagen::MorphDataFile stray;
    stray.meshes = {{4, {v1}}};
    datagen::MorphEntry e = datagen::morph_entry(v1, {0, 1, 0}, {0, 1, 0});
    // Starts as a valid entry for vertex 1 and is then pointed at vertex 2, which the mesh has but
    // does not list as morphable.
    e.index = 2;
    stray.targets = {{"Smile", {{e}}}};
    put("MORPH\\STRAY.MDA", datagen::write_morph_data(stray));
    EXPECT_EXIT(morph.load("x", "MORPH\\", "STRAY", nullptr), ::testing::ExitedWithCode(254),
                "MORPH.STRAY.MDA: target \"Smile\" names vertex 2 of mesh 1, which is not morphable");

    const std::string whole = datagen::write_morph_data(stray);
    // Cut from the stray file, yet the expected message is the general load error: the missing
    // bytes are reported ahead of the stray vertex.
    put("MORPH\\CUT.MDA", whole.substr(0, whole.size() - 6));
    EXPECT_EXIT(morph.load("x", "MORPH\\", "CUT", nullptr), ::testing::ExitedWithCode(254),
                "Error loading Morph Data : MORPH.CUT.MDA");

    // The morph data is loaded inside the statement, so this happens in the child process and the
    // fixture's own morph stays unloaded.
    EXPECT_EXIT(
        {
            load();
            MorphAnimation a{};
            a.load("MORPH\\", "NONE", &morph);
        },
        ::testing::ExitedWithCode(254), "Error loading Morph Animation : MORPH.NONE.MA");
}

}  // namespace
