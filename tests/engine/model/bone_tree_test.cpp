/*
 * Writes bone entries into an in-memory image, reads them back as a linked tree, and checks the
 * tree's links, its names in the shared registry, and the matching and copying of trees. Tests
 * that need a loaded tree go through read(), which resets the tree first, and then walk the
 * parent, child and sibling links. The trees a and b belong to the fixture and are deinitialised
 * before the base class counts heap blocks. The last two tests feed bad input: impossible indices
 * and cycles end the process, while data cut short makes the read return 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/bone_tree.h"
#include "tests/engine/model/model_fixture.h"
#include "tools/datagen/model_writer.h"

using datagen::BoneEntry;
using model_test::Image;

namespace {

class BoneTreeTest : public model_test::ModelTest {
protected:
    // The trees give up their blocks first, because ModelTest::TearDown() compares the tracked
    // heap's block count with the one taken at set-up.
    void TearDown() override {
        a.deinit();
        b.deinit();
        ModelTest::TearDown();
    }
    void read(BoneTree& tree, const std::vector<BoneEntry>& entries) {
        tree.reset();
        // The image dies when this helper returns, so tests that use the tree afterwards rely on
        // it keeping nothing of these bytes. The ASSERT below leaves only the helper, not the
        // calling test.
        Image img(datagen::write_bone_data(entries));
        ASSERT_EQ(tree.read(img.file), 1);
    }
    std::vector<i32> children(const BoneTree& t, i32 node) {
        std::vector<i32> out;
        for (i32 c = t.first_child(node); c != BoneTree::kNone; c = t.next_sibling(c)) out.push_back(c);
        return out;
    }
    BoneTree a{}, b{};
};

TEST_F(BoneTreeTest, ChildIndicesBeyondTheEntriesGrowTheTree) {
    std::vector<BoneEntry> entries;
    for (i32 i = 0; i < 10; i++) entries.push_back({i, "bone " + std::to_string(i), {}});
    // Child 12 lies beyond the entries 0 to 9, so the tree grows to 13 nodes. Nodes 10 and 11 have
    // no entry of their own: they keep name id 0 and hang at the top level.
    entries[2].children = {12, 5, 3};
    read(a, entries);
    EXPECT_EQ(a.count, 13);
    EXPECT_EQ(a.node(10)->name_id, 0);
    EXPECT_EQ(a.node(11)->name_id, 0);
    EXPECT_EQ(a.parent(11), BoneTree::kTop);
    EXPECT_EQ(children(a, 2), (std::vector<i32>{12, 5, 3})) << "children stay in file order";
    EXPECT_EQ(children(a, BoneTree::kTop), (std::vector<i32>{0, 1, 2, 4, 6, 7, 8, 9, 10, 11}))
        << "the top level in index order";
    EXPECT_STREQ(a.bone_name(5), "bone 5");
    // Walking back from the last child meets the same children.
    EXPECT_EQ(a.last_child(2), 3);
    EXPECT_EQ(a.prev_sibling(3), 5);
    EXPECT_EQ(a.prev_sibling(12), BoneTree::kNone);
}

TEST_F(BoneTreeTest, NamesIgnoreCaseAndEmptyNamesCount) {
    read(a, {{0, "BIP01", {1, 2}}, {1, "BIP01 HEAD", {}}, {2, "", {}}});
    EXPECT_EQ(bone_name_res.find("bip01"), BONE_ROOT);
    EXPECT_EQ(a.find_bone(BONE_HEAD), 1);
    EXPECT_EQ(a.find_bone_by_name("Bip01 Head"), 1);
    EXPECT_EQ(a.find_bone_by_name("no such bone"), BoneTree::kNone);
    EXPECT_NE(a.node(2)->name_id, 0) << "an empty name is registered like any other";
    EXPECT_EQ(bone_name_res.get_or_add(""), a.node(2)->name_id) << "and is not held twice";
    // Id 0, which a node without a name carries, reads as an empty string; the id one past the
    // count reads as null.
    EXPECT_EQ(bone_name_res.name_of(0), std::string());
    EXPECT_EQ(bone_name_res.name_of(bone_name_res.count() + 1), nullptr);
}

TEST_F(BoneTreeTest, RegistryKeepsItsIndexSortedAsItGrows) {
    const char* names[] = {"zeta", "Alpha", "mid", "beta", "Omega", "aardvark"};
    for (const char* n : names) bone_name_res.add(n);
    // The index holds name ids in name order, so neighbours are compared through name_of(). The
    // fixed names from set-up are in the same index and are checked along with the six added here.
    for (i32 i = 1; i < bone_name_res.count(); i++)
        EXPECT_LE(strcasecmp(bone_name_res.name_of(bone_name_res.index[i - 1]),
                             bone_name_res.name_of(bone_name_res.index[i])),
                  0);
    for (const char* n : names) EXPECT_STREQ(bone_name_res.name_of(bone_name_res.find(n)), n);
    EXPECT_EQ(bone_name_res.find("ALPHA"), bone_name_res.find("alpha"));
}

TEST_F(BoneTreeTest, BoneMaps) {
    // map[i] is the receiver's index for source bone i, or kNone. In the second case the source's
    // "a" sits at receiver index 1, "b" at 0 and "c" nowhere, which gives {1, 0, kNone}. An empty
    // map means that only needs_bone_map() is checked.
    struct Case {
        const char* what;
        std::vector<BoneEntry> receiver, source;
        bool needs;
        std::vector<i32> map;
    } cases[] = {
        {"same names, receiver longer",
         {{0, "a", {}}, {1, "b", {}}, {2, "c", {}}},
         {{0, "a", {}}, {1, "b", {}}},
         false,
         {0, 1}},
        {"names at other indices",
         {{0, "b", {}}, {1, "a", {}}, {2, "x", {}}},
         {{0, "a", {}}, {1, "b", {}}, {2, "c", {}}},
         true,
         {1, 0, BoneTree::kNone}},
        {"unnamed receiver with fewer bones", {{0, "", {}}}, {{0, "a", {}}, {1, "b", {}}}, true, {}},
        {"neither named", {}, {}, true, {0, BoneTree::kNone}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty entry lists stand for trees allocated without names, one node against two. Bones
        // then match by index: 0 goes to 0, and 1 has no partner.
        if (c.receiver.empty()) {
            a.reset();
            a.alloc(1);
            b.reset();
            b.alloc(2);
        } else {
            read(a, c.receiver);
            read(b, c.source);
        }
        EXPECT_EQ(a.needs_bone_map(b), c.needs);
        if (!c.map.empty()) {
            // No expected map holds a 7, so an element that build_bone_map() leaves unwritten
            // shows up in the comparison.
            std::vector<i32> map(size_t(b.count), 7);
            a.build_bone_map(map.data(), b);
            EXPECT_EQ(map, c.map);
        }
        a.deinit();
        b.deinit();
    }
}

TEST_F(BoneTreeTest, CopyKeepsEveryNodeAndTheSentinel) {
    read(a, {{0, "root", {1}}, {1, "arm", {}}});
    b.copy(a);
    ASSERT_NE(b.block, a.block);
    // Two bones but three nodes compared: the extra one is the sentinel.
    EXPECT_EQ(std::memcmp(a.block, b.block, 3 * sizeof(BoneNode)), 0);
    EXPECT_EQ(b.first_child(BoneTree::kTop), 0);
}

TEST_F(BoneTreeTest, BadIndicesAndCyclesAreFatalNamingTheFile) {
    struct Case {
        const char* what;
        std::vector<BoneEntry> entries;
    } cases[] = {
        {"negative bone", {{-1, "a", {}}}},
        {"bone past the limit", {{BoneTree::kMaxBones, "a", {}}}},
        {"negative child", {{0, "a", {-5}}}},
        {"bone its own child", {{3, "a", {3}}}},
        {"parent cycle", {{1, "a", {2}}, {2, "b", {1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The statement runs in a child process, so the exit does not end the test program. The
        // expected text is a regular expression whose dots also match the backslashes of the file
        // name.
        EXPECT_EXIT(
            {
                BoneTree t{};
                Image img(datagen::write_bone_data(c.entries), "MODEL\\MAN.AM3");
                t.read(img.file);
            },
            ::testing::ExitedWithCode(254), "Bone data \"MODEL.MAN.AM3\" is damaged");
    }
}

TEST_F(BoneTreeTest, CutDataIsRefusedWithALogLine) {
    std::string bytes = datagen::write_bone_data({{0, "a", {1}}, {1, "b", {}}});
    for (size_t cut : {size_t(2), size_t(20), bytes.size() - 2}) {
        SCOPED_TRACE(cut);
        Image img(bytes.substr(0, cut), "MODEL\\MAN.AM3");
        a.reset();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(a.read(img.file), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Bone data file \"MODEL\\MAN.AM3\" is damaged or cut short\n");
        // A failed read must leave no half-filled block in the tree.
        EXPECT_EQ(a.block, nullptr);
    }
}

}  // namespace
