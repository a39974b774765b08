#include "engine/scene/transform_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/scene/plane.h"
#include "engine/math/vector.h"

namespace {

D3DMATRIX translation(float x, float y, float z) {
    D3DMATRIX m;
    D3DVECTOR v{x, y, z};
    return *matrix_translation(&m, &v);
}

void expect_translation(const D3DMATRIX& m, float x, float y, float z) {
    EXPECT_FLOAT_EQ(m._41, x);
    EXPECT_FLOAT_EQ(m._42, y);
    EXPECT_FLOAT_EQ(m._43, z);
}

void expect_diagonal(const D3DMATRIX& m, float d) {
    EXPECT_FLOAT_EQ(m._11, d);
    EXPECT_FLOAT_EQ(m._22, d);
    EXPECT_FLOAT_EQ(m._33, d);
}

bool is_identity(const D3DMATRIX& m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// Records which nodes recomputed, in order.
std::vector<int> recomputed;
void record(void* user) { recomputed.push_back(int(reinterpret_cast<intptr_t>(user))); }

}  // namespace

TEST(TransformNode, WorldIsLocalTimesParentWorld) {
    TransformNode root;
    TransformNode child;
    child.set_parent(&root);
    D3DMATRIX t = translation(1, 2, 3);
    root.set_local(&t);
    t = translation(0, 1, 0);
    child.set_local(&t);

    EXPECT_EQ(child.update_world(1), 1);
    expect_translation(root.world, 1, 2, 3);
    EXPECT_TRUE(is_identity(root.scale_matrix));
    expect_translation(child.world, 1, 3, 3);
    EXPECT_TRUE(is_identity(child.scale_matrix));
}

TEST(TransformNode, UpdatesLazilyAndParentsFirst) {
    recomputed.clear();
    TransformNode grand(reinterpret_cast<void*>(1), record);
    TransformNode parent(reinterpret_cast<void*>(2), record);
    TransformNode node(reinterpret_cast<void*>(3), record);
    parent.set_parent(&grand);
    node.set_parent(&parent);
    EXPECT_EQ(node.update_world(1), 0) << "a fresh node is clean";
    EXPECT_TRUE(recomputed.empty());

    D3DMATRIX t = translation(5, 0, 0);
    grand.set_local(&t);  // the callback runs for the write as well
    recomputed.clear();
    EXPECT_EQ(node.update_world(1), 1);
    EXPECT_EQ(recomputed, (std::vector<int>{1, 2, 3}));
    expect_translation(node.world, 5, 0, 0);

    recomputed.clear();
    EXPECT_EQ(node.update_world(1), 0);
    EXPECT_TRUE(recomputed.empty());

    // Without the parent test a dirty ancestor is not looked at.
    t = translation(6, 0, 0);
    grand.set_local(&t);
    recomputed.clear();
    EXPECT_EQ(node.update_world(0), 0);
    EXPECT_EQ(grand.update_tree(), 1);
    EXPECT_EQ(recomputed, (std::vector<int>{1, 2, 3}));

    // A write halfway up, under a clean root, is found on the way up too, and
    // only what hangs below it is computed again.
    t = translation(0, 2, 0);
    parent.set_local(&t);
    recomputed.clear();
    EXPECT_EQ(node.update_world(1), 1);
    EXPECT_EQ(recomputed, (std::vector<int>{2, 3}));
    expect_translation(node.world, 6, 2, 0);
}

TEST(TransformNode, SetParentKeepsChildListsLinked) {
    TransformNode a, b, x, y, z;
    x.set_parent(&a);
    y.set_parent(&a);
    z.set_parent(&a);
    EXPECT_EQ(a.first_child, &x);
    EXPECT_EQ(a.last_child, &z);

    y.set_parent(&a);  // current parent: nothing moves
    EXPECT_EQ(x.next_sibling, &y);
    EXPECT_EQ(y.next_sibling, &z);

    y.set_parent(&b);  // from the middle
    EXPECT_EQ(x.next_sibling, &z);
    EXPECT_EQ(z.prev_sibling, &x);
    EXPECT_EQ(b.first_child, &y);
    EXPECT_EQ(b.last_child, &y);
    EXPECT_EQ(y.prev_sibling, nullptr);
    EXPECT_EQ(y.next_sibling, nullptr);

    x.set_parent(&b);  // from the front, appended after y
    EXPECT_EQ(a.first_child, &z);
    EXPECT_EQ(b.last_child, &x);
    EXPECT_EQ(y.next_sibling, &x);
    EXPECT_EQ(x.prev_sibling, &y);

    z.set_parent(nullptr);  // the last one out
    EXPECT_EQ(a.first_child, nullptr);
    EXPECT_EQ(a.last_child, nullptr);
    EXPECT_EQ(z.parent, nullptr);
}

TEST(TransformNode, DestroyedChildLeavesItsParent) {
    TransformNode a;
    {
        TransformNode x;
        x.set_parent(&a);
    }
    EXPECT_EQ(a.first_child, nullptr);
    EXPECT_EQ(a.last_child, nullptr);
}

// A node hung below a bone of another mesh (a held item) outlives the bone
// array: freeing the array leaves it a root with clean links, and moving it
// or destroying it later touches no freed node (the sanitizer build reads
// freed memory as a fault).
TEST(TransformNode, DestroyedParentLetsItsChildrenGo) {
    TransformNode held, other;
    auto* bones = new TransformNode[3];
    bones[1].set_parent(&bones[0]);
    held.set_parent(&bones[1]);
    other.set_parent(&bones[1]);
    delete[] bones;
    for (TransformNode* n : {&held, &other}) {
        EXPECT_EQ(n->parent, nullptr);
        EXPECT_EQ(n->prev_sibling, nullptr);
        EXPECT_EQ(n->next_sibling, nullptr);
    }
    TransformNode anchor;
    held.set_parent(&anchor);
    const D3DMATRIX moved = translation(1, 2, 3);
    anchor.set_local(&moved);
    held.update_world(1);
    expect_translation(held.world, 1, 2, 3);
}

TEST(TransformNode, ScaleNodeWithoutParentScalesTheBoneTwice) {
    TransformNode scale;
    scale.mode = TransformNode::MODE_SCALE;
    D3DMATRIX m = translation(0, 0, 0);
    m._11 = m._22 = m._33 = 2;
    scale.set_local(&m);
    TransformNode bone;
    bone.set_parent(&scale);
    bone.touch();
    bone.update_world(1);
    expect_diagonal(scale.world, 2);
    expect_diagonal(bone.world, 4);
}

namespace {

// Two bones hung under a plain identity node: bone 1 one unit up bone 0.
struct BoneChain {
    TransformNode anchor;
    Plane mesh{1, 0};
    BoneChain() {
        mesh.alloc(0, 0, 0, 2);
        mesh.nodes[0].set_parent(&anchor);
        mesh.nodes[1].set_parent(&mesh.nodes[0]);
        D3DMATRIX t = translation(0, 1, 0);
        mesh.nodes[1].set_local(&t);
        anchor.touch();
    }
    ~BoneChain() { mesh.free(); }
};

}  // namespace

TEST(PlaneNodes, BoneScaleReachesChildrenOnlyWhenAsked) {
    struct Case {
        bool keep_children_unscaled;
        float child_diagonal;
    };
    for (Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.keep_children_unscaled);
        BoneChain chain;
        Plane& mesh = chain.mesh;
        mesh.set_node_scale(0, 2, 2, 2, c.keep_children_unscaled);
        EXPECT_EQ(mesh.nodes_split, 1u);
        // The chain is scale node, bone, unscale node, then the children.
        EXPECT_EQ(mesh.nodes[0].parent, &mesh.scale_nodes[0]);
        EXPECT_EQ(mesh.scale_nodes[0].parent, &chain.anchor);
        EXPECT_EQ(mesh.unscale_nodes[0].parent, &mesh.nodes[0]);
        EXPECT_EQ(mesh.scale_nodes[1].parent, &mesh.unscale_nodes[0]);
        EXPECT_EQ(mesh.nodes[1].parent, &mesh.scale_nodes[1]);

        mesh.nodes[1].update_world(1);
        expect_diagonal(mesh.nodes[0].world, 2);
        expect_diagonal(mesh.nodes[1].world, c.child_diagonal);
        expect_translation(mesh.nodes[1].world, 0, 2, 0);
    }
}

TEST(PlaneNodes, OffsetAndRotationSplitTheChainsFirst) {
    BoneChain chain;
    Plane& mesh = chain.mesh;
    mesh.set_node_offset(1, 3, 0, 0);
    EXPECT_EQ(mesh.nodes_split, 1u);
    expect_translation(mesh.scale_nodes[1].local, 3, 0, 0);
    expect_diagonal(mesh.scale_nodes[1].local, 1);
    EXPECT_EQ(mesh.unscale_nodes[1].mode, TransformNode::MODE_UNSCALE);
    mesh.nodes[1].update_world(1);
    expect_translation(mesh.nodes[1].world, 3, 1, 0);

    BoneChain turned;
    turned.mesh.set_node_rotation(0, 0.5f, 0, 0);
    const D3DMATRIX& local = turned.mesh.scale_nodes[0].local;
    expect_diagonal(local, 1);
    D3DMATRIX r;
    matrix_from_angles(&r, 0.5f, 0, 0);
    bool off_diagonal_copied = true;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            if (row != col && local.m[row][col] != r.m[row][col]) off_diagonal_copied = false;
    EXPECT_TRUE(off_diagonal_copied);
    EXPECT_NE(r._11, 1.0f) << "the case must show the diagonal being kept";
}

TEST(PlaneNodes, FreeingASplitMeshLeavesOuterNodesClean) {
    TransformNode anchor;
    {
        BoneChain chain;
        chain.mesh.nodes[0].set_parent(&anchor);
        chain.mesh.set_node_scale(0, 2, 2, 2, true);
        EXPECT_EQ(anchor.first_child, &chain.mesh.scale_nodes[0]);
    }
    EXPECT_EQ(anchor.first_child, nullptr);
    EXPECT_EQ(anchor.last_child, nullptr);
}

// A bone array in the shapes meshes give it: parents earlier in the array,
// one parent later in it, and the root under a node outside (the actor's).
// One pass over the array leaves every world matrix that asking each node
// for its whole chain leaves, after the outside node moves and after a bone
// in the middle does.
TEST(TransformNode, UpdatingAnArrayMatchesAskingEachNode) {
    struct Rig {
        TransformNode outside;
        TransformNode bones[6];
        Rig() {
            // 0 under outside; 1, 2 under 0; 3 under 5 (later); 4 under 3; 5 under 1.
            const int parents[6] = {-1, 0, 0, 5, 3, 1};
            for (int i = 0; i < 6; ++i) {
                bones[i].set_parent(parents[i] < 0 ? &outside : &bones[parents[i]]);
                D3DMATRIX local = translation(float(i + 1), float(2 * i), 0.5f * float(i));
                local._11 = local._22 = 1.0f + 0.1f * float(i);
                bones[i].set_local(&local);
            }
            D3DMATRIX at = translation(10, 20, 30);
            outside.set_local(&at);
        }
    };
    Rig by_array;
    Rig by_node;
    const auto same_worlds = [&](const char* when) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::memcmp(&by_array.bones[i].world, &by_node.bones[i].world, sizeof(D3DMATRIX)), 0)
                << when << ", bone " << i;
    };

    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("first pose");
    expect_translation(by_array.bones[0].world, 11, 20, 30);

    for (Rig* rig : {&by_array, &by_node}) {
        D3DMATRIX moved = translation(-4, 1, 7);
        rig->outside.set_local(&moved);
    }
    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("actor moved");
    expect_translation(by_array.bones[0].world, -3, 1, 7);

    for (Rig* rig : {&by_array, &by_node}) {
        D3DMATRIX turned = translation(0, 3, 0);
        turned._11 = 0.0f;
        turned._12 = 1.0f;
        turned._21 = -1.0f;
        turned._22 = 0.0f;
        rig->bones[1].set_local(&turned);
    }
    TransformNode::update_array(by_array.bones, 6);
    for (TransformNode& bone : by_node.bones) bone.update_world(1);
    same_worlds("middle bone turned");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(by_array.bones[i].dirty, 0) << i;
}

// After a pose, the root and a bone are written again, each as it was or
// anew (a walker placed again where it stood after its bones were posed, a
// bone whose key did not move). Only what changed is computed again (the
// callback runs for every node written), and every world comes out as a
// chain posed afresh with the same matrices makes it, to the bit.
TEST(TransformNode, NodesWrittenAsTheyWereKeepTheirWorlds) {
    struct Rig {
        TransformNode root{reinterpret_cast<void*>(1), record};
        TransformNode bones[3] = {{reinterpret_cast<void*>(2), record},
                                  {reinterpret_cast<void*>(3), record},
                                  {reinterpret_cast<void*>(4), record}};
        static D3DMATRIX bone_local(int i, float turn) {
            D3DMATRIX local = translation(0.5f, float(i + 1), -0.25f);
            local._11 = local._22 = 0.6f;
            local._12 = turn;
            local._21 = -turn;
            return local;
        }
        Rig(const D3DMATRIX& at, float middle_turn) {
            root.set_local(&at);
            for (int i = 0; i < 3; ++i) {
                bones[i].set_parent(i == 0 ? &root : &bones[i - 1]);
                const D3DMATRIX local = bone_local(i, i == 1 ? middle_turn : 0.8f);
                bones[i].set_local(&local);
            }
            TransformNode::update_array(bones, 3);
        }
    };
    const D3DMATRIX here = translation(3, -7, 0.1f);
    const D3DMATRIX there = translation(3, -6.9f, 0.1f);
    struct Case {
        const char* what;
        const D3DMATRIX* root_at;
        bool middle_written;
        float middle_turn;  // 0.8 as posed
        std::vector<int> recomputed;
    };
    const Case cases[] = {
        {"placed where it stood", &here, false, 0.8f, {1}},
        {"placed where it stood, the middle bone as it was", &here, true, 0.8f, {1, 3}},
        {"placed where it stood, the middle bone turned", &here, true, 0.6f, {1, 3, 4}},
        {"moved", &there, false, 0.8f, {1, 2, 3, 4}},
        {"moved, the middle bone as it was", &there, true, 0.8f, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(here, 0.8f);
        rig.root.set_local(c.root_at);
        if (c.middle_written) {
            const D3DMATRIX local = Rig::bone_local(1, c.middle_turn);
            rig.bones[1].set_local(&local);
        }
        recomputed.clear();
        TransformNode::update_array(rig.bones, 3);
        EXPECT_EQ(recomputed, c.recomputed);
        const Rig fresh(*c.root_at, c.middle_turn);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::memcmp(&rig.bones[i].world, &fresh.bones[i].world, sizeof(D3DMATRIX)), 0) << i;
            EXPECT_EQ(rig.bones[i].dirty, 0) << i;
        }
        EXPECT_EQ(rig.root.update_world(1), 0) << "clean now";
    }

    // A node hung under an unchanged bone since its last computation has
    // not seen the bone's world yet: it is computed all the same.
    Rig rig(here, 0.8f);
    TransformNode held(reinterpret_cast<void*>(5), record);
    const D3DMATRIX grip = translation(0, 0, 2);
    held.set_local(&grip);
    held.update_world(1);
    held.set_parent(&rig.bones[2]);
    rig.bones[2].touch();
    recomputed.clear();
    held.update_world(1);
    EXPECT_EQ(recomputed, (std::vector<int>{4, 5}));
    D3DMATRIX want;
    matrix_multiply(&want, &grip, &rig.bones[2].world);
    EXPECT_EQ(std::memcmp(&held.world, &want, sizeof(D3DMATRIX)), 0);
}

// A scale node's world is its parent's, whatever its scale: a new scale
// leaves that world as it was, and must still reach the bone below it, even
// when the next pose writes that bone's matrix again as it was.
TEST(PlaneNodes, ANewBoneScaleReachesTheBoneWhoseParentWorldStayed) {
    BoneChain chain;
    Plane& mesh = chain.mesh;
    mesh.set_node_scale(0, 2, 2, 2, true);
    mesh.nodes[1].update_world(1);
    expect_diagonal(mesh.nodes[0].world, 2);
    const D3DMATRIX scale_world = mesh.scale_nodes[0].world;

    mesh.set_node_scale(0, 3, 3, 3, true);
    const D3DMATRIX posed = mesh.nodes[0].local;
    mesh.nodes[0].set_local(&posed);
    mesh.nodes[1].update_world(1);
    EXPECT_EQ(std::memcmp(&mesh.scale_nodes[0].world, &scale_world, sizeof(D3DMATRIX)), 0);
    expect_diagonal(mesh.nodes[0].world, 3);
    expect_diagonal(mesh.nodes[1].world, 1);
    expect_translation(mesh.nodes[1].world, 0, 3, 0);
}

// A kept product is reused while its bone holds the world stamp it was made
// from, so a world may never change under a stamp that stays: checked for
// every kind of node (plain, root, scale, unscale, a bone under its scale
// node) through writes that move each, and a world left as it was (the
// bone written again as it stood) keeps its stamp.
TEST(PlaneNodes, AWorldThatChangesTakesANewStamp) {
    BoneChain chain;
    Plane& mesh = chain.mesh;
    std::vector<TransformNode*> nodes = {&chain.anchor, &mesh.nodes[0], &mesh.nodes[1]};
    const auto update = [&] {
        TransformNode::update_array(mesh.nodes, mesh.node_count);
        if (mesh.scale_nodes)
            for (int i = 0; i < mesh.node_count; ++i) mesh.unscale_nodes[i].update_world(1);
    };
    struct Seen {
        u64 stamp;
        D3DMATRIX world;
    };
    std::vector<Seen> seen;
    const auto look = [&] {
        seen.clear();
        for (TransformNode* node : nodes) seen.push_back({node->world_stamp, node->world});
    };
    const auto expect_stamps_follow_worlds = [&](const char* what, bool some_moved) {
        SCOPED_TRACE(what);
        bool moved = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const bool same_world = std::memcmp(&nodes[i]->world, &seen[i].world, sizeof(D3DMATRIX)) == 0;
            if (!same_world) {
                moved = true;
                EXPECT_NE(nodes[i]->world_stamp, seen[i].stamp) << "node " << i;
            }
        }
        EXPECT_EQ(moved, some_moved);
    };

    update();
    look();
    const D3DMATRIX at = translation(2, 0, 0);
    chain.anchor.set_local(&at);
    update();
    expect_stamps_follow_worlds("the root moved", true);

    look();
    const D3DMATRIX stood = mesh.nodes[1].local;
    mesh.nodes[1].set_local(&stood);
    update();
    expect_stamps_follow_worlds("a bone written as it stood", false);
    EXPECT_EQ(mesh.nodes[1].world_stamp, seen[2].stamp);

    mesh.set_node_scale(0, 2, 2, 2, true);
    for (int i = 0; i < mesh.node_count; ++i) {
        nodes.push_back(&mesh.scale_nodes[i]);
        nodes.push_back(&mesh.unscale_nodes[i]);
    }
    update();
    look();
    mesh.set_node_scale(0, 3, 3, 3, true);
    update();
    expect_stamps_follow_worlds("a new bone scale", true);

    look();
    const D3DMATRIX turned = translation(0, 1, 1);
    mesh.nodes[1].set_local(&turned);
    chain.anchor.set_local(&at);
    const D3DMATRIX further = translation(0, 0, 5);
    chain.anchor.set_local(&further);
    update();
    expect_stamps_follow_worlds("a bone turned and the root moved under a scale", true);
}
